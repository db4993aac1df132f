#pragma once
// The decisions of the program's start and end that need no window: whether a close of the main window
// hides it, is refused, saves and quits or lets it close; the text of a window's bounds in the
// preferences; the screen check of the opening; the once-a-day update check.

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>

namespace qm::run {

// What a close request of the main window does, in the order the cases are tested.
enum class Fermeture {
    Fermer,          // the final quit: the window closes
    ErreurEtFermer,  // a close after the save and not part of a quit: internal error, then it closes
    ArmerQuit,       // an application quit not yet allowed: cancelled, the quit timer armed
    Cacher,          // hidden instead of closed
    Bip,             // refused while the interface is busy
    SauverEtQuitter, // the satellite states stored, the files written when start-up completed, then quit
};

struct EtatFermeture {
    bool DrapOkQuit = false;     // quitting is allowed (the save sequence ran)
    bool appQuitting = false;    // the close is part of an application quit
    bool PasQuitQdClose = false; // the user's option: a close hides the main window
    bool DrapTimerFVM = false;   // the close comes from the quit timer
    bool AinitProg = false;      // start-up completed
    bool DrapMenu = false;       // the interface is idle
};

Fermeture DeciderFermeture(const EtatFermeture& e);

// "left,top,width,height" in plain decimals; "" for a window that does not exist (null rectangle).
QString TexteBornes(const QRect& bounds);

// The main screen must leave 60 pixels each way around the window's smallest size.
bool EcranTropPetit(const QSize& screen, const QSize& minimum);

// The silent update check runs at the first start of a later day (days counted in UTC from 1970).
bool VerifMaJDuJour(bool autoCheck, const QDateTime& dateDuJour, const QDateTime& dateDerLaunch);

} // namespace qm::run
