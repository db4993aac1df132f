// The message-count windows: which variant is shown or closed, the row updates, the marker, and the
// fetch button during a purge.
#include "app/App.h"
#include "app/Startup.h"
#include "filter/ListOps.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/Rectangle.h"
#include "platform/Sound.h"
#include "status/WinCpteMess.h"
#include "support/Attentes.h"
#include "support/TestSupport.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_state.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

using namespace qm;

// Declared before the tests' data tables use it.
Q_DECLARE_METATYPE(qm::DecisionCpteMess)

class TestCpteMess : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<App> m_app;

    // Every test reaches the main window through its singleton, which Demarrer creates in
    // initTestCase; none of them may run before that.
    WinMain& w() { return WinMain::instance(); }
    // exists() is tested before instance(), so a variant that was never built counts as hidden.
    // The flag picks the global variant (WinCpteMessG) or the normal one (WinCpteMessN).
    static bool shown(bool global) {
        return global ? WinCpteMessG::exists() && WinCpteMessG::instance().isVisible()
                      : WinCpteMessN::exists() && WinCpteMessN::instance().isVisible();
    }
    // Each row becomes "column 0|column 1", the count then the account name. For example, the
    // first account with count 1 gives "1|" followed by its name.
    QStringList counts(WinCpteMess& win) {
        QStringList out;
        for (int i = 0; i < win.ListBoxCpteMess->topLevelItemCount(); ++i)
            out << win.ListBoxCpteMess->topLevelItem(i)->text(0) + QLatin1Char('|') +
                       win.ListBoxCpteMess->topLevelItem(i)->text(1);
        return out;
    }

private Q_SLOTS:
    // Three accounts with counts 1, 2 and 3 give every test the same list of rows. The first
    // account keeps the name DefaultAccount gives it, so the tests read Comptes[0].UserCpte
    // instead of writing that name out.
    void initTestCase() {
        test::useScratchFolders(m_home.path());
        m_app = Demarrer();
        QVERIFY(test::waitForStartupEnd());
        // The notice from the first run is thrown away here so that cleanupTestCase can require
        // that no dialog is left over.
        platform::Dialogs::takeRecords(); // the first run's notice
        AccountRecord b = DefaultAccount();
        b.UserCpte = QStringLiteral("Deux");
        w().State.Comptes.append(b);
        b.UserCpte = QStringLiteral("Trois");
        w().State.Comptes.append(b);
        for (int i = 0; i < 3; ++i)
            w().State.Comptes.setMessageCount(i, i + 1);
    }

    void cleanupTestCase() {
        Terminer(m_app);
        // Each test must take the dialogs it causes. A record still here means some test raised a
        // dialog it did not expect.
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // Restores the idle state (interface free, no purge) that noFetchButtonDuringAPurge and
    // variantSwitchWhileBusyLeavesOneWindow change.
    void init() {
        Fncts::DrapMenu = true;
        w().State.BtnSupprMessOn = false;
    }

    // Passes the toggle's checked state as "avant" and false as "apres", which closes whichever
    // variant is shown. The next test then starts with both windows hidden.
    void cleanup() {
        m_app->AffCpteMess(m_app->Settings.WinCptMessGlobal,
                           {.avant = w().SegButtCpteMess->isChecked(), .apres = false, .rafraichir = false});
        QVERIFY(!shown(true) && !shown(false));
    }

    // Each row gives the five inputs in the order of DeciderCpteMess's parameters and the
    // four-flag decision expected. An empty DecisionCpteMess{} expects no action at all. The rows
    // cover the toggle, start-up, preferences and quit.
    void decisions_data() {
        QTest::addColumn<bool>("enUsage");
        QTest::addColumn<bool>("varGlobale");
        QTest::addColumn<bool>("affAvant");
        QTest::addColumn<bool>("affApres");
        QTest::addColumn<bool>("rafraich");
        QTest::addColumn<DecisionCpteMess>("expected");
        QTest::newRow("toggle on") << false << false << false << true << false
                                   << DecisionCpteMess{false, false, true, false};
        QTest::newRow("toggle off") << false << false << true << false << false
                                    << DecisionCpteMess{false, true, false, false};
        QTest::newRow("start-up, shown, rebuild not twice")
            << true << true << false << true << true << DecisionCpteMess{false, false, true, false};
        QTest::newRow("prefs, no change, shown")
            << true << true << true << true << true << DecisionCpteMess{false, false, false, true};
        QTest::newRow("prefs, variant changed, shown")
            << false << true << true << true << true << DecisionCpteMess{true, false, true, false};
        QTest::newRow("prefs, variant changed, hidden")
            << false << true << false << false << true << DecisionCpteMess{};
        QTest::newRow("quit, shown") << true << true << true << false << false
                                     << DecisionCpteMess{false, true, false, false};
        QTest::newRow("quit, hidden") << true << true << false << false << false << DecisionCpteMess{};
    }
    void decisions() {
        QFETCH(bool, enUsage);
        QFETCH(bool, varGlobale);
        QFETCH(bool, affAvant);
        QFETCH(bool, affApres);
        QFETCH(bool, rafraich);
        QFETCH(DecisionCpteMess, expected);
        // Tests the decision as a pure static function, with no window involved.
        QCOMPARE(App::DeciderCpteMess(enUsage, varGlobale, affAvant, affApres, rafraich), expected);
    }

    // The toggle opens the variant in use with its list built once; closing stores its place.
    void toggleOpensAndClosesTheVariantInUse() {
        m_app->Settings.WinCptMessGlobal = false;
        // The build count is taken as a baseline, not assumed to be zero, because an earlier test
        // may already have built this window.
        const int builds = WinCpteMessN::exists() ? WinCpteMessN::instance().NbReconstructions() : 0;
        w().SegButtCpteMess->click();
        QVERIFY(shown(false));
        QVERIFY(!shown(true));
        WinCpteMessN& win = WinCpteMessN::instance();
        QTRY_COMPARE(counts(win), (QStringList{"1|" + w().State.Comptes[0].UserCpte, "2|Deux", "3|Trois"}));
        // Waiting before the count lets a second rebuild, if one were queued, land and fail the
        // comparison.
        test::laisserPasser(20);
        QCOMPARE(win.NbReconstructions(), builds + 1);
        win.setGeometry(40, 80, 230, 170);
        w().SegButtCpteMess->click();
        QVERIFY(!shown(false));
        QVERIFY(!w().SegButtCpteMess->isChecked());
        // Closing stores the window's place: the left edge is compared with the geometry it really
        // has, and the width and height with the values set.
        QCOMPARE(m_app->Settings.WCpteMess.L, win.geometry().x());
        QCOMPARE(m_app->Settings.WCpteMess.W, 230);
        QCOMPARE(m_app->Settings.WCpteMess.H, 170);
    }

    // A change of variant while shown moves the window to the other variant, at the same place.
    void variantSwitchKeepsThePlace() {
        m_app->Settings.WinCptMessGlobal = false;
        m_app->AffCpteMess(false, {.avant = false, .apres = true, .rafraichir = true});
        WinCpteMessN::instance().setGeometry(50, 90, 220, 160);
        const QRect place = WinCpteMessN::instance().geometry();
        // Matches the "prefs, variant changed, shown" row: the old variant closes, and the new one
        // opens with the stored geometry and the toggle still checked.
        m_app->AffCpteMess(true, {.avant = true, .apres = true, .rafraichir = true});
        QVERIFY(!shown(false));
        QVERIFY(shown(true));
        QVERIFY(m_app->Settings.WinCptMessGlobal);
        QCOMPARE(WinCpteMessG::instance().geometry(), place);
        QVERIFY(w().SegButtCpteMess->isChecked());
        // Hidden: only the setting changes.
        m_app->AffCpteMess(true, {.avant = true, .apres = false, .rafraichir = false});
        // With "avant" and "apres" both false, the decision is empty, yet the variant setting
        // still follows the first argument.
        m_app->AffCpteMess(false, {.avant = false, .apres = false, .rafraichir = true});
        QVERIFY(!shown(true) && !shown(false));
        QVERIFY(!m_app->Settings.WinCptMessGlobal);
    }

    // Several row updates in one handler all reach the list.
    void rowUpdatesAreQueued() {
        // With true as the last argument, RefreshCpteMess updates the row at that index with that
        // count. A count of -1 shows a blank (" |Deux").
        m_app->AffCpteMess(false, {.avant = false, .apres = true, .rafraichir = true});
        WinCpteMess& win = WinCpteMessN::instance();
        QTRY_COMPARE(win.ListBoxCpteMess->topLevelItemCount(), 3);
        m_app->RefreshCpteMess(0, 7, true);
        m_app->RefreshCpteMess(1, -1, true);
        m_app->RefreshCpteMess(2, 12, true);
        // All three calls are made before any event runs, so the list must apply every queued
        // update and not just the last one.
        QTRY_COMPARE(counts(win).join(','),
                     QStringLiteral("7|%1, |Deux,12|Trois").arg(w().State.Comptes[0].UserCpte));
    }

    // A reset of the message list blanks every account's count: one row update per account, in one go.
    void resetBlanksEveryCount() {
        m_app->AffCpteMess(false, {.avant = false, .apres = true, .rafraichir = true});
        WinCpteMess& win = WinCpteMessN::instance();
        const QString premier = w().State.Comptes[0].UserCpte;
        QTRY_COMPARE(counts(win), (QStringList{"1|" + premier, "2|Deux", "3|Trois"}));
        // ResetListe sends one update per account. Afterwards every row shows a blank count while
        // the names stay in place.
        filter::ResetListe(w().State, true);
        QTRY_COMPARE(counts(win), (QStringList{" |" + premier, " |Deux", " |Trois"}));
        // Puts back the counts 1 to 3 that later tests expect.
        for (int i = 0; i < 3; ++i)
            w().State.Comptes.setMessageCount(i, i + 1);
    }

    // Row updates and a rebuild handed in one handler: the rebuild reads the counts, the rows after it
    // are applied, a row the list does not have is left out.
    void rowsAndRebuildInOneGo() {
        m_app->AffCpteMess(false, {.avant = false, .apres = true, .rafraichir = true});
        WinCpteMess& win = WinCpteMessN::instance();
        QTRY_COMPARE(win.ListBoxCpteMess->topLevelItemCount(), 3);
        m_app->RefreshCpteMess(0, 7, true);
        // Index -1 asks for a rebuild from the stored counts. It overwrites the 7 queued before
        // it, so row 0 goes back to 1.
        m_app->RefreshCpteMess(-1, -1, true);
        m_app->RefreshCpteMess(2, 12, true);
        // Index 5 is past the three rows and must be skipped without a dialog. The result is
        // "1|…,2|Deux,12|Trois": only the update queued after the rebuild survives it.
        m_app->RefreshCpteMess(5, 3, true);
        // Waiting until TimerList stops makes sure every queued update has run before the single
        // comparison.
        QTRY_VERIFY(!win.TimerList.isActive());
        QCOMPARE(counts(win).join(','),
                 QStringLiteral("1|%1,2|Deux,12|Trois").arg(w().State.Comptes[0].UserCpte));
    }

    // The preferences close with the other variant chosen while the interface is still held (no run):
    // the old window closes all the same, and exactly one window is left, of the new kind.
    void variantSwitchWhileBusyLeavesOneWindow() {
        m_app->Settings.WinCptMessGlobal = false;
        m_app->AffCpteMess(false, {.avant = false, .apres = true, .rafraichir = true});
        QVERIFY(shown(false));
        // DrapMenu false stands for an interface still held while the preferences close.
        Fncts::DrapMenu = false;
        platform::takeBeepCount();
        m_app->AffCpteMess(true, {.avant = true, .apres = true, .rafraichir = true});
        Fncts::DrapMenu = true;
        // The beep counter was reset just before, so zero here means the switch did not beep even
        // though the interface was held.
        test::expectBeeps(0);
        QVERIFY(shown(true));
        // The old normal window must be destroyed, not just hidden.
        QVERIFY(!WinCpteMessN::exists());
        QVERIFY(w().SegButtCpteMess->isChecked());
        auto fenetres = [] {
            const QWidgetList t = QApplication::topLevelWidgets();
            return std::count_if(t.begin(), t.end(),
                                 [](QWidget* f) { return qobject_cast<WinCpteMess*>(f); });
        };
        // Counts top-level widgets of the count-window class. QTRY lets the old window's removal
        // finish over later turns of the event loop.
        QTRY_COMPARE(fenetres(), 1);
        QTRY_COMPARE(counts(WinCpteMessG::instance()).size(), 3);
    }

    // A count window opened while a purge runs offers no fetch, and its button starts none.
    void noFetchButtonDuringAPurge() {
        w().State.BtnSupprMessOn = true;
        // A purge running with the interface held: the window opened now must start with its fetch
        // button disabled.
        Fncts::DrapMenu = false;
        QSignalSpy demandes(&w(), &WinMain::ReleveDemande);
        m_app->AffCpteMess(false, {.avant = false, .apres = true, .rafraichir = true});
        WinCpteMess& win = WinCpteMessN::instance();
        QVERIFY(!win.PushButtRel->isEnabled());
        // The button is enabled by force and clicked, and still no ReleveDemande is sent, so the
        // refusal also holds when the button is clicked.
        win.PushButtRel->setEnabled(true);
        win.PushButtRel->click();
        QCOMPARE(demandes.count(), 0);
        // Idle again: the enabling gives the button back, and it fetches.
        w().State.BtnSupprMessOn = false;
        Fncts::DrapMenu = true;
        // EnableMenuBoutons enables the count window's button again once the state is idle.
        m_app->EnableMenuBoutons();
        QVERIFY(win.PushButtRel->isEnabled());
        win.PushButtRel->click();
        QCOMPARE(demandes.count(), 1);
        // That fetch goes to the placeholder servers, which do not exist: one question per account, each
        // answered "go on", and the interface idle again.
        QTRY_VERIFY_WITH_TIMEOUT(!w().State.BtnReleverMessOn && !w().ThreadRelMess.isRunning() &&
                                     !w().TimerFinRelMess.isActive() && Fncts::DrapMenu,
                                 30000);
        // The fetch fails against every account's server, and each failure leaves one dialog
        // record, so the records match the number of accounts.
        QCOMPARE(platform::Dialogs::takeRecords().size(), w().State.Comptes.size());
    }

    void markerCommands() {
        m_app->AffCpteMess(false, {.avant = false, .apres = true, .rafraichir = true});
        WinCpteMess& win = WinCpteMessN::instance();
        using M = WinCpteMess::Mode;
        // A window just opened is in Single mode; that mode lasts for one stopping tick and then
        // falls to Off.
        QCOMPARE(win.ModeBounce(), M::Single); // just opened: the stopping tick
        // With false as the last argument, the first argument is a marker command: 2 starts the
        // marker and 1 stops it. A start during Single does not change the mode.
        m_app->RefreshCpteMess(2, -1, false);
        QCOMPARE(win.ModeBounce(), M::Single);
        QTRY_COMPARE(win.ModeBounce(), M::Off);
        m_app->RefreshCpteMess(1, -1, false); // stop while resting
        QCOMPARE(win.ModeBounce(), M::Off);
        m_app->RefreshCpteMess(2, -1, false);
        // A start while at rest enters Multiple, and the marker rectangle then covers the list
        // exactly, also after a resize.
        QCOMPARE(win.ModeBounce(), M::Multiple);
        QCOMPARE(win.RectangleBounce->geometry(), win.ListBoxCpteMess->geometry());
        win.resize(win.width() + 40, win.height());
        QCOMPARE(win.RectangleBounce->geometry(), win.ListBoxCpteMess->geometry());
        m_app->RefreshCpteMess(2, -1, false); // start while blinking
        QCOMPARE(win.ModeBounce(), M::Multiple);
        // Activation stops the blinking by going back to Single, and the marker then rests at its
        // 10×28 size, hidden.
        m_app->Event_Activated(); // coming back stops it
        QCOMPARE(win.ModeBounce(), M::Single);
        QTRY_COMPARE(win.ModeBounce(), M::Off);
        QCOMPARE(win.RectangleBounce->size(), QSize(10, 28));
        QVERIFY(win.RectangleBounce->isHidden());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // The controls follow their design's anchors: the list stretches, the buttons keep to their corners.
    void layoutFollowsTheWindow() {
        // Reuses the normal variant built by the earlier tests. It is shown here and closed at the
        // end.
        WinCpteMess& win = WinCpteMessN::instance();
        win.show();
        win.resize(210, 160);
        // At 210×160 the list keeps 11 px on the left, top and right (11+188+11=210) and 23 px at
        // the bottom. At 300×250 it grows to 278×216 while those margins stay.
        QCOMPARE(win.ListBoxCpteMess->geometry(), QRect(11, 11, 188, 126));
        QCOMPARE(win.RectangleBounce->geometry(), QRect(0, 11, 10, 28));
        win.resize(300, 250);
        QCOMPARE(win.ListBoxCpteMess->geometry(), QRect(11, 11, 278, 216));
        // The buttons are pinned 19 px from the bottom: 231 = 250 − 19. Show's x moves with the
        // width, Rel's does not.
        QCOMPARE(win.PushButtRel->pos(), QPoint(11, 231));
        QCOMPARE(win.PushButtShow->pos(), QPoint(233, 231));
        QCOMPARE(win.PushButtRel->text(), QStringLiteral("Relever"));
        QCOMPARE(win.PushButtShow->text(), QStringLiteral("Afficher"));
        QCOMPARE(win.minimumSize(), QSize(50, 50));
        win.close();
    }

    // Commands 0 and 3 lie outside the accepted 1 and 2.
    void wrongMarkerCommand_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("0") << 0;
        QTest::newRow("3") << 3;
    }
    void wrongMarkerCommand() {
        QFETCH(int, command);
        m_app->AffCpteMess(false, {.avant = false, .apres = true, .rafraichir = true});
        // Waits for the opening Single tick to end, so that the mode seen afterwards comes from
        // the command alone.
        QTRY_COMPARE(WinCpteMessN::instance().ModeBounce(), WinCpteMess::Mode::Off);
        m_app->RefreshCpteMess(command, -1, false);
        QCOMPARE(WinCpteMessN::instance().ModeBounce(), WinCpteMess::Mode::Off);
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        // A wrong command leaves the mode unchanged and raises exactly one dialog, whose text ends
        // with the value received.
        QVERIFY(shown[0].text.endsWith(QStringLiteral("\nWrong LigneOuBounc = ") + QString::number(command)));
    }

    // Activation shows the hidden main window only after start-up and with the option on.
    void activationShowsTheHiddenMainWindow_data() {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("visible");
        QTest::newRow("option on") << true << true << true;
        QTest::newRow("option off") << true << false << false;
        QTest::newRow("before start-up completes") << false << true << false;
    }
    void activationShowsTheHiddenMainWindow() {
        QFETCH(bool, started);
        QFETCH(bool, option);
        QFETCH(bool, visible);
        w().hide();
        // AinitProg false stands for a start-up that has not finished. It and the window's
        // visibility are put back at the end, because the later tests and cleanup need them.
        Fncts::AinitProg = started;
        m_app->Settings.AutoActivWin = option;
        // Deactivating first sets AppIsFront to false, so that Event_Activated performs a real
        // switch back to the front.
        m_app->Event_Deactivated();
        QVERIFY(!m_app->AppIsFront);
        m_app->Event_Activated();
        QVERIFY(m_app->AppIsFront);
        QCOMPARE(w().isVisible(), visible);
        Fncts::AinitProg = true;
        w().show();
    }
};

QM_TEST_MAIN(TestCpteMess)
#include "tst_cptemess.moc"
