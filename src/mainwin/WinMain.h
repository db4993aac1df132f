#pragma once
// The main window. Created once, hidden rather than destroyed, until the program quits.

#include "run/Requests.h"
#include "store/MainState.h"
#include "store/Settings.h"

#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QTimer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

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
    virtual void ChargerPrefs() = 0;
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
};

class WinMain : public QMainWindow, public InterfaceHooks {
    Q_OBJECT
public:
    // The application's side; set before the first instance().
    static void SetServices(ServicesApp* services);
    // Creates the window on the first call, runs its opening and shows it.
    static WinMain& instance();
    static bool exists();
    // Releases the window once the event loop has ended.
    static void release();

    QTimer TimerQuit;   // quits the application shortly after the close was accepted
    QTimer TimerVerMaJ; // hands the update answer to its check once the interface is free

    // The accounts, the message list and the run state.
    MainState State;

    // --- controls the enabling acts on (laid out by the window's design) ---
    QPushButton* PushButtRelever = nullptr;
    QLabel* LabPopArwRelever = nullptr;
    QPushButton* PushButtPurger = nullptr;
    QToolButton* BevButtTouchEsp = nullptr;
    QPushButton* PushButtTouchV = nullptr;
    QPushButton* PushButtTouchB = nullptr;
    QPushButton* PushButtTouchFg = nullptr;
    QPushButton* PushButtTouchFd = nullptr;
    QPushButton* PushButtRepOutApp = nullptr;
    QPushButton* PushButtRepInApp = nullptr;
    QPushButton* PushButtVerifListe = nullptr;
    QPushButton* PushButtBloquerInc = nullptr;
    QPushButton* PushButtTtBloquer = nullptr;
    QPushButton* PushButtTtPasser = nullptr;
    QPushButton* PushButtSelLapp = nullptr;
    QPlainTextEdit* TxtAreaSource = nullptr;
    QLineEdit* EditFieldNbLignCharg = nullptr;
    QCheckBox* CheckBoxVerifDest = nullptr;
    QLineEdit* EditFieldBloquer = nullptr;
    QLineEdit* EditFieldPasser = nullptr;
    QPushButton* PushButtBloquerMoins = nullptr;
    QPushButton* PushButtBloquerPlus = nullptr;
    QPushButton* PushButtPasserMoins = nullptr;
    QPushButton* PushButtPasserPlus = nullptr;
    QCheckBox* CheckBoxLappApPurge = nullptr;
    QCheckBox* CheckBoxRelApPurge = nullptr;
    QCheckBox* CheckBoxAutoRel = nullptr;
    QLineEdit* EdFieldAutoRelDelai = nullptr;
    QCheckBox* CheckBoxAutoPurg = nullptr;
    // Segment 0 of each: the count windows are shown / the history window is shown.
    QPushButton* SegButtCpteMess = nullptr;
    QPushButton* SegButtAffLog = nullptr;
    QTableView* ListBoxMessages = nullptr;
    QListWidget* ListBoxMotsBloquer = nullptr;
    QListWidget* ListBoxMotsPasser = nullptr;

    // The count toggle pressed: the segment already holds its new state.
    void SegButtCpteMess_Pressed();

    // --- run commands (carried out by run control) ---
    // Account codes of a fetch.
    static constexpr int kRelComptesInclus = 0;
    void BevBtnRelAct(int code, bool automatique) { Q_EMIT ReleveDemande(code, automatique); }
    void BevBtnPurgAct(bool automatique) { Q_EMIT PurgeDemandee(automatique); }
    void TraitArretUrg() { Q_EMIT ArretDemande(); }

    // The workers' requests to the interface.
    run::Requetes Requetes{m_cibleRequetes};

    // The update request: one GET of address, given up after timeout seconds.
    QNetworkAccessManager URLCnctVerMaJ;
    void URLCnctVerMaJ_Send(const QUrl& address, int timeoutSeconds);

    // --- InterfaceHooks ---
    void EnableMenuBoutons() override;
    void SetPurgeEnabled(bool enabled) override;
    void RefreshCpteMess(int account, int count) override;
    bool CountWindowsShown() const override;
    void SetSpamLabel(const QString& text) override;
    void SetSpamLabelHelpTag(const QString& text) override;
    void MessageInterne(const QString& text) override;

Q_SIGNALS:
    // Run commands handed to run control.
    void ReleveDemande(int code, bool automatique);
    void PurgeDemandee(bool automatique);
    void ArretDemande();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    explicit WinMain(ServicesApp& services);
    ServicesApp& m_app;
    run::CibleRequetes m_cibleRequetes;
    void CreerControles();
    void Event_Opening();
    void TimerVerMaJ_Action();
    // Points Fncts::DossierPref at the portable folder beside the program when there is one, else at
    // the application-data folder. False when there is none and none can be made.
    static bool ChoisirDossierPref();
};

} // namespace qm
