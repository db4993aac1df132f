#pragma once
// The tick counter: 60 ticks a second since the program started. Tests may replace it.

#include <QtGlobal>
#include <functional>

namespace qm::platform {

qint64 ticks();
void setTickSource(std::function<qint64()> source); // nullptr: the real clock
constexpr int ticksToMs(qint64 t) {
    return int(t * 1000 / 60);
}

} // namespace qm::platform
