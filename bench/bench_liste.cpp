// The message list on screen with 10,000 messages: listed one per turn of the event loop as a fetch lists
// them (how often the list is drawn, the longest turn), sorted, and re-tested after a word change (the
// longest time the event loop waits). The bound for each is 50 ms.
//
// Run by hand from a release build: tools/run-bench, or
//     build/bench/bench/bench_liste [--benchmark_filter=REGEX]
// Exit status: 0 when every figure is within the bound, 1 when one is over.

#include "bornes.h"
#include "fetch/EnregistrementMessage.h"
#include "filter/ListOps.h"
#include "filter/WordLists.h"
#include "mainwin/Vues.h"
#include "store/MainState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qm;

namespace {

constexpr double kBorneMs = 50.0;

quint32 g_seed = 7;
quint32 rnd(quint32 n) {
    g_seed = g_seed * 1103515245u + 12345u;
    return (g_seed >> 8) % n;
}

QString mot() {
    static const char* const syllabes[] = {"ma", "re", "ti",  "lo", "pen", "cha",
                                           "de", "vi", "son", "te", "ra"};
    QString w;
    for (int i = 0, n = 2 + int(rnd(3)); i < n; ++i)
        w += QLatin1String(syllabes[rnd(11)]);
    return w;
}

MessageRecord message(const MainState& state, int i) {
    MessageRecord e;
    e.CompteId = state.Comptes[0].Id;
    e.ID = i + 1;
    e.De = mot() + QStringLiteral("@example.net");
    e.Objet = mot() + QLatin1Char(' ') + mot();
    e.EmailDestA = QStringLiteral("me@example.com");
    e.EmailTaille = {3000 + qint64(rnd(900)), false};
    QString body;
    while (body.size() < 3000)
        body += mot() + (rnd(12) == 0 ? QLatin1Char('\n') : QLatin1Char(' '));
    e.EmailPText = body;
    e.EmailDate = QDateTime(QDate(2026, 11, 1 + i % 30), QTime(i % 24, i % 60));
    return e;
}

// Counts the paint events a widget receives.
class Peintures : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++n;
        return false;
    }
};

// The longest wait of the event loop while work runs: a timer due at every turn notes the gaps.
class Attentes : public QObject {
public:
    Attentes() {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { tic(); });
    }
    void debut() {
        m_max = 0;
        m_clock.start();
        m_timer.start();
    }
    double fin() {
        tic();
        m_timer.stop();
        return double(m_max) / 1e6;
    }

private:
    void tic() {
        m_max = std::max(m_max, m_clock.nsecsElapsed());
        m_clock.restart();
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_max = 0;
};

void BM_ListeAffichee(benchmark::State& st) {
    const int kMessages = int(st.range(0));
    for (auto _ : st) {
        MainState state;
        AccountRecord a = DefaultAccount();
        a.UserEmail = QStringLiteral("me@example.com");
        state.Comptes.append(a);
        filter::SetMotsBloquer(state, {QStringLiteral("penvi"), QStringLiteral("chason")});
        mainwin::ListeMessagesVue vue;
        vue.setModel(&state.Liste);
        vue.setUniformRowHeights(true);
        vue.setRootIsDecorated(false);
        vue.resize(756, 215);
        vue.show();
        QCoreApplication::processEvents();
        Peintures peintures;
        vue.viewport()->installEventFilter(&peintures);

        // Listing: one message per turn, brought into sight, as a fetch does.
        double tourMax = 0;
        QElapsedTimer total;
        total.start();
        for (int i = 0; i < kMessages; ++i) {
            QElapsedTimer tour;
            tour.start();
            const int row = fetch::ListerMessage(state, message(state, i), filter::Vue::Aucune, false);
            vue.scrollTo(state.Liste.index(row, ColNo), QAbstractItemView::EnsureVisible);
            QCoreApplication::processEvents();
            tourMax = std::max(tourMax, double(tour.nsecsElapsed()) / 1e6);
        }
        const double listing = double(total.nsecsElapsed()) / 1e6;
        state.Comptes.setMessageCount(0, state.NbTousMess()); // as the fetch leaves it
        const int dessins = peintures.n;

        // Sorting by sender, then drawn.
        QElapsedTimer tri;
        tri.start();
        state.TrierListe(ColDe, true);
        QCoreApplication::processEvents();
        const double triMs = double(tri.nsecsElapsed()) / 1e6;

        // Re-test after a word change.
        Attentes attentes;
        filter::SetMotsBloquer(state, {QStringLiteral("penvi"), QStringLiteral("tiloma")});
        attentes.debut();
        filter::VerifierMessages(state, false);
        const double retest = attentes.fin();

        st.counters["drawings"] = dessins;
        st.counters["turn_max_ms"] = tourMax;
        st.counters["sort_ms"] = triMs;
        st.counters["retest_wait_ms"] = retest;
        const bool dans = tourMax <= kBorneMs && triMs <= kBorneMs && retest <= kBorneMs;
        bench::noterBorne(st, dans);
        std::printf(
            "%d rows listed in %.0f ms: list drawn %d times, longest turn %.1f ms; sort by sender %.1f ms; "
            "re-test longest wait %.1f ms (bound %.0f ms each: %s)\n",
            kMessages, listing, dessins, tourMax, triMs, retest, kBorneMs, dans ? "within" : "OVER");
    }
}
BENCHMARK(BM_ListeAffichee)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // 1 is a missed bound.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    const int statut = bench::executer();
    benchmark::Shutdown();
    return statut;
}
