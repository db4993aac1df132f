// The built program, its start held by the box of a history file it cannot read: the end of the session
// (SIGTERM, SIGHUP) still quits it, in order and at once, and the file stays as it was.
#include "support/ProgrammeLance.h"
#include "support/TestSupport.h"

#include "store/HistoryFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

using namespace qm;
using test::ProgrammeLance;

class TestArretSousBoite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(!ProgrammeLance::chemin().isEmpty(), "built without the program's path"); }

    void theSessionsEndQuitsUnderTheStartUpBox_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void theSessionsEndQuitsUnderTheStartUpBox() {
        QFETCH(int, signal);
        QTemporaryDir racine;
        QVERIFY(racine.isValid());
        const QString home = racine.filePath(QStringLiteral("maison"));
        test::useScratchFolders(home);
        ProgrammeLance p(home);
        // A folder where the history file should be: it exists and cannot be read.
        const QString hist = QDir(p.dossierPrefs()).filePath(store::kNomFichierHist);
        QVERIFY(QDir().mkpath(hist));

        QVERIFY2(p.demarrer(), qPrintable(p.erreur()));
        QTest::qWait(2000); // the box is up
        QVERIFY2(p.enCours(), qPrintable(p.sortie()));
        QVERIFY(p.signaler(signal));
        QVERIFY2(QTest::qWaitFor([&] { return !p.enCours(); }, 20000), qPrintable(p.sortie()));
        QCOMPARE(p.statutFin(), QProcess::NormalExit);
        QVERIFY2(p.codeFin() == 0, qPrintable(p.sortie()));
        QVERIFY(QFileInfo(hist).isDir());
    }
};

QM_TEST_MAIN(TestArretSousBoite)
#include "tst_arretsousboite.moc"
