// Our POP3 client against a real server: logins (USER/PASS, APOP, TLS), refusals, counts, TOP and UIDL on
// mailboxes of several sizes, and a deletion that QUIT commits.
#include "platform/Pop3Socket.h"
#include "support/Dovecot.h"
#include "support/TestSupport.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

using namespace qm;
using platform::Pop3Socket;

namespace {

// Builds one message with CR LF line ends: From, To and Subject numbered by i, then any extra
// header lines, a blank line, and four body lines. The second body line starts with a dot, so the
// server must dot-stuff it in a TOP answer. For example, message(3) has the subject "Message 3"
// and the first body line "Line one of 3".
QByteArray message(int i, const QByteArray& extra = QByteArray()) {
    return "From: sender" + QByteArray::number(i) + "@example.net\r\n" + "To: alice@example.org\r\n" +
           "Subject: Message " + QByteArray::number(i) + "\r\n" + extra + "\r\n" + "Line one of " +
           QByteArray::number(i) + "\r\n.starts with a dot\r\nLine three\r\nLine four\r\n";
}

// What one session saw, in order.
struct Journal {
    // Labels in the order the signals came, such as "count 2" or "top 5". logins compares the
    // whole list, and attendre looks labels up here.
    QStringList events;
    // Keyed by message number. A later signal for the same number replaces the earlier entry.
    QMap<int, QByteArray> tops;
    QMap<int, QString> uids;
    QMap<int, qint64> tailles;
    // Stays -1 until a MessageCount signal arrives.
    int count = -1;
};

// Each lambda holds j by reference and has no context object. The connections therefore last as
// long as s does, and j must still exist whenever s emits.
void ecouter(Pop3Socket& s, Journal& j) {
    QObject::connect(&s, &Pop3Socket::ConnectionEstablished, [&j] { j.events << "connected"; });
    QObject::connect(&s, &Pop3Socket::LoginSuccessful, [&j] { j.events << "login"; });
    QObject::connect(&s, &Pop3Socket::MessageCount, [&j](int n) {
        j.count = n;
        j.events << QStringLiteral("count %1").arg(n);
    });
    QObject::connect(&s, &Pop3Socket::TopLinesRetrieved, [&j](int n, const QByteArray& text) {
        j.tops[n] = text;
        j.events << QStringLiteral("top %1").arg(n);
    });
    QObject::connect(&s, &Pop3Socket::UidlReceived, [&j](int n, const QString& uid) {
        j.uids[n] = uid;
        j.events << QStringLiteral("uidl %1").arg(n);
    });
    QObject::connect(&s, &Pop3Socket::SizeReceived, [&j](int n, qint64 taille) {
        j.tailles[n] = taille;
        j.events << QStringLiteral("size %1").arg(n);
    });
    // The whole list replaces the map, while SizeReceived adds one entry. tailles clears the map
    // between the two.
    QObject::connect(&s, &Pop3Socket::SizeListReceived, [&j](const QMap<int, qint64>& tailles) {
        j.tailles = tailles;
        j.events << QStringLiteral("sizes");
    });
    QObject::connect(&s, &Pop3Socket::MessageDeleted,
                     [&j](int n) { j.events << QStringLiteral("deleted %1").arg(n); });
    // Only the code goes into the label, so a wait such as "error 1" matches whatever text the
    // server gave.
    QObject::connect(&s, &Pop3Socket::ServerError,
                     [&j](int code, const QString&) { j.events << QStringLiteral("error %1").arg(code); });
    QObject::connect(&s, &Pop3Socket::Disconnected, [&j] { j.events << "disconnected"; });
}

// Only a wait that never ends meets it.
constexpr int kPlafondMs = 60000;

// Runs the event loop until the event is in the journal (qWaitFor would sleep between its polls, which
// costs every round trip to the server 10 ms).
bool attendre(const Journal& j, const QString& event, int ms = kPlafondMs) {
    // The poll timer has a 0 ms interval, so it checks the journal on every turn of the loop. The
    // single-shot limit timer ends the loop after ms even if the event never comes.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (j.events.contains(event)) loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(0);
    limit.start(ms);
    // An event already logged returns at once, without running the loop. If only "error 1" ever
    // arrives, waiting for "login" returns false after ms.
    if (!j.events.contains(event)) loop.exec();
    return j.events.contains(event);
}

} // namespace

// Every test talks to the one server started in initTestCase. init empties all mailboxes first, so
// counts only reflect messages added in that test.
class TestPop3Dovecot : public QObject {
    Q_OBJECT

    test::Dovecot m_server;

    // With tls, the pop3s port is used; otherwise the plain port. The password is the one the
    // server holds for user, and refusals overrides it afterwards with setPassword.
    void regler(Pop3Socket& s, const QString& user, bool tls, bool apop) {
        s.setAddress(m_server.host());
        s.setPort(tls ? m_server.pop3sPort() : m_server.pop3Port());
        s.setUsername(user);
        s.setPassword(m_server.password(user));
        s.setTls(tls);
        s.setApop(apop);
    }

    // Alice's plain session asked to open, its events in j.
    void ouvrir(Pop3Socket& s, Journal& j) {
        ecouter(s, j);
        regler(s, test::Dovecot::kAlice, false, false);
        s.Connect();
    }

private Q_SLOTS:
    void initTestCase() {
        // The server's CA is made the client's trust list, so TLS sessions verify; cleanupTestCase
        // empties that list again.
        QM_START_DOVECOT(m_server);
        platform::Pop3FluxSsl::setCaCertificatesForTests({m_server.caCertificate()});
    }

    void cleanupTestCase() {
        platform::Pop3FluxSsl::setCaCertificatesForTests({});
        m_server.stop();
    }

    void init() {
        for (const QString& user : m_server.users())
            m_server.clear(user);
    }

    void logins_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("apop");
        QTest::addColumn<QString>("user");
        QTest::newRow("plain USER/PASS") << false << false << test::Dovecot::kAlice;
        QTest::newRow("plain APOP") << false << true << test::Dovecot::kBob;
        QTest::newRow("TLS USER/PASS") << true << false << test::Dovecot::kAlice;
        QTest::newRow("TLS APOP, a password with blanks") << true << true << test::Dovecot::kCarol;
    }
    void logins() {
        QFETCH(bool, tls);
        QFETCH(bool, apop);
        QFETCH(QString, user);
        m_server.addMessage(user, message(1));
        m_server.addMessage(user, message(2));
        Pop3Socket s;
        Journal j;
        ecouter(s, j);
        regler(s, user, tls, apop);
        s.Connect();
        // On failure, the message shows the events so far and the server log.
        QVERIFY2(attendre(j, "login"), qPrintable(j.events.join(", ") + "\n" + m_server.log()));
        QCOMPARE(s.IsEncrypted(), tls);
        s.CountMessages();
        QVERIFY(attendre(j, "count 2"));
        s.Disconnect();
        QVERIFY(attendre(j, "disconnected"));
        // The exact sequence shows that nothing else was raised, neither an error nor an extra
        // count.
        QCOMPARE(j.events, (QStringList{"connected", "login", "count 2", "disconnected"}));
    }

    void refusals_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("apop");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        QTest::newRow("wrong password") << false << false << "nope" << 1;
        QTest::newRow("wrong APOP secret") << false << true << "nope" << 1;
    }
    void refusals() {
        QFETCH(bool, tls);
        QFETCH(bool, apop);
        QFETCH(QString, password);
        QFETCH(int, code);
        // Only log lines written after this mark belong to this test. Later checks search from
        // this point with mid(logBefore).
        const qsizetype logBefore = m_server.log().size();
        Pop3Socket s;
        Journal j;
        ecouter(s, j);
        regler(s, test::Dovecot::kAlice, tls, apop);
        s.setPassword(password);
        s.Connect();
        QVERIFY2(attendre(j, QStringLiteral("error %1").arg(code)), qPrintable(j.events.join(", ")));
        QVERIFY(!j.events.contains("login"));
        s.Disconnect();
        QVERIFY(attendre(j, "disconnected"));
        // The server logs the refused login when it sees the link close, which can come after: the next
        // test reads the log.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_server.log().mid(logBefore).contains(QStringLiteral("auth failed")); },
            kPlafondMs));
    }

    // A server whose certificate the client does not trust: refused with the TLS reason, nothing sent.
    void untrustedCertificate() {
        // A CA that did not sign the server's certificate is installed before Connect, so the TLS
        // handshake fails.
        platform::Pop3FluxSsl::setCaCertificatesForTests({m_server.untrustedCaCertificate()});
        const qsizetype logBefore = m_server.log().size();
        Pop3Socket s;
        Journal j;
        QString reason;
        ecouter(s, j);
        connect(&s, &Pop3Socket::ServerError, this, [&reason](int, const QString& text) { reason = text; });
        regler(s, test::Dovecot::kAlice, true, false);
        s.Connect();
        QVERIFY(QTest::qWaitFor([&] { return !reason.isEmpty(); }, kPlafondMs));
        // The server's own CA goes back as soon as the error arrives, so later tests trust the
        // server again.
        platform::Pop3FluxSsl::setCaCertificatesForTests({m_server.caCertificate()});
        QVERIFY(j.events.first().startsWith("error 10"));
        QVERIFY(!j.events.contains("login") && !j.events.contains("connected"));
        QVERIFY(!s.IsConnected());
        // The server logs the link's end after anything said on it.
        QVERIFY2(QTest::qWaitFor(
                     [&] { return m_server.log().mid(logBefore).contains(QStringLiteral("Disconnected")); },
                     kPlafondMs),
                 qPrintable(m_server.log().mid(logBefore)));
        const QString apres = m_server.log().mid(logBefore);
        // No user name in the log shows that the refusal came before any login was sent.
        QVERIFY2(!apres.contains(QStringLiteral("user=<alice>")), qPrintable(apres));
    }

    void mailboxSizes_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("500") << 500;
    }
    void mailboxSizes() {
        QFETCH(int, size);
        for (int i = 1; i <= size; ++i)
            m_server.addMessage(test::Dovecot::kAlice, message(i));
        Pop3Socket s;
        Journal j;
        ouvrir(s, j);
        QVERIFY(attendre(j, "login"));
        s.CountMessages();
        QVERIFY(attendre(j, QStringLiteral("count %1").arg(size)));
        // All 2 × size commands are issued without waiting for answers. With size 500, that is
        // 1000 commands queued at once.
        for (int n = 1; n <= size; ++n) {
            s.RetrieveLines(n, 2);
            s.Uidl(n);
        }
        // The last UIDL is the last command asked. Since answers come back in the order asked, its
        // arrival means every TOP and UIDL before it has been answered.
        if (size > 0) QVERIFY(attendre(j, QStringLiteral("uidl %1").arg(size), 60000));
        QCOMPARE(j.tops.size(), size);
        QCOMPARE(j.uids.size(), size);
        // Every message gets a distinct id, so the set is as large as the map.
        QCOMPARE(QSet<QString>(j.uids.cbegin(), j.uids.cend()).size(), size);
        if (size > 0) {
            // TOP with 2 lines yields the headers, the blank line and two body lines. The server's
            // dot-stuffing is undone, and "Line three" is left out.
            const QByteArray last = j.tops.value(size);
            QVERIFY(last.contains("Subject: Message " + QByteArray::number(size) + "\r\n"));
            // Two body lines, the dot-stuffed one given back as it was written.
            QVERIFY(
                last.endsWith("\r\nLine one of " + QByteArray::number(size) + "\r\n.starts with a dot\r\n"));
            QVERIFY(!last.contains("Line three"));
        }
        s.Disconnect();
        QVERIFY(attendre(j, "disconnected"));
    }

    // The sizes a real server gives, one or all, are the messages' bytes with CR LF line ends; a number it
    // does not hold is refused, and the session goes on.
    void tailles() {
        QList<qint64> attendues;
        for (int i = 1; i <= 3; ++i) {
            // Each message gets an X-Pad header of i × 50 'x', so all three sizes differ. Message
            // 2 carries 100 of them.
            const QByteArray m = message(i, QByteArray(i * 50, 'x').prepend("X-Pad: ") + "\r\n");
            m_server.addMessage(test::Dovecot::kAlice, m);
            // The expected size is the message's bytes as built, CR LF included.
            attendues << m.size();
        }
        Pop3Socket s;
        Journal j;
        ouvrir(s, j);
        QVERIFY(attendre(j, "login"));
        s.ListAll();
        QVERIFY(attendre(j, "sizes"));
        QCOMPARE(j.tailles, (QMap<int, qint64>{{1, attendues[0]}, {2, attendues[1]}, {3, attendues[2]}}));
        j.tailles.clear();
        s.List(2);
        // The mailbox holds only three messages, so LIST 4 draws a server refusal, logged as
        // "error 0".
        s.List(4);
        s.CountMessages();
        // STAT goes out after both LISTs. Once its count is in, both earlier answers have been
        // handled.
        QVERIFY(attendre(j, "count 3"));
        // Only message 2's size is kept; the refused number 4 adds no entry.
        QCOMPARE(j.tailles, (QMap<int, qint64>{{2, attendues[1]}}));
        QVERIFY(j.events.contains("error 0"));
        s.Disconnect();
        QVERIFY(attendre(j, "disconnected"));
    }

    // DELE takes effect at QUIT; a dropped link deletes nothing.
    void deletionCommittedByQuit() {
        // Two messages are stored, so a committed DELE 2 leaves one.
        m_server.addMessage(test::Dovecot::kAlice, message(1));
        m_server.addMessage(test::Dovecot::kAlice, message(2));
        const qsizetype logBefore = m_server.log().size();
        {
            Pop3Socket s;
            Journal j;
            ouvrir(s, j);
            QVERIFY(attendre(j, "login"));
            s.DeleteMessage(2);
            QVERIFY(attendre(j, "deleted 2"));
            // Close drops the link without sending QUIT, so the server must not carry out the
            // DELE.
            s.Close();
        }
        // The session is over once the server logs its end: what it would commit is committed by then.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // Both log markers must appear after logBefore before the mailbox is
                         // counted. Otherwise the count could run before the server ends the
                         // session.
                         return m_server.log().mid(logBefore).contains(QStringLiteral("pop3(alice)")) &&
                                m_server.log().mid(logBefore).contains(QStringLiteral("Disconnected"));
                     },
                     kPlafondMs),
                 qPrintable(m_server.log().mid(logBefore)));
        // The dropped session's deletion was thrown away, and both messages are still stored.
        QCOMPARE(m_server.messageCount(test::Dovecot::kAlice), 2);
        Pop3Socket s;
        Journal j;
        ouvrir(s, j);
        QVERIFY(attendre(j, "login"));
        s.DeleteMessage(2);
        // Disconnect sends QUIT after the DELE, and the server commits the deletion at that point.
        s.Disconnect();
        QVERIFY(attendre(j, "disconnected"));
        QVERIFY(j.events.contains("deleted 2"));
        // The commit is waited for, since the server can apply it after the client has seen the
        // link close.
        QVERIFY(
            QTest::qWaitFor([&] { return m_server.messageCount(test::Dovecot::kAlice) == 1; }, kPlafondMs));
    }
};

QM_TEST_MAIN(TestPop3Dovecot)
#include "tst_pop3dovecot.moc"
