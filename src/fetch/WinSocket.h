#pragma once
// The connection window: a small floating window that shows a POP3 session under way (the session and
// its socket are the fetch's SessionPop3). It is made anew after every session; nobody keeps a pointer to
// it across sessions, every use goes through the accessor.
//
// It stays docked beside the main window (the docking's remembered offset is the process's, not the
// instance's, so it survives the re-creation), closes only for the re-creation or the application's quit,
// and never becomes the remembered front window.

#include "platform/Ancrage.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace qm::fetch {

class WinSocket : public QWidget {
    Q_OBJECT
public:
    // What the window reaches of the rest of the program, given by the application (each may be empty).
    struct Liens {
        std::function<QWidget*()> winMain;        // the main window, which the window docks to
        std::function<bool()> appQuitte;          // an application quit is asking the windows to close
        std::function<bool()> quitAccepte;        // the main window's save-then-quit has run (DrapOkQuit)
        std::function<void()> armerQuit;          // arms the main window's quit timer, single shot
        std::function<void()> oublierFenetrFront; // no window is the remembered front window any more
        std::function<QIcon()> imgConnect;        // the installed indicator picture
        std::function<void()> echap;              // Esc while the window has the focus: a run stops
    };
    static void SetLiens(Liens liens);

    // The window, made (hidden) when none exists.
    static WinSocket& instance();
    static bool exists();
    // Shown or hidden by the main window's toggle and when a session opens.
    static void Afficher(bool shown);
    // After a session: the window goes and a new hidden one takes its place, where the old one stood.
    static void Recreer();
    // Closes the window for good (application quit).
    static void Detruire();
    // The preferences' saved place (Left, Top), then docked: under the main window when none was read.
    static void PlacerAuChargement(bool placeLue, QPoint place);
    // The window's bounds, or a null rectangle when there is none.
    static QRect Bornes();
    // The main window moved or changed size (after start-up): the window follows it.
    static void SuivreWinMain();

    // Set around the close of the re-creation, which the closing rule lets through.
    static inline bool ResetSocket = false;
    // The docking's remembered offset, shared by every instance for the whole process.
    static platform::MemoAncrage Ancrage() { return s_ancrage; }
    static void SetAncrage(const platform::MemoAncrage& memo) { s_ancrage = memo; }

    QWidget* CanvasConnect() const { return m_canvas; }
    // Member 0 or 1 of the blocking-label pair; null for any other.
    QLabel* LabBlockUI(int index) const;

    // Docks the window beside the main window and remembers its offset.
    //   suivreWinMain: the main window moved or changed size; posDefaut: snap under the main window.
    void RePosFenetr(bool suivreWinMain, bool posDefaut);
    // True refuses the close.
    bool Event_CancelClosing(bool appQuitting);
    // The window came to the front.
    void Event_Activated();
    // The window was moved (by the user).
    void Event_Moved();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    WinSocket();
    void PeindreIndicateur(QPainter& painter) const;

    QWidget* m_canvas = nullptr;
    // The place the docking last gave the window: the moved event it causes is not the user's.
    std::optional<QPoint> m_placePosee;
    static inline QPointer<WinSocket> s_instance;
    static inline Liens s_liens;
    static inline platform::MemoAncrage s_ancrage;
};

} // namespace qm::fetch
