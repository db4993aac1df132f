// Deleting the shown account from the preferences window. There is always one account: the only one is
// reset to the defaults instead of being removed.

#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_text.h"

#include <QComboBox>
#include <QPushButton>
#include <algorithm>

namespace qm::prefs {

void WinPrefs::ConnecterSuppCompte() {
    connect(PushButtSupp, &QPushButton::clicked, this, &WinPrefs::PushButtSupp_Pressed);
}

void WinPrefs::PushButtSupp_Pressed() {
    if (s_services == nullptr) return;
    ComptesPrefs& comptes = s_services->Comptes();
    const int ligne = PopupMenuCompte->currentIndex();
    if (TampIndex != ligne)
        Fncts::ErreurInterne(
            {QStringLiteral("Should be ="), QStringLiteral("TampIndex = ") + QString::number(TampIndex),
             QStringLiteral("PopupMenuCompte.SelectedRowIndex = ") + QString::number(ligne)});
    // The popup and the list disagree on how many accounts there are: nothing is safe to remove.
    if (ligne < 0 || ligne >= comptes.NbComptes()) return;

    platform::beep();
    namespace L = Localisation;
    const QString question = Fncts::FracTexte(L::Txt_Etes_vous_sur_supprimer_cpte(), 1) +
                             PopupMenuCompte->currentText() +
                             Fncts::FracTexte(L::Txt_Etes_vous_sur_supprimer_cpte(), 2);
    // "Annuler" is the default: Return, Escape and the close box all press it, so dismissing the
    // question keeps the account; only "Supprimer" deletes.
    if (Fncts::MyDialogBox(question, QString(), L::Btn_Annuler(), QString(), L::Btn_Supp(), Fncts::IconeNote,
                           nullptr) != Fncts::ReponseAutre)
        return;

    DrapCptesChgt = true;
    DrapPassChgt = true;
    const int t = TampIndex;
    TampIndex = -1;
    if (comptes.NbComptes() == 1)
        comptes.ReinitialiserSeul();
    else
        comptes.Supprimer(ligne);

    PopupMenuCompte->clear();
    for (int k = 0; k < comptes.NbComptes(); ++k)
        PopupMenuCompte->addItem(comptes.Compte(k).UserCpte);
    // The account before the deleted one; within the list even when the popup and the fields disagreed.
    const int n = std::clamp(t - 1, 0, comptes.NbComptes() - 1);
    PopupMenuCompte->setCurrentIndex(n);
    ChargerCompte(n);
    TampIndex = n;
}

} // namespace qm::prefs
