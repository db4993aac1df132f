#pragma once
// The accounts as the preferences window edits them: the program's account list, with the message list
// kept true to it. A deleted or reordered account never leaves rows naming another account, and the rows
// stay in the accounts' order, as the purge reads them.

#include "prefs/WinPrefs.h"

#include <functional>

namespace qm {
class Accounts;
class MessageListModel;
} // namespace qm

namespace qm::prefs {

class ComptesEtat : public ComptesPrefs {
public:
    struct Lieux {
        Accounts* comptes = nullptr;
        MessageListModel* liste = nullptr;
    };
    // lieux gives the lists when asked: the main window that holds them may come later.
    explicit ComptesEtat(std::function<Lieux()> lieux) : m_lieux(std::move(lieux)) {}

    int NbComptes() const override;
    const AccountRecord& Compte(int index) const override;
    AccountRecord& Compte(int index) override;
    int Ajouter(const AccountRecord& compte) override;
    bool Deplacer(int de, int vers) override;
    void Renommer(int index, const QString& nom) override;
    void Supprimer(int index) override;
    void ReinitialiserSeul() override;

private:
    std::function<Lieux()> m_lieux;
};

} // namespace qm::prefs
