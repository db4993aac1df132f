/*
 * A scripted socket for the POP3 tests. connectToHost only records the target and leaves the link
 * pending. The test then drives every event: accepter opens the link (encrypted before connected),
 * envoyer feeds bytes that readAll hands over, and echouer or couper makes the link fail. ecrit
 * and lignes take back what the code under test wrote, and counters record attempts, closes and
 * aborts.
 */
#include "support/Pop3FluxFaux.h"

namespace qm::test {

// Drops unread bytes from any earlier link, and emits nothing until the test calls accepter or
// echouer.
void Pop3FluxFaux::connectToHost(const QString& host, quint16 port, bool tls) {
    m_hote = host;
    m_port = port;
    m_tls = tls;
    m_chiffre = false;
    m_ouvert = false;
    m_enCours = true;
    m_recu.clear();
    ++m_tentatives;
}

void Pop3FluxFaux::write(const QByteArray& bytes) {
    // Bytes written on a closed link go nowhere, as on a real socket.
    if (m_ouvert) m_ecrit += bytes;
}

QByteArray Pop3FluxFaux::readAll() {
    return std::exchange(m_recu, QByteArray());
}

// Counts every close, but disconnected fires only when the link was open. A pending or already
// closed link stays silent.
void Pop3FluxFaux::disconnectFromHost() {
    ++m_fermetures;
    const bool etaitOuvert = m_ouvert;
    m_ouvert = m_enCours = m_chiffre = false;
    if (etaitOuvert) Q_EMIT disconnected();
}

void Pop3FluxFaux::abort() {
    ++m_abandons;
    const bool etaitOuvert = m_ouvert;
    m_ouvert = m_enCours = m_chiffre = false;
    m_recu.clear();
    if (etaitOuvert) Q_EMIT disconnected();
}

// Only a pending link opens, so a second call, or a call after echouer or a close, does nothing.
void Pop3FluxFaux::accepter(bool chiffre) {
    if (!m_enCours) return;
    m_enCours = false;
    m_ouvert = true;
    m_chiffre = chiffre;
    if (chiffre) Q_EMIT encrypted();
    Q_EMIT connected();
}

void Pop3FluxFaux::envoyer(const QByteArray& octets) {
    if (!m_ouvert) return;
    m_recu += octets;
    Q_EMIT readyRead();
}

void Pop3FluxFaux::echouer(int code, const QString& raison) {
    m_ouvert = m_enCours = m_chiffre = false;
    Q_EMIT errorOccurred(code, raison);
}

void Pop3FluxFaux::couper() {
    if (!m_ouvert) return;
    m_ouvert = m_chiffre = false;
    Q_EMIT disconnected();
}

QByteArray Pop3FluxFaux::ecrit() {
    return std::exchange(m_ecrit, QByteArray());
}

// Splits on CR LF. For example, "USER a\r\nPASS b\r\n" gives "USER a" and "PASS b", with no empty
// entry for the final CR LF. Unended bytes become the last line.
QByteArrayList Pop3FluxFaux::lignes() {
    QByteArrayList out;
    const QByteArray tout = ecrit();
    qsizetype debut = 0;
    for (;;) {
        const qsizetype fin = tout.indexOf("\r\n", debut);
        if (fin < 0) break;
        out << tout.mid(debut, fin - debut);
        debut = fin + 2;
    }
    if (debut < tout.size()) out << tout.mid(debut);
    return out;
}

} // namespace qm::test
