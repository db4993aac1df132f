#pragma once
// The whole program (application object and main window) as a test runs it: one start up to the end of
// its start-up and its quit, and the files it leaves in the preferences folder.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>

class QWidget;

namespace qm {
class App;
class WinMain;
} // namespace qm

namespace qm::test {

// One start up to the end of start-up, then the test's change, then the quit through the main window's
// close.
void runProgramOnce(const std::function<void(App&, WinMain&)>& change);

// Runs the event loop until the program quits by itself (what is asked runs first); 99 when it has not
// quit within guardMs, a ceiling for a quit that never comes (a busy machine only stretches one).
int boucleJusquAuQuit(const std::function<void()>& ask = {}, int guardMs = 120000);

// The preferences file of the folder in use.
QString prefsPath();
// A file's bytes; empty when it cannot be read.
QByteArray lire(const QString& path);
void ecrire(const QString& path, const QByteArray& bytes);
// Every file under root with its bytes, by path relative to root.
QMap<QString, QByteArray> fichiers(const QString& root);

// Types text key by key, as a keyboard does (letters beyond ASCII included).
void taper(QWidget* field, const QString& text);

} // namespace qm::test
