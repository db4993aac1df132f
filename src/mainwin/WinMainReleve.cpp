// The main window's side of the fetch run: its body given to run control, and what the session shows.
#include "mainwin/WinMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace qm {

void WinMain::BrancherReleve() {
    Session = std::make_unique<fetch::Releve>(fetch::Releve::Moyens{State, Runs, Requetes, ThreadRelMess});
    Session->AffInfos = [this](const QString& text) { Infos->setText(text); };
    Session->ValSlidPause = [this] { return ValSlidPause(); };
    Session->SurConnecte = [this](bool connecte) { Connecte = connecte; };
    Session->EncodFich = [this]() -> const QList<decode::Encodage>& { return m_app.EncodagesFichiers(); };
    Session->Codes = [this]() -> const decode::CodeTable& { return m_app.TableCodes(); };
    Session->VerifDest = [this] { return CheckBoxVerifDest->isChecked(); };
    Runs.RelMessTsCptes = [this]() -> QCoro::Task<> { return Session->RelMessTsCptes(); };
}

void WinMain::SetTexteNbLignes(const QString& text) {
    EditFieldNbLignCharg->setText(text);
}

} // namespace qm
