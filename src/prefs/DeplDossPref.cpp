#include "prefs/DeplDossPref.h"

#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/Sound.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_files.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_sound.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace qm::prefs {
namespace {

const QString kErreur = QStringLiteral("Error ! Please contact the authors.");

void message(const QStringList& lines) {
    platform::Dialogs::messageBox(lines.join(QLatin1Char('\n')));
}

// The item itself is there, a dangling link included.
bool present(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// The real path of an existing item, links resolved; "" when it cannot be found.
QString reel(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// inner is folder or lies somewhere inside it (both real paths).
bool dansOuEgal(const QString& inner, const QString& folder) {
    if (inner.isEmpty() || folder.isEmpty()) return false;
    return inner == folder || inner.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + u'/');
}

std::function<qint32(const QString&)>& compteur() {
    static std::function<qint32(const QString&)> c;
    return c;
}

// Visible entries below a folder, the folder itself left out; -1 when they cannot be counted.
qint64 entreesVisibles(const QString& folder) {
    const qint32 n = compteur() ? compteur()(folder) : Fncts::CountVis_fSH(folder);
    const bool soiVisible = !QFileInfo(folder).fileName().startsWith(QLatin1Char('.'));
    if (n == 0 && soiVisible) return -1;
    return qint64(n) - (soiVisible ? 1 : 0);
}

// Copies the tree of from into the existing empty folder to: folders made, files copied with their
// permissions, links made anew to the same target and never followed. False at the first failure.
bool copierArbre(const QString& from, const QString& to) {
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        const QString cible = QDir(to).filePath(e.fileName());
        if (e.isSymLink()) {
            if (!QFile::link(e.symLinkTarget(), cible)) return false;
        } else if (e.isDir()) {
            if (!QDir().mkdir(cible) || !copierArbre(e.absoluteFilePath(), cible)) return false;
            // Once filled: a folder the user made read-only still takes its entries.
            QFile::setPermissions(cible, e.permissions());
        } else if (e.isFile()) {
            const std::optional<QByteArray> bytes = platform::FileIO::readFile(e.absoluteFilePath());
            if (!bytes || !platform::FileIO::writeFile(cible, *bytes, e.permissions())) return false;
        } else {
            return false; // a device or a pipe has no place in the preferences
        }
    }
    return true;
}

// Removes an item: a link as a link (its target untouched), a folder tree without following links.
bool retirer(const QString& path) {
    if (QFileInfo(path).isSymLink()) return QFile::remove(path);
    return !Fncts::RemoveFileOrFolder(path, false);
}

IssueDepl echec() {
    platform::beep();
    return IssueDepl::Echec;
}

// The folder in use must still be there once the carry is over or was declined.
IssueDepl verifierFin(IssueDepl issue) {
    if (!Fncts::PasNil_Existe_Alias(Fncts::DossierPref, true)) {
        Fncts::BeepNbT(3);
        message({kErreur, QStringLiteral("PrefsClose, problem with Prefs folder!")});
    }
    return issue;
}

} // namespace

void SetCompteurEntrees(std::function<qint32(const QString&)> c) {
    compteur() = std::move(c);
}

bool MemePlace(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const auto forme = [](const QString& p) {
        QString s = QDir::cleanPath(QFileInfo(p).absoluteFilePath());
        if (!s.endsWith(QLatin1Char('/'))) s += QLatin1Char('/');
        return s;
    };
    return forme(a) == forme(b);
}

QString NomCopieGardee(const QString& folder) {
    return Fncts::NomLibre(folder, Fncts::kNomDossPortable + QStringLiteral(" (copie"), QStringLiteral(")"));
}

IssueDepl DeplDossPref(const QString& dossPrefSrc, const QString& nomPrefSrc, const QString& dossPrefDest,
                       const QString& nomPrefDest) {
    platform::beep();
    const QString enfantSrc = QDir(dossPrefSrc).filePath(nomPrefSrc);
    if (dossPrefSrc.isEmpty() || !MemePlace(Fncts::DossierPref, enfantSrc)) {
        message({kErreur + QStringLiteral(" DeplDossPref B"),
                 QStringLiteral("DossierPref : ") + Fncts::AbsPath_f(Fncts::DossierPref, true),
                 QStringLiteral(" DossPrefSrc+NomPrefSrc : ") + Fncts::AbsPath_f(enfantSrc, true)});
        return IssueDepl::MauvaiseSource;
    }

    const qint16 rep =
        Fncts::MyDialogBox(Localisation::Txt_CopierOuDeplPref(), Localisation::Txt_CopierOuDeplPref_HT(),
                           Localisation::Btn_Deplacer(), Localisation::Btn_Annuler(),
                           Localisation::Btn_Copier(), Fncts::IconeNote);
    // Closing the question without a button leaves the folder where it is.
    if (rep == Fncts::ReponseAnnuler || rep == Fncts::SansReponse) return verifierFin(IssueDepl::Annule);
    if (rep != Fncts::ReponseAction && rep != Fncts::ReponseAutre) {
        platform::beep();
        message({kErreur + QStringLiteral(" DeplDossPref"), QStringLiteral("rep = ") + QString::number(rep)});
        return echec();
    }
    const bool deplacer = rep == Fncts::ReponseAction;

    if (!Fncts::PasNil_Existe_Alias(dossPrefDest, true) || !QFileInfo(dossPrefDest).isDir()) return echec();
    const QString dest = reel(dossPrefDest);

    // The folder in use as it really is, and whether it was reached through a link.
    const bool alias = QFileInfo(enfantSrc).isSymLink();
    const QString dossReel = reel(enfantSrc);
    if (dossReel.isEmpty() || !QFileInfo(dossReel).isDir()) {
        message({kErreur + QStringLiteral(" DeplDossPref"),
                 QStringLiteral("DossPrefReel shouldn't be an alias !")});
        return echec();
    }
    // A copy inside the folder being copied would never end.
    if (dansOuEgal(dest, dossReel)) return echec();

    const QString cible = QDir(dest).filePath(nomPrefDest);
    // The portable folder copied back stays beside the program under another name: left as it is,
    // the next start would take it up again and drop what is saved from now on.
    const bool garderAPart = !deplacer && MemePlace(enfantSrc, Fncts::DossPortable());
    const QString nomGarde = garderAPart ? NomCopieGardee(dossPrefSrc) : QString();

    // The folder in use reached through a link may already lie where it is to go: nothing to copy, and
    // it is never removed to make room for itself.
    if (present(cible) && !QFileInfo(cible).isSymLink() && reel(cible) == dossReel) {
        if (!alias || (deplacer && !QFile::remove(enfantSrc))) return echec();
        Fncts::DossierPref = cible;
        return verifierFin(deplacer ? IssueDepl::Deplace : IssueDepl::Copie);
    }
    // An item in the way is replaced only when the folder in use is neither it nor inside it.
    const bool remplacer = present(cible);
    if (remplacer && !QFileInfo(cible).isSymLink() && dansOuEgal(dossReel, reel(cible))) return echec();

    const qint64 avant = entreesVisibles(dossReel);
    if (avant < 0) return echec();

    // The copy is made under a hidden name that the temporary folder removes on any failure.
    QTemporaryDir copie(QDir(dest).filePath(QStringLiteral(".") + nomPrefDest + QStringLiteral("-XXXXXX")));
    if (!copie.isValid()) return echec();
    QFile::setPermissions(copie.path(), QFileInfo(dossReel).permissions());
    if (!copierArbre(dossReel, copie.path())) return echec();
    if (entreesVisibles(copie.path()) != avant) return echec();

    if (garderAPart && !QDir(dossPrefSrc).rename(nomPrefSrc, nomGarde)) return echec();
    const auto remettreSource = [&] {
        if (garderAPart) QDir(dossPrefSrc).rename(nomGarde, nomPrefSrc);
    };

    // The older item steps aside, so that it can come back when the copy cannot take its name.
    QString aCote;
    if (remplacer) {
        aCote = QDir(dest).filePath(QStringLiteral(".") + nomPrefDest + QStringLiteral("-ancien-") +
                                    QFileInfo(copie.path()).fileName().right(6));
        if (!QDir().rename(cible, aCote)) {
            remettreSource();
            return echec();
        }
    }
    if (!QDir().rename(copie.path(), cible)) {
        if (remplacer) QDir().rename(aCote, cible);
        remettreSource();
        return echec();
    }
    copie.setAutoRemove(false);
    Fncts::DossierPref = cible;
    if (remplacer) retirer(aCote);

    if (!deplacer) return verifierFin(IssueDepl::Copie);
    // Only what was carried goes: the link itself when the folder was reached through one, never its
    // target. What cannot be removed stays; the folder in use is already the new one.
    if (!retirer(enfantSrc)) platform::beep();
    return verifierFin(IssueDepl::Deplace);
}

bool DossierPortableEnUsage() {
    return MemePlace(Fncts::DossierPref, Fncts::DossPortable());
}

IssueDepl ChangerDossierPref(bool portable) {
    if (portable == DossierPortableEnUsage()) return IssueDepl::Annule;
    const QString programme = Fncts::RetDossCetApp();
    const QString appData = Fncts::DossAppData();
    if (portable) return DeplDossPref(appData, Fncts::NomDossAppData(), programme, Fncts::kNomDossPortable);
    return DeplDossPref(programme, Fncts::kNomDossPortable, appData, Fncts::NomDossAppData());
}

} // namespace qm::prefs
