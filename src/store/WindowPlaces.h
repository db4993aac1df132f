#pragma once
// Where saved windows go back on screen. Only the first screen counts.

#include "store/Settings.h"

#include <QSize>

namespace qm::store {

inline const Place kPlaceWinMain{10, 60, 700, 600};
inline const QSize kMinWinMain{500, 300};
inline const Place kPlaceWinLog{20, 60, 770, 400};

// The saved place when it lies wholly on the screen (left >= 0, top >= 30, at least the minimum size,
// right and bottom edges within the screen), else the fallback, whole.
Place OnScreenPlace(const Place& saved, QSize minimum, QSize screen, const Place& fallback);
// The count windows' fallback: near the right edge of the screen.
Place CountWindowFallback(QSize screen);
// The splitter's position: at least 100, at most the window's height - 160.
int SeparClamp(int y, int windowHeight);
// A docked panel's top-left: its saved one, or under the main window (left, top + height + 26);
// then pulled onto the screen (left 0 .. screen - width; a top under 30 becomes 60, else at most
// screen - height).
QPoint DockPanel(bool placeRead, QPoint saved, const Place& main, QSize panel, QSize screen);

} // namespace qm::store
