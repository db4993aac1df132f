/*
 * Runs the whole program inside the test process, and adds file and keyboard helpers for the
 * tests. runProgramOnce builds the application, waits for start-up and its automatic fetch to end,
 * and then applies the test's change. It then closes the main window from inside the event loop,
 * expects exit code 0 and releases the window. boucleJusquAuQuit runs the loop under a guard timer
 * that ends it with 99.
 */
#include "support/Programme.h"

#include "app/App.h"
#include "mainwin/WinMain.h"
#include "store/PrefsFile.h"
#include "support/TestSupport.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimer>

namespace qm::test {

void runProgramOnce(const std::function<void(App&, WinMain&)>& change) {
    Fncts::InitModule();
    App app;
    app.Event_Opening();
    WinMain& w = WinMain::instance();
    // Ceilings for a start that never ends: a busy machine only stretches it.
    QVERIFY(waitForStartupEnd(120000));
    QVERIFY(w.isVisible());
    // The automatic fetch of start-up (placeholder servers that do not exist: an automatic run asks
    // nothing) keeps the interface busy until it ends.
    QTRY_VERIFY_WITH_TIMEOUT(Fncts::DrapMenu && !w.State.BtnReleverMessOn && !w.ThreadRelMess.isRunning(),
                             120000);
    change(app, w);
    // The close is queued, so it runs once exec has started the loop that it ends.
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    QCOMPARE(QCoreApplication::exec(), 0);
    WinMain::release();
}

int boucleJusquAuQuit(const std::function<void()>& ask, int guardMs) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(guardMs);
    // Queued, so ask runs inside the loop, after exec has started.
    if (ask) QTimer::singleShot(0, qApp, ask);
    return QCoreApplication::exec();
}

QString prefsPath() {
    return QDir(Fncts::DossierPref).filePath(store::kNomFichierPrefs);
}

QByteArray lire(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY or QCOMPARE marks the test failed but returns only from ecrire, so the caller
// carries on.
void ecrire(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QMap<QString, QByteArray> fichiers(const QString& root) {
    QMap<QString, QByteArray> out;
    // Hidden and system files are included too. An unreadable file maps to empty bytes.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(root).relativeFilePath(path), lire(path));
    }
    return out;
}

void taper(QWidget* field, const QString& text) {
    // Qt::Key_unknown with the character as text delivers each character, non-ASCII included, as
    // typed text rather than as a key code.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace qm::test
