/*
 * Builds the rows of an encoding choice list from the encodings list, fills a combo box with them
 * and finds the row for a list position. Each row carries its list position as item data, so a
 * chosen row reads back as a position.
 */
#include "decode/EncodingChoice.h"

#include "platform/Dialogs.h"
#include "util/fncts_dialogs.h"

#include <QComboBox>
#include <QStringList>

namespace qm::decode {
namespace {

// An empty code matches nothing. A repeat can also be a different encoding whose internet or
// display name is the same, ignoring case.
bool repete(const Encodage& e, const Encodage& gardee) {
    return (!e.Code.isEmpty() && e.Code == gardee.Code) ||
           e.InternetName.compare(gardee.InternetName, Qt::CaseInsensitive) == 0 ||
           e.NomAffiche.compare(gardee.NomAffiche, Qt::CaseInsensitive) == 0;
}

} // namespace

QList<LigneEncod> CreerEncodPopup(const QList<Encodage>& encodFich) {
    QList<LigneEncod> lignes;
    QList<const Encodage*> gardees;
    for (qsizetype i = 0; i < encodFich.size(); ++i) {
        const Encodage& e = encodFich[i];
        if (!e.utilisable() || e.InternetName.isEmpty()) continue;
        bool deja = false;
        for (const Encodage* g : gardees) {
            if (repete(e, *g)) {
                deja = true;
                break;
            }
        }
        if (deja) continue;
        // These pointers into encodFich stay valid because the loop never changes the list.
        gardees.append(&e);
        lignes.append({e.NomAffiche, i});
    }
    return lignes;
}

void RemplirPopup(QComboBox& cePopUp, const QList<LigneEncod>& lignes) {
    cePopUp.clear();
    for (const LigneEncod& l : lignes)
        cePopUp.addItem(l.Texte, QVariant::fromValue(qlonglong(l.Position)));
    if (cePopUp.count() != lignes.size()) {
        Fncts::ErreurInterne({QStringLiteral("CreerEncodTab"),
                              QStringLiteral("CePopUp.RowCount = ") + QString::number(cePopUp.count()),
                              QStringLiteral("Fin_iNbre + 1 = ") + QString::number(lignes.size())});
    }
}

// Linear search. A position left out as unusable or as a repeat gives -1.
qsizetype LigneDePosition(const QList<LigneEncod>& lignes, qsizetype position) {
    for (qsizetype r = 0; r < lignes.size(); ++r) {
        if (lignes[r].Position == position) return r;
    }
    return -1;
}

} // namespace qm::decode
