#include "platform/Differe.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace qm::platform {

namespace {
const QEvent::Type kEvenement = QEvent::Type(QEvent::registerEventType());
} // namespace

Differe::~Differe() = default;

void Differe::ajouter(std::function<void()> travail) {
    // Below every posted event of normal priority, the wake of a worker among them.
    if (m_travaux.empty()) QCoreApplication::postEvent(this, new QEvent(kEvenement), Qt::LowEventPriority);
    m_travaux.push_back(std::move(travail));
}

bool Differe::event(QEvent* event) {
    if (event->type() != kEvenement) return QObject::event(event);
    // A job may add another: that one waits for a turn of its own.
    std::vector<std::function<void()>> travaux = std::exchange(m_travaux, {});
    for (std::function<void()>& t : travaux)
        t();
    return true;
}

} // namespace qm::platform
