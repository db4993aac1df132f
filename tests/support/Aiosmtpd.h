#pragma once
// A real SMTP server for the protocol tests: a private aiosmtpd on 127.0.0.1, started by the test program
// itself in a temporary folder (certificate, received messages) and stopped with it.
//
// Typical use, once per test program:
//     qm::test::Aiosmtpd server;                // a member of the test object
//     void initTestCase() { QM_START_AIOSMTPD(server); }
// One port speaks plain SMTP and offers STARTTLS (unless made without it), the other TLS from the first
// byte. AUTH PLAIN and LOGIN are offered over TLS only, for the one account kUser / kPassword. Sending
// without AUTH is accepted too. Every message received is kept with its envelope (see received()).
//
// The macro skips the whole program when /usr/bin/python3 with aiosmtpd, or openssl, is missing (unless
// QM_REQUIRE_REAL_SERVERS is set, as the CI run does, where a missing server is a failure) and fails it
// when the server does not come up.

#include "support/Certificats.h"
#include "support/ServeurLocal.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

class QProcess;
class QTemporaryDir;

namespace qm::test {

class Aiosmtpd {
public:
    static constexpr const char* kUser = "alice";
    static constexpr const char* kPassword = "alice pw";

    // One message as the server received it.
    struct Recu {
        QByteArray data; // the DATA bytes, dot-stuffing undone, without the final "."
        QString mailFrom;
        QStringList rcptTo;
        QString authUser; // empty without AUTH
        bool tls = false;
        quint16 port = 0;
        QString helo;
    };

    // startTls false: the plain port does not offer STARTTLS, and there is no TLS port.
    explicit Aiosmtpd(bool startTls = true);
    ~Aiosmtpd(); // stops the server
    Aiosmtpd(const Aiosmtpd&) = delete;
    Aiosmtpd& operator=(const Aiosmtpd&) = delete;

    // Why this machine cannot run the server, or an empty string when it can.
    static QString missingReason();

    // Makes the certificate, starts the server on free ports and waits until it accepts connections.
    // False, with the reason in error(), when it did not come up.
    bool start();
    void stop();
    bool isRunning() const;
    QString error() const { return m_error; }

    // The certificate names "localhost": connect to that name and trust caCertificate().
    QString host() const { return QStringLiteral("localhost"); }
    quint16 port() const { return m_port; }       // plain, STARTTLS offered unless made without it
    quint16 tlsPort() const { return m_tlsPort; } // TLS from the first byte; 0 without STARTTLS
    QSslCertificate caCertificate() const { return m_certificat.cert; }

    // The messages received so far, in order.
    QList<Recu> received() const;
    // Forgets them.
    void clear();
    // The server's output, for failure messages.
    QString log() const;

private:
    bool launch();

    bool m_startTls;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    Certificat m_certificat;
    QString m_error;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
};

} // namespace qm::test

// Starts the server in initTestCase (or any test function): skips when this machine cannot run it,
// fails with the server's own words when it does not start.
#define QM_START_AIOSMTPD(server) QM_START_LOCAL_SERVER(qm::test::Aiosmtpd, server, "a real SMTP server")
