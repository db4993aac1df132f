#include "platform/Calcul.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

namespace qm::platform {
namespace {
// Owned by the application, which waits for it when it ends; made again should an application come
// after the one that owned it. Apart from the pool of work done ahead of need (Fond): this work is
// waited for, and runs at the program's own priority.
QThreadPool& pool() {
    static QPointer<QThreadPool> p;
    if (!p) {
        p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
    }
    return *p;
}
} // namespace

void lancerCalcul(std::function<void()> travail) {
    pool().start(std::move(travail));
}

} // namespace qm::platform
