#pragma once
// The history entry of one message deleted on its server: a fixed run of labelled lines, the message's
// body, and a closing row of 89 asterisks, every line ended by the platform's line end. The history's
// size cut finds entries by that last row.

#include "store/MessageRecord.h"

#include <QLocale>
#include <QString>

namespace qm {
class MainState;
}

namespace qm::purge {

// The line end of texts the program builds line by line.
#ifdef Q_OS_WIN
inline const QString kFinDeLigne = QStringLiteral("\r\n");
#else
inline const QString kFinDeLigne = QStringLiteral("\n");
#endif

// The row that closes every entry.
inline const QString kLigneEtoiles(89, QLatin1Char('*'));

// The entry of message e: the summary's lines (the date in locale), then the HTML part's text when there
// is one, else the plain part, taken as it is.
QString FaireHist(const MessageRecord& e, const MainState& state, const QLocale& locale = QLocale());

// The entry of a deletion the server could not be shown to have done: a line of its own says so above
// the entry's lines, so that it reads as such in the file and in the history window.
QString MarquerNonConfirmee(const QString& entree);

} // namespace qm::purge
