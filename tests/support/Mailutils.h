#pragma once
// A second real POP3 server for the protocol tests: a private GNU Mailutils pop3d on 127.0.0.1, started by
// the test program itself in a temporary folder (configuration, password file, one mbox per user, log)
// and stopped with it.
//
// Typical use, once per test program:
//     qm::test::Mailutils server;               // a member of the test object
//     void initTestCase() { QM_START_MAILUTILS(server); }
// Unlike Dovecot, pop3d keeps its own marks inside the messages: the first session that sees a message
// writes X-UIDL, X-UID and Status lines into its header when it ends (the first message also gets
// X-IMAPbase), so a message's LIST size changes between that session and the next. Plain POP3 only, USER
// and PASS; logins carry a domain ("alice@qm.test"), read from the server's own password file, never from
// the system's accounts. A wrong password is refused at once.
//
// The macro skips the whole program when pop3d is missing (unless QM_REQUIRE_REAL_SERVERS is set, as the
// CI run does, where a missing server is a failure) and fails it when the server does not come up.

#include "support/ServeurLocal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

namespace qm::test {

class Mailutils {
public:
    // The logins every instance serves.
    static constexpr const char* kAlice = "alice@qm.test";
    static constexpr const char* kBob = "bob@qm.test";
    static constexpr const char* kCarol = "carol@qm.test"; // her password holds blanks

    Mailutils();
    ~Mailutils(); // stops the server
    Mailutils(const Mailutils&) = delete;
    Mailutils& operator=(const Mailutils&) = delete;

    // Why this machine cannot run the server (no GNU pop3d, no "mail" group), or an empty string when it can.
    static QString missingReason();

    // Writes the configuration and the password file, starts pop3d on a free port and waits until it accepts
    // connections. False, with the reason in error(), when it did not come up.
    bool start();
    // Stops the server and its sessions; the temporary folder goes with the object.
    void stop();
    bool isRunning() const;
    QString error() const { return m_error; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 pop3Port() const { return m_pop3Port; }

    QStringList users() const;
    QString password(const QString& user) const;

    // Appends one message (raw RFC 5322 bytes, CR LF or LF line ends) to the user's mbox, behind a "From "
    // line, its own "From " lines quoted as the server reads them (">From "). Sessions opened afterwards
    // list it after every message added before. Call it between sessions: a session holds the mailbox.
    bool addMessage(const QString& user, const QByteArray& raw);
    // Empties the user's mbox.
    void clear(const QString& user);
    // The user's mbox as the server left it, LF line ends.
    QByteArray mboxText(const QString& user) const;
    QString mboxPath(const QString& user) const;
    // Its messages in order, each without its "From " line and the blank line that ends it, the quoting of
    // ">From " lines undone: what a session would serve, the server's own lines included.
    QList<QByteArray> messages(const QString& user) const;
    int messageCount(const QString& user) const { return int(messages(user).size()); }

    // The server's log, session transcripts included, for failure messages.
    QString log() const;

private:
    bool writeConfiguration();
    bool launch();
    bool waitUntilListening(int timeoutMs);
    bool writeMbox(const QString& user, const QByteArray& text);
    QString path(const QString& name) const { return m_serveur.chemin(name); }

    // pop3d insists on running in the "mail" group. As root it runs as "nobody" in that group; otherwise as
    // the current user, with the current group seen as "mail" inside a user namespace of its own.
    ServeurLocal m_serveur{"Mailutils", QStringLiteral("pop3d.log")};
    QString m_error;
    quint16 m_pop3Port = 0;
    uint m_mailGid = 0;
    bool m_userNamespace = false;
};

} // namespace qm::test

// Starts the server in initTestCase (or any test function): skips when this machine cannot run it, fails
// with pop3d's own words when it does not start.
#define QM_START_MAILUTILS(server) QM_START_LOCAL_SERVER(qm::test::Mailutils, server, "GNU Mailutils' pop3d")
