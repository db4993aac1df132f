#pragma once
// The block and let-pass word lists and their files in the preferences folder: one lower-case entry
// per line, in the order the spam test tries them.

#include "util/fncts_files.h"

#include <QString>
#include <QStringList>

namespace qm {
class MainState;
}

namespace qm::filter {

inline const QString kFichierBloquer = QStringLiteral("Dico Block Word.txt");
inline const QString kFichierPasser = QStringLiteral("Dico LetPass Word.txt");

// The lists put in when a file does not exist.
const QStringList& MotsBloquerInclus();
const QStringList& MotsPasserInclus();

// A word the lists accept: it holds at least one printable character that is not a blank. Empty and
// blank words would match every message; words of control or format characters (NUL, zero-width
// space) are no words anyone typed.
bool MotValide(const QString& word);

// Loads both lists from folder (a missing file gives the built-in list; an existing one, even empty,
// is read; a line that is not UTF-8 is read as Latin-1). Lines that are no valid word (MotValide) are
// left out. A file that cannot be read (or no folder) leaves its list empty and is named in
// state.DicosIllisibles; the failure names the files and says what follows, for the caller to show.
// The program goes on: no purge runs while a list could not be read.
Fncts::ResultatFichier DicosCharger(MainState& state, const QString& folder);

// Writes both lists, each atomically and owner-only, except those named in state.DicosIllisibles.
// Nothing when the folder is missing. A failure is an internal report for the caller to show
// (Fncts::SignalerEchecFichier); a failure on the block file leaves the let-pass file as it was.
Fncts::ResultatFichier DicosSauver(const MainState& state, const QString& folder);

// Sets a list and keeps its count in step.
void SetMotsBloquer(MainState& state, const QStringList& words);
void SetMotsPasser(MainState& state, const QStringList& words);

} // namespace qm::filter
