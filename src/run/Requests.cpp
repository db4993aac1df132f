/*
 * Carries requests from worker coroutines to the interface thread and performs them there. Poster
 * performs a request at once when no worker runs; otherwise it numbers the request, queues it and
 * pauses the worker. Prendre hands out the oldest request, and Executer sends each kind to
 * CibleRequetes and records the highest number done in m_fait.
 */
#include "run/Requests.h"

#include "platform/Dialogs.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace qm::run {

void CibleRequetes::MessageBox(const QString& text) {
    platform::Dialogs::messageBox(text);
}

qint16 CibleRequetes::DialogErreur(const QString& message, const QString& explanation) {
    // Executer keeps the returned button code in DerniereReponse.
    return Fncts::MyDialogBox(message, explanation, Localisation::Btn_Continuer(),
                              Localisation::Btn_Arreter(), QString(), Fncts::IconeNote);
}

void CibleRequetes::Inconnue(CodeRequete code, const QString& text) {
    Fncts::ErreurInterne({QStringLiteral("ThrNo ") + QString::number(int(code)),
                          QLatin1Char('\'') + text + QLatin1Char('\''), QStringLiteral("Which Case ?")},
                         QStringLiteral("TimerThr"));
}

void Requetes::Poster(MainThreadRequest request) {
    // A missing WorkerRunning callback counts as no worker running, so the request is performed at
    // once without going through the queue.
    if (!WorkerRunning || !WorkerRunning()) {
        Executer(request);
        return;
    }
    // Pre-increment makes the first queued request number 1, and each later one is higher than any
    // before it.
    m_file.push_back({std::move(request), ++m_numero});
    if (PauseWorker) PauseWorker();
}

std::optional<Requetes::EnFile> Requetes::Prendre() {
    if (m_file.empty()) return std::nullopt;
    EnFile r = std::move(m_file.front());
    m_file.pop_front();
    return r;
}

namespace {

QString Numero(const std::optional<int>& n) {
    return n ? QString::number(*n) : QString();
}

} // namespace

void Requetes::Executer(const EnFile& request) {
    struct Fait {
        Requetes& r;
        quint64 n;
        // Runs on every way out of Executer, even if the effect throws; max keeps m_fait from
        // going back when a lower number is performed after a higher one.
        ~Fait() { r.m_fait = std::max(r.m_fait, n); }
    } fait{*this, request.Numero};
    CibleRequetes& c = m_cible;
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, req::MessageBox>)
                c.MessageBox(r.Texte);
            else if constexpr (std::is_same_v<R, req::InfosNbLignes>)
                c.Infos(r.Avant + QString::number(c.NbLignesListe()) + r.Apres);
            else if constexpr (std::is_same_v<R, req::Infos>)
                c.Infos(r.Texte);
            else if constexpr (std::is_same_v<R, req::DetailsCompte>)
                c.DetailsCompte(r.Texte);
            else if constexpr (std::is_same_v<R, req::DetailsIDs>)
                c.DetailsIDs(Numero(r.Demande), Numero(r.Recu));
            else if constexpr (std::is_same_v<R, req::NbSpam>)
                c.AfficherNbSpam(r.Spam, r.Inconnus, r.Connus);
            else if constexpr (std::is_same_v<R, req::OuvrirFenetrSocket>)
                c.OuvrirFenetrSocket();
            else if constexpr (std::is_same_v<R, req::RecreerFenetrSocket>)
                c.RecreerFenetrSocket();
            else if constexpr (std::is_same_v<R, req::AjoutHist>)
                c.AjoutHist(r.Texte);
            else if constexpr (std::is_same_v<R, req::LigneCpteMess>)
                c.LigneCpteMess(r.Compte);
            else if constexpr (std::is_same_v<R, req::FinWMopen>)
                c.FinWMopen(r.PremierLancement);
            else if constexpr (std::is_same_v<R, req::DialogErreur>)
                DerniereReponse = c.DialogErreur(r.Message, r.Explication);
            else
                static_assert(sizeof(R) == 0, "a request without its effect");
        },
        request.Requete);
}

} // namespace qm::run
