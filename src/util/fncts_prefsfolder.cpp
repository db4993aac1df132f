#include "util/fncts_prefsfolder.h"

#include "util/fncts_dialogs.h"
#include "util/fncts_files.h"
#include "util/fncts_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm::Fncts {
namespace {

std::optional<DossiersSysteme>& dossiersForces() {
    static std::optional<DossiersSysteme> folders;
    return folders;
}

// The system's folder of that kind. On this system the user's data folder may not exist yet on a
// fresh account; it is the user's own folder, so it is made rather than refusing to start.
QString dossierSysteme(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    if (!path.isEmpty() && !QFileInfo::exists(path)) QDir().mkpath(path);
    return path;
}

QString dossierAppData() {
    if (dossiersForces()) return dossiersForces()->appData;
    return dossierSysteme(QStandardPaths::GenericDataLocation);
}

QString dossierPrefsSysteme() {
    if (dossiersForces()) return dossiersForces()->prefs;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString enfant(const QString& folder, const QString& name) {
    return GetItemMoT_f(QDir(folder).filePath(name), true);
}

bool echec(QString& erreur) {
    erreur = TexteErreurInterne(
        {QStringLiteral("DefDossAppDataPref, problem while creating Preferences folder!")});
    return false;
}

bool existe(const QString& item) {
    return PasNil_Existe_Alias(item, false);
}

} // namespace

QString IdentifiantApp() {
    return QStringLiteral("net.quillmoat.Quillmoat");
}

QString NomDossAppData() {
    return IdentifiantApp() + QStringLiteral(" Datas");
}

QString RetDossCetApp() {
    if (dossiersForces() && !dossiersForces()->programme.isEmpty()) return dossiersForces()->programme;
    return QCoreApplication::applicationDirPath();
}

QString DossAppData() {
    return dossierAppData();
}

QString DossPortable() {
    return QDir(RetDossCetApp()).filePath(kNomDossPortable);
}

void SetDossiersSysteme(std::optional<DossiersSysteme> folders) {
    dossiersForces() = std::move(folders);
}

bool DefDossAppDataPref(QString& erreur) {
    erreur.clear();
    const QString appData = dossierAppData();
    if (!PasNil_Existe_Alias(appData, true)) {
        DossierPref.clear();
        return false;
    }

    DossierPref = enfant(appData, NomDossAppData());
    if (!existe(DossierPref)) {
        // An older version kept its folder among the user's preferences. It is moved, not renamed in
        // place, so that its settings are found where this version looks for them.
        const QString prefs = dossierPrefsSysteme();
        if (PasNil_Existe_Alias(prefs, true)) {
            const QString ancien = enfant(prefs, kNomDossAncien);
            if (existe(ancien) && QFileInfo(ancien).isDir()) {
                if (!QDir().rename(ancien, DossierPref)) return echec(erreur);
            }
        }
        if (!existe(DossierPref)) {
            if (!QDir().mkdir(DossierPref)) return echec(erreur);
            if (!existe(DossierPref)) DossierPref.clear();
        }
    }

    // A file under the folder's name cannot hold the preferences; DossierPref keeps naming it so
    // that the caller can say what is in the way.
    return PasNil_Existe_Alias(DossierPref, true) && QFileInfo(DossierPref).isDir();
}

} // namespace qm::Fncts
