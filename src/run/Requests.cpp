#include "run/Requests.h"

#include "platform/Dialogs.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace qm::run {

void CibleRequetes::MessageBox(const QString& text) {
    platform::Dialogs::messageBox(text);
}

qint16 CibleRequetes::DialogErreur(const QString& message, const QString& explanation) {
    return Fncts::MyDialogBox(message, explanation, Localisation::Btn_Continuer(),
                              Localisation::Btn_Arreter(), QString(), Fncts::IconeNote);
}

void CibleRequetes::Inconnue(const MainThreadRequest& request) {
    Fncts::ErreurInterne({QStringLiteral("ThrNo ") + QString::number(int(request.ThrNo)),
                          QLatin1Char('\'') + request.ThrText + QLatin1Char('\''),
                          QStringLiteral("Which Case ?")},
                         QStringLiteral("TimerThr"));
}

qint16 ValeurDecimale(const QString& text) {
    // Leading sign and digits only, as a number typed into a field is read.
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    while (i < t.size() && t[i].isDigit())
        ++i;
    bool ok = false;
    const qlonglong v = t.left(i).toLongLong(&ok);
    if (!ok) return 0;
    return qint16(quint16(quint64(v))); // whole 16-bit value, as a narrowing store keeps it
}

void Requetes::Poster(MainThreadRequest request) {
    if (!WorkerRunning || !WorkerRunning()) {
        Executer(request);
        return;
    }
    request.Numero = ++m_numero;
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
    struct Fait {
        Requetes& r;
        quint64 n;
        ~Fait() { r.m_fait = std::max(r.m_fait, n); }
    } fait{*this, request.Numero};
    switch (request.ThrNo) {
    case CodeRequete::MessageBox:
        m_cible.MessageBox(request.ThrText);
        break;
    case CodeRequete::InfosNbLignes:
        m_cible.Infos(request.ThrText + QString::number(m_cible.NbLignesListe()) + request.ThrTextB);
        break;
    case CodeRequete::Infos:
        m_cible.Infos(request.ThrText);
        break;
    case CodeRequete::DetailsCompte:
        m_cible.DetailsCompte(request.ThrText);
        break;
    case CodeRequete::DetailsIDs: {
        const QStringList parts = request.ThrText.split(QLatin1Char('\t'));
        m_cible.DetailsIDs(parts.value(0), parts.value(1));
        break;
    }
    case CodeRequete::FenetrSocket:
        if (request.ThrText == QLatin1String("Open"))
            m_cible.OuvrirFenetrSocket();
        else
            m_cible.RecreerFenetrSocket();
        break;
    case CodeRequete::AjoutHist:
        m_cible.AjoutHist(request.ThrText);
        break;
    case CodeRequete::LigneListe:
        // Not cut to 16 bits: a list can hold more rows than that.
        ThrListBoxM = m_cible.LigneListe(request.ThrText.trimmed().toInt());
        break;
    case CodeRequete::LigneCpteMess:
        m_cible.LigneCpteMess(ValeurDecimale(request.ThrText));
        break;
    case CodeRequete::FinWMopen:
        m_cible.FinWMopen(request.ThrText);
        break;
    case CodeRequete::LabelSpam:
        m_cible.SetSpamLabel(request.ThrText);
        break;
    case CodeRequete::DialogErreur:
        DerniereReponse = m_cible.DialogErreur(request.ThrText, request.ThrTextB);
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
