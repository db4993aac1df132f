/*
 * Wraps the platform's message and file dialogs so that each runs inside a CadreDialogue. The
 * frame sets DrapDiagBox, clears the menu flag through DrapMenuGuard, forces the arrow cursor and
 * brings the parent to the front. The destructor undoes all of this on every return path. The
 * platform's button and icon values are mapped to and from the program's qint16 codes. The file
 * dialogs take their start folder from an initial path, or from the user's documents folder or the
 * application's folder.
 */
#include "util/fncts_dialogs.h"

#include "platform/Dialogs.h"
#include "util/fncts_files.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_sound.h"
#include "util/fncts_state.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWidget>

namespace qm::Fncts {
namespace {

using platform::DialogButton;
using platform::DialogIcon;

// Example: an outer dialog brings the count to 1 and a nested one to 2. When the nested one ends
// the count is back to 1, so DrapDiagBox stays true.
int g_profondeur = 0; // dialogs up at once: a nested dialog must not clear the flag of the outer one

// The frame around every dialog, undone on every exit path.
class CadreDialogue {
public:
    explicit CadreDialogue(QWidget* parent) {
        ++g_profondeur;
        DrapDiagBox = true;
        // Each override pushed here is popped by exactly one restoreOverrideCursor in the
        // destructor.
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        if (parent) {
            parent->show();
            parent->raise();
        }
    }
    ~CadreDialogue() {
        QGuiApplication::restoreOverrideCursor();
        --g_profondeur;
        DrapDiagBox = g_profondeur > 0;
    }
    // Copying is deleted so that each frame changes the count and the cursor stack exactly once.
    CadreDialogue(const CadreDialogue&) = delete;
    CadreDialogue& operator=(const CadreDialogue&) = delete;

private:
    // As a member, the guard is made before the constructor body runs and released after the
    // destructor body.
    DrapMenuGuard m_drapMenu; // cleared while the dialog is up, given back after
};

DialogIcon icone(qint16 code) {
    switch (code) {
    case IconeNote:
        return DialogIcon::Note;
    case IconeAttention:
        return DialogIcon::Caution;
    case IconeQuestion:
        return DialogIcon::Question;
    case IconeStop:
        return DialogIcon::Stop;
    // An unknown code shows no icon rather than failing.
    default:
        return DialogIcon::None;
    }
}

struct Depart {
    QString dossier;
    QString fichier; // set when the start folder is the parent of an initial file
};

Depart dossierDepart(const QString& initial) {
    if (!initial.isEmpty()) {
        // A path DossPasPack_f accepts is itself the start folder.
        if (DossPasPack_f(initial)) return {initial, {}};
        const QFileInfo info(initial);
        // Only when the path has a parent does that parent become the start folder and the path
        // the file to propose. A path that is its own parent falls through to the default folder.
        if (info.absolutePath() != info.absoluteFilePath()) return {info.absolutePath(), initial};
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return {documents.isEmpty() ? RetDossCetApp() : documents, {}};
}

} // namespace

qint16 MyDialogBox(const QString& message, const QString& explanation, const QString& action,
                   const QString& cancel, const QString& alternate, qint16 icon, QWidget* parent) {
    CadreDialogue cadre(parent);
    platform::MessageDialog d;
    d.icon = icone(icon);
    // An empty action text is reported as an internal error, but the dialog is still shown.
    if (action.isEmpty()) ErreurInterne({QStringLiteral("My DialogBox, BtnAct = ''")});
    d.action = action;
    d.cancel = cancel;
    d.alternate = alternate;
    // A single space stands in for an empty message.
    d.message = message.isEmpty() ? QStringLiteral(" ") : message;
    d.explanation = explanation;
    switch (platform::Dialogs::showMessage(d)) {
    case DialogButton::Action:
        return ReponseAction;
    case DialogButton::Cancel:
        return ReponseAnnuler;
    case DialogButton::Alternate:
        return ReponseAutre;
    // No button pressed gives SansReponse.
    case DialogButton::None:
        break;
    }
    return SansReponse;
}

QString TexteErreurInterne(const QStringList& detail, const QString& where) {
    QString text = QStringLiteral("Error ! Please contact the authors");
    // Example: detail {"x"} with no where gives "Error ! Please contact the authors.\nx". With
    // where "W" the first line ends ", W" instead.
    text += where.isEmpty() ? QStringLiteral(".") : QStringLiteral(", ") + where;
    for (const QString& line : detail)
        text += QLatin1Char('\n') + line;
    return text;
}

void ErreurInterne(const QStringList& detail, const QString& where) {
    platform::Dialogs::messageBox(TexteErreurInterne(detail, where));
}

void SignalerEchecFichier(const QString& texte) {
    // Three beeps come before the box.
    BeepNbT(3);
    platform::Dialogs::messageBox(texte);
}

QString MyDialogLoad(const QString& initial, const QString& title, const QString& filter, QWidget* parent,
                     bool programmes) {
    CadreDialogue cadre(parent);
    platform::FileDialog d;
    d.kind = platform::FileDialog::Kind::Open;
    d.title = title;
    // An open dialog uses only the folder; the initial file is not proposed.
    d.startFolder = dossierDepart(initial).dossier;
    d.filter = filter;
    d.programmes = programmes;
    return platform::Dialogs::chooseFile(d);
}

QString MyDialogSave(const QString& initial, const QString& title, const QString& filter,
                     const QString& suggestedName, QWidget* parent) {
    CadreDialogue cadre(parent);
    platform::FileDialog d;
    d.kind = platform::FileDialog::Kind::Save;
    d.title = title;
    const Depart depart = dossierDepart(initial);
    d.startFolder = depart.dossier;
    d.suggestedName = suggestedName;
    // A caller's name always wins. Otherwise the initial file's name is proposed without the
    // length Extension_f gives for it. For notes.txt with a four-character extension, "notes" is
    // proposed.
    if (!depart.fichier.isEmpty() && suggestedName.isEmpty()) {
        const QString nom = QFileInfo(depart.fichier).fileName();
        d.suggestedName = nom.left(nom.length() - Extension_f(depart.fichier).length());
    }
    d.filter = filter;
    return platform::Dialogs::chooseFile(d);
}

} // namespace qm::Fncts
