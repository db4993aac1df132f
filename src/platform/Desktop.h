#pragma once
// Hands a web address, a "mailto:" link or a folder to the user's own programs.
// Test seam: in test mode the addresses are recorded instead of opened.

#include <QStringList>
#include <QUrl>

namespace qm::platform::Desktop {

bool openUrl(const QUrl& url);
// Shows a file in the system's file browser (its folder when the browser cannot select it).
void revealFile(const QString& path);

void enableTestMode();
QList<QUrl> takeOpened();

} // namespace qm::platform::Desktop
