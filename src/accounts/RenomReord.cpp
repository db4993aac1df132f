// Renaming the shown account and putting the accounts in a new order, from the preferences window.

#include "accounts/WinNomCpte.h"
#include "accounts/WinReordCpte.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"

#include <QComboBox>
#include <QPushButton>

namespace qm::prefs {
namespace {

// The popup again one row per account, in index order, with nothing checked or loaded on the way.
void refairePopup(QComboBox* popup, const ComptesPrefs& comptes) {
    popup->clear();
    for (int i = 0; i < comptes.NbComptes(); ++i)
        popup->addItem(comptes.Compte(i).UserCpte);
}

} // namespace

void WinPrefs::ConnecterRenomReord() {
    connect(PushButtRenom, &QPushButton::clicked, this, &WinPrefs::PushButtRenom_Pressed);
    connect(PushButtReord, &QPushButton::clicked, this, &WinPrefs::PushButtReord_Pressed);
}

void WinPrefs::PushButtRenom_Pressed() {
    if (s_services == nullptr) return;
    ComptesPrefs& comptes = s_services->Comptes();
    namespace L = Localisation;
    const int affiche = VerifCompteAffiche();
    if (affiche < 0 || affiche >= comptes.NbComptes()) return;

    const QString nom =
        accounts::WinNomCpte::Demander(this, PopupMenuCompte->itemText(affiche), L::Btn_Renomm_Cpte());
    if (nom.isEmpty()) return;
    // The account's own name is left out: the same name, or another case of it, is accepted.
    if (VerifCpteExiste(affiche, nom)) {
        platform::beep();
        Fncts::MyDialogBox(L::Txt_Cpte_existe_Pas_renomme(), QString(), L::Btn_Annuler(), QString(),
                           QString(), Fncts::IconeNote, nullptr);
        return;
    }
    comptes.Renommer(affiche, nom);

    // Edits still unchecked in the fields stay there, for the same account.
    TampIndex = -1;
    refairePopup(PopupMenuCompte, comptes);
    PopupMenuCompte->setCurrentIndex(affiche);
    TampIndex = affiche;
}

void WinPrefs::PushButtReord_Pressed() {
    if (s_services == nullptr) return;
    ComptesPrefs& comptes = s_services->Comptes();
    const int affiche = VerifCompteAffiche();
    if (affiche < 0 || affiche >= comptes.NbComptes()) return;
    // The shown account is found again by its identity, which a move keeps, whatever names look alike.
    const quint64 id = comptes.Compte(affiche).Id;

    if (!accounts::WinReordCpte::Afficher(this, comptes)) return;

    int nouveau = affiche;
    for (int i = 0; i < comptes.NbComptes(); ++i)
        if (comptes.Compte(i).Id == id) nouveau = i;
    TampIndex = -1;
    refairePopup(PopupMenuCompte, comptes);
    // The fields show this account at its new place: the popup's handler checks them against it (and
    // loads it when the user does not stay), as choosing the account would. Rebuilding already selected
    // row 0, so that row is handled here rather than by a selection the popup would not report.
    TampIndex = nouveau;
    if (PopupMenuCompte->currentIndex() != nouveau)
        PopupMenuCompte->setCurrentIndex(nouveau);
    else
        PopupMenuCompte_SelectionChanged();
    DrapCptesChgt = true;
    DrapPassChgt = true;
}

} // namespace qm::prefs
