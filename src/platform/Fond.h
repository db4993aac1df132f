#pragma once
// Work done ahead of need on a thread of its own, at the lowest scheduling priority: it runs on a core
// nothing else wants, so it does not slow what the user is waiting for (a window's first frame, a
// fetch). Jobs run one after the other; what one prepares must also be made where it is needed if it
// has not run yet. A job must not hold anything the interface thread may wait for (the loader's lock, a
// mutex held long): at this priority it can take a while to let go. Called from the interface thread.

#include <functional>

namespace qm::platform {

// The nice value of the thread that runs the jobs.
inline constexpr int kGentillesse = 19;

void enFond(std::function<void()> travail);
// Waits until every job given so far has run.
void attendreFond();

// The program's end: the jobs not begun are dropped and the one under way is told to give up; nothing
// is waited for. At this priority, on a busy machine, the jobs left could take minutes to run out, and
// nobody needs them any more. Nor does anything wait for the jobs' thread when the process ends.
void abandonnerFond();
// In a job: true once it has been given up. A long job looks at it between short steps and returns,
// leaving nothing half made where others would find it.
bool fondAbandonne();

} // namespace qm::platform
