// The main window's side of the fetch run: its body given to run control, and what the session shows.
#include "mainwin/WinMain.h"

#include "mainwin/Vues.h"
#include "purge/Historique.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace qm {

void WinMain::BrancherReleve() {
    Session = std::make_unique<fetch::Releve>(
        fetch::Releve::Moyens{State, Runs, Requetes, ThreadRelMess, &ThreadSuppMess});
    Session->AffInfos = [this](const QString& text) { AffInfos(text); };
    Session->ValSlidPause = [this] { return ValSlidPause(); };
    Session->AffIDs = [this](int asked, int received) {
        m_app.DetailsIDs(QString::number(asked), QString::number(received));
    };
    // The list follows the fetch: the row just listed is brought into sight.
    Session->SuivreLigne = [this](int row) {
        ListBoxMessages->scrollTo(State.Liste.index(row, ColNo), QAbstractItemView::EnsureVisible);
    };
    Session->SurConnecte = [this](bool connecte) { Connecte = connecte; };
    Session->EncodFich = [this]() -> const QList<decode::Encodage>& { return m_app.EncodagesFichiers(); };
    Session->Codes = [this]() -> const decode::CodeTable& { return m_app.TableCodes(); };
    Session->VerifDest = [this] { return CheckBoxVerifDest->isChecked(); };
    // The guard in force: the fetch-details window's once confirmed, the stored one before it exists.
    Session->PasSuppSiIdDiff = [this] { return m_app.PasSuppSiIdDiff(); };
    Runs.RelMessTsCptes = [this]() -> QCoro::Task<> { return Session->RelMessTsCptes(); };

    Purge =
        std::make_unique<purge::Purge>(purge::Purge::Moyens{State, Runs, Requetes, *Session, ThreadSuppMess});
    Purge->ValSlidPause = [this] { return ValSlidPause(); };
    Purge->InscrireHistorique = [this](const QString& text) { return m_app.HistInscrire(text); };
    Purge->ConfirmerHistorique = [this](const QString& text) { return m_app.HistConfirmer(text); };
    Purge->EcritureHistorique = [this](bool enCours) { m_app.EcritureHistorique(enCours); };
    // The sender and subject as the list shows them, the rest from the message's record; made on the pool
    // from what is taken here.
    Purge->FaireHist = [this](int row) -> std::function<QString()> {
        const MessageRecord* r = State.Liste.record(row);
        if (!r) return {};
        return [source = purge::PreparerHist(*r, State)] { return purge::FaireHist(source); };
    };
    Runs.SuppMessTsCptes = [this]() -> QCoro::Task<> { return Purge->SuppMessTsCptes(); };
}

void WinMain::SetTexteNbLignes(const QString& text) {
    EditFieldNbLignCharg->setText(text);
}

} // namespace qm
