#pragma once
// The longest time between two ticks of a 1 ms timer: how long the interface thread was held. For the
// benchmarks that bound a stall of the window.
//
// Beside each stall's wall time, the interface thread's own time on a processor within it, read at both
// ends of the stall: what the program did there, which a busy machine does not stretch. It is the kernel's
// count of the thread's running time (the first field of /proc/self/task/<tid>/schedstat), read through
// clock_gettime(CLOCK_THREAD_CPUTIME_ID), which brings it up to date at the read where the schedstat file
// can lag by a scheduler tick (4 ms). And the steps the code names (platform::EtapeTracee) are timed the
// same way, so that the stall that ran longest says which step ran most of it.

#include "platform/Trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <time.h>

namespace qm::test {

class Sonde : public QObject {
public:
    // A stall: its wall time and running time, and the named step that ran longest within it.
    struct Arret {
        double murMs = 0;
        double propreMs = 0;
        const char* etape = nullptr; // nullptr: outside every named step
        double etapeMs = 0;
    };

    Sonde() {
        m_t.setTimerType(Qt::PreciseTimer);
        m_t.setInterval(1);
        connect(&m_t, &QTimer::timeout, this, [this] { finArret(); });
    }
    ~Sonde() override { ecouter(false); }
    void demarrer() {
        m_plusLong = m_plusActif = Arret{};
        m_h.start();
        m_dernier = 0;
        m_cpuDebut = m_cpuPas = cpuNs();
        m_nb = 0;
        m_courante = nullptr;
        ecouter(true);
        m_t.start();
    }
    // The longest stall since demarrer, in ms, counted up to now.
    double arreter() {
        finArret();
        m_t.stop();
        ecouter(false);
        return m_plusLong.murMs;
    }
    // After arreter: the longest stall (in wall time), and the one the thread ran longest in.
    const Arret& plusLong() const { return m_plusLong; }
    const Arret& plusActif() const { return m_plusActif; }

private:
    static qint64 cpuNs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    // The running time since the last change of step goes to the step left.
    void compter(qint64 maintenant) {
        const qint64 ns = maintenant - m_cpuPas;
        m_cpuPas = maintenant;
        for (int i = 0; i < m_nb; ++i)
            if (m_parEtape[i].first == m_courante) {
                m_parEtape[i].second += ns;
                return;
            }
        if (m_nb < int(m_parEtape.size())) m_parEtape[m_nb++] = {m_courante, ns};
    }
    static void surEtape(const char* etape) {
        // Work the pool runs names its steps too: only the interface thread's are its stalls'.
        if (QThread::currentThread() != QCoreApplication::instance()->thread() || !s_active) return;
        s_active->compter(cpuNs());
        s_active->m_courante = etape;
    }
    void ecouter(bool oui) {
        if (oui) {
            s_active = this;
            platform::g_ecouteEtapes = &Sonde::surEtape;
        } else if (s_active == this) {
            s_active = nullptr;
            platform::g_ecouteEtapes = nullptr;
        }
    }
    void finArret() {
        const qint64 n = m_h.nsecsElapsed();
        const qint64 cpu = cpuNs();
        compter(cpu);
        Arret a{double(n - m_dernier) / 1e6, double(cpu - m_cpuDebut) / 1e6};
        for (int i = 0; i < m_nb; ++i)
            if (double(m_parEtape[i].second) / 1e6 > a.etapeMs)
                a = {a.murMs, a.propreMs, m_parEtape[i].first, double(m_parEtape[i].second) / 1e6};
        if (a.murMs > m_plusLong.murMs) m_plusLong = a;
        if (a.propreMs > m_plusActif.propreMs) m_plusActif = a;
        m_dernier = n;
        m_cpuDebut = cpu;
        m_nb = 0;
    }

    static inline Sonde* s_active = nullptr;
    QTimer m_t;
    QElapsedTimer m_h;
    qint64 m_dernier = 0;
    qint64 m_cpuDebut = 0; // the running time as the stall began
    qint64 m_cpuPas = 0;   // and as the step under way began
    const char* m_courante = nullptr;
    std::array<std::pair<const char*, qint64>, 32> m_parEtape{};
    int m_nb = 0;
    Arret m_plusLong, m_plusActif;
};

} // namespace qm::test
