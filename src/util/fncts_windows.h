#pragma once
// Functions every window shares: the hidden blocking-label pair and the activation check, the help tags
// switched on and off with the preference, control offsets at opening, bringing the program's windows to
// the front, the start-up order self-check and the shortcut-key state.
//
// A window's controls are its descendant widgets that carry a name (objectName, not one of Qt's own
// "qt_" parts) and belong to that window rather than to a window of their own, in findChildren order.
// A control that is a member of a control array carries its index in the int property "controlIndex".

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QKeyEvent;
class QLabel;
class QWidget;

namespace qm::Fncts {

inline constexpr const char* ControlIndexProperty = "controlIndex";

// The window's controls, in their fixed order.
QList<QWidget*> ControlsOf(QWidget* window);
// A control's name key: its name, followed by its index when it is a member of a control array.
QString NameKey(const QWidget* control);

// The codes that the windows' key handlers take for keys that type no character of their own.
inline constexpr int kToucheEntree = 3;  // Enter on the keypad
inline constexpr int kToucheEffacer = 8; // Backspace
inline constexpr int kToucheTab = 9;
inline constexpr int kToucheRetour = 13;
inline constexpr int kToucheEchap = 27;
inline constexpr int kFlecheGauche = 28;
inline constexpr int kFlecheDroite = 29;
inline constexpr int kFlecheHaut = 30;
inline constexpr int kFlecheBas = 31;
inline constexpr int kToucheSuppr = 127; // Delete

// A key as the windows' key handlers take it: kToucheEchap, kToucheTab, kToucheRetour or kToucheEntree,
// else the first character it types (0 for none).
int CodeTouche(const QKeyEvent* event);

// --- blocking labels ---
inline constexpr int kLabBlockPaire = 0;
inline constexpr int kLabBlockActivation = 2;
// Case kLabBlockPaire (0): completes the window's label pair (first: member 0, second: the new member 1).
// Case kLabBlockActivation (2): activation check; no window ever blocks another here, so the answer is always
// true. Any other case is a developer error. Always returns true.
bool CmLabBlockUI(int cas, QWidget* window, QLabel* first, QLabel* second);
// Member 0 or 1 of the window's hidden label pair; null for a member it does not have.
QLabel* LabBlockMembre(const QWidget* window, int index);
// Gives a window its hidden label pair "LabBlockUI" / "LabBlockUI1" (each window does this at opening).
void LabBlockUI_Installer(QWidget* window);

// --- help tags ---
// Records the window's designed help tags in list on the first call (designed texts, then the controls'
// name keys), then shows or hides them as AffHelpTag says. With a name, changes that control's help tag
// for good. Returns list.
QStringList& CmAffMasqHelpTag(QWidget* window, QStringList& list, const QString& name, const QString& text);

// --- window functions ---
// Moves sliders down by 2 and progress bars by 3, keeping the shift through later resizes.
void DecPosCtrl(QWidget* window);
// A control's text at a designed size: the design's unit is taken as pixels, so captions keep the room
// the design gives them. 0 or less keeps the platform's size.
void TaillePolicePixels(QWidget* control, int taille);
// Brings every visible window of the program to the front, keeping their order among themselves.
void TteFenPplan(QWidget* front);
// Reports every window open but not in allowed (a window opened before the preferences were read).
void CtrlFenetrOuv(const QList<QWidget*>& allowed);
// Whether the shortcut key (Control; Command on macOS) is held down at this moment.
bool KbAsyncShCutKey();
// The modifier keys held down at this moment, read from the keyboard rather than from an event.
Qt::KeyboardModifiers ModificateursAsync();
bool AltAsync();
bool ShiftAsync();
// Tests: the keys the next readings give (none puts back the keyboard).
void ModificateursPourTests(std::optional<Qt::KeyboardModifiers> keys);
// Nothing to do on this platform.
void WAcrashWinClose(QWidget* window);
void AppliAuPplan();

} // namespace qm::Fncts
