// Carrying the preferences folder between the application-data folder and the portable folder beside
// the program: the outcomes of move, copy and cancel, failures half-way that must leave everything as it
// was, links that must never lead a removal outside the preferences, and a copy back that must hold at
// the next start.
#include "app/App.h"
#include "app/Startup.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/DeplDossPref.h"
#include "support/FailDevice.h"
#include "support/FileTree.h"
#include "support/TestSupport.h"
#include "util/fncts_files.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <memory>

using namespace qm;
using platform::DialogButton;
using prefs::IssueDepl;

namespace {

const QString kNew = QStringLiteral("net.quillmoat.Quillmoat Datas");
const QString kPrefs = QStringLiteral("Quillmoat Prefs.txt");

// Every entry under root, links not followed: a folder, a file with its bytes and mode, or a link with
// its target.
QMap<QString, QString> snapshot(const QString& root) {
    QMap<QString, QString> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi(path);
        QString what;
        if (fi.isSymLink()) {
            what = QStringLiteral("link ") + fi.symLinkTarget();
        } else if (fi.isDir()) {
            what = QStringLiteral("folder");
        } else {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            what =
                QStringLiteral("file %1 ").arg(int(fi.permissions()), 0, 16) + QString::fromUtf8(f.readAll());
        }
        out.insert(QDir(root).relativeFilePath(path), what);
    }
    return out;
}

} // namespace

class TestDeplDossPref : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;

    // "NEW" stands for the application-data folder's name.
    QString at(QString relative) const {
        relative.replace(QStringLiteral("NEW"), kNew);
        return m_tmp->path() + QLatin1Char('/') + relative;
    }
    void build(QStringList entries) {
        entries.replaceInStrings(QStringLiteral("NEW"), kNew);
        test::buildTree(m_tmp->path(), entries);
        // The preferences file is the user's secret: its mode must travel with it.
        for (const QString& e : entries)
            if (e.endsWith(kPrefs))
                QFile::setPermissions(at(e), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

private Q_SLOTS:
    void init() {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        QDir().mkpath(at(QStringLiteral("data")));
        QDir().mkpath(at(QStringLiteral("config")));
        Fncts::SetDossiersSysteme(Fncts::DossiersSysteme{
            at(QStringLiteral("data")), at(QStringLiteral("config")), at(QStringLiteral("prog"))});
        platform::Dialogs::takeRecords();
        platform::Dialogs::clearQueue();
        platform::takeBeepCount();
    }
    void cleanup() {
        platform::Dialogs::clearQueue();
        prefs::SetCompteurEntrees({});
        Fncts::SetDossiersSysteme(std::nullopt);
        Fncts::DossierPref.clear();
        m_tmp.reset();
    }

    void sameplace_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("final separator on one side") << "/x/y"
                                                     << "/x/y/" << true;
        QTest::newRow("dot segments") << "/x/./z/../y"
                                      << "/x/y" << true;
        QTest::newRow("other name") << "/x/y"
                                    << "/x/yy" << false;
        QTest::newRow("letter case") << "/x/Y"
                                     << "/x/y" << false;
        QTest::newRow("no item") << ""
                                 << "/" << false;
    }
    void sameplace() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(prefs::MemePlace(a, b), same);
    }

    // Each row: the tree, the folder in use, the way it goes, the answer, a file whose copy breaks
    // down half-way; then the outcome, the folder in use afterwards, and what must be there or gone.
    void carry_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("inUse");
        QTest::addColumn<bool>("toPortable");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("failingFile");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("inUseAfter");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("gone");

        const QStringList appData{"data/NEW/" + kPrefs, "data/NEW/a.txt",      "data/NEW/b.txt",
                                  "data/NEW/.cache",    "data/NEW/Sons/s.wav", "prog/"};
        const QStringList portable{"prog/QuillmoatPrefs/" + kPrefs, "prog/QuillmoatPrefs/a.txt",
                                   "prog/QuillmoatPrefs/b.txt"};
        const int action = int(DialogButton::Action), cancel = int(DialogButton::Cancel),
                  alternate = int(DialogButton::Alternate), none = int(DialogButton::None);
        const int copie = int(IssueDepl::Copie), deplace = int(IssueDepl::Deplace),
                  annule = int(IssueDepl::Annule), echec = int(IssueDepl::Echec);
        const QString dp = "prog/QuillmoatPrefs";

        QTest::newRow("copy to the portable place")
            << appData << "data/NEW" << true << alternate << "" << copie << dp
            << QStringList{dp + "/" + kPrefs, dp + "/.cache", dp + "/Sons/s.wav", "data/NEW/" + kPrefs}
            << QStringList{};
        QTest::newRow("move to the portable place")
            << appData << "data/NEW" << true << action << "" << deplace << dp
            << QStringList{dp + "/" + kPrefs, dp + "/b.txt", dp + "/Sons/s.wav"} << QStringList{"data/NEW"};
        QTest::newRow("cancel") << appData << "data/NEW" << true << cancel << "" << annule << "data/NEW"
                                << QStringList{} << QStringList{dp};
        QTest::newRow("question closed") << appData << "data/NEW" << true << none << "" << annule
                                         << "data/NEW" << QStringList{} << QStringList{dp};
        // A copy that breaks down after some files keeps the source and leaves no part of itself.
        QTest::newRow("copy fails half-way") << appData << "data/NEW" << true << alternate << "b.txt" << echec
                                             << "data/NEW" << QStringList{} << QStringList{dp};
        QTest::newRow("move fails half-way") << appData << "data/NEW" << true << action << "b.txt" << echec
                                             << "data/NEW" << QStringList{} << QStringList{dp};
        QTest::newRow("no destination folder")
            << QStringList{"data/NEW/" + kPrefs} << "data/NEW" << true << action << "" << echec << "data/NEW"
            << QStringList{} << QStringList{};
        QTest::newRow("destination is a file")
            << QStringList{"data/NEW/" + kPrefs, "prog"} << "data/NEW" << true << action << "" << echec
            << "data/NEW" << QStringList{} << QStringList{};
        QTest::newRow("move replaces an older portable folder")
            << appData + QStringList{dp + "/old.txt"} << "data/NEW" << true << action << "" << deplace << dp
            << QStringList{dp + "/a.txt"} << QStringList{dp + "/old.txt", "data/NEW"};
        QTest::newRow("failed move keeps the older portable folder")
            << appData + QStringList{dp + "/old.txt"} << "data/NEW" << true << action << "a.txt" << echec
            << "data/NEW" << QStringList{} << QStringList{};
        // Links: a removal takes the link, never what it leads to.
        QTest::newRow("older portable item is a link outside")
            << appData + QStringList{"outside/keep/k.txt", "prog/QuillmoatPrefs->outside/keep"} << "data/NEW"
            << true << action << "" << deplace << dp << QStringList{"outside/keep/k.txt", dp + "/a.txt"}
            << QStringList{"data/NEW"};
        QTest::newRow("link inside the folder is carried as a link")
            << appData + QStringList{"outside/keep/k.txt", "data/NEW/lien->outside/keep"} << "data/NEW"
            << true << action << "" << deplace << dp << QStringList{"outside/keep/k.txt", dp + "/lien"}
            << QStringList{"data/NEW"};
        QTest::newRow("portable link to outside, moved back")
            << QStringList{"outside/real/" + kPrefs, "outside/real/p.txt",
                           "prog/QuillmoatPrefs->outside/real"}
            << dp << false << action << "" << deplace << "data/NEW"
            << QStringList{"data/NEW/p.txt", "outside/real/p.txt", "outside/real/" + kPrefs}
            << QStringList{dp};
        // The portable folder is a link to the application-data folder itself: going back, the item in
        // the destination is the folder in use, which is never removed.
        QTest::newRow("portable link to the folder in use, moved back")
            << QStringList{"data/NEW/" + kPrefs, "prog/QuillmoatPrefs->data/NEW"} << dp << false << action
            << "" << deplace << "data/NEW" << QStringList{"data/NEW/" + kPrefs} << QStringList{dp};
        QTest::newRow("portable link to the folder in use, copied back")
            << QStringList{"data/NEW/" + kPrefs, "prog/QuillmoatPrefs->data/NEW"} << dp << false << alternate
            << "" << copie << "data/NEW" << QStringList{"data/NEW/" + kPrefs} << QStringList{};
        QTest::newRow("move back to the application-data folder")
            << portable << dp << false << action << "" << deplace << "data/NEW"
            << QStringList{"data/NEW/" + kPrefs, "data/NEW/b.txt"} << QStringList{dp};
        // The copy beside the program is kept under another name, so the next start keeps the new one.
        QTest::newRow("copy back to the application-data folder")
            << portable << dp << false << alternate << "" << copie << "data/NEW"
            << QStringList{"data/NEW/" + kPrefs, "prog/QuillmoatPrefs (copie)/" + kPrefs} << QStringList{dp};
        QTest::newRow("copy back beside an older kept copy")
            << portable + QStringList{"prog/QuillmoatPrefs (copie)/x"} << dp << false << alternate << ""
            << copie << "data/NEW"
            << QStringList{"prog/QuillmoatPrefs (copie)/x", "prog/QuillmoatPrefs (copie 2)/a.txt"}
            << QStringList{dp};
        QTest::newRow("failed copy back keeps the portable folder")
            << portable << dp << false << alternate << "b.txt" << echec << dp << QStringList{}
            << QStringList{"data/NEW"};
    }
    void carry() {
        QFETCH(QStringList, entries);
        QFETCH(QString, inUse);
        QFETCH(bool, toPortable);
        QFETCH(int, answer);
        QFETCH(QString, failingFile);
        QFETCH(int, outcome);
        QFETCH(QString, inUseAfter);
        QFETCH(QStringList, present);
        QFETCH(QStringList, gone);

        build(entries);
        Fncts::DossierPref = at(inUse);
        const QMap<QString, QString> before = snapshot(m_tmp->path());
        platform::Dialogs::queueButton(DialogButton(answer));
        IssueDepl issue;
        {
            std::unique_ptr<test::FailingFiles> failing;
            if (!failingFile.isEmpty())
                failing =
                    std::make_unique<test::FailingFiles>(test::FailDevice::Fault::Write, 4, failingFile);
            issue = prefs::ChangerDossierPref(toPortable);
            if (failing) QVERIFY(failing->failed() > 0);
        }
        QCOMPARE(int(issue), outcome);
        QVERIFY(prefs::MemePlace(Fncts::DossierPref, at(inUseAfter)));

        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].message.action, QStringLiteral("Déplacer"));
        QCOMPARE(shown[0].message.cancel, QStringLiteral("Annuler"));
        QCOMPARE(shown[0].message.alternate, QStringLiteral("Copier"));

        if (outcome == int(IssueDepl::Echec) || outcome == int(IssueDepl::Annule))
            QCOMPARE(snapshot(m_tmp->path()), before);
        for (const QString& p : present)
            QVERIFY2(test::entryExists(at(p)), qPrintable(p));
        for (const QString& p : gone)
            QVERIFY2(!test::entryExists(at(p)), qPrintable(p));
        // No temporary copy or set-aside item is left behind.
        for (const QString& folder : {at("prog"), at("data")})
            for (const QString& name :
                 QDir(folder).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot))
                QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
        // The carried preferences file keeps its owner-only mode.
        const QString prefsFile = QDir(Fncts::DossierPref).filePath(kPrefs);
        if (QFileInfo::exists(prefsFile)) {
            const QFileDevice::Permissions mode = QFileInfo(prefsFile).permissions();
            QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QCOMPARE(int(mode & 0x0077), 0); // nothing for the group or the others
        }
        if (QFileInfo(at("prog/QuillmoatPrefs/lien")).exists() ||
            QFileInfo(at("prog/QuillmoatPrefs/lien")).isSymLink())
            QVERIFY(QFileInfo(at("prog/QuillmoatPrefs/lien")).isSymLink());
        test::expectBeeps(outcome == int(IssueDepl::Echec) ? 2 : 1);
    }

    // The copy is taken only when both counts can be made and agree: a count that fails (the real one
    // fails on a folder it cannot read through) or a copy that does not hold what the source holds ends
    // the carry with everything as it was. Each row counts as the real count does, but for the folders
    // it names: "all" every folder, "copy" the copy under its temporary name in the destination.
    void countChecked_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("delta"); // added to the real count; -1 stands for a failed count (0)
        QTest::addColumn<int>("answer");
        const int action = int(DialogButton::Action), alternate = int(DialogButton::Alternate);
        QTest::newRow("no count, move") << "all" << -1 << action;
        QTest::newRow("no count, copy") << "all" << -1 << alternate;
        QTest::newRow("copy holds one more") << "copy" << 1 << action;
        QTest::newRow("copy holds one less") << "copy" << -2 << alternate;
        QTest::newRow("the copy cannot be counted") << "copy" << -1 << action;
    }
    void countChecked() {
        QFETCH(QString, which);
        QFETCH(int, delta);
        QFETCH(int, answer);
        build({"data/NEW/" + kPrefs, "data/NEW/a.txt", "data/NEW/Sons/s.wav", "prog/"});
        Fncts::DossierPref = at("data/NEW");
        const QMap<QString, QString> before = snapshot(m_tmp->path());
        const QString dest = at("prog");
        prefs::SetCompteurEntrees([which, delta, dest](const QString& folder) -> qint32 {
            const bool vise = which == QLatin1String("all") || folder.startsWith(dest + u'/');
            if (!vise) return Fncts::CountVis_fSH(folder);
            return delta == -1 ? 0 : Fncts::CountVis_fSH(folder) + delta;
        });
        platform::Dialogs::queueButton(DialogButton(answer));
        {
            // Counts the files written, failing none.
            const test::FailingFiles ecrits(test::FailDevice::Fault::Write, qint64(1) << 40);
            QCOMPARE(prefs::ChangerDossierPref(true), IssueDepl::Echec);
            // A folder that cannot be counted is not even copied.
            if (which == QLatin1String("all")) QCOMPARE(ecrits.opened(), 0);
        }
        QVERIFY(prefs::MemePlace(Fncts::DossierPref, at("data/NEW")));
        QCOMPARE(snapshot(m_tmp->path()), before);
        QCOMPARE(platform::Dialogs::takeRecords().size(), 1); // the question alone
        test::expectBeeps(2);
    }

    // Left where it was (the user's cancel), a folder in use that is missing is reported at the end.
    void closingCheck_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("reported");
        const int cancel = int(DialogButton::Cancel), none = int(DialogButton::None);
        QTest::newRow("cancel, folder in use missing") << QStringList{"prog/"} << cancel << true;
        QTest::newRow("question closed, folder in use missing") << QStringList{"prog/"} << none << true;
        QTest::newRow("cancel, folder in use there")
            << QStringList{"prog/", "data/NEW/" + kPrefs} << cancel << false;
    }
    void closingCheck() {
        QFETCH(QStringList, entries);
        QFETCH(int, answer);
        QFETCH(bool, reported);
        build(entries);
        Fncts::DossierPref = at("data/NEW");
        platform::Dialogs::queueButton(DialogButton(answer));
        QCOMPARE(prefs::ChangerDossierPref(true), IssueDepl::Annule);
        QVERIFY(prefs::MemePlace(Fncts::DossierPref, at("data/NEW")));
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), reported ? 2 : 1);
        if (reported) {
            QCOMPARE(shown[1].kind, platform::Dialogs::Record::Kind::Plain);
            QCOMPARE(shown[1].text, QStringLiteral("Error ! Please contact the authors.\n"
                                                   "PrefsClose, problem with Prefs folder!"));
        }
        test::expectBeeps(reported ? 4 : 1);
    }

    // A folder in use that is not the source named: nothing is asked and nothing changes.
    void wrongSourceAsksNothing() {
        build({"data/NEW/" + kPrefs, "prog/QuillmoatPrefs/" + kPrefs});
        Fncts::DossierPref = at("data/NEW");
        const QMap<QString, QString> before = snapshot(m_tmp->path());
        platform::Dialogs::queueButton(DialogButton::Action);
        QCOMPARE(prefs::DeplDossPref(at("prog"), "QuillmoatPrefs", at("data"), kNew),
                 IssueDepl::MauvaiseSource);
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, platform::Dialogs::Record::Kind::Plain);
        QVERIFY(shown[0].text.startsWith(
            "Error ! Please contact the authors. DeplDossPref B\nDossierPref : " + at("data/NEW/")));
        QCOMPARE(snapshot(m_tmp->path()), before);
        QVERIFY(prefs::MemePlace(Fncts::DossierPref, at("data/NEW")));
        test::expectBeeps(1);
    }

    // Asked for the place it is already in, the folder stays and nothing is asked.
    void alreadyInPlace() {
        build({"prog/QuillmoatPrefs/" + kPrefs});
        Fncts::DossierPref = at("prog/QuillmoatPrefs/");
        QVERIFY(prefs::DossierPortableEnUsage());
        QCOMPARE(prefs::ChangerDossierPref(true), IssueDepl::Annule);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        test::expectBeeps(0);
    }

    void keptCopyName() {
        QCOMPARE(prefs::NomCopieGardee(at("prog")), QStringLiteral("QuillmoatPrefs (copie)"));
        build({"prog/QuillmoatPrefs (copie)", "prog/QuillmoatPrefs (copie 2)/"});
        QCOMPARE(prefs::NomCopieGardee(at("prog")), QStringLiteral("QuillmoatPrefs (copie 3)"));
    }

    // The whole program, started again after a copy back, works in the application-data folder and
    // finds there what was saved after the copy.
    void copyBackHoldsAtNextStart() {
        build({"prog/QuillmoatPrefs/" + kPrefs});
        Fncts::DossierPref = at("prog/QuillmoatPrefs");
        platform::Dialogs::queueButton(DialogButton::Alternate);
        QCOMPARE(prefs::ChangerDossierPref(false), IssueDepl::Copie);
        platform::takeBeepCount();

        std::unique_ptr<App> app = Demarrer();
        QVERIFY(test::waitForStartupEnd());
        QVERIFY(prefs::MemePlace(Fncts::DossierPref, at("data/NEW")));
        QVERIFY(!prefs::DossierPortableEnUsage());
        Fncts::AinitProg = false;
        Terminer(app);
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
    }
};

QM_TEST_MAIN(TestDeplDossPref)
#include "tst_depldosspref.moc"
