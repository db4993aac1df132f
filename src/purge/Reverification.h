#pragma once
// The one rule that decides whether a listed message may be deleted: the server, read again just before
// DELE, must still hold under the number listed the very message the user saw marked. POP3 numbers hold
// only within one session, and other mail clients delete and add mail between the fetch and the purge,
// so the number alone proves nothing. A server may also write its own header lines (status, ids) into a
// stored message: those must never keep it, nor change its verdict. No window, no socket: a pure
// function of what was read, worked in steps so that a caller on the interface thread can give way.

#include "fetch/EnregistrementMessage.h"
#include "fetch/SessionPurge.h"
#include "filter/SpamTest.h"
#include "platform/Calcul.h"
#include "store/MessageRecord.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qm {
namespace platform {
class EmailMessage;
}
} // namespace qm

namespace qm::purge {

// What the check found: the message is confirmed, or the first reason it is not.
enum class Reverif {
    Confirme,
    AutreCompte,        // the row's record is missing, belongs to another account, or was replaced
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
    MessageIdDifferent, // the Message-ID differs, or only one of the two has one
    CorpsDifferent,     // a body line the fetch read differs, or is missing
    // The body's size (the server's size less the header block read), part of the proof without ids, and
    // with ids for a message without a Message-ID:
    TailleInconnue,   // the fetch knew no size of the message
    TailleManquante,  // this session gives no size of it
    TailleDifferente, // the body's size differs from the one at fetch
    VerdictDifferent, // the spam test gives the message read again another verdict than the listed one
};

// The reason's name, for messages and tests.
QString nomReverif(Reverif raison);

// What the check is for.
enum class But {
    // The message marked on the row is to be deleted: it must still be marked, to the end of the check,
    // and the spam test must judge it read back as it judges the listed one.
    Suppression,
    // After a session whose end is unknown: whether a message the fetch listed, not deleted, still stands
    // where it must (its number moved down by the deletions before it).
    Presence,
};

struct Reverification {
    But but = But::Suppression;
    // The record the row shows now. It is read as the check starts and again as it ends: the steps give
    // way, and meanwhile the user may mark the row otherwise or the list may be emptied.
    std::function<const MessageRecord*()> ficheDeLaLigne;
    quint64 compteId = 0;   // the account being purged
    int ligne = 0;          // the row, from 0
    int rang = 0;           // its place in the account's rows, from 1: the number the fetch listed it under
    int demande = 0;        // the number asked in this session
    fetch::Relecture relue; // the header and first lines read again; no message: no answer taken
    // What the re-read is made into a record with, as the fetch makes one; without it, nothing is
    // confirmed. Must outlive the check.
    const fetch::ContexteMessage* contexte = nullptr;
    // The spam test with the word lists, the accounts and the recipient check of now; without it, no
    // message is deleted.
    std::function<Verdict(const MessageRecord&)> juger;
    // The same test, for a message of megabytes, worked out on the pool: what it reads of the state is
    // taken when this is called. Without it, such a message is judged in the step, as any other.
    std::function<filter::VerdictAFaire(const MessageRecord&)> jugerAuCalcul;
    std::optional<QMap<int, QString>> uidlsSession; // this session's id list; none when refused
    qint64 tailleSession = -1;                      // its size in this session (LIST, or LIST n); -1: none
    bool uidlsAuReleve = false;                     // the fetch's id list of the account held ids
    bool pasSuppSiIdDiff = true;                    // "Ne pas supprimer message si ID ≠"
};

// The check in steps, each of which holds the caller once: the record's own checks, the listed message
// read whole, the re-read made into a record (in the fetch's own steps), the texts, the marks, the test
// on each side, and last the row as it stands then.
class ReverifParEtapes {
public:
    explicit ReverifParEtapes(Reverification r);
    ReverifParEtapes(const ReverifParEtapes&) = delete;
    ReverifParEtapes& operator=(const ReverifParEtapes&) = delete;
    ~ReverifParEtapes();
    // Does the next step; false once the outcome is known.
    bool Etape();
    Reverif Resultat() const { return m_resultat; }

private:
    Reverif premiere();
    Reverif finale() const;

public:
    struct Comparaison;

private:
    Reverification m_r;
    std::optional<MessageRecord> m_fiche; // the record as the check found it
    std::optional<platform::EmailMessage> m_listee;
    // Both sides' Message-IDs as compared (see messageId).
    QString m_idListee;
    QString m_idRelue;
    // What is read of the two messages off the interface thread when either is of megabytes: the listed
    // message again and its Message-ID (when it is the long one), the copy's Message-ID.
    struct Lecture {
        std::optional<platform::EmailMessage> listee;
        QString idListee;
        QString idRelue;
    };
    std::unique_ptr<platform::Calcul<Lecture>> m_lecture;
    std::optional<fetch::FicheParEtapes> m_etapes;
    // The copy read back of megabytes made into its record off the interface thread.
    std::unique_ptr<platform::Calcul<fetch::FicheSansEtat>> m_ficheAuCalcul;
    // The texts and the marks of messages of megabytes compared on the pool.
    std::unique_ptr<platform::Calcul<Reverif>> m_comparaison;
    MessageRecord m_ficheRelue;
    std::optional<Verdict> m_avant;
    std::optional<Verdict> m_maintenant;
    // Both judged on the pool, for a message of megabytes.
    std::unique_ptr<platform::Calcul<Verdict>> m_jugeAvant;
    std::unique_ptr<platform::Calcul<Verdict>> m_jugeMaintenant;
    int m_etape = 0;
    Reverif m_resultat = Reverif::SansReponse;
};

// The whole check at once.
Reverif Reverifier(const Reverification& r);

// The body lines of a message text as the POP3 client hands it (CR LF line ends): what follows the first
// empty line, each line without its end.
QList<QByteArray> lignesCorps(const QByteArray& texte);

// The lines a re-read of the record's message asks, as many as its fetch asked: the message is known
// again by all the fetch read of it, and judged again from as much (both cut by fetch::couperCorps).
int lignesARelire(const MessageRecord& fiche);

// A message's Message-ID as written, empty when it has none or one that does not read as one message id
// ("<>", "<> (none)", "(abc", "a@b"; see platform::idNomme).
QString messageId(const platform::EmailMessage& m);

} // namespace qm::purge
