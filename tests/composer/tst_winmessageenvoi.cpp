// The composer's send against a scripted SMTP server: every message accepted (sound, close, state
// saved, attachments kept for the next composer), a refused recipient, a lost link, a silent server, a
// slow but moving upload, Cancel during and outside a send, and no error reported after a send has ended.
#include "composer/WinMessage.h"
#include "platform/Dialogs.h"
#include "platform/SmtpSocket.h"
#include "platform/Sound.h"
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
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

using namespace qm;
using composer::WinMessage;
using platform::Dialogs::Record;

namespace {

AccountRecord compte() {
    AccountRecord a = DefaultAccount();
    a.UserCpte = QStringLiteral("Perso");
    a.UserEmail = QStringLiteral("jean@example.org alias@example.org");
    a.ServerSMTP = QStringLiteral("smtp.example.org");
    a.PortOut = 587;
    a.SecureSLout = false;
    a.AuthentifOut = false;
    a.SignaturEm = QStringLiteral("--\nJean");
    return a;
}

// A server that answers each command as a good one does, except: a RCPT TO for an address of refus gets
// 550; after the command named by muetApres it answers nothing more; with delaiMs, once armed, it answers
// on a timer of its own, one answer every delaiMs, the next one's time set before this one goes out; with
// ecouler the client's bytes are reported gone out before each answer. Its timer and the client's
// time-out are ordered by their due times, which a busy machine makes late but never swaps.
struct Serveur {
    test::FluxFaux* flux = nullptr;
    QStringList refus;
    QByteArray muetApres;
    bool couperApresQuit = false;
    int delaiMs = 0;
    bool ecouler = false;
    QByteArrayList commandes;
    QByteArray donnees;
    bool dansDonnees = false;
    bool muet = false;
    QByteArrayList enAttente; // answers not sent yet
    std::unique_ptr<QTimer> cadence;

    void ouvrir() {
        flux->accepter(false);
        flux->envoyer("220 mx ESMTP\r\n");
    }
    void repondre(const QByteArray& r) { enAttente << r; }
    void lire() {
        for (const QByteArray& l : flux->lignes()) {
            if (dansDonnees) {
                if (l == ".") {
                    dansDonnees = false;
                    repondre("250 2.0.0 queued");
                } else {
                    donnees += l + "\r\n";
                }
                continue;
            }
            if (muet) continue;
            commandes << l;
            if (l.startsWith("EHLO"))
                repondre("250 mx");
            else if (l.startsWith("MAIL"))
                repondre("250 ok");
            else if (l.startsWith("RCPT")) {
                const QString a = QString::fromLatin1(l.mid(l.indexOf('<') + 1).chopped(1));
                repondre(refus.contains(a) ? "550 5.1.1 no such user" : "250 ok");
            } else if (l == "DATA") {
                repondre("354 go ahead");
                dansDonnees = true;
            } else if (l == "RSET")
                repondre("250 ok");
            else if (l == "QUIT")
                repondre("221 bye");
            if (!muetApres.isEmpty() && l.startsWith(muetApres)) {
                muet = true;
                enAttente.clear();
            }
        }
    }
    void emettre() {
        if (enAttente.isEmpty()) return;
        if (ecouler) flux->ecouler();
        const QByteArray r = enAttente.takeFirst();
        flux->envoyer(r + "\r\n");
        if (r.startsWith("221") && couperApresQuit) flux->couper();
    }
    // Reads what the client wrote; without a delay, answers.
    void pas() {
        if (flux == nullptr) return;
        lire();
        if (delaiMs == 0) emettre();
    }
    // With delaiMs: the answers' timer starts now.
    void armer() {
        cadence = std::make_unique<QTimer>();
        cadence->setSingleShot(true);
        cadence->setTimerType(Qt::PreciseTimer);
        QObject::connect(cadence.get(), &QTimer::timeout, cadence.get(), [this] {
            cadence->start(delaiMs);
            if (flux == nullptr) return;
            lire();
            emettre();
        });
        cadence->start(delaiMs);
    }
};

// Only a wait that never ends meets it.
constexpr int kPlafondMs = 60000;

// Runs the event loop and the server until fin holds (false: not within the ceiling).
bool pomper(Serveur& s, const std::function<bool()>& fin) {
    return QTest::qWaitFor(
        [&] {
            s.pas();
            return fin();
        },
        kPlafondMs);
}

QStringList dialogues() {
    QStringList out;
    for (const Record& r : platform::Dialogs::takeRecords())
        out << (r.kind == Record::Kind::Plain
                    ? QStringLiteral("box: ") + r.text
                    : r.message.message + QStringLiteral(" | ") + r.message.explanation);
    return out;
}

} // namespace

class TestWinMessageEnvoi : public QObject {
    Q_OBJECT

    test::ServicesComposeurFaux m_s;
    QTemporaryDir m_dir;
    Serveur m_srv;

    QString chemin(const QString& nom) const { return m_dir.filePath(nom); }

    // The window opened, shown and filled with a reply to bob, ready to send.
    WinMessage& pret() {
        WinMessage& w = WinMessage::instance();
        w.show();
        w.EditFieldDestEmail->setText(QStringLiteral("bob@example.net"));
        w.EditFieldDestEmCc->setText(QStringLiteral("ann@example.net"));
        w.EditFieldDestEmBcc->setText(QStringLiteral("dan@example.net"));
        w.EditFieldObjet->setText(QStringLiteral("Re: lunch"));
        w.TxtAreaMessage->setPlainText(QStringLiteral("See you.\n--\nJean"));
        m_srv.flux = m_s.flux.data();
        platform::takeBeepCount();
        platform::Dialogs::takeRecords();
        return w;
    }
    // Send pressed; the server takes the link.
    void envoyer(WinMessage& w) {
        w.PushButtonSend->click();
        QVERIFY(w.DrapEnvMail);
        QCOMPARE(m_srv.flux->tentatives(), 1);
        QCOMPARE(m_srv.flux->hote(), QStringLiteral("smtp.example.org"));
        QCOMPARE(m_srv.flux->port(), quint16(587));
        m_srv.ouvrir();
    }
    // The window ready for another try, the send dropped.
    static void verifierPret(WinMessage& w) {
        QVERIFY(!w.DrapEnvMail);
        QVERIFY(w.isVisible());
        QVERIFY(w.TabDestEmlErr.isEmpty());
        QVERIFY(w.WM_SocketSMTP->messages().isEmpty());
        QVERIFY(!w.WM_SocketSMTP->isSending());
        QVERIFY(w.ProgBarSend->isHidden());
        QVERIFY(!w.TimerTimeOut->isActive());
        QVERIFY(!w.TimerClose->isActive());
        for (QWidget* c : std::initializer_list<QWidget*>{
                 w.EditFieldDestEmail, w.EditFieldDestEmCc, w.EditFieldDestEmBcc, w.EditFieldObjet,
                 w.TxtAreaMessage, w.PopupMenuCompte, w.CheckBoxExpCc, w.PushButtonSend, w.PushButtonCancel,
                 w.PushButtAddPJ})
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        QCOMPARE(w.PushButtonCancel->text(), Localisation::Btn_Annuler());
        QCOMPARE(w.PushButtonSend->isDefault(), true);
    }

private Q_SLOTS:
    void initTestCase() {
        // A PDF by its name; a file that neither its name nor its bytes make known.
        const QList<std::pair<const char*, QByteArray>> fichiers{
            {"plan.pdf", "%PDF-1.4\n"}, {"notes.zzq", QByteArray("\x00\x9f\x01\xff", 4)}};
        for (const auto& [nom, octets] : fichiers) {
            QFile f(chemin(QLatin1String(nom)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(octets);
        }
    }
    void init() {
        m_s = test::ServicesComposeurFaux();
        m_s.comptes = {compte()};
        m_s.pj = {chemin(QStringLiteral("plan.pdf")), chemin(QStringLiteral("notes.zzq"))};
        m_s.emCcMoi = true;
        m_srv = Serveur();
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

    // Every message accepted: the envelope from the sender to every recipient and the copy to himself,
    // the files attached with their types; during the send the window is busy; then "Mail_Sent_t",
    // Cancel disabled, the window closes 100 to 200 ms later with its state saved; the files stay with the
    // program, for the next composer to show.
    // A server that drops the link after QUIT, and the time that follows, report nothing.
    void toutAccepte() {
        m_srv.couperApresQuit = true;
        QPointer<WinMessage> w = &pret();
        const QRect place = w->geometry();
        m_s.file = {run::EntreeComposeur{}};
        envoyer(*w);
        QVERIFY(w->ProgBarSend->isVisible());
        QVERIFY(!w->PushButtonSend->isEnabled());
        QVERIFY(!w->EditFieldDestEmail->isEnabled());
        QVERIFY(!w->TxtAreaMessage->isEnabled());
        QVERIFY(!w->PushButtAddPJ->isEnabled());
        QVERIFY(!w->PushButtSuppPJ->isEnabled());
        QVERIFY(w->PushButtonCancel->isEnabled());
        QCOMPARE(w->PushButtonCancel->text(), Localisation::Btn_Arreter());
        QVERIFY(w->TimerTimeOut->isActive());
        QCOMPARE(w->TabDestEmlErr.size(), 1);

        QVERIFY(pomper(m_srv, [&] { return !m_s.sons.isEmpty(); }));
        QElapsedTimer t;
        t.start();
        QSignalSpy fermeture(w->TimerClose, &QTimer::timeout);
        QCOMPARE(m_s.sons, QStringList{"Mail_Sent_t"});
        QVERIFY(!w->PushButtonCancel->isEnabled());
        QVERIFY(!w->DrapEnvMail);
        QVERIFY(w->TimerClose->isActive());
        QVERIFY(!w->TimerTimeOut->isActive());
        QCOMPARE(m_s.pj,
                 (QStringList{chemin(QStringLiteral("plan.pdf")), chemin(QStringLiteral("notes.zzq"))}));
        QVERIFY(pomper(m_srv, [&] { return !w->isVisible(); }));
        // Closed at the second ring of its closing timer, nothing else in between.
        QVERIFY(t.elapsed() >= 90);
        QCOMPARE(fermeture.size(), 2);
        QCOMPARE(m_s.winMessC.rect(), place);
        QVERIFY(m_s.emCcMoi);
        QVERIFY(m_s.file.isEmpty());
        QCOMPARE(Fncts::DrapMenu, true);

        QCOMPARE(m_srv.commandes,
                 (QByteArrayList{"EHLO [192.0.2.7]", "MAIL FROM:<jean@example.org>",
                                 "RCPT TO:<bob@example.net>", "RCPT TO:<ann@example.net>",
                                 "RCPT TO:<jean@example.org>", "RCPT TO:<dan@example.net>", "DATA", "QUIT"}));
        QVERIFY(m_srv.donnees.contains("plan.pdf"));
        QVERIFY(m_srv.donnees.contains("application/pdf"));
        QVERIFY(m_srv.donnees.contains("application/octet-stream"));
        QVERIFY(!m_srv.donnees.contains("dan@example.net")); // blind copies stay in the envelope

        if (w) {
            QVERIFY(!w->TimerTimeOut->isActive());
            QVERIFY(!w->TimerClose->isActive());
        }
        test::laisserPasser(300);
        QCOMPARE(dialogues(), QStringList());
        QCOMPARE(platform::takeBeepCount(), 0);
        QCOMPARE(m_s.sons, QStringList{"Mail_Sent_t"});

        // The next composer shows the same files.
        WinMessage::Detruire();
        QTreeWidget* liste = WinMessage::instance().ListboxPJ;
        QCOMPARE(liste->topLevelItemCount(), 2);
        QCOMPARE(liste->topLevelItem(0)->text(0), QStringLiteral("plan.pdf"));
        QCOMPARE(liste->topLevelItem(1)->text(0), QStringLiteral("notes.zzq"));
    }

    // A refused recipient: the server's code and text in a dialog, no sound, the window ready for
    // another try, and the files kept.
    void destinataireRefuse() {
        m_srv.refus = {QStringLiteral("ann@example.net")};
        WinMessage& w = pret();
        envoyer(w);
        QVERIFY(pomper(m_srv, [&] { return !w.DrapEnvMail; }));
        const QStringList d = dialogues();
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0], Localisation::Txt_Erreur() +
                           QStringLiteral("WM_SocketSMTP | Err-Id n° 550 - 5.1.1 no such user"));
        QCOMPARE(platform::takeBeepCount(), 1);
        verifierPret(w);
        QVERIFY(m_s.sons.isEmpty());
        QCOMPARE(m_s.pj.size(), 2);
        QCOMPARE(w.ListboxPJ->topLevelItemCount(), 2);
        QVERIFY(w.PushButtSuppPJ->isEnabled());
        test::laisserPasser(200);
        QCOMPARE(dialogues(), QStringList());
        QVERIFY(m_s.sons.isEmpty());

        // Another try, with the recipient mended, goes.
        m_srv = Serveur();
        m_srv.flux = m_s.flux.data();
        w.EditFieldDestEmCc->clear();
        w.PushButtonSend->click();
        m_srv.ouvrir();
        QVERIFY(pomper(m_srv, [&] { return !m_s.sons.isEmpty(); }));
        QCOMPARE(m_s.sons, QStringList{"Mail_Sent_t"});
    }

    // The link fails: the error's number and text in a dialog, then the time-out's handling 100 ms
    // later: "ErreurDG" and the window ready again.
    void lienPerdu() {
        WinMessage& w = pret();
        envoyer(w);
        QVERIFY(pomper(m_srv, [&] { return m_srv.commandes.contains("DATA"); }));
        QElapsedTimer t;
        t.start();
        QSignalSpy delais(w.TimerTimeOut, &QTimer::timeout);
        m_srv.flux->echouer(1, QStringLiteral("Connection reset"));
        // The time-out's handling is set for the short delay, in place of the send's long period.
        QVERIFY(w.TimerTimeOut->isActive());
        QCOMPARE(w.TimerTimeOut->interval(), WinMessage::kDelaiApresErreurMs);
        QVERIFY(pomper(m_srv, [&] { return !m_s.sons.isEmpty(); }));
        QVERIFY(t.elapsed() >= 90);
        QCOMPARE(delais.size(), 1);
        const QStringList d = dialogues();
        QCOMPARE(d.size(), 1);
        QVERIFY2(d[0].startsWith(Localisation::Txt_Erreur() + QStringLiteral("WM_SocketSMTP | Err-Ex n° ")),
                 qPrintable(d[0]));
        QVERIFY(d[0].contains(QStringLiteral("Connection reset")));
        QCOMPARE(m_s.sons, QStringList{"ErreurDG"});
        QCOMPARE(platform::takeBeepCount(), 1);
        verifierPret(w);
        QCOMPARE(w.TimerTimeOut->interval(), m_s.delaiMs); // back to the send's own period
        QCOMPARE(m_s.pj.size(), 2);
    }

    // A server that stops answering: the time-out drops the send, "ErreurDG", no dialog, the window
    // ready again; nothing of that send is reported afterwards.
    void serveurMuet() {
        m_s.delaiMs = 300;
        m_srv.muetApres = "RCPT";
        WinMessage& w = pret();
        envoyer(w);
        QElapsedTimer t;
        t.start();
        QVERIFY(pomper(m_srv, [&] { return !w.DrapEnvMail; }));
        QVERIFY(t.elapsed() >= 250);
        QCOMPARE(m_s.sons, QStringList{"ErreurDG"});
        QCOMPARE(dialogues(), QStringList());
        QCOMPARE(platform::takeBeepCount(), 0);
        verifierPret(w);
        QVERIFY(!m_srv.flux->ouvert());
        test::laisserPasser(2 * m_s.delaiMs);
        QCOMPARE(m_s.sons, QStringList{"ErreurDG"});
        QCOMPARE(dialogues(), QStringList());
    }

    // A slow server whose every answer takes more than a third of the time-out: while the client's bytes
    // keep going out the time-out is put off and the send ends well; without them it is cut. Bytes going
    // out, the server's pace is set before the send starts the time-out: each answer is due before the
    // time-out that the bytes before it put off. Nothing moving, it is set after: the third answer is due
    // after the time-out.

    void delaiRelanceParLaProgression_data() {
        QTest::addColumn<bool>("progression");
        QTest::addColumn<QString>("son");
        QTest::newRow("bytes going out") << true << "Mail_Sent_t";
        QTest::newRow("nothing moving") << false << "ErreurDG";
    }
    void delaiRelanceParLaProgression() {
        QFETCH(bool, progression);
        QFETCH(QString, son);
        m_s.delaiMs = 800;
        m_srv.delaiMs = 300;
        m_srv.ecouler = progression;
        WinMessage& w = pret();
        QElapsedTimer t;
        t.start();
        if (progression) m_srv.armer();
        envoyer(w);
        if (!progression) m_srv.armer();
        QVERIFY(pomper(m_srv, [&] { return !m_s.sons.isEmpty(); }));
        QCOMPARE(m_s.sons, QStringList{son});
        // The whole session (six answers) takes far longer than one period.
        if (progression) QVERIFY(t.elapsed() > 1500);
        QCOMPARE(dialogues(), QStringList());
    }

    // Cancel during a send stops it ("Zoum"), the window stays ready and nothing of that send comes
    // later; Cancel (or Escape) outside a send closes the window, without sending.
    void annuler() {
        m_srv.muetApres = "MAIL";
        QPointer<WinMessage> w = &pret();
        envoyer(*w);
        QVERIFY(pomper(m_srv, [&] { return m_srv.muet; }));
        QTest::keyClick(w.data(), Qt::Key_Escape);
        QCOMPARE(m_s.sons, QStringList{"Zoum"});
        verifierPret(*w); // the time-out stopped among the rest
        QVERIFY(!m_srv.flux->ouvert());
        test::laisserPasser(300);
        QCOMPARE(m_s.sons, QStringList{"Zoum"});
        QCOMPARE(dialogues(), QStringList());
        QCOMPARE(platform::takeBeepCount(), 0);
        QCOMPARE(m_s.pj.size(), 2);

        w->PushButtonCancel->click();
        QVERIFY(!w->PushButtonCancel->isEnabled());
        QVERIFY(!w->PushButtonSend->isEnabled());
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(m_s.sons, QStringList{"Zoum"});
        QCOMPARE(m_srv.flux->tentatives(), 1);
        QCOMPARE(m_s.pj.size(), 2);
        QCOMPARE(Fncts::DrapMenu, true);
    }

    // Client events while no send is under way are not the window's business: no dialog, no sound,
    // no time-out; nor while the window is on its way to closing.
    void evenementsHorsEnvoi() {
        WinMessage& w = pret();
        Q_EMIT w.WM_SocketSMTP->error(platform::SmtpSocket::ErrLienPerdu, QStringLiteral("lost"));
        Q_EMIT w.WM_SocketSMTP->serverError(554, QStringLiteral("no"), platform::EmailMessage());
        Q_EMIT w.WM_SocketSMTP->mailSent();
        QVERIFY(!w.TimerTimeOut->isActive());
        QVERIFY(!w.TimerClose->isActive());
        QCOMPARE(dialogues(), QStringList());
        QVERIFY(m_s.sons.isEmpty());
        QCOMPARE(platform::takeBeepCount(), 0);
        verifierPret(w);

        w.PushButtonCancel->click(); // closing: DrapEnvMail is set again
        Q_EMIT w.WM_SocketSMTP->error(platform::SmtpSocket::ErrLienPerdu, QStringLiteral("lost"));
        QVERIFY(!w.TimerTimeOut->isActive());
        QCOMPARE(dialogues(), QStringList());
        QTRY_VERIFY(!w.isVisible());
        test::laisserPasser(200);
        QCOMPARE(dialogues(), QStringList());
        QVERIFY(m_s.sons.isEmpty());
    }

    // A file gone by the time the message is made: the send does not go without it; the user is told
    // which file, and the window is ready again.
    void pieceDisparue() {
        const QString p = chemin(QStringLiteral("brouillon.txt"));
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("draft");
        }
        m_s.pj = {p};
        WinMessage& w = pret();
        QCOMPARE(w.ListboxPJ->topLevelItemCount(), 1);
        QVERIFY(QFile::remove(p));
        w.PushButtonSend->click();
        const QStringList d = dialogues();
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0], Localisation::Txt_PJillisible() + QStringLiteral(" | brouillon.txt"));
        QCOMPARE(platform::takeBeepCount(), 1);
        QCOMPARE(m_srv.flux->tentatives(), 0);
        verifierPret(w);
        QVERIFY(m_s.sons.isEmpty());
    }
};

QM_TEST_MAIN(TestWinMessageEnvoi)
#include "tst_winmessageenvoi.moc"
