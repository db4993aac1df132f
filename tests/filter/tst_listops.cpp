#include "support/TestSupport.h"

#include "FilterFixture.h"
#include "filter/ListOps.h"
#include "platform/Dialogs.h"
#include "util/fncts_state.h"

using namespace qm;
using namespace qm::filter;
using test::Message;

namespace {

// Records what the operations ask of the windows.
struct Hooks : InterfaceHooks {
    int refreshes = 0;
    int enables = 0;
    int purgeEnabled = -1;
    QString spamLabel;
    QString spamHelp;
    bool fetchRunning = false;
    int pauses = 0;
    bool countShown = false;
    QList<int> refreshedAccounts;
    bool drapMenuDuringEnable = true;
    void RefreshPtitRond() override { ++refreshes; }
    void EnableMenuBoutons() override {
        ++enables;
        if (enables == 1) drapMenuDuringEnable = Fncts::DrapMenu;
    }
    void SetPurgeEnabled(bool on) override { purgeEnabled = on; }
    void SetSpamLabel(const QString& t) override { spamLabel = t; }
    void SetSpamLabelHelpTag(const QString& t) override { spamHelp = t; }
    bool FetchWorkerRunning() const override { return fetchRunning; }
    void PauseFetchWorker() override { ++pauses; }
    bool CountWindowsShown() const override { return countShown; }
    void RefreshCpteMess(int account, int) override { refreshedAccounts.append(account); }
};

QStringList plainBoxes() {
    QStringList out;
    for (const platform::Dialogs::Record& r : platform::Dialogs::takeRecords())
        out.append(r.text);
    return out;
}

} // namespace

class TestListOps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        plainBoxes();
        Fncts::DrapMenu = true;
    }

    // The full transition table of the user's own verdicts.
    void transitions_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("decision");
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("expected");
        const QStringList all{"spam", "inco", "connu"};
        for (const QString& d : all)
            for (const QString& t : all) {
                const auto row = [&](const char* code, const QString& expected) {
                    QTest::addRow("%s %s/%s", code, qPrintable(d), qPrintable(t))
                        << code << d << t << expected;
                };
                row("spam", "spam");
                row("connu", t == "connu" ? "connu" : "inco");
                row("vrif", t);
                row("insp", t == "connu" ? "connu" : "spam");
                row("inco", d == "spam" ? (t == "connu" ? "connu" : "inco") : "spam");
            }
    }
    void transitions() {
        QFETCH(QString, code);
        QFETCH(QString, decision);
        QFETCH(QString, test);
        QFETCH(QString, expected);
        MainState state;
        test::addAccount(state);
        test::setRows(state, {decision}, {test});
        RevertMessages(state, 0, code);
        QCOMPARE(state.Liste.cell(0, ColDecision), expected);
        QCOMPARE(state.Liste.cell(0, ColTest), test); // never written
    }

    void revertSelectionAndEffects() {
        MainState state;
        Hooks hooks;
        state.Hooks = &hooks;
        test::addAccount(state);
        test::setRows(state, {"connu", "connu", "spam"}, {"connu", "inco", "spam"});
        state.TxtAreaSource = QStringLiteral("shown");

        // -2 with no row selected: nothing changes, the pane empties, the dot greys, counts follow.
        RevertMessages(state, -2, "spam");
        QCOMPARE(test::column(state, ColDecision), (QStringList{"connu", "connu", "spam"}));
        QVERIFY(state.TxtAreaSource.isEmpty());
        QCOMPARE(state.PtitRond, 1);
        QCOMPARE(hooks.purgeEnabled, 1);
        QCOMPARE(state.NbSpam, 1);

        // One selected row: the dot takes its new decision and the pane keeps its text.
        state.TxtAreaSource = QStringLiteral("shown");
        state.Liste.setSelected(1, true);
        RevertMessages(state, -2, "spam");
        QCOMPARE(test::column(state, ColDecision), (QStringList{"connu", "spam", "spam"}));
        QCOMPARE(state.PtitRond, 0);
        QCOMPARE(state.TxtAreaSource, QStringLiteral("shown"));

        // Two selected rows: the pane empties and the dot greys.
        state.Liste.setSelected(0, true);
        RevertMessages(state, -2, "connu");
        QCOMPARE(test::column(state, ColDecision), (QStringList{"connu", "inco", "spam"}));
        QVERIFY(state.TxtAreaSource.isEmpty());
        QCOMPARE(state.PtitRond, 1);

        // Marking the last spam row off disables the purge.
        RevertMessages(state, 2, "connu");
        QCOMPARE(state.NbSpam, 0);
        QCOMPARE(hooks.purgeEnabled, 0);
        // A single row given while others are selected: it changes, and the mismatch is told.
        const QStringList told = plainBoxes();
        QCOMPARE(told.size(), 2);
        QVERIFY(told[0].contains(QStringLiteral("RevertMessages, should be equal")));
    }

    void revertErrors() {
        MainState state;
        test::addAccount(state);
        test::setRows(state, {"inco", "inco"}, {"spam", "bad"});
        RevertMessages(state, -1, "vrif");
        QCOMPARE(test::column(state, ColDecision), (QStringList{"spam", "inco"}));
        QCOMPARE(plainBoxes(),
                 QStringList{"Error !\nPlease contact the authors.\n\nRevertMessages Cell(nNbre, 11) = bad"});
        RevertMessages(state, -1, "nope");
        QCOMPARE(plainBoxes(),
                 QStringList{"Error !\nPlease contact the authors.\n\nRevertMessages Ftm = nope"});
        QCOMPARE(test::column(state, ColDecision), (QStringList{"spam", "inco"}));
    }

    // Re-test: every test result renewed, only the shown row's decision follows; the interface is
    // busy while it runs and idle after.
    void retest() {
        MainState state;
        Hooks hooks;
        state.Hooks = &hooks;
        test::addAccount(state);
        Message viagra;
        viagra.plain = QStringLiteral("viagra");
        test::addMessage(state, viagra);
        test::addMessage(state, viagra);
        test::addMessage(state, Message{});
        for (int r = 0; r < 3; ++r) {
            state.Liste.setCell(r, ColDecision, "connu");
            state.Liste.setCell(r, ColTest, "connu");
        }
        SetMotsBloquer(state, {"viagra"});
        state.Liste.setSelected(0, true);
        state.Liste.setSelected(1, true);
        VerifierMessages(state, false);
        QCOMPARE(test::column(state, ColTest), (QStringList{"spam", "spam", "inco"}));
        QCOMPARE(test::column(state, ColDecision), (QStringList{"connu", "spam", "connu"}));
        QCOMPARE(state.Liste.selectedRows(), QList<int>{1});
        QCOMPARE(state.PtitRond, 0);
        QVERIFY(!state.TxtAreaSource.isEmpty());
        QVERIFY(!hooks.drapMenuDuringEnable);
        QVERIFY(Fncts::DrapMenu);
        QCOMPARE(hooks.enables, 2);
        QCOMPARE(state.NbSpam, 1);
        QCOMPARE(state.NbConnu, 2);

        // No row selected: no decision changes, pane empty, dot grey.
        state.Liste.setSelected(1, false);
        SetMotsBloquer(state, {});
        VerifierMessages(state, false);
        QCOMPARE(test::column(state, ColTest), (QStringList{"inco", "inco", "inco"}));
        QCOMPARE(test::column(state, ColDecision), (QStringList{"connu", "spam", "connu"}));
        QVERIFY(state.TxtAreaSource.isEmpty());
        QCOMPARE(state.PtitRond, 1);
    }

    // A row the test cannot read is told about and the interface is idle again afterwards.
    void retestWithABrokenRow() {
        MainState state;
        test::addAccount(state);
        test::addMessage(state, Message{});
        state.Liste.setCell(0, ColNo, "99");
        state.Liste.setCell(0, ColDecision, "inco");
        state.Liste.setSelected(0, true);
        VerifierMessages(state, false);
        const QStringList told = plainBoxes();
        QCOMPARE(told.size(), 2);
        QVERIFY(told[0].endsWith(QStringLiteral("VerifierMessages Which case ? spam or connu or inconnu ?")));
        QVERIFY(told[1].contains(QStringLiteral("r_lignSel = -1")));
        QVERIFY(Fncts::DrapMenu);
    }

    void counters() {
        MainState state;
        Hooks hooks;
        state.Hooks = &hooks;
        test::addAccount(state);
        test::addAccount(state);
        // Empty list, nothing counted.
        CompterMessages(state, true);
        QCOMPARE(state.NbTousMess, 0);
        QCOMPARE(hooks.spamLabel, QStringLiteral("0 spam(s)"));
        QCOMPARE(hooks.spamHelp, QStringLiteral("? : 0\n• : 0"));
        QVERIFY(plainBoxes().isEmpty());

        // Three rows "spam", "connu", "spam" counted from their decisions.
        test::setRows(state, {"spam", "connu", "spam"}, {});
        state.NbTousMess = 0;
        state.Comptes.setMessageCount(0, 2);
        state.Comptes.setMessageCount(1, 1);
        plainBoxes();
        CompterMessages(state, true);
        QCOMPARE(state.NbTousMess, 3);
        QCOMPARE(state.NbSpam, 2);
        QCOMPARE(state.NbConnu, 1);
        QCOMPARE(hooks.spamLabel, QStringLiteral("2 spam(s)"));
        QCOMPARE(hooks.spamHelp, QStringLiteral("? : 0\n• : 1"));

        // A count against the accounts' sum: told, and counting goes on.
        state.Comptes.setMessageCount(1, 3);
        CompterMessages(state, true);
        QCOMPARE(plainBoxes(),
                 QStringList{"Error ! Please contact the authors.\nCompterMessages\nNbTousMess = 3\n"
                             "TampNbre = 5"});
        QCOMPARE(state.NbSpam, 2);

        // An empty decision: one beep, told, left out.
        state.Comptes.setMessageCount(1, 1);
        state.Liste.setCell(1, ColDecision, QString());
        CompterMessages(state, true);
        QCOMPARE(plainBoxes(),
                 QStringList{"Error ! Please contact the authors.\nCompterMessages\nWhich case ? =  ≠ "
                             "spam or connu or inco ?"});
        QCOMPARE(state.NbSpam + state.NbInconnu + state.NbConnu, 2);
    }

    void countersAgainstTheList() {
        MainState state;
        Hooks hooks;
        hooks.countShown = true;
        state.Hooks = &hooks;
        test::addAccount(state);
        test::addAccount(state);
        state.Comptes.setMessageCount(0, 2);
        state.Comptes.setMessageCount(1, 3);
        state.NbTsMessMem = 9;
        CompterMessages(state, true);
        test::expectBeeps(3);
        QCOMPARE(plainBoxes(),
                 QStringList{"Error ! Please contact the authors.\nCompterMessages\nNbTotalMess = 5\n"
                             "ListBoxMessages.RowCount = 0"});
        QCOMPARE(state.NbTousMess, 0);
        QCOMPARE(state.NbTsMessMem, 0);
        QCOMPARE(state.Comptes[0].NbMessage, -1);
        QCOMPARE(hooks.refreshedAccounts, (QList<int>{0, 1}));
    }

    // While the fetch worker runs, every update is queued in order and the worker paused.
    void updatesQueuedWhileFetching() {
        MainState state;
        Hooks hooks;
        hooks.fetchRunning = true;
        state.Hooks = &hooks;
        test::addAccount(state);
        test::setRows(state, {"spam"}, {});
        state.NbTousMess = 0;
        state.Comptes.setMessageCount(0, 1);
        CompterMessages(state, true);
        CompterMessages(state, true);
        QVERIFY(hooks.spamLabel.isEmpty());
        QCOMPARE(hooks.pauses, 4);
        QList<int> codes;
        while (const std::optional<MainThreadRequest> r = state.TakeRequest()) {
            codes.append(r->ThrNo);
            PerformCounterRequest(state, r->ThrNo, r->ThrText);
        }
        QCOMPARE(codes, (QList<int>{kReqSpamLabel, kReqSpamLabelHelp, kReqSpamLabel, kReqSpamLabelHelp}));
        QCOMPARE(hooks.spamLabel, QStringLiteral("1 spam(s)"));
    }

    void reset() {
        MainState state;
        test::addAccount(state);
        test::setRows(state, {"spam"}, {"spam"});
        state.Comptes.setMessageCount(0, 4);
        state.NbTsMessMem = 7;
        state.NoMessage = 1;
        state.PtitRond = 0;
        state.TxtAreaSource = "x";
        state.TrierListe(ColObjet, false);
        ResetListe(state, false);
        QCOMPARE(state.NbTsMessMem, 7);
        QCOMPARE(state.Liste.rowCount(), 0);
        QCOMPARE(state.NbTousMess, 0);
        QCOMPARE(state.NoMessage, 0);
        QCOMPARE(state.Comptes[0].NbMessage, -1);
        QCOMPARE(state.PtitRond, 1);
        QVERIFY(state.TxtAreaSource.isEmpty());
        QCOMPARE(state.ListSortCol, int(ColNo));
        QVERIFY(state.ListSortAsc);
        ResetListe(state, true);
        QCOMPARE(state.NbTsMessMem, 0);
    }
};

QM_TEST_MAIN(TestListOps)
#include "tst_listops.moc"
