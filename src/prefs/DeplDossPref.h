#pragma once
// Carrying the preferences folder between its two places: the application-data folder and the portable
// folder beside the program. The user is asked whether to move it, copy it or leave it.
//
// The folder is copied under a temporary name, the copy checked against the source, then given its
// name and made the folder in use; only then is a moved source removed. A failure at any point removes
// the partial copy and leaves the source and Fncts::DossierPref as they were. No link is ever followed
// by a removal, and the folder in use (nor a folder holding it) is never removed from the destination.

#include <QString>
#include <functional>

namespace qm::prefs {

enum class IssueDepl {
    MauvaiseSource, // the folder in use is not the one named as the source: nothing asked, nothing changed
    Annule,         // the user chose to leave it: nothing changed
    Echec,          // nothing changed on disk but the removal of a partial copy; the user heard a beep
    Copie,          // the copy is in use; the source is kept
    Deplace,        // the carried folder is in use; the source is gone
};

// The preferences folder in use, dossPrefSrc/nomPrefSrc, carried into dossPrefDest under nomPrefDest.
IssueDepl DeplDossPref(const QString& dossPrefSrc, const QString& nomPrefSrc, const QString& dossPrefDest,
                       const QString& nomPrefDest);

// The folder in use is the portable folder beside the program.
bool DossierPortableEnUsage();
// Carries the folder in use to the portable place (portable) or back to the application-data folder.
// A folder already in the asked place is left alone (Annule, nothing asked).
IssueDepl ChangerDossierPref(bool portable);

// Test seam: counts the visible entries of a folder tree in place of Fncts::CountVis_fSH (0: no count);
// an empty function puts the real count back.
void SetCompteurEntrees(std::function<qint32(const QString& folder)> compteur);

// Two items are the same place when their absolute paths match, a final separator aside.
bool MemePlace(const QString& a, const QString& b);

// The name a portable folder copied back to the application-data folder is kept under beside the
// program, so that the next start does not take it up again: "QuillmoatPrefs (copie)", then
// "(copie 2)" and so on, the first that is free in folder.
QString NomCopieGardee(const QString& folder);

} // namespace qm::prefs
