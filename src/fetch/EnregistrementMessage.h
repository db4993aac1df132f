#pragma once
// A fetched message's record, worked out once from its TOP answer so that the list, the spam test, the
// history and the reply never decode raw mail again; and its entry into the message list with its verdict.

#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "filter/SpamTest.h"
#include "platform/Calcul.h"
#include "platform/EmailMessage.h"
#include "store/MessageRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qm {
class MainState;
}

namespace qm::fetch {

// What the program holds that the decoding reads: the encodings list, the character table and the main
// state's date tables. Only read; all three must outlive the call.
struct ContexteMessage {
    const QList<decode::Encodage>& EncodFich;
    const decode::CodeTable& Codes;
    const MainState& Etat;
};

// The tables alone, for work done off the interface thread (each thread with its own copies).
struct TablesMessage {
    const QList<decode::Encodage>& EncodFich;
    const decode::CodeTable& Codes;
};

// The sender, subject, To and Cc of a message as its record holds them: the From and Subject values with
// their encoded words decoded (the subject is Localisation::Txt_AucunObj when empty), the To and Cc values
// unfolded, whatever their letter case, decoded as the sender.
EntetesJugees DecoderEntetes(const platform::EmailMessage& m, const QList<decode::Encodage>& encodFich,
                             const decode::CodeTable& codes);

// The record of one TOP answer (the bytes as the POP3 client gives them): idServeur is the message's
// number on its server, compteId its account's identity, nbLignChargees the body lines asked for.
// - De, Objet, EmailDestA, EmailDestCC: DecoderEntetes.
// - EmailPText, EmailTHtml: the first plain and HTML bodies, read in their own charset, their own
//   transfer encoding undone; then a plain body that was not base64 loses simple tags and encoded-word
//   prefixes and has its codes turned into characters (quoted-printable codes only when the part was
//   not already quoted-printable); an HTML body becomes one text without markup and entities. LF line
//   ends. A base64 part elsewhere in the message (an attachment) plays no part in it.
// - EmailTaille: the message's size, cut when its body has at least nbLignChargees lines (the server
//   may have cut it there).
// - EmailPJ: the attachments' names (see NomsPiecesJointes).
// - EmailDate: Date_fd of the Date value; the fallback date without one.
// Never throws: should the work fail, the record still comes back, with the server number, the
// account and the fallback date, its texts empty.
MessageRecord CreerTabEmail(const QByteArray& reponseTop, int idServeur, quint64 compteId, int nbLignChargees,
                            const ContexteMessage& ctx);
// The same from the answer already parsed (the purge parses what it reads again once, for all it does).
MessageRecord CreerTabEmail(const platform::EmailMessage& m, int idServeur, quint64 compteId,
                            int nbLignChargees, const ContexteMessage& ctx);

// CreerTabEmail in two halves, for an answer of megabytes: PreparerFiche reads nothing but its arguments, so
// that it runs on the pool (with its own copies of the tables); AchieverFiche adds what the program's state
// says (the date as read with its tables, the text for no subject), on the interface thread. Together they
// give the record CreerTabEmail gives.
struct FicheSansEtat {
    MessageRecord fiche;
    std::optional<QString> date; // the Date value; none when the message could not be read
};
FicheSansEtat PreparerFiche(const QByteArray& reponseTop, int idServeur, quint64 compteId, int nbLignChargees,
                            const TablesMessage& tables);
MessageRecord AchieverFiche(FicheSansEtat f, const MainState& etat);
// PreparerFiche of a message already parsed (the purge's copy read back), with the texts of autre taken where
// its header is the same (FicheParEtapes::EntetesDe); the record does not say whether its Message-ID is real.
FicheSansEtat PreparerFiche(const platform::EmailMessage& m, int idServeur, quint64 compteId,
                            int nbLignChargees, const TablesMessage& tables,
                            const platform::EmailMessage* autre = nullptr,
                            const EntetesJugees* entetes = nullptr);

// The body lines a TOP asks of each message: the count the user set, at least 20.
int LignesTop(int nbLignChargees);

// Where the first empty line of a text with CR LF line ends starts (its "\r\n\r\n"), or -1.
qsizetype FinEnTete(QByteArrayView texte);

// A TOP answer as a server that obeys TOP with k body lines gives it: cut after its first k body lines.
// A text without an empty line is all header and stays whole, as does any text for a negative k (no
// count asked). The fetch cuts what it lists by it, and
// the purge what it reads again, so that both judge the same text whatever a server sends past the lines
// asked. The text is the POP3 client's, CR LF line ends.
QByteArray couperCorps(const QByteArray& texte, int k);

// CreerTabEmail in steps (the header's texts, the message written back, each body, the rest), so that a
// caller on the interface thread can give way between them: no step holds the window long, whatever the
// message. Header texts of megabytes are decoded off the interface thread while the other steps run; the
// last step waits for them a moment at a time, and is done again until they have come. The message and
// the context must outlive it (not the work off the thread, which holds copies); the record is the one
// CreerTabEmail makes.
class FicheParEtapes {
public:
    FicheParEtapes(const platform::EmailMessage& m, int idServeur, quint64 compteId, int nbLignChargees,
                   const ContexteMessage& ctx);
    // Without the program's state, for work off the interface thread: the record has no date and keeps an
    // empty subject empty; Date() gives the value to read the date from.
    FicheParEtapes(const platform::EmailMessage& m, int idServeur, quint64 compteId, int nbLignChargees,
                   const TablesMessage& tables);
    // Where the message's From, Subject, To and Cc are, byte for byte, those of autre, whose texts were
    // decoded as entetes: those texts are taken rather than decoded again (the same record comes out).
    void EntetesDe(const platform::EmailMessage& autre, const EntetesJugees& entetes);
    // Does the next step; false once the record is made (none was left to do).
    bool Etape();
    const MessageRecord& Fiche() const { return m_fiche; }
    // Made without the state: the Date value once the record is made; none when the message was not read.
    const std::optional<QString>& Date() const { return m_date; }

private:
    void prendreEntetes(EntetesJugees entetes);

    const platform::EmailMessage& m_m;
    TablesMessage m_ctx;
    const MainState* m_etat = nullptr; // none: off the interface thread
    std::optional<QString> m_date;
    MessageRecord m_fiche; // what a message that cannot be read gives, until the record is whole
    MessageRecord m_e;     // the values so far
    std::optional<EntetesJugees> m_entetes;
    std::unique_ptr<platform::Calcul<EntetesJugees>> m_entetesDecodees; // under way off the thread
    QByteArray m_source;                                                // the message written back
    int m_etape = 0;                                                    // the next step; -1: done
};

// Lists a record the way a fetch does: the row is added, the spam test gives its verdict (decision and
// test alike; vue chooses only what the source pane shows), the status dot takes that verdict and the
// spam label and its help tag show the new counts. Returns the new row. Should the test fail, nothing
// stays listed, the user gets the internal-error report, and -1 comes back. A verdict given (worked out
// off the interface thread, by the state of now) is taken as the test's: the pane alone is then shown.
int ListerMessage(MainState& state, MessageRecord record, filter::Vue vue, bool verifDest,
                  std::optional<Verdict> verdictFait = std::nullopt);

// Lines of a message's body (what follows the first empty line) in a text with CR LF, LF or CR line
// ends; 0 when there is no empty line. A last line without its line end counts.
int NbLignesCorps(const QByteArray& texte);

// Attachment names, one per attachment: a name without one is its MIME type; line ends in a name are
// dropped and a ", " inside it becomes ",", so that the names, joined by ", " on one line, still read
// as that many.
QStringList NomsPiecesJointes(const QList<platform::EmailAttachment>& pieces);

} // namespace qm::fetch
