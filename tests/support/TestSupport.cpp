#include "support/TestSupport.h"

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "util/fncts_state.h"

namespace qm::test {

void setUp() {
    platform::Dialogs::enableTestMode();
    platform::Desktop::enableTestMode();
    Fncts::InitModule();
}

} // namespace qm::test
