#pragma once
// What is drawn of a stranger's text is bounded: a subject of megabytes laid out whole at every repaint
// would hold the window for seconds to minutes. Only the drawing is cut; records keep their whole texts
// for the spam test, the purge's comparison and the history.

#include <QList>
#include <QString>

namespace qm::Fncts {

// The mark shown where a text was cut.
inline constexpr QChar kMarqueCoupe = QChar(0x2026);

// Characters (UTF-16 units) a list cell shows at most, its mark aside.
inline constexpr qsizetype kBorneCellule = 300;
// The source view: characters of one line, characters in all, lines in all.
inline constexpr qsizetype kBorneLigne = 2000;
inline constexpr qsizetype kBorneSource = 200000;
inline constexpr qsizetype kBorneLignes = 5000;
// Combining marks shown on one letter: no script writes more, and a pile of thousands lays out slowly.
inline constexpr qsizetype kBornePile = 30;

// The text of a list cell: its bidirectional controls in sight (CtrlBidiVisibles), cut to kBorneCellule
// (or before a letter's mark past kBornePile) with kMarqueCoupe at the end when it was longer.
QString CelluleBornee(const QString& text);

// A text as the source view shows it: each line cut to kBorneLigne (or before a letter's mark past
// kBornePile), at most kBorneLignes lines and kBorneSource characters, each cut marked with kMarqueCoupe
// (at the end of a cut line, or on a line of its own after the last line shown). A text within the
// bounds is shown whole, unchanged.
struct TexteBorne {
    // A stretch of the text shown as it is: where it starts in the text, where in what is shown.
    struct Morceau {
        qsizetype source = 0;
        qsizetype affiche = 0;
        qsizetype longueur = 0;
    };
    QString texte;
    QList<Morceau> morceaux; // in order, on both sides
    bool coupe = false;

    // Where a place of the text is shown; a place that was cut away goes to the end of what is shown
    // before it.
    qsizetype position(qsizetype source) const;
    // The stretches of what is shown that hold [source, source + longueur) of the text; none when all of
    // it was cut away. Each is a (place, length) pair in what is shown.
    QList<std::pair<qsizetype, qsizetype>> etendues(qsizetype source, qsizetype longueur) const;
};

TexteBorne BornerTexte(const QString& text);

} // namespace qm::Fncts
