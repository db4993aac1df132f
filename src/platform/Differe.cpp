#include "platform/Differe.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace qm::platform {

namespace {
const QEvent::Type kEvenement = QEvent::Type(QEvent::registerEventType());
constexpr int kSansCle = -1; // a job that no other replaces
} // namespace

Differe::~Differe() = default;

void Differe::retenir() {
    m_retenu = true;
    if (m_poste) return;
    m_poste = true;
    // Below every posted event of normal priority, the wake of a worker among them.
    QCoreApplication::postEvent(this, new QEvent(kEvenement), Qt::LowEventPriority);
}

void Differe::faire(int cle, std::function<void()> travail) {
    if (!m_retenu) {
        travail();
        return;
    }
    for (Travail& t : m_travaux) {
        if (t.cle == cle && cle != kSansCle) {
            t.faire = std::move(travail);
            return;
        }
    }
    m_travaux.push_back({cle, std::move(travail)});
}

void Differe::ajouter(std::function<void()> travail) {
    retenir();
    m_travaux.push_back({kSansCle, std::move(travail)});
}

void Differe::vider() {
    m_retenu = false;
    // A job may hold again (a dialog's event loop, a new listing): what it adds waits for its own turn.
    std::vector<Travail> travaux = std::exchange(m_travaux, {});
    for (Travail& t : travaux)
        t.faire();
}

bool Differe::event(QEvent* event) {
    if (event->type() != kEvenement) return QObject::event(event);
    m_poste = false;
    vider();
    return true;
}

} // namespace qm::platform
