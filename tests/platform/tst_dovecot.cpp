// The real POP3 server harness, spoken to with bare sockets: what the protocol tests will lean on
// (greeting, logins, message counts and order, TLS trust) holds before any client of ours is involved.
#include "support/Dovecot.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslSocket>

using qm::test::Dovecot;

namespace {

// Only an answer that never comes meets it.
constexpr int kPlafondMs = 60000;

// One POP3 conversation, a line at a time, each answer awaited until it comes.
class Session {
public:
    // The TLS configuration is set before any connection, so openTls and the STLS upgrade in
    // stlsUpgradesThePlainPort both verify the server against it; its CA list decides which
    // certificates are accepted.
    explicit Session(const QSslConfiguration& tls) { socket.setSslConfiguration(tls); }

    // Succeeds only when the TCP connection and then a "+OK" greeting each arrive within
    // kPlafondMs; the greeting is stored either way.
    bool openPlain(quint16 port) {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket.waitForConnected(kPlafondMs) && readGreeting();
    }
    bool openTls(quint16 port, const QString& peerName) {
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, peerName);
        return socket.waitForEncrypted(kPlafondMs) && readGreeting();
    }

    // An empty result means no complete line came in time.
    QByteArray readLine(int timeoutMs = kPlafondMs) {
        // Each wait is given only the time still left, so the total stays within timeoutMs however
        // many partial chunks trickle in. A failed waitForReadyRead (time out or socket closed)
        // ends the loop at once.
        QElapsedTimer t;
        t.start();
        while (!socket.canReadLine() && t.elapsed() < timeoutMs)
            if (!socket.waitForReadyRead(int(timeoutMs - t.elapsed()))) break;
        // A partial line left in the buffer is not returned. The caller gets a null array, and
        // readBlock stops on isNull, so a time out ends a block.
        if (!socket.canReadLine()) return {};
        QByteArray line = socket.readLine();
        // Only a trailing CR LF is removed. A line that ends in a bare LF keeps it, so comparisons
        // against the expected text fail visibly.
        if (line.endsWith("\r\n")) line.chop(2);
        return line;
    }
    // Reads exactly one line. For a multi-line answer (CAPA, TOP), this gives the status line, and
    // readBlock must be called next for the rest.
    QByteArray command(const QByteArray& line, int timeoutMs = kPlafondMs) {
        socket.write(line + "\r\n");
        return readLine(timeoutMs);
    }
    // The lines of a multi-line answer after its status line, dot-stuffing undone; stops at the "." line.
    QList<QByteArray> readBlock() {
        QList<QByteArray> lines;
        // Undoes dot-stuffing: "..x" becomes ".x", and a lone "." ends the block. A blank line
        // such as the header/body separator in a TOP answer is kept as an element.
        for (QByteArray l = readLine(); !l.isNull(); l = readLine()) {
            if (l == ".") return lines;
            lines << (l.startsWith("..") ? l.mid(1) : l);
        }
        // When the answer stops before its "." line, a marker line is appended. Callers that
        // compare or search the list then see the cut instead of a plausible shorter list.
        lines << "<no end of block>";
        return lines;
    }
    // The && means PASS is never sent when USER is refused.
    bool login(const QString& user, const QString& password) {
        return command("USER " + user.toUtf8()).startsWith("+OK") &&
               command("PASS " + password.toUtf8()).startsWith("+OK");
    }
    // Every session ends with QUIT, which the server must answer before closing.
    bool quit() {
        // Checks both the "+OK" answer and that the server itself closed the connection within 2
        // s. The result of waitForDisconnected is ignored and the socket state is read instead.
        const bool ok = command("QUIT").startsWith("+OK");
        socket.waitForDisconnected(2000);
        return ok && socket.state() == QAbstractSocket::UnconnectedState;
    }

    QSslSocket socket;
    QByteArray greeting;

private:
    bool readGreeting() {
        greeting = readLine();
        return greeting.startsWith("+OK");
    }
};

// Finds the first "<local@domain>" token with no blanks or angle brackets inside, for example
// "<1.2@host>" in "+OK ready <1.2@host>". It returns empty when there is none, which
// greetingCarriesApopTimestamp treats as a failure.
QByteArray apopTimestamp(const QByteArray& greeting) {
    static const QRegularExpression re(QStringLiteral("<[^<>\\s]+@[^<>\\s]+>"));
    return re.match(QString::fromLatin1(greeting)).captured().toLatin1();
}

// Builds a CR LF message whose Message-ID is the hex of the subject, so distinct subjects give
// distinct ids. The numbered body lines make the size grow with bodyLines, which
// statCountsAddedMessages adds up for STAT.
QByteArray message(const QByteArray& subject, int bodyLines) {
    QByteArray m = "From: Sender <sender@example.org>\r\nTo: alice@example.org\r\nSubject: " + subject +
                   "\r\nMessage-ID: <" + subject.toHex() + "@example.org>\r\n\r\n";
    for (int i = 1; i <= bodyLines; ++i)
        m += "Body line " + QByteArray::number(i) + "\r\n";
    return m;
}

} // namespace

class TestDovecot : public QObject {
    Q_OBJECT
    Dovecot server;

private Q_SLOTS:
    // The server is started once for all test functions. init then empties every known user's
    // mailbox before each function and each data row, so every count starts from zero.
    void initTestCase() { QM_START_DOVECOT(server); }

    void init() {
        for (const QString& u : server.users())
            server.clear(u);
    }

    void greetingCarriesApopTimestamp() {
        Session s(server.trustingConfiguration());
        QVERIFY(s.openPlain(server.pop3Port()));
        QVERIFY2(!apopTimestamp(s.greeting).isEmpty(), s.greeting.constData());
        QVERIFY(s.command("CAPA").startsWith("+OK"));
        const QList<QByteArray> capa = s.readBlock();
        // These four capabilities are what the protocol tests rely on; the failure message names
        // the one missing.
        for (const char* c : {"USER", "TOP", "UIDL", "STLS"})
            QVERIFY2(capa.contains(c), c);
        QVERIFY(s.quit());
    }

    void statCountsAddedMessages_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }
    void statCountsAddedMessages() {
        QFETCH(int, count);
        // octets sums the exact bytes handed to addMessage, so STAT must report the stored size
        // unchanged. Row "three" adds messages with 7, 14 and 21 body lines; row "empty" expects
        // "+OK 0 0".
        qint64 octets = 0;
        for (int i = 1; i <= count; ++i) {
            const QByteArray raw = message("Count " + QByteArray::number(i), i * 7);
            QVERIFY(!server.addMessage(Dovecot::kAlice, raw).isEmpty());
            octets += raw.size();
        }
        QCOMPARE(server.messageCount(Dovecot::kAlice), count);
        // Bob's mailbox stays empty while Alice's fills.
        QCOMPARE(server.messageCount(Dovecot::kBob), 0); // mailboxes are apart

        Session s(server.trustingConfiguration());
        QVERIFY(s.openPlain(server.pop3Port()));
        QVERIFY(s.login(Dovecot::kAlice, server.password(Dovecot::kAlice)));
        QCOMPARE(s.command("STAT"), "+OK " + QByteArray::number(count) + ' ' + QByteArray::number(octets));
        QVERIFY(s.quit());
    }

    // TOP n 0 gives the headers and the blank line only, and message n is the n-th one added.
    void topGivesHeadersInTheOrderAdded() {
        // Twelve messages are added in order, and each TOP i 0 must show "Order i". This ties the
        // server's message numbers to the order in which messages were added.
        const int count = 12; // enough that a directory order matching by chance is out of the question
        for (int i = 1; i <= count; ++i)
            QVERIFY(
                !server.addMessage(Dovecot::kBob, message("Order " + QByteArray::number(i), 5)).isEmpty());
        Session s(server.trustingConfiguration());
        QVERIFY(s.openPlain(server.pop3Port()));
        QVERIFY(s.login(Dovecot::kBob, server.password(Dovecot::kBob)));
        for (int i = 1; i <= count; ++i) {
            QVERIFY(s.command("TOP " + QByteArray::number(i) + " 0").startsWith("+OK"));
            const QList<QByteArray> lines = s.readBlock();
            QVERIFY2(lines.contains("Subject: Order " + QByteArray::number(i)), lines.join('|').constData());
            // The last line of a TOP n 0 block is the blank line that ends the headers.
            QCOMPARE(lines.last(), QByteArray());
            QVERIFY(!lines.join('|').contains("Body line"));
        }
        QVERIFY(s.quit());
    }

    void deletionReachesTheMaildir() {
        server.addMessage(Dovecot::kAlice, message("Keep", 2));
        server.addMessage(Dovecot::kAlice, message("Delete", 2));
        Session s(server.trustingConfiguration());
        QVERIFY(s.openPlain(server.pop3Port()));
        QVERIFY(s.login(Dovecot::kAlice, server.password(Dovecot::kAlice)));
        // DELE only marks the message; the count is read after quit, when the server has applied
        // the deletion. Message 2 is "Delete" because numbers follow the order of adding.
        QVERIFY(s.command("DELE 2").startsWith("+OK"));
        QVERIFY(s.quit());
        QCOMPARE(server.messageCount(Dovecot::kAlice), 1);
        server.clear(Dovecot::kAlice);
        QCOMPARE(server.messageCount(Dovecot::kAlice), 0);
    }

    // An empty password column is replaced in logins by the user's own password. The last row
    // follows refused rows and passes only if no refusal slows the next login.
    void logins_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password"); // empty: the user's own
        QTest::addColumn<bool>("apop");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("USER/PASS") << "alice"
                                   << "" << false << true;
        QTest::newRow("USER/PASS, blanks in the password") << "carol"
                                                           << "" << false << true;
        QTest::newRow("USER/PASS, wrong password") << "alice"
                                                   << "bobpw" << false << false;
        QTest::newRow("USER/PASS, unknown user") << "mallory"
                                                 << "x" << false << false;
        QTest::newRow("APOP") << "bob"
                              << "" << true << true;
        QTest::newRow("APOP, blanks in the password") << "carol"
                                                      << "" << true << true;
        QTest::newRow("APOP, wrong password") << "bob"
                                              << "alicepw" << true << false;
        QTest::newRow("USER/PASS right after a refusal") << "bob"
                                                         << "" << false << true;
    }
    void logins() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, apop);
        QFETCH(bool, accepted);
        // An empty row value means "use the harness's password for this user".
        if (password.isEmpty()) password = server.password(user);
        Session s(server.trustingConfiguration());
        QVERIFY(s.openPlain(server.pop3Port()));
        // The harness answers a refusal at once (no failure delay), so that it slows no later login.
        QByteArray reply;
        if (apop) {
            // The APOP digest is the lowercase hex MD5 of the greeting's timestamp followed by the
            // password, as POP3 defines it.
            const QByteArray digest = QCryptographicHash::hash(apopTimestamp(s.greeting) + password.toUtf8(),
                                                               QCryptographicHash::Md5)
                                          .toHex();
            reply = s.command("APOP " + user.toUtf8() + ' ' + digest);
        } else {
            // USER must be accepted even for the unknown user of the "unknown user" row, so the
            // refusal is expected only at PASS.
            QVERIFY(s.command("USER " + user.toUtf8()).startsWith("+OK"));
            reply = s.command("PASS " + password.toUtf8());
        }
        QVERIFY2(reply.startsWith(accepted ? "+OK" : "-ERR"), reply.constData());
        // "+OK 0 0" holds because init emptied every mailbox before this row.
        if (accepted) QCOMPARE(s.command("STAT"), QByteArray("+OK 0 0"));
        QVERIFY(s.quit());
    }

    void pop3sWithTheTestCa_data() {
        QTest::addColumn<QString>("peerName");
        QTest::newRow("by address") << "127.0.0.1";
        QTest::newRow("by name") << "localhost";
    }
    void pop3sWithTheTestCa() {
        QFETCH(QString, peerName);
        server.addMessage(Dovecot::kCarol, message("Over TLS", 3));
        Session s(server.trustingConfiguration());
        // The spy is set before the handshake, so any verification error during it is counted.
        // Zero errors means the certificate verified without any error being ignored.
        QSignalSpy errors(&s.socket, &QSslSocket::sslErrors);
        QVERIFY2(s.openTls(server.pop3sPort(), peerName), qPrintable(s.socket.errorString()));
        QCOMPARE(errors.count(), 0);
        QVERIFY(s.socket.isEncrypted());
        // Only TLS 1.2 or 1.3 may be negotiated.
        QVERIFY(s.socket.sessionProtocol() == QSsl::TlsV1_2 || s.socket.sessionProtocol() == QSsl::TlsV1_3);
        // The server certificate must be issued by the harness CA: its issuer common name is
        // compared with the CA's subject common name.
        QCOMPARE(s.socket.peerCertificate().issuerInfo(QSslCertificate::CommonName),
                 server.caCertificate().subjectInfo(QSslCertificate::CommonName));
        QVERIFY(s.login(Dovecot::kCarol, server.password(Dovecot::kCarol)));
        // One message was added for Carol; its size is not checked.
        QVERIFY(s.command("STAT").startsWith("+OK 1 "));
        QVERIFY(s.quit());
    }

    void stlsUpgradesThePlainPort() {
        Session s(server.trustingConfiguration());
        QVERIFY(s.openPlain(server.pop3Port()));
        // After "+OK" to STLS, the same socket starts client encryption, and USER/PASS then travel
        // encrypted.
        QVERIFY(s.command("STLS").startsWith("+OK"));
        QSignalSpy errors(&s.socket, &QSslSocket::sslErrors);
        s.socket.startClientEncryption();
        QVERIFY2(s.socket.waitForEncrypted(kPlafondMs), qPrintable(s.socket.errorString()));
        QCOMPARE(errors.count(), 0);
        QVERIFY(s.login(Dovecot::kAlice, server.password(Dovecot::kAlice)));
        QVERIFY(s.quit());
    }

    // Verification stays on: a certificate from a CA the session does not trust, or for another name,
    // is refused before any POP3 byte.
    void pop3sRefused_data() {
        // expected holds a QSslError::SslError as an int, so it can be compared with the kinds
        // collected from the signal.
        QTest::addColumn<bool>("trustTestCa");
        QTest::addColumn<QString>("peerName");
        QTest::addColumn<int>("expected"); // a QSslError::SslError
        QTest::newRow("unrelated CA")
            << false << "localhost" << int(QSslError::UnableToGetLocalIssuerCertificate);
        QTest::newRow("other host name") << true << "mail.example.org" << int(QSslError::HostNameMismatch);
    }
    void pop3sRefused() {
        QFETCH(bool, trustTestCa);
        QFETCH(QString, peerName);
        QFETCH(int, expected);
        // Without a distinct, non-null untrusted CA, the "unrelated CA" row would test nothing.
        QVERIFY(!server.untrustedCaCertificate().isNull());
        QVERIFY(server.untrustedCaCertificate() != server.caCertificate());
        // The session trusts only the one CA chosen by the row.
        Session s(Dovecot::trustingConfiguration(
            {trustTestCa ? server.caCertificate() : server.untrustedCaCertificate()}));
        QSignalSpy errors(&s.socket, &QSslSocket::sslErrors);
        QVERIFY(!s.openTls(server.pop3sPort(), peerName));
        // sslErrors is emitted once with a list. The first argument of that emission is unpacked,
        // and any error in it may be the expected kind.
        QCOMPARE(errors.count(), 1);
        QList<int> kinds;
        for (const QSslError& e : errors.first().first().value<QList<QSslError>>())
            kinds << int(e.error());
        QVERIFY2(kinds.contains(expected), qPrintable(s.socket.errorString()));
        // No encryption and no greeting means the connection was refused before any POP3 byte was
        // read.
        QVERIFY(!s.socket.isEncrypted());
        QVERIFY(s.greeting.isEmpty());
    }
};

QM_TEST_MAIN(TestDovecot)
#include "tst_dovecot.moc"
