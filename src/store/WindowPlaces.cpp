/*
 * Pure geometry helpers that turn saved window places into places visible on the first screen, and
 * keep the splitter and docked panels within bounds.
 */
#include "store/WindowPlaces.h"

#include <QPoint>

namespace qm::store {

Place OnScreenPlace(const Place& saved, QSize minimum, QSize screen, const Place& fallback) {
    // 64-bit sums: an edited file may hold anything.
    const bool fits = saved.L >= 0 && saved.T >= 30 && saved.W >= minimum.width() &&
                      saved.H >= minimum.height() && qint64(saved.L) + saved.W <= screen.width() &&
                      qint64(saved.T) + saved.H <= screen.height();
    return fits ? saved : fallback;
}

Place CountWindowFallback(QSize screen) {
    // Ten pixels in from the right edge: on a 1920-wide screen, L = 1700.
    return Place{screen.width() - 220, 60, 210, 160};
}

int SeparClamp(int y, int windowHeight) {
    // The lower bound is checked first, so a window less than 260 high still gets 100.
    if (y < 100) return 100;
    if (y > windowHeight - 160) return windowHeight - 160;
    return y;
}

QPoint DockPanel(bool placeRead, QPoint saved, const Place& main, QSize panel, QSize screen) {
    QPoint p = placeRead ? saved : QPoint(main.L, main.T + main.H + 26);
    if (p.x() < 0) p.setX(0);
    if (p.x() + panel.width() > screen.width()) p.setX(screen.width() - panel.width());
    if (p.y() < 30)
        p.setY(60);
    else if (p.y() + panel.height() > screen.height())
        p.setY(screen.height() - panel.height());
    return p;
}

} // namespace qm::store
