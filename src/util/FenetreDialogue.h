#pragma once
// The frame the program's dialog windows share: while one is up it holds the menus (DrapMenu cleared,
// its value kept in DrapMenuTemp) and refuses every close request with one beep until its own buttons
// let it go (DrapMovableModal). Each window keeps its own closing steps; this class only holds the
// flags, the refusal and the hand-back of the menus, the modal showing, and the activation check.

#include <QDialog>

class QCloseEvent;
class QLabel;
class QEvent;

namespace qm::Fncts {

class FenetreDialogue : public QDialog {
    Q_OBJECT
public:
    bool DrapMovableModal = false; // only the window's own buttons close it
    bool DrapMenuTemp = false;     // Fncts::DrapMenu when the window opened

    // Member 0 or 1 of the hidden blocking-label pair; null for a member that does not exist.
    QLabel* LabBlockUI(int index) const;

    // Shows the window modal to the whole program without a nested event loop: no other window takes
    // input until it closes. (QDialog::open() blocks the parent only, and a window without one not at all.)
    void OuvrirModal();

protected:
    explicit FenetreDialogue(QWidget* parent, bool movableModal = false);
    // Only the window's own closing gives the menus back; a window discarded while open does it here.
    ~FenetreDialogue() override;

    // At opening: the window holds the menus until it closes.
    void PrendreMenu();
    // True, with one beep, while the window may not close.
    bool RefusFermeture();
    // A close that goes through: the menus as they were at opening, and the crash log told.
    void RendreMenu();

    // Every close request asks this; true refuses it. By default, RefusFermeture.
    virtual bool FermetureRefusee();

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace qm::Fncts
