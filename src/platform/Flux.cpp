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

FluxSsl::FluxSsl(QObject* parent) : Flux(parent) {}

QSslSocket& FluxSsl::socket() {
    if (m_socket) return *m_socket;
    m_socket = std::make_unique<QSslSocket>();
    QSslSocket* s = m_socket.get();
    // Drained at every readyRead; the bound keeps a flooding server from filling memory between two.
    s->setReadBufferSize(1024 * 1024);
    connect(s, &QSslSocket::connected, this, [this] {
        if (!m_tlsDesLaConnexion) Q_EMIT connected();
    });
    connect(s, &QSslSocket::encrypted, this, [this] {
        Q_EMIT encrypted();
        // A STARTTLS handshake is no new connection.
        if (std::exchange(m_tlsDesLaConnexion, false)) Q_EMIT connected();
    });
    connect(s, &QSslSocket::readyRead, this, &Flux::readyRead);
    connect(s, &QSslSocket::bytesWritten, this, &Flux::bytesWritten);
    connect(s, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        QStringList textes;
        for (const QSslError& e : errors)
            textes << e.errorString();
        m_tlsErrors = textes.join(QStringLiteral("; "));
    });
    connect(s, &QSslSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
        // The peer closing is not a failure: disconnected follows.
        if (e == QAbstractSocket::RemoteHostClosedError) return;
        QString raison = s->errorString();
        if (e == QAbstractSocket::SslHandshakeFailedError && !m_tlsErrors.isEmpty()) raison = m_tlsErrors;
        Q_EMIT errorOccurred(ErrBase + int(e), raison);
    });
    connect(s, &QSslSocket::disconnected, this, &Flux::disconnected);
    return *s;
}

void FluxSsl::configurerTls() {
    m_tlsErrors.clear();
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!casDeTest().isEmpty()) conf.addCaCertificates(casDeTest());
    socket().setSslConfiguration(conf);
}

void FluxSsl::connectToHost(const QString& host, quint16 port, bool tls) {
    m_tlsDesLaConnexion = tls;
    m_tlsErrors.clear();
    if (!tls) {
        // A plain socket again: a configuration left by an earlier TLS session must not linger.
        socket().setSslConfiguration(QSslConfiguration::defaultConfiguration());
        socket().connectToHost(host, port);
        return;
    }
    configurerTls();
    socket().connectToHostEncrypted(host, port);
}

void FluxSsl::startTls() {
    // The host name given at connection is the one the certificate must name.
    configurerTls();
    socket().startClientEncryption();
}

void FluxSsl::write(const QByteArray& bytes) {
    // Nothing goes out before a connection, as with a socket that is not connected.
    if (!m_socket) return;
    m_socket->write(bytes);
    // Sent now, not at the next turn of the event loop: every command waits for its answer.
    m_socket->flush();
}

QByteArray FluxSsl::readAll() {
    return m_socket ? m_socket->readAll() : QByteArray();
}

bool FluxSsl::isEncrypted() const {
    return m_socket && m_socket->isEncrypted();
}

QString FluxSsl::localAddress() const {
    const QHostAddress a = m_socket ? m_socket->localAddress() : QHostAddress();
    return a.isNull() ? QString() : a.toString();
}

void FluxSsl::disconnectFromHost() {
    if (m_socket) m_socket->disconnectFromHost();
}

void FluxSsl::abort() {
    if (m_socket) m_socket->abort();
}

void FluxSsl::setCaCertificatesForTests(const QList<QSslCertificate>& certificates) {
    casDeTest() = certificates;
}

} // namespace qm::platform
