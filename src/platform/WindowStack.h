#pragma once
// The program's top-level windows in stacking order, front-most first.
// Qt cannot query the z-order, so the order is tracked: a window goes to the front when it is shown or
// activated. A hidden window keeps its place (callers test isVisible()); a destroyed one drops out.
// Menus, tool tips and other popups are not windows of the program.

#include <QList>

class QWidget;

namespace qm::platform {

class WindowStack {
public:
    // Starts tracking (idempotent); windows already visible are taken in, the active one in front.
    static void install();
    // The tracked windows that still exist, front-most first. Installs the tracker when needed.
    static QList<QWidget*> windows();
    // Shows and raises a window, asks for its activation, and records it as the front-most.
    static void bringToFront(QWidget* window);
    // Records a window as the front-most without touching it.
    static void record(QWidget* window);
};

} // namespace qm::platform
