// The composer against a real SMTP server: a reply sent over a plain session, STARTTLS and TLS with
// authentication reaches every recipient with the blind copies in no header and the attachment byte for
// byte; a wrong password, an untrusted certificate, a server without STARTTLS and a server that never
// answers each give the user what happened, and leave the window ready for another try and the menus as
// they were.
#include "composer/WinMessage.h"
#include "platform/Dialogs.h"
#include "platform/EmailMessage.h"
#include "platform/Flux.h"
#include "platform/SmtpSocket.h"
#include "platform/Sound.h"
#include "store/AccountRecord.h"
#include "support/Aiosmtpd.h"
#include "support/Attentes.h"
#include "support/ServicesComposeurFaux.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qm;
using composer::WinMessage;
using test::Aiosmtpd;

namespace {

enum class Mode { Plain, StartTls, Tls };

// Only a wait that never ends meets it.
constexpr int kPlafondMs = 60000;

// The program's services, with the real client stream.
struct ServicesReels : test::ServicesComposeurFaux {
    platform::Flux* CreerFlux() override { return nullptr; }
};

} // namespace

class TestComposeurReel : public QObject {
    Q_OBJECT

    Aiosmtpd m_serveur;
    Aiosmtpd m_sansStartTls{false};
    QTemporaryDir m_dir;
    ServicesReels m_s;

    AccountRecord compte(Mode mode, bool auth, const QString& password = Aiosmtpd::kPassword) const {
        AccountRecord a = DefaultAccount();
        a.UserCpte = QStringLiteral("Travail");
        a.UserEmail = QStringLiteral("Moi@Travail.example autre@travail.example");
        a.SignaturEm = QStringLiteral("--\nMoi");
        a.ServerSMTP = m_serveur.host();
        a.PortOut = mode == Mode::Tls ? m_serveur.tlsPort() : m_serveur.port();
        a.SecureSLout = mode != Mode::Plain;
        a.ModeSMTP = mode == Mode::Tls ? 1 : 0;
        a.SSLTypeOut = 5;
        a.AuthentifOut = auth;
        a.UserNameOut = Aiosmtpd::kUser;
        a.UserPassOut = password;
        return a;
    }

    // The reply action's way in: one reply queued, the composer opened on account 0 and shown.
    WinMessage& ouvrir(const QString& a, const QString& cc, const QString& cci) {
        m_s.file.append(run::EntreeComposeur{QString(), a, cc, cci, QStringLiteral("Re: déjeuner"),
                                             QStringLiteral("\nBonjour,\n.une ligne à point\n--\nMoi")});
        WinMessage::Afficher(0, 12);
        WinMessage& w = WinMessage::instance();
        [&] { QTRY_VERIFY(w.isVisible()); }();
        platform::takeBeepCount();
        return w;
    }

    // Presses Send and waits until the send has ended one way or the other.
    static void envoyer(WinMessage& w) {
        QVERIFY(w.PushButtonSend->isEnabled());
        w.PushButtonSend->click();
        QVERIFY(w.DrapEnvMail);
        QVERIFY(w.ProgBarSend->isVisible());
        QCOMPARE(w.PushButtonCancel->text(), QStringLiteral("Arrêter"));
    }

    // After a failure: the window ready for another try, nothing left of the send.
    static void pretPourUnAutreEssai(WinMessage& w) {
        QTRY_VERIFY_WITH_TIMEOUT(!w.DrapEnvMail, kPlafondMs);
        test::laisserPasser(150); // past the time-out path that follows a client failure
        QVERIFY(!w.DrapEnvMail);
        QVERIFY(w.TabDestEmlErr.isEmpty());
        QVERIFY(!w.ProgBarSend->isVisible());
        QVERIFY(!w.TimerTimeOut->isActive());
        QVERIFY(!w.WM_SocketSMTP->isSending());
        for (QWidget* c :
             std::initializer_list<QWidget*>{w.PushButtonSend, w.PushButtonCancel, w.EditFieldDestEmail,
                                             w.EditFieldObjet, w.TxtAreaMessage, w.PopupMenuCompte})
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        QCOMPARE(w.PushButtonCancel->text(), QStringLiteral("Annuler"));
    }

    // Cancel closes the window; the menus are as before the composer.
    static void fermer(WinMessage& w) {
        QPointer<WinMessage> p(&w);
        w.PushButtonCancel->click();
        QTRY_VERIFY_WITH_TIMEOUT(p.isNull() || !p->isVisible(), kPlafondMs);
        QVERIFY(Fncts::DrapMenu);
    }

private Q_SLOTS:
    void initTestCase() {
        QM_START_AIOSMTPD(m_serveur);
        QM_START_AIOSMTPD(m_sansStartTls);
        QVERIFY(m_dir.isValid());
    }
    void init() {
        platform::FluxSsl::setCaCertificatesForTests({m_serveur.caCertificate()});
        m_serveur.clear();
        m_sansStartTls.clear();
        m_s = ServicesReels();
        m_s.delaiMs = 10000;
        Fncts::DrapMenu = true;
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
        WinMessage::SetServices(&m_s);
    }
    void cleanup() {
        WinMessage::Detruire();
        WinMessage::SetServices(nullptr);
    }
    void cleanupTestCase() { platform::FluxSsl::setCaCertificatesForTests({}); }

    // A reply to To, Cc and Bcc with a copy to the sender and an attachment: every recipient gets it, no
    // header shows the blind copy, the attachment arrives byte for byte, and the window closes with the
    // attachment kept for the next composer.
    void reply_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("auth");
        QTest::newRow("plain") << int(Mode::Plain) << false;
        QTest::newRow("STARTTLS with authentication") << int(Mode::StartTls) << true;
        QTest::newRow("TLS with authentication") << int(Mode::Tls) << true;
    }
    void reply() {
        QFETCH(int, mode);
        QFETCH(bool, auth);
        QByteArray octets;
        for (int i = 0; i < 256; ++i)
            octets.append(char(i));
        octets += QByteArray(200000, 'z') + "\r\n.\r\n" + QByteArray("\x00\r\x0a", 3);
        const QString piece = m_dir.filePath(QStringLiteral("relevé.bin"));
        QFile f(piece);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(octets);
        f.close();
        m_s.comptes = {compte(Mode(mode), auth)};
        m_s.pj = {piece};
        m_s.emCcMoi = true;

        WinMessage& w = ouvrir(QStringLiteral("Carol <carol@example.net>"),
                               QStringLiteral("dave@example.net"), QStringLiteral("eve@example.com"));
        QVERIFY(w.CheckBoxExpCc->isChecked());
        QPointer<WinMessage> p(&w);
        envoyer(w);
        QTRY_VERIFY_WITH_TIMEOUT(p.isNull() || !p->isVisible(), kPlafondMs);
        QCOMPARE(m_s.sons, QStringList{"Mail_Sent_t"});
        QVERIFY(platform::Dialogs::takeRecords().isEmpty()); // no error, no internal-error box
        QCOMPARE(m_s.pj, QStringList{piece});                // kept: the next composer shows it again
        QVERIFY(Fncts::DrapMenu);

        const QList<Aiosmtpd::Recu> recus = m_serveur.received();
        QCOMPARE(recus.size(), 1);
        const Aiosmtpd::Recu& r = recus.first();
        // The domain may come back in small letters: it is not case-sensitive.
        QCOMPARE(r.mailFrom.toLower(), QStringLiteral("moi@travail.example"));
        QCOMPARE(QString(r.rcptTo.join(QLatin1Char(' '))).toLower(),
                 QStringLiteral("carol@example.net dave@example.net moi@travail.example eve@example.com"));
        QCOMPARE(r.tls, Mode(mode) != Mode::Plain);
        QCOMPARE(r.authUser, auth ? QString(Aiosmtpd::kUser) : QString());
        QVERIFY(!r.data.contains("eve@example.com"));
        const platform::EmailMessage lu = platform::EmailMessage::parse(r.data);
        QCOMPARE(lu.subjectDecoded(), QStringLiteral("Re: déjeuner"));
        QVERIFY(lu.bccAddresses().isEmpty());
        QVERIFY2(lu.BodyPlainText().contains(QStringLiteral(".une ligne à point")),
                 qPrintable(lu.BodyPlainText()));
        QCOMPARE(lu.Attachments().size(), 1);
        QCOMPARE(lu.Attachments()[0].Name, QStringLiteral("relevé.bin"));
        QCOMPARE(lu.Attachments()[0].data, octets);
    }

    // What the user is told for each refusal; the server receives nothing, the attachment stays for
    // the next try, and the window is ready for it.
    void refusals_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("caDeTest");
        QTest::addColumn<bool>("sansStartTls");
        QTest::addColumn<QString>("explication"); // the dialog's explanation begins so
        QTest::newRow("wrong password")
            << int(Mode::StartTls) << "wrong" << true << false << "Err-Id n° 535 - ";
        QTest::newRow("untrusted certificate, STARTTLS")
            << int(Mode::StartTls) << Aiosmtpd::kPassword << false << false << "Err-Ex n° ";
        QTest::newRow("untrusted certificate, TLS")
            << int(Mode::Tls) << Aiosmtpd::kPassword << false << false << "Err-Ex n° ";
        QTest::newRow("server without STARTTLS")
            << int(Mode::StartTls) << Aiosmtpd::kPassword << true << true
            << QStringLiteral("Err-Ex n° %1 - ").arg(platform::SmtpSocket::ErrStartTlsAbsent);
    }
    void refusals() {
        QFETCH(int, mode);
        QFETCH(QString, password);
        QFETCH(bool, caDeTest);
        QFETCH(bool, sansStartTls);
        QFETCH(QString, explication);
        if (!caDeTest) platform::FluxSsl::setCaCertificatesForTests({});
        AccountRecord a = compte(Mode(mode), true, password);
        if (sansStartTls) a.PortOut = m_sansStartTls.port();
        m_s.comptes = {a};
        const QString piece = m_dir.filePath(QStringLiteral("note.txt"));
        QFile f(piece);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("note\n");
        f.close();
        m_s.pj = {piece};

        WinMessage& w = ouvrir(QStringLiteral("carol@example.net"), QString(), QString());
        envoyer(w);
        pretPourUnAutreEssai(w);
        const QList<platform::Dialogs::Record> boites = platform::Dialogs::takeRecords();
        QCOMPARE(boites.size(), 1);
        QCOMPARE(boites[0].message.message, Localisation::Txt_Erreur() + QStringLiteral("WM_SocketSMTP"));
        QVERIFY2(boites[0].message.explanation.startsWith(explication),
                 qPrintable(boites[0].message.explanation));
        QVERIFY(boites[0].message.explanation.size() > explication.size()); // with the reason
        QVERIFY(!boites[0].message.explanation.contains(password == "wrong" ? "wrong" : "\x01"));
        QCOMPARE(platform::takeBeepCount(), 1);
        // A client failure goes on to the time-out's handling, with its sound; a server's refusal does not.
        QCOMPARE(m_s.sons,
                 explication.startsWith(QLatin1String("Err-Ex")) ? QStringList{"ErreurDG"} : QStringList());
        QVERIFY(m_serveur.received().isEmpty());
        QVERIFY(m_sansStartTls.received().isEmpty());
        QCOMPARE(m_s.pj, QStringList{piece});
        QVERIFY(!Fncts::DrapMenu); // still held by the open window
        fermer(w);
    }

    // A server that takes the connection and never answers: the time-out ends the send ("ErreurDG", no
    // dialog), and the window is ready for another try.
    void stalledServer() {
        QTcpServer muet;
        QVERIFY(muet.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> connexions;
        connect(&muet, &QTcpServer::newConnection, this, [&] { connexions << muet.nextPendingConnection(); });
        AccountRecord a = compte(Mode::Plain, false);
        a.ServerSMTP = QStringLiteral("127.0.0.1");
        a.PortOut = muet.serverPort();
        m_s.comptes = {a};
        m_s.delaiMs = 700;
        WinMessage& w = ouvrir(QStringLiteral("carol@example.net"), QString(), QString());
        QElapsedTimer t;
        t.start();
        envoyer(w);
        QTRY_VERIFY_WITH_TIMEOUT(!w.DrapEnvMail, kPlafondMs);
        QVERIFY2(t.elapsed() >= 600, qPrintable(QString::number(t.elapsed())));
        pretPourUnAutreEssai(w);
        QCOMPARE(m_s.sons, QStringList{"ErreurDG"});
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QCOMPARE(connexions.size(), 1);
        QTRY_VERIFY(connexions[0]->state() != QAbstractSocket::ConnectedState ||
                    connexions[0]->waitForDisconnected(1000));
        fermer(w);
    }
};

QM_TEST_MAIN(TestComposeurReel)
#include "tst_composeurreel.moc"
