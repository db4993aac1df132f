#pragma once
// The preferences file "Quillmoat Prefs.txt": one "key :@: value" line per setting, the global lines in
// a fixed order, then one block of lines per account closed by its terminator line.

#include "store/PasswordStore.h"
#include "store/Settings.h"
#include "util/fncts_files.h"

#include <QList>
#include <QSize>
#include <QString>

class QWidget;

namespace qm {
class MainState;
}

namespace qm::store {

inline const QString kNomFichierPrefs = QStringLiteral("Quillmoat Prefs.txt");
inline const QString kSepPrefs = QStringLiteral(" :@: ");
inline const QString kCleFinBloc = QStringLiteral("@##@ @##@ @##@ @##@ @##@ @##@");
inline const QString kValFinBloc = QStringLiteral("@##@");
inline const QString kPageNoteBeta =
    QStringLiteral("https://www.quillmoat.net/prg/Divers/Keychain_Access_note.html");

// The 46 global keys in the order written, and the 17 keys of an account block.
const QStringList& ClesGlobales();
const QStringList& ClesCompte();

class PrefsFile {
public:
    PrefsFile(AppSettings& app, WindowSettings& windows, MainState& main, PasswordStore& secrets);

    // Where the program runs: the preferences folder, the first screen's size, the number of entries of
    // the encodings list, and the windows allowed to be open while loading.
    QString folder;
    QSize screen{1920, 1080};
    int encodingCount = 106;
    QList<QWidget*> allowedOpen;

    // Reads the file once: True when no account was read (first run) or the load failed. What the user
    // must be told is left in Avis for the caller. What it found about the file holds for every Sauver of
    // this object after it: a caller keeps one PrefsFile from the load on, not one per save.
    bool Charger();
    // Writes the whole file atomically, owner-only. Nothing when the folder is missing, or when the
    // file could not be read by Charger (it is never overwritten then). A file Charger found damaged (cut
    // inside a line, or account lines that no block closes) is first copied beside itself, once, as
    // "Quillmoat Prefs (endommagé).txt" or, that name taken, with a number; as long as that fails it is
    // not written over. A failure comes back as an internal report
    // (Fncts::SignalerEchecFichier); a password that could not be sealed and the copy made are left in
    // Avis.
    Fncts::ResultatFichier Sauver();

    // What the last Charger or Sauver leaves for the user; the caller shows it, in this order.
    struct Avis {
        QString lecture; // the file could not be read: an internal report (Fncts::SignalerEchecFichier)
        bool lignesIgnorees = false; // account lines after the last block were dropped: a notice
        bool beta = false;           // the key an old test version left was read: its note's page is offered
        QString motsDePasse; // the passwords could not all be read or sealed: a notice with an Ok button
        QString copie;       // the damaged file was kept under this path before it was written over
    };
    const Avis& AvisUtilisateur() const { return m_avis; }

    bool LoadFailed() const { return m_loadFailed; }
    QString FilePath() const;

private:
    void defaults();
    bool apply(const QString& key, const QString& value);
    QString text();

    AppSettings& m_app;
    WindowSettings& m_win;
    MainState& m_main;
    PasswordStore& m_secrets;
    bool m_loadFailed = false;
    // The file Charger read was damaged and has not been copied yet.
    bool m_copierAvantEcriture = false;
    Avis m_avis;
};

} // namespace qm::store
