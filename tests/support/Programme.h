#pragma once
// One start of the whole program (application object and main window) up to the end of its start-up,
// then its quit through the main window's close; in between, the test's change runs.

#include <functional>

namespace qm {
class App;
class WinMain;
} // namespace qm

namespace qm::test {

void runProgramOnce(const std::function<void(App&, WinMain&)>& change);

} // namespace qm::test
