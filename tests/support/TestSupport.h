#pragma once
// Common set-up of the test programs: nothing is ever shown or opened, and dialogs answer from a queue.

#include <QApplication>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

namespace qm::test {

// Puts the platform seams in test mode and the module state at its starting values.
void setUp();

// Checks that exactly this many beeps sound, counting those that follow on timers.
void expectBeeps(int expected);

// Points the program's data and preferences folders into home (made when missing), so a test that opens
// the main window never writes into the tester's own folders.
void useScratchFolders(const QString& home);

// Waits for the end of start-up, which runs from the event loop once the main window's opening returned.
// False when it did not complete in time. A first run's preferences window is left with OK, unchanged.
bool waitForStartupEnd(int timeoutMs = 5000);

// unit again and again, until the text holds at least size characters: a hostile header or body.
QString repeat(const QString& unit, qsizetype size);

// Up to maxPieces pieces drawn at random and joined: texts for comparing a quick rule with its plain form.
QString randomText(QRandomGenerator& rng, const QStringList& pieces, int maxPieces);

} // namespace qm::test

#define QM_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char** argv) {                                                                        \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        qm::test::setUp();                                                                                   \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
