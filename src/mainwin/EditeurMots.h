#pragma once
// The editing of the block and let-pass word lists on the Filters tab: the "+" and "-" buttons and the
// arrow keys of the entry field. The window shows a ListeMots and does what the result asks of it.

#include <QList>
#include <QString>
#include <QStringList>

namespace qm::mainwin {

// A list as the window shows it: its lower-case entries and which of them are selected (same size).
struct ListeMots {
    QStringList mots;
    QList<bool> choisis;
};

// Counts are signed 16-bit where the lists are kept.
inline constexpr int kMaxMots = 32767;

inline constexpr int kAucuneLigne = -1;

enum class Son { Aucun, Bop, TuutTuut, Whit };

// What the window does after an edit.
struct ResultatMots {
    bool bip = false;
    Son son = Son::Aucun;
    // Row to scroll to; kAucuneLigne for none, the list's count for its end.
    int defiler = kAucuneLigne;
    // The messages are tested again against the changed list.
    bool reverifier = false;
    bool viderChamp = false;
    // The selection in the source pane is collapsed (it may have given the word).
    bool replierSelectionSource = false;
};

// A word the entry field may add: a valid word (filter::MotValide) on one line. Blanks around it stay
// part of it.
bool MotAcceptable(const QString& mot);

// "+": adds the entry field's text, else the source pane's selection, lower-cased, unless the list holds
// it already. Every row equal to it, contained in it or containing it ends up selected, and only those.
// modifie (Ctrl+Alt): sorts the list instead.
ResultatMots AjouterMot(ListeMots& liste, const QString& champ, const QString& selectionSource, bool modifie);

// "-": removes the selected rows and selects the row that now stands where the last removal was.
// modifie: RetirerRedondants instead.
ResultatMots RetirerChoisis(ListeMots& liste, bool modifie);

// Removes every row that contains another (of equal rows the first stays), and the rows that are no
// word at all. Nothing stays selected.
ResultatMots RetirerRedondants(ListeMots& liste);

// The row an arrow key (pas -1 up, +1 down) brings into the entry field; kAucuneLigne for an empty list.
int LigneFleche(const ListeMots& liste, int pas);

} // namespace qm::mainwin
