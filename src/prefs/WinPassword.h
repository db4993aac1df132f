#pragma once
// The launch-password prompt: a small modal window at the end of start-up, while the stored account
// passwords are still sealed. Three entries are allowed; the typed text is checked by the password
// store, which alone knows the verifier, and a right one opens the sealed passwords. After the third
// wrong entry the start goes on without the account passwords, which stay sealed and stored as they
// are, and the user is told so once; after "Quitter" the start ends without writing anything. Nothing
// stored is ever erased here.

#include "util/FenetreDialogue.h"

#include <QPoint>
#include <QPointer>
#include <QRect>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {
class Accounts;
namespace store {
class PasswordStore;
}
} // namespace qm

namespace qm::prefs {

class WinPassword : public Fncts::FenetreDialogue {
    Q_OBJECT
public:
    enum class Issue { Ouvert, TroisEchecs, Quitter };

    // Shows the prompt modally above over (or centred on the main screen without one) and returns its
    // outcome once it has closed. Fncts::DrapMenu is cleared meanwhile and given back afterwards.
    static Issue Demander(store::PasswordStore& store, Accounts& accounts, QWidget* over);
    // The prompt that is up, if any.
    static WinPassword* instance() { return s_instance; }

    // Top-left of the window over the main window: 30 below its top, centred on it, kept on the screen
    // (screenWidth wide from 0) from the left first, then from the right.
    static QPoint Place(const QRect& winMain, int screenWidth);

    QPushButton* PushButtOk = nullptr;
    QPushButton* PushButtQuit = nullptr;
    QLabel* LabelPass = nullptr;
    QLineEdit* EditFieldAppPassW = nullptr;

    int EssNo = 1; // the entry being typed, 1 to 3

    void PushButtOk_Pressed();
    void PushButtQuit_Pressed();
    void EditFieldAppPassW_TextChanged();
    // True refuses the close.
    bool Event_CancelClosing(bool appQuitting);

public Q_SLOTS:
    // The Escape key presses "Quitter".
    void reject() override;

private:
    WinPassword(store::PasswordStore& store, Accounts& accounts);
    ~WinPassword() override;
    void Fermer(Issue issue);

    store::PasswordStore& m_store;
    Accounts& m_accounts;
    Issue m_issue = Issue::Quitter;
    static inline QPointer<WinPassword> s_instance;
};

} // namespace qm::prefs
