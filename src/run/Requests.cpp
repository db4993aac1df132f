#include "run/Requests.h"

#include "platform/Dialogs.h"
#include "util/fncts_dialogs.h"

#include <utility>

namespace qm::run {

void CibleRequetes::MessageBox(const QString& text) {
    platform::Dialogs::messageBox(text);
}

void CibleRequetes::Inconnue(const MainThreadRequest& request) {
    Fncts::ErreurInterne({QStringLiteral("ThrNo ") + QString::number(int(request.ThrNo)),
                          QLatin1Char('\'') + request.ThrText + QLatin1Char('\''),
                          QStringLiteral("Which Case ?")},
                         QStringLiteral("TimerThr"));
}

void Requetes::Poster(MainThreadRequest request) {
    if (!WorkerRunning || !WorkerRunning()) {
        Executer(request);
        return;
    }
    m_file.push_back(std::move(request));
    if (PauseWorker) PauseWorker();
}

std::optional<MainThreadRequest> Requetes::Prendre() {
    if (m_file.empty()) return std::nullopt;
    MainThreadRequest r = std::move(m_file.front());
    m_file.pop_front();
    return r;
}

void Requetes::Executer(const MainThreadRequest& request) {
    switch (request.ThrNo) {
    case CodeRequete::MessageBox:
        m_cible.MessageBox(request.ThrText);
        break;
    case CodeRequete::LabelSpam:
        m_cible.SetSpamLabel(request.ThrText);
        break;
    case CodeRequete::AideLabelSpam:
        m_cible.SetSpamLabelHelpTag(request.ThrText);
        break;
    default:
        m_cible.Inconnue(request);
        break;
    }
}

} // namespace qm::run
