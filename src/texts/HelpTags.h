#pragma once
// Which control of which window carries which help tag, the per-window record that lets the program-wide
// option hide and show them, and the history slider's composed help tag.

#include "texts/Localisation.h"

#include <QStringList>
#include <span>

class QWidget;

namespace qm::Localisation {

struct HelpTagOf {
    const char* window;  // window class, as the window's objectName
    const char* control; // control's objectName
    Getter text;
};

// Every fixed help tag of every window (the history slider's is composed: SliderHistHelpTag).
std::span<const HelpTagOf> HelpTagTable();

// Gives the named controls of window their help tags from the table, each read anew. Returns the
// controls of the table that the window does not have, so a window's test can insist on none.
QStringList SetHelpTags(QWidget* window, const QString& windowClass);

// A size with its digits grouped by three, one space between groups: 5000 -> "5 000", -1234 -> "-1 234".
QString GroupedNumber(qint64 value);

// The history slider's help tag: the size, grouped, followed at once by SliderHistMaxTaille_HT.
QString SliderHistHelpTag(qint64 size);

// The record of a window class's help tags, kept for the whole run across closing and re-opening.
QStringList& HelpTagRecord(const QString& windowClass);

// A window's AffMasqHelpTag: with two empty texts applies the help-tag option to all its controls;
// with a control's name and a text makes that text the control's help tag.
void AffMasqHelpTag(QWidget* window, const QString& windowClass, const QString& control, const QString& text);

// Forgets every record (tests only).
void ResetHelpTagRecords();

} // namespace qm::Localisation
