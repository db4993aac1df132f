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
// The user's application-data folder, parent of the application-data preferences folder ("" when the
// system names none).
QString DossAppData();
// The portable preferences folder beside the program (whether it exists or not).
QString DossPortable();
// Finds (or takes over from an older version, or creates) the application-data preferences folder and
// points DossierPref at it. True when DossierPref then names an existing folder. When the move or the
// creation fails, erreur gets the internal report for the caller to show (Fncts::SignalerEchecFichier).
bool DefDossAppDataPref(QString& erreur);

// Test seam: the system's application-data and preferences folders ("" for a missing one), and the
// program's folder ("" keeps the real one).
struct DossiersSysteme {
    QString appData;
    QString prefs;
    QString programme;
};
void SetDossiersSysteme(std::optional<DossiersSysteme> folders);

} // namespace qm::Fncts
