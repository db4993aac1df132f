/*
 * Replaces the program's tick source with a counter that a precise timer raises by three on each
 * timeout.
 */
#include "support/HorlogeTours.h"

#include "platform/Clock.h"

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <utility>

namespace qm::test {

namespace {
constexpr int kParTour = 3;
std::atomic<qint64> g_ticks{0};
QTimer* g_tours = nullptr;
} // namespace

void horlogeAuxTours(int ticksParSeconde) {
    // The larger of the two values, so the clock never goes back when it is installed over the
    // real one or installed again.
    g_ticks = std::max(g_ticks.load(), platform::ticks());
    platform::setTickSource([] { return g_ticks.load(); });
    if (!g_tours) {
        g_tours = new QTimer;
        g_tours->setTimerType(Qt::PreciseTimer);
        QObject::connect(g_tours, &QTimer::timeout, [] { g_ticks += kParTour; });
    }
    // At 600 ticks a second the interval is 1000*3/600 = 5 ms; rates above 3000 are held to 1 ms
    // and so run slower than asked.
    g_tours->start(std::max(1, 1000 * kParTour / ticksParSeconde));
}

void finHorlogeAuxTours() {
    platform::setTickSource(nullptr);
    // g_ticks keeps its value, so a later install goes on from there.
    delete std::exchange(g_tours, nullptr);
}

} // namespace qm::test
