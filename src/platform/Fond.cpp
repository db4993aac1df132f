#include "platform/Fond.h"

#include "platform/PoolApplication.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm::platform {
namespace {
// One thread: jobs run one after the other.
QThreadPool& pool() {
    static QPointer<QThreadPool> p;
    return poolApplication(p, 1);
}
} // namespace

void enFond(std::function<void()> travail) {
    pool().start([travail = std::move(travail)] {
        // The lowest share of a processor that still moves on under load: the application waits for the
        // job when it quits. An unprivileged thread cannot raise its share again, and only these jobs use
        // this one.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kGentillesse);
        travail();
    });
}

void attendreFond() {
    pool().waitForDone();
}

} // namespace qm::platform
