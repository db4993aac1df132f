#include "platform/Fond.h"

#include "platform/PoolApplication.h"

#include <atomic>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm::platform {
namespace {
// Raised by each abandonment: a job given before it gives up.
std::atomic<quint64> g_abandons = 0;
// On the jobs' thread: whether a job runs, and the count it was given at.
thread_local bool t_travail = false;
thread_local quint64 t_abandons = 0;

void abandonner(QThreadPool& p) {
    ++g_abandons;
    p.clear();
}

// Ends with the application as the program's end does: what is left is given up, and only the job under
// way is waited for, up to its next step.
class PoolFond : public QThreadPool {
public:
    using QThreadPool::QThreadPool;
    ~PoolFond() override {
        abandonner(*this);
        waitForDone();
    }
};

QPointer<QThreadPool> g_pool;

// One thread: jobs run one after the other.
QThreadPool& pool() {
    return poolApplication<PoolFond>(g_pool, 1);
}
} // namespace

void enFond(std::function<void()> travail) {
    pool().start([travail = std::move(travail), abandons = g_abandons.load()] {
        // The lowest share of a processor that still moves on under load: the end of the program gives up
        // what is left rather than wait for it. An unprivileged thread cannot raise its share again, and
        // only these jobs use this one.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kGentillesse);
        t_travail = true;
        t_abandons = abandons;
        travail();
        t_travail = false;
    });
}

void attendreFond() {
    pool().waitForDone();
}

void abandonnerFond() {
    if (g_pool) abandonner(*g_pool);
}

bool fondAbandonne() {
    return t_travail && g_abandons.load() != t_abandons;
}

} // namespace qm::platform
