// The built program held by a box: its start by the box of a history file it cannot read, its quit by
// the boxes of files it cannot write. The end of the session (SIGTERM, SIGHUP) still quits it, in order
// and at once, and the files stay as they were.
#include "support/Programme.h"
#include "support/ProgrammeLance.h"
#include "support/TestSupport.h"

#include "store/HistoryFile.h"
#include "store/PrefsFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTemporaryDir>
#include <csignal>

using namespace qm;
using test::ProgrammeLance;

namespace {
// Only for what never comes (a start, a box, the end): a busy machine stretches them, never ends them.
constexpr int kPlafond = 120000;
} // namespace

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

        QVERIFY2(p.demarrer(kPlafond), qPrintable(p.erreur()));
        // The box is up: the start waits on it.
        QVERIFY2(p.attendreAttente(kPlafond), qPrintable(p.sortie()));
        QVERIFY(p.signaler(signal));
        QVERIFY2(QTest::qWaitFor([&] { return !p.enCours(); }, kPlafond), qPrintable(p.sortie()));
        QCOMPARE(p.statutFin(), QProcess::NormalExit);
        QVERIFY2(p.codeFin() == 0, qPrintable(p.sortie()));
        QVERIFY(QFileInfo(hist).isDir());
    }

    // The user quits with the disk full and the quit's boxes say which files could not be written; the
    // end of the session comes while one waits for the user (the user answered those before it).
    void theSessionsEndQuitsUnderTheQuitsBoxes_data() {
        QTest::addColumn<QList<int>>("signaux");
        QTest::addColumn<int>("reponses");
        QTest::newRow("SIGTERM under the first box") << QList<int>{SIGTERM} << 0;
        QTest::newRow("SIGHUP under the first box") << QList<int>{SIGHUP} << 0;
        QTest::newRow("SIGTERM under the second box") << QList<int>{SIGTERM} << 1;
        QTest::newRow("SIGHUP under the third box") << QList<int>{SIGHUP} << 2;
        QTest::newRow("SIGHUP then SIGTERM under the first box") << QList<int>{SIGHUP, SIGTERM} << 0;
    }
    void theSessionsEndQuitsUnderTheQuitsBoxes() {
        QFETCH(QList<int>, signaux);
        QFETCH(int, reponses);
        const QStringList echecs{QStringLiteral("EnregistrerDicos, problem while writing file!"),
                                 QStringLiteral("HistSauver, problem while writing file!"),
                                 QStringLiteral("PrefsSauver, problem while writing file!")};
        QTemporaryDir racine;
        QVERIFY(racine.isValid());
        const QString home = racine.filePath(QStringLiteral("maison"));
        test::useScratchFolders(home);
        ProgrammeLance p(home);
        const QString dossier = p.dossierPrefs();
        QVERIFY(QDir().mkpath(dossier));
        // An account, so that the start asks nothing; a history, so that every file has bytes to write.
        test::ecrire(
            QDir(dossier).filePath(store::kNomFichierPrefs),
            "Auto Check Update :@: False\nRelever Auto :@: False\nNom Compte :@: Perso\n"
            "Adr Email :@: perso@example.org\nNom Util :@: perso\nNom Serveur :@: pop.example.org\n" +
                (store::kCleFinBloc + store::kSepPrefs + store::kValFinBloc).toUtf8() + "\n");
        test::ecrire(QDir(dossier).filePath(store::kNomFichierHist),
                     "Objet : ancien\n" + QByteArray(89, '*') + "\n");
        const QMap<QString, QByteArray> avant = test::fichiers(dossier);

        // Each save the quit tries passes through the folder, its failure then told by a box. The keys
        // go once the program waits for them: the box is up then, or the keys were refused.
        QFileSystemWatcher veille({dossier});
        bool essai = false;
        connect(&veille, &QFileSystemWatcher::directoryChanged, this, [&essai] { essai = true; });
        const auto attendreBoite = [&](const QList<quint32>& touches) {
            essai = false;
            if (!p.taper(touches) || !p.attendreAttente(kPlafond)) return false;
            QCoreApplication::processEvents(); // the folder's news, sent before the program waited
            return essai;
        };

        QVERIFY2(p.demarrer(kPlafond), qPrintable(p.erreur()));
        QVERIFY(p.limiterFichiers(0));
        // The quit is refused until the start has completed.
        QDeadlineTimer limite(kPlafond);
        while (!attendreBoite({ProgrammeLance::kToucheControle, 'q'}))
            QVERIFY2(p.enCours() && !limite.hasExpired(), qPrintable(p.sortie()));
        for (int i = 0; i < reponses; ++i)
            QVERIFY2(attendreBoite({ProgrammeLance::kToucheEntree}), qPrintable(p.sortie()));
        // A box waits for the user.
        QVERIFY2(p.enCours(), qPrintable(p.sortie()));
        QCOMPARE(test::fichiers(dossier), avant);

        for (int signal : signaux)
            QVERIFY(p.signaler(signal));
        QVERIFY2(QTest::qWaitFor([&] { return !p.enCours(); }, kPlafond), qPrintable(p.sortie()));
        QCOMPARE(p.statutFin(), QProcess::NormalExit);
        QVERIFY2(p.codeFin() == 0, qPrintable(p.sortie()));
        QCOMPARE(test::fichiers(dossier), avant);
        const QString sortie = p.sortie();
        for (const QString& echec : echecs.mid(reponses))
            QVERIFY2(sortie.contains(echec), qPrintable(sortie));
    }
};

QM_TEST_MAIN(TestArretSousBoite)
#include "tst_arretsousboite.moc"
