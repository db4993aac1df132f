/*
 * Builds the labels, fields, check boxes and buttons of a fixed-design window, each through
 * placer. placer names the control, sets its pixel text size and hands it to the window's anchor
 * layout, which must be set before any control is made. Every control is created with window as
 * its Qt parent, which therefore owns it. Help tags pass through AideAffichee first, so their line
 * breaks show.
 */
#include "util/Fabrique.h"

#include "util/fncts_windows.h"

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::Fncts {
namespace {
const QColor kNoir(0, 0, 0);
const QColor kBlanc(255, 255, 255);
} // namespace

// A help tag's carriage return is a line break, which the toolkit draws only as a line feed.
QString AideAffichee(QString aide) {
    // "\r\n" must be replaced before a lone "\r". In the other order each "\r\n" would become
    // "\n\n", a blank line. For example, "a\r\nb\rc" becomes "a\nb\nc".
    return aide.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QPalette NoirSurBlanc(QPalette p, bool desactiveGrise) {
    if (!desactiveGrise) {
        // Setting a role without a group sets it in every group, disabled included, so a disabled
        // field looks like an enabled one.
        p.setColor(QPalette::Base, kBlanc);
        p.setColor(QPalette::Text, kNoir);
        return p;
    }
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, kBlanc);
        p.setColor(g, QPalette::Text, kNoir);
    }
    return p;
}

void Fabrique::nommer(QWidget* w, const char* nom) {
    w->setObjectName(QLatin1String(nom));
}

void Fabrique::taillePolice(QWidget* w, int taille) {
    TaillePolicePixels(w, taille);
}

QLabel* Fabrique::libelle(const char* nom, const QString& texte, const QString& aide, const QRect& place,
                          platform::Anchors ancres, int taille, Qt::Alignment alignement) {
    auto* l = new QLabel(window);
    // Plain text, so a help or label text that looks like markup is shown as written.
    l->setTextFormat(Qt::PlainText);
    l->setText(texte);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kNoir);
    l->setPalette(p);
    l->setToolTip(AideAffichee(aide));
    // The caller's horizontal alignment is kept and vertical centring is always added.
    l->setAlignment(alignement | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return placer(l, nom, place, ancres, taille);
}

QLineEdit* Fabrique::champ(const char* nom, const QRect& place, platform::Anchors ancres,
                           Qt::Alignment alignement, int taille) {
    auto* e = new QLineEdit(window);
    e->setPalette(NoirSurBlanc(e->palette(), griserDesactives));
    e->setFrame(true);
    e->setAlignment(alignement | Qt::AlignVCenter);
    return placer(e, nom, place, ancres, taille);
}

QCheckBox* Fabrique::caseACocher(const char* nom, const QString& texte, const QString& aide,
                                 const QRect& place, platform::Anchors ancres, int taille) {
    auto* c = new QCheckBox(texte, window);
    c->setToolTip(AideAffichee(aide));
    c->setChecked(false);
    return placer(c, nom, place, ancres, taille);
}

QPushButton* Fabrique::bouton(const char* nom, const QString& texte, const QString& aide, const QRect& place,
                              platform::Anchors ancres, int taille) {
    auto* b = new QPushButton(texte, window);
    b->setToolTip(AideAffichee(aide));
    // Without this a button would become the default button when it takes focus, and Return would
    // press it.
    b->setAutoDefault(false);
    return placer(b, nom, place, ancres, taille);
}

} // namespace qm::Fncts
