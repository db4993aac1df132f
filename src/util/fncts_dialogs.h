#pragma once
// The program's only ways to ask the user: a message dialog with up to three buttons, and the open and
// save file dialogs. While one is up, DrapDiagBox is set, DrapMenu is cleared and the pointer is the arrow.

#include <QString>
#include <QStringList>

class QWidget;

namespace qm::Fncts {

// The icon of a message dialog (any other number: none) and the answer it gives.
enum IconeDialogue : qint16 { IconeNote = 0, IconeAttention = 1, IconeQuestion = 2, IconeStop = 3 };
enum ReponseDialogue : qint16 { SansReponse = 0, ReponseAction = 1, ReponseAnnuler = 2, ReponseAutre = 3 };

// The button the user chose (a ReponseDialogue).
qint16 MyDialogBox(const QString& message, const QString& explanation, const QString& action,
                   const QString& cancel, const QString& alternate, qint16 icon, QWidget* parent = nullptr);
// The chosen file, or "" when the user cancels. The initial item is a start folder, or a file whose
// folder is the start folder. programmes: a program is chosen, and every executable file is listed too.
QString MyDialogLoad(const QString& initial, const QString& title, const QString& filter,
                     QWidget* parent = nullptr, bool programmes = false);
QString MyDialogSave(const QString& initial, const QString& title, const QString& filter,
                     const QString& suggestedName, QWidget* parent = nullptr);

// An internal-consistency report: "Error ! Please contact the authors." (or the variant that names where,
// "Error ! Please contact the authors, where"), then one line per detail.
QString TexteErreurInterne(const QStringList& detail, const QString& where = QString());
// Shows that report in the plain message box; the program carries on.
void ErreurInterne(const QStringList& detail, const QString& where = QString());
// A file that could not be read or written, told as the internal reports are (text from
// TexteErreurInterne), after three beeps.
void SignalerEchecFichier(const QString& texte);

} // namespace qm::Fncts
