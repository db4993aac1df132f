#pragma once
// The connection window: a small floating window holding the one POP3 socket of a session. It is made
// anew after every session, so each session talks through a socket that served no earlier one; nobody
// keeps a pointer to it across sessions, every use goes through the accessor.

#include "platform/Pop3Socket.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace qm::fetch {

class WinSocket : public QWidget {
    Q_OBJECT
public:
    // The stream each new socket is made over; empty: the real TLS stream. Tests give a scripted one.
    using FabriqueFlux = std::function<platform::Pop3Flux*()>;
    static void setFabriqueFlux(FabriqueFlux fabrique);

    // The window, made (hidden, with a new socket) when none exists.
    static WinSocket& instance();
    static bool exists();
    // Shown or hidden by the main window's toggle and by request 13 "Open".
    static void Afficher(bool shown);
    // Request 13 "Close": the window goes and a new hidden one takes its place.
    static void Recreer();
    // Closes the window for good (application quit).
    static void Detruire();

    platform::Pop3Socket* TCPSocketPop3() const { return m_socket; }

    // Per-session error state; a new window starts with 0, an empty text and false.
    int CodeErrNo = 0;
    QString TexteErrMess;
    bool DrapRelanceThread = false;

Q_SIGNALS:
    // The Esc key while the window has the focus.
    void EchapPresse();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WinSocket();
    platform::Pop3Socket* m_socket = nullptr;
    static inline QPointer<WinSocket> s_instance;
    static inline FabriqueFlux s_fabrique;
};

} // namespace qm::fetch
