// The main window's word-list editors: the lists show the spam test's two word lists; the editing rules
// live in EditeurMots, the window only reads the controls and does what the result asks.

#include "filter/ListOps.h"
#include "mainwin/EditeurMots.h"
#include "mainwin/Vues.h"
#include "mainwin/WinMain.h"
#include "platform/Sound.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>

namespace qm {
namespace {

mainwin::ListeMots lire(const QListWidget* list, const QStringList& words) {
    mainwin::ListeMots l{words, {}};
    for (int i = 0; i < words.size(); ++i)
        l.choisis.append(i < list->count() && list->item(i)->isSelected());
    return l;
}

void montrer(QListWidget* list, const mainwin::ListeMots& l) {
    QSignalBlocker block(list);
    if (list->count() != l.mots.size() || [&] {
            for (int i = 0; i < l.mots.size(); ++i)
                if (list->item(i)->text() != l.mots[i]) return true;
            return false;
        }()) {
        list->clear();
        list->addItems(l.mots);
    }
    for (int i = 0; i < l.mots.size(); ++i)
        list->item(i)->setSelected(l.choisis.value(i));
}

// Set for the time of one edit.
class DrapeauFocus {
public:
    explicit DrapeauFocus(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~DrapeauFocus() { m_flag = m_old; }
    DrapeauFocus(const DrapeauFocus&) = delete;
    DrapeauFocus& operator=(const DrapeauFocus&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

bool modifie() {
    // Control and Alt held together: the second action of the "+" and "-" buttons.
    return Fncts::KbAsyncShCutKey() && Fncts::AltAsync();
}

} // namespace

void WinMain::AfficherMots() {
    montrer(ListBoxMotsBloquer, lire(ListBoxMotsBloquer, State.MotsBloquer));
    montrer(ListBoxMotsPasser, lire(ListBoxMotsPasser, State.MotsPasser));
}

void WinMain::FaireResultat(QListWidget* list, QLineEdit* field, QStringList& words, mainwin::ListeMots& l,
                            const mainwin::ResultatMots& r) {
    words = l.mots;
    montrer(list, l);
    if (r.defiler >= 0) {
        if (r.defiler >= list->count())
            list->scrollToBottom();
        else
            list->scrollToItem(list->item(r.defiler), QAbstractItemView::PositionAtTop);
    }
    switch (r.son) {
    case mainwin::Son::Bop:
        m_app.JouerSon(QStringLiteral("Bop"));
        break;
    case mainwin::Son::TuutTuut:
        m_app.JouerSon(QStringLiteral("TuutTuut"));
        break;
    case mainwin::Son::Whit:
        m_app.JouerSon(QStringLiteral("Whit"));
        break;
    case mainwin::Son::Aucun:
        break;
    }
    if (r.bip) platform::beep();
    if (r.replierSelectionSource) {
        QTextCursor c = TxtAreaSource->textCursor();
        c.clearSelection();
        TxtAreaSource->setTextCursor(c);
    }
    if (r.viderChamp && field != nullptr) field->clear();
    if (r.reverifier) filter::VerifierMessages(State, CheckBoxVerifDest->isChecked());
}

void WinMain::GarderFocus(const std::function<void()>& edition) {
    // The re-test that ends an edit disables the editors for its time, and Qt hands their focus on down
    // the chain (to the read-only path field, its text selected): the next word typed would go nowhere.
    // The focus goes back where it was, without the entry fields' focus handler, which would clear the
    // rows the edit has just selected.
    const QPointer<QWidget> avant = QApplication::focusWidget();
    DrapeauFocus garde(m_focusGarde);
    edition();
    if (avant && avant->isEnabled() && avant->isVisible() && QApplication::focusWidget() != avant)
        avant->setFocus(Qt::OtherFocusReason);
}

void WinMain::AjouterMot(QListWidget* list, QLineEdit* field, QStringList& words) {
    GarderFocus([&] {
        mainwin::ListeMots l = lire(list, words);
        const mainwin::ResultatMots r =
            mainwin::AjouterMot(l, field->text(), TxtAreaSource->textCursor().selectedText(), modifie());
        FaireResultat(list, field, words, l, r);
    });
}

void WinMain::RetirerMots(QListWidget* list, QStringList& words) {
    GarderFocus([&] {
        mainwin::ListeMots l = lire(list, words);
        const mainwin::ResultatMots r = mainwin::RetirerChoisis(l, modifie());
        FaireResultat(list, nullptr, words, l, r);
    });
}

void WinMain::PushButtBloquerPlus_Pressed() {
    AjouterMot(ListBoxMotsBloquer, EditFieldBloquer, State.MotsBloquer);
}

void WinMain::PushButtPasserPlus_Pressed() {
    AjouterMot(ListBoxMotsPasser, EditFieldPasser, State.MotsPasser);
}

void WinMain::PushButtBloquerMoins_Pressed() {
    RetirerMots(ListBoxMotsBloquer, State.MotsBloquer);
}

void WinMain::PushButtPasserMoins_Pressed() {
    RetirerMots(ListBoxMotsPasser, State.MotsPasser);
}

void WinMain::ListBoxMots_CellPressed(QListWidget* list, int row) {
    // Also during a run: the field is only a proposal.
    QLineEdit* field = list == ListBoxMotsBloquer ? EditFieldBloquer : EditFieldPasser;
    if (QListWidgetItem* item = list->item(row)) field->setText(item->text());
}

bool WinMain::ListBoxMots_KeyDown(QListWidget* list, int key) {
    if (!Fncts::DrapMenu) {
        platform::beep();
        return false;
    }
    const int pas = key == Fncts::kFlecheHaut ? -1 : key == Fncts::kFlecheBas ? 1 : 0;
    if (pas == 0 || Fncts::KbAsyncShCutKey() || list->count() < 1) return false;
    const QStringList& words = list == ListBoxMotsBloquer ? State.MotsBloquer : State.MotsPasser;
    const int row = mainwin::LigneFleche(lire(list, words), pas);
    QLineEdit* field = list == ListBoxMotsBloquer ? EditFieldBloquer : EditFieldPasser;
    if (row >= 0 && row < words.size()) field->setText(words[row]);
    return false;
}

} // namespace qm
