#include "platform/Fond.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm::platform {
namespace {
// One thread; the application owns it and waits for it when it ends. Made again should an application
// come after the one that owned it.
QThreadPool& pool() {
    static QPointer<QThreadPool> p;
    if (!p) {
        p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(1);
    }
    return *p;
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
