#pragma once
// Folder items and paths. An item is an absolute path text; an empty text stands for no item.
// Symbolic links play the part of aliases.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm::Fncts {

// What reading or writing one of the program's files gives back: done, or the text of the box that tells
// the user why not. The reader shows nothing itself; the window or the program that asked shows it, in
// its own box, at its own moment.
struct ResultatFichier {
    QString erreur; // empty when done
    bool ok() const { return erreur.isEmpty(); }
    explicit operator bool() const { return ok(); }
};

// False for no item or a missing one; with resolveAliases, a link counts only when it resolves to an
// item that is not itself a link.
bool PasNil_Existe_Alias(const QString& item, bool resolveAliases);
// The same place looked up again from its parent (following a link when asked), or "" for no item.
QString GetItemMoT_f(const QString& item, bool followAliases);
// The absolute path text of an item; with markFolders a folder's text ends with a separator.
QString AbsPath_f(const QString& item, bool markFolders);
// The item of an absolute path text; "" when the text is not absolute or a folder on the way is missing.
QString GetFitemAbsPath(const QString& pathText, bool followAliasAtEnd);
// The extension of the item's name with its dot (".txt"), or "".
QString Extension_f(const QString& item);
bool IsPackage_f(const QString& item);
bool DossPasPack_f(const QString& item);
// Entries of a folder's tree, the folder included, whose own names do not begin with "."; 0 on failure.
qint32 CountVis_fSH(const QString& folder);
// Removes a file or a folder tree without following links; True when something was not removed.
bool RemoveFileOrFolder(const QString& item, bool stopFlag);
// The text of a file's bytes read as UTF-8, line by line: a line that is not valid UTF-8 (saved by an
// older version or by an editor in Latin-1) is read as Latin-1, the other lines stay UTF-8, so a stray
// byte never makes a whole file unreadable; the next save writes it all as UTF-8. Line ends are kept
// as they are; one leading byte-order mark is dropped.
QString DecoderUtf8OuLatin1(QByteArrayView octets);
// The lines of a UTF-8 text file (DecoderUtf8OuLatin1), whatever its line ends (CR LF, LF, CR), a leading
// byte-order mark dropped and no empty piece after the last line end. nullopt when it cannot be read.
// *lastLineEnded tells whether the text ends with a line end (an empty text does): a file that stops
// inside its last line may have been cut short.
std::optional<QStringList> LireLignesUtf8(const QString& path, bool* lastLineEnded = nullptr);

// The first name of folder that nothing holds, not even a dangling link: debut + fin, then debut + " 2"
// + fin, and so on. A kept copy is never written over.
QString NomLibre(const QString& folder, const QString& debut, const QString& fin);

// Shows an item in the system's file browser.
void RevealEltFinder(const QString& item);

} // namespace qm::Fncts
