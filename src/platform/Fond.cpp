#include "platform/Fond.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace qm::platform {
namespace {

struct Travail {
    std::function<void()> f;
    quint64 abandons = 0; // the count it was given at
};

// Shared by the interface thread and the jobs' thread, and never destroyed: nobody waits for that
// thread at the program's end (at the lowest priority, on a busy machine, it could take minutes even to
// end), so it may still be giving up a job when the process ends.
struct Etat {
    std::mutex verrou;
    std::condition_variable signal;
    std::deque<Travail> file;          // the jobs not begun
    bool enCours = false;              // a job runs
    bool fil = false;                  // the thread is there
    std::atomic<quint64> abandons = 0; // raised by each abandonment: a job given before it gives up
};

Etat& etat() {
    static Etat* const e = new Etat;
    return *e;
}

// On the jobs' thread: whether a job runs, and the count it was given at.
thread_local bool t_travail = false;
thread_local quint64 t_abandons = 0;

void boucle() {
    // The lowest share of a processor that still moves on under load. An unprivileged thread cannot raise
    // its share again, and only these jobs use this one.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kGentillesse);
    Etat& e = etat();
    std::unique_lock garde(e.verrou);
    while (true) {
        e.signal.wait(garde, [&e] { return !e.file.empty(); });
        Travail travail = std::move(e.file.front());
        e.file.pop_front();
        e.enCours = true;
        garde.unlock();
        t_travail = true;
        t_abandons = travail.abandons;
        travail.f();
        travail.f = nullptr; // what it holds goes before the job counts as done
        t_travail = false;
        garde.lock();
        e.enCours = false;
        e.signal.notify_all();
    }
}
} // namespace

void enFond(std::function<void()> travail) {
    Etat& e = etat();
    const std::lock_guard garde(e.verrou);
    e.file.push_back({std::move(travail), e.abandons.load()});
    if (!e.fil) {
        std::thread(boucle).detach();
        e.fil = true;
    }
    e.signal.notify_all();
}

void attendreFond() {
    Etat& e = etat();
    std::unique_lock garde(e.verrou);
    e.signal.wait(garde, [&e] { return e.file.empty() && !e.enCours; });
}

void abandonnerFond() {
    Etat& e = etat();
    std::deque<Travail> laisses;
    {
        const std::lock_guard garde(e.verrou);
        ++e.abandons;
        laisses.swap(e.file);
        e.signal.notify_all();
    }
}

bool fondAbandonne() {
    return t_travail && etat().abandons.load() != t_abandons;
}

} // namespace qm::platform
