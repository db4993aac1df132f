/*
 * Resets the module's shared flags and texts to their starting values, and forwards each DrapMenu
 * change to SuiviDrapMenu when one is set.
 */
#include "util/fncts_state.h"

#include "platform/Dialogs.h"

namespace qm::Fncts {

void InitModule() {
    AffHelpTag = false;
    AinitProg = false;
    AlertVerAjour = false;
    ArretUrg = false;
    DefAppEncod.clear();
    DossierPref.clear();
    DrapDiagBox = false;
    DrapMenu = false;
    TexteVerMaJ.clear();
    platform::Dialogs::resumeShowing();
}

void DrapMenuChange() {
    if (SuiviDrapMenu) SuiviDrapMenu();
}

} // namespace qm::Fncts
