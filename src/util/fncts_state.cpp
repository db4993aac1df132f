#include "util/fncts_state.h"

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
}

void DrapMenuChange() {
    if (SuiviDrapMenu) SuiviDrapMenu();
}

} // namespace qm::Fncts
