#pragma once
// One POP3 session: its socket, its error state and its flags. A new one is made for each session, so a
// session talks through a socket that served no earlier one and starts with no error and no flag left
// over; the last one is kept after its close, for what its QUIT became, until the next one opens.
// The fetch body (Releve) drives it; the connection window only shows that a session is under way.

#include "platform/Pop3Socket.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qm::platform {
class EmailMessage;
}

namespace qm::fetch {

// Whether a server's id list can tell its messages apart across sessions. Ids that repeat, or that are
// the message numbers themselves, move with the numbers when another client deletes: such a list proves
// nothing, and its server is treated as one that gives no ids. So is a list that numbers a message the
// session's count (-1: not asked) does not hold, or an empty one for a mailbox that holds messages.
bool IdsProbants(const QMap<int, QString>& ids, int compte);
// Whether every number of the list is a message of a session of that count (-1: not asked), and an empty
// list comes from an empty mailbox.
bool IdsDansLeCompte(const QMap<int, QString>& ids, int compte);

class SessionPop3 : public QObject {
    Q_OBJECT
public:
    // The stream each new socket is made over; empty: the real TLS stream. Tests give a scripted one.
    using FabriqueFlux = std::function<platform::Pop3Flux*()>;
    static void setFabriqueFlux(FabriqueFlux fabrique);

    explicit SessionPop3(QObject* parent = nullptr);
    ~SessionPop3() override;

    // The session's socket, made on first use.
    platform::Pop3Socket* TCPSocketPop3();
    // Closes the socket and cuts it off, so no event of it reaches a later session.
    void Lacher();

    // The error the report gives, and whether that report must resume the paused worker.
    int CodeErrNo = 0;
    QString TexteErrMess;
    bool DrapRelanceThread = false;

    // The link is up.
    bool Connecte = false;
    bool ConnectEnCours = false;
    bool DeconnectEnCours = false;
    // A command's answer is awaited.
    bool ReceptEnCours = false;
    // A fetch's TOP answer is being turned into a row.
    bool TLRetrievEnCours = false;
    // UIDL asked after the count.
    bool AttenteUidl = false;
    // The ids the server gave, and whether it gave its list at all (a server that refuses UIDL gives none).
    QMap<int, QString> UidlsSession;
    bool UidlsRecus = false;
    // With ids and without, the fetch and the purge ask every message's size (LIST) once; the sizes the
    // server gave, by number (none when it refused the list, or gave one that cannot be read or is in doubt).
    bool AttenteListe = false;
    QMap<int, qint64> TaillesSession;
    // A purge's LIST n, for a message the list gave no size of: awaited, and the size it gave (-1: none).
    bool AttenteTaille = false;
    qint64 TailleMesuree = -1;
    // The count the server gave (-1: not asked).
    int NbMessagesSession = -1;
    // The body lines the last TOP asked: its answer is cut there (-1: no TOP asked).
    int LignesTop = -1;
    // A purge's re-read: the text read again, cut to the lines asked, and the number its answer came for;
    // parsed by the worker, not by the event.
    std::optional<QByteArray> Relue;
    int NumeroRelu = 0;
    // The numbers whose DELE the server acknowledged.
    QList<int> Supprimes;
    // What the QUIT became, read as the session closed.
    platform::Pop3Socket::IssueQuit IssueQuit = platform::Pop3Socket::IssueQuit::NonEnvoye;

private:
    platform::Pop3Socket* m_socket = nullptr;
    static inline FabriqueFlux s_fabrique;
};

} // namespace qm::fetch
