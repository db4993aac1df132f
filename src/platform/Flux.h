#pragma once
// The byte stream under the mail clients (POP3, SMTP): abstract, so that each protocol can be tested
// against a scripted server byte for byte, and real over QSslSocket.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QSslSocket>
#include <QString>

#include <memory>

namespace qm::platform {

// A connection to one server: plain TCP, TLS from the first byte, or plain turned TLS (STARTTLS).
class Flux : public QObject {
    Q_OBJECT
public:
    // Codes of errorOccurred: this + QAbstractSocket::SocketError.
    static constexpr int ErrBase = 1000;

    using QObject::QObject;
    // Opens the link; `connected` follows once it is up (after the TLS handshake when tls is set).
    virtual void connectToHost(const QString& host, quint16 port, bool tls) = 0;
    // Starts TLS on the open plain link, verified as for a TLS connection; `encrypted` follows, or
    // `errorOccurred` with the reason.
    virtual void startTls() = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // Everything received and not read yet.
    virtual QByteArray readAll() = 0;
    virtual bool isEncrypted() const = 0;
    // This side's address on the open link, as the stream knows it (empty when it does not).
    virtual QString localAddress() const = 0;
    // Closes after the pending writes; `disconnected` follows.
    virtual void disconnectFromHost() = 0;
    // Drops the link at once.
    virtual void abort() = 0;

Q_SIGNALS:
    void connected();
    void encrypted();
    void readyRead();
    // Bytes of the client's writes that went out to the link.
    void bytesWritten(qint64 bytes);
    // A failure other than the peer closing the link (that is `disconnected`); the link is down after it.
    // code: ErrBase + QAbstractSocket::SocketError; reason: a readable text, the TLS errors for a refused
    // certificate.
    void errorOccurred(int code, const QString& reason);
    // The link was closed or lost.
    void disconnected();
};

// The real stream. TLS means TLS 1.2 or later with the server's certificate and host name verified;
// a certificate error fails the connection with its reason, it is never ignored.
class FluxSsl : public Flux {
    Q_OBJECT
public:
    explicit FluxSsl(QObject* parent = nullptr);
    void connectToHost(const QString& host, quint16 port, bool tls) override;
    void startTls() override;
    void write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    bool isEncrypted() const override;
    QString localAddress() const override;
    void disconnectFromHost() override;
    void abort() override;

    // Certificates trusted besides the system's, for test servers with certificates made at test time.
    static void setCaCertificatesForTests(const QList<QSslCertificate>& certificates);

private:
    // The socket, made at the first connection: making one loads and starts the TLS library, which
    // start-up has no need for.
    QSslSocket& socket();
    void configurerTls();

    std::unique_ptr<QSslSocket> m_socket;
    bool m_tlsDesLaConnexion = false; // `connected` waits for the handshake
    QString m_tlsErrors;              // the certificate errors of the handshake under way
};

} // namespace qm::platform
