#pragma once
// The history entry of one message deleted on its server: a fixed run of labelled lines, the message's
// body, and a closing row of 89 asterisks, every line ended by the platform's line end. The history's
// size cut finds entries by that last row.

#include "platform/Calcul.h"
#include "store/MessageRecord.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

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

// What the entry of a message is made from, taken where the list and the texts live: a copy of the record
// (its texts shared, not copied) and its summary's lines without the record's own texts. The entry is
// then made anywhere, on the pool for a message of megabytes: FaireHist(source) reads nothing else.
struct SourceHist {
    MessageRecord fiche;
    QString trame;
};
SourceHist PreparerHist(const MessageRecord& e, const MainState& state, const QLocale& locale = QLocale());
QString FaireHist(const SourceHist& source);

// The entry of a deletion the server could not be shown to have done: a line of its own says so above
// the entry's lines, so that it reads as such in the file and in the history window.
QString MarquerNonConfirmee(const QString& entree);
// The entries one after the other (empty ones left out), each below the line marque when there is one
// (the line MarquerNonConfirmee puts, taken where the texts are read): joined anywhere, sized once.
QString JoindreEntrees(const QList<QString>& entrees, const QString& marque = QString());

// A write of the history begun on the pool from a snapshot of it: its cut, its encoding, the file written
// whole and synced there, while the window goes on. fin then takes what it did into the history's state,
// where that state lives, with whether the file was written. Without calcul nothing could be begun (a
// history that cannot be written): nothing is on disk.
struct EcritureHist {
    std::optional<platform::Calcul<bool>> calcul;
    std::function<void(bool ecrit)> fin;
    // Waits here for the end, then takes it in: for a caller that may hold the window.
    bool terminer();
};

} // namespace qm::purge
