// Adding an account from the preferences window: a fresh one with the default values, or a copy of the
// shown one, named in the name sheet and appended to the accounts.

#include "accounts/WinNomCpte.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_sound.h"
#include "util/fncts_windows.h"

#include <QComboBox>
#include <QPushButton>

namespace qm::prefs {
int WinPrefs::VerifCompteAffiche() {
    const int ligne = PopupMenuCompte->currentIndex();
    if (TampIndex == ligne) return TampIndex;
    Fncts::ErreurInterne({QStringLiteral("Should be ="),
                          QStringLiteral("TampIndex = ") + QString::number(TampIndex),
                          QStringLiteral("PopupMenuCompte.SelectedRowIndex = ") + QString::number(ligne)});
    if (TampIndex < 0 || TampIndex >= PopupMenuCompte->count()) return ligne;
    // The fields show TampIndex: the popup goes back to it, so that no step takes one account's fields
    // for another's.
    const int affiche = TampIndex;
    TampIndex = -1;
    PopupMenuCompte->setCurrentIndex(affiche);
    TampIndex = affiche;
    return affiche;
}

void WinPrefs::ConnecterAjoutCompte() {
    connect(PushButtAdd, &QPushButton::clicked, this, &WinPrefs::PushButtAdd_Pressed);
}

void WinPrefs::PushButtAdd_Pressed() {
    if (s_services == nullptr) return;
    ComptesPrefs& comptes = s_services->Comptes();
    namespace L = Localisation;
    const int affiche = VerifCompteAffiche();

    if (comptes.NbComptes() >= kMaxComptes) {
        Fncts::BeepNbT(3);
        Fncts::ErreurInterne({QStringLiteral("WinPref, 1000 Accounts max!")});
        return;
    }
    // Read now, once: the keys may be let go while the questions are up.
    const bool copie = Fncts::KbAsyncShCutKey() || Fncts::AltAsync();

    if (!DiagSiModif(affiche)) return;

    const int dernier = comptes.NbComptes() - 1;
    const QString base = L::Txt_Nouv_Cpte();
    int n = dernier + 1;
    do
        ++n;
    while (VerifCpteExiste(-1, base + QString::number(n)));

    const QString nom = accounts::WinNomCpte::Demander(this, base + QString::number(n), L::Btn_Creer_Cpte());
    if (nom.isEmpty()) return;
    if (VerifCpteExiste(-1, nom)) {
        platform::beep();
        Fncts::MyDialogBox(L::Txt_Cpte_existe_Pas_cree(), QString(), L::Btn_Annuler(), QString(), QString(),
                           Fncts::IconeNote, nullptr);
        return;
    }

    DrapCptesChgt = true;
    DrapPassChgt = true;
    TampIndex = -1;

    // A copy takes what the window shows and its outgoing buffer, which may hold edits the user chose
    // not to save.
    AccountRecord a = copie ? CompteAffiche() : DefaultAccount();
    if (copie) {
        // An emptied port field holds no port: the new account gets the default one, and the user hears it.
        const int portVu = a.PortIn;
        a.PortIn = VrifPort(portVu, kPortPopDefaut);
        if (a.PortIn != portVu) platform::beep();
        a.SSLTypeIn = VrifSockType(a.SSLTypeIn, true);
        a.PortOut = VrifPort(a.PortOut, kPortSmtpDefaut);
        a.SSLTypeOut = VrifSockType(a.SSLTypeOut, true);
        a.ModeSMTP = VrifSockType(a.ModeSMTP, false);
    }
    a.UserCpte = nom;
    a.NbMessage = -1;
    // Only the POP user gets a number, the smallest free one from 1 on its server; the addresses stay as
    // they are, a number after them would change the last one's domain.
    int k = 0;
    do
        ++k;
    while (VerifUserExiste(-1, a.UserNameIn + QString::number(k), a.ServerPOP));
    a.UserNameIn += QString::number(k);

    const int index = comptes.Ajouter(a);
    PopupMenuCompte->addItem(comptes.Compte(index).UserCpte);
    ChargerCompte(index);
    // TampIndex is still -1: the popup's handler neither checks nor loads.
    PopupMenuCompte->setCurrentIndex(index);
    TampIndex = index;
}

} // namespace qm::prefs
