// The main window's life as the program lives it: the end of start-up from the event loop, the first run,
// the saved visibility, every close request and the quit, failed starts that save nothing, an unreadable
// preferences file kept as it is, and the window's keys and minimising.
#include "about/WinInfos.h"
#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "filter/FilterFixture.h"
#include "filter/WordLists.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/Fond.h"
#include "platform/SignauxArret.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "status/WinCpteMess.h"
#include "store/HistoryFile.h"
#include "store/PrefsFile.h"
#include "support/FailDevice.h"
#include "support/Programme.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <csignal>
#include <memory>

using namespace qm;
using test::boucleJusquAuQuit;
using test::ecrire;
using test::lire;
using test::prefsPath;

namespace {

WinMain& w() {
    return WinMain::instance();
}

// Only for what never comes (a start's end, a quit): a busy machine stretches them, never ends them.
constexpr int kPlafond = 120000;

} // namespace

class TestWinMainLife : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<App> m_app;

    bool demarrer() {
        m_app = Demarrer();
        return test::waitForStartupEnd(kPlafond);
    }

    // Ends the program as a quit does and starts afresh on the same folders.
    void terminer() {
        if (m_app) Terminer(m_app);
    }

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        test::useScratchFolders(m_home->path());
        platform::Dialogs::takeRecords();
        platform::Dialogs::clearQueue();
        platform::takeBeepCount();
    }

    void cleanup() {
        if (WinMain::exists()) w().TimerQuit.stop();
        terminer();
    }

    // The opening hands the end of start-up to the request timer: it runs once, after the opening returned.
    void endOfStartUpRunsOnceFromTheEventLoop() {
        QStringList steps;
        Demarrage::SetObservateur([&steps](const QString& step) { steps << step; });
        m_app = Demarrer();
        QVERIFY(!steps.contains(QStringLiteral("WinMain.FinWMopen")));
        QVERIFY(!Fncts::AinitProg);
        QVERIFY(!w().isVisible());
        QVERIFY(w().TimerThr.isActive());
        QCOMPARE(w().TimerThr.interval(), 50);
        QVERIFY(test::waitForStartupEnd(kPlafond));
        QTest::qWait(200);
        Demarrage::SetObservateur({});
        QCOMPARE(steps.count(QStringLiteral("WinMain.FinWMopen")), 1);
        QVERIFY(steps.indexOf(QStringLiteral("WinMain")) <
                steps.indexOf(QStringLiteral("WinMain.FinWMopen")));
        QCOMPARE(w().TimerThr.interval(), 1);
        QVERIFY(!w().TimerThr.isActive());
        QVERIFY(Fncts::DrapMenu);
    }

    // No preferences: the window is shown, then the about box, the preferences and the purge notice.
    void firstRunWelcomesTheUser() {
        QStringList order;
        m_app = Demarrer();
        m_app->Ouvreurs.infos = [&order] {
            order << (w().isVisible() ? "infos, window shown" : "infos, window hidden");
        };
        m_app->Ouvreurs.prefs = [&order] { order << "prefs"; };
        m_app->Ouvreurs.motDePasse = [&order] { order << "password"; };
        QVERIFY(test::waitForStartupEnd(kPlafond));
        QCOMPARE(order, (QStringList{"infos, window shown", "prefs"}));
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].message.message.contains(Localisation::Btn_Purger_HT()));
        QCOMPARE(shown[0].message.action, Localisation::Btn_Ok());
        QCOMPARE(platform::takeBeepCount(), 1);
        // Automatic checking is off by default: the check from the menu will tell every outcome.
        QVERIFY(Fncts::AlertVerAjour);
    }

    // The first run's preferences window holds the rest of the start: the notice and the end of start-up
    // come only once the user has left it, and the menus are given back then.
    void firstRunWaitsForThePreferencesWindow() {
        m_app = Demarrer();
        // The about box comes first; the user leaves it.
        QVERIFY(QTest::qWaitFor(
            [] { return about::WinInfos::exists() && about::WinInfos::instance().isVisible(); }, kPlafond));
        QTest::mouseClick(about::WinInfos::instance().BoutonOk, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [] { return prefs::WinPrefs::exists() && prefs::WinPrefs::instance().isVisible(); }, kPlafond));
        QTest::qWait(100);
        QVERIFY(!Fncts::AinitProg);
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty()); // no notice yet
        QTest::mouseClick(prefs::WinPrefs::instance().PushButtonOk, Qt::LeftButton);
        QVERIFY(test::waitForStartupEnd(kPlafond));
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].message.message.contains(Localisation::Btn_Purger_HT()));
        QVERIFY(!prefs::WinPrefs::exists());
        QVERIFY(QTest::qWaitFor([] { return Fncts::DrapMenu; }, kPlafond));
    }

    // A file whose accounts were read is no first run; the window follows the saved visibility.
    void savedVisibilityDecidesTheWindow_data() {
        QTest::addColumn<bool>("visible");
        QTest::newRow("saved shown") << true;
        QTest::newRow("saved hidden") << false;
    }
    void savedVisibilityDecidesTheWindow() {
        QFETCH(bool, visible);
        QVERIFY(demarrer());
        m_app->Settings.WMvisible = visible;
        QCOMPARE(boucleJusquAuQuit([] { w().close(); }), 0);
        terminer();
        MenuBar1::WinProgMenu()->setChecked(true);
        m_app = Demarrer();
        int infos = 0;
        m_app->Ouvreurs.infos = [&infos] { ++infos; };
        QVERIFY(test::waitForStartupEnd(kPlafond));
        QCOMPARE(infos, 0);
        QCOMPARE(w().isVisible(), visible);
        if (!visible) QVERIFY(!MenuBar1::WinProgMenu()->isChecked());
        QVERIFY(platform::Dialogs::takeRecords().size() == 1); // the first run's notice only
    }

    // Every close request of the main window, by option, start-up state and activity.
    void closeDecisions_data() {
        QTest::addColumn<bool>("hideOption");
        QTest::addColumn<bool>("startUpDone");
        QTest::addColumn<int>("activity"); // 0 idle, 1 a dialog up, 2 a fetch running
        QTest::addColumn<QString>("outcome");
        for (bool hide : {false, true})
            for (bool done : {true, false})
                for (int activity : {0, 1, 2}) {
                    QString outcome;
                    if (hide && done)
                        outcome = "hidden";
                    else if (activity != 0)
                        outcome = "beep";
                    else
                        outcome = done ? "saved and quit" : "quit without saving";
                    const QString name =
                        QStringLiteral("%1, %2, %3")
                            .arg(hide ? "hide option" : "no option", done ? "started" : "starting",
                                 QStringList{"idle", "dialog", "run"}[activity]);
                    QTest::newRow(qPrintable(name)) << hide << done << activity << outcome;
                }
    }
    void closeDecisions() {
        QFETCH(bool, hideOption);
        QFETCH(bool, startUpDone);
        QFETCH(int, activity);
        QFETCH(QString, outcome);
        QVERIFY(demarrer());
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
        QFile::remove(prefsPath());
        const QString words = QDir(Fncts::DossierPref).filePath(filter::kFichierBloquer);
        QFile::remove(words);
        m_app->Settings.PasQuitQdClose = hideOption;
        Fncts::AinitProg = startUpDone;
        Fncts::DrapMenu = activity == 0;
        w().State.BtnReleverMessOn = activity == 2;
        MenuBar1::WinProgMenu()->setChecked(true);

        w().close();

        const bool saved = QFileInfo::exists(prefsPath());
        QCOMPARE(saved, QFileInfo::exists(words));
        if (outcome == QLatin1String("hidden")) {
            QVERIFY(!w().isVisible());
            QVERIFY(!m_app->Settings.WMvisible);
            QVERIFY(!MenuBar1::WinProgMenu()->isChecked());
            QVERIFY(!m_app->DrapOkQuit && !w().TimerQuit.isActive() && !saved);
            QCOMPARE(platform::takeBeepCount(), 0);
        } else if (outcome == QLatin1String("beep")) {
            QVERIFY(w().isVisible());
            QVERIFY(!m_app->DrapOkQuit && !w().TimerQuit.isActive() && !saved);
            QCOMPARE(platform::takeBeepCount(), 1);
        } else {
            QVERIFY(m_app->DrapOkQuit);
            QVERIFY(w().TimerQuit.isActive());
            QCOMPARE(saved, outcome == QLatin1String("saved and quit"));
            QCOMPARE(m_app->Settings.MemParamSauv.value(0), QStringLiteral("False"));
            QVERIFY(!Fncts::AinitProg && !Fncts::DrapMenu);
            QCOMPARE(platform::takeBeepCount(), 0);
        }
        QVERIFY(!w().DrapTimerFVM);
    }

    // The application quit goes through the main window's save even with the hide option; a count window
    // open at that moment is recorded as shown.
    void applicationQuitSavesEverything() {
        QVERIFY(demarrer());
        m_app->Settings.PasQuitQdClose = true;
        w().SegButtCpteMess->click();
        QVERIFY(WinCpteMessN::exists() && WinCpteMessN::instance().isVisible());
        QFile::remove(prefsPath());
        QCOMPARE(boucleJusquAuQuit([this] { m_app->QuitterAppli(); }), 0);
        QVERIFY(m_app->DrapOkQuit);
        const QString text = QString::fromUtf8(lire(prefsPath()));
        QVERIFY(text.contains(QStringLiteral("Aff CpteMess") + store::kSepPrefs + QStringLiteral("True")));
        QVERIFY(!WinCpteMessN::instance().isVisible());
    }

    // Asked during a run, the quit ends in one beep 10 ms later and the program goes on.
    void applicationQuitDuringARunBeeps() {
        QVERIFY(demarrer());
        platform::takeBeepCount();
        Fncts::DrapMenu = false;
        w().State.BtnReleverMessOn = true;
        m_app->QuitterAppli();
        QVERIFY(w().TimerQuit.isActive());
        test::expectBeeps(1);
        QVERIFY(!m_app->DrapOkQuit);
        QVERIFY(w().isVisible());
    }

    // The end of a purge writes the history at once, not only at the quit; a write that fails is told
    // as at the quit, and the program goes on.
    void theEndOfAPurgeWritesTheHistory_data() {
        QTest::addColumn<bool>("bloque");
        QTest::newRow("written") << false;
        QTest::newRow("a folder in the file's place") << true;
    }
    void theEndOfAPurgeWritesTheHistory() {
        QFETCH(bool, bloque);
        QVERIFY(demarrer());
        const QString fichier = QDir(Fncts::DossierPref).filePath(store::kNomFichierHist);
        if (bloque) QVERIFY(QDir().mkpath(fichier));
        const QString entree =
            QStringLiteral("Objet : été\n") + QString(89, QLatin1Char('*')) + QLatin1Char('\n');
        if (w().State.Comptes.size() == 0) test::addAccount(w().State);
        const int row = test::addMessage(w().State, test::Message{});
        w().State.Liste.setDecision(row, Verdict::Spam);
        platform::Dialogs::takeRecords(); // the first run's notice
        platform::takeBeepCount();
        w().Runs.SuppMessTsCptes = [this, entree]() -> QCoro::Task<> {
            m_app->Settings.HistMessSupp += entree;
            co_return;
        };
        w().BevBtnPurgAct(false);
        QTRY_VERIFY(Fncts::DrapMenu && !w().State.BtnSupprMessOn && !w().TimerFinSuppMess.isActive());
        QCOMPARE(m_app->Settings.HistMessSupp, entree);
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        if (bloque) {
            QVERIFY(QFileInfo(fichier).isDir());
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, QStringLiteral("Error ! Please contact the authors.\n"
                                                   "HistSauver, problem while writing file!"));
            QVERIFY(w().isVisible());
        } else {
            QCOMPARE(QString::fromUtf8(lire(fichier)), entree);
            QVERIFY(shown.isEmpty());
        }
    }

    // The end of the session (SIGTERM, SIGHUP) quits as the user's quit does, the hide option
    // notwithstanding: a fetch under way is stopped at once and its end made, then every file is saved;
    // with nothing under way, the files are saved as the signal is taken in.
    void theSessionsEndQuitsInOrder_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("fetch");
        QTest::newRow("SIGTERM, idle") << int(SIGTERM) << false;
        QTest::newRow("SIGHUP, during a fetch") << int(SIGHUP) << true;
    }
    void theSessionsEndQuitsInOrder() {
        QFETCH(int, signal);
        QFETCH(bool, fetch);
        QVERIFY(demarrer());
        m_app->Settings.PasQuitQdClose = true;
        const QString entree =
            QStringLiteral("Objet : x\n") + QString(89, QLatin1Char('*')) + QLatin1Char('\n');
        m_app->Settings.HistMessSupp = entree;
        filter::SetMotsBloquer(w().State, {QStringLiteral("fermeture")});
        // A fetch waiting for a server that does not answer, longer than any wait of the quit: only the
        // stop ends it before the files are saved.
        bool arrete = false;
        bool sauveAvantSaFin = false;
        w().Runs.RelMessTsCptes = [&arrete, &sauveAvantSaFin]() -> QCoro::Task<> {
            co_await WinMain::instance().ThreadRelMess.PauseSelf(600000);
            arrete = Fncts::ArretUrg;
            sauveAvantSaFin = QFileInfo::exists(prefsPath());
        };
        platform::SignauxArret signaux;
        QVERIFY(signaux.installe());
        connect(&signaux, &platform::SignauxArret::arret, this, [] { ArretSysteme(); });
        bool sauveAuSignal = false;
        connect(&signaux, &platform::SignauxArret::arret, this,
                [&sauveAuSignal] { sauveAuSignal = QFileInfo::exists(prefsPath()); });
        QFile::remove(prefsPath());

        QCOMPARE(boucleJusquAuQuit([fetch, signal] {
                     if (fetch) w().BevBtnRelAct(WinMain::kRelComptesInclus, false);
                     QTimer::singleShot(100, [signal] { ::raise(signal); });
                 }),
                 0);
        QCOMPARE(arrete, fetch);
        QVERIFY(!sauveAvantSaFin);
        QCOMPARE(sauveAuSignal, !fetch);
        QVERIFY(!w().ThreadRelMess.isRunning());
        QVERIFY(m_app->DrapOkQuit);
        QVERIFY(lire(prefsPath()).contains("Fenetr Main Visibl"));
        QCOMPARE(lire(QDir(Fncts::DossierPref).filePath(filter::kFichierBloquer)), QByteArray("fermeture\n"));
        QCOMPARE(QString::fromUtf8(lire(QDir(Fncts::DossierPref).filePath(store::kNomFichierHist))), entree);
    }

    // The session's end before the main window is made (a box of the opening holding the start) is not
    // lost: the start goes on to the main window, which quits at once and saves nothing, so the main loop
    // never begins.
    void theSessionsEndBeforeTheMainWindowQuitsOnceItIsMade() {
        bool avantFenetre = false;
        Demarrage::SetObservateur([&avantFenetre](const QString& step) {
            if (step != QLatin1String("App")) return;
            avantFenetre = !WinMain::exists();
            ArretSysteme();
        });
        m_app = Demarrer();
        Demarrage::SetObservateur({});
        QVERIFY(avantFenetre);
        QVERIFY(WinMain::exists());
        QVERIFY(m_app->DrapOkQuit);
        QVERIFY(w().TimerQuit.isActive());
        QVERIFY(!Fncts::AinitProg);
        QVERIFY(!QFileInfo::exists(prefsPath()));
        QVERIFY(platform::Dialogs::showingStopped());
    }

    // The program's end gives up the work done ahead of need rather than wait for it: at the lowest
    // priority, on a busy machine, what is left could hold a logout for minutes.
    void theEndGivesUpTheWorkAheadOfNeed() {
        QVERIFY(demarrer());
        std::atomic<bool> commence = false;
        std::atomic<bool> vuAbandon = false;
        std::atomic<bool> suivant = false;
        platform::enFond([&] {
            commence = true;
            // Until told to give up; the ceiling only ends a run whose end forgets it.
            const QDeadlineTimer plafond(60000);
            while (!platform::fondAbandonne() && !plafond.hasExpired())
                QThread::msleep(1);
            vuAbandon = platform::fondAbandonne();
        });
        platform::enFond([&] { suivant = true; });
        QCOMPARE(boucleJusquAuQuit([] { w().close(); }), 0);
        terminer();
        // Nothing of that run is left to wait for.
        platform::attendreFond();
        QVERIFY(!commence || vuAbandon);
        QVERIFY(!suivant);
    }

    // A word list that cannot be read (a folder in its place) no longer ends the start: the user is told
    // once, with an OK button, the program runs, its purge is refused, and the quit saves the rest
    // while the unreadable file stays as it was.
    void unreadableWordListIsToldAndTheProgramRuns() {
        QVERIFY(demarrer());
        QCOMPARE(boucleJusquAuQuit([] { w().close(); }), 0);
        terminer();
        const QString words = QDir(Fncts::DossierPref).filePath(filter::kFichierBloquer);
        QVERIFY(QFile::remove(words));
        QVERIFY(QDir().mkdir(words));
        const QByteArray prefs = lire(prefsPath());
        QVERIFY(!prefs.isEmpty());
        platform::Dialogs::takeRecords();
        QVERIFY(demarrer());
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].message.message,
                 QStringLiteral("Erreur pendant le chargement de “Dico Block Word.txt”.\n") +
                     Localisation::Txt_DicosIllisibles());
        QCOMPARE(shown[0].message.action, Localisation::Btn_Ok());
        QVERIFY(shown[0].message.cancel.isEmpty());
        QCOMPARE(w().State.DicosIllisibles, QStringList{filter::kFichierBloquer});
        QCOMPARE(w().State.NbBloquer(), 0);

        QCOMPARE(boucleJusquAuQuit([] { w().close(); }), 0);
        QVERIFY(m_app->DrapOkQuit);
        QVERIFY(QFileInfo(words).isDir());
        QVERIFY(QFileInfo::exists(QDir(Fncts::DossierPref).filePath(filter::kFichierPasser)));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // A preferences file that cannot be read is no first run, and the quit leaves it as it was.
    void unreadablePreferencesAreKept() {
        QVERIFY(demarrer());
        QCOMPARE(boucleJusquAuQuit([] { w().close(); }), 0);
        terminer();
        const QByteArray damaged("Fenetr Main Visibl :@: True\n\xff\xfe broken\n");
        ecrire(prefsPath(), damaged);
        platform::Dialogs::takeRecords();
        // Every read of it fails (a Latin-1 line alone would be read).
        test::FailingFiles unreadable(test::FailDevice::Fault::Read, 0, store::kNomFichierPrefs);
        m_app = Demarrer();
        int infos = 0;
        int prefs = 0;
        m_app->Ouvreurs.infos = [&infos] { ++infos; };
        m_app->Ouvreurs.prefs = [&prefs] { ++prefs; };
        QVERIFY(test::waitForStartupEnd(kPlafond));
        QCOMPARE(infos, 0);
        QCOMPARE(prefs, 0);
        QVERIFY(!w().PremierLancement);
        QVERIFY(m_app->PrefsIllisibles());
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains(QStringLiteral("PrefsCharger")));
        QCOMPARE(boucleJusquAuQuit([] { w().close(); }), 0);
        QCOMPARE(lire(prefsPath()), damaged);
    }

    // The launch-password prompt: left, the program ends without saving, hide option or not; the right
    // password lets start-up complete.
    void launchPasswordGate_data() {
        QTest::addColumn<bool>("right");
        QTest::newRow("prompt left") << false;
        QTest::newRow("right password") << true;
    }
    void launchPasswordGate() {
        QFETCH(bool, right);
        QVERIFY(demarrer());
        m_app->Settings.PasQuitQdClose = true;
        QVERIFY(m_app->MotsDePasse.SetLaunchPassword(QStringLiteral("sésame")));
        QCOMPARE(boucleJusquAuQuit([this] { m_app->QuitterAppli(); }), 0);
        terminer();
        const QByteArray prefs = lire(prefsPath());
        m_app = Demarrer();
        int prompts = 0;
        m_app->Ouvreurs.motDePasse = [this, right, &prompts] {
            ++prompts;
            if (right) QVERIFY(m_app->MotsDePasse.Unlock(QStringLiteral("sésame"), w().State.Comptes));
        };
        if (right) {
            QVERIFY(test::waitForStartupEnd(kPlafond));
            QVERIFY(w().isVisible());
        } else {
            QCOMPARE(boucleJusquAuQuit(), 0);
            QVERIFY(!Fncts::AinitProg);
            QVERIFY(m_app->DrapOkQuit);
            QCOMPARE(lire(prefsPath()), prefs);
        }
        QCOMPARE(prompts, 1);
    }

    void keys_data() {
        QTest::addColumn<int>("run"); // 0 none, 1 fetch, 2 purge
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<bool>("stop");
        QTest::newRow("Escape, no run") << 0 << 27 << true << false;
        QTest::newRow("Escape, fetch") << 1 << 27 << true << true;
        QTest::newRow("Escape, purge") << 2 << 27 << true << true;
        QTest::newRow("Tab, fetch") << 1 << 9 << false << false;
        QTest::newRow("a letter, fetch") << 1 << int('x') << true << false;
    }
    void keys() {
        QFETCH(int, run);
        QFETCH(int, key);
        QFETCH(bool, consumed);
        QFETCH(bool, stop);
        QVERIFY(demarrer());
        QSignalSpy stops(&w(), &WinMain::ArretDemande);
        w().State.BtnReleverMessOn = run == 1;
        w().State.BtnSupprMessOn = run == 2;
        QCOMPARE(w().Event_KeyDown(key), consumed);
        QCOMPARE(stops.count(), stop ? 1 : 0);
        // The key as the window receives it.
        if (key == 27) {
            QTest::keyClick(&w(), Qt::Key_Escape);
            QCOMPARE(stops.count(), stop ? 2 : 0);
        }
        w().State.BtnReleverMessOn = false;
        w().State.BtnSupprMessOn = false;
    }

    void minimisingClearsTheWindowMenuMark() {
        QVERIFY(demarrer());
        MenuBar1::WinProgMenu()->setChecked(true);
        w().showMinimized();
        QTRY_VERIFY(!MenuBar1::WinProgMenu()->isChecked());
        QVERIFY(m_app->Settings.WMvisible);
    }

    // The satellite windows follow a move only once start-up completed.
    void movesRedockOnceStarted() {
        m_app = Demarrer();
        QSignalSpy redock(m_app.get(), &App::SatellitesRePos);
        w().move(w().pos() + QPoint(7, 3));
        QCOMPARE(redock.count(), 0);
        QVERIFY(test::waitForStartupEnd(kPlafond));
        redock.clear();
        w().move(w().pos() + QPoint(5, 5));
        QTRY_VERIFY(redock.count() > 0);
    }
};

QM_TEST_MAIN(TestWinMainLife)
#include "tst_winmainlife.moc"
