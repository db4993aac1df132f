#pragma once
// Hands a web address, a "mailto:" link or a folder to the user's own programs.
// Test seam: in test mode the addresses are recorded instead of opened.

#include <QStringList>
#include <QUrl>

namespace qm::platform::Desktop {

bool openUrl(const QUrl& url);
// Shows a file in the system's file browser (its folder when the browser cannot select it).
void revealFile(const QString& path);

// Starts a program on its own, with this argument list and no shell; false when it could not start.
bool startProgram(const QString& program, const QStringList& arguments);

void enableTestMode();
QList<QUrl> takeOpened();
// Test mode: the programs started, each as its path followed by its arguments.
QList<QStringList> takeStarted();

} // namespace qm::platform::Desktop
