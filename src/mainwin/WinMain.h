#pragma once
// The main window. Created once, hidden rather than destroyed, until the program quits.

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WinMain();
    void Event_Opening();
};

} // namespace qm
