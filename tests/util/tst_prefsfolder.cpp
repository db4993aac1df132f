/*
 * Tests DefDossAppDataPref, which chooses the preferences folder inside the application-data
 * folder, moving an older preferences folder over when one exists. SetDossiersSysteme swaps the
 * system folders for fixture paths, and cleanup passes std::nullopt to give the real ones back.
 * init sets DossierPref to a known value so each row shows what the call left in it, and drains
 * dialog records and the beep count. Each test can then require that the call showed no dialog and
 * made no sound, and that errors come back only through the erreur text.
 */
#include "support/FileTree.h"
#include "support/TestSupport.h"

#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qm;

namespace {

// The folder name the function is expected to use. build() and at() put it wherever an entry says
// NEW.
const QString kNew = QStringLiteral("net.quillmoat.Quillmoat Datas");
// The exact text expected in erreur when the folder cannot be created or the old one cannot be
// moved.
const QString kFailure = QStringLiteral("Error ! Please contact the authors.\n"
                                        "DefDossAppDataPref, problem while creating Preferences folder!");

// Builds a tree where "NEW" stands for the app-data folder's name.
void build(const QString& root, QStringList entries) {
    // Replaces every occurrence in each entry before the tree is built.
    entries.replaceInStrings(QStringLiteral("NEW"), kNew);
    test::buildTree(root, entries);
}

// The later beeps follow on timers.
} // namespace

class TestPrefsFolder : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;

    // NEW is replaced before the root is added. An empty name stays null, which is how rows give
    // no system folder or expect DossierPref to be emptied.
    QString at(QString relative) const {
        if (relative.isEmpty()) return {};
        relative.replace(QStringLiteral("NEW"), kNew);
        return m_tmp->path() + QLatin1Char('/') + relative;
    }

private Q_SLOTS:
    void init() {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        // A value no row expects, so each row proves the call assigned DossierPref.
        Fncts::DossierPref = QStringLiteral("before");
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
    }
    void cleanup() {
        Fncts::SetDossiersSysteme(std::nullopt);
        m_tmp.reset();
        Fncts::DossierPref.clear();
    }

    // Paths are relative to the fixture; NEW stands for the application-data folder's name.
    void choose_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("appData");
        QTest::addColumn<QString>("prefs");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("dossierPref");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        // When the new folder already exists it is used as it is, and nothing is copied from the
        // old folder.
        QTest::newRow("already there, old folder left alone")
            << QStringList{"data/NEW/Quillmoat Prefs.txt", "config/Quillmoat/old.txt"} << "data"
            << "config" << true << "data/NEW"
            << QStringList{"data/NEW/Quillmoat Prefs.txt", "config/Quillmoat/old.txt"}
            << QStringList{"data/NEW/old.txt"};
        QTest::newRow("old folder moved over with its files")
            << QStringList{"data/", "config/Quillmoat/Quillmoat Prefs.txt",
                           "config/Quillmoat/QuillmoatSounds/"}
            << "data"
            << "config" << true << "data/NEW"
            << QStringList{"data/NEW/Quillmoat Prefs.txt", "data/NEW/QuillmoatSounds"}
            << QStringList{"config/Quillmoat"};
        // When both system folders are the same, the old folder is renamed where it stands.
        QTest::newRow("same system folder: renamed in place")
            << QStringList{"both/Quillmoat/Quillmoat Prefs.txt"} << "both"
            << "both" << true << "both/NEW" << QStringList{"both/NEW/Quillmoat Prefs.txt"}
            << QStringList{"both/Quillmoat"};
        // When the old folder is a link, the folder it points to is moved in, so elsewhere/old
        // disappears.
        QTest::newRow("old folder through a link")
            << QStringList{"data/", "config/", "elsewhere/old/Quillmoat Prefs.txt",
                           "config/Quillmoat->elsewhere/old"}
            << "data"
            << "config" << true << "data/NEW" << QStringList{"data/NEW/Quillmoat Prefs.txt"}
            << QStringList{"elsewhere/old"};
        QTest::newRow("neither: a new empty folder")
            << QStringList{"data/", "config/"} << "data"
            << "config" << true << "data/NEW" << QStringList{"data/NEW"} << QStringList{};
        // No user preferences folder means nothing to move, and an empty folder is created.
        QTest::newRow("no user preferences folder: created")
            << QStringList{"data/"} << "data"
            << "" << true << "data/NEW" << QStringList{"data/NEW"} << QStringList{};
        // Only a folder can be moved over; a file under the old name stays where it is.
        QTest::newRow("old item is a file: left alone")
            << QStringList{"data/", "config/Quillmoat"} << "data"
            << "config" << true << "data/NEW" << QStringList{"data/NEW", "config/Quillmoat"} << QStringList{};
        QTest::newRow("no application-data folder")
            << QStringList{"config/Quillmoat/old.txt"} << ""
            << "config" << false << "" << QStringList{"config/Quillmoat/old.txt"} << QStringList{};
        // A missing application-data folder is not created: the call returns false, DossierPref is
        // emptied and the old folder is kept.
        QTest::newRow("missing application-data folder")
            << QStringList{"config/Quillmoat/old.txt"} << "data"
            << "config" << false << "" << QStringList{"config/Quillmoat/old.txt"} << QStringList{"data"};
        // A file under the new folder's name makes the call fail, yet DossierPref still names it.
        QTest::newRow("a file under the folder's name is not used")
            << QStringList{"data/NEW", "config/Quillmoat/old.txt"} << "data"
            << "config" << false << "data/NEW" << QStringList{"data/NEW", "config/Quillmoat/old.txt"}
            << QStringList{};
        // A link to an existing folder is followed, and DossierPref becomes the target's path.
        QTest::newRow("link to an existing folder is followed")
            << QStringList{"data/", "real/Quillmoat Prefs.txt", "data/NEW->real"} << "data"
            << "config" << true << "real" << QStringList{"real/Quillmoat Prefs.txt", "data/NEW"}
            << QStringList{};
        // A dangling link under the new name fails without creating the target.
        QTest::newRow("dangling link under the folder's name")
            << QStringList{"data/", "data/NEW->gone"} << "data"
            << "config" << false << "data/NEW" << QStringList{"data/NEW"} << QStringList{"gone"};
    }
    void choose() {
        QFETCH(QStringList, entries);
        QFETCH(QString, appData);
        QFETCH(QString, prefs);
        QFETCH(bool, result);
        QFETCH(QString, dossierPref);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        build(m_tmp->path(), entries);
        // The third member is left empty on every row.
        Fncts::SetDossiersSysteme(Fncts::DossiersSysteme{at(appData), at(prefs), QString()});

        QString erreur;
        QCOMPARE(Fncts::DefDossAppDataPref(erreur), result);
        // erreur stays empty on every row here, even those returning false; only the failures in
        // platformFailure fill it.
        QVERIFY(erreur.isEmpty());
        QCOMPARE(Fncts::DossierPref, at(dossierPref));
        for (const QString& p : std::as_const(present))
            QVERIFY2(test::entryExists(at(p)), qPrintable(p));
        for (const QString& p : std::as_const(absent))
            QVERIFY2(!test::entryExists(at(p)), qPrintable(p));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    void platformFailure_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("present");
        // The application-data "folder" is a file: nothing can be made or moved inside it.
        QTest::newRow("folder cannot be created") << QStringList{"data", "config/"} << QStringList{};
        QTest::newRow("old folder cannot be moved, and is kept")
            << QStringList{"data", "config/Quillmoat/Quillmoat Prefs.txt"}
            << QStringList{"config/Quillmoat/Quillmoat Prefs.txt"};
    }
    void platformFailure() {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, present);
        build(m_tmp->path(), entries);
        Fncts::SetDossiersSysteme(Fncts::DossiersSysteme{at("data"), at("config"), QString()});

        QString erreur;
        QCOMPARE(Fncts::DefDossAppDataPref(erreur), false);
        // DossierPref is set to the intended path even though the folder could not be made.
        QCOMPARE(Fncts::DossierPref, at("data/NEW"));
        for (const QString& p : std::as_const(present))
            QVERIFY2(test::entryExists(at(p)), qPrintable(p));
        // Reported for the caller to show; nothing shown here.
        QCOMPARE(erreur, kFailure);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    void systemFolders() {
        // Without the seam the user's folders come from the system; a fresh account may not have the
        // data folder yet.
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        // Saved so the lambda below can put both variables back.
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        // On Linux, QStandardPaths takes the user's data and configuration folders from these
        // variables, so the system path can be pointed into the fixture.
        qputenv("XDG_DATA_HOME", at("home/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", at("home/config").toUtf8());
        // home/share is not created, so the call must make the application-data folder itself.
        build(m_tmp->path(), {"home/config/Quillmoat/Quillmoat Prefs.txt"});

        QString erreur;
        const bool ok = Fncts::DefDossAppDataPref(erreur);
        // A null value means the variable was unset before, so it is removed rather than set to an
        // empty string.
        const auto restore = [](const char* name, const QByteArray& value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        // Restored before any QVERIFY, because a failing check returns at once and would leave the
        // environment changed for later tests.
        restore("XDG_DATA_HOME", savedData);
        restore("XDG_CONFIG_HOME", savedConfig);
        QVERIFY(ok);
        QCOMPARE(Fncts::DossierPref, at("home/share/NEW"));
        QVERIFY(test::entryExists(at("home/share/NEW/Quillmoat Prefs.txt")));
        QVERIFY(!test::entryExists(at("home/config/Quillmoat")));
    }
};

QM_TEST_MAIN(TestPrefsFolder)
#include "tst_prefsfolder.moc"
