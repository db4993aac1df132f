/*
 * Judges a server's id list and makes each session's socket on first use, over the stream the
 * static factory gives; the factory applies to every socket made after it is set.
 */
#include "fetch/SessionPop3.h"

#include "platform/EmailMessage.h"

#include <QSet>

namespace qm::fetch {

bool IdsProbants(const QMap<int, QString>& ids, int compte) {
    QSet<QString> vus;
    bool numeros = true;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        vus.insert(it.value());
        numeros = numeros && it.value() == QString::number(it.key());
    }
    // For example {1:"1", 2:"2"} fails as plain numbers and {1:"a", 2:"a"} fails as repeats, while
    // an empty list passes here only if the count allows it.
    return vus.size() == ids.size() && !(numeros && !ids.isEmpty()) && IdsDansLeCompte(ids, compte);
}

bool IdsDansLeCompte(const QMap<int, QString>& ids, int compte) {
    // An empty list fits only an empty mailbox or a count not asked (-1).
    if (ids.isEmpty()) return compte <= 0;
    // QMap keys are sorted, so the first and last keys bound every number.
    return ids.firstKey() >= 1 && (compte < 0 || ids.lastKey() <= compte);
}

void SessionPop3::setFabriqueFlux(FabriqueFlux fabrique) {
    s_fabrique = std::move(fabrique);
}

SessionPop3::SessionPop3(QObject* parent) : QObject(parent) {}

SessionPop3::~SessionPop3() {
    Lacher();
}

platform::Pop3Socket* SessionPop3::TCPSocketPop3() {
    if (m_socket == nullptr) {
        // Made when first needed: a session that never connects loads no TLS.
        platform::Pop3Flux* flux = s_fabrique ? s_fabrique() : nullptr;
        m_socket = flux ? new platform::Pop3Socket(flux, this) : new platform::Pop3Socket(this);
        m_socket->setObjectName(QStringLiteral("TCPSocketPop3"));
    }
    return m_socket;
}

void SessionPop3::Lacher() {
    if (m_socket == nullptr) return;
    m_socket->Close();
    // Dropping every signal connection keeps this socket's late events from reaching the next
    // session.
    m_socket->disconnect();
}

} // namespace qm::fetch
