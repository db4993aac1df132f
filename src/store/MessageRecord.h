#pragma once
// One listed message of the current fetch: what the fetch read and worked out once, and the verdicts.
// The message list is a view of these records; nothing else holds a copy.

#include "store/TexteCompact.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qm::platform {
class EmailMessage;
} // namespace qm::platform

namespace qm {

// A message's verdict; the numbers are those of the status dot.
enum class Verdict : int { Spam = 0, Inco = 1, Connu = 2 };

// "spam", "inco", "connu": the texts of the decision and test columns.
QString TexteVerdict(Verdict verdict);
// The verdict of such a text; none for any other.
std::optional<Verdict> VerdictDeTexte(const QString& text);

// A message's size in bytes, and whether the server may have cut it (TOP gave as many body lines as were
// asked for).
struct TailleMessage {
    qint64 Octets = 0;
    bool Coupe = false;
    bool operator==(const TailleMessage&) const = default;
};

// A size as the list shows it: digits in groups of three from the right, split by one blank
// ("1 234 567"), behind a ">" when cut.
QString TexteTaille(qint64 octets, bool coupe);
inline QString TexteTaille(TailleMessage taille) {
    return TexteTaille(taille.Octets, taille.Coupe);
}

// Attachment names as the summary and the history show them: joined by ", ".
QString TextePJ(const QStringList& noms);

// What the verdict reads of a message's header and the list shows of it, each decoded: the sender (name
// and address), the subject, To and Cc.
struct EntetesJugees {
    QString De;
    QString Objet;
    QString DestA;
    QString DestCC;
};

struct MessageRecord {
    int No = 0;                       // number in this fetch, from 1, given when it is listed
    int ID = 0;                       // number of the message on its server
    quint64 CompteId = 0;             // identity of its account (AccountRecord::Id)
    QString De;                       // sender, decoded
    QString Objet;                    // subject, decoded
    Verdict Decision = Verdict::Inco; // what the purge acts on; the user may change it
    Verdict Test = Verdict::Inco;     // the last spam-test result

    // Headers and first lines as TOP gave them, kept as their bytes: the source panes and the purge's
    // re-check read them again when they need them.
    std::shared_ptr<const platform::EmailMessage> EmailNo;
    // Kept compact: a body in UTF-16 beside the message's own bytes would cost twice those bytes.
    TexteCompact EmailTHtml;   // decoded HTML body
    TexteCompact EmailPText;   // decoded plain-text body
    QString EmailDestA;        // To header
    QString EmailDestCC;       // Cc header
    TailleMessage EmailTaille; // size, and whether TOP cut the message
    QStringList EmailPJ;       // attachment names, in the message's order
    QDateTime EmailDate;       // from the Date header; sorts the date column
    QString Uidl; // the server's unique id seen at fetch (empty when it offers none); checked before DELE
    // The summary's lines ("\n" ends) as listed, the sender, recipients and subject left out
    // (TrameResume): the spam test reads them, these fields in their places, before the body.
    QString Resume;
    // The message's size in bytes as the server's LIST gave it at fetch (-1: unknown): the purge's check of
    // a message read in part sees the rest through it.
    qint64 TailleServeur = -1;
    // The message carries a Message-ID that names something (see platform::idNomme): with ids, the purge
    // knows it by that and needs no size of it.
    bool IdMessageReel = false;
    // The body lines the fetch's TOP asked for the message (0: not fetched), which also mark its size as
    // cut: a message read again is read and made into a record by the same measure.
    int NbLignChargees = 0;

    EntetesJugees Entetes() const { return {De, Objet, EmailDestA, EmailDestCC}; }
};

} // namespace qm
