// The purge's benchmark: a timing, not a test, so CTest and CI never run it.
//
// A mailbox of N messages (300 by default), every one marked as spam, is purged through the real run
// (run control, the purge worker, the POP3 session and client) against the scripted server, whose answers
// come at once; the pause slider at 0 and the run's own pacing kept as it is. The same purge is timed
// against a server that gives ids and one that gives none (UIDL refused), five times each. Without ids
// the purge checks the message count once and the content and size of each message; either way the sizes
// come in one LIST a session and each message read again is judged again by the spam test, so a deletion
// costs about what it costs with ids. Figure: the median wall time a deletion,
// each way, and the difference. Bound: without ids, at most 5 ms more a deletion.
//
// Run it by hand from a release build (a sanitizer build's timings mean nothing):
//     cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//     cmake --build build/rel --target bench_purge
//     QT_QPA_PLATFORM=offscreen build/rel/tests/bench_purge [--messages N]
// Exit status: 0 when the bound holds, 1 when it is over, 2 when it could not run.

#include "../../bench/arguments.h"
#include "support/BancScript.h"
#include "support/ServeurPop3Fautif.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace qm;

namespace {

constexpr double kBorneMs = 5.0;
constexpr int kTours = 5;

// One purge of n spam; the wall time of the purge alone, in ms, or -1 when it did not delete them all.
double purger(int n, bool ids) {
    test::ServeurPop3Fautif s(n);
    s.sansUidl = !ids;
    test::BancScript b;
    QList<int> tous;
    for (int i = 0; i < n; ++i)
        tous << i;
    b.releverPuisMarquer(n, tous, false, 600000);
    if (b.State.Liste.rowCount() != n) return -1;
    QElapsedTimer t;
    t.start();
    b.runs.BevBtnPurgAct(false);
    if (!b.attendreRepos(600000)) return -1;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return s.boite().isEmpty() ? ms : -1;
}

struct Mesure {
    double min, mediane, max;
};

Mesure mesurer(int n, bool ids) {
    QList<double> parDele;
    for (int k = 0; k < kTours; ++k) {
        const double ms = purger(n, ids);
        if (ms < 0) return {-1, -1, -1};
        parDele << ms / n;
    }
    std::sort(parDele.begin(), parDele.end());
    return {parDele.first(), parDele[kTours / 2], parDele.last()};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::Dialogs::enableTestMode();
    int n = 300;
    const QStringList args = app.arguments();
    if (!bench::argumentsConnus(args, {QStringLiteral("--messages")})) return bench::kNePeutTourner;
    if (const qsizetype i = args.indexOf(QStringLiteral("--messages")); i >= 0) n = args.value(i + 1).toInt();
    if (n <= 0) return 2;

    const Mesure avec = mesurer(n, true);
    const Mesure sans = mesurer(n, false);
    if (avec.mediane < 0 || sans.mediane < 0) {
        std::fprintf(stderr, "bench_purge: a purge did not delete all its spam\n");
        return 2;
    }
    std::printf("purge of %d spam, ms a deletion (min / median / max of %d)\n", n, kTours);
    std::printf("  with ids:    %.2f / %.2f / %.2f\n", avec.min, avec.mediane, avec.max);
    std::printf("  without ids: %.2f / %.2f / %.2f\n", sans.min, sans.mediane, sans.max);
    const double ecart = sans.mediane - avec.mediane;
    std::printf("  without ids costs %.2f ms more a deletion (bound %.1f): %s\n", ecart, kBorneMs,
                ecart <= kBorneMs ? "ok" : "OVER");
    return ecart <= kBorneMs ? 0 : 1;
}
