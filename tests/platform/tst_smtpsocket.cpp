// The SMTP client against a server scripted byte for byte: the exact lines it sends in each kind of
// session, the events each server answer raises, what it refuses to send, the bounds on what a server can
// make it hold, and a link lost at every step.
#include "platform/SmtpSocket.h"
#include "support/Attentes.h"
#include "support/FluxFaux.h"
#include "support/TestSupport.h"

#include <QPointer>
#include <QSignalSpy>

using namespace qm;
using platform::EmailMessage;
using platform::SmtpSocket;
using test::FluxFaux;

namespace {

// Every event of the client, in order, as one readable line each; a message is named by its first To.
class Journal : public QObject {
public:
    explicit Journal(SmtpSocket& s) {
        connect(&s, &SmtpSocket::messageSent, this,
                [this](const EmailMessage& m) { lignes << "Sent " + m.toAddresses().value(0).address; });
        connect(&s, &SmtpSocket::serverError, this, [this](int c, const QString& t, const EmailMessage& m) {
            lignes << QStringLiteral("ServerError %1 %2 %3").arg(c).arg(t, m.toAddresses().value(0).address);
        });
        // A fault found by the client carries its own text; its code is what matters.
        connect(&s, &SmtpSocket::error, this, [this](int c, const QString& t) {
            lignes << QStringLiteral("Error %1").arg(c);
            textes << t;
        });
        connect(&s, &SmtpSocket::mailSent, this, [this] { lignes << "MailSent"; });
    }
    QStringList lignes;
    QStringList textes;
};

EmailMessage message(const QString& to, const QString& body = QStringLiteral("Hello.\r\n"),
                     const QStringList& cc = {}, const QStringList& bcc = {}) {
    EmailMessage m;
    m.setSender(QStringLiteral("Alice <alice@example.org>"));
    m.setTo({to});
    m.setCc(cc);
    m.setBcc(bcc);
    m.setSubject(QStringLiteral("Re: lunch"));
    m.setBody(body);
    // Made now, so that the client's copy writes the same Date and Message-ID as this one.
    m.toSmtpData();
    return m;
}

// The lines of a message's data as they must go out: each line, one more dot in front of a leading dot,
// then the lone dot.
QByteArrayList lignesDonnees(const EmailMessage& m) {
    QByteArray d = m.toSmtpData();
    if (d.endsWith("\r\n")) d.chop(2);
    QByteArrayList out;
    for (const QByteArray& l : d.split('\n')) {
        QByteArray ligne = l.endsWith('\r') ? l.chopped(1) : l;
        out << (ligne.startsWith('.') ? '.' + ligne : ligne);
    }
    out << ".";
    return out;
}

// A client over a scripted server. Réglages: "plain", "plain+auth", "starttls", "starttls+auth",
// "tls+auth".
struct Banc {
    FluxFaux* flux = new FluxFaux;
    SmtpSocket client{flux};
    Journal journal{client};
    QList<EmailMessage> envoyes;
    explicit Banc(const QString& reglages = QStringLiteral("plain")) {
        client.setAddress("smtp.example.org");
        client.setPort(587);
        client.setTls(!reglages.startsWith("plain"));
        client.setMode(reglages.startsWith("tls") ? SmtpSocket::ModeTls : SmtpSocket::ModeStartTls);
        client.setAuthentication(reglages.endsWith("+auth"));
        client.setUsername("bob");
        client.setPassword("secret");
    }
    void ajouter(const EmailMessage& m) {
        envoyes << m;
        client.appendMessage(m);
    }
    // Sends and brings the link up; the greeting is the script's.
    void ouvrir() {
        QVERIFY(client.send());
        flux->accepter(client.Tls() && client.Mode() == SmtpSocket::ModeTls);
    }
};

// Runs a script: "S:x" the server sends x and CR LF, "R:x" exactly x (\n as LF), "C:x" the client must
// have sent the line x by then, "C:<DATA n>" the data of the n-th message queued, "T" the STARTTLS
// handshake succeeds, "X" the server drops the link. Returns the first mismatch, or an empty text.
QString jouer(Banc& b, const QStringList& script) {
    QByteArrayList attendu;
    auto verifier = [&]() -> QString {
        const QByteArrayList envoye = b.flux->lignes();
        QString ecart;
        if (envoye != attendu)
            ecart = "sent [" + QString::fromLatin1(envoye.join(" | ")) + "], expected [" +
                    QString::fromLatin1(attendu.join(" | ")) + "]";
        attendu.clear();
        return ecart;
    };
    for (const QString& pas : script) {
        const QString corps = pas.section(':', 1);
        if (pas.startsWith("C:<DATA ")) {
            attendu << lignesDonnees(b.envoyes.at(corps.mid(6).chopped(1).toInt()));
            continue;
        }
        if (pas.startsWith("C:")) {
            attendu << corps.toLatin1();
            continue;
        }
        if (const QString e = verifier(); !e.isEmpty()) return "before " + pas + ": " + e;
        if (pas.startsWith("S:"))
            b.flux->envoyer(corps.toLatin1() + "\r\n");
        else if (pas.startsWith("R:"))
            b.flux->envoyer(corps.toUtf8().replace("\\n", "\n"));
        else if (pas == "T")
            b.flux->chiffrer();
        else if (pas == "X")
            b.flux->couper();
    }
    if (const QString e = verifier(); !e.isEmpty()) return "at the end: " + e;
    return {};
}

const QString kEhlo = QStringLiteral("C:EHLO [192.0.2.7]");

// The envelope and data of the standard message, to bob with carol in Cc and dave in Bcc.
QStringList transaction(const QString& fin = QStringLiteral("S:250 2.0.0 queued")) {
    return {"C:MAIL FROM:<alice@example.org>",
            "S:250 ok",
            "C:RCPT TO:<bob@example.org>",
            "S:250 ok",
            "C:RCPT TO:<carol@example.org>",
            "S:251 forwarded",
            "C:RCPT TO:<dave@example.org>",
            "S:250 ok",
            "C:DATA",
            "S:354 go ahead",
            "C:<DATA 0>",
            fin};
}
const QStringList kQuit = {"C:QUIT", "S:221 bye"};

// The STARTTLS and AUTH PLAIN session, whole.
QStringList sessionStartTls() {
    return QStringList{"S:220 mx ESMTP",
                       kEhlo,
                       "S:250-mx hello",
                       "S:250-STARTTLS",
                       "S:250 AUTH LOGIN",
                       "C:STARTTLS",
                       "S:220 go ahead",
                       "T",
                       kEhlo,
                       "S:250-mx hello",
                       "S:250 AUTH PLAIN LOGIN",
                       "C:AUTH PLAIN AGJvYgBzZWNyZXQ=",
                       "S:235 ok"} +
           transaction() + kQuit;
}

} // namespace

class TestSmtpSocket : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whole sessions: the lines sent, the events raised.
    void session_data() {
        QTest::addColumn<QString>("reglages");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("evenements");
        const QStringList envoye = {"Sent bob@example.org", "MailSent"};

        QTest::newRow("plain, no authentication, multi-line EHLO")
            << "plain"
            << QStringList{"S:220-mx ESMTP", "S:220 welcome", kEhlo, "S:250-mx hello", "S:250 8BITMIME"} +
                   transaction() + kQuit
            << envoye;
        QTest::newRow("STARTTLS then AUTH PLAIN, offered only after TLS")
            << "starttls+auth" << sessionStartTls() << envoye;
        QTest::newRow("TLS from the first byte, AUTH LOGIN in its older form")
            << "tls+auth"
            << QStringList{"S:220 mx",     kEhlo,
                           "S:250-mx",     "S:250 AUTH=LOGIN",
                           "C:AUTH LOGIN", "S:334 VXNlcm5hbWU6",
                           "C:Ym9i",       "S:334 UGFzc3dvcmQ6",
                           "C:c2VjcmV0",   "S:235 2.7.0 ok"} +
                   transaction() + kQuit
            << envoye;
        QTest::newRow("authentication over a plain session the user chose")
            << "plain+auth"
            << QStringList{"S:220 mx", kEhlo, "S:250-mx", "S:250 AUTH PLAIN", "C:AUTH PLAIN AGJvYgBzZWNyZXQ=",
                           "S:235 ok"} +
                   transaction() + kQuit
            << envoye;
        QTest::newRow("STARTTLS asked, not offered: nothing after EHLO")
            << "starttls+auth" << QStringList{"S:220 mx", kEhlo, "S:250-mx", "S:250 AUTH PLAIN LOGIN"}
            << QStringList{"Error 206"};
        QTest::newRow("STARTTLS refused: QUIT, nothing else")
            << "starttls"
            << QStringList{"S:220 mx", kEhlo, "S:250-mx", "S:250 STARTTLS", "C:STARTTLS", "S:454 not now"} +
                   kQuit
            << QStringList{"ServerError 454 not now bob@example.org", "MailSent"};
        QTest::newRow("authentication asked, no mechanism known")
            << "tls+auth" << QStringList{"S:220 mx", kEhlo, "S:250-mx", "S:250 AUTH CRAM-MD5 GSSAPI"}
            << QStringList{"Error 207"};
        QTest::newRow("AUTH refused: the queue dropped, QUIT")
            << "starttls+auth"
            << QStringList{"S:220 mx",
                           kEhlo,
                           "S:250-mx",
                           "S:250 STARTTLS",
                           "C:STARTTLS",
                           "S:220 go",
                           "T",
                           kEhlo,
                           "S:250-mx",
                           "S:250 AUTH PLAIN",
                           "C:AUTH PLAIN AGJvYgBzZWNyZXQ=",
                           "S:535 5.7.8 Authentication credentials invalid"} +
                   kQuit
            << QStringList{"ServerError 535 5.7.8 Authentication credentials invalid bob@example.org",
                           "MailSent"};
        QTest::newRow("AUTH LOGIN, password refused")
            << "tls+auth"
            << QStringList{"S:220 mx",     kEhlo,
                           "S:250-mx",     "S:250 AUTH LOGIN",
                           "C:AUTH LOGIN", "S:334 VXNlcm5hbWU6",
                           "C:Ym9i",       "S:334 UGFzc3dvcmQ6",
                           "C:c2VjcmV0",   "S:535 no"} +
                   kQuit
            << QStringList{"ServerError 535 no bob@example.org", "MailSent"};
        QTest::newRow("greeting refused")
            << "plain" << QStringList{"S:554 no service here"} + kQuit
            << QStringList{"ServerError 554 no service here bob@example.org", "MailSent"};
        QTest::newRow("EHLO refused, nothing needed of it: HELO")
            << "plain"
            << QStringList{"S:220 mx", kEhlo, "S:502 unknown", "C:HELO [192.0.2.7]", "S:250 mx"} +
                   transaction() + kQuit
            << envoye;
        QTest::newRow("EHLO refused where TLS is needed: no HELO")
            << "starttls" << QStringList{"S:220 mx", kEhlo, "S:502 unknown"} + kQuit
            << QStringList{"ServerError 502 unknown bob@example.org", "MailSent"};
        QTest::newRow("MAIL refused: RSET, then QUIT")
            << "plain"
            << QStringList{"S:220 mx",
                           kEhlo,
                           "S:250 mx",
                           "C:MAIL FROM:<alice@example.org>",
                           "S:530 5.7.0 Authentication required",
                           "C:RSET",
                           "S:250 ok"} +
                   kQuit
            << QStringList{"ServerError 530 5.7.0 Authentication required bob@example.org", "MailSent"};
        QTest::newRow("DATA refused")
            << "plain"
            << QStringList{"S:220 mx", kEhlo, "S:250 mx"} + transaction().mid(0, 9) +
                   QStringList{"S:554 no valid recipients", "C:RSET", "S:250 ok"} + kQuit
            << QStringList{"ServerError 554 no valid recipients bob@example.org", "MailSent"};
        QTest::newRow("data refused at the final dot")
            << "plain" << QStringList{"S:220 mx", kEhlo, "S:250 mx"} + transaction("S:552 too big") + kQuit
            << QStringList{"ServerError 552 too big bob@example.org", "MailSent"};
        QTest::newRow("421 at any step: the session ends at once")
            << "plain"
            << QStringList{"S:220 mx", kEhlo, "S:250 mx", "C:MAIL FROM:<alice@example.org>",
                           "S:421 4.3.2 shutting down"}
            << QStringList{"ServerError 421 4.3.2 shutting down bob@example.org", "MailSent"};
        QTest::newRow("server closes after QUIT without answering")
            << "plain"
            << QStringList{"S:220 mx", kEhlo, "S:250 mx"} + transaction() + QStringList{"C:QUIT", "X"}
            << envoye;
        QTest::newRow("reply text as plain text: controls dropped, UTF-8 read")
            << "plain"
            << QStringList{"S:220 mx",
                           kEhlo,
                           "S:250 mx",
                           "C:MAIL FROM:<alice@example.org>",
                           "R:550-5.1.0 <b>r\xc3\xa9"
                           "fus\xc3\xa9</b>\x1b[31m\r\n550 \x07second\r\n",
                           "C:RSET",
                           "S:250 ok"} +
                   kQuit
            << QStringList{"ServerError 550 5.1.0 <b>r\u00e9fus\u00e9</b>[31m\nsecond bob@example.org",
                           "MailSent"};
        // Faults of the server's side.
        QTest::newRow("garbage for a reply")
            << "plain" << QStringList{"S:hello there"} << QStringList{"Error 200"};
        QTest::newRow("reply code glued to its text")
            << "plain" << QStringList{"S:220mx"} << QStringList{"Error 200"};
        QTest::newRow("a multi-line reply changing its code")
            << "plain" << QStringList{"S:220 mx", kEhlo, "S:250-mx", "S:251 other"}
            << QStringList{"Error 200"};
        QTest::newRow("two replies for one command")
            << "plain"
            << QStringList{"S:220 mx", kEhlo, "R:250 mx\r\n250 again\r\n", "C:MAIL FROM:<alice@example.org>"}
            << QStringList{"Error 200"};
        QTest::newRow("an answer before STARTTLS completes, in the clear")
            << "starttls"
            << QStringList{"S:220 mx",       kEhlo,        "S:250-mx",
                           "S:250 STARTTLS", "C:STARTTLS", "R:220 go\r\n250-fake\r\n250 AUTH PLAIN\r\n"}
            << QStringList{"Error 200"};
        QTest::newRow("bytes in the clear during the handshake")
            << "starttls" << QStringList{"S:220 mx",   kEhlo,      "S:250-mx", "S:250 STARTTLS",
                                         "C:STARTTLS", "S:220 go", "S:250 x"}
            << QStringList{"Error 200"};
        QTest::newRow("lost after DATA: not taken as sent")
            << "plain"
            << QStringList{"S:220 mx", kEhlo, "S:250 mx"} + transaction().mid(0, 11) + QStringList{"X"}
            << QStringList{"Error 209"};
    }
    void session() {
        QFETCH(QString, reglages);
        QFETCH(QStringList, script);
        QFETCH(QStringList, evenements);
        Banc b(reglages);
        b.ajouter(message("bob@example.org", "Hello.\r\n", {"carol@example.org"}, {"dave@example.org"}));
        b.ouvrir();
        const QString ecart = jouer(b, script);
        QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
        QCOMPARE(b.journal.lignes, evenements);
        QVERIFY(!b.client.isSending());
        QVERIFY(!b.flux->ouvert());
        // On mailSent the queue is empty; after an error the messages not dealt with stay.
        QCOMPARE(int(b.client.messages().size()), evenements.last().startsWith("Error") ? 1 : 0);
        qm::test::laisserPasser(20); // nothing left to come from the event loop
        QCOMPARE(b.journal.lignes, evenements);
    }

    // Several messages in one session: a recipient refused costs only its own message, and no recipient
    // of it receives anything.
    void plusieursMessages() {
        Banc b;
        b.ajouter(message("bob@example.org", "One.\r\n", {"nobody@example.org"}));
        b.ajouter(message("carol@example.org", "Two.\r\n"));
        b.ouvrir();
        const QString ecart = jouer(b, {"S:220 mx",
                                        kEhlo,
                                        "S:250 mx",
                                        "C:MAIL FROM:<alice@example.org>",
                                        "S:250 ok",
                                        "C:RCPT TO:<bob@example.org>",
                                        "S:250 ok",
                                        "C:RCPT TO:<nobody@example.org>",
                                        "S:550 5.1.1 no such user",
                                        "C:RSET",
                                        "S:250 ok",
                                        "C:MAIL FROM:<alice@example.org>",
                                        "S:250 ok",
                                        "C:RCPT TO:<carol@example.org>",
                                        "S:250 ok",
                                        "C:DATA",
                                        "S:354 go",
                                        "C:<DATA 1>",
                                        "S:250 ok",
                                        "C:QUIT",
                                        "S:221 bye"});
        QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
        QCOMPARE(b.journal.lignes, (QStringList{"ServerError 550 5.1.1 no such user bob@example.org",
                                                "Sent carol@example.org", "MailSent"}));
    }

    // Lines of the body that begin with a dot go with one more; a lone dot cannot end the data early,
    // nor can a bare LF or CR make a line end the server would see and this client would not.
    void pointsEnTeteDeLigne() {
        Banc b;
        b.ajouter(message("bob@example.org", ".hidden\r\n..two\r\n.\r\nmid\n.\nend\r.\rlast"));
        b.ouvrir();
        QVERIFY(jouer(b, {"S:220 mx", kEhlo, "S:250 mx", "C:MAIL FROM:<alice@example.org>", "S:250 ok",
                          "C:RCPT TO:<bob@example.org>", "S:250 ok", "C:DATA"})
                    .isEmpty());
        b.flux->envoyer("354 go\r\n");
        const QByteArray donnees = b.flux->ecrit();
        // No bare CR or LF anywhere.
        QCOMPARE(donnees.count('\n'), donnees.count("\r\n"));
        QCOMPARE(donnees.count('\r'), donnees.count("\r\n"));
        const QByteArray corps = donnees.mid(donnees.indexOf("\r\n\r\n") + 4);
        QCOMPARE(corps, QByteArray("..hidden\r\n...two\r\n..\r\nmid\r\n..\r\nend\r\n..\r\nlast\r\n.\r\n"));
        QCOMPARE(donnees.indexOf("\r\n.\r\n"), donnees.size() - 5);
    }

    // A server cannot make the client hold more than its bounds, whether the line ends or not.
    void reponsesGeantes_data() {
        QTest::addColumn<QByteArray>("octets");
        QTest::newRow("a line over 64 KiB, no line end yet") << QByteArray(SmtpSocket::kLigneMax + 1, 'x');
        QTest::newRow("a line over 64 KiB, ended")
            << "220 " + QByteArray(SmtpSocket::kLigneMax, 'x') + "\r\n";
        QByteArray longue;
        for (qsizetype i = 0; longue.size() <= SmtpSocket::kReponseMax; ++i)
            longue += "220-" + QByteArray(1000, 'y') + "\r\n";
        QTest::newRow("a reply of short lines over 1 MiB") << longue;
    }
    void reponsesGeantes() {
        QFETCH(QByteArray, octets);
        Banc b;
        b.ajouter(message("bob@example.org"));
        b.ouvrir();
        // In pieces, as a network delivers them.
        for (qsizetype i = 0; i < octets.size() && b.flux->ouvert(); i += 8192)
            b.flux->envoyer(octets.mid(i, 8192));
        QCOMPARE(b.journal.lignes, QStringList{"Error 201"});
        QVERIFY(!b.flux->ouvert());
        QVERIFY(b.flux->ecrit().isEmpty());
    }
    // Just under the bounds is read.
    void reponseAuxBornes() {
        Banc b;
        b.client.setLimites(100, 300);
        b.ajouter(message("bob@example.org"));
        b.ouvrir();
        b.flux->envoyer("220-" + QByteArray(96, 'a') + "\r\n220-" + QByteArray(96, 'b') + "\r\n220 c\r\n");
        QCOMPARE(b.flux->lignes(), QByteArrayList{"EHLO [192.0.2.7]"});
        b.flux->envoyer("250-" + QByteArray(97, 'a') + "\r\n");
        QCOMPARE(b.journal.lignes, QStringList{"Error 201"});
    }

    // The link lost after each step of a whole session gives one error and nothing more: no hang, no
    // message counted as sent. A loss once QUIT is on its way ends the session as sent.
    void lienPerdu_data() {
        QTest::addColumn<int>("coupure");
        const QStringList s = sessionStartTls();
        for (int i = 0; i < s.size(); ++i)
            if (!s.at(i).startsWith("C:")) QTest::addRow("after step %d (%s)", i, qPrintable(s.at(i))) << i;
    }
    void lienPerdu() {
        QFETCH(int, coupure);
        Banc b("starttls+auth");
        b.ajouter(message("bob@example.org", "Hello.\r\n", {"carol@example.org"}, {"dave@example.org"}));
        b.ouvrir();
        QStringList script = sessionStartTls().mid(0, coupure + 1);
        // The lines the client sends in answer to the last step are expected too.
        for (int i = coupure + 1; i < sessionStartTls().size() && sessionStartTls().at(i).startsWith("C:");
             ++i)
            script << sessionStartTls().at(i);
        script << "X";
        const QString ecart = jouer(b, script);
        QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
        const bool quitEnvoye = script.contains("C:QUIT");
        const bool accepte = script.contains("S:250 2.0.0 queued");
        QStringList attendu;
        if (accepte) attendu << "Sent bob@example.org";
        attendu << (quitEnvoye ? "MailSent" : "Error 209");
        QCOMPARE(b.journal.lignes, attendu);
        QVERIFY(!b.client.isSending());
        qm::test::laisserPasser(20);
        QCOMPARE(b.journal.lignes, attendu);
    }
    // The link lost before it came up, or TLS failing, is the stream's error with its reason.
    void fluxEnEchec_data() {
        QTest::addColumn<bool>("pendantPoignee");
        QTest::newRow("connection refused") << false;
        QTest::newRow("STARTTLS handshake refused") << true;
    }
    void fluxEnEchec() {
        QFETCH(bool, pendantPoignee);
        Banc b("starttls+auth");
        b.ajouter(message("bob@example.org"));
        QVERIFY(b.client.send());
        const int code =
            SmtpSocket::ErrFluxBase + int(pendantPoignee ? QAbstractSocket::SslHandshakeFailedError
                                                         : QAbstractSocket::ConnectionRefusedError);
        if (pendantPoignee) {
            b.flux->accepter(false);
            QVERIFY(jouer(b, {"S:220 mx", kEhlo, "S:250-mx", "S:250 STARTTLS", "C:STARTTLS", "S:220 go"})
                        .isEmpty());
            QCOMPARE(b.flux->startTlsDemandes(), 1);
        }
        b.flux->echouer(code, "certificate untrusted");
        QCOMPARE(b.journal.lignes, QStringList{QStringLiteral("Error %1").arg(code)});
        QCOMPARE(b.journal.textes, QStringList{"certificate untrusted"});
        QVERIFY(b.flux->ecrit().isEmpty());
    }

    // What the client refuses before anything goes out, each reported from the event loop.
    void refusAvantEnvoi_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("code");
        QTest::newRow("password with CR LF")
            << "bob"
            << "x\r\nMAIL FROM:<evil>" << 587 << "bob@example.org" << SmtpSocket::ErrIdentite;
        QTest::newRow("user with LF") << "bob\nx"
                                      << "secret" << 587 << "bob@example.org" << SmtpSocket::ErrIdentite;
        QTest::newRow("password with NUL") << "bob" << QString("se") + QChar(0) + "cret" << 587
                                           << "bob@example.org" << SmtpSocket::ErrIdentite;
        QTest::newRow("port 0") << "bob"
                                << "secret" << 0 << "bob@example.org" << SmtpSocket::ErrEtat;
        QTest::newRow("port over 65535") << "bob"
                                         << "secret" << 65536 << "bob@example.org" << SmtpSocket::ErrEtat;
        QTest::newRow("recipient with a non-ASCII letter")
            << "bob"
            << "secret" << 587 << "b\u00f6b@example.org" << SmtpSocket::ErrAdresse;
    }
    void refusAvantEnvoi() {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(int, port);
        QFETCH(QString, to);
        QFETCH(int, code);
        Banc b("tls+auth");
        b.client.setUsername(user);
        b.client.setPassword(pass);
        b.client.setPort(port);
        b.ajouter(message(to));
        QVERIFY(b.client.send());
        QVERIFY(b.journal.lignes.isEmpty()); // not from inside the call
        QTRY_COMPARE(b.journal.lignes, QStringList{QStringLiteral("Error %1").arg(code)});
        QCOMPARE(b.flux->tentatives(), 0);
        QVERIFY(!b.client.isSending());
    }
    // A domain in other letters goes in its ASCII form; the local part cannot (no SMTPUTF8 here).
    void domaineInternational() {
        Banc b;
        b.ajouter(message("Bob <bob@ex\u00e4mple.org>"));
        b.ouvrir();
        const QString ecart =
            jouer(b, {"S:220 mx", kEhlo, "S:250 mx", "C:MAIL FROM:<alice@example.org>", "S:250 ok",
                      "C:RCPT TO:<bob@xn--exmple-cua.org>", "S:250 ok", "C:DATA"});
        QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
    }
    void fileVide() {
        Banc b;
        QVERIFY(b.client.send());
        QTRY_COMPARE(b.journal.lignes, QStringList{QStringLiteral("Error %1").arg(SmtpSocket::ErrEtat)});
        QCOMPARE(b.flux->tentatives(), 0);
    }
    // A TLS connection that comes up unencrypted carries nothing, not even EHLO.
    void tlsNonChiffre() {
        Banc b("tls+auth");
        b.ajouter(message("bob@example.org"));
        QVERIFY(b.client.send());
        QVERIFY(b.flux->tlsDemande());
        b.flux->accepter(false);
        b.flux->envoyer("220 mx\r\n");
        QCOMPARE(b.journal.lignes, QStringList{QStringLiteral("Error %1").arg(SmtpSocket::ErrTlsAbsent)});
        QVERIFY(b.flux->ecrit().isEmpty());
    }
    // Plain and STARTTLS sessions connect in the clear; only the TLS mode asks for TLS at once.
    void modes_data() {
        QTest::addColumn<QString>("reglages");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("tlsImmediat");
        QTest::newRow("plain") << "plain" << int(SmtpSocket::ModeTls) << false;
        QTest::newRow("STARTTLS") << "starttls" << int(SmtpSocket::ModeStartTls) << false;
        QTest::newRow("TLS") << "tls" << int(SmtpSocket::ModeTls) << true;
        QTest::newRow("an unknown mode is TLS") << "tls" << 7 << true;
    }
    void modes() {
        QFETCH(QString, reglages);
        QFETCH(int, mode);
        QFETCH(bool, tlsImmediat);
        Banc b(reglages);
        b.client.setMode(mode);
        b.ajouter(message("bob@example.org"));
        QVERIFY(b.client.send());
        QCOMPARE(b.flux->hote(), "smtp.example.org");
        QCOMPARE(b.flux->port(), quint16(587));
        QCOMPARE(b.flux->tlsDemande(), tlsImmediat);
    }

    // A second send while one runs is refused without disturbing it.
    void envoiDejaEnCours() {
        Banc b;
        b.ajouter(message("bob@example.org"));
        b.ouvrir();
        QVERIFY(!b.client.send());
        QCOMPARE(b.flux->tentatives(), 1);
        b.flux->envoyer("220 mx\r\n");
        QCOMPARE(b.flux->lignes(), QByteArrayList{"EHLO [192.0.2.7]"});
        QVERIFY(b.journal.lignes.isEmpty());
    }
    // Progress reports the bytes the stream wrote, so a caller's time limit can follow a long upload.
    void progression() {
        Banc b;
        QSignalSpy spy(&b.client, &SmtpSocket::progress);
        b.ajouter(message("bob@example.org", QString(50000, QLatin1Char('z'))));
        b.ouvrir();
        QVERIFY(jouer(b, {"S:220 mx", kEhlo, "S:250 mx", "C:MAIL FROM:<alice@example.org>", "S:250 ok",
                          "C:RCPT TO:<bob@example.org>", "S:250 ok", "C:DATA"})
                    .isEmpty());
        b.flux->ecouler();
        QCOMPARE(spy.size(), 1);
        b.flux->envoyer("354 go\r\n");
        const qint64 taille = b.flux->ecrit().size();
        QVERIFY(taille > 50000);
        b.flux->ecouler();
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).toLongLong(), taille);
        // Nothing of a closed session, even for bytes it wrote.
        b.flux->envoyer("250 ok\r\n");
        QCOMPARE(b.flux->lignes(), QByteArrayList{"QUIT"});
        b.client.close();
        b.flux->ecouler();
        QCOMPARE(spy.size(), 2);
    }
    // Closing drops the link without QUIT and silences the session; the handlers may close or delete the
    // client from inside an event.
    void fermeture() {
        Banc b;
        b.ajouter(message("bob@example.org"));
        b.ouvrir();
        b.flux->envoyer("220 mx\r\n");
        b.flux->ecrit();
        b.client.close();
        QCOMPARE(b.flux->abandons(), 1);
        b.flux->envoyer("250 mx\r\n");
        qm::test::laisserPasser(20);
        QVERIFY(b.journal.lignes.isEmpty());
        QVERIFY(b.flux->ecrit().isEmpty());
        QVERIFY(!b.client.isSending());
    }
    void clientDetruitDansUnEvenement() {
        auto* flux = new FluxFaux;
        auto* client = new SmtpSocket(flux);
        QPointer<FluxFaux> garde(flux);
        int refus = 0;
        connect(client, &SmtpSocket::serverError, [&] {
            ++refus;
            delete client;
        });
        client->appendMessage(message("bob@example.org"));
        QVERIFY(client->send());
        flux->accepter(false);
        flux->envoyer("554 go away\r\n");
        QCOMPARE(refus, 1);
        QVERIFY(garde.isNull());
    }
    void fermeDansMessageEnvoye() {
        Banc b;
        b.ajouter(message("bob@example.org"));
        b.ajouter(message("carol@example.org"));
        connect(&b.client, &SmtpSocket::messageSent, &b.client, [&] { b.client.close(); });
        b.ouvrir();
        QVERIFY(jouer(b, {"S:220 mx", kEhlo, "S:250 mx", "C:MAIL FROM:<alice@example.org>", "S:250 ok",
                          "C:RCPT TO:<bob@example.org>", "S:250 ok", "C:DATA", "S:354 go", "C:<DATA 0>",
                          "S:250 ok"})
                    .isEmpty());
        QCOMPARE(b.journal.lignes, QStringList{"Sent bob@example.org"});
        QCOMPARE(b.client.messages().size(), 1);
        QVERIFY(!b.flux->ouvert());
    }
    // A new session after one ended starts clean: nothing learnt from the last server remains.
    void secondeSession() {
        Banc b("plain+auth");
        b.ajouter(message("bob@example.org"));
        b.ouvrir();
        QVERIFY(jouer(b, {"S:220 mx", kEhlo, "S:250-mx", "S:250 AUTH PLAIN",
                          "C:AUTH PLAIN AGJvYgBzZWNyZXQ=", "S:535 no", "C:QUIT", "S:221 bye"})
                    .isEmpty());
        b.ajouter(message("bob@example.org"));
        b.ouvrir();
        QVERIFY(jouer(b, {"S:220 mx", kEhlo, "S:250 mx"}).isEmpty());
        QCOMPARE(b.journal.lignes.last(), QStringLiteral("Error %1").arg(SmtpSocket::ErrAuthAbsente));
    }
};

QM_TEST_MAIN(TestSmtpSocket)
#include "tst_smtpsocket.moc"
