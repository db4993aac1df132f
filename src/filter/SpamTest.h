#pragma once
// The spam test: the verdict of one listed message from the two word lists and the recipient check.

#include "store/MainState.h"
#include "store/MessageRecord.h"

#include <QColor>
#include <QString>
#include <memory>
#include <optional>

namespace qm::filter {

// What the source pane shows of a message: nothing, the summary (with the plain body, or the HTML one
// when it has no plain one), the summary with the HTML body, the message source, or the raw source.
enum class Vue { Aucune, Resume, ResumeHtml, Source, SourceBrute };

// The view asked by the keys held on a click: Alt the source, Alt+Ctrl the raw source, Ctrl alone the
// summary with the HTML body, none the summary.
Vue VueDeTouches(bool alt, bool ctrl);

// The colour a mark of the source pane is drawn in.
QColor couleurMarque(MainState::Mark::Genre genre);

// The text the test reads for a row for a view other than Aucune (which gives the summary). Recipients
// of that form go to *to and *cc.
QString TexteMessage(const MainState& state, int row, Vue vue, QString* to = nullptr, QString* cc = nullptr);

// The verdict of a row. It is always worked out from the summary with the plain body, whatever keys the
// user holds: the view only chooses what the source pane shows (Aucune: the pane is left alone). Shown,
// the text has "\n" line ends and its marks (SourceMarks) are, word index by word index, every
// occurrence of block word i then of let-pass word i that the pane shows (some of it within the bounds
// of Fncts::BornerTexte); then, when the recipient check runs (verifDest), the account's first address
// found in To, else in Cc, else the whole To value as missing. The caret (SourceCurseur) goes where the
// last word mark comes into sight, to 0 when the check runs. None for a row outside the list.
std::optional<Verdict> isSpam(MainState& state, int row, Vue vue, bool verifDest);
// The pane's half of isSpam alone: the row shown in that view, as isSpam shows it. Nothing for Aucune or a
// row outside the list. Without dessiner, the pane's text, marks and caret are set in the state but the
// window is not told: the caller has it drawn (Ui().SourceChanged()) when it sees fit.
void MontrerDansPanneau(MainState& state, int row, Vue vue, bool verifDest, bool dessiner = true);
// Empties the pane's text and marks in the state (the window is not told). A stranger's megabytes are let
// go on the pool: giving their memory back holds the window as long as reading them.
void ViderPanneau(MainState& state);

// The pane's half of isSpam to work out off the interface thread, for a message of megabytes. Made on it, it
// takes what the pane reads of the state (the summary's frame, the word lists, the account's addresses) and
// a copy of the record; called, it reads nothing else, so it runs on the pool. Montrer then sets the pane's
// text, marks and caret as MontrerDansPanneau (without drawing) sets them. None when the frame cannot be
// read with the record: MontrerDansPanneau, on the interface thread, then shows it. Copies share it.
class PanneauAFaire {
public:
    struct Panneau {
        QString texte;
        QList<MainState::Mark> marks;
        qsizetype curseur = 0;
        // What the pane draws of the text: finding its lines holds the window as long as the text is.
        std::shared_ptr<const Fncts::TexteBorne> borne;
    };
    PanneauAFaire(const MainState& state, const MessageRecord& message, Vue vue, bool verifDest);
    std::optional<Panneau> operator()() const;
    static void Montrer(MainState& state, Panneau p);

private:
    struct Donnees;
    std::shared_ptr<const Donnees> m_d;
};

// The test's verdict of a record, listed or not, from its summary as it reads now (the date's form and
// the labels of now, not those of its listing), the word lists, its account and the recipient check.
Verdict VerdictDe(const MainState& state, const MessageRecord& message, bool verifDest);

// A record's verdict to work out off the interface thread. Made on it, it takes what the test reads of the
// state (the lists' matcher, the account's addresses, the summary's frame as isSpam reads it, or as
// VerdictDe does with Resume::Maintenant) and a copy of the record; called, it reads nothing else, so it
// runs on the pool, and gives the verdict isSpam (or VerdictDe) gave when it was made. Copies share it.
class VerdictAFaire {
public:
    enum class Resume { DeLaFiche, Maintenant };
    VerdictAFaire(const MainState& state, const MessageRecord& message, bool verifDest,
                  Resume resume = Resume::DeLaFiche);
    Verdict operator()() const;
    // Whether the state still judges as when it was made: the same lists, check and account's addresses.
    bool aJour(const MainState& state, bool verifDest) const;

private:
    struct Donnees;
    std::shared_ptr<const Donnees> m_d;
};

// Whether the test can tell the two texts apart: they are the same to it only when they are equal unit by
// unit under both its letter-case rules, the word search's folding and the recipient check's lowering
// ("ſ" folds to "s" but does not lower to it).
bool MemeTexte(QStringView a, QStringView b);

// An unfolded header of a message source, "To:" and "to :" alike; empty when it has none.
QString ValeurEnTete(const QString& source, const QString& name);

// The text with every CR LF and lone CR made LF, as a plain-text view holds it.
QString FinsDeLigneLF(const QString& text);

} // namespace qm::filter
