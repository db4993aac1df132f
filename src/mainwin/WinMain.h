#pragma once
// The main window. Created once, hidden rather than destroyed, until the program quits.
//
// Its controls stand at the places of a fixed 800 x 660 design and follow the window's edges through an
// AnchorLayout; those of the two tabs lie on the tab panel's pages. The handlers are thin: the logic they
// call lives in filter/ (spam test, re-marking), store/ (the list model) and the window's own pure helpers.

#include "fetch/Releve.h"
#include "filter/ListOps.h"
#include "platform/CoopThread.h"
#include "purge/Purge.h"
#include "run/ControleRuns.h"
#include "run/Reponse.h"
#include "run/Requests.h"
#include "store/MainState.h"
#include "store/Settings.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeView;

namespace qm::platform {
class AnchorLayout;
}

namespace qm::mainwin {
class TabPanel;
class ListeMessagesVue;
class ListeMotsVue;
class PtitRondCanvas;
class LigneStatut;
struct ListeMots;
struct ResultatMots;
} // namespace qm::mainwin

namespace qm {

// What the main window asks of the application object, which gives it before the window is made.
class ServicesApp {
public:
    virtual ~ServicesApp() = default;
    virtual AppSettings& Reglages() = 0;
    virtual WindowSettings& ReglagesFenetres() = 0;
    virtual QString VersionCourte() const = 0;
    // A step of start-up, for the order check.
    virtual void Etape(const QString& etape) = 0;
    virtual void MenusSur(QMainWindow* window) = 0;
    virtual void FenetreActivee(QWidget* window) = 0;
    // The main window has decided to quit: the satellite windows may close.
    virtual void QuitDecide() = 0;
    // Quitting is allowed (the save sequence ran).
    virtual bool QuitAccepte() const = 0;
    // An application quit is asking the windows to close.
    virtual bool AppQuitte() const = 0;
    // The application quit: every window is asked to close; the program ends once quitting is allowed.
    virtual void QuitterAppli() = 0;
    // Reads the preferences: true on a first run (no account in the file). A file that could not be read
    // is no first run: the user was told and the file is kept as it is.
    virtual bool ChargerPrefs() = 0;
    virtual void PrefsSauver() = 0;
    virtual void HistCharger() = 0;
    virtual void HistSauver() = 0;
    virtual void DefVolSon() = 0;
    virtual void EnableMenuBoutons() = 0;
    // The message-count window: shown before and after the change, and a rebuild of its list.
    struct CpteMess {
        bool avant = false;
        bool apres = false;
        bool rafraichir = false;
    };
    virtual void AffCpteMess(CpteMess changement) = 0;
    virtual void RefreshCpteMessLigne(int account, int count) = 0;
    // The other satellite windows, each built by its own part of the program: the fetch details and the
    // connection window are shown or hidden, the history window shown or closed.
    virtual void AffWinDetails(bool shown) = 0;
    virtual void AffWinSocket(bool shown) = 0;
    virtual void AffWinLog(bool shown) = 0;
    // The history window's text takes a new size; ancienne is the size the main window's fields had.
    virtual void TailleTexteWinLog(int nouvelle, int ancienne) = 0;
    // A named sound ("Bop", "TuutTuut", "Whit", ...); with wait, returns once it has ended.
    virtual void JouerSon(const QString& name, bool wait = false) = 0;
    // Appends a reply to the composer queue and has the composer open it on account compte (-1: none),
    // its body in taillePolice points.
    virtual void OuvrirComposeur(const run::EntreeComposeur& entree, int compte, int taillePolice) = 0;
    // The status dot's picture for a verdict.
    virtual QIcon PtitPoint(Verdict verdict) const = 0;
    // The stored form of a program path (see App::FaireMailAppPath) and the programs' folder.
    virtual QString FaireMailAppPath(const QString& path) const = 0;
    virtual QString DossierApps() const = 0;
    // The encodings list and the code table that messages are decoded with.
    virtual const QList<decode::Encodage>& EncodagesFichiers() const = 0;
    virtual const decode::CodeTable& TableCodes() const = 0;
    // The installed table of time-zone names and their offsets ("Z_Tab_Dec_Hor.txt"), whole.
    virtual QString TableDecalages() const = 0;
    // The filter text of the application file type, for the chooser.
    virtual QString FiltreApplications() const = 0;
    // Set while one click on the message list is being handled.
    virtual bool& DrapEventEnCours() = 0;
    // The windows of the first run, each modal: the about box and the preferences.
    virtual void AfficherWinInfos() = 0;
    virtual void AfficherWinPrefs() = 0;
    // Runs ensuite once no preferences window is open: at once when none is, else when it has closed
    // (never when context is gone by then).
    virtual void ApresWinPrefs(QObject* context, std::function<void()> ensuite) = 0;
    // The same wait for the about box; a program without one goes on at once.
    virtual void ApresWinInfos(QObject* context, std::function<void()> ensuite) { (void)context, ensuite(); }
    // The launch-password gate: true when the start may go on (no password, or the right one given).
    virtual bool MotDePasseLancement() = 0;
    // The fetch-details window at the end of start-up: its run-state label, spam label and help tag.
    virtual void InitWinDetails(const QString& fin, const QString& nbSpam, const QString& aideNbSpam) = 0;
    // The fetch-details and connection windows' bounds (null while they do not exist).
    virtual QRect BornesWinDetails() const = 0;
    virtual QRect BornesWinSocket() const = 0;
    // The fetch-details and connection windows placed again beside the main window.
    virtual void RePosSatellites() = 0;
    // The main window has its loaded place: the satellite windows take their saved places beside it.
    virtual void SatellitesAuChargement() {}
    // Up while the purge appends to the history: the history window does not load it meanwhile.
    virtual void EcritureHistorique(bool enCours) = 0;
    // A purge's entries, written to the history file before its deletions are asked: the write begun on
    // the pool from a snapshot of the history, whose end the purge awaits (nothing begun when the history
    // cannot be written). HistConfirmer then puts in their place what the session's end showed, and
    // writes. The history's state changes only when their end is taken in (EcritureHist::fin).
    virtual purge::EcritureHist HistInscrire(const QString& entrees) = 0;
    virtual purge::EcritureHist HistConfirmer(const QString& entrees) = 0;
    // The Window menu's check mark for the main window.
    virtual void CocherWinProgMenu(bool checked) = 0;
    // A worker's requests for the satellite windows (fetch details, connection, history), handed to them.
    virtual void DetailsCompte(const QString& text) = 0;
    virtual void DetailsIDs(const QString& asked, const QString& received) = 0;
    virtual void RecreerWinSocket() = 0;
    virtual void AjoutWinLog(const QString& text) = 0;
    // Run control's reach into the application: the count window's blinking marker, whether the program
    // is the active application, the pause slider (ticks).
    virtual void ClignoterCpteMess() {}
    virtual bool AppAuPremierPlan() const { return true; }
    virtual int ValSlidPause() const { return 0; }
    // The fetch-details window: the sign of a finished run, the run state, the spam label and its help tag.
    virtual void DetailsTest(bool /*erreurID*/) {}
    virtual void DetailsFin(const QString& /*text*/) {}
    virtual void DetailsNbSpam(const QString& /*label*/, const QString& /*helpTag*/) {}
    virtual void DetailsRaisons(const QString& /*raisons*/) {}
    // The delete guard in force (the purge keeps a message whose number came back wrong).
    virtual bool PasSuppSiIdDiff() { return ReglagesFenetres().PasSuppSiIdDiff; }
};

class WinMain : public QMainWindow, public InterfaceHooks, public run::CibleRuns {
    Q_OBJECT
public:
    // The application's side; set before the first instance().
    static void SetServices(ServicesApp* services);
    // Creates the window on the first call, runs its opening and shows it.
    static WinMain& instance();
    static bool exists();
    // Releases the window once the event loop has ended.
    static void release();

    // The designed size of the content area and the smallest one.
    static constexpr QSize kTailleDesign{800, 660};
    static constexpr QSize kTailleMini{500, 300};
    // Below this the Filters tab cannot show its controls.
    static constexpr QSize kTailleConfort{700, 600};

    // The accounts, the message list and the run state.
    MainState State;

    // --- members, in creation (and stacking) order ---
    mainwin::TabPanel* TabPanelMessFiltr = nullptr;
    QLabel* StaticTextSep = nullptr;
    QPushButton* PushButtRepOutApp = nullptr;
    QComboBox* PopupTailleTextEdField = nullptr;
    QComboBox* PopupTailleTextListes = nullptr;
    mainwin::ListeMessagesVue* ListBoxMessages = nullptr;
    QPlainTextEdit* TxtAreaSource = nullptr;
    mainwin::ListeMotsVue* ListBoxMotsPasser = nullptr;
    mainwin::ListeMotsVue* ListBoxMotsBloquer = nullptr;
    QLabel* StaticTextWordBlock = nullptr;
    QLabel* StaticTextWordPass = nullptr;
    QLineEdit* EditFieldBloquer = nullptr;
    QLineEdit* EditFieldPasser = nullptr;
    QLabel* StTextChargLes = nullptr;
    QLabel* StTextPremLignes = nullptr;
    QLineEdit* EditFieldNbLignCharg = nullptr;
    QCheckBox* CheckBoxVerifDest = nullptr;
    QPushButton* PushButtBloquerInc = nullptr;
    QPushButton* PushButtTtPasser = nullptr;
    QPushButton* PushButtTtBloquer = nullptr;
    QPushButton* PushButtVerifListe = nullptr;
    QCheckBox* CheckBoxAutoRel = nullptr;
    QLineEdit* EdFieldAutoRelDelai = nullptr;
    QLabel* StTextAutoRelB = nullptr;
    QCheckBox* CheckBoxAutoPurg = nullptr;
    QLabel* StTextAutoRelA = nullptr;
    QCheckBox* CheckBoxRelApPurge = nullptr;
    QPushButton* PushButtTouchFd = nullptr;
    QPushButton* PushButtTouchFg = nullptr;
    QPushButton* PushButtTouchV = nullptr;
    QPushButton* PushButtTouchB = nullptr;
    QCheckBox* CheckBoxLappApPurge = nullptr;
    QPushButton* PushButtSelLapp = nullptr;
    QLineEdit* EditFieldLapp = nullptr;
    QPushButton* PushButtRepInApp = nullptr;
    QLabel* StTextCtrlFiltInv = nullptr;
    QPushButton* PushButtPasserPlus = nullptr;
    QPushButton* PushButtPasserMoins = nullptr;
    QPushButton* PushButtBloquerPlus = nullptr;
    QPushButton* PushButtBloquerMoins = nullptr;
    QToolButton* BevButtTouchEsp = nullptr;
    QPushButton* PushButtRelever = nullptr;
    QPushButton* PushButtPurger = nullptr;
    QTimer TimerRelAuto;
    mainwin::LigneStatut* Infos = nullptr;
    QProgressBar* ProgWheelCpte = nullptr;
    platform::CoopThread ThreadRelMess;
    platform::CoopThread ThreadSuppMess;
    QTimer TimerFinSuppMess;
    QTimer TimerFinRelMess;
    QTimer TimerThr;
    QTimer TimerPtitRond;
    mainwin::PtitRondCanvas* CanvPtitRond = nullptr;
    QTimer TimerVerMaJ; // hands the update answer to its check once the interface is free
    QTimer TimerQuit;   // quits the application shortly after the close was accepted
    // LabBlockUI(0) and LabBlockUI(1): the hidden blocking-label pair.
    QLabel* LabBlockUI(int index) const;
    QToolButton* SegButtDetails = nullptr;
    QToolButton* SegButtCpteMess = nullptr;
    QToolButton* SegButtAffLog = nullptr;
    QToolButton* SegButtConnect = nullptr;
    QNetworkAccessManager URLCnctVerMaJ;
    QLabel* LabPopArwRelever = nullptr;

    // --- the window's own values ---
    int ClicX = -1; // last press in the source view, in its coordinates
    int ClicY = -1;
    int SepOrgY = 0;                 // where the splitter was grabbed
    QString DefLargeColListMessages; // the list's designed column widths
    bool Connecte = false;           // a POP3 connection of a run is established

    // --- the message list (list handlers) ---
    void ListBoxMessages_Opening();
    // Rows the list shows for the arrow keys and the marking keys; false lets the list handle the key.
    bool ListBoxMessages_KeyDown(int key);
    // After the list's own handling of an arrow key: the row it moved to is shown.
    void ListBoxMessages_ApresFleche();
    bool ListBoxMessages_CellPressed(int row, bool contextuel);
    void ListBoxMessages_DoublePressed();
    void ListBoxMessages_HeaderPressed(int column);
    // Shows the message of a row (-1: none) with the keys held now, and sets the status dot.
    void ClicMessage(int row, bool alt, bool ctrl);

    // --- marking buttons ---
    void PushButtTouchFd_Pressed();
    void PushButtTouchFg_Pressed();
    void PushButtTouchV_Pressed();
    void PushButtTouchB_Pressed();
    void BevButtTouchEsp_Pressed();
    bool SiLignesSel(int row, bool single) const;
    int SelectedRowIndex() const;

    // --- source view and splitter ---
    void SeparFenetres(int y);
    // The splitter's top in the window's content area.
    int SeparTop() const;
    void SuivreLien(const QString& text, int position);
    void TxtAreaSource_SuivreLienAuClic();

    // --- word lists ---
    void PushButtBloquerPlus_Pressed();
    void PushButtPasserPlus_Pressed();
    void PushButtBloquerMoins_Pressed();
    void PushButtPasserMoins_Pressed();
    void ListBoxMots_CellPressed(QListWidget* list, int row);
    bool ListBoxMots_KeyDown(QListWidget* list, int key);
    // The lists as the spam test reads them, refilled from the state.
    void AfficherMots();

    // --- options ---
    void CheckBoxVerifDest_ValueChanged();
    void CheckBoxAutoRel_ValueChanged();
    void EdFieldAutoRelDelai_TextChanged();
    void PushButtSelLapp_Pressed();
    // Starts the program chosen to follow a purge: only an existing executable (or a desktop entry),
    // with no shell and no arguments. False when there is none to start.
    bool LancerMailApp() override;
    void ChgTimerRelAuto();
    QString RetDateRelev() const override;
    void TimerRelAuto_Action();

    // --- run and reply buttons ---
    void PushButtRelever_Pressed() { CommandeRelever(-1); }
    // The fetch button's account menu: entries tagged 0 included, 1 all, 2 separator, 3 + i account i.
    void PushButtRelever_ConstructContextualMenu(QMenu* menu);
    void PushButtRelever_ContextualMenuItemSelected(const QVariant& tag);
    void PushButtPurger_Pressed() { CommandePurger(); }
    void PushButtRepOutApp_Pressed();
    void PushButtRepInApp_Pressed();
    // The column widths back to the design.
    void ReinitLargeurs();
    QString LargeursColonnes() const;
    void AppliquerLargeurs(const QString& widths);
    // The narrowest each column may be: its title with the sort mark, and for the numbers five digits.
    QList<int> LargeursMinimales();
    void InitBevButtRel(bool idle);

    // --- text sizes ---
    void PopupTailleTextEdField_SelectionChanged();
    void PopupTailleTextListes_SelectionChanged();

    // --- satellite-window toggles ---
    void SegButtDetails_Pressed();
    // The count toggle pressed: the segment already holds its new state.
    void SegButtCpteMess_Pressed();
    void SegButtAffLog_Pressed();
    void SegButtConnect_Pressed();
    // The toggles as the program reads them: on while their window is meant to show.
    bool CpteMessAffiche() const;
    bool LogAffiche() const;
    // A toggle following its window, shown or hidden elsewhere: no click, so nothing else happens.
    void CocherDetails(bool on);
    void CocherCpteMess(bool on);
    void CocherLog(bool on);

    // --- what the program reads and sets for the enabling ---
    // The size chosen for the source pane's text, in points.
    int TailleTexteSource() const;
    bool AutoRelCoche() const;
    // Controls by name, enabled or not; the fetch button's arrow shows only while it is enabled.
    void ActiverControles(const QList<std::pair<QString, bool>>& etats);
    // The program quits shortly, once the current event is done.
    void ArmerQuit() { TimerQuit.start(); }

    // --- start, end and window events ---
    // The end of start-up, posted by the opening as the FinWMopen request and run from the event loop once
    // the opening has returned, the window whole: the word lists, the window shown, the first run's windows.
    void FinWMopen();
    // The first frame drawn ahead, while start-up waits for FinWMopen: fonts, glyphs and pictures are
    // then ready when the window shows.
    void PreparerPremiereImage();
    // Its second half, once the first run's preferences window has closed.
    void FinWMopenSuite(bool firstRun);
    // Every close request of the main window: true cancels it.
    bool Event_CancelClosing(bool appQuitting);
    void TimerQuit_Action();
    // The session ends or the system shuts down (SIGTERM, SIGHUP): the quit's saves, then the quit,
    // after a run in progress was stopped; during a quit already saving, the box that waits is closed.
    void ArretSysteme();
    // key is the code of Fncts::CodeTouche: true consumes it.
    bool Event_KeyDown(int key);
    void Event_Activated();
    void Event_Moved();
    void Event_Minimized();
    bool DrapTimerFVM = false;     // the close now running comes from the quit timer
    bool PremierLancement = false; // the preferences held no account (read by the end of start-up)

    // --- window helpers ---
    // Shows or clears the window's help tags as the program-wide option says (empty name: all of them).
    void AffMasqHelpTag(const QString& name, const QString& text);
    void AffMasqFiltCtrl(bool show);
    void Event_Resized();
    void RefreshPtitRond() override;

    // --- run commands (carried out by run control) ---
    // Account codes of a fetch.
    static constexpr int kRelComptesInclus = 0;
    void BevBtnRelAct(int code, bool automatique);
    void BevBtnPurgAct(bool automatique);
    void TraitArretUrg();
    // The user's fetch and purge commands (buttons, menu items, the count window's button): the stop of
    // their own active run, else a start only while the interface is idle. Under a dialog or a window
    // that holds the interface nothing starts, whatever the control shows.
    void CommandeRelever(int code);
    void CommandePurger();
    // The reply to the selected message: with the program's composer, or with the user's mail program.
    void RepEnvEmail(bool inside);

    // The workers' requests to the interface.
    run::Requetes Requetes{m_cibleRequetes};
    // Starts, stops and ends of the runs (WinMainRuns.cpp).
    run::ControleRuns Runs{
        *this, {State, Requetes, ThreadRelMess, ThreadSuppMess, TimerFinRelMess, TimerFinSuppMess, TimerThr}};

    // The fetch run's body and its POP3 session (WinMainReleve.cpp).
    std::unique_ptr<fetch::Releve> Session;
    // The purge run's body, on the same session (WinMainReleve.cpp).
    std::unique_ptr<purge::Purge> Purge;
    // Gives run control the fetch body and the session what it shows.
    void BrancherReleve();
    void SetTexteNbLignes(const QString& text) override;

    // --- CibleRuns (WinMainRuns.cpp) ---
    void AffInfos(const QString& text) override;
    void AffRoue(bool visible) override;
    void LookRelever(bool idle) override;
    void CaptionPurger(const QString& caption) override;
    bool Coche(Case box) const override;
    void Cocher(Case box, bool ticked) override;
    bool ReleveAutoRepete() const override;
    QString TexteNbLignes() const override;
    void FocusListe() override;
    void IndicateurTri(int column, bool ascending) override;
    void MontrerSelection() override;
    void MontrerFenetre() override;
    void JouerSon(const QString& name, bool wait) override;
    QString MailAppPath() const override;
    bool CompteMessAffiche() const override;
    void ClignoterCpteMess() override;
    bool QueSiNouvMess() const override;
    bool BounceDock() const override;
    bool AppIsFront() const override;
    int ValSlidPause() const override;
    void DetailsTest(bool erreurID) override;
    void DetailsFin(const QString& text) override;
    void DetailsNbSpam(const QString& text, const QString& helpTag) override;
    void RaisonsErreurs(const QString& raisons) override;
    void SauverHistorique() override;
    bool FenetreModale() const override;

    // The update request: one GET of address, given up after timeout seconds.
    void URLCnctVerMaJ_Send(const QUrl& address, int timeoutSeconds);

    // --- InterfaceHooks ---
    void EnableMenuBoutons() override;
    void SetPurgeEnabled(bool enabled) override;
    void SourceChanged() override;
    void RefreshCpteMess(int account, int count) override;
    bool CountWindowsShown() const override;
    void AfficherNbSpam(int spam, int inconnus, int connus) override;
    void MessageInterne(const QString& text) override;

    // The content area's size (the window without its menu bar).
    QSize TailleContenu() const;
    // The height the menu bar takes inside the window (0 where it lies outside).
    int HauteurMenu() const;

Q_SIGNALS:
    // Run commands handed to run control.
    void ReleveDemande(int code, bool automatique);
    void PurgeDemandee(bool automatique);
    void ArretDemande();
    void ReponseDemandee(bool inside);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WinMain(ServicesApp& services);
    ServicesApp& m_app;
    // The requests' effects on this window (WinMainRuns.cpp).
    struct CibleRequetesFenetre : run::CibleRequetes {
        explicit CibleRequetesFenetre(WinMain& w) : w(w) {}
        WinMain& w;
        void Infos(const QString& text) override;
        int NbLignesListe() const override;
        void OuvrirFenetrSocket() override;
        void LigneCpteMess(int account) override;
        void FinWMopen(bool premierLancement) override;
        void DetailsCompte(const QString& text) override;
        void DetailsIDs(const QString& asked, const QString& received) override;
        void AfficherNbSpam(int spam, int inconnus, int connus) override;
        void RecreerFenetrSocket() override;
        void AjoutHist(const QString& text) override;
    };
    CibleRequetesFenetre m_cibleRequetes{*this};
    QWidget* m_contenu = nullptr;
    platform::AnchorLayout* m_layoutFenetre = nullptr;
    std::array<platform::AnchorLayout*, 2> m_layoutPages{};
    QString m_largeurs;                    // the column widths in force, in the list's notation
    bool m_largeursParCode = false;        // the widths are being set by the program, not dragged
    bool m_selectionParCode = false;       // the view's selection is being set from the model
    std::array<bool, 13> m_sensColonnes{}; // descending, per column
    QStringList m_bulles;                  // the help tags as designed, then the controls' keys
    QString m_raisonsInfos;                // the last automatic run's failures, whole, one a line
    QString m_aideInfos;                   // the status line's help tag as last given
    bool m_flecheAMontrer = false;         // an arrow key passed the checks: show the row the list moves to
    bool m_focusGarde = false;             // a word edit keeps the focus where the user left it

    void Layout();
    // The status line's help tag from its text and the failures' reasons.
    void AideInfos();
    // Shows the list's sort on the header (its mark, hidden or not) and keeps the column's direction.
    void SuivreTri(int column, bool ascending);
    void CreateControls();
    void Event_Opening();
    void AppliquerReglages();
    void LireReglages();
    void TimerVerMaJ_Action();
    void PlacerMessages(QWidget* control, const QRect& windowRect, bool l, bool t, bool r, bool b);
    void PlacerFiltres(QWidget* control, const QRect& windowRect, bool l, bool t, bool r, bool b);
    void PlacerFenetre(QWidget* control, const QRect& windowRect, bool l, bool t, bool r, bool b);
    void SynchroniserSelectionVue();
    void SynchroniserSelectionModele();
    void Marquer(int lignes, filter::Marque marque);
    // The four marking buttons: the selected rows, or every row with Shift.
    void MarquerBouton(filter::Marque marque);
    void AjouterMot(QListWidget* list, QLineEdit* field, QStringList& words);
    void FaireResultat(QListWidget* list, QLineEdit* field, QStringList& words, mainwin::ListeMots& liste,
                       const mainwin::ResultatMots& resultat);
    void RetirerMots(QListWidget* list, QStringList& words);
    // Runs a word edit and gives the focus back to the control that held it.
    void GarderFocus(const std::function<void()>& edition);
    // Points Fncts::DossierPref at the portable folder beside the program when there is one, else at
    // the application-data folder. False when there is none and none can be made.
    static bool ChoisirDossierPref();
    // A start-up step failed: the user is told, then the main window closes and the program ends.
    void EchecDemarrage(const QString& message);
    void SauverEtQuitter();
    void ArretSystemeSuite();
    bool m_arretSysteme = false; // a system stop is under way
    QElapsedTimer m_arretDepuis; // since it came
};

} // namespace qm
