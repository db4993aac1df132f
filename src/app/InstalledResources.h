#pragma once
// The sounds, pictures and text tables installed with the program, each loaded on its first use and
// kept. A sound or a table that fails to load is not tried again; a picture is looked for again at each
// use until it has been loaded. The program's three file types (dialog filters, drop types).

#include "platform/Sound.h"

#include <QIcon>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qm::Ressources {

// Sounds: "Bop.wav" ... ; nullptr when missing or not playable.
std::shared_ptr<platform::Sound> Bop();
std::shared_ptr<platform::Sound> Msg();
std::shared_ptr<platform::Sound> Glass_t();
std::shared_ptr<platform::Sound> TuutTuut();
std::shared_ptr<platform::Sound> Whit();
std::shared_ptr<platform::Sound> Zoum();
std::shared_ptr<platform::Sound> Mail_Sent_t();
std::shared_ptr<platform::Sound> ErreurDG();

// The installed sound of that name; none for a name that is not one of the eight.
std::optional<std::shared_ptr<platform::Sound>> SonInstalle(const QString& name);

// Pictures: the base ".png" with its "@2x" and "@3x" variants; a null icon while none loads.
QIcon IconApp_128();
QIcon ImgConnect();
QIcon PtitPointGris();
QIcon PtitPointRouge();
QIcon PtitPointVert();
QIcon Zelvo_Logo_Lm();
QIcon Zelvo_Logo_Dm();

// Text tables, whole (UTF-8); empty when missing.
QString Z_ListeCodeUTF8();
QString Z_Tab_Dec_Hor();

// Tests only: forget what was loaded and look for the files in folder instead ("" puts back the
// installed files).
void ResetForTests(const QString& folder = QString());

} // namespace qm::Ressources

namespace qm::FileTypes {

struct FileType {
    QString name;
    QStringList extensions; // with their dot: ".txt"
    QString uti;
    // The dialog filter: "text (*.txt)"; "any (*)" for a type without extensions.
    QString filter() const;
};

const FileType& QueApp();
const FileType& QueText();
const FileType& Any();
// The three, in the order QueApp, QueText, Any.
QList<FileType> pAllFileTypes();

} // namespace qm::FileTypes
