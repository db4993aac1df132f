/*
 * Loads the installed sounds, pictures and text tables on demand and keeps them in one
 * process-wide Etat, keyed by file or base name, and defines the file-type filters. Every public
 * accessor goes through son, image or table, each of which looks its entry up in the cache and
 * loads it only when needed. chemin resolves a name through platform::Resources or, after
 * ResetForTests, in a test folder. Loading a sound or a picture registers a post-routine that
 * empties the whole cache when the application object is torn down.
 */
#include "app/InstalledResources.h"

#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

namespace qm::Ressources {
namespace {

// The loaded mark and the held value of one accessor.
template <typename T> struct Tenue {
    // Set on the first request whatever the outcome, so a false value means the name was never
    // asked for.
    bool charge = false;
    T valeur{};
};

struct Etat {
    QString dossierTests; // empty: the installed files
    QHash<QString, Tenue<std::shared_ptr<platform::Sound>>> sons;
    QHash<QString, Tenue<QIcon>> images;
    QHash<QString, Tenue<QString>> tables;
};

Etat& etat() {
    // Built on first use. Replacing it with a fresh Etat is how both the post-routine and
    // ResetForTests empty every cache.
    static Etat e;
    return e;
}

// Pixmaps and audio objects must go before the application object does, not at static destruction.
void oublierALaFin() {
    static bool inscrit = false;
    // One post-routine per cache lifetime; the routine clears the flag itself, so a use after
    // teardown registers a new one.
    if (inscrit) return;
    inscrit = true;
    qAddPostRoutine([] {
        // Releases the held shared_ptrs and icons while the application still exists, and also
        // puts back the installed files as the source.
        etat() = Etat{};
        inscrit = false;
    });
}

QString chemin(const QString& nom) {
    const QString& dossier = etat().dossierTests;
    if (dossier.isEmpty()) return platform::Resources::filePath(nom);
    const QFileInfo fi(QDir(dossier).filePath(nom));
    // A name missing from the test folder gives an empty path, which every caller treats as
    // missing.
    return fi.isFile() ? fi.absoluteFilePath() : QString();
}

// The mark goes up before the load, so a missing or broken file is never looked for again.
std::shared_ptr<platform::Sound> son(const QString& nom) {
    // operator[] inserts an empty, unloaded entry on the first request for a name.
    Tenue<std::shared_ptr<platform::Sound>>& t = etat().sons[nom];
    if (t.charge) return t.valeur;
    t.charge = true;
    oublierALaFin();
    const QString p = chemin(nom);
    // Whatever fromFile returns, null included, is held and returned from then on.
    if (!p.isEmpty()) t.valeur = platform::Sound::fromFile(p);
    return t.valeur;
}

QString table(const QString& nom) {
    // Registers no post-routine: a table lives until ResetForTests or until a routine registered
    // by a sound or picture runs.
    Tenue<QString>& t = etat().tables[nom];
    if (t.charge) return t.valeur;
    t.charge = true;
    const QString p = chemin(nom);
    QFile f(p);
    // A file that cannot be opened leaves the empty string held for good.
    if (!p.isEmpty() && f.open(QIODevice::ReadOnly)) t.valeur = QString::fromUtf8(f.readAll());
    return t.valeur;
}

// The base image with whichever of its "@2x" and "@3x" variants are there.
QIcon ouvrirImage(const QString& base) {
    const QString p1 = chemin(base + QStringLiteral(".png"));
    if (p1.isEmpty()) return {};
    QIcon icon;
    icon.addFile(p1);
    // A file that holds no readable image gives no sizes. The icon is returned null, so image()
    // tries again at its next call.
    if (icon.availableSizes().isEmpty()) return {};
    for (const QString& suffixe : {QStringLiteral("@2x.png"), QStringLiteral("@3x.png")}) {
        const QString p = chemin(base + suffixe);
        if (p.isEmpty()) continue;
        // On a high-density screen Qt adds the matching variant on its own; add none twice.
        if (icon.availableSizes().contains(QImageReader(p).size())) continue;
        icon.addFile(p);
    }
    return icon;
}

// Looked for again at every call until it loads, then held.
QIcon image(const QString& base) {
    Tenue<QIcon>& t = etat().images[base];
    if (!t.charge) {
        t.charge = true;
        t.valeur = QIcon();
        oublierALaFin();
    }
    // A null icon sends every call back to the files until one loads, after which the icon is
    // held.
    if (t.valeur.isNull()) t.valeur = ouvrirImage(base);
    return t.valeur;
}

} // namespace

std::shared_ptr<platform::Sound> Bop() {
    return son(QStringLiteral("Bop.wav"));
}
std::shared_ptr<platform::Sound> Msg() {
    return son(QStringLiteral("Msg.wav"));
}
std::shared_ptr<platform::Sound> Glass_t() {
    return son(QStringLiteral("Glass_t.wav"));
}
std::shared_ptr<platform::Sound> TuutTuut() {
    return son(QStringLiteral("TuutTuut.wav"));
}
std::shared_ptr<platform::Sound> Whit() {
    return son(QStringLiteral("Whit.wav"));
}
std::shared_ptr<platform::Sound> Zoum() {
    return son(QStringLiteral("Zoum.wav"));
}
std::shared_ptr<platform::Sound> Mail_Sent_t() {
    return son(QStringLiteral("Mail_Sent_t.wav"));
}
std::shared_ptr<platform::Sound> ErreurDG() {
    return son(QStringLiteral("ErreurDG.wav"));
}

std::optional<std::shared_ptr<platform::Sound>> SonInstalle(const QString& name) {
    using Accesseur = std::shared_ptr<platform::Sound> (*)();
    static const QList<std::pair<QString, Accesseur>> sons = {
        {QStringLiteral("Bop"), &Bop},
        {QStringLiteral("Msg"), &Msg},
        {QStringLiteral("Glass_t"), &Glass_t},
        {QStringLiteral("TuutTuut"), &TuutTuut},
        {QStringLiteral("Whit"), &Whit},
        {QStringLiteral("Zoum"), &Zoum},
        {QStringLiteral("Mail_Sent_t"), &Mail_Sent_t},
        {QStringLiteral("ErreurDG"), &ErreurDG},
    };
    // Linear, case-sensitive search on names without the extension: "Bop" matches, but "Bop.wav"
    // and "bop" give nullopt.
    for (const auto& [nom, accesseur] : sons)
        if (nom == name) return accesseur();
    return std::nullopt;
}

QIcon IconApp_128() {
    return image(QStringLiteral("IconApp_128"));
}
QIcon ImgConnect() {
    return image(QStringLiteral("ImgConnect"));
}
QIcon PtitPointGris() {
    return image(QStringLiteral("PtitPointGris"));
}
QIcon PtitPointRouge() {
    return image(QStringLiteral("PtitPointRouge"));
}
QIcon PtitPointVert() {
    return image(QStringLiteral("PtitPointVert"));
}
QIcon Zelvo_Logo_Lm() {
    return image(QStringLiteral("Zelvo_Logo_Lm"));
}
QIcon Zelvo_Logo_Dm() {
    return image(QStringLiteral("Zelvo_Logo_Dm"));
}

QString Z_ListeCodeUTF8() {
    return table(QStringLiteral("Z_ListeCodeUTF8.txt"));
}
QString Z_Tab_Dec_Hor() {
    return table(QStringLiteral("Z_Tab_Dec_Hor.txt"));
}

void ResetForTests(const QString& folder) {
    // The post-routine flag is not reset, so a routine already registered stays registered.
    etat() = Etat{};
    etat().dossierTests = folder;
}

} // namespace qm::Ressources

namespace qm::FileTypes {

// Example: QueApp gives "appli (*.app *.exe)". uti plays no part in the filter.
QString FileType::filter() const {
    QStringList motifs;
    for (const QString& ext : extensions)
        motifs << QLatin1Char('*') + ext;
    if (motifs.isEmpty()) motifs << QStringLiteral("*");
    return name + QStringLiteral(" (") + motifs.join(QLatin1Char(' ')) + QLatin1Char(')');
}

const FileType& QueApp() {
    static const FileType t{QStringLiteral("appli"), {QStringLiteral(".app"), QStringLiteral(".exe")}, {}};
    return t;
}

const FileType& QueText() {
    static const FileType t{QStringLiteral("text"), {QStringLiteral(".txt")}, {}};
    return t;
}

const FileType& Any() {
    static const FileType t{QStringLiteral("any"), {}, QStringLiteral("public.data")};
    return t;
}

QList<FileType> pAllFileTypes() {
    // Returns copies of the three function-local statics, built on first use.
    return {QueApp(), QueText(), Any()};
}

} // namespace qm::FileTypes
