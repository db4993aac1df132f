#pragma once
// Modal dialogs of the program: the message dialog with up to three buttons, the open and save file
// dialogs, and the plain message box. Outside text is always shown as plain text: no label of a box
// renders markup or opens a link.
//
// Test seam: in test mode nothing is shown; every call is recorded and takes the next queued answer
// (no queued answer: no button, or a cancelled file dialog).

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QFileDialog;
class QMessageBox;

namespace qm::platform {

enum class DialogIcon { None, Note, Caution, Question, Stop };
enum class DialogButton { None, Action, Cancel, Alternate };

struct MessageDialog {
    DialogIcon icon = DialogIcon::None;
    QString title;
    QString message;
    QString explanation;
    QString action;    // empty: the platform's default caption
    QString cancel;    // empty: no cancel button
    QString alternate; // empty: no alternate button
};

struct FileDialog {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString startFolder;
    QString filter;        // Qt name filter, e.g. "Text (*.txt)"
    QString suggestedName; // save dialog only
    // Open dialog choosing a program: besides the folders and the files the filter names, every file
    // the user may execute is listed, whatever its name (no name filter can say "executable").
    bool programmes = false;
};

namespace Dialogs {

DialogButton showMessage(const MessageDialog& dialog);
// The chosen file's absolute path, or an empty text when the user cancelled.
QString chooseFile(const FileDialog& dialog);
void messageBox(const QString& text);
// True while any of the dialogs above is up (a plain box included), nested ones too.
bool boxUp();

// The end of the session or a shutdown: nobody may be left to answer. From then on no dialog is shown:
// a box's text is written on standard error instead and it gives no answer, a file dialog is cancelled.
// A box already up that gets no answer is written there too once it closes.
void stopShowing();
bool showingStopped();
// Closes every box up without an answer.
void closeAll();
// Dialogs are shown again (a program started anew in the same process).
void resumeShowing();

// The boxes showMessage and messageBox show, built without being shown. Each button's role is the
// answer it gives: AcceptRole Action, RejectRole Cancel, DestructiveRole Alternate.
std::unique_ptr<QMessageBox> buildMessageBox(const MessageDialog& dialog);
std::unique_ptr<QMessageBox> buildPlainBox(const QString& text);
// The file dialog chooseFile shows for a program, built without being shown.
std::unique_ptr<QFileDialog> buildProgramDialog(const FileDialog& dialog);

// --- test seam ---
struct Record {
    enum class Kind { Message, File, Plain };
    Kind kind = Kind::Plain;
    MessageDialog message;
    FileDialog file;
    QString text; // plain message box
};
void enableTestMode();
bool testMode();
void queueButton(DialogButton button);
void queueFile(const QString& path); // an empty path answers "cancel"
// Called with every dialog while it is "up", before its answer is taken.
void setObserver(std::function<void(const Record&)> observer);
QList<Record> takeRecords();
void clearQueue();

} // namespace Dialogs
} // namespace qm::platform
