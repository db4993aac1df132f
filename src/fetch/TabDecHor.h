#pragma once
// The table of time-zone abbreviations that the date reader uses for a Date header written with a zone
// name instead of a numeric offset.
//
// Table text: UTF-8, one zone a line (CR LF, CR or LF), empty lines skipped, no comments. A line is the
// abbreviation (taken as written: blanks and letter case kept), a TAB and the offset in hours with an
// optional sign and "." or "," as the decimal point ("5,5" is 5.5); further TAB fields are ignored. A
// line without a TAB, or an offset that does not begin with a number, gives offset 0. Order matters:
// the date reader takes the first abbreviation it finds.

#include <QString>
#include <QStringView>

namespace qm {
class MainState;
}

namespace qm::fetch {

// Appends one entry per table line to state.DecHorTexte (the abbreviation) and state.DecHorNbre (its
// offset from UTC in seconds, east positive), in line order. Called once, when the main window opens.
void CreerTabDecHor(MainState& state, const QString& tableText);

// The offset text of a table line as a number of hours: its first "," read as the decimal point, the
// leading number taken, whatever the user's locale; 0 when the text does not begin with one.
double HeuresDecalage(QStringView offsetText);

} // namespace qm::fetch
