/*
 * Keeps a fake link's state in a few flags (attempt pending, open, handshake asked, encrypted) and
 * in one buffer per direction; client and server calls move these flags and raise the matching
 * Flux signal at once.
 */
#include "support/FluxFaux.h"

namespace qm::test {

void FluxFaux::connectToHost(const QString& host, quint16 port, bool tls) {
    m_hote = host;
    m_port = port;
    m_tls = tls;
    // A new attempt resets the link and drops unread server bytes, but the counters and m_ecrit
    // stay, so ecrit() still returns what earlier sessions wrote.
    m_chiffre = false;
    m_ouvert = false;
    m_enCours = true;
    m_poignee = false;
    m_recu.clear();
    ++m_tentatives;
}

void FluxFaux::startTls() {
    ++m_startTls;
    // Counted even when nothing starts: only an open, plain link enters the handshake.
    if (m_ouvert && !m_chiffre) m_poignee = true;
}

void FluxFaux::write(const QByteArray& bytes) {
    // Bytes written on a closed link go nowhere, as on a real socket.
    if (!m_ouvert) return;
    m_ecrit += bytes;
    m_nonEcoules += bytes.size();
}

void FluxFaux::chiffrer() {
    // Without an earlier startTls on the open link, this does nothing.
    if (!m_ouvert || !m_poignee) return;
    m_poignee = false;
    m_chiffre = true;
    Q_EMIT encrypted();
}

void FluxFaux::ecouler() {
    // The pending count is zeroed as it is read, so a second call in a row emits nothing.
    if (const qint64 n = std::exchange(m_nonEcoules, 0); n > 0) Q_EMIT bytesWritten(n);
}

QByteArray FluxFaux::readAll() {
    return std::exchange(m_recu, QByteArray());
}

void FluxFaux::disconnectFromHost() {
    ++m_fermetures;
    const bool etaitOuvert = m_ouvert;
    // disconnected is raised only if the link was up; closing a pending attempt or a closed link
    // is silent.
    m_ouvert = m_enCours = m_chiffre = false;
    if (etaitOuvert) Q_EMIT disconnected();
}

void FluxFaux::abort() {
    ++m_abandons;
    const bool etaitOuvert = m_ouvert;
    m_ouvert = m_enCours = m_chiffre = false;
    m_recu.clear();
    if (etaitOuvert) Q_EMIT disconnected();
}

void FluxFaux::accepter(bool chiffre) {
    // Only a pending attempt comes up, so a second accepter is ignored.
    if (!m_enCours) return;
    m_enCours = false;
    m_ouvert = true;
    m_chiffre = chiffre;
    // A TLS link raises encrypted before connected.
    if (chiffre) Q_EMIT encrypted();
    Q_EMIT connected();
}

void FluxFaux::envoyer(const QByteArray& octets) {
    if (!m_ouvert) return;
    m_recu += octets;
    Q_EMIT readyRead();
}

void FluxFaux::echouer(int code, const QString& raison) {
    // Raised even with no link, and unread server bytes are kept.
    m_ouvert = m_enCours = m_chiffre = false;
    Q_EMIT errorOccurred(code, raison);
}

void FluxFaux::couper() {
    if (!m_ouvert) return;
    m_ouvert = m_chiffre = false;
    Q_EMIT disconnected();
}

QByteArray FluxFaux::ecrit() {
    return std::exchange(m_ecrit, QByteArray());
}

QByteArrayList FluxFaux::lignes() {
    QByteArrayList out;
    const QByteArray tout = ecrit();
    qsizetype debut = 0;
    for (;;) {
        // For example "A\r\nB" gives "A" and "B", while "A\r\n" gives only "A", with no empty
        // piece after it.
        const qsizetype fin = tout.indexOf("\r\n", debut);
        if (fin < 0) break;
        out << tout.mid(debut, fin - debut);
        debut = fin + 2;
    }
    if (debut < tout.size()) out << tout.mid(debut);
    return out;
}

} // namespace qm::test
