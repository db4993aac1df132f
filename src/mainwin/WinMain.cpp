#include "mainwin/WinMain.h"

#include <QApplication>
#include <QCloseEvent>

namespace qm {
namespace {
WinMain* g_win = nullptr;
}

WinMain::WinMain() {
    setObjectName(QStringLiteral("WinMain"));
    setWindowTitle(QStringLiteral("Quillmoat"));
    setMinimumSize(640, 400);
    resize(900, 600);
    TimerQuit.setSingleShot(true);
    TimerQuit.setInterval(10);
    connect(&TimerQuit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(0); });
}

WinMain& WinMain::instance() {
    if (!g_win) {
        g_win = new WinMain;
        g_win->Event_Opening();
    }
    return *g_win;
}

bool WinMain::exists() {
    return g_win != nullptr;
}

void WinMain::release() {
    delete g_win;
    g_win = nullptr;
}

void WinMain::Event_Opening() {
    show();
}

void WinMain::closeEvent(QCloseEvent* event) {
    // The close itself is always cancelled: the window stays until the application quits.
    event->ignore();
    TimerQuit.start();
}

} // namespace qm
