#pragma once
// A thread pool owned by the application, which waits for its jobs when it ends; made again should an
// application come after the one that owned it. Each kind of job keeps its own (p), with its own count of
// threads.

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace qm::platform {

inline QThreadPool& poolApplication(QPointer<QThreadPool>& p, int fils) {
    if (!p) {
        p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(fils);
    }
    return *p;
}

} // namespace qm::platform
