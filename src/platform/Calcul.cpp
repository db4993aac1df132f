#include "platform/Calcul.h"

#include "platform/PoolApplication.h"

#include <QThread>

namespace qm::platform {
namespace {
// Apart from the pool of work done ahead of need (Fond): this work is waited for, and runs at the
// program's own priority.
QThreadPool& pool() {
    static QPointer<QThreadPool> p;
    return poolApplication(p, qMax(2, QThread::idealThreadCount()));
}
} // namespace

void lancerCalcul(std::function<void()> travail) {
    pool().start(std::move(travail));
}

} // namespace qm::platform
