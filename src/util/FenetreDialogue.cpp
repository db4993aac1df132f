/*
 * Gives the program's dialog windows a title bar with no close button, refuses close requests
 * while DrapMovableModal is set, and moves the menu flag in and out. PrendreMenu at opening and
 * RendreMenu at closing must pair up. The destructor gives the menus back for a window destroyed
 * while still holding them.
 */
#include "util/FenetreDialogue.h"

#include "platform/Sound.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCloseEvent>
#include <QEvent>

namespace qm::Fncts {

// CustomizeWindowHint with only WindowTitleHint shows a title bar without its close, minimise and
// maximise buttons.
FenetreDialogue::FenetreDialogue(QWidget* parent, bool movableModal)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      DrapMovableModal(movableModal) {}

FenetreDialogue::~FenetreDialogue() {
    if (DrapMovableModal) DrapMenu = DrapMenuTemp;
}

QLabel* FenetreDialogue::LabBlockUI(int index) const {
    return LabBlockMembre(this, index);
}

void FenetreDialogue::OuvrirModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
}

void FenetreDialogue::PrendreMenu() {
    DrapMovableModal = true;
    // The old value must be saved before DrapMenu is cleared, or RendreMenu would give back false.
    DrapMenuTemp = DrapMenu;
    DrapMenu = false;
    DrapMenuChange();
}

bool FenetreDialogue::RefusFermeture() {
    // Even an application quit waits for the window's own buttons.
    if (DrapMovableModal) {
        platform::beep();
        return true;
    }
    return false;
}

void FenetreDialogue::RendreMenu() {
    DrapMenu = DrapMenuTemp;
    DrapMenuChange();
    WAcrashWinClose(this);
}

bool FenetreDialogue::FermetureRefusee() {
    return RefusFermeture();
}

void FenetreDialogue::closeEvent(QCloseEvent* event) {
    if (FermetureRefusee()) {
        // An ignored close event leaves the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FenetreDialogue::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The base handler runs first. Only a change that leaves this window active runs the
    // blocking-label check.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        CmLabBlockUI(kLabBlockActivation, this, nullptr, nullptr);
}

} // namespace qm::Fncts
