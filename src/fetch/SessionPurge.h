#pragma once
// What a purge asks of the POP3 session, and all it may: open an account's session, read a message
// again, ask its size, delete one, ask the count, close. Each command's wait is the session's own,
// bounded by its watchdog; the purge never touches the socket or the session's flags.

#include "fetch/EnregistrementMessage.h"
#include "platform/Pop3Socket.h"
#include "store/MessageRecord.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace qm::platform {
class EmailMessage;
}

namespace qm::fetch {

// Whether a numbered list a server gave (ids, sizes) covers its whole mailbox: every number from 1 to the
// list's size, and as many as the session's count when that is known (-1: not asked).
template <class T> bool ListeEntiere(const QMap<int, T>& liste, int compte) {
    if (liste.isEmpty()) return compte <= 0;
    return liste.firstKey() == 1 && liste.lastKey() == liste.size() && (compte < 0 || liste.size() == compte);
}

// A message read again: the header and first lines, cut to the lines asked, and the number the answer
// came for; no message when no answer was taken.
struct Relecture {
    std::shared_ptr<const platform::EmailMessage> message;
    int numero = 0;
};

class SessionPurge {
public:
    virtual ~SessionPurge() = default;

    // Opens the session of account cpte (its index); EnLigne() then says whether it is up.
    virtual QCoro::Task<> OuvrirSession(int cpte) = 0;
    // QUIT, and the wait for the server to close; what the QUIT became is then IssueFermeture().
    virtual QCoro::Task<> FermerSession() = 0;
    // The walk over the accounts is over.
    virtual void FinComptes() = 0;
    // TOP numero with that many lines; attente: how long to let the server answer before the watchdog.
    virtual QCoro::Task<Relecture> Relire(int numero, int lignes, int attente) = 0;
    // DELE numero; the acknowledged numbers are in Acquittees().
    virtual QCoro::Task<> Supprimer(int numero) = 0;
    // STAT: the count, or -1 when none was told.
    virtual QCoro::Task<int> Compter() = 0;
    // The message's size in bytes: the one this session's size list gave, else its own LIST numero;
    // -1 when none was told (a refusal or an unreadable answer ends no session).
    virtual QCoro::Task<qint64> Mesurer(int numero) = 0;

    // The link is up.
    virtual bool EnLigne() const = 0;
    // A closing is under way.
    virtual bool FermetureEnCours() const = 0;
    // Ticks of the server's last sign.
    virtual qint64 DerniereActivite() const = 0;
    // The ids this session's server gave; null when it gave no list.
    virtual const QMap<int, QString>* IdsSession() const = 0;
    // The fetch's id list of that account held ids.
    virtual bool IdsAuReleve(quint64 compteId) const = 0;
    // The numbers whose DELE the server acknowledged in the last session.
    virtual QList<int> Acquittees() const = 0;
    // What the last closed session's QUIT became.
    virtual platform::Pop3Socket::IssueQuit IssueFermeture() const = 0;
    // A re-read answered under another number than the one asked is not confirmed.
    virtual bool GardeNumero() const = 0;
    // What a TOP answer is decoded with when the fetch makes it a record (CreerTabEmail): the same tables
    // serve a message read again.
    virtual ContexteMessage Contexte() const = 0;
    // The recipient check the fetch judges by is on.
    virtual bool VerifDestinataires() const = 0;
};

} // namespace qm::fetch
