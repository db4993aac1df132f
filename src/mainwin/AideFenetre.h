#pragma once
// The main window's arithmetic and checks, kept apart from the widgets so they can be tested headless.

#include <QList>
#include <QRect>
#include <QString>
#include <QUrl>

#include <optional>

namespace qm::mainwin {

// --- the splitter between the message list and the source text ---

struct Separ {
    int sepTop = 0;    // the splitter's top
    QRect liste;       // the message list: its top stays, its height follows the splitter
    QRect source;      // the source text: its bottom stays, its top follows the splitter
    int boutonTop = 0; // the button below the splitter
};
// The layout once the splitter is dragged to y (kept 100 from the top and 160 from the window's bottom).
Separ SeparFenetres(Separ now, int y, int windowHeight);

// --- links in the source text ---

// The run of address characters around the caret at pos (the character before pos must be one),
// or an empty text.
QString MotAutour(const QString& text, int pos);
// The link a word may be opened as: an http or https address with a host, or a single e-mail address
// as a "mailto:" whose every reserved character is percent-encoded. Nothing else.
std::optional<QUrl> LienAOuvrir(const QString& word);

// --- widths of the message list's columns ---

// "20,30,*,2*,0": pixels, or shares ("*" one, "N*" N) of what the pixel columns leave.
// One width per entry; an empty list when an entry is malformed. A pixel entry narrower than its floor
// (same place in floors, when given) takes the floor, and the shares what is left after it.
QList<int> LargeursColonnes(const QString& spec, int totalWidth, const QList<int>& floors = {});
// Pixel widths written back as "20,30,...".
QString TexteLargeurs(const QList<int>& widths);
// The number of comma-separated fields (none in an empty text).
int NbChamps(const QString& text);

// --- text size ---

// A caret or scroll position carried over to a new text size.
qint64 Reechelle(qint64 position, int nouvelle, int ancienne);

// --- the automatic fetch's period ---

// The leading number of the text, held in 16 bits as the period field always has.
int MinutesDe(const QString& text);
struct Periode {
    int minutes = 0;
    bool bip = false;     // the text was refused
    bool corrige = false; // the field should show minutes instead of what was typed
};
Periode PeriodeAuto(const QString& text, int currentPeriodMs);

// --- the program started after a purge ---

// The canonical path of an executable regular file or of a ".desktop" file; nothing otherwise.
// Started with an argument list and no shell, never with arguments of its own.
std::optional<QString> ProgrammeLancable(const QString& path);

} // namespace qm::mainwin
