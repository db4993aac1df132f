// The POP3 client against a server scripted byte for byte: the exact lines it sends, the events each
// server answer raises, the credentials it refuses to send, the bounds on what a server can make it
// hold; and over real TLS against a local server with a certificate made for the test.
#include "platform/Pop3Socket.h"
#include "support/Attentes.h"
#include "support/Certificats.h"
#include "support/Pop3FluxFaux.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace qm;
using platform::Pop3Socket;
using test::Pop3FluxFaux;

namespace {

// Every event of the client, in order, as one readable line each.
class Journal : public QObject {
public:
    explicit Journal(Pop3Socket& s) {
        connect(&s, &Pop3Socket::ConnectionEstablished, this, [this] { lignes << "Established"; });
        connect(&s, &Pop3Socket::LoginSuccessful, this, [this] { lignes << "Login"; });
        connect(&s, &Pop3Socket::MessageCount, this,
                [this](int n) { lignes << QStringLiteral("Count %1").arg(n); });
        connect(&s, &Pop3Socket::TopLinesRetrieved, this, [this](int n, const QByteArray& t) {
            lignes << QStringLiteral("Top %1 ").arg(n) + QString::fromLatin1(t.toPercentEncoding(" :"));
        });
        connect(&s, &Pop3Socket::UidlReceived, this,
                [this](int n, const QString& u) { lignes << QStringLiteral("Uidl %1 %2").arg(n).arg(u); });
        connect(&s, &Pop3Socket::UidlListReceived, this, [this](const QMap<int, QString>& m) {
            QStringList l;
            for (auto it = m.cbegin(); it != m.cend(); ++it)
                l << QStringLiteral("%1=%2").arg(it.key()).arg(*it);
            lignes << "Uidls " + l.join(',');
        });
        connect(&s, &Pop3Socket::SizeReceived, this,
                [this](int n, qint64 t) { lignes << QStringLiteral("Size %1 %2").arg(n).arg(t); });
        connect(&s, &Pop3Socket::SizeListReceived, this, [this](const QMap<int, qint64>& m) {
            QStringList l;
            for (auto it = m.cbegin(); it != m.cend(); ++it)
                l << QStringLiteral("%1=%2").arg(it.key()).arg(*it);
            lignes << "Sizes " + l.join(',');
        });
        connect(&s, &Pop3Socket::MessageDeleted, this,
                [this](int n) { lignes << QStringLiteral("Deleted %1").arg(n); });
        connect(&s, &Pop3Socket::ServerError, this,
                [this](int c, const QString& t) { lignes << QStringLiteral("Error %1 %2").arg(c).arg(t); });
        connect(&s, &Pop3Socket::Disconnected, this, [this] { lignes << "Disconnected"; });
    }
    // Faults found by the client carry its own texts; for those the code is what matters. A server's
    // -ERR text is kept.
    QStringList codes() const {
        QStringList out;
        for (const QString& l : lignes)
            out << (l.startsWith("Error ") && l.section(' ', 1, 1).toInt() >= Pop3Socket::ErrReponse
                        ? l.section(' ', 0, 1)
                        : l);
        return out;
    }
    QStringList lignes;
};

// A client over a scripted server, with an account's settings.
struct Banc {
    Pop3FluxFaux* flux = new Pop3FluxFaux;
    Pop3Socket client{flux};
    Journal journal{client};
    Banc(const QString& user = "bob", const QString& pass = "secret", bool apop = false) {
        client.setAddress("pop.example.org");
        client.setPort(110);
        client.setUsername(user);
        client.setPassword(pass);
        client.setApop(apop);
    }
    // Connects and brings the link up; the greeting is the script's.
    void ouvrir(bool chiffre = false) {
        client.Connect();
        flux->accepter(chiffre);
    }
    // Up to the login, by user and password.
    void connecter() {
        ouvrir();
        flux->envoyer("+OK ready\r\n");
        flux->envoyer("+OK\r\n");
        flux->envoyer("+OK logged in\r\n");
        flux->ecrit();
        journal.lignes.clear();
    }
};

// Runs a script: "S:x" the server sends x and CR LF, "R:x" exactly x, "C:x" the client must have sent
// the line x by then, "X" the server drops the link; "A:..." calls the client: STAT, TOP n l, UIDL [n],
// LIST [n], DELE n, QUIT, CLOSE. Returns the first mismatch of the lines sent, or an empty text.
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
        if (pas.startsWith("C:")) {
            attendu << corps.toLatin1();
            continue;
        }
        if (const QString e = verifier(); !e.isEmpty()) return "before " + pas + ": " + e;
        if (pas.startsWith("S:"))
            b.flux->envoyer(corps.toLatin1() + "\r\n");
        else if (pas.startsWith("R:"))
            b.flux->envoyer(corps.toLatin1());
        else if (pas == "X")
            b.flux->couper();
        else if (pas.startsWith("A:")) {
            const QStringList m = corps.split(' ');
            if (m[0] == "STAT")
                b.client.CountMessages();
            else if (m[0] == "TOP")
                b.client.RetrieveLines(m[1].toInt(), m[2].toInt());
            else if (m[0] == "UIDL" && m.size() > 1)
                b.client.Uidl(m[1].toInt());
            else if (m[0] == "UIDL")
                b.client.UidlAll();
            else if (m[0] == "LIST" && m.size() > 1)
                b.client.List(m[1].toInt());
            else if (m[0] == "LIST")
                b.client.ListAll();
            else if (m[0] == "DELE")
                b.client.DeleteMessage(m[1].toInt());
            else if (m[0] == "QUIT")
                b.client.Disconnect();
            else if (m[0] == "CLOSE")
                b.client.Close();
        }
    }
    if (const QString e = verifier(); !e.isEmpty()) return "at the end: " + e;
    return {};
}

using test::Certificat;

// A POP3 server on loopback, TLS when given a certificate, that greets and accepts any login; it keeps
// every line it was sent.
class ServeurPop : public QObject {
public:
    explicit ServeurPop(const Certificat* c) {
        if (c) {
            auto* tls = new QSslServer(this);
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.setLocalCertificate(c->cert);
            conf.setPrivateKey(c->key);
            conf.setPeerVerifyMode(QSslSocket::VerifyNone);
            tls->setSslConfiguration(conf);
            m_serveur = tls;
        } else {
            m_serveur = new QTcpServer(this);
        }
        connect(m_serveur, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = m_serveur->nextPendingConnection()) {
                dernier = s;
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    while (s->canReadLine()) {
                        const QByteArray l = s->readLine().trimmed();
                        recu << l;
                        s->write(l == "QUIT" ? "+OK bye\r\n" : "+OK\r\n");
                        if (l == "QUIT") s->disconnectFromHost();
                    }
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                s->write("+OK ready\r\n");
            }
        });
    }
    bool listen() { return m_serveur->listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_serveur->serverPort(); }
    QByteArrayList recu;
    QPointer<QTcpSocket> dernier; // the server's side of the last connection

private:
    QTcpServer* m_serveur;
};

} // namespace

class TestPop3Socket : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    Certificat m_local;
    Certificat m_autre;

private Q_SLOTS:
    void cleanupTestCase() { platform::Pop3FluxSsl::setCaCertificatesForTests({}); }

    // One session step by step: the lines sent, the events raised.
    void dialogue_data() {
        QTest::addColumn<bool>("apop");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("evenements");
        const QStringList login = {"S:+OK ready", "C:USER bob", "S:+OK", "C:PASS secret", "S:+OK in"};
        const QStringList logged = {"Established", "Login"};

        QTest::newRow("user and password") << false << "secret" << login << logged;
        QTest::newRow("APOP, RFC 1939 example")
            << true << "tanstaaf"
            << QStringList{"S:+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>",
                           "C:APOP bob c4c9334bac560ecc979e58001b3e22fb", "S:+OK maildrop has 1 message"}
            << logged;
        QTest::newRow("APOP, greeting without time stamp")
            << true << "tanstaaf" << QStringList{"S:+OK POP3 server ready"}
            << QStringList{"Established", "Error 202"};
        QTest::newRow("APOP, time stamp that is no message id")
            << true << "tanstaaf" << QStringList{"S:+OK ready <1896.697170952>"}
            << QStringList{"Established", "Error 202"};
        QTest::newRow("APOP refused")
            << true << "tanstaaf"
            << QStringList{"S:+OK <1.2@h>", "C:APOP bob 323eb9ce02dcece90f9be6dd03b90dea",
                           "S:-ERR bad digest"}
            << QStringList{"Established", "Error 1 bad digest"};
        // A refused greeting is no connection, and has a code of its own.
        QTest::newRow("-ERR at the greeting, nothing sent")
            << false << "secret" << QStringList{"S:-ERR too busy", "A:STAT", "C:STAT", "S:-ERR no"}
            << QStringList{"Error 6 too busy", "Error 0 no"};
        QTest::newRow("-ERR at USER: no PASS, the STAT asked early is dropped")
            << false << "secret" << QStringList{"A:STAT", "S:+OK ready", "C:USER bob", "S:-ERR who?"}
            << QStringList{"Established", "Error 2 who?"};
        QTest::newRow("-ERR at PASS")
            << false << "secret"
            << QStringList{"S:+OK ready", "C:USER bob", "S:+OK", "C:PASS secret", "S:-ERR [AUTH] wrong"}
            << QStringList{"Established", "Error 1 [AUTH] wrong"};
        QTest::newRow("QUIT after a refused login")
            << false << "secret"
            << QStringList{"S:+OK ready", "C:USER bob", "S:-ERR no", "A:QUIT", "C:QUIT", "S:+OK bye"}
            << QStringList{"Established", "Error 2 no", "Disconnected"};
        QTest::newRow("STAT") << false << "secret" << login + QStringList{"A:STAT", "C:STAT", "S:+OK 3 4500"}
                              << logged + QStringList{"Count 3"};
        QTest::newRow("STAT, empty mailbox")
            << false << "secret" << login + QStringList{"A:STAT", "C:STAT", "S:+OK 0 0"}
            << logged + QStringList{"Count 0"};
        QTest::newRow("-ERR at STAT")
            << false << "secret" << login + QStringList{"A:STAT", "C:STAT", "S:-ERR lock busy"}
            << logged + QStringList{"Error 0 lock busy"};
        QTest::newRow("STAT without a number")
            << false << "secret" << login + QStringList{"A:STAT", "C:STAT", "S:+OK many"}
            << logged + QStringList{"Error 200"};
        QTest::newRow("TOP, dot-stuffed lines and the end")
            << false << "secret" << login + QStringList{"A:TOP 1 20", "C:TOP 1 20", "S:+OK", "S:Subject: x",
                                                        "S:",         "S:..x",      "S:...", "S:.",
                                                        "A:STAT",     "C:STAT"}
            << logged + QStringList{"Top 1 Subject: x%0D%0A%0D%0A.x%0D%0A..%0D%0A"};
        QTest::newRow("TOP, bare LF line ends and 8-bit bytes kept")
            << false << "secret"
            << login + QStringList{"A:TOP 2 0", "C:TOP 2 0", "R:+OK\nSubject: \u00e9t\u00e9\n.\n"}
            << logged + QStringList{"Top 2 Subject: %E9t%E9%0D%0A"};
        QTest::newRow("-ERR at TOP") << false << "secret"
                                     << login +
                                            QStringList{"A:TOP 9 20", "C:TOP 9 20", "S:-ERR no such message"}
                                     << logged + QStringList{"Error 5 no such message"};
        QTest::newRow("-ERR without text")
            << false << "secret" << login + QStringList{"A:TOP 9 20", "C:TOP 9 20", "S:-ERR"}
            << logged + QStringList{"Error 5 "};
        QTest::newRow("UIDL n") << false << "secret"
                                << login + QStringList{"A:UIDL 2", "C:UIDL 2", "S:+OK 2 QhdPYR:00WBw1Ph7x7"}
                                << logged + QStringList{"Uidl 2 QhdPYR:00WBw1Ph7x7"};
        QTest::newRow("UIDL n answered for another message")
            << false << "secret" << login + QStringList{"A:UIDL 2", "C:UIDL 2", "S:+OK 3 abc"}
            << logged + QStringList{"Error 200"};
        QTest::newRow("UIDL, whole list")
            << false << "secret"
            << login + QStringList{"A:UIDL",     "C:UIDL", "S:+OK", "S:1 whqtswO00WBw418f9t5JxYwZ",
                                   "S:2 QhdPYR", "S:."}
            << logged + QStringList{"Uidls 1=whqtswO00WBw418f9t5JxYwZ,2=QhdPYR"};
        QTest::newRow("DELE") << false << "secret"
                              << login + QStringList{"A:DELE 2", "C:DELE 2", "S:+OK deleted"}
                              << logged + QStringList{"Deleted 2"};
        QTest::newRow("-ERR at DELE")
            << false << "secret" << login + QStringList{"A:DELE 2", "C:DELE 2", "S:-ERR already deleted"}
            << logged + QStringList{"Error 3 already deleted"};
        QTest::newRow("one command at a time, in the order asked")
            << false << "secret"
            << login + QStringList{"A:STAT",     "C:STAT",    "A:TOP 1 0", "A:DELE 1", "A:QUIT",
                                   "S:+OK 1 10", "C:TOP 1 0", "S:+OK",     "S:A: b",   "S:.",
                                   "C:DELE 1",   "S:+OK",     "C:QUIT",    "S:+OK bye"}
            << logged + QStringList{"Count 1", "Top 1 A: b%0D%0A", "Deleted 1", "Disconnected"};
        QTest::newRow("QUIT asked before the greeting: no login")
            << false << "secret" << QStringList{"A:QUIT", "S:+OK ready", "C:QUIT", "S:+OK bye"}
            << QStringList{"Established", "Disconnected"};
        QTest::newRow("drop during TOP")
            << false << "secret" << login + QStringList{"A:TOP 1 20", "C:TOP 1 20", "S:+OK", "S:From: a", "X"}
            << logged + QStringList{"Disconnected"};
        QTest::newRow("drop before the greeting")
            << false << "secret" << QStringList{"X"} << QStringList{"Disconnected"};
        QTest::newRow("garbage instead of +OK")
            << false << "secret" << login + QStringList{"A:STAT", "C:STAT", "S:HELLO THERE", "S:+OK 1 1"}
            << logged + QStringList{"Error 200"};
        QTest::newRow("+OK glued to its text is no +OK")
            << false << "secret" << QStringList{"S:+OKAY"} << QStringList{"Error 200"};
        QTest::newRow("a line nobody asked for") << false << "secret" << login + QStringList{"S:+OK surprise"}
                                                 << logged + QStringList{"Error 200"};
        QTest::newRow("close: nothing more is read or raised")
            << false << "secret" << login + QStringList{"A:STAT", "C:STAT", "A:CLOSE", "S:+OK 1 1"} << logged;
    }
    void dialogue() {
        QFETCH(bool, apop);
        QFETCH(QString, pass);
        QFETCH(QStringList, script);
        QFETCH(QStringList, evenements);
        Banc b("bob", pass, apop);
        b.ouvrir();
        const QString ecart = jouer(b, script);
        QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
        QCOMPARE(b.journal.codes(), evenements);
        // A client-found fault leaves no link open behind it.
        if (evenements.last().startsWith("Error 20")) QVERIFY(!b.client.IsConnected());
        QVERIFY(b.flux->lignes().isEmpty());
        qm::test::laisserPasser(20); // nothing left to come from the event loop
        QCOMPARE(b.journal.codes(), evenements);
    }

    // A size is told only as the server wrote it for the number asked, never a size of 0 nor another
    // message's. A +OK line that says no size is told as an unreadable size, and the session goes on;
    // a line that is neither +OK nor -ERR ends it.
    void tailles_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("evenements");
        const QStringList un{"A:LIST 2", "C:LIST 2"};
        const QStringList tous{"A:LIST", "C:LIST", "S:+OK 2 messages (320 octets)"};
        const QStringList illisible{QStringLiteral("Error %1").arg(Pop3Socket::ErrTaillesIllisibles)};
        QTest::newRow("LIST n") << un + QStringList{"S:+OK 2 4521"} << QStringList{"Size 2 4521"};
        QTest::newRow("LIST n, a note after the size")
            << un + QStringList{"S:+OK 2 4521 (unread)"} << QStringList{"Size 2 4521"};
        QTest::newRow("LIST n, a size of 0 written as such")
            << un + QStringList{"S:+OK 2 0"} << QStringList{"Size 2 0"};
        QTest::newRow("LIST n answered for another message") << un + QStringList{"S:+OK 3 4521"} << illisible;
        QTest::newRow("LIST n without a size") << un + QStringList{"S:+OK 2"} << illisible;
        QTest::newRow("LIST n without anything") << un + QStringList{"S:+OK"} << illisible;
        QTest::newRow("LIST n, a negative size") << un + QStringList{"S:+OK 2 -4521"} << illisible;
        QTest::newRow("LIST n, letters in the size") << un + QStringList{"S:+OK 2 45x1"} << illisible;
        // Blanks as the UIDL lines take them: any run, spaces or tabs, before the size and after it.
        QTest::newRow("LIST n, two blanks")
            << un + QStringList{"S:+OK 2  4521"} << QStringList{"Size 2 4521"};
        QTest::newRow("LIST n, two blanks after +OK")
            << un + QStringList{"S:+OK  2 4521"} << QStringList{"Size 2 4521"};
        QTest::newRow("LIST n, a tab after +OK")
            << un + QStringList{"S:+OK\t2 4521"} << QStringList{"Size 2 4521"};
        QTest::newRow("LIST n, a tab after +OK and blanks after the size")
            << un + QStringList{"S:+OK \t2 4521  "} << QStringList{"Size 2 4521"};
        QTest::newRow("LIST n, a tab before the size")
            << un + QStringList{"S:+OK 2\t4521"} << QStringList{"Size 2 4521"};
        QTest::newRow("LIST n, a tab after the size")
            << un + QStringList{"S:+OK 2 4521\t(unread)"} << QStringList{"Size 2 4521"};
        QTest::newRow("LIST n, a blank after the size and nothing more")
            << un + QStringList{"S:+OK 2 4521 "} << QStringList{"Size 2 4521"};
        QTest::newRow("LIST n, a size past any file")
            << un + QStringList{"S:+OK 2 1234567890123456789"} << illisible;
        QTest::newRow("LIST n, garbage") << un + QStringList{"S:what size?"} << QStringList{"Error 200"};
        QTest::newRow("LIST n refused")
            << un + QStringList{"S:-ERR no such message"} << QStringList{"Error 0 no such message"};
        QTest::newRow("LIST, whole") << tous + QStringList{"S:1 120", "S:3 200", "S:."}
                                     << QStringList{"Sizes 1=120,3=200"};
        QTest::newRow("LIST, whole, tabs and runs of blanks")
            << tous + QStringList{"S:1\t120", "S:2  200\tnote", "S: 3 300 ", "S:."}
            << QStringList{"Sizes 1=120,2=200,3=300"};
        QTest::newRow("LIST, empty mailbox") << tous + QStringList{"S:."} << QStringList{"Sizes "};
        // A size list that cannot be read is told as such; the session goes on (listeTaillesIllisible).
        QTest::newRow("LIST, a line without a size")
            << tous + QStringList{"S:1 120", "S:2", "S:."} << illisible;
        QTest::newRow("LIST, a negative size") << tous + QStringList{"S:1 -120", "S:."} << illisible;
        QTest::newRow("LIST, a letter after a size") << tous + QStringList{"S:1 123x", "S:."} << illisible;
        QTest::newRow("LIST, a number twice") << tous + QStringList{"S:1 120", "S:1 200", "S:."} << illisible;
        QTest::newRow("LIST refused")
            << QStringList{"A:LIST", "C:LIST", "S:-ERR not now"} << QStringList{"Error 0 not now"};
        QTest::newRow("LIST 0 is not sent") << QStringList{"A:LIST 0"} << QStringList{"Error 205"};
    }
    void tailles() {
        QFETCH(QStringList, script);
        QFETCH(QStringList, evenements);
        Banc b;
        b.connecter();
        const QString ecart = jouer(b, script);
        QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
        qm::test::laisserPasser(20); // a refusal of the client's own comes from the event loop
        QCOMPARE(b.journal.codes(), evenements);
        QCOMPARE(b.client.IsConnected(), !evenements.constLast().startsWith("Error 200"));
    }

    // A size list, or a message's size, that cannot be read ends nothing: the next command is sent and
    // answered, and QUIT ends the session.
    void listeTaillesIllisible_data() {
        QTest::addColumn<QStringList>("liste");
        QTest::newRow("LIST") << QStringList{"A:LIST", "C:LIST", "S:+OK", "S:1 120", "S:2 123x", "S:."};
        QTest::newRow("LIST n") << QStringList{"A:LIST 2", "C:LIST 2", "S:+OK 2 -120"};
    }
    void listeTaillesIllisible() {
        QFETCH(QStringList, liste);
        Banc b;
        b.connecter();
        const QString ecart =
            jouer(b, liste + QStringList{"A:STAT", "C:STAT", "S:+OK 2 20", "A:QUIT", "C:QUIT", "S:+OK bye"});
        QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
        QCOMPARE(b.journal.codes(),
                 (QStringList{QStringLiteral("Error %1").arg(Pop3Socket::ErrTaillesIllisibles), "Count 2",
                              "Disconnected"}));
        QCOMPARE(b.client.issueQuit(), Pop3Socket::IssueQuit::Acceptee);
    }

    // An id list is taken whole or not at all. One that cannot be read is told as such, and the session
    // goes on: the next command is sent and answered, and QUIT ends it, so the account is fetched and
    // purged as one without ids. Ids longer than RFC 1939's 70 characters are ids.
    void listeIds_data() {
        QTest::addColumn<QStringList>("lignes"); // the list's lines, between "+OK" and "."
        QTest::addColumn<QString>("evenement");
        const QString long71(71, 'a'), long200(200, 'b'), auBord(Pop3Socket::kIdMax, 'c');
        const QString illisible = QStringLiteral("Error %1").arg(Pop3Socket::ErrIdsIllisibles);
        QTest::newRow("an id of 71 characters") << QStringList{"1 " + long71} << "Uidls 1=" + long71;
        QTest::newRow("an id of 200 characters")
            << QStringList{"1 " + long200, "2 x"} << "Uidls 1=" + long200 + ",2=x";
        QTest::newRow("an id at the bound") << QStringList{"1 " + auBord} << "Uidls 1=" + auBord;
        QTest::newRow("an id past the bound") << QStringList{"1 a", "2 " + auBord + "c"} << illisible;
        QTest::newRow("an id of 10,000 characters") << QStringList{"1 " + QString(10000, 'd')} << illisible;
        QTest::newRow("a tab between number and id") << QStringList{"1\ta1", "2 a2"} << "Uidls 1=a1,2=a2";
        QTest::newRow("two blanks, and a note after the id")
            << QStringList{"1  a1", "2 a2 (seen)"} << "Uidls 1=a1,2=a2";
        QTest::newRow("a number without an id, blank after") << QStringList{"1 a1", "3 "} << illisible;
        QTest::newRow("a number alone") << QStringList{"3", "1 a1"} << illisible;
        QTest::newRow("no number") << QStringList{"1 a1", "x a3"} << illisible;
        QTest::newRow("number 0") << QStringList{"0 a0", "1 a1"} << illisible;
        QTest::newRow("a negative number") << QStringList{"-1 a0"} << illisible;
        QTest::newRow("a number listed twice") << QStringList{"1 a1", "2 a2", "1 b1"} << illisible;
        QTest::newRow("a control byte in the id") << QStringList{"1 a\x01"} << illisible;
        QTest::newRow("no line") << QStringList{} << "Uidls ";
    }
    void listeIds() {
        QFETCH(QStringList, lignes);
        QFETCH(QString, evenement);
        Banc b;
        b.connecter();
        QStringList script{"A:UIDL", "C:UIDL", "S:+OK"};
        for (const QString& l : lignes)
            script << "S:" + l;
        script << "S:."
               << "A:STAT"
               << "C:STAT"
               << "S:+OK 2 20"
               << "A:QUIT"
               << "C:QUIT"
               << "S:+OK bye";
        const QString ecart = jouer(b, script);
        QVERIFY2(ecart.isEmpty(), qPrintable(ecart));
        QCOMPARE(b.journal.codes(), (QStringList{evenement, "Count 2", "Disconnected"}));
        QCOMPARE(b.client.issueQuit(), Pop3Socket::IssueQuit::Acceptee);
    }

    // A session cut into pieces anywhere, a CR apart from its LF included, reads as the same session; so
    // does one that comes whole, answers read where they lie (a TOP answer, the next answers after it, a
    // line with a bare LF, dot-stuffed lines).
    void decoupageIndifferent_data() {
        QTest::addColumn<int>("taille");
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("2 bytes") << 2;
        QTest::newRow("7 bytes") << 7;
        QTest::newRow("13 bytes") << 13;
        QTest::newRow("all at once") << 1000;
    }
    void decoupageIndifferent() {
        QFETCH(int, taille);
        Banc b;
        b.ouvrir();
        const QByteArray serveur = "+OK hi\r\n+OK\r\n+OK in\r\n+OK 2 20\r\n+OK\r\nA: 1\r\n..b\r\n\r\n.\r\n"
                                   "+OK\r\nB: 2\nc\r\n..\r\n.\r\n+OK 1 9\r\n";
        b.client.CountMessages();
        b.client.RetrieveLines(1, 3);
        b.client.RetrieveLines(2, 2);
        b.client.CountMessages();
        for (qsizetype i = 0; i < serveur.size(); i += taille)
            b.flux->envoyer(serveur.mid(i, taille));
        QCOMPARE(b.flux->lignes(),
                 (QByteArrayList{"USER bob", "PASS secret", "STAT", "TOP 1 3", "TOP 2 2", "STAT"}));
        QCOMPARE(b.journal.lignes,
                 (QStringList{"Established", "Login", "Count 2", "Top 1 A: 1%0D%0A.b%0D%0A%0D%0A",
                              "Top 2 B: 2%0D%0Ac%0D%0A.%0D%0A", "Count 1"}));
    }

    // A TOP answer of megabytes that came in several reads is joined off the interface thread: it is handed
    // over whole and in its place, before the next command goes out, and before the end of a link that
    // closes or fails right after it.
    void reponseLongueEnPlusieursLectures_data() {
        QTest::addColumn<QString>("apres"); // what the server does once the answer is sent
        QTest::newRow("answers the next command") << "LIST";
        // The terminator's line end comes with the next answer, in one read, sent before its command.
        QTest::newRow("the next answer in the terminator's read") << "LIST_AUSSITOT";
        QTest::newRow("closes the link") << "X";
        QTest::newRow("the stream fails") << "ERR";
    }
    void reponseLongueEnPlusieursLectures() {
        QFETCH(QString, apres);
        Banc b;
        b.connecter();
        QByteArray lignes;
        for (int i = 0; lignes.size() < 3 * 1024 * 1024; ++i)
            lignes += "Ligne " + QByteArray::number(i) + ' ' + QByteArray(60, 'x') + "\r\n";
        const QByteArray attendu = "Subject: long\r\n\r\n" + lignes;
        QByteArrayList recus;
        QByteArrayList envoyes;           // the client's lines so far
        QByteArrayList envoyesALaReponse; // those when the answer was handed over
        const auto lire = [&] { envoyes += b.flux->lignes(); };
        connect(&b.client, &Pop3Socket::TopLinesRetrieved, &b.client, [&](int, const QByteArray& t) {
            recus << t;
            lire();
            envoyesALaReponse = envoyes;
        });
        b.client.RetrieveLines(1, 100000);
        b.client.List(2);
        const bool aussitot = apres == "LIST_AUSSITOT";
        const QByteArray reponse = "+OK\r\n" + attendu + (aussitot ? "." : ".\r\n");
        for (qsizetype i = 0; i < reponse.size(); i += 64 * 1024)
            b.flux->envoyer(reponse.mid(i, 64 * 1024));
        if (aussitot) {
            b.flux->envoyer("\r\n+OK 2 99\r\n");
            QTRY_COMPARE(b.journal.lignes.size(), 2);
            QVERIFY(b.journal.lignes[0].startsWith("Top 1 "));
            QCOMPARE(b.journal.lignes[1], QStringLiteral("Size 2 99"));
            lire();
            QCOMPARE(envoyes, (QByteArrayList{"TOP 1 100000", "LIST 2"}));
            QCOMPARE(envoyesALaReponse, QByteArrayList{"TOP 1 100000"});
        } else if (apres == "X") {
            b.flux->couper();
            QTRY_COMPARE(b.journal.lignes.size(), 2);
            QVERIFY(b.journal.lignes[0].startsWith("Top 1 "));
            QCOMPARE(b.journal.lignes[1], QStringLiteral("Disconnected"));
        } else if (apres == "ERR") {
            b.flux->echouer(Pop3Socket::ErrFluxBase + 1, "reset");
            QTRY_COMPARE(b.journal.lignes.size(), 2);
            QVERIFY(b.journal.lignes[0].startsWith("Top 1 "));
            QCOMPARE(b.journal.codes()[1], QStringLiteral("Error %1").arg(Pop3Socket::ErrFluxBase + 1));
        } else {
            // LIST waits for the answer before it.
            QTRY_VERIFY((lire(), envoyes.size() >= 2));
            QCOMPARE(envoyes, (QByteArrayList{"TOP 1 100000", "LIST 2"}));
            QCOMPARE(envoyesALaReponse, QByteArrayList{"TOP 1 100000"});
            QCOMPARE(b.journal.lignes.size(), 1);
            b.flux->envoyer("+OK 2 99\r\n");
            QCOMPARE(b.journal.lignes.size(), 2);
            QCOMPARE(b.journal.lignes[1], QStringLiteral("Size 2 99"));
        }
        QCOMPARE(recus.size(), 1);
        QCOMPARE(recus[0].size(), attendu.size());
        QVERIFY(recus[0] == attendu);
        // Joined into room of its own size.
        QVERIFY(recus[0].capacity() <= attendu.size() + 64);
    }

    // A line of megabytes that comes in many reads (a stranger's header field on one line) is held as the
    // reads came, not copied into a buffer that grows with it: each read's bytes are still the client's
    // while the line is under way, and the answer is the same, whatever comes first in the line.
    void ligneLongueEnPlusieursLectures_data() {
        QTest::addColumn<QByteArray>("debut"); // the line's first bytes, as the server sends them
        QTest::addColumn<QByteArray>("lue");   // and as the answer holds them
        QTest::addColumn<QByteArray>("fin");   // its line end
        QTest::newRow("a header field, CR LF")
            << QByteArray("Message-ID: ") << QByteArray("Message-ID: ") << QByteArray("\r\n");
        QTest::newRow("dot-stuffed") << QByteArray("..abc") << QByteArray(".abc") << QByteArray("\r\n");
        QTest::newRow("a bare LF") << QByteArray("X: ") << QByteArray("X: ") << QByteArray("\n");
        // The CR ends one read, the LF begins the next.
        QTest::newRow("CR and LF in two reads")
            << QByteArray("X: ") << QByteArray("X: ") << QByteArray("\r|\n");
    }
    void ligneLongueEnPlusieursLectures() {
        QFETCH(QByteArray, debut);
        QFETCH(QByteArray, lue);
        QFETCH(QByteArray, fin);
        Banc b;
        b.connecter();
        QByteArrayList recus;
        connect(&b.client, &Pop3Socket::TopLinesRetrieved, &b.client,
                [&](int, const QByteArray& t) { recus << t; });
        b.client.RetrieveLines(1, 10);
        b.flux->envoyer("+OK\r\nSubject: s\r\n");
        QByteArrayList lectures{debut + QByteArray(64 * 1024 - debut.size(), '(')};
        for (int i = 1; i < 48; ++i)
            lectures << QByteArray(64 * 1024, char('a' + i % 26));
        for (const QByteArray& l : std::as_const(lectures))
            b.flux->envoyer(l);
        for (qsizetype i = 0; i < lectures.size(); ++i)
            QVERIFY2(!lectures[i].isDetached(), qPrintable(QStringLiteral("read %1 was copied").arg(i)));
        const QList<QByteArray> finParties = fin.split('|');
        for (const QByteArray& f : finParties)
            b.flux->envoyer(f);
        b.flux->envoyer("Y: 2\r\n.\r\n");
        QTRY_COMPARE(recus.size(), 1);
        const QByteArray attendu =
            "Subject: s\r\n" + lue + lectures.join().mid(debut.size()) + "\r\nY: 2\r\n";
        QCOMPARE(recus[0].size(), attendu.size());
        QVERIFY(recus[0] == attendu);
        QCOMPARE(b.journal.lignes.size(), 1);
        QVERIFY(b.client.IsConnected());
    }

    // No credential leaves when the session is not what the account asks, when it would not go out as
    // one command, or when the account has no password to give.
    void identifiantsRetenus_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("chiffre");
        QTest::addColumn<bool>("apop");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("evenement");
        QTest::newRow("TLS asked, plain session") << true << false << false << "bob"
                                                  << "secret"
                                                  << "Error 203";
        QTest::newRow("TLS asked, plain session, APOP") << true << false << true << "bob"
                                                        << "secret"
                                                        << "Error 203";
        QTest::newRow("password with CR LF") << false << false << false << "bob"
                                             << "x\r\nDELE 1"
                                             << "Error 204";
        QTest::newRow("password with a bare LF") << false << false << false << "bob"
                                                 << "x\nQUIT"
                                                 << "Error 204";
        QTest::newRow("APOP, password with LF") << false << false << true << "bob"
                                                << "x\ny"
                                                << "Error 204";
        QTest::newRow("user name with CR") << false << false << false << "bob\rRSET"
                                           << "secret"
                                           << "Error 204";
        // An account without its password (never typed, or kept sealed this run) logs in with nothing.
        QTest::newRow("no password") << false << false << false << "bob"
                                     << ""
                                     << "Error 206";
        QTest::newRow("APOP, no password") << false << false << true << "bob"
                                           << ""
                                           << "Error 206";
    }
    void identifiantsRetenus() {
        QFETCH(bool, tls);
        QFETCH(bool, chiffre);
        QFETCH(bool, apop);
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, evenement);
        Banc b(user, pass, apop);
        b.client.setTls(tls);
        b.client.Connect();
        QCOMPARE(b.flux->tlsDemande(), tls);
        b.flux->accepter(chiffre);
        b.flux->envoyer("+OK ready <1.2@host>\r\n");
        QCOMPARE(b.flux->ecrit(), QByteArray());
        QCOMPARE(b.journal.codes(), (QStringList{"Established", evenement}));
        QVERIFY(!b.client.IsConnected());
        QVERIFY(!b.flux->ouvert());
    }
    void tlsChiffreSeConnecte() {
        Banc b;
        b.client.setTls(true);
        b.client.setConnectionType(3); // every type means TLS 1.2 or later: no effect here
        b.ouvrir(true);
        QVERIFY(b.client.IsEncrypted());
        b.flux->envoyer("+OK ready\r\n");
        QCOMPARE(b.flux->lignes(), QByteArrayList{"USER bob"});
    }

    // What a server sends is bounded: a line or an answer over its bound drops the link, and bytes
    // without a line end are refused as soon as they pass the bound, not held on.
    void bornes_data() {
        QTest::addColumn<QByteArrayList>("morceaux");
        QTest::addColumn<QString>("evenement");
        const QByteArray mega(1024 * 1024, 'a');
        QTest::newRow("1 MB greeting line") << QByteArrayList{"+OK " + mega + "\r\n"} << "Error 201";
        QTest::newRow("1 MB without a line end, in pieces")
            << QByteArrayList(16, QByteArray(64 * 1024 + 1, 'a')) << "Error 201";
        QTest::newRow("a status line at the bound is read")
            << QByteArrayList{"+OK " + QByteArray(Pop3Socket::kLigneMax - 4, 'a') + "\r\n"} << "Login";
    }
    void bornes() {
        QFETCH(QByteArrayList, morceaux);
        QFETCH(QString, evenement);
        Banc b;
        b.ouvrir();
        int envoyes = 0;
        for (const QByteArray& m : morceaux) {
            if (!b.flux->ouvert()) break;
            b.flux->envoyer(m);
            ++envoyes;
        }
        if (evenement == "Login") {
            b.flux->envoyer("+OK\r\n+OK\r\n");
            QCOMPARE(b.journal.codes(), (QStringList{"Established", "Login"}));
        } else {
            // Dropped at the first piece past the bound.
            QCOMPARE(envoyes,
                     qMin<int>(morceaux.size(), (Pop3Socket::kLigneMax / morceaux.first().size()) + 1));
            // No greeting was read whole: no connection.
            QCOMPARE(b.journal.codes(), QStringList{evenement});
        }
    }
    void reponseTopBornee_data() {
        QTest::addColumn<QByteArray>("reponse");
        QTest::addColumn<QString>("evenement");
        // Bounds of 100 bytes a status line and 1000 an answer.
        QTest::newRow("a body line longer than a status line")
            << "+OK\r\n" + QByteArray(500, 'x') + "\r\n.\r\n"
            << "Top";
        QTest::newRow("an answer over its bound, in whole lines")
            << "+OK\r\n" + QByteArray(600, 'x') + "\r\n" + QByteArray(600, 'y') + "\r\n.\r\n"
            << "Error 201";
        QTest::newRow("an answer over its bound, no line end")
            << "+OK\r\n" + QByteArray(1200, 'x') << "Error 201";
        QTest::newRow("a status line over its bound") << "+OK " + QByteArray(200, 'x') + "\r\n"
                                                      << "Error 201";
    }
    void reponseTopBornee() {
        QFETCH(QByteArray, reponse);
        QFETCH(QString, evenement);
        Banc b;
        b.client.setLimites(100, 1000);
        b.connecter();
        b.client.RetrieveLines(1, 20);
        b.flux->envoyer(reponse);
        QCOMPARE(b.journal.codes().value(0).left(evenement.size()), evenement);
        QCOMPARE(b.journal.lignes.size(), 1);
        QCOMPARE(b.client.IsConnected(), evenement == "Top");
    }

    // An answer exactly at its bound is read however the reads cut its terminator; one byte more is not.
    void reponseALaBorne_data() {
        QTest::addColumn<QByteArrayList>("morceaux");
        QTest::addColumn<QString>("evenement");
        // 998 bytes and CR LF: the answer's 1000 bytes.
        const QByteArray corps = "+OK\r\n" + QByteArray(998, 'x') + "\r\n";
        QTest::newRow("whole") << QByteArrayList{corps + ".\r\n"} << "Top";
        QTest::newRow("cut before the dot") << QByteArrayList{corps, ".\r\n"} << "Top";
        QTest::newRow("cut after the dot") << QByteArrayList{corps + ".", "\r\n"} << "Top";
        QTest::newRow("cut after the dot and CR") << QByteArrayList{corps + ".\r", "\n"} << "Top";
        QTest::newRow("a byte at a time at the end") << QByteArrayList{corps + ".", "\r", "\n"} << "Top";
        const QByteArray plus = "+OK\r\n" + QByteArray(999, 'x') + "\r\n";
        QTest::newRow("a byte over, cut after the dot") << QByteArrayList{plus + ".", "\r\n"} << "Error 201";
        QTest::newRow("a byte over, a line begun")
            << QByteArrayList{corps + ".x", "\r\n.\r\n"} << "Error 201";
        // One line over several reads.
        const QByteArray debut = "+OK\r\n" + QByteArray(500, 'x');
        QTest::newRow("a line in three reads")
            << QByteArrayList{debut, QByteArray(498, 'x'), "\r\n.\r\n"} << "Top";
        QTest::newRow("a byte over, a line in three reads")
            << QByteArrayList{debut, QByteArray(499, 'x'), "\r\n.\r\n"} << "Error 201";
        QTest::newRow("a byte over, its LF alone")
            << QByteArrayList{debut, QByteArray(499, 'x') + "\r", "\n"} << "Error 201";
        QTest::newRow("over, no line end yet") << QByteArrayList{debut, QByteArray(501, 'x')} << "Error 201";
    }
    void reponseALaBorne() {
        QFETCH(QByteArrayList, morceaux);
        QFETCH(QString, evenement);
        Banc b;
        b.client.setLimites(100, 1000);
        b.connecter();
        b.client.RetrieveLines(1, 20);
        for (const QByteArray& m : morceaux)
            b.flux->envoyer(m);
        QCOMPARE(b.journal.codes().value(0).left(evenement.size()), evenement);
        QCOMPARE(b.journal.lignes.size(), 1);
        QCOMPARE(b.client.IsConnected(), evenement == "Top");
    }

    // Each arrival of server bytes is told, a piece that ends no line too, so the caller's watchdog can
    // count from the server's last sign of life, not from its command.
    void donneesRecues() {
        Banc b;
        QSignalSpy recues(&b.client, &Pop3Socket::DonneesRecues);
        b.ouvrir();
        QCOMPARE(recues.count(), 0);
        const QByteArrayList morceaux{"+OK rea",        "dy\r\n+OK\r", "\n+OK in\r\n",
                                      "+OK\r\nFrom: a", "@b\r\n",      "\r\nbody",
                                      "\r\n.",          "\r",          "\n"};
        for (int k = 0; k < morceaux.size(); ++k) {
            if (k == 3) b.client.RetrieveLines(1, 5);
            const qsizetype evenements = b.journal.lignes.size();
            b.flux->envoyer(morceaux[k]);
            QCOMPARE(recues.count(), k + 1);
            // A piece that ends no line raises nothing: the events wait for their whole line.
            if (!morceaux[k].contains('\n')) QCOMPARE(b.journal.lignes.size(), evenements);
        }
        QCOMPARE(b.journal.lignes,
                 (QStringList{"Established", "Login", "Top 1 From: a%40b%0D%0A%0D%0Abody%0D%0A"}));

        // Nothing once the link is dropped.
        b.client.Close();
        Q_EMIT b.flux->readyRead();
        QCOMPARE(recues.count(), morceaux.size());
    }

    // The connection is the greeting's +OK, not the link: TLS comes up first, and until the greeting is
    // read whole nothing is raised and nothing is sent, however long it takes.
    void accueil_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArrayList>("accueil");
        QTest::addColumn<QStringList>("evenements");
        QTest::addColumn<QByteArrayList>("envoye");
        QTest::newRow("greeting after a wait") << false << QByteArrayList{"+OK ready\r\n"}
                                               << QStringList{"Established"} << QByteArrayList{"USER bob"};
        QTest::newRow("greeting after a wait, TLS")
            << true << QByteArrayList{"+OK ready\r\n"} << QStringList{"Established"}
            << QByteArrayList{"USER bob"};
        QTest::newRow("greeting in two pieces") << false << QByteArrayList{"+OK re", "ady\r\n"}
                                                << QStringList{"Established"} << QByteArrayList{"USER bob"};
        QTest::newRow("no greeting") << false << QByteArrayList{} << QStringList{} << QByteArrayList{};
        QTest::newRow("no greeting, TLS") << true << QByteArrayList{} << QStringList{} << QByteArrayList{};
        QTest::newRow("-ERR greeting") << false << QByteArrayList{"-ERR too busy\r\n"}
                                       << QStringList{"Error 6 too busy"} << QByteArrayList{};
        QTest::newRow("-ERR greeting, TLS") << true << QByteArrayList{"-ERR too busy\r\n"}
                                            << QStringList{"Error 6 too busy"} << QByteArrayList{};
    }
    void accueil() {
        QFETCH(bool, tls);
        QFETCH(QByteArrayList, accueil);
        QFETCH(QStringList, evenements);
        QFETCH(QByteArrayList, envoye);
        Banc b;
        b.client.setTls(tls);
        b.ouvrir(tls);
        QCOMPARE(b.client.IsEncrypted(), tls);
        qm::test::laisserPasser(50);
        for (const QByteArray& morceau : accueil) {
            QVERIFY(b.journal.lignes.isEmpty());
            QCOMPARE(b.flux->ecrit(), QByteArray());
            b.flux->envoyer(morceau);
        }
        QCOMPARE(b.journal.lignes, evenements);
        QCOMPARE(b.flux->lignes(), envoye);
        // Let go without a word: no event, the old session's or a late one.
        b.client.Close();
        qm::test::laisserPasser(20);
        QCOMPARE(b.journal.lignes, evenements);
        QCOMPARE(b.flux->abandons(), 1);
    }

    // A silent server: no event, no crash; the caller keeps the time.
    void silence() {
        Banc b;
        b.ouvrir();
        b.flux->envoyer("+OK ready\r\n");
        QCOMPARE(b.flux->lignes(), QByteArrayList{"USER bob"});
        qm::test::laisserPasser(100);
        QCOMPARE(b.journal.lignes, QStringList{"Established"});
        QVERIFY(b.client.IsConnected());
        b.client.Close();
        QVERIFY(!b.client.IsConnected());
        QCOMPARE(b.flux->abandons(), 1);
        qm::test::laisserPasser(20);
        QCOMPARE(b.journal.lignes, QStringList{"Established"});
    }

    // Events come from the stream or the event loop, never from inside a call: a worker that issues a
    // command and pauses finds the answer after its pause.
    void erreursDifferees_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("ouvrir");
        QTest::newRow("port 0") << 0 << false;
        QTest::newRow("port 65536") << 65536 << false;
        QTest::newRow("command with no session") << 110 << false;
    }
    void erreursDifferees() {
        QFETCH(int, port);
        Banc b;
        b.client.setPort(port);
        if (port == 110)
            b.client.CountMessages();
        else
            b.client.Connect();
        QVERIFY(b.journal.lignes.isEmpty());
        QCOMPARE(b.flux->tentatives(), 0);
        QTRY_COMPARE(b.journal.codes(), QStringList{"Error 205"});
    }
    void closeAnnuleUneErreurEnRoute() {
        Banc b;
        b.client.CountMessages();
        b.client.Close();
        qm::test::laisserPasser(20);
        QVERIFY(b.journal.lignes.isEmpty());
    }
    void disconnectPendantLaConnexion() {
        Banc b;
        b.client.Connect();
        b.client.Disconnect();
        QVERIFY(b.journal.lignes.isEmpty());
        QTRY_COMPARE(b.journal.lignes, QStringList{"Disconnected"});
        QCOMPARE(b.flux->abandons(), 1);
    }

    // A socket failure reaches the caller with its code and reason; no Disconnected follows it.
    void echecDuFlux() {
        Banc b;
        b.ouvrir();
        b.flux->envoyer("+OK hi\r\n");
        b.flux->echouer(Pop3Socket::ErrFluxBase + int(QAbstractSocket::NetworkError), "Network unreachable");
        b.flux->couper();
        QCOMPARE(b.journal.lignes, (QStringList{"Established", "Error 1007 Network unreachable"}));
        QVERIFY(!b.client.IsConnected());
    }

    // A new Connect drops the old link without QUIT and without an event of the old session.
    void reconnexion() {
        Banc b;
        b.connecter();
        b.client.Connect();
        QCOMPARE(b.flux->tentatives(), 2);
        QCOMPARE(b.flux->abandons(), 1);
        QCOMPARE(b.flux->ecrit(), QByteArray());
        QVERIFY(b.journal.lignes.isEmpty());
        b.flux->accepter(false);
        b.flux->envoyer("+OK again\r\n");
        QCOMPARE(b.flux->lignes(), QByteArrayList{"USER bob"});
    }

    // The session's handlers issue the next command from the event, and may drop the client there.
    void commandeDepuisUnEvenement() {
        Banc b;
        connect(&b.client, &Pop3Socket::LoginSuccessful, &b.client, [&] { b.client.CountMessages(); });
        b.ouvrir();
        b.flux->envoyer("+OK hi\r\n+OK\r\n+OK in\r\n");
        QCOMPARE(b.flux->lignes(), (QByteArrayList{"USER bob", "PASS secret", "STAT"}));
    }
    void clientDetruitDansUnEvenement() {
        auto* flux = new Pop3FluxFaux;
        auto* client = new Pop3Socket(flux);
        QPointer<Pop3FluxFaux> garde(flux);
        int tops = 0;
        connect(client, &Pop3Socket::TopLinesRetrieved, [&] {
            ++tops;
            delete client;
        });
        client->setUsername("u");
        client->setPassword("p");
        client->Connect();
        flux->accepter(false);
        flux->envoyer("+OK\r\n+OK\r\n+OK\r\n");
        client->RetrieveLines(1, 0);
        client->RetrieveLines(2, 0);
        // Both answers in one read: the second must not be handled by a client that is gone.
        flux->envoyer("+OK\r\nA\r\n.\r\n+OK\r\nB\r\n.\r\n");
        QCOMPARE(tops, 1);
        QVERIFY(garde.isNull());
    }

    // Real sockets: plain, and TLS whose certificate must be trusted and name the host.
    void fluxReel_data() {
        QTest::addColumn<int>(
            "cas"); // 0 plain, 1 TLS trusted, 2 TLS untrusted, 3 TLS trusted for another host
        QTest::addColumn<bool>("connecte");
        QTest::newRow("plain") << 0 << true;
        QTest::newRow("TLS, trusted certificate") << 1 << true;
        QTest::newRow("TLS, untrusted certificate") << 2 << false;
        QTest::newRow("TLS, trusted, for another host") << 3 << false;
    }
    void fluxReel() {
        QFETCH(int, cas);
        QFETCH(bool, connecte);
        if (cas > 0 && !QSslSocket::supportsSsl()) QSKIP("no TLS backend");
        if (cas > 0 && m_local.cert.isNull()) {
            m_local = test::fabriquerCertificat(m_dir.path(), QStringLiteral("localhost"));
            m_autre = test::fabriquerCertificat(m_dir.path(), QStringLiteral("other.example"));
            QVERIFY(!m_local.cert.isNull() && !m_local.key.isNull() && !m_autre.cert.isNull());
        }
        const Certificat* c = cas == 0 ? nullptr : cas == 3 ? &m_autre : &m_local;
        platform::Pop3FluxSsl::setCaCertificatesForTests(cas == 1 || cas == 3 ? QList{c->cert}
                                                                              : QList<QSslCertificate>{});
        ServeurPop serveur(c);
        QVERIFY(serveur.listen());
        Pop3Socket client;
        Journal journal(client);
        client.setAddress("localhost");
        client.setPort(serveur.port());
        client.setUsername("bob");
        client.setPassword("secret");
        client.setTls(cas > 0);
        client.Connect();
        if (connecte) {
            QTRY_COMPARE_WITH_TIMEOUT(journal.lignes, (QStringList{"Established", "Login"}), 10000);
            QCOMPARE(client.IsEncrypted(), cas > 0);
            client.Disconnect();
            QTRY_COMPARE_WITH_TIMEOUT(journal.lignes.size(), 3, 10000);
            QCOMPARE(journal.lignes.last(), "Disconnected");
            QCOMPARE(serveur.recu, (QByteArrayList{"USER bob", "PASS secret", "QUIT"}));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(journal.lignes.size(), 1, 10000);
            const QString e = journal.lignes.first();
            QVERIFY2(e.startsWith(
                         QStringLiteral("Error %1 ")
                             .arg(Pop3Socket::ErrFluxBase + int(QAbstractSocket::SslHandshakeFailedError))),
                     qPrintable(e));
            QVERIFY2(e.size() > 10, qPrintable(e)); // with its reason
            qm::test::laisserPasser(50);
            QCOMPARE(journal.lignes.size(), 1);
            QVERIFY(!client.IsConnected());
            QVERIFY(serveur.recu.isEmpty());
        }
    }
    // A command leaves when it is given, not at the event loop's next turn: a fetch waits for the answer
    // to every command, so a turn saved is saved per message.
    void commandeEnvoyeeAussitot() {
        ServeurPop serveur(nullptr);
        QVERIFY(serveur.listen());
        Pop3Socket client;
        Journal journal(client);
        client.setAddress("127.0.0.1");
        client.setPort(serveur.port());
        client.setUsername("bob");
        client.setPassword("secret");
        client.Connect();
        QTRY_COMPARE_WITH_TIMEOUT(journal.lignes, (QStringList{"Established", "Login"}), 10000);
        client.RetrieveLines(1, 20);
        // The server reads while this thread's event loop stands still.
        QVERIFY(serveur.dernier && serveur.dernier->waitForReadyRead(3000));
        QCOMPARE(serveur.recu.last(), "TOP 1 20");
    }
    void connexionRefusee() {
        QTcpServer libre;
        QVERIFY(libre.listen(QHostAddress::LocalHost));
        const quint16 port = libre.serverPort();
        libre.close();
        Pop3Socket client;
        Journal journal(client);
        client.setAddress("127.0.0.1");
        client.setPort(port);
        client.Connect();
        QTRY_COMPARE_WITH_TIMEOUT(
            journal.codes(),
            QStringList{QStringLiteral("Error %1")
                            .arg(Pop3Socket::ErrFluxBase + int(QAbstractSocket::ConnectionRefusedError))},
            10000);
        QVERIFY(!client.IsConnected());
    }
};

QM_TEST_MAIN(TestPop3Socket)
#include "tst_pop3socket.moc"
