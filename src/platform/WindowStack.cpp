/*
 * Keeps a list of the program's top-level windows, most recent first. A Tracker filter on the
 * application moves a window to the front when it is shown or activated. install() sets up this
 * filter once and seeds the list with windows that are already visible. Entries are QPointers, so
 * windows that have been destroyed become null and are pruned on each read and each record.
 */
#include "platform/WindowStack.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace qm::platform {
namespace {

QList<QPointer<QWidget>>& stack() {
    static QList<QPointer<QWidget>> s;
    return s;
}

// Only real windows count; child widgets and the types listed below are left out.
bool isProgramWindow(const QWidget* w) {
    if (w == nullptr || !w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false; // popups, tool tips, splash screens, the desktop
    }
}

class Tracker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if ((t == QEvent::Show || t == QEvent::WindowActivate) && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (isProgramWindow(w)) WindowStack::record(w);
        }
        // False lets every event reach its window; the filter only watches.
        return false;
    }
};

QPointer<Tracker>& tracker() {
    static QPointer<Tracker> t;
    return t;
}

} // namespace

void WindowStack::install() {
    // A Tracker is owned by qApp. If it is destroyed along with the application, the null QPointer
    // lets a new one be made.
    if (!tracker().isNull() || qApp == nullptr) return;
    tracker() = new Tracker(qApp);
    qApp->installEventFilter(tracker());

    // Windows shown before tracking began: behind any tracked ones, the active window in front.
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w != QApplication::activeWindow() && w->isVisible() && isProgramWindow(w) && !stack().contains(w))
            stack().append(w);
    if (QWidget* active = QApplication::activeWindow(); isProgramWindow(active)) record(active);
}

QList<QWidget*> WindowStack::windows() {
    install();
    // Windows destroyed since the last call are dropped before the pointers are handed out.
    stack().removeAll(QPointer<QWidget>());
    QList<QWidget*> result;
    result.reserve(stack().size());
    for (const QPointer<QWidget>& w : std::as_const(stack()))
        result.append(w.data());
    return result;
}

void WindowStack::record(QWidget* window) {
    if (window == nullptr) return;
    QList<QPointer<QWidget>>& s = stack();
    s.removeAll(QPointer<QWidget>());
    // Removing before prepending keeps each window in the list once.
    s.removeAll(window);
    s.prepend(window);
}

void WindowStack::bringToFront(QWidget* window) {
    if (window == nullptr) return;
    install();
    window->show();
    window->raise();
    window->activateWindow();
    // The window is recorded at once, without waiting for the filter to see its activation.
    record(window);
}

} // namespace qm::platform
