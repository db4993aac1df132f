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
// is read). Lines that are no valid word (MotValide) are left out. A failure names the file and says the
// program quits: its caller shows that with a beep and a "Quitter" button, and quits without saving.
Fncts::ResultatFichier DicosCharger(MainState& state, const QString& folder);

// Writes both lists, each atomically and owner-only. Nothing when the folder is missing. A failure is
// an internal report for the caller to show (Fncts::SignalerEchecFichier); a failure on the block file
// leaves the let-pass file as it was.
Fncts::ResultatFichier DicosSauver(const MainState& state, const QString& folder);

// Sets a list and keeps its count in step.
void SetMotsBloquer(MainState& state, const QStringList& words);
void SetMotsPasser(MainState& state, const QStringList& words);

} // namespace qm::filter
