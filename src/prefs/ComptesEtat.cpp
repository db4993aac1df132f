/*
 * Forwards each account edit to the accounts list, fetched again through m_lieux on every call.
 * When a message list exists, it is then told so its rows follow the accounts: a move, removal or
 * reset regroups the rows by account, while a rename only signals that the accounts changed.
 */
#include "prefs/ComptesEtat.h"

#include "store/AccountRecord.h"
#include "store/MessageListModel.h"

namespace qm::prefs {

int ComptesEtat::NbComptes() const {
    const Lieux l = m_lieux();
    // With no accounts list yet, the count is zero.
    return l.comptes != nullptr ? l.comptes->size() : 0;
}

const AccountRecord& ComptesEtat::Compte(int index) const {
    return (*m_lieux().comptes)[index];
}

AccountRecord& ComptesEtat::Compte(int index) {
    return (*m_lieux().comptes)[index];
}

int ComptesEtat::Ajouter(const AccountRecord& compte) {
    return m_lieux().comptes->append(compte);
}

bool ComptesEtat::Deplacer(int de, int vers) {
    const Lieux l = m_lieux();
    // A refused move leaves the rows as they are and reports false.
    if (!l.comptes->move(de, vers)) return false;
    if (l.liste != nullptr) l.liste->regrouperParComptes();
    return true;
}

void ComptesEtat::Renommer(int index, const QString& nom) {
    const Lieux l = m_lieux();
    l.comptes->rename(index, nom);
    if (l.liste != nullptr) l.liste->accountsChanged();
}

void ComptesEtat::Supprimer(int index) {
    const Lieux l = m_lieux();
    l.comptes->remove(index);
    if (l.liste != nullptr) l.liste->regrouperParComptes();
}

void ComptesEtat::ReinitialiserSeul() {
    const Lieux l = m_lieux();
    l.comptes->clear();
    // After a reset, exactly one account remains: the default one.
    l.comptes->append(DefaultAccount());
    if (l.liste != nullptr) l.liste->regrouperParComptes();
}

} // namespace qm::prefs
