// The composer's attachments: the list rebuilt from the program's files, adding by dialog or by drop,
// removing, showing a file in the file browser and opening it.
#include "composer/WinMessage.h"

#include "platform/Desktop.h"
#include "platform/Sound.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_files.h"
#include "util/fncts_text.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>

namespace qm::composer {
namespace {

// An item as the composer takes it: a link by its target.
QString Cible(const QString& chemin) {
    // An empty path stays empty, so an entry cleared by the remove button is then dropped by
    // EstFichier.
    if (chemin.isEmpty()) return QString();
    const QFileInfo f(chemin);
    // A link becomes its target and any other path absolute, so the list keeps the file itself.
    return f.isSymLink() ? f.symLinkTarget() : f.absoluteFilePath();
}

bool EstFichier(const QString& chemin) {
    if (chemin.isEmpty()) return false;
    const QFileInfo f(chemin);
    // False for a directory as well as for a missing path.
    return f.exists() && f.isFile();
}

} // namespace

void WinMessage::UpdtListPJ(bool avertir) {
    ListboxPJ->clear();
    if (!s_services) {
        EnabDisListBtns(0);
        return;
    }
    QStringList& pj = s_services->WmessPJ();
    QStringList gardes;
    bool retire = false;
    for (const QString& chemin : std::as_const(pj)) {
        // Once 101 files are kept, every further path is dropped: 103 valid paths leave 101.
        if (gardes.size() >= kMaxPJ || !EstFichier(chemin)) {
            retire = true;
            continue;
        }
        // A file saved from mail may carry a disguised name ("fdp.exe" shown as "exe.pdf"): its
        // bidirectional controls are shown.
        auto* ligne = new QTreeWidgetItem({Fncts::CtrlBidiVisibles(QFileInfo(chemin).fileName()),
                                           QStringLiteral("%1").arg(gardes.size(), 2, 10, QLatin1Char('0'))});
        ligne->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
        ListboxPJ->addTopLevelItem(ligne);
        gardes << chemin;
    }
    // The program's list is rewritten, so dropped paths are gone for later composers too and rows
    // and indexes match.
    pj = gardes;
    if (avertir && retire) {
        platform::beep();
        Fncts::MyDialogBox(Localisation::Txt_PJqueFich(), QString(), Localisation::Btn_Ok(), QString(),
                           QString(), Fncts::IconeAttention, this);
    }
    EnabDisListBtns(ListboxPJ->topLevelItemCount());
}

void WinMessage::PushButtSuppPJ_Pressed() {
    if (!s_services) return;
    QStringList& pj = s_services->WmessPJ();
    const int lignes = ListboxPJ->topLevelItemCount();
    if (pj.size() != lignes)
        Fncts::ErreurInterne({QStringLiteral("%1 - %2").arg(pj.size() - 1).arg(lignes - 1)},
                             QStringLiteral("they should be equal :"));
    if (lignes == 0) Fncts::ErreurInterne({}, QStringLiteral("this button should be disabled"));
    const QList<QTreeWidgetItem*> choisies = ListboxPJ->selectedItems();
    if (choisies.isEmpty()) {
        platform::beep();
        return;
    }
    // Selected entries are emptied rather than removed, so the hidden indexes of the other rows
    // stay valid during the loop; UpdtListPJ then drops the empty ones.
    for (const QTreeWidgetItem* ligne : choisies) {
        bool ok = false;
        const int i = ligne->text(1).toInt(&ok);
        if (ok && i >= 0 && i < pj.size()) pj[i].clear();
    }
    s_services->JouerSon(QStringLiteral("Whit"));
    // No warning: the only drops here are the ones the user asked for.
    UpdtListPJ(false);
}

void WinMessage::PushButtAddPJ_Pressed() {
    if (!s_services) return;
    QStringList& pj = s_services->WmessPJ();
    // The dialog starts from the last attached file, or from nothing when the list is empty.
    const QString depart = pj.isEmpty() ? QString() : pj.last();
    const QString choisi =
        Fncts::MyDialogLoad(depart, Localisation::Txt_SelectFichier(), s_services->FiltreFichiers(), this);
    if (choisi.isEmpty()) return;
    pj.append(Cible(choisi));
    // With the warning on, a choice that is not a regular file, or one past the limit, is told to
    // the user as it is dropped.
    UpdtListPJ(true);
}

bool WinMessage::ListboxPJ_CellPressed(int ligne, Qt::KeyboardModifiers touches) {
    // Not taken (false) without Alt or with an empty list, so the click keeps its usual effect.
    if (!PushButtSuppPJ->isEnabled() || !(touches & Qt::AltModifier)) return false;
    const QTreeWidgetItem* item = ListboxPJ->topLevelItem(ligne);
    const QString chemin =
        s_services && item ? Cible(s_services->WmessPJ().value(item->text(1).toInt())) : QString();
    if (!EstFichier(chemin))
        platform::beep();
    else
        Fncts::RevealEltFinder(chemin);
    return true;
}

void WinMessage::ListboxPJ_DoublePressed() {
    // Opens the selected current row's file with the system's default application.
    if (!PushButtSuppPJ->isEnabled() || !s_services) return;
    const QTreeWidgetItem* ligne = ListboxPJ->currentItem();
    if (ligne == nullptr || !ligne->isSelected()) return;
    const QString chemin = Cible(s_services->WmessPJ().value(ligne->text(1).toInt()));
    if (!EstFichier(chemin)) {
        platform::beep();
        return;
    }
    platform::Desktop::openUrl(QUrl::fromLocalFile(chemin));
}

void WinMessage::ListboxPJ_DropObject(const QStringList& chemins) {
    // The drag highlight is hidden first, whatever the drop's outcome.
    AffCanvDrag(0, 0, -1, -1);
    if (!PushButtAddPJ->isEnabled() || !s_services) {
        platform::beep();
        return;
    }
    for (const QString& chemin : chemins)
        s_services->WmessPJ().append(Cible(chemin));
    UpdtListPJ(true);
}

} // namespace qm::composer
