// Hostile subjects and senders: 3 MB header values of every shape decoded as the list shows them. For
// each shape, the time of one decoding and the most memory it held at once, as a multiple of the
// header's size; the bound is 100 ms and 10 x.
//
// Run by hand from a release build: tools/run-bench, or
//     build/bench/bench/bench_entetes [--benchmark_filter=REGEX]
// Exit status: 0 when every shape is within the bounds, 1 when one is over, 2 on an unknown argument.

#include "bornes.h"
#include "compte_memoire.h"
#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "fetch/Sujet.h"
#include "formes_entetes.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <time.h>

using namespace qm;

namespace {

constexpr double kBorneMs = 100.0;
constexpr double kBorneFois = 10.0;

const QList<decode::Encodage>& encodages() {
    static const QList<decode::Encodage> l = [] {
        QList<decode::Encodage> e;
        decode::CreerEncodTab(e);
        return e;
    }();
    return l;
}

const decode::CodeTable& codes() {
    static const decode::CodeTable t = decode::CreerTabCodes();
    return t;
}

// Processor time of this thread, page faults included.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void BM_Entete(benchmark::State& state, const bench::Forme& forme) {
    const QString brut = forme.valeur();
    // The tables are built once at the program's start, not per message.
    encodages();
    codes();
    (void)fetch::DecoderMotsCodes(QStringLiteral("=?UTF-8?Q?a?= b"), encodages(), codes());
    long long pic = 0;
    double pireMs = 0;
    double totalMs = 0;
    double totalCpuMs = 0;
    long long fois = 0;
    for (auto _ : state) {
        const long long avant = g_enCours.load();
        g_pic.store(avant);
        const auto debut = std::chrono::steady_clock::now();
        const double debutCpu = cpuMs();
        QString texte = forme.expediteur ? fetch::TexteExpediteur(brut, encodages(), codes())
                                         : fetch::CreerSujet(brut, encodages(), codes());
        totalCpuMs += cpuMs() - debutCpu;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
        pic = std::max(pic, g_pic.load() - avant);
        pireMs = std::max(pireMs, ms);
        totalMs += ms;
        ++fois;
        benchmark::DoNotOptimize(texte);
    }
    const double memoire = double(pic) / double(brut.size());
    const double moyenneMs = totalMs / double(std::max(1LL, fois));
    const double moyenneCpuMs = totalCpuMs / double(std::max(1LL, fois));
    state.counters["octets"] = double(brut.size());
    state.counters["pire_ms"] = pireMs;
    state.counters["moyenne_ms"] = moyenneMs;
    state.counters["cpu_ms"] = moyenneCpuMs;
    if (kMemoireComptee) state.counters["memoire_x"] = memoire;
    // The machine is shared: the bound is held against the processor time of the decoding thread, the
    // wall times are shown beside it.
    const bool dansBornes = moyenneCpuMs < kBorneMs && (!kMemoireComptee || memoire < kBorneFois);
    bench::noterBorne(state, dansBornes);
    state.SetLabel(std::string(dansBornes ? "dans les bornes" : "HORS BORNES") + " (< 100 ms, < 10 x)");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::Dialogs::enableTestMode();
    for (const bench::Forme& forme : bench::kFormes) {
        benchmark::RegisterBenchmark((std::string("BM_Entete/") + forme.nom).c_str(), BM_Entete, forme)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3);
    }
    benchmark::Initialize(&argc, argv);
    // 1 is a missed bound.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    const int statut = bench::executer();
    benchmark::Shutdown();
    return statut;
}
