#pragma once
// The one rule that decides whether a listed message may be deleted: the server, read again just before
// DELE, must still hold under the number listed the very message the user saw marked. POP3 numbers hold
// only within one session, and other mail clients delete and add mail between the fetch and the purge,
// so the number alone proves nothing. No window, no socket: a pure function of what was read.

#include "store/MessageRecord.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

namespace qm {
namespace platform {
class EmailMessage;
}
} // namespace qm

namespace qm::purge {

// What the check found: the message is confirmed, or the first reason it is not.
enum class Reverif {
    Confirme,
    AutreCompte,        // the row's record is missing or belongs to another account
    NonMarque,          // the record's verdict is not spam
    FicheDeplacee,      // the row does not show the record of its place (list not in fetch order)
    HorsRang,           // the server number listed is not the message's place in the account's rows
    SansReponse,        // no answer to the re-read was taken
    NumeroRepondu,      // the answer came for another number than the one asked (the guard is on)
    Expediteur,         // another sender (its name or address)
    Objet,              // another subject
    Destinataires,      // another To or Cc
    UidlManquant,       // an id was seen at fetch, but this session gives none for that number
    UidlDifferent,      // this session gives another id for that number
    SansUidlIncertain,  // no id for this message although the server gives ids: nothing can prove it
    MessageIdDifferent, // the Message-ID differs, or only one of the two has one (with ids too)
    CorpsDifferent,     // a body line the fetch read differs, or is missing (with ids: no Message-ID)
    TexteDifferent,     // no ids at all: another header line, or another size, than the fetch read
    // The size, where it is the proof (no ids):
    TailleInconnue,   // the fetch knew no size of the message
    TailleManquante,  // the server gave a size at fetch, but none in this session
    TailleDifferente, // the server gives another size than at fetch
    VerdictDifferent, // the spam test gives the message read again another verdict than the listed one
};

// The reason's name, for messages and tests.
QString nomReverif(Reverif raison);

struct Reverification {
    const MessageRecord* fiche = nullptr;          // the record on the row, as the fetch built it
    quint64 compteId = 0;                          // the account being purged
    int ligne = 0;                                 // the row, from 0
    int rang = 0;                                  // its place in the account's rows, from 1
    int repondu = 0;                               // the number the re-read answer came for
    const platform::EmailMessage* relue = nullptr; // the re-read header and first lines; null: none
    // The listed message with every value held (EmailMessage::full); null: worked out from the record.
    const platform::EmailMessage* listee = nullptr;
    // The same made into a record as the fetch makes one, from as many body lines as the fetch read.
    const MessageRecord* ficheRelue = nullptr;
    // The spam test with the word lists, the accounts and the recipient check of now; without it, no
    // message is confirmed.
    std::function<Verdict(const MessageRecord&)> juger;
    const QMap<int, QString>* uidlsSession = nullptr; // this session's id list; null when refused
    qint64 tailleSession = -1;                        // the size this session's LIST gave; -1: none
    bool uidlsAuReleve = false;                       // the fetch's id list of the account held ids
    bool pasSuppSiIdDiff = true;                      // "Ne pas supprimer message si ID ≠"
};

// The whole check: Identite, then the verdict read back (memeVerdict).
Reverif Reverifier(const Reverification& r);
// All but the verdict: IdentiteTextes, then IdentiteMarques. The purge runs each, and the spam test on
// each side, in steps of its own.
Reverif Identite(const Reverification& r);
// The row, the answer, and what the list showed: the sender's address and the decoded texts.
Reverif IdentiteTextes(const Reverification& r);
// Once the texts agree: the id and the message's own marks, or without ids its content and size.
Reverif IdentiteMarques(const Reverification& r);

// The body lines of a message text as the POP3 client hands it (CR LF line ends): what follows the first
// empty line, each line without its end.
QList<QByteArray> lignesCorps(const QByteArray& texte);

// The lines a re-read of the record's message asks, as many as its fetch asked: the message is known
// again by all the fetch read of it, and judged again from as much (both cut by fetch::couperCorps).
int lignesARelire(const MessageRecord& fiche);

// A message's Message-ID, empty when it has none or one that names nothing ("<>", only blanks).
QString messageId(const platform::EmailMessage& m);

// Whether the server's size of the record's message is part of its proof: only without ids. With ids the
// size is no proof: mbox servers write lines into each message after the session that first saw it, so
// its size changes between the fetch and the purge.
bool parSaTaille(const MessageRecord& fiche);

// What the verdict read and the list showed: the sender (name and address), the subject, To and Cc, as
// decoded text, letter case aside as the spam test sets it aside; Confirme or the first difference.
Reverif memesTextes(const EntetesJugees& listee, const EntetesJugees& relue);

// With ids, once the id agrees: the Message-ID the fetch read, or for a message without one, none now
// and the body lines the fetch read; Confirme or the difference.
Reverif memesMarques(const platform::EmailMessage& listee, const platform::EmailMessage& relue);

// Without ids: whether relue is the message the fetch read as listee: its Message-ID, every body line, then
// the whole text, its size with it, byte for byte; Confirme or the first difference.
Reverif memeContenu(const platform::EmailMessage& listee, const platform::EmailMessage& relue);

// Whether the server's size of the message in this session (-1: none told) is the one it gave at fetch
// (-1: none told); a size unknown either time proves nothing.
Reverif memeTaille(qint64 auReleve, qint64 session);

// Last, on every path: the test gives both records the same verdict (a verdict the user set by hand is
// not the test's, and stands).
Reverif memeVerdict(const MessageRecord& listee, const MessageRecord& relue,
                    const std::function<Verdict(const MessageRecord&)>& juger);

} // namespace qm::purge
