#include "platform/Flux.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <utility>

namespace qm::platform {

namespace {

QList<QSslCertificate>& casDeTest() {
    static QList<QSslCertificate> cas;
    return cas;
}

} // namespace

FluxSsl::FluxSsl(QObject* parent) : Flux(parent) {
    // Drained at every readyRead; the bound keeps a flooding server from filling memory between two.
    m_socket.setReadBufferSize(1024 * 1024);
    connect(&m_socket, &QSslSocket::connected, this, [this] {
        if (!m_tlsDesLaConnexion) Q_EMIT connected();
    });
    connect(&m_socket, &QSslSocket::encrypted, this, [this] {
        Q_EMIT encrypted();
        // A STARTTLS handshake is no new connection.
        if (std::exchange(m_tlsDesLaConnexion, false)) Q_EMIT connected();
    });
    connect(&m_socket, &QSslSocket::readyRead, this, &Flux::readyRead);
    connect(&m_socket, &QSslSocket::bytesWritten, this, &Flux::bytesWritten);
    connect(&m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        QStringList textes;
        for (const QSslError& e : errors)
            textes << e.errorString();
        m_tlsErrors = textes.join(QStringLiteral("; "));
    });
    connect(&m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // The peer closing is not a failure: disconnected follows.
        if (e == QAbstractSocket::RemoteHostClosedError) return;
        QString raison = m_socket.errorString();
        if (e == QAbstractSocket::SslHandshakeFailedError && !m_tlsErrors.isEmpty()) raison = m_tlsErrors;
        Q_EMIT errorOccurred(ErrBase + int(e), raison);
    });
    connect(&m_socket, &QSslSocket::disconnected, this, &Flux::disconnected);
}

void FluxSsl::configurerTls() {
    m_tlsErrors.clear();
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!casDeTest().isEmpty()) conf.addCaCertificates(casDeTest());
    m_socket.setSslConfiguration(conf);
}

void FluxSsl::connectToHost(const QString& host, quint16 port, bool tls) {
    m_tlsDesLaConnexion = tls;
    m_tlsErrors.clear();
    if (!tls) {
        // A plain socket again: a configuration left by an earlier TLS session must not linger.
        m_socket.setSslConfiguration(QSslConfiguration::defaultConfiguration());
        m_socket.connectToHost(host, port);
        return;
    }
    configurerTls();
    m_socket.connectToHostEncrypted(host, port);
}

void FluxSsl::startTls() {
    // The host name given at connection is the one the certificate must name.
    configurerTls();
    m_socket.startClientEncryption();
}

void FluxSsl::write(const QByteArray& bytes) {
    m_socket.write(bytes);
    // Sent now, not at the next turn of the event loop: every command waits for its answer.
    m_socket.flush();
}

QByteArray FluxSsl::readAll() {
    return m_socket.readAll();
}

bool FluxSsl::isEncrypted() const {
    return m_socket.isEncrypted();
}

QString FluxSsl::localAddress() const {
    const QHostAddress a = m_socket.localAddress();
    return a.isNull() ? QString() : a.toString();
}

void FluxSsl::disconnectFromHost() {
    m_socket.disconnectFromHost();
}

void FluxSsl::abort() {
    m_socket.abort();
}

void FluxSsl::setCaCertificatesForTests(const QList<QSslCertificate>& certificates) {
    casDeTest() = certificates;
}

} // namespace qm::platform
