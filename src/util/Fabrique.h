#pragma once
// The control factory of the fixed-design windows: each control gets its name, its text at the designed
// pixel size and its designed place and anchors, so every window builds its controls the same way.

#include "platform/AnchorLayout.h"

#include <QPalette>
#include <QRect>
#include <QString>
#include <Qt>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qm::Fncts {

// Black text on white. With desactiveGrise, only the active and inactive groups are set, so a disabled
// field keeps the platform's greyed look and reads as off.
QPalette NoirSurBlanc(QPalette palette, bool desactiveGrise);
// A help tag as the toolkit shows it: its line breaks as line feeds.
QString AideAffichee(QString aide);

struct Fabrique {
    QWidget* window = nullptr;
    platform::AnchorLayout* layout = nullptr;
    // Fields made by champ keep the greyed look while disabled.
    bool griserDesactives = false;

    // Names the control, sets its text size (pixels; 0 or less keeps the platform's) and places it.
    template <typename W>
    W* placer(W* w, const char* nom, const QRect& place, platform::Anchors ancres, int taille) {
        nommer(w, nom);
        taillePolice(w, taille);
        layout->place(w, place, ancres);
        return w;
    }
    // A one-line plain-text label in black, not selectable.
    QLabel* libelle(const char* nom, const QString& texte, const QString& aide, const QRect& place,
                    platform::Anchors ancres, int taille = 12, Qt::Alignment alignement = Qt::AlignRight);
    // A one-line field, black on white, with a border.
    QLineEdit* champ(const char* nom, const QRect& place, platform::Anchors ancres,
                     Qt::Alignment alignement = Qt::AlignLeft, int taille = 12);
    QCheckBox* caseACocher(const char* nom, const QString& texte, const QString& aide, const QRect& place,
                           platform::Anchors ancres, int taille = 12);
    // Never a default button by focus alone: Return goes to the window's own default button.
    QPushButton* bouton(const char* nom, const QString& texte, const QString& aide, const QRect& place,
                        platform::Anchors ancres, int taille = 12);

private:
    static void nommer(QWidget* w, const char* nom);
    static void taillePolice(QWidget* w, int taille);
};

} // namespace qm::Fncts
