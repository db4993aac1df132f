#pragma once
// The main window. Created once, hidden rather than destroyed, until the program quits.

#include "store/MainState.h"

#include <QMainWindow>
#include <QTimer>

namespace qm {

class WinMain : public QMainWindow {
    Q_OBJECT
public:
    // Creates the window on the first call, runs its opening and shows it.
    static WinMain& instance();
    static bool exists();
    // Releases the window once the event loop has ended.
    static void release();

    QTimer TimerQuit; // quits the application shortly after the close was accepted

    // The accounts, the message list and the run state.
    MainState State;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WinMain();
    void Event_Opening();
    // Points Fncts::DossierPref at the portable folder beside the program when there is one, else at
    // the application-data folder. False when there is none and none can be made.
    static bool ChoisirDossierPref();
};

} // namespace qm
