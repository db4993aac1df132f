/*
 * Counts ticks at 60 a second from a timer started on the first real call, unless a source set by
 * setTickSource replaces it.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>

namespace qm::platform {
namespace {
std::function<qint64()>& override() {
    static std::function<qint64()> f;
    return f;
}
} // namespace

qint64 ticks() {
    if (override()) return override()();
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Example: 1000 ms gives 60 ticks, and 50 ms gives 3.
    return timer.elapsed() * 60 / 1000;
}

void setTickSource(std::function<qint64()> source) {
    override() = std::move(source);
}

} // namespace qm::platform
