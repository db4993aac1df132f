#pragma once
// The main window. Created once, hidden rather than destroyed, until the program quits.

#include "store/MainState.h"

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

class WinMain : public QMainWindow, public InterfaceHooks {
    Q_OBJECT
public:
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
    void BevBtnRelAct(int code, bool automatique) {
        Q_EMIT Demande(QStringLiteral("BevBtnRelAct %1 %2").arg(code).arg(automatique ? "true" : "false"));
    }
    void BevBtnPurgAct(bool automatique) {
        Q_EMIT Demande(QStringLiteral("BevBtnPurgAct %1").arg(automatique ? "true" : "false"));
    }
    void TraitArretUrg() { Q_EMIT Demande(QStringLiteral("TraitArretUrg")); }

    // The update request: one GET of address, given up after timeout seconds.
    QNetworkAccessManager URLCnctVerMaJ;
    void URLCnctVerMaJ_Send(const QUrl& address, int timeoutSeconds);

    // --- InterfaceHooks ---
    void EnableMenuBoutons() override;
    void SetPurgeEnabled(bool enabled) override;
    void RefreshCpteMess(int account, int count) override;
    bool CountWindowsShown() const override;

Q_SIGNALS:
    // A run command handed to run control.
    void Demande(const QString& commande);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    WinMain();
    void CreerControles();
    void Event_Opening();
    void TimerVerMaJ_Action();
    // Points Fncts::DossierPref at the portable folder beside the program when there is one, else at
    // the application-data folder. False when there is none and none can be made.
    static bool ChoisirDossierPref();
};

} // namespace qm
