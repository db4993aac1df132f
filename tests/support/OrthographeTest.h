#pragma once
// Looking at the spell checking of a text area: which words carry the wavy underline, and the context
// menu of a word, opened as a right click opens it.

#include "platform/Orthographe.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

namespace qm::test {

// The checker in French whatever the machine's locale: the tests' words are French.
inline void orthographeFrancaise() {
    platform::Orthographe::choisirLangue(QStringLiteral("fr_FR"));
}

// The words of the area drawn with the misspelling underline.
inline QStringList motsSoulignes(const QPlainTextEdit* zone) {
    QStringList out;
    for (QTextBlock b = zone->document()->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                out << b.text().mid(r.start, r.length);
    return out;
}

// Right-clicks the first occurrence of mot, reads the menu's entries and triggers the one named
// choix (none when empty). Returns the entries' texts, separators as "-".
inline QStringList menuContextuel(QPlainTextEdit* zone, const QString& mot, const QString& choix = {}) {
    const int at = zone->toPlainText().indexOf(mot);
    QTextCursor c(zone->document());
    c.setPosition(at + int(mot.size()) / 2);
    const QPoint pos = zone->cursorRect(c).center();
    QStringList entrees;
    bool vu = false;
    QTimer sonde;
    sonde.setInterval(5);
    QObject::connect(&sonde, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || vu) return;
        vu = true;
        QAction* cible = nullptr;
        for (QAction* a : menu->actions()) {
            entrees << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (!choix.isEmpty() && a->text() == choix) cible = a;
        }
        menu->close();
        if (cible) cible->trigger();
    });
    sonde.start();
    QContextMenuEvent ev(QContextMenuEvent::Mouse, pos, zone->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(zone->viewport(), &ev);
    // The editor's own menu pops up without waiting: it is looked for a while (long on a loaded machine).
    QElapsedTimer attente;
    attente.start();
    while (!vu && attente.elapsed() < 15000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return entrees;
}

} // namespace qm::test
