#pragma once
// The labelled lines that open both a message's summary in the source pane and its history entry, so
// that the two always show a message alike.

#include "store/MessageRecord.h"

#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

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

// The lines as pieces read where they are, and where the To and Cc values begin; joined, they are the
// lines.
struct PiecesResume {
    std::vector<QStringView> vues;
    qsizetype taille = 0;
    PlacesResume places;
    QString texte() const;
};

// The lines (with "\n" ends, in the current locale) without the sender, the recipients and the subject,
// which the record holds: what a listed record keeps (Resume), so that the spam test reads its summary
// again without the date and labels worked out for each row, and without a second copy of a stranger's
// megabyte subject.
QString TrameResume(const MainState& state, const MessageRecord& e);
// The same with the line ends and the date's locale given: a history entry's lines, taken where the
// state and the texts are read, joined elsewhere.
QString TrameResume(const MainState& state, const MessageRecord& e, const QString& eol,
                    const QLocale& locale);

// The lines of a record read from the frame it keeps, its own texts in their places; none when the
// frame is not one TrameResume gave (with the line end eol). The pieces read the frame and the record:
// both must outlive them.
std::optional<PiecesResume> LirePieces(const MessageRecord& e, const QString& trame, QStringView eol = u"\n");

} // namespace qm
