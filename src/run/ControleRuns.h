#pragma once
// Run control: the start, the stop and the end of the fetch and purge runs, and the dispatcher of the
// workers' requests. All of it runs on the interface thread; the workers are cooperative coroutines.
// The windows are reached only through CibleRuns, so the rules are tested without a window.

#include "platform/CoopThread.h"
#include "run/Requests.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <qcoro/qcorotask.h>

namespace qm {
class MainState;
}

namespace qm::run {

// What run control does to the main window, its satellite windows and the application's settings.
class CibleRuns {
public:
    virtual ~CibleRuns() = default;

    enum class Case { AutoRel, AutoPurg, RelApPurge, LappApPurge };

    // Main window.
    virtual void AffInfos(const QString& text) = 0;
    virtual void AffRoue(bool visible) = 0;
    // The fetch button's look: idle ("Relever" with its menu arrow) or stop ("Arrêter").
    virtual void LookRelever(bool idle) = 0;
    virtual void CaptionPurger(const QString& caption) = 0;
    virtual bool Coche(Case box) const = 0;
    virtual void Cocher(Case box, bool ticked) = 0;
    // The automatic fetch is on (its timer repeats), and the time of the next one.
    virtual bool ReleveAutoRepete() const = 0;
    virtual QString RetDateRelev() const = 0;
    // The text of the lines field (body lines asked with each message).
    virtual QString TexteNbLignes() const = 0;
    // The field corrected to the count taken when it held less than 20 or more than 999999.
    virtual void SetTexteNbLignes(const QString& /*text*/) {}
    virtual void FocusListe() = 0;
    // The list's sort indicator after the saved sort was applied.
    virtual void IndicateurTri(int /*column*/, bool /*ascending*/) {}
    // The list scrolled to its selected row.
    virtual void MontrerSelection() {}
    virtual void MontrerFenetre() = 0;
    virtual void JouerSon(const QString& name, bool wait) = 0;
    virtual void EnableMenuBoutons() = 0;
    virtual void RefreshPtitRond() = 0;
    // A modal window or box holds the interface.
    virtual bool FenetreModale() const { return false; }
    // The program chosen for after a purge; false when there is none to start.
    virtual bool LancerMailApp() = 0;
    virtual QString MailAppPath() const = 0;

    // Message-count window: shown, and its blinking marker started.
    virtual bool CompteMessAffiche() const = 0;
    virtual void ClignoterCpteMess() = 0;

    // Application settings and state.
    virtual bool QueSiNouvMess() const = 0;
    virtual bool BounceDock() const = 0;
    virtual bool AppIsFront() const = 0;
    virtual int ValSlidPause() const = 0;

    // Fetch-details window (filled in by that window): the "=" / "≠" indicator, the run-state label,
    // the spam label with its help tag.
    virtual void DetailsTest(bool /*erreurID*/) {}
    virtual void DetailsFin(const QString& /*text*/) {}
    virtual void DetailsNbSpam(const QString& /*text*/, const QString& /*helpTag*/) {}
    // The whole reasons of an automatic run's failures, one a line, for the help tags of the status line
    // and of the fetch-details run-state label; empty when the run had none.
    virtual void RaisonsErreurs(const QString& /*raisons*/) {}

    // The history of removed messages written to its file at the end of every purge run, so that a
    // deletion's entry outlives a crash or a kill before the quit.
    virtual void SauverHistorique() {}
};

// Whether a fetch found new mail: any message when only new ones do not count, else more than the
// count remembered from the last fetch of the included accounts (never below 0).
bool NouveauCourrier(int nbTousMess, bool queSiNouvMess, int nbTsMessMem);
// The remembered count after a purge deleted some messages: never below 0.
int NbTsMessMemApresSuppr(int nbTsMessMem, int deleted);

class ControleRuns : public QObject {
    Q_OBJECT
public:
    struct Moyens {
        MainState& State;
        Requetes& Req;
        platform::CoopThread& ThreadRelMess;
        platform::CoopThread& ThreadSuppMess;
        QTimer& TimerFinRelMess;
        QTimer& TimerFinSuppMess;
        QTimer& TimerThr;
    };
    ControleRuns(CibleRuns& cible, Moyens moyens);
    ~ControleRuns() override;

    // The run bodies, given by the fetch engine and the purge; without one a run ends at once. Run
    // control arms the end timer when the body returns.
    std::function<QCoro::Task<>()> RelMessTsCptes;
    std::function<QCoro::Task<>()> SuppMessTsCptes;

    // Run state.
    qint16 CpteArelever = -3;   // -3 included accounts, -2 all, i >= 0 that account
    bool DrapRelAuto = false;   // the active run was started automatically
    bool SupprOn = false;       // the active worker is the purge worker
    bool ArretUrg2 = false;     // a second stop: the connection closes without waiting for the server
    bool ErreurID = false;      // a server answered another message number than the one asked
    bool DrapAttThread = false; // a worker waits for its error report
    int NbLignChargees = 20;    // body lines asked with each TOP, 20 to 999999
    QStringList TampAlerte;     // the alert the purge's pre-delete check left
    // Accounts whose last purge session ended without the server saying whether it deleted: their
    // entries are in the history all the same, and the run's last status line says so.
    QStringList SuppNonConfirmees;
    // Accounts whose purge deleted nothing because their history entries could not be written: an
    // automatic run only beeps, so the run's last status line says it.
    QStringList HistNonInscrit;
    // Why accounts of an automatic run failed (nobody was asked). The status line takes the short form
    // only: a server's reason can be long enough to push the next fetch's time off the line.
    struct ErreurAuto {
        QString court;   // the error and its account
        QString complet; // the same with the server's reason
    };
    QList<ErreurAuto> ErreursAuto;
    // Press marks of the two buttons (ticks).
    qint64 MarqueAppuiRel = 0;
    qint64 MarqueAppuiPurg = 0;

    // Buttons and menu items.
    void BevBtnRelAct(int code, bool automatique);
    void BevBtnPurgAct(bool automatique);
    void InitBevButtRel(bool idle);
    // Starts of the runs.
    void L_ThreadRelMess();
    void L_ThreadSuppMess();
    // The user's stop.
    void TraitArretUrg();
    // A start asked while a box was up waits for it to close; the quit calls it off.
    bool DepartEnAttente() const { return bool(m_departDiffere); }
    void AnnulerDepartDiffere();

    // Timer actions.
    void TimerFinRelMess_Action();
    void TimerFinSuppMess_Action();
    void TimerThr_Action();

    // The worker of the active run.
    platform::CoopThread& ThreadActif() const;
    // For a worker: posts a request and pauses until the interface has performed it (or a stop).
    QCoro::Task<> Demander(MainThreadRequest request);

private:
    CibleRuns& m_cible;
    // True while a dialog is up: the end timer is armed again for a second later.
    bool AttendreDialogue(QTimer& timer);
    // A message box, a file dialog or a modal window is up: no run starts.
    bool BoiteOuverte() const;
    // Keeps the start for when no box is up; false when none is up and the start may go on now.
    bool Differer(std::function<void()> depart);
    void DepartDiffere_Action();
    std::function<void()> m_departDiffere;
    QTimer m_timerDepart;
    Moyens m_m;
    bool m_dansTimerThr = false;
    bool m_executionPrevue = false; // the requests are to be performed at the next turn of the event loop

    // A run body ended on an error: the user is told which worker and what.
    void SignalerEchec(const QString& worker, const QString& cause);
    // The idle status line; it says once which accounts' purge deleted nothing for want of a history
    // entry, and which deletions went unconfirmed. The failures' whole reasons go to the help tags.
    void AffLigneStatut();
    bool PurgeSuit() const;
    bool PasDeReleve() const;
};

} // namespace qm::run
