#pragma once
// The main window's state for the life of the process: the accounts, the messages of the current fetch
// and their list, the counters, the run and connection flags, the requests the workers hand to the
// interface, the date tables and a few values of the window's own interface. The main window owns one;
// every part of the program reads and writes it on the interface thread, so nothing here is locked.

#include "store/AccountRecord.h"
#include "store/MessageEntry.h"
#include "store/MessageListModel.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

namespace qm {

// What the state's operations ask of the windows. The main window installs its own; without one,
// nothing is shown and the fetch worker counts as not running.
class InterfaceHooks {
public:
    virtual ~InterfaceHooks() = default;
    virtual void RefreshPtitRond() {}
    virtual void EnableMenuBoutons() {}
    virtual void SetPurgeEnabled(bool) {}
    // The source pane's text changed (TxtAreaSource); marks are the found words, when shown.
    virtual void SourceChanged() {}
    virtual void RefreshCpteMess(int /*account*/, int /*count*/) {}
    // The fetch-details window's spam label and its help tag.
    virtual void SetSpamLabel(const QString&) {}
    virtual void SetSpamLabelHelpTag(const QString&) {}
    virtual bool FetchWorkerRunning() const { return false; }
    virtual void PauseFetchWorker() {}
    // The message-count windows are shown (their toggle is on).
    virtual bool CountWindowsShown() const { return false; }
};

// A worker's request for the interface thread to act; the codes belong to run control.
struct MainThreadRequest {
    int ThrNo = 0;
    QString ThrText;
    QString ThrTextB;
};

class MainState {
public:
    MainState();
    MainState(const MainState&) = delete;
    MainState& operator=(const MainState&) = delete;

    Accounts Comptes;

    // Messages of the current fetch: entry i is the row with record number i + 1.
    std::vector<MessageEntry> Messages;
    MessageListModel Liste;

    // Counters.
    int NbTousMess = 0; // rows of the list; 0 also means not counted yet
    int NbSpam = 0;
    int NbInconnu = 0;
    int NbConnu = 0;
    int NoMessage = 0;   // record number of the last listed message; in a purge, the row read again
    int NbTsMessMem = 0; // messages remembered from the last fetch of the included accounts
    int NbBloquer = 0;   // words in the block list
    int NbPasser = 0;    // words in the let-pass list

    // The two word lists, lower case, in the order they are tried; the counts above follow their sizes.
    QStringList MotsBloquer;
    QStringList MotsPasser;

    // A word found in the shown message: its place in TxtAreaSource and which list it comes from.
    struct Mark {
        qsizetype pos = 0;
        qsizetype len = 0;
        bool letPass = false;
    };
    QString TxtAreaSource; // the shown message's text
    QList<Mark> SourceMarks;

    InterfaceHooks* Hooks = nullptr; // the windows' side; null: nothing shown
    InterfaceHooks& Ui();

    // Run state.
    bool BtnReleverMessOn = false; // a fetch run is active
    bool BtnSupprMessOn = false;   // a purge run is active
    bool SupprOn = false;          // the active run is a purge
    bool DrapRelAuto = false;      // the run was started by the automatic-fetch timer
    int CpteArelever = 0;          // -2 every account, -3 the included ones, else one account index
    int CpteActuel = 0;            // account being worked on; -1 once all are done
    bool ArretUrg2 = false;        // a second stop request came: drop the connection without QUIT
    bool ErreurID = false;         // a TOP answer carried another message number than asked
    QStringList TampAlerte;        // purge alerts shown when the run ends

    // POP3 connection state.
    bool Connecte = false;
    bool ConnectEnCours = false;
    bool DeconnectEnCours = false;
    bool ReceptEnCours = false; // an answer to TOP or DELE is awaited
    bool CtrlMail = false;      // the purge's re-read message is the listed one
    int IdMessage = 0;          // server number of the message being fetched or re-read
    int NbLignChargees = 0;     // body lines asked with TOP

    // Requests are queued, not kept in one slot, so a second request never overwrites an unperformed one.
    void PostRequest(MainThreadRequest request);
    // The oldest request not yet taken.
    std::optional<MainThreadRequest> TakeRequest();
    bool HasRequest() const { return !m_requests.empty(); }
    QStringList ThrListBoxM; // copy of cells 0 to 10 of one row, for the purge worker

    // Dates and locale.
    QStringList MoisTexte;    // "Jan".."Dec"
    QStringList MoisNbreT;    // "01".."12"
    QStringList DecHorTexte;  // time-zone abbreviations
    QList<double> DecHorNbre; // their offsets in seconds
    double OrdiGMTdec = 0;    // this computer's offset from UTC in seconds
    QString ShortDateSep;
    QString ShortTimeSep;

    // Values of the window's own interface.
    int PtitRond = 0;      // status dot: 0 red, 1 grey, 2 green
    int LBmessSortCol = 1; // sort applied at the end of a fetch
    bool LBmessSortDirAsc = true;
    int ListSortCol = 1; // the list's current sort, kept when rows change
    bool ListSortAsc = true;
    int SepOrgY = 0;
    int ClicX = 0;
    int ClicY = 0;
    QString DefLargeColListMessages;
    QStringList SonExt; // sound-file extensions tried in order
    bool DrapTimerFVM = false;
    QString TxtLogErr;

    // Opening values of the tables, flags and separators; launch is the program's start.
    void Opening(const QDateTime& launch, const QLocale& locale);

    // Accounts a fetch takes for a fetch-button code: -1 the included ones (every one when none is),
    // any other code code - 3.
    int CpteAreleverPour(int code) const;

    // Body lines to ask with TOP for the line-count field: its leading number, at least 20.
    int LignesAcharger(const QString& field) const;

    // A date for the user: long (the locale's long date and its time) or short (numeric fields of at
    // least two digits, split at the locale's separators).
    QString Date_ft(const QDateTime& date, bool longForm, bool withTime,
                    const QLocale& locale = QLocale()) const;

    // Sorts the list, the date column by the messages' dates.
    void TrierListe(int column, bool ascending);
    // Sorts it again by its current sort.
    void RetrierListe() { TrierListe(ListSortCol, ListSortAsc); }

    // First character of text that is not a digit; fallback when there is none.
    static QString FirstNonDigit(const QString& text, const QString& fallback);

private:
    std::deque<MainThreadRequest> m_requests;
};

} // namespace qm
