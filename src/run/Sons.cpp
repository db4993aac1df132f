/*
 * Finds and plays a named sound. The user's sound folder inside the preferences folder is searched
 * first, by the bare name and then by each extension, following at most one link. If that file
 * opens as a sound, it plays at the given volume; otherwise the installed-sounds lookup is asked.
 * ChoisirSon combines the two and records whether the name is known. JouerSon uses the program's
 * preferences folder, reports an unknown name and hands the sound to the player.
 */
#include "run/Sons.h"

#include "platform/Sound.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_files.h"
#include "util/fncts_sound.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace qm::run {
namespace {

// Empty until SetSonsInstalles is called; while it is empty, only user files can give a sound.
SonsInstalles& sonsInstalles() {
    static SonsInstalles lookup;
    return lookup;
}

// An entry of the folder, a dangling link included.
bool present(const QString& path) {
    const QFileInfo fi(path);
    // exists() follows the link, so a dangling link reads as absent there; isSymLink still counts
    // it as an entry.
    return fi.exists() || fi.isSymLink();
}

// One step along a link, as an alias is resolved: a link to a link stays a link.
QString suivreUneFois(const QString& path) {
    std::error_code ec;
    const std::filesystem::path p(path.toStdString());
    const std::filesystem::path target = std::filesystem::read_symlink(p, ec);
    // Anything that is not a readable link gives "", which the caller treats as no file.
    if (ec) return {};
    // A relative target is resolved from the link's folder: a link /p/S/ding pointing to ../x.wav
    // gives /p/S/../x.wav, cleaned to /p/x.wav.
    const std::filesystem::path full = target.is_absolute() ? target : p.parent_path() / target;
    return QDir::cleanPath(QString::fromStdString(full.string()));
}

} // namespace

QString FichierSonUtilisateur(const QString& prefsFolder, const QString& name,
                              const QStringList& extensions) {
    // A name holding a slash would point below the sound folder, so it is refused, as is a missing
    // preferences folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || !Fncts::PasNil_Existe_Alias(prefsFolder, true))
        return {};
    const QString pref = Fncts::GetItemMoT_f(prefsFolder, true);
    const QString dossier = Fncts::GetItemMoT_f(QDir(pref).filePath(kDossierSons), true);
    if (dossier.isEmpty() || !QFileInfo(dossier).isDir()) return {};
    const QDir dir(dossier);
    QString candidat;
    // The bare name is tried first and stops the search, even as a dangling link: its extension
    // variants are then never looked at, and the result is "".
    if (present(dir.filePath(name))) {
        candidat = dir.filePath(name);
    } else {
        for (const QString& ext : extensions) {
            if (present(dir.filePath(name + ext))) {
                candidat = dir.filePath(name + ext);
                break;
            }
        }
    }
    if (candidat.isEmpty()) return {};
    if (QFileInfo(candidat).isSymLink()) {
        candidat = suivreUneFois(candidat);
        if (candidat.isEmpty() || QFileInfo(candidat).isSymLink()) return {};
    }
    // A folder or any other non-regular entry gives "".
    return QFileInfo(candidat).isFile() ? candidat : QString();
}

void SetSonsInstalles(SonsInstalles lookup) {
    sonsInstalles() = std::move(lookup);
}

SonChoisi ChoisirSon(const QString& prefsFolder, const QString& name, const QStringList& extensions,
                     int volume) {
    SonChoisi choix;
    const QString fichier = FichierSonUtilisateur(prefsFolder, name, extensions);
    if (!fichier.isEmpty()) {
        choix.connu = true;
        // Opened anew at every play, so a replaced file is heard at once.
        if (std::shared_ptr<platform::Sound> son = platform::Sound::fromFile(fichier)) {
            son->setVolume(volume);
            choix.son = son;
            return choix;
        }
        // A file that is no sound leaves the installed one of that name.
    }
    // An unset lookup is skipped, since calling an empty std::function throws.
    if (sonsInstalles()) {
        // An installed name with a null sound still sets connu, so JouerSon hands a null sound to
        // the player without a report.
        if (std::optional<std::shared_ptr<platform::Sound>> installe = sonsInstalles()(name)) {
            choix.installe = true;
            choix.connu = true;
            choix.son = *installe;
        }
    }
    return choix;
}

std::shared_ptr<platform::Sound> JouerSon(const QString& name, bool wait, const QStringList& extensions,
                                          int volume) {
    const SonChoisi choix = ChoisirSon(Fncts::DossierPref, name, extensions, volume);
    if (!choix.connu) {
        Fncts::ErreurInterne({QStringLiteral("The sound '") + name + QStringLiteral("' can't be founded !")},
                             QStringLiteral("JouerSon"));
        return nullptr;
    }
    Fncts::PlayT(choix.son, wait);
    return choix.son;
}

} // namespace qm::run
