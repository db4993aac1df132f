/*
 * Sends web addresses, folders and programs to the desktop. In test mode it records them instead,
 * in one process-wide TestState. revealFile first asks the session bus to show the file and
 * otherwise opens the file's folder through openUrl, so a recorded folder may come from either
 * path. The take functions empty what they return.
 */
#include "platform/Desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace qm::platform::Desktop {
namespace {
struct TestState {
    bool enabled = false;
    QList<QUrl> opened;
    QList<QStringList> started;
};
// A function-local static: made on first use, shared by the whole process, and never switched back
// out of test mode.
TestState& test() {
    static TestState s;
    return s;
}
} // namespace

bool openUrl(const QUrl& url) {
    if (test().enabled) {
        test().opened.append(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void revealFile(const QString& path) {
    const QUrl file = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (!test().enabled) {
        // The freedesktop file-manager interface can select the file; no command line is built.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{file.toString()} << QString();
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Blocks for up to 3000 ms. No bus, no file manager, an error reply or a timeout all fall
        // through to opening the parent folder.
        if (bus.isConnected() && bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage)
            return;
    }
    // In test mode only this folder address is recorded, never the file itself.
    openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool startProgram(const QString& program, const QStringList& arguments) {
    if (test().enabled) {
        test().started.append(QStringList{program} + arguments);
        return true;
    }
    return QProcess::startDetached(program, arguments);
}

void enableTestMode() {
    test().enabled = true;
}

QList<QUrl> takeOpened() {
    QList<QUrl> r;
    // Swapping leaves the list empty, so each call returns only what was recorded since the last
    // one.
    r.swap(test().opened);
    return r;
}

QList<QStringList> takeStarted() {
    QList<QStringList> r;
    r.swap(test().started);
    return r;
}

} // namespace qm::platform::Desktop
