#pragma once
// The preferences folder: the portable folder beside the program, or a folder in the user's
// application-data folder.

#include <QString>
#include <optional>

namespace qm::Fncts {

inline const QString kNomDossPortable = QStringLiteral("QuillmoatPrefs");
inline const QString kNomDossAncien = QStringLiteral("Quillmoat");

// The application's reverse-domain identifier.
QString IdentifiantApp();
// Name of the application-data preferences folder: the identifier followed by " Datas".
QString NomDossAppData();

// The folder that holds the program file.
QString RetDossCetApp();
// Finds (or takes over from an older version, or creates) the application-data preferences folder and
// points DossierPref at it. True when DossierPref then names an existing folder.
bool DefDossAppDataPref();

// Test seam: the system's application-data and preferences folders ("" for a missing one).
struct DossiersSysteme {
    QString appData;
    QString prefs;
};
void SetDossiersSysteme(std::optional<DossiersSysteme> folders);

} // namespace qm::Fncts
