#pragma once
// The labelled lines that open both a message's summary in the source pane and its history entry, so
// that the two always show a message alike.

#include "store/MessageRecord.h"

#include <QLocale>
#include <QString>

namespace qm {
class MainState;

// Where the To and Cc values begin in the lines (Cc: -1 without a Cc line).
struct PlacesResume {
    qsizetype to = 0;
    qsizetype cc = -1;
};

// Date (the long form with the time, in locale), sender, To, Cc when there is one, subject, size and
// attachments ("Aucune" when none) of record e, each line ended by eol; labels in the current language.
QString LignesResume(const MainState& state, const MessageRecord& e, const QString& eol,
                     const QLocale& locale = QLocale(), PlacesResume* places = nullptr);

} // namespace qm
