#include "support/TestSupport.h"

#include "FilterFixture.h"
#include "filter/ListOps.h"
#include "platform/Dialogs.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QTimer>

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
    QStringList internes;
    bool countShown = false;
    QList<int> refreshedAccounts;
    bool drapMenuDuringEnable = true;
    void RefreshPtitRond() override { ++refreshes; }
    void EnableMenuBoutons() override {
        ++enables;
        if (enables == 1) drapMenuDuringEnable = Fncts::DrapMenu;
    }
    void SetPurgeEnabled(bool on) override { purgeEnabled = on; }
    void AfficherNbSpam(int spam, int inconnus, int connus) override {
        spamLabel = Localisation::LabelNbSpam(spam);
        spamHelp = Localisation::AideNbSpam(inconnus, connus);
    }
    void MessageInterne(const QString& t) override { internes.append(t); }
    bool CountWindowsShown() const override { return countShown; }
    void RefreshCpteMess(int account, int) override { refreshedAccounts.append(account); }
};

// The order of what a click asks of the windows, with the dot as the window finds it when told to draw it.
struct Journal : InterfaceHooks {
    const MainState* state = nullptr;
    QStringList calls;
    void SourceChanged() override { calls.append(QStringLiteral("source")); }
    void RefreshPtitRond() override { calls.append(QStringLiteral("dot ") + TexteVerdict(state->PtitRond)); }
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
        QTest::addColumn<Marque>("marque");
        QTest::addColumn<QString>("decision");
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("expected");
        const QStringList all{"spam", "inco", "connu"};
        for (const QString& d : all)
            for (const QString& t : all) {
                const auto row = [&](const char* name, Marque marque, const QString& expected) {
                    QTest::addRow("%s %s/%s", name, qPrintable(d), qPrintable(t))
                        << marque << d << t << expected;
                };
                row("spam", Marque::Spam, "spam");
                row("connu", Marque::Connu, t == "connu" ? "connu" : "inco");
                row("vrif", Marque::Vrif, t);
                row("insp", Marque::Insp, t == "connu" ? "connu" : "spam");
                row("inco", Marque::Inco, d == "spam" ? (t == "connu" ? "connu" : "inco") : "spam");
            }
    }
    void transitions() {
        QFETCH(Marque, marque);
        QFETCH(QString, decision);
        QFETCH(QString, test);
        QFETCH(QString, expected);
        MainState state;
        test::addAccount(state);
        test::setRows(state, {decision}, {test});
        RevertMessages(state, 0, marque);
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
        RevertMessages(state, kLignesChoisies, Marque::Spam);
        QCOMPARE(test::column(state, ColDecision), (QStringList{"connu", "connu", "spam"}));
        QVERIFY(state.TxtAreaSource.isEmpty());
        QCOMPARE(state.PtitRond, Verdict::Inco);
        QCOMPARE(hooks.purgeEnabled, 1);
        QCOMPARE(state.NbSpam(), 1);

        // One selected row: the dot takes its new decision and the pane keeps its text.
        state.TxtAreaSource = QStringLiteral("shown");
        state.Liste.setSelected(1, true);
        RevertMessages(state, kLignesChoisies, Marque::Spam);
        QCOMPARE(test::column(state, ColDecision), (QStringList{"connu", "spam", "spam"}));
        QCOMPARE(state.PtitRond, Verdict::Spam);
        QCOMPARE(state.TxtAreaSource, QStringLiteral("shown"));

        // Two selected rows: the pane empties and the dot greys.
        state.Liste.setSelected(0, true);
        RevertMessages(state, kLignesChoisies, Marque::Connu);
        QCOMPARE(test::column(state, ColDecision), (QStringList{"connu", "inco", "spam"}));
        QVERIFY(state.TxtAreaSource.isEmpty());
        QCOMPARE(state.PtitRond, Verdict::Inco);

        // Marking the last spam row off disables the purge.
        RevertMessages(state, 2, Marque::Connu);
        QCOMPARE(state.NbSpam(), 0);
        QCOMPARE(hooks.purgeEnabled, 0);
        // A single row given while others are selected: it changes, and the mismatch is told.
        QCOMPARE(hooks.internes.size(), 2);
        QVERIFY(hooks.internes[0].startsWith(QStringLiteral("Error ! Please contact the authors.\n")));
        QVERIFY(hooks.internes[0].contains(QStringLiteral("RevertMessages, should be equal")));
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
            state.Liste.setDecision(r, Verdict::Connu);
            state.Liste.setTest(r, Verdict::Connu);
        }
        SetMotsBloquer(state, {"viagra"});
        state.Liste.setSelected(0, true);
        state.Liste.setSelected(1, true);
        VerifierMessages(state, false);
        QCOMPARE(test::column(state, ColTest), (QStringList{"spam", "spam", "inco"}));
        QCOMPARE(test::column(state, ColDecision), (QStringList{"connu", "spam", "connu"}));
        QCOMPARE(state.Liste.selectedRows(), QList<int>{1});
        QCOMPARE(state.PtitRond, Verdict::Spam);
        QVERIFY(!state.TxtAreaSource.isEmpty());
        QVERIFY(!hooks.drapMenuDuringEnable);
        QVERIFY(Fncts::DrapMenu);
        QCOMPARE(hooks.enables, 2);
        QCOMPARE(state.NbSpam(), 1);
        QCOMPARE(state.NbConnu(), 2);

        // No row selected: no decision changes, pane empty, dot grey.
        state.Liste.setSelected(1, false);
        SetMotsBloquer(state, {});
        VerifierMessages(state, false);
        QCOMPARE(test::column(state, ColTest), (QStringList{"inco", "inco", "inco"}));
        QCOMPARE(test::column(state, ColDecision), (QStringList{"connu", "spam", "connu"}));
        QVERIFY(state.TxtAreaSource.isEmpty());
        QCOMPARE(state.PtitRond, Verdict::Inco);
    }

    // The verdicts of a re-test, word change after word change on the same list: every part of the
    // summary is read (labels, date, sender, subject, Cc, attachments) and then the body, plain or HTML.
    void retestVerdictsAfterEachWordChange() {
        MainState state;
        test::addAccount(state);
        Message cheap;
        cheap.subject = QStringLiteral("Cheap VIAGRA");
        cheap.plain = QStringLiteral("Buy now.");
        Message html;
        html.plain.clear();
        html.html = QStringLiteral("<p>Casino Royale</p>");
        Message withCc;
        withCc.cc = QStringLiteral("friend@club.org");
        withCc.plain = QStringLiteral("See you.");
        Message attached;
        attached.attachments = QStringList{"facture.pdf"};
        attached.plain = QStringLiteral("Ci-joint.");
        Message accents;
        accents.from = QStringLiteral("news@letter.fr");
        accents.plain = QStringLiteral("ÉCRIVEZ-NOUS");
        Message list;
        list.to = QStringLiteral("list@example.org");
        list.plain = QStringLiteral("Weekly digest");
        for (const Message& m : {cheap, html, withCc, attached, accents, Message{}, list})
            test::addMessage(state, m);

        struct Step {
            const char* name;
            QStringList block;
            QStringList pass;
            bool verifDest;
            QStringList expected;
        };
        const QList<Step> steps{
            {"subject and HTML body",
             {"viagra", "casino"},
             {},
             false,
             {"spam", "spam", "inco", "inco", "inco", "inco", "inco"}},
            {"a let-pass word wins",
             {"viagra", "club"},
             {"cheap"},
             false,
             {"connu", "inco", "spam", "inco", "inco", "inco", "inco"}},
            {"attachment names",
             {"facture.pdf"},
             {},
             false,
             {"inco", "inco", "inco", "spam", "inco", "inco", "inco"}},
            {"accented capitals",
             {"écrivez"},
             {},
             false,
             {"inco", "inco", "inco", "inco", "spam", "inco", "inco"}},
            {"a label of every summary",
             {"octets"},
             {"news@"},
             false,
             {"spam", "spam", "spam", "spam", "connu", "spam", "spam"}},
            {"no attachment reads Aucune",
             {"aucune"},
             {},
             false,
             {"spam", "spam", "spam", "inco", "spam", "spam", "spam"}},
            {"a Cc line only with a Cc",
             {"cc :"},
             {},
             false,
             {"inco", "inco", "spam", "inco", "inco", "inco", "inco"}},
            {"the date line", {"2026"}, {}, false, {"spam", "spam", "spam", "spam", "spam", "spam", "spam"}},
            {"the body after an empty line",
             {"aucune\n\na short"},
             {},
             false,
             {"inco", "inco", "inco", "inco", "inco", "spam", "inco"}},
            {"recipient check", {}, {}, true, {"inco", "inco", "inco", "inco", "inco", "inco", "spam"}},
            {"lists emptied", {}, {}, false, {"inco", "inco", "inco", "inco", "inco", "inco", "inco"}},
        };
        for (const Step& step : steps) {
            SetMotsBloquer(state, step.block);
            SetMotsPasser(state, step.pass);
            VerifierMessages(state, step.verifDest);
            QVERIFY2(
                test::column(state, ColTest) == step.expected,
                qPrintable(QStringLiteral("%1: %2").arg(step.name, test::column(state, ColTest).join(' '))));
        }
    }

    // A list longer than one turn of the event loop: every row tested, the interface busy throughout
    // (a timer that fires meanwhile finds it busy) and as it was afterwards.
    void longRetestLetsTheInterfaceBreathe() {
        MainState state;
        test::addAccount(state);
        for (int i = 0; i < 1000; ++i) {
            Message m;
            m.plain = i % 2 ? QStringLiteral("viagra") : QStringLiteral("hello");
            test::addMessage(state, m);
        }
        SetMotsBloquer(state, {"viagra"});
        int ticks = 0;
        bool busyAtEveryTick = true;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            busyAtEveryTick = busyAtEveryTick && !Fncts::DrapMenu;
        });
        timer.start();
        VerifierMessages(state, false);
        timer.stop();
        QVERIFY(ticks > 0);
        QVERIFY(busyAtEveryTick);
        QVERIFY(Fncts::DrapMenu);
        QCOMPARE(state.Liste.count(Verdict::Inco), 1000); // decisions stay; nothing was shown
        int spam = 0;
        for (int r = 0; r < 1000; ++r)
            spam += state.Liste.record(r)->Test == Verdict::Spam;
        QCOMPARE(spam, 500);

        // Busy when it starts: still busy when it ends.
        Fncts::DrapMenu = false;
        VerifierMessages(state, false);
        QVERIFY(!Fncts::DrapMenu);
        Fncts::DrapMenu = true;
    }

    // Word lists set again to equal copies (a load, an undo) are compared once with those the matcher was
    // built from, then shared with them: no word-by-word compare for every message re-tested, and one copy
    // of each list in memory. (The re-test's speed is measured in bench_spamtest.)
    void retestWithEqualCopiesOfTheLists() {
        MainState state;
        test::addAccount(state);
        QStringList block;
        QStringList pass;
        for (int i = 0; i < 20000; ++i) {
            block << QStringLiteral("block%1").arg(i);
            pass << QStringLiteral("pass%1").arg(i);
        }
        for (int i = 0; i < 400; ++i)
            test::addMessage(state, Message{});
        SetMotsBloquer(state, block);
        SetMotsPasser(state, pass);
        VerifierMessages(state, false); // builds the matcher
        SetMotsBloquer(state, QStringList(block.cbegin(), block.cend()));
        SetMotsPasser(state, QStringList(pass.cbegin(), pass.cend()));
        QVERIFY(state.MotsBloquer.constData() != block.constData());
        QVERIFY(state.MotsBloquer.isDetached() && state.MotsPasser.isDetached());
        VerifierMessages(state, false);
        QVERIFY(!state.MotsBloquer.isDetached());
        QVERIFY(!state.MotsPasser.isDetached());
    }

    void counters() {
        MainState state;
        Hooks hooks;
        state.Hooks = &hooks;
        test::addAccount(state);
        test::addAccount(state);
        // Empty list, nothing counted.
        CompterMessages(state, true);
        QCOMPARE(state.NbTousMess(), 0);
        QCOMPARE(hooks.spamLabel, QStringLiteral("0 spam(s)"));
        QCOMPARE(hooks.spamHelp, QStringLiteral("? : 0\n• : 0"));
        QVERIFY(hooks.internes.isEmpty());

        // Three rows "spam", "connu", "spam" counted from their decisions.
        test::setRows(state, {"spam", "connu", "spam"}, {});
        state.Comptes.setMessageCount(0, 2);
        state.Comptes.setMessageCount(1, 1);
        CompterMessages(state, true);
        QVERIFY(hooks.internes.isEmpty());
        QCOMPARE(state.NbTousMess(), 3);
        QCOMPARE(state.NbSpam(), 2);
        QCOMPARE(state.NbConnu(), 1);
        QCOMPARE(hooks.spamLabel, QStringLiteral("2 spam(s)"));
        QCOMPARE(hooks.spamHelp, QStringLiteral("? : 0\n• : 1"));

        // A count against the accounts' sum: told, and counting goes on.
        state.Comptes.setMessageCount(1, 3);
        CompterMessages(state, true);
        QCOMPARE(hooks.internes,
                 QStringList{"Error ! Please contact the authors.\nCompterMessages\nNbTousMess = 3\n"
                             "TampNbre = 5"});
        QCOMPARE(state.NbSpam(), 2);
        QCOMPARE(state.NbTousMess(), 3);

        // Without windows the report goes to the plain message box.
        state.Hooks = nullptr;
        CompterMessages(state, false);
        QCOMPARE(plainBoxes().size(), 1);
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
        QCOMPARE(hooks.internes,
                 QStringList{"Error ! Please contact the authors.\nCompterMessages\nNbTotalMess = 5\n"
                             "ListBoxMessages.RowCount = 0"});
        QCOMPARE(state.NbTousMess(), 0);
        QCOMPARE(state.NbTsMessMem, 0);
        QCOMPARE(state.Comptes[0].NbMessage, -1);
        QCOMPARE(hooks.refreshedAccounts, (QList<int>{0, 1}));
    }

    // A click off the rows: the pane empties, no row stays selected, the dot greys and is drawn last.
    void clickOffTheRows_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("empty list") << 0 << QList<int>{};
        QTest::newRow("rows selected") << 3 << QList<int>{0, 2};
    }
    void clickOffTheRows() {
        QFETCH(int, rows);
        QFETCH(QList<int>, selected);
        MainState state;
        Journal journal;
        journal.state = &state;
        state.Hooks = &journal;
        test::addAccount(state);
        for (int i = 0; i < rows; ++i)
            test::addMessage(state, Message{});
        for (const int r : selected)
            state.Liste.setSelected(r, true);
        state.TxtAreaSource = QStringLiteral("shown");
        state.SourceMarks = {{0, 5, MainState::Mark::Genre::Bloquer}};
        state.SourceCurseur = 4;
        state.PtitRond = Verdict::Spam;
        ClicMessage(state, -1, Vue::Resume, true);
        QVERIFY(state.TxtAreaSource.isEmpty());
        QVERIFY(state.SourceMarks.isEmpty());
        QCOMPARE(state.SourceCurseur, qsizetype(0));
        QVERIFY(state.Liste.selectedRows().isEmpty());
        QCOMPARE(state.PtitRond, Verdict::Inco);
        QCOMPARE(journal.calls, (QStringList{"source", "dot inco"}));
    }

    // A click on a row shows it in the view asked, and the dot takes the row's decision, which the user
    // may have set by hand: neither its last test nor the verdict worked out for the display.
    void clickOnARow_data() {
        QTest::addColumn<QString>("decision");
        QTest::addColumn<QString>("test");
        QTest::addColumn<QStringList>("pass");
        QTest::newRow("known by hand, tested spam, now unknown") << "connu"
                                                                 << "spam" << QStringList{};
        QTest::newRow("spam by hand, tested known, now unknown") << "spam"
                                                                 << "connu" << QStringList{};
        QTest::newRow("unknown by hand, tested spam, now known") << "inco"
                                                                 << "spam" << QStringList{"hello"};
    }
    void clickOnARow() {
        QFETCH(QString, decision);
        QFETCH(QString, test);
        QFETCH(QStringList, pass);
        MainState state;
        Journal journal;
        journal.state = &state;
        state.Hooks = &journal;
        test::addAccount(state);
        test::addMessage(state, Message{});
        Message m;
        m.raw = "From: x\r\n\r\nsource text";
        const int row = test::addMessage(state, m);
        state.Liste.setDecision(row, VerdictDeTexte(decision).value());
        state.Liste.setTest(row, VerdictDeTexte(test).value());
        SetMotsPasser(state, pass);
        ClicMessage(state, row, VueDeTouches(true, false), false);
        QCOMPARE(state.TxtAreaSource, QStringLiteral("From: x\n\nsource text"));
        QCOMPARE(state.PtitRond, VerdictDeTexte(decision).value());
        QCOMPARE(journal.calls, (QStringList{"source", "dot " + decision}));
        // A click changes no verdict.
        QCOMPARE(state.Liste.cell(row, ColDecision), decision);
        QCOMPARE(state.Liste.cell(row, ColTest), test);
    }

    // A row outside the list: nothing shown, the dot as it was, drawn again.
    void clickOutsideTheList_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("past the end") << 2;
        QTest::newRow("negative, not -1") << -2;
    }
    void clickOutsideTheList() {
        QFETCH(int, row);
        MainState state;
        Journal journal;
        journal.state = &state;
        state.Hooks = &journal;
        test::addAccount(state);
        test::setRows(state, {"connu", "inco"}, {});
        state.Liste.setSelected(1, true);
        state.TxtAreaSource = QStringLiteral("shown");
        state.PtitRond = Verdict::Spam;
        ClicMessage(state, row, Vue::Resume, true);
        QCOMPARE(state.TxtAreaSource, QStringLiteral("shown"));
        QCOMPARE(state.PtitRond, Verdict::Spam);
        QCOMPARE(state.Liste.selectedRows(), QList<int>{1});
        QCOMPARE(journal.calls, QStringList{"dot spam"});
    }

    void reset() {
        MainState state;
        test::addAccount(state);
        test::setRows(state, {"spam"}, {"spam"});
        state.Comptes.setMessageCount(0, 4);
        state.NbTsMessMem = 7;
        state.PtitRond = Verdict::Spam;
        state.TxtAreaSource = "x";
        state.TrierListe(ColObjet, false);
        ResetListe(state, false);
        QCOMPARE(state.NbTsMessMem, 7);
        QCOMPARE(state.Liste.rowCount(), 0);
        QCOMPARE(state.NbTousMess(), 0);
        QCOMPARE(state.Comptes[0].NbMessage, -1);
        QCOMPARE(state.PtitRond, Verdict::Inco);
        QVERIFY(state.TxtAreaSource.isEmpty());
        QCOMPARE(state.ListSortCol, int(ColNo));
        QVERIFY(state.ListSortAsc);
        ResetListe(state, true);
        QCOMPARE(state.NbTsMessMem, 0);
        // Numbering starts again.
        test::addMessage(state, Message{});
        QCOMPARE(state.Liste.record(0)->No, 1);
    }
};

QM_TEST_MAIN(TestListOps)
#include "tst_listops.moc"
