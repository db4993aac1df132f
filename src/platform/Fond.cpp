#include "platform/Fond.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <pthread.h>
#include <sched.h>

namespace qm::platform {
namespace {
// One thread; the application waits for it when it ends.
QThreadPool& pool() {
    static QThreadPool* const p = [] {
        auto* nouveau = new QThreadPool(QCoreApplication::instance());
        nouveau->setMaxThreadCount(1);
        return nouveau;
    }();
    return *p;
}
} // namespace

void enFond(std::function<void()> travail) {
    pool().start([travail = std::move(travail)] {
#ifdef SCHED_IDLE
        // Once idle the thread stays so: an unprivileged thread cannot come back, and only these jobs use it.
        const sched_param aucune{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &aucune);
#endif
        travail();
    });
}

void attendreFond() {
    pool().waitForDone();
}

} // namespace qm::platform
