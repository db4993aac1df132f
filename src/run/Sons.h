#pragma once
// The program's named sounds: a file the user dropped into the sound folder of the preferences folder
// wins over the sound installed with the program, so any sound can be replaced (or a new name given a
// sound) without a setting. The folder is looked at again at every play.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace qm::platform {
class Sound;
}

namespace qm::run {

// The user's sound folder inside the preferences folder; the program never creates it.
inline const QString kDossierSons = QStringLiteral("QuillmoatSounds");

// The sounds installed with the program, by name: none for a name that is not one of them (a name that
// is one may still give no sound when its file failed to load). The application gives it at start.
using SonsInstalles = std::function<std::optional<std::shared_ptr<platform::Sound>>(const QString& name)>;
void SetSonsInstalles(SonsInstalles lookup);

// The user's file for a sound: in the sound folder of prefsFolder (a link to a folder is followed), the
// bare name, else the name with each extension in turn. A file that is a link is followed once; a link
// to a link does not count. "" when there is none.
QString FichierSonUtilisateur(const QString& prefsFolder, const QString& name, const QStringList& extensions);

// The sound that plays for name: the user's file at volume when there is one and it opens as a sound,
// else the installed sound of that name at its own volume. Nothing for a name the program does not have
// (installed says whether it has it).
struct SonChoisi {
    std::shared_ptr<platform::Sound> son;
    bool installe = false; // the name is one of the installed sounds (son may still be missing)
    bool connu = false;    // a user file or an installed name
};
SonChoisi ChoisirSon(const QString& prefsFolder, const QString& name, const QStringList& extensions,
                     int volume);

// Plays the sound called name, waiting for its end with wait. An unknown name is reported in the
// internal-error box and nothing plays. Returns what was handed to the player.
std::shared_ptr<platform::Sound> JouerSon(const QString& name, bool wait, const QStringList& extensions,
                                          int volume);

} // namespace qm::run
