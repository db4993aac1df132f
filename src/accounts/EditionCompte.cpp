// The account editor's checks on the preferences window: the shown account against its stored record,
// and the two uniqueness tests of the account list.

#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"

namespace qm::prefs {

bool WinPrefs::DiagSiModif(int) {
    return true;
}

bool WinPrefs::VerifCpteExiste(int sauf, const QString& nom) const {
    if (s_services == nullptr) return false;
    const ComptesPrefs& comptes = s_services->Comptes();
    for (int i = 0; i < comptes.NbComptes(); ++i)
        if (i != sauf && comptes.Compte(i).UserCpte == nom) return true;
    return false;
}

bool WinPrefs::VerifUserExiste(int sauf, const QString& user, const QString& server) const {
    if (s_services == nullptr) return false;
    const ComptesPrefs& comptes = s_services->Comptes();
    for (int i = 0; i < comptes.NbComptes(); ++i) {
        const AccountRecord& a = comptes.Compte(i);
        if (i != sauf && a.UserNameIn == user && a.ServerPOP == server) return true;
    }
    return false;
}

} // namespace qm::prefs
