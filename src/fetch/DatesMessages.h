#pragma once
// Reading the Date header of a fetched message into the computer's own time zone.

#include <QDateTime>
#include <QString>

namespace qm {
class MainState;
}

namespace qm::fetch {

// The date given to a message whose Date header cannot be read: 1 January 1600, 12:00:00, local time,
// earlier than any real message so such messages sort first.
QDateTime DateRepli();

// The instant of a Date header value (the text after "Date: "), as local time of this computer; the
// fallback date when the text does not hold a readable date and time.
//
// Read: an optional day name; day, month name (state.MoisTexte, or the full English name, any letter
// case) and year, also as "12-Mar-2024" or in the "Mar 12 10:11:12 2024" order; the time as hh:mm or
// hh:mm:ss (blanks around the colons allowed, fractions of a second and a leap second tolerated); then
// the zone: a numeric "+hhmm"/"-hhmm" (also "+hh:mm") wins over a name, a name is the first entry of
// state.DecHorTexte that stands as a whole word after the time, and no zone or an unknown one is UTC.
// Comments in parentheses are read as text. Years of two digits are 2000-2049 for 00-49 and 1950-1999
// for 50-99, of three digits 1900 + the number. The sender's offset is that of the date itself, and the
// instant is converted through the computer's time zone rules at that instant, daylight saving included.
// Only the first kDateLue characters are read: no real date comes near, and a stranger's megabytes would be
// read word by word, against every zone name, wherever the record is made.
constexpr qsizetype kDateLue = 1000;
QDateTime Date_fd(const MainState& state, const QString& text);

} // namespace qm::fetch
