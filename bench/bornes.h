#pragma once
// The exit status of a Google Benchmark program with bounds: each benchmark notes its verdict in its
// counter "over_bound", and executer() reads it in the runs the library reports. Only those count: the
// short runs it makes first to size the iterations, cold and never shown, would fail a bound the shown
// figures hold.

#include <benchmark/benchmark.h>
#include <vector>

namespace qm::bench {

inline constexpr const char* kHorsBorne = "over_bound";

inline void noterBorne(benchmark::State& state, bool tenue) {
    state.counters[kHorsBorne] = tenue ? 0.0 : 1.0;
}

// Shows the runs as --benchmark_format asks and notes whether one missed a bound. Over repetitions the
// aggregates (mean, median, deviation) of the counter are above 0 only when a repetition missed one.
class Rapport : public benchmark::BenchmarkReporter {
public:
    bool horsBorne() const { return m_horsBorne; }

    bool ReportContext(const Context& contexte) override { return m_affichage->ReportContext(contexte); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const auto c = r.counters.find(kHorsBorne);
            // "> 0": the coefficient of variation of all-zero figures is NaN.
            if (c != r.counters.end() && c->second.value > 0) m_horsBorne = true;
        }
        m_affichage->ReportRuns(runs);
    }
    void Finalize() override { m_affichage->Finalize(); }

private:
    // The library's own reporter, kept by it for the whole process.
    benchmark::BenchmarkReporter* m_affichage = benchmark::CreateDefaultDisplayReporter();
    bool m_horsBorne = false;
};

// Runs the benchmarks the command line selects: 0 when every reported run held its bounds, 1 when one
// missed one.
inline int executer() {
    Rapport rapport;
    benchmark::RunSpecifiedBenchmarks(&rapport);
    return rapport.horsBorne() ? 1 : 0;
}

} // namespace qm::bench
