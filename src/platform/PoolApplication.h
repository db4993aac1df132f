#pragma once
// A thread pool owned by the application, which waits for its jobs when it ends; made again should an
// application come after the one that owned it. Each kind of job keeps its own (p), with its own count of
// threads, and may be of its own kind (Pool, a QThreadPool) to end otherwise.

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace qm::platform {

template <typename Pool = QThreadPool> QThreadPool& poolApplication(QPointer<QThreadPool>& p, int fils) {
    if (!p) {
        p = new Pool(QCoreApplication::instance());
        p->setMaxThreadCount(fils);
    }
    return *p;
}

} // namespace qm::platform
