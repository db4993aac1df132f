#pragma once
// Work done ahead of need on a thread of its own, in the processor's idle class: it runs only on a core
// nothing else wants, so it never slows what the user is waiting for (a window's first frame, a fetch).
// Jobs run one after the other; what one prepares must also be made where it is needed if it has not
// run yet.

#include <functional>

namespace qm::platform {

void enFond(std::function<void()> travail);
// Waits until every job given so far has run.
void attendreFond();

} // namespace qm::platform
