#pragma once
// The main window's state for the life of the process: the accounts, the messages of the current fetch
// (one record each, in the list model), the counters worked out from them, the run flags, the word lists,
// the date tables and a few values of the window's own interface. The main window owns one; every part
// of the program reads and writes it on the interface thread, so nothing here is locked.

#include "store/AccountRecord.h"
#include "store/MessageListModel.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>

namespace qm {

namespace Fncts {
struct TexteBorne;
}

// What the state's operations ask of the windows. The main window installs its own; without one,
// nothing is shown but the internal-error reports.
class InterfaceHooks {
public:
    virtual ~InterfaceHooks() = default;
    virtual void RefreshPtitRond() {}
    virtual void EnableMenuBoutons() {}
    virtual void SetPurgeEnabled(bool) {}
    // The source pane's text changed (TxtAreaSource); marks are the found words, when shown.
    virtual void SourceChanged() {}
    virtual void RefreshCpteMess(int /*account*/, int /*count*/) {}
    // The counts of the fetch-details window's spam label and its help tag.
    virtual void AfficherNbSpam(int /*spam*/, int /*inconnus*/, int /*connus*/) {}
    // An internal-consistency report for the user; a running worker has it shown by the interface.
    virtual void MessageInterne(const QString& text);
    // The message-count windows are shown (their toggle is on).
    virtual bool CountWindowsShown() const { return false; }
};

class MainState {
public:
    MainState();
    MainState(const MainState&) = delete;
    MainState& operator=(const MainState&) = delete;

    Accounts Comptes;

    // The messages of the current fetch, one record each.
    MessageListModel Liste;

    // Counters, from the records.
    int NbTousMess() const { return Liste.rowCount(); }
    int NbSpam() const { return Liste.count(Verdict::Spam); }
    int NbInconnu() const { return Liste.count(Verdict::Inco); }
    int NbConnu() const { return Liste.count(Verdict::Connu); }
    int NbTsMessMem = 0; // messages remembered from the last fetch of the included accounts

    // The two word lists, lower case, in the order they are tried.
    QStringList MotsBloquer;
    QStringList MotsPasser;
    // Word-list files that could not be read at start: their lists stay empty and unsaved, and no purge
    // runs on verdicts drawn without them.
    QStringList DicosIllisibles;
    int NbBloquer() const { return int(MotsBloquer.size()); }
    int NbPasser() const { return int(MotsPasser.size()); }

    // A coloured stretch of TxtAreaSource: a found word (which list it comes from) or, when the recipient
    // check runs, the account's address found in To or Cc, or the To value when none is.
    struct Mark {
        enum class Genre { Bloquer, Passer, DestTrouve, DestAbsent };
        qsizetype pos = 0;
        qsizetype len = 0;
        Genre genre = Genre::Bloquer;
    };
    // The shown message's text: plain text, "\n" line ends, never read as HTML.
    QString TxtAreaSource;
    // In display order: where two overlap, the later one is drawn over the earlier.
    QList<Mark> SourceMarks;
    // The caret's place once the text is shown: the start of the last word mark; 0 when there is none or
    // when the recipient check ran (its mark may be anywhere, the top of the message is what matters).
    qsizetype SourceCurseur = 0;
    // What the pane draws of TxtAreaSource (Fncts::BornerTexte) when it was worked out with it off the
    // interface thread, for a text of megabytes; none: the window works it out.
    std::shared_ptr<const Fncts::TexteBorne> SourceBornee;

    InterfaceHooks* Hooks = nullptr; // the windows' side; null: nothing shown
    InterfaceHooks& Ui();

    // Run state.
    bool BtnReleverMessOn = false; // a fetch run is active
    bool BtnSupprMessOn = false;   // a purge run is active

    // Dates and locale.
    QStringList MoisTexte;    // "Jan".."Dec"
    QStringList MoisNbreT;    // "01".."12"
    QStringList DecHorTexte;  // time-zone abbreviations
    QList<double> DecHorNbre; // their offsets in seconds
    double OrdiGMTdec = 0;    // this computer's offset from UTC in seconds
    QString ShortDateSep;
    QString ShortTimeSep;

    // Values of the window's own interface.
    Verdict PtitRond = Verdict::Spam; // status dot: red, grey or green
    int LBmessSortCol = 1;            // sort applied at the end of a fetch
    bool LBmessSortDirAsc = true;
    int ListSortCol = 1; // the list's current sort, kept when rows change
    bool ListSortAsc = true;
    QStringList SonExt; // sound-file extensions tried in order

    // Opening values of the tables, flags and separators; launch is the program's start.
    void Opening(const QDateTime& launch, const QLocale& locale);

    // Accounts a fetch takes for a fetch-button code: -1 the included ones (every one when none is),
    // any other code code - 3.
    int CpteAreleverPour(int code) const;

    // Body lines to ask with TOP for the line-count field: its leading number, at least 20.
    int LignesAcharger(const QString& field) const;

    // A date for the user: long (the locale's long date, with the time as HH:mm:ss) or short (numeric
    // fields of at least two digits, split at the locale's separators).
    enum class FormeDate { Courte, CourteHeure, Longue, LongueHeure };
    QString Date_ft(const QDateTime& date, FormeDate forme, const QLocale& locale = QLocale()) const;

    // Sorts the list and keeps the sort for later changes.
    void TrierListe(int column, bool ascending);
    // Sorts it again by its current sort.
    void RetrierListe() { TrierListe(ListSortCol, ListSortAsc); }

    // First character of text, from index from on, that is not a digit; fallback when there is none.
    static QString FirstNonDigit(const QString& text, const QString& fallback, qsizetype from = 0);
    // A time in the locale's medium style: with its seconds, without the time zone.
    static QString HeureMoyenne(const QTime& time, const QLocale& locale);
};

} // namespace qm
