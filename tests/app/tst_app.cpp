#include "app/App.h"
#include "mainwin/WinMain.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "purge/Historique.h"
#include "store/HistoryFile.h"
#include "store/PrefsFile.h"
#include "support/FailDevice.h"
#include "support/Programme.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_secret.h"
#include "util/fncts_state.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <optional>

using namespace qm;

using test::runProgramOnce;

class TestApp : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() { test::useScratchFolders(m_home.path()); }

    void openingSetsTheEncodingsBeforeTheMainWindow() {
        App app;
        QVERIFY(Fncts::DefAppEncod.isEmpty());
        app.Event_Opening();
        QCOMPARE(Fncts::DefAppEncod, QByteArray("UTF-8"));
        QCOMPARE(app.DefMailEncod, QByteArray("UTF-16"));
        QCOMPARE(app.ShortVersion, QStringLiteral("3.2.3"));
        QCOMPARE(&App::instance(), &app);
    }

    void theMainWindowOpensAndItsCloseQuitsCleanly() {
        App app;
        app.Event_Opening();
        WinMain& w = WinMain::instance();
        QCOMPARE(&WinMain::instance(), &w);
        QVERIFY(test::waitForStartupEnd());
        QVERIFY(w.isVisible());
        platform::Dialogs::takeRecords(); // the first run's notice
        QCOMPARE(w.objectName(), QStringLiteral("WinMain"));
        QCOMPARE(app.Fnct_NbFenetrs(), 1);
        QCOMPARE(app.Fnct_FenetrNo(0), &w);
        QTimer::singleShot(0, &w, [&w] { w.close(); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(WinMain::exists()); // hidden or not, it lives until the program releases it
        WinMain::release();
        QVERIFY(!WinMain::exists());
    }

    // Two starts: what the first run changed is there at the second, passwords included.
    void settingsSurviveARestart() {
        runProgramOnce([](App& app, WinMain& w) {
            AccountRecord a = DefaultAccount();
            a.UserCpte = QStringLiteral("Deuxième");
            a.UserNameIn = QStringLiteral("second");
            a.UserPassIn = QStringLiteral("mot de passe ☂");
            w.State.Comptes.append(a);
            app.Settings.VolSon = 35;
            w.CheckBoxAutoRel->setChecked(true);
            app.Settings.HistMessSupp = QStringLiteral("entry\n") + QString(89, QLatin1Char('*')) + "\n";
        });
        platform::Dialogs::takeRecords(); // a first run's notice, when this test runs alone
        const QString prefs = QDir(Fncts::DossierPref).filePath(store::kNomFichierPrefs);
        QVERIFY(QFileInfo::exists(prefs));
        QVERIFY(Fncts::DossierPref.startsWith(m_home.path()));

        runProgramOnce([](App& app, WinMain& w) {
            QCOMPARE(w.State.Comptes.size(), 2);
            QCOMPARE(w.State.Comptes[1].UserCpte, QStringLiteral("Deuxième"));
            QCOMPARE(w.State.Comptes[1].UserPassIn, QStringLiteral("mot de passe ☂"));
            QCOMPARE(app.Settings.VolSon, 35);
            QVERIFY(app.Fenetres.AutoRel);
            QVERIFY(w.CheckBoxAutoRel->isChecked());
            QVERIFY(app.Settings.HistMessSupp.startsWith(QLatin1String("entry")));
        });
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // A history file that could not be read at start is still there, as it was, after the quit; the
    // box says no message will be deleted until it can be read.
    void unreadableHistoryIsNotOverwritten() {
        runProgramOnce([](App&, WinMain&) {});
        platform::Dialogs::takeRecords(); // a first run's notice, when this test runs alone
        const QString path = QDir(Fncts::DossierPref).filePath(store::kNomFichierHist);
        const QByteArray kept("entry\n");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kept);
        }
        {
            test::FailingFiles unreadable(test::FailDevice::Fault::Read, 0, store::kNomFichierHist);
            runProgramOnce([](App& app, WinMain&) {
                QVERIFY(app.Settings.HistMessSupp.isEmpty());
                app.Settings.HistMessSupp = QStringLiteral("new entry\n");
                // No purge can write its entries ahead of its deletions: it will delete nothing.
                QVERIFY(!app.HistInscrire(QStringLiteral("purged\n")).terminer());
            });
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), kept);
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains(QLatin1String("HistCharger, problem while reading file!")));
        QVERIFY(shown[0].text.endsWith(Localisation::Txt_HistIllisibleDemarrage()));
    }

    // A purge's entries reach the file before its deletions are asked, and neither the settling after the
    // session nor the save at the quit cuts them away, even alone over the size cap: the oversized one is
    // shortened, keeping its labelled lines, and the file stays within the cap.
    void purgeEntriesAreOnDiskAheadAndSurviveTheCut() {
        runProgramOnce([](App&, WinMain&) {});
        const QString path = QDir(Fncts::DossierPref).filePath(store::kNomFichierHist);
        const QString rangee = QString(89, u'*') + u'\n';
        const auto entree = [&rangee](const QString& objet, int lignes) {
            QString e = QStringLiteral("Date : x\nDe : a@example.org\nA : me@example.org\nObjet : ") + objet +
                        QStringLiteral("\nTaille : 1 octets\nPièces jointes : aucune\n");
            for (int i = 0; i < lignes; ++i)
                e += QString(100, u'x') + u'\n';
            return e + rangee;
        };
        const QString grosse = entree(QStringLiteral("huge"), 40); // over 4,000 characters
        const auto lire = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        runProgramOnce([&](App& app, WinMain&) {
            app.Settings.HistMaxTaille = 2; // 2,000 bytes
            app.Settings.HistMessSupp =
                entree(QStringLiteral("old 1"), 1) + entree(QStringLiteral("old 2"), 1);
            const QString avant = app.Settings.HistMessSupp;
            purge::EcritureHist inscription = app.HistInscrire(QStringLiteral("unconfirmed\n") + grosse);
            // Written on the pool: the history in memory is the written one only once that is taken in.
            QCOMPARE(app.Settings.HistMessSupp, avant);
            QVERIFY(inscription.terminer());
            QVERIFY(lire().contains(QStringLiteral("unconfirmed\nDate : x\nDe : a@example.org")));
            QVERIFY(app.HistConfirmer(grosse).terminer());
            QVERIFY(!lire().contains(QStringLiteral("unconfirmed")));
            QVERIFY(lire().contains(QStringLiteral("Objet : huge\n")));
        });
        const QString fin = lire();
        QVERIFY(fin.contains(QStringLiteral("Objet : huge\nTaille : 1 octets\nPièces jointes : aucune\n")));
        QVERIFY(fin.endsWith(rangee));
        QVERIFY(fin.toUtf8().size() <= 2000);
    }

    // A save of the history asked while a purge's write of it is under way (the quit does not wait for
    // the run) waits for that write and writes after it, with its entries: the file never goes back to
    // the history before them, and the purge's end of the write changes nothing more.
    void aSaveDuringAPurgesWriteKeepsItsEntries() {
        runProgramOnce([](App&, WinMain&) {});
        const QString path = QDir(Fncts::DossierPref).filePath(store::kNomFichierHist);
        const auto lire = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        runProgramOnce([&](App& app, WinMain&) {
            app.Settings.HistMessSupp = QStringLiteral("old\n");
            purge::EcritureHist inscription = app.HistInscrire(QStringLiteral("new\n"));
            app.HistSauver();
            QCOMPARE(app.Settings.HistMessSupp, QStringLiteral("old\nnew\n"));
            QCOMPARE(lire(), app.Settings.HistMessSupp);
            QVERIFY(inscription.terminer());
            QCOMPARE(app.Settings.HistMessSupp, QStringLiteral("old\nnew\n"));
            QVERIFY(app.HistConfirmer(QString()).terminer());
            QCOMPARE(app.Settings.HistMessSupp, QStringLiteral("old\n"));
            QCOMPARE(lire(), app.Settings.HistMessSupp);
        });
    }

    // A purge's write of the history that fails, its entries' or their confirmation's, leaves the history
    // as it was, in memory as on disk: the quit's save writes it back, the entries already on disk (the
    // only trace of deletions done) with it, never the history from before them.
    void aFailedWriteLeavesTheHistoryAsItWas_data() {
        QTest::addColumn<bool>("confirmation"); // the write that fails
        QTest::newRow("the entries offered") << false;
        QTest::newRow("their confirmation") << true;
    }
    void aFailedWriteLeavesTheHistoryAsItWas() {
        QFETCH(bool, confirmation);
        runProgramOnce([](App&, WinMain&) {});
        platform::Dialogs::takeRecords(); // a first run's notice, when this test runs alone
        const QString path = QDir(Fncts::DossierPref).filePath(store::kNomFichierHist);
        const auto lire = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        const QString marquees = purge::MarquerNonConfirmee(QStringLiteral("new\n"));
        QString avant;
        runProgramOnce([&](App& app, WinMain&) {
            app.Settings.HistMessSupp = QStringLiteral("old\n");
            app.HistSauver();
            if (confirmation) QVERIFY(app.HistInscrire(marquees).terminer());
            avant = app.Settings.HistMessSupp;
            QCOMPARE(avant, confirmation ? QStringLiteral("old\n") + marquees : QStringLiteral("old\n"));
            QCOMPARE(lire(), avant);
            {
                test::FailingFiles panne(test::FailDevice::Fault::Write, 0, store::kNomFichierHist);
                purge::EcritureHist ecriture =
                    confirmation ? app.HistConfirmer(QStringLiteral("new\n")) : app.HistInscrire(marquees);
                QVERIFY(!ecriture.terminer());
                QCOMPARE(panne.failed(), 1);
            }
            QCOMPARE(app.Settings.HistMessSupp, avant);
            QCOMPARE(lire(), avant);
        });
        QCOMPARE(lire(), avant);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // A history with a line saved in Latin-1 (an older version, another editor) is read at start, with
    // nothing to tell, and the quit writes it back whole in UTF-8 with the run's new entry.
    void latin1HistoryIsReadAndSavedAsUtf8() {
        runProgramOnce([](App&, WinMain&) {});
        platform::Dialogs::takeRecords(); // a first run's notice, when this test runs alone
        const QString path = QDir(Fncts::DossierPref).filePath(store::kNomFichierHist);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Objet : caf\xe9\n");
        }
        runProgramOnce([](App& app, WinMain&) {
            QCOMPARE(app.Settings.HistMessSupp, QStringLiteral("Objet : café\n"));
            QVERIFY(!app.HistIllisible());
            app.Settings.HistMessSupp += QStringLiteral("Objet : été\n");
        });
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("Objet : caf\xc3\xa9\nObjet : \xc3\xa9t\xc3\xa9\n"));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // What reading the preferences left for the user is shown by the program as the start reads them,
    // each in its own box: the read failure with three beeps, the old test version's note as a question
    // whose action opens its page, the passwords that cannot be opened as a notice.
    void preferencesReportsShownAtStart_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("answer"); // a platform::DialogButton
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QList<QUrl>>("opened");
        const QString unreadable = QStringLiteral("Error ! Please contact the authors.\n"
                                                  "PrefsCharger, problem while reading file!\n") +
                                   Localisation::Txt_PrefsIllisibles();
        const QString beta =
            QStringLiteral("Sorry, you used beta version of Quillmoat and you should read this Web page.");
        QTest::newRow("unreadable file")
            << "unreadable" << int(platform::DialogButton::None) << unreadable << 3 << QList<QUrl>{};
        QTest::newRow("old test key, page asked") << "beta" << int(platform::DialogButton::Action) << beta
                                                  << 0 << QList<QUrl>{QUrl(store::kPageNoteBeta)};
        QTest::newRow("old test key, declined")
            << "beta" << int(platform::DialogButton::Cancel) << beta << 0 << QList<QUrl>{};
        QTest::newRow("account lines after the last block")
            << "dropped" << int(platform::DialogButton::None) << Localisation::Txt_PrefsLignesIgnorees() << 0
            << QList<QUrl>{};
        QTest::newRow("key file lost") << "key" << int(platform::DialogButton::None)
                                       << Localisation::Txt_MdPsIllisibles() << 0 << QList<QUrl>{};
    }
    void preferencesReportsShownAtStart() {
        QFETCH(QString, damage);
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        QFETCH(QList<QUrl>, opened);
        QTemporaryDir home;
        test::useScratchFolders(home.path());
        runProgramOnce([](App&, WinMain& w) { w.State.Comptes[0].UserPassIn = QStringLiteral("secret"); });
        const QByteArray prefs = test::lire(test::prefsPath());
        // Unreadable: every read of the file fails (a Latin-1 line would be read).
        std::optional<test::FailingFiles> unreadable;
        if (damage == QLatin1String("unreadable"))
            unreadable.emplace(test::FailDevice::Fault::Read, 0, store::kNomFichierPrefs);
        else if (damage == QLatin1String("beta"))
            test::ecrire(test::prefsPath(), prefs + "Code Createur Clef :@: 1\n");
        else if (damage == QLatin1String("dropped"))
            test::ecrire(test::prefsPath(), prefs + "Nom Compte :@: Perdu\n");
        else
            QVERIFY(QFile::remove(QDir(Fncts::DossierPref).filePath(Fncts::kNomFichierCle)));
        platform::Dialogs::takeRecords();
        platform::Desktop::takeOpened();
        platform::takeBeepCount();
        if (answer != int(platform::DialogButton::None))
            platform::Dialogs::queueButton(platform::DialogButton(answer));

        QStringList atStart;
        runProgramOnce([&atStart](App&, WinMain&) {
            for (const platform::Dialogs::Record& r : platform::Dialogs::takeRecords())
                atStart << (r.kind == platform::Dialogs::Record::Kind::Plain ? r.text : r.message.message);
        });
        QCOMPARE(atStart, QStringList{shown});
        test::expectBeeps(beeps);
        QCOMPARE(platform::Desktop::takeOpened(), opened);
        platform::Dialogs::takeRecords();
        platform::Dialogs::clearQueue();
        test::useScratchFolders(m_home.path());
    }

    // A preferences file cut inside its account block reads as a first run, as it says; before the run
    // first writes over it, it is kept beside itself, and the user is told once however often the run
    // saves. The copy holds the stored passwords the new file no longer has.
    void damagedPreferencesAreKeptOnce() {
        QTemporaryDir home;
        test::useScratchFolders(home.path());
        runProgramOnce([](App&, WinMain& w) {
            w.State.Comptes[0].ServerPOP = QStringLiteral("127.0.0.1");
            w.State.Comptes[0].UserPassIn = QStringLiteral("secret");
        });
        QByteArray old = test::lire(test::prefsPath());
        const QByteArray cut = "Nom Serveur :@: 127.0";
        old.truncate(old.indexOf(cut) + cut.size());
        const qsizetype at = old.indexOf("TousLesMdPs :@: ");
        const QByteArray passwords = old.mid(at, old.indexOf('\n', at) - at);
        QVERIFY(passwords.size() > 20);
        test::ecrire(test::prefsPath(), old);
        const QStringList before = test::fichiers(Fncts::DossierPref).keys();
        platform::Dialogs::takeRecords();

        QStringList told;
        const auto take = [&told] {
            for (const platform::Dialogs::Record& r : platform::Dialogs::takeRecords())
                told << (r.kind == platform::Dialogs::Record::Kind::Plain ? r.text : r.message.message);
        };
        runProgramOnce([&take](App& app, WinMain& w) {
            QCOMPARE(w.State.Comptes.size(), 1);
            QCOMPARE(w.State.Comptes[0].ServerPOP, QStringLiteral("127.0"));
            QCOMPARE(w.State.Comptes[0].PortIn, 110);
            take();
            app.PrefsSauver(false);
            take();
        });
        take();
        const QMap<QString, QByteArray> after = test::fichiers(Fncts::DossierPref);
        QStringList added = after.keys();
        for (const QString& name : before)
            added.removeAll(name);
        QCOMPARE(added.size(), 1);
        const QString copy = QDir(Fncts::DossierPref).filePath(added[0]);
        QCOMPARE(after.value(added[0]), old);
        QVERIFY(after.value(added[0]).contains(passwords));
        QVERIFY(!after.value(store::kNomFichierPrefs).contains(passwords));
        const QString notice = Localisation::Compose(&Localisation::Txt_PrefsCopieEndommages, {copy});
        QCOMPARE(told.count(notice), 1);
        test::useScratchFolders(m_home.path());
    }

    // The copy cannot be made at the preferences window's save: the damaged file stays as it is and the
    // user hears why. The quit's save, which can, keeps the file as it was read, then replaces it, and
    // tells the copy once.
    void damagedPreferencesAreKeptByALaterSave() {
        QTemporaryDir home;
        test::useScratchFolders(home.path());
        runProgramOnce([](App&, WinMain& w) { w.State.Comptes[0].ServerPOP = QStringLiteral("127.0.0.1"); });
        QByteArray old = test::lire(test::prefsPath());
        const QByteArray cut = "Nom Serveur :@: 127.0";
        old.truncate(old.indexOf(cut) + cut.size());
        test::ecrire(test::prefsPath(), old);
        const QMap<QString, QByteArray> before = test::fichiers(Fncts::DossierPref);
        platform::Dialogs::takeRecords();

        QStringList told;
        const auto take = [&told] {
            for (const platform::Dialogs::Record& r : platform::Dialogs::takeRecords())
                told << (r.kind == platform::Dialogs::Record::Kind::Plain ? r.text : r.message.message);
        };
        runProgramOnce([&](App& app, WinMain&) {
            platform::Dialogs::takeRecords(); // what the start told
            platform::takeBeepCount();
            {
                test::FailingFiles failing(test::FailDevice::Fault::Write, 0);
                app.PrefsSauver(false);
                QCOMPARE(failing.opened(), 1); // the copy only
            }
            test::expectBeeps(3);
            take();
            QCOMPARE(told.size(), 1);
            QVERIFY(told[0].endsWith(Localisation::Txt_PrefsCopieImpossible()));
            QCOMPARE(test::fichiers(Fncts::DossierPref), before);
            told.clear();
        });
        take();
        const QMap<QString, QByteArray> after = test::fichiers(Fncts::DossierPref);
        QStringList added = after.keys();
        for (const QString& name : before.keys())
            added.removeAll(name);
        QCOMPARE(added.size(), 1);
        QCOMPARE(after.value(added[0]), old);
        QVERIFY(after.value(store::kNomFichierPrefs) != old);
        const QString copy = QDir(Fncts::DossierPref).filePath(added[0]);
        QCOMPARE(told, QStringList{Localisation::Compose(&Localisation::Txt_PrefsCopieEndommages, {copy})});
        test::useScratchFolders(m_home.path());
    }
};

QM_TEST_MAIN(TestApp)
#include "tst_app.moc"
