#pragma once
// Docking of a satellite window beside the main window: it keeps a remembered offset from the main
// window and follows it, snaps under it on request, and stays on the screen. One pure function of the
// geometries, so every docked window shares it and it is tested without a window.

#include <QPoint>
#include <QRect>
#include <QtGlobal>
#include <optional>

namespace qm::platform {

// Where the window stood relative to the main window at the last snapshot; signed 16-bit values kept
// for the whole process by each docked window (all 0 until the first snapshot).
struct MemoAncrage {
    qint16 DecalX = 0;      // window Left - main Left
    qint16 DecalY = 0;      // window Top - main Top
    qint16 LargWinMain = 0; // main Width
    qint16 HautWinMain = 0; // main Height

    friend bool operator==(const MemoAncrage&, const MemoAncrage&) = default;
};

// Where the place-under case puts the window's Left: on the main window's Left, or with its right edge
// on the main window's right edge.
enum class AlignementDessous { Gauche, Droite };

// The window's new place (top-left) beside the main window, or nothing when it stays where it is; memo
// takes a new snapshot when the place was chosen from the window itself, from the place-under rule or
// by a screen correction.
//   suivre: the main window moved or changed size: the window goes back to its remembered offset, an
//           edge beyond the remembered main window's centre keeping its distance to the far edge;
//   dessous (only without suivre): snap under the main window; else the present place is taken.
// winMain and fenetre: the windows' geometries now; ecran: the full geometry of the screen the main
// window is on. A Top under 30 (from the screen's top) goes to 60; each axis is corrected at most once.
std::optional<QPoint> Ancrer(MemoAncrage& memo, const QRect& winMain, const QRect& fenetre,
                             const QRect& ecran, bool suivre, bool dessous, AlignementDessous alignement);

} // namespace qm::platform
