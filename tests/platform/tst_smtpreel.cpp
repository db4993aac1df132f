// The SMTP client against a real server (aiosmtpd on loopback, started here): delivery over plain SMTP,
// STARTTLS and TLS with authentication, what the server received byte for byte, and the refusals that
// must leave the server with nothing: a wrong password, an untrusted certificate, no STARTTLS.
#include "platform/SmtpSocket.h"
#include "support/Aiosmtpd.h"
#include "support/Attentes.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace qm;
using platform::EmailMessage;
using platform::SmtpSocket;
using test::Aiosmtpd;

namespace {

class Journal : public QObject {
public:
    explicit Journal(SmtpSocket& s) {
        connect(&s, &SmtpSocket::messageSent, this,
                [this](const EmailMessage& m) { lignes << "Sent " + m.toAddresses().value(0).address; });
        connect(&s, &SmtpSocket::serverError, this, [this](int c, const QString& t, const EmailMessage&) {
            lignes << QStringLiteral("ServerError %1").arg(c);
            textes << t;
        });
        connect(&s, &SmtpSocket::error, this, [this](int c, const QString& t) {
            lignes << QStringLiteral("Error %1").arg(c);
            textes << t;
        });
        connect(&s, &SmtpSocket::mailSent, this, [this] { lignes << "MailSent"; });
    }
    bool fini() const {
        return !lignes.isEmpty() && (lignes.last() == "MailSent" || lignes.last().startsWith("Error"));
    }
    QStringList lignes;
    QStringList textes;
};

EmailMessage message() {
    EmailMessage m;
    m.setSender(QStringLiteral("Bob <bob@example.org>"));
    m.setTo({QStringLiteral("Carol <carol@example.net>")});
    m.setCc({QStringLiteral("dave@example.net")});
    m.setBcc({QStringLiteral("Eve Hidden <eve@example.com>")});
    m.setSubject(QStringLiteral("R\u00e9ponse : d\u00e9jeuner"));
    // Lines that begin with a dot, and a lone dot, must arrive as written.
    m.setBody(QStringLiteral("Bonjour,\r\n.une ligne\r\n.\r\n..deux\r\nFin.\r\n"));
    return m;
}

enum class Mode { Plain, StartTls, Tls };

} // namespace

class TestSmtpReel : public QObject {
    Q_OBJECT

    Aiosmtpd m_serveur;
    Aiosmtpd m_sansStartTls{false};
    QTemporaryDir m_dir;

    // A client set up for the server in the given mode, with or without authentication.
    void regler(SmtpSocket& c, Mode mode, bool auth, const QString& password = Aiosmtpd::kPassword) {
        c.setAddress(m_serveur.host());
        c.setPort(mode == Mode::Tls ? m_serveur.tlsPort() : m_serveur.port());
        c.setTls(mode != Mode::Plain);
        c.setMode(mode == Mode::Tls ? SmtpSocket::ModeTls : SmtpSocket::ModeStartTls);
        c.setAuthentication(auth);
        c.setUsername(Aiosmtpd::kUser);
        c.setPassword(password);
    }
    // Sends and waits for the end of the session.
    static void envoyer(SmtpSocket& c, Journal& j) {
        QVERIFY(c.send());
        QTRY_VERIFY_WITH_TIMEOUT(j.fini(), 15000);
        qm::test::laisserPasser(20);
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
    }
    void cleanupTestCase() { platform::FluxSsl::setCaCertificatesForTests({}); }

    // One message to To, Cc and Bcc: each receives it, nobody sees the Bcc, and the data arrive exactly as
    // the message wrote them.
    void envoi_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("auth");
        QTest::newRow("plain, no authentication") << int(Mode::Plain) << false;
        QTest::newRow("STARTTLS, authentication") << int(Mode::StartTls) << true;
        QTest::newRow("TLS, authentication") << int(Mode::Tls) << true;
        QTest::newRow("STARTTLS, no authentication") << int(Mode::StartTls) << false;
    }
    void envoi() {
        QFETCH(int, mode);
        QFETCH(bool, auth);
        SmtpSocket client;
        Journal journal(client);
        regler(client, Mode(mode), auth);
        const EmailMessage m = message();
        client.appendMessage(m);
        envoyer(client, journal);
        QCOMPARE(journal.lignes, (QStringList{"Sent carol@example.net", "MailSent"}));
        QVERIFY(client.messages().isEmpty());

        const QList<Aiosmtpd::Recu> recus = m_serveur.received();
        QCOMPARE(recus.size(), 1);
        const Aiosmtpd::Recu& r = recus.first();
        QCOMPARE(r.mailFrom, "bob@example.org");
        QCOMPARE(r.rcptTo, (QStringList{"carol@example.net", "dave@example.net", "eve@example.com"}));
        QCOMPARE(r.tls, Mode(mode) != Mode::Plain);
        QCOMPARE(r.authUser, auth ? QString(Aiosmtpd::kUser) : QString());
        QVERIFY2(r.helo.startsWith('['), qPrintable(r.helo));
        QVERIFY(!r.data.contains("\nBcc:") && !r.data.contains("eve@example.com") &&
                !r.data.contains("Hidden"));
        const EmailMessage lu = EmailMessage::parse(r.data);
        QCOMPARE(lu.toAddresses().value(0).address, "carol@example.net");
        QCOMPARE(lu.ccAddresses().value(0).address, "dave@example.net");
        QVERIFY(lu.bccAddresses().isEmpty());
        QCOMPARE(lu.subjectDecoded(), QStringLiteral("R\u00e9ponse : d\u00e9jeuner"));
        QCOMPARE(lu.BodyPlainText(), QStringLiteral("Bonjour,\r\n.une ligne\r\n.\r\n..deux\r\nFin.\r\n"));
    }
    // The data the server stored is the message's own, byte for byte: dot-stuffing undone exactly.
    void donneesExactes() {
        SmtpSocket client;
        Journal journal(client);
        regler(client, Mode::StartTls, true);
        EmailMessage m = message();
        const QByteArray attendu = m.toSmtpData(); // fixes Date and Message-ID for the queued copy
        client.appendMessage(m);
        envoyer(client, journal);
        QCOMPARE(journal.lignes.last(), "MailSent");
        const QList<Aiosmtpd::Recu> recus = m_serveur.received();
        QCOMPARE(recus.size(), 1);
        QCOMPARE(recus.first().data, attendu);
    }
    // An attachment of every byte value, line ends and lone dots among them, comes back unchanged.
    void pieceJointe() {
        QByteArray octets;
        for (int i = 0; i < 256; ++i)
            octets += char(i);
        octets += "\r\n.\r\n\n.\n\r.\r";
        QRandomGenerator rng(42);
        for (int i = 0; i < 100000; ++i)
            octets += char(rng.bounded(256));
        const QString chemin = m_dir.filePath("donnees.bin");
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size());
        f.close();
        SmtpSocket client;
        Journal journal(client);
        qint64 progres = 0;
        connect(&client, &SmtpSocket::progress, &client, [&](qint64 n) { progres += n; });
        regler(client, Mode::Tls, true);
        EmailMessage m = message();
        QVERIFY(m.addAttachment(chemin, "application/octet-stream"));
        client.appendMessage(m);
        envoyer(client, journal);
        QCOMPARE(journal.lignes, (QStringList{"Sent carol@example.net", "MailSent"}));
        QVERIFY2(progres > octets.size(), qPrintable(QString::number(progres)));
        const QList<Aiosmtpd::Recu> recus = m_serveur.received();
        QCOMPARE(recus.size(), 1);
        const EmailMessage lu = EmailMessage::parse(recus.first().data);
        QCOMPARE(lu.Attachments().size(), 1);
        QCOMPARE(lu.Attachments().first().Name, "donnees.bin");
        QVERIFY(lu.Attachments().first().data == octets);
    }
    // Two messages in one session, each delivered on its own.
    void deuxMessages() {
        SmtpSocket client;
        Journal journal(client);
        regler(client, Mode::StartTls, true);
        EmailMessage a = message();
        EmailMessage b;
        b.setSender("bob@example.org");
        b.setTo({"frank@example.net"});
        b.setSubject("second");
        b.setBody("two\r\n");
        client.appendMessage(a);
        client.appendMessage(b);
        envoyer(client, journal);
        QCOMPARE(journal.lignes,
                 (QStringList{"Sent carol@example.net", "Sent frank@example.net", "MailSent"}));
        const QList<Aiosmtpd::Recu> recus = m_serveur.received();
        QCOMPARE(recus.size(), 2);
        QCOMPARE(recus.at(1).rcptTo, QStringList{"frank@example.net"});
    }

    // Refusals: the server receives nothing.
    void refus_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("caDeTest");
        QTest::addColumn<bool>("sansStartTls");
        QTest::addColumn<QStringList>("evenements");
        const QString handshake =
            QStringLiteral("Error %1")
                .arg(SmtpSocket::ErrFluxBase + int(QAbstractSocket::SslHandshakeFailedError));
        QTest::newRow("wrong password, STARTTLS")
            << int(Mode::StartTls) << "wrong" << true << false << QStringList{"ServerError 535", "MailSent"};
        QTest::newRow("wrong password, TLS")
            << int(Mode::Tls) << "wrong" << true << false << QStringList{"ServerError 535", "MailSent"};
        QTest::newRow("untrusted certificate, STARTTLS")
            << int(Mode::StartTls) << Aiosmtpd::kPassword << false << false << QStringList{handshake};
        QTest::newRow("untrusted certificate, TLS")
            << int(Mode::Tls) << Aiosmtpd::kPassword << false << false << QStringList{handshake};
        QTest::newRow("server without STARTTLS")
            << int(Mode::StartTls) << Aiosmtpd::kPassword << true << true
            << QStringList{QStringLiteral("Error %1").arg(SmtpSocket::ErrStartTlsAbsent)};
    }
    void refus() {
        QFETCH(int, mode);
        QFETCH(QString, password);
        QFETCH(bool, caDeTest);
        QFETCH(bool, sansStartTls);
        QFETCH(QStringList, evenements);
        if (!caDeTest) platform::FluxSsl::setCaCertificatesForTests({});
        SmtpSocket client;
        Journal journal(client);
        regler(client, Mode(mode), true, password);
        if (sansStartTls) client.setPort(m_sansStartTls.port());
        client.appendMessage(message());
        envoyer(client, journal);
        QCOMPARE(journal.lignes, evenements);
        // Each with its reason: the server's words or the certificate's fault.
        QVERIFY2(!journal.textes.first().isEmpty(), qPrintable(journal.lignes.join(',')));
        QVERIFY(m_serveur.received().isEmpty());
        QVERIFY(m_sansStartTls.received().isEmpty());
        QVERIFY(!client.isSending());
    }
    // The server without STARTTLS does take mail over a plain session the user chose: the refusal above is
    // the client's, not the server's.
    void sansStartTlsEnClair() {
        SmtpSocket client;
        Journal journal(client);
        regler(client, Mode::Plain, false);
        client.setPort(m_sansStartTls.port());
        client.appendMessage(message());
        envoyer(client, journal);
        QCOMPARE(journal.lignes, (QStringList{"Sent carol@example.net", "MailSent"}));
        QCOMPARE(m_sansStartTls.received().size(), 1);
    }
};

QM_TEST_MAIN(TestSmtpReel)
#include "tst_smtpreel.moc"
