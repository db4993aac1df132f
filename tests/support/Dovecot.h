#pragma once
// A real POP3 server for the protocol tests: a private Dovecot on 127.0.0.1, started by the test program
// itself in a temporary folder (configuration, state, Maildirs, certificates, log) and stopped with it.
//
// Typical use, once per test program:
//     qm::test::Dovecot server;                 // a member of the test object
//     void initTestCase() { QM_START_DOVECOT(server); }
// A wrong password given with PASS is refused after about half a second (Dovecot's own pace, whatever
// its settings); a refused APOP or an unknown user is answered at once.
//
// The macro skips the whole program when Dovecot or openssl is missing (unless QM_REQUIRE_REAL_SERVERS
// is set, as the CI run does, where a missing server is a failure) and fails it when the server does not
// come up.

#include "support/ServeurLocal.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTest>

namespace qm::test {

class Dovecot {
public:
    // The accounts every instance serves, with their passwords (stored in plain so APOP works).
    static constexpr const char* kAlice = "alice";
    static constexpr const char* kBob = "bob";
    static constexpr const char* kCarol = "carol"; // her password holds blanks

    Dovecot();
    ~Dovecot(); // stops the server
    Dovecot(const Dovecot&) = delete;
    Dovecot& operator=(const Dovecot&) = delete;

    // Why this machine cannot run the server (no dovecot, no openssl), or an empty string when it can.
    static QString missingReason();

    // Makes the certificates and the configuration, starts Dovecot on two free ports and waits until both
    // accept connections. False, with the reason in error(), when it did not come up.
    bool start();
    // Stops the server and all its processes; the temporary folder goes with the object.
    void stop();
    bool isRunning() const;
    QString error() const { return m_error; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 pop3Port() const { return m_pop3Port; }   // plain POP3, STLS offered
    quint16 pop3sPort() const { return m_pop3sPort; } // POP3 over TLS from the first byte

    QStringList users() const;
    QString password(const QString& user) const;

    // The server certificate names "localhost" and 127.0.0.1 and is signed by this CA. Tests trust it
    // through their own CA list (see trustingConfiguration), never by turning verification off.
    QString caCertificatePath() const;
    QSslCertificate caCertificate() const;
    // A CA that signed nothing of this server: trusting only it must make every handshake fail.
    QString untrustedCaCertificatePath() const;
    QSslCertificate untrustedCaCertificate() const;
    // The default TLS configuration with exactly the given CAs as its trust list (the test CA by default).
    QSslConfiguration trustingConfiguration() const;
    static QSslConfiguration trustingConfiguration(const QList<QSslCertificate>& cas);

    // Puts one message (raw RFC 5322 bytes, CR LF or LF line ends) into the user's Maildir/new under a
    // unique name; sessions opened afterwards list it after every message added before. Returns the file.
    QString addMessage(const QString& user, const QByteArray& raw);
    // Removes every message of the user (the server notices at the next session).
    void clear(const QString& user);
    // Messages in the user's Maildir, as the server would count them at the start of a session.
    int messageCount(const QString& user) const;
    QString maildir(const QString& user) const;

    // The server's log, for failure messages.
    QString log() const;

private:
    bool makeCertificates();
    bool writeConfiguration();
    bool launch();
    bool waitUntilListening(int timeoutMs);
    QString path(const QString& name) const { return m_serveur.chemin(name); }

    // Run as the current user, or as "nobody" when the tests run as root (Dovecot's login processes
    // refuse to run as root, and mail access as uid 0 is refused).
    ServeurLocal m_serveur{"Dovecot", QStringLiteral("dovecot.log")};
    QString m_error;
    quint16 m_pop3Port = 0;
    quint16 m_pop3sPort = 0;
    quint64 m_counter = 0;
    qint64 m_stamp = 0;
};

} // namespace qm::test

// Starts the server in initTestCase (or any test function): skips when this machine cannot run it,
// fails with Dovecot's own words when it does not start.
#define QM_START_DOVECOT(server) QM_START_LOCAL_SERVER(qm::test::Dovecot, server, "a real POP3 server")
