// Choosing the shown account in the preferences window: with the popup, or with the up and down arrows
// while the focus canvas has the keyboard.

#include "prefs/WinPrefs.h"
#include "util/fncts_windows.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

namespace qm::prefs {
namespace {

// Hands the canvas's keys to the window's handler and lets them go on to the window as before.
class TouchesCanevas : public QObject {
public:
    explicit TouchesCanevas(WinPrefs* w) : QObject(w), m_w(w) {}

    bool eventFilter(QObject* objet, QEvent* event) override {
        // The type first: the canvas still sends events while the window is being destroyed.
        if (event->type() == QEvent::KeyPress && objet == m_w->CanvFocus) {
            const auto* touche = static_cast<QKeyEvent*>(event);
            const int code = touche->key() == Qt::Key_Up     ? Fncts::kFlecheHaut
                             : touche->key() == Qt::Key_Down ? Fncts::kFlecheBas
                             : touche->text().isEmpty()      ? 0
                                                             : touche->text().at(0).unicode();
            return m_w->CanvFocus_KeyDown(code);
        }
        return false;
    }

private:
    WinPrefs* m_w;
};

} // namespace

void WinPrefs::ConnecterSelectionCompte() {
    // A row set by the program is reported too: the arrow keys rely on it.
    connect(PopupMenuCompte, &QComboBox::currentIndexChanged, this,
            &WinPrefs::PopupMenuCompte_SelectionChanged);
    CanvFocus->installEventFilter(new TouchesCanevas(this));
}

void WinPrefs::PopupMenuCompte_SelectionChanged() {
    if (TampIndex != -1) {
        // The fields still show TampIndex, never the row just chosen: only that account is checked.
        if (!DiagSiModif(TampIndex)) {
            // Back on the shown account, without asking a second time about the same edits.
            const int affiche = TampIndex;
            TampIndex = -1;
            PopupMenuCompte->setCurrentIndex(affiche);
            TampIndex = affiche;
        } else {
            TampIndex = PopupMenuCompte->currentIndex();
            ChargerCompte(TampIndex);
        }
    }
    CanvFocus->setFocus(Qt::OtherFocusReason);
}

bool WinPrefs::CanvFocus_KeyDown(int key) {
    const int ligne = PopupMenuCompte->currentIndex();
    if (key == Fncts::kFlecheHaut && ligne > 0)
        PopupMenuCompte->setCurrentIndex(ligne - 1);
    else if (key == Fncts::kFlecheBas && ligne < PopupMenuCompte->count() - 1)
        PopupMenuCompte->setCurrentIndex(ligne + 1);
    return false;
}

} // namespace qm::prefs
