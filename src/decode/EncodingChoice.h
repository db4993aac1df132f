#pragma once
// The encoding choice list of the history window: one row per usable encoding of the list, later
// repeats left out. Each row keeps the position in the list that it stands for; the list itself is
// never changed, so stored positions stay valid.

#include "decode/Encodings.h"

#include <QList>
#include <QString>

class QComboBox;

namespace qm::decode {

struct LigneEncod {
    QString Texte;      // the entry's display name
    qsizetype Position; // its position in the encodings list
    friend bool operator==(const LigneEncod&, const LigneEncod&) = default;
};

// The rows, in list order: an entry is shown when it is usable and its code, its internet name and its
// display name each differ from those of every entry shown before it (names compared ignoring case).
QList<LigneEncod> CreerEncodPopup(const QList<Encodage>& encodFich);

// Replaces every row of the popup with the rows' texts, each row holding its position as item data.
// The selection is the caller's to set. A popup that could not take every row is reported.
void RemplirPopup(QComboBox& cePopUp, const QList<LigneEncod>& lignes);

// The row that stands for a position of the list; -1 when none does.
qsizetype LigneDePosition(const QList<LigneEncod>& lignes, qsizetype position);

} // namespace qm::decode
