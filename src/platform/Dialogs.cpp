#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <cstdio>
#include <deque>

namespace qm::platform::Dialogs {
namespace {

struct TestState {
    bool enabled = false;
    std::deque<DialogButton> buttons;
    std::deque<QString> files;
    std::function<void(const Record&)> observer;
    QList<Record> records;
};

int g_boxesUp = 0;
bool g_stopped = false;
QList<QPointer<QDialog>> g_executing; // the dialogs in their own loop, innermost last

// Counts a dialog as up from its call to its return, in test mode too (the observer sees it up).
class BoxUp {
public:
    BoxUp() { ++g_boxesUp; }
    ~BoxUp() { --g_boxesUp; }
    BoxUp(const BoxUp&) = delete;
    BoxUp& operator=(const BoxUp&) = delete;
};

TestState& test() {
    static TestState s;
    return s;
}

void record(const Record& r) {
    test().records.append(r);
    if (test().observer) test().observer(r);
}

// Where the end of the session leaves a trace: a box shown then would never be seen or answered.
void toStandardError(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString textOf(const MessageDialog& dialog) {
    return dialog.explanation.isEmpty() ? dialog.message : dialog.message + u'\n' + dialog.explanation;
}

// Runs the dialog's loop, within which closeAll() can reach it.
void execute(QDialog& dialog) {
    g_executing.append(&dialog);
    dialog.exec();
    g_executing.removeOne(&dialog);
}

// The next queued answer, or the empty one when the queue has run dry.
template <typename T> T takeQueued(std::deque<T>& queue, T whenEmpty) {
    if (queue.empty()) return whenEmpty;
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

QMessageBox::Icon toQt(DialogIcon icon) {
    switch (icon) {
    case DialogIcon::Note:
        return QMessageBox::Information;
    case DialogIcon::Caution:
        return QMessageBox::Warning;
    case DialogIcon::Question:
        return QMessageBox::Question;
    case DialogIcon::Stop:
        return QMessageBox::Critical;
    case DialogIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Server replies, release notes and file names reach every label of a box. QMessageBox guesses the
// format of its explanation label and opens its links, so each label is set once the texts are in.
void makePlain(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(label->textInteractionFlags() &
                                       ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
    }
}

// Keeps the folders, the files that the patterns name and the files the user may execute.
class FiltreProgrammes : public QSortFilterProxyModel {
public:
    FiltreProgrammes(QStringList patterns, QObject* parent)
        : QSortFilterProxyModel(parent), m_patterns(std::move(patterns)) {}

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        if (info.isDir()) return true;
        return (info.isFile() && info.isExecutable()) || QDir::match(m_patterns, info.fileName());
    }

private:
    QStringList m_patterns;
};

// The patterns of a name filter: "appli (*.desktop *.sh)" gives *.desktop and *.sh.
QStringList motifsDuFiltre(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    const QString inside = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    return inside.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

std::unique_ptr<QFileDialog> buildProgramDialog(const FileDialog& dialog) {
    auto d = std::make_unique<QFileDialog>(nullptr, dialog.title, dialog.startFolder);
    // A native dialog takes no proxy: Qt's own is used, filtered by the proxy alone (a name filter on the
    // dialog would hide the programs before the proxy sees them).
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    d->setFileMode(QFileDialog::ExistingFile);
    d->setProxyModel(new FiltreProgrammes(motifsDuFiltre(dialog.filter), d.get()));
    d->setWindowModality(Qt::ApplicationModal);
    return d;
}

std::unique_ptr<QMessageBox> buildMessageBox(const MessageDialog& dialog) {
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(toQt(dialog.icon));
    box->setWindowTitle(dialog.title);
    box->setText(dialog.message);
    box->setInformativeText(dialog.explanation);
    QPushButton* action =
        box->addButton(dialog.action.isEmpty() ? QObject::tr("OK") : dialog.action, QMessageBox::AcceptRole);
    if (!dialog.cancel.isEmpty()) box->addButton(dialog.cancel, QMessageBox::RejectRole);
    if (!dialog.alternate.isEmpty()) box->addButton(dialog.alternate, QMessageBox::DestructiveRole);
    box->setDefaultButton(action);
    // Without a cancel button, Escape and the close box press the default action; never the alternate,
    // which may be the destructive choice. (A box with no escape button ignores both.)
    if (dialog.cancel.isEmpty()) box->setEscapeButton(action);
    box->setWindowModality(Qt::ApplicationModal);
    makePlain(*box);
    return box;
}

std::unique_ptr<QMessageBox> buildPlainBox(const QString& text) {
    auto box = std::make_unique<QMessageBox>();
    box->setText(text);
    box->setWindowModality(Qt::ApplicationModal);
    makePlain(*box);
    return box;
}

DialogButton showMessage(const MessageDialog& dialog) {
    const BoxUp up;
    if (g_stopped) {
        toStandardError(textOf(dialog));
        return DialogButton::None;
    }
    if (test().enabled) {
        Record r;
        r.kind = Record::Kind::Message;
        r.message = dialog;
        record(r);
        if (g_stopped) {
            toStandardError(textOf(dialog));
            return DialogButton::None;
        }
        return takeQueued(test().buttons, DialogButton::None);
    }
    const std::unique_ptr<QMessageBox> box = buildMessageBox(dialog);
    execute(*box);
    QAbstractButton* clicked = box->clickedButton();
    if (g_stopped) {
        toStandardError(textOf(dialog));
        return DialogButton::None;
    }
    if (clicked == nullptr) return DialogButton::None;
    switch (box->buttonRole(clicked)) {
    case QMessageBox::AcceptRole:
        return DialogButton::Action;
    case QMessageBox::RejectRole:
        return DialogButton::Cancel;
    case QMessageBox::DestructiveRole:
        return DialogButton::Alternate;
    default:
        return DialogButton::None;
    }
}

QString chooseFile(const FileDialog& dialog) {
    const BoxUp up;
    if (g_stopped) return QString();
    if (test().enabled) {
        Record r;
        r.kind = Record::Kind::File;
        r.file = dialog;
        record(r);
        const QString chosen = takeQueued(test().files, QString());
        return g_stopped ? QString() : chosen;
    }
    if (dialog.kind == FileDialog::Kind::Open && dialog.programmes) {
        const std::unique_ptr<QFileDialog> d = buildProgramDialog(dialog);
        execute(*d);
        return d->result() == QDialog::Accepted && !g_stopped ? d->selectedFiles().value(0) : QString();
    }
    QString chosen;
    if (dialog.kind == FileDialog::Kind::Open) {
        chosen = QFileDialog::getOpenFileName(nullptr, dialog.title, dialog.startFolder, dialog.filter);
    } else {
        QString start = dialog.startFolder;
        if (!dialog.suggestedName.isEmpty()) start = start + QLatin1Char('/') + dialog.suggestedName;
        chosen = QFileDialog::getSaveFileName(nullptr, dialog.title, start, dialog.filter);
    }
    return g_stopped ? QString() : chosen;
}

void messageBox(const QString& text) {
    const BoxUp up;
    if (!g_stopped) {
        if (test().enabled) {
            Record r;
            r.kind = Record::Kind::Plain;
            r.text = text;
            record(r);
        } else {
            execute(*buildPlainBox(text));
        }
    }
    if (g_stopped) toStandardError(text);
}

bool boxUp() {
    return g_boxesUp > 0;
}

void stopShowing() {
    g_stopped = true;
}

bool showingStopped() {
    return g_stopped;
}

void closeAll() {
    // Innermost first, as the user would have to answer them.
    const QList<QPointer<QDialog>> executing = g_executing;
    for (qsizetype i = executing.size() - 1; i >= 0; --i)
        if (executing[i]) executing[i]->reject();
}

void resumeShowing() {
    g_stopped = false;
}

void enableTestMode() {
    test().enabled = true;
}
bool testMode() {
    return test().enabled;
}
void queueButton(DialogButton button) {
    test().buttons.push_back(button);
}
void queueFile(const QString& path) {
    test().files.push_back(path);
}
void setObserver(std::function<void(const Record&)> observer) {
    test().observer = std::move(observer);
}

QList<Record> takeRecords() {
    QList<Record> r;
    r.swap(test().records);
    return r;
}

void clearQueue() {
    test().buttons.clear();
    test().files.clear();
    test().observer = nullptr;
    test().records.clear();
}

} // namespace qm::platform::Dialogs
