#pragma once
// The program-wide state of the utilities module: the flags that gate the interface, the help-tag
// preference, the update-check state, the encoding of the program's own files and the preferences folder.
// Plain variables on the interface thread; worker coroutines run there too, so no lock is needed.

#include <QByteArray>
#include <QString>
#include <functional>

namespace qm::Fncts {

inline bool AffHelpTag = false;    // help tags are shown
inline bool AinitProg = false;     // start-up completed and nothing has begun to quit
inline bool AlertVerAjour = false; // the update check reports every outcome (False: silent, one check)
inline bool ArretUrg = false;      // a stop of the running fetch or purge run was requested
inline QByteArray DefAppEncod;     // encoding of the program's own files: "UTF-8" once set
inline QString DossierPref;        // preferences folder in use; empty when none
inline bool DrapDiagBox = false;   // a message or file dialog of ours is up
inline bool DrapMenu = false;      // the interface is idle
inline QString TexteVerMaJ;        // last update answer (or error) waiting for its check

// Sets every variable to its starting value and shows dialogs again after a stop (module
// initialisation; also used by tests).
void InitModule();

// Told each time a dialog or a window that holds the interface takes DrapMenu or gives it back, so that
// what the idle state offers follows at once; the application sets it while it is up.
inline std::function<void()> SuiviDrapMenu;
// Tells SuiviDrapMenu, when there is one.
void DrapMenuChange();

// Saves DrapMenu, clears it for the life of the guard and gives it back on every exit path.
class DrapMenuGuard {
public:
    DrapMenuGuard() : m_saved(DrapMenu) {
        DrapMenu = false;
        DrapMenuChange();
    }
    ~DrapMenuGuard() {
        DrapMenu = m_saved;
        DrapMenuChange();
    }
    DrapMenuGuard(const DrapMenuGuard&) = delete;
    DrapMenuGuard& operator=(const DrapMenuGuard&) = delete;

private:
    bool m_saved;
};

} // namespace qm::Fncts
