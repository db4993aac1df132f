#pragma once
// Text decoded from outside bytes (mail, headers, files in a chosen encoding). Some decoders (UTF-16,
// UTF-32, UTF-7) hand on a surrogate that is not half of a pair: it stands for no character, and no
// encoding can write it back, so a text holding one could never be saved.

#include <QString>
#include <QStringView>

namespace qm::platform {

// The text with every surrogate that is not half of a pair replaced by U+FFFD; pairs stay.
QString SansSurrogateIsole(QString texte);

// Where c next stands in texte from depuis, or -1. A hostile text puts it every few units: those are
// looked at here, and only a longer search goes to the library's, which has a cost of its own per call.
qsizetype ChercherCar(QStringView texte, char16_t c, qsizetype depuis);
// Where the two units a then b next stand side by side from depuis ("=?", "&#"), or -1.
qsizetype ChercherPaire(QStringView texte, char16_t a, char16_t b, qsizetype depuis);

// The line that starts at debut (start at texte.begin()), which then moves past its end (CR LF, LF or
// CR), or becomes null after the last line. As a split of the text on its line ends: a text ended by a
// line end has an empty last line.
QStringView LigneSuivante(QStringView texte, const QChar*& debut);

} // namespace qm::platform
