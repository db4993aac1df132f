// Start-up in its fixed order, a clean quit, and the small utilities of the application object.
#include "app/App.h"
#include "app/InstalledResources.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "fetch/TabDecHor.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "store/MainState.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_state.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace qm;

namespace {

// A short silent 16-bit mono PCM WAV.
QByteArray Wav() {
    // 800 samples at 8000 Hz give a tenth of a second of sound.
    const quint32 samples = 800;
    QByteArray d;
    auto u32 = [&d](quint32 v) { d.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&d](quint16 v) { d.append(reinterpret_cast<const char*>(&v), 2); };
    d += "RIFF";
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 8 + 16 for the fmt
    // chunk and 8 for the data header, plus 800 × 2 = 1600 data bytes, so 1636.
    u32(36 + samples * 2);
    d += "WAVEfmt ";
    // The fmt chunk holds, in order: its 16-byte length, format 1 (PCM), one channel, 8000 Hz, a
    // byte rate of 8000 × 2 = 16000, a block of 2 bytes and 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    d += "data";
    u32(samples * 2);
    // All-zero samples make the sound silent.
    d += QByteArray(int(samples * 2), '\0');
    return d;
}

} // namespace

// Every test shares the scratch folders under m_home, which live as long as the test object;
// openingBuildsTheTable switches to folders of its own.
class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    // The scratch folders are set up before any start-up runs, so no test reads or writes the real
    // preferences.
    void initTestCase() { test::useScratchFolders(m_home.path()); }

    // Each step finds what the earlier ones built; the program then quits with code 0.
    void stepsRunInOrderAndTheQuitIsClean() {
        QStringList steps;
        QStringList faults;
        // The observer is called as each start-up step runs, so each check sees the state that the
        // earlier steps left behind.
        Demarrage::SetObservateur([&](const QString& step) {
            steps << step;
            if (step == QLatin1String("App") && !MenuBar1::exists()) faults << "no bar with the application";
            if (step == QLatin1String("MenuHandlers") && !App::exists()) faults << "handlers without App";
            if (step == QLatin1String("CreerTabCodes") && Fncts::DefAppEncod != "UTF-8")
                faults << "table read before the file encoding";
            if (step == QLatin1String("WinMain.Event_Opening")) {
                const App& app = App::instance();
                if (app.EncodFich.size() != decode::kNbEncodages) faults << "encodings not built once";
                if (app.Codes.rowCount() == 0) faults << "no code table";
                if (app.DefMailEncod != "UTF-16") faults << "mail encoding";
            }
        });
        std::unique_ptr<App> app = Demarrer();
        // The observer captures steps and faults by reference; clearing it keeps later start-ups
        // from writing into locals that have gone out of scope.
        Demarrage::SetObservateur({});
        // The whole sequence is compared, so a step that is added, dropped or moved fails here.
        QCOMPARE(steps, (QStringList{"InitModule", "TraductionQt", "FileTypes", "App", "MenuHandlers",
                                     "DefAppEncod", "DefMailEncod", "CreerEncodTab", "CreerTabCodes",
                                     "WinMain.Event_Opening", "WinMain"}));
        QCOMPARE(faults, QStringList{});
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("3.2.3"));
        WinMain& w = WinMain::instance();
        // Visibility and the dialog count are only checked once start-up has finished.
        QVERIFY(test::waitForStartupEnd());
        QVERIFY(w.isVisible());
        // A first run: the notice on the purge button is its one dialog.
        const QList<platform::Dialogs::Record> notice = platform::Dialogs::takeRecords();
        QCOMPARE(notice.size(), 1);
        QVERIFY(notice[0].message.message.contains(Localisation::Btn_Purger_HT()));
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(Fncts::AinitProg);
        QCOMPARE(app->FenetrFront.data(), &w);
        // Start-up ends idle: the commands are there to be used.
        QVERIFY(MenuBar1::Fich_Relever()->isEnabled());
        QVERIFY(w.PushButtRelever->isEnabled());

        // The zero-delay timer runs only once exec() has started the event loop, so the window is
        // closed from inside the loop.
        QTimer::singleShot(0, &w, [&w] { w.close(); });
        QCOMPARE(QCoreApplication::exec(), 0);
        // DrapOkQuit being set shows the quit went through the program's own path and not just the
        // loop's exit.
        QVERIFY(app->DrapOkQuit);
        Terminer(app);
        // Terminer tears the main window down; no instance is left for the next test's start-up.
        QVERIFY(!WinMain::exists());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // Missing sounds and sounds present alike: start-up completes; the volume reaches the six that follow it.
    void soundsNeverStopStartUp_data() {
        QTest::addColumn<bool>("withSounds");
        QTest::newRow("no sound files") << false;
        QTest::newRow("sound files") << true;
    }
    void soundsNeverStopStartUp() {
        QFETCH(bool, withSounds);
        QTemporaryDir sounds;
        if (withSounds) {
            for (const char* name :
                 {"Bop", "Msg", "Glass_t", "TuutTuut", "Whit", "Zoum", "Mail_Sent_t", "ErreurDG"}) {
                QFile f(sounds.filePath(QLatin1String(name) + ".wav"));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(Wav());
            }
        }
        // Resources are read from the temporary folder, which stays empty in the row without
        // sounds; the call without a path at the end restores the default.
        Ressources::ResetForTests(sounds.path());
        std::unique_ptr<App> app = Demarrer();
        QVERIFY(test::waitForStartupEnd());
        QVERIFY(Fncts::DrapMenu);
        if (withSounds) {
            QVERIFY(Ressources::Bop());
            app->Settings.VolSon = 17;
            // The volume of Mail_Sent_t is noted before DefVolSon, to show it does not change.
            const int mailSent = Ressources::Mail_Sent_t()->volume();
            app->DefVolSon();
            for (const auto& s : {Ressources::Bop(), Ressources::Glass_t(), Ressources::Msg(),
                                  Ressources::Zoum(), Ressources::Whit(), Ressources::TuutTuut()})
                QCOMPARE(s->volume(), 17);
            QCOMPARE(Ressources::Mail_Sent_t()->volume(), mailSent);
            // ErreurDG is compared with Mail_Sent_t's old volume: neither follows VolSon.
            QCOMPARE(Ressources::ErreurDG()->volume(), mailSent);
        }
        QTimer::singleShot(0, &WinMain::instance(), [] { WinMain::instance().close(); });
        QCOMPARE(QCoreApplication::exec(), 0);
        Terminer(app);
        Ressources::ResetForTests();
    }

    // --- SelLignListe ---

    void selLignListe_data() {
        // Each row gives the selected rows, a direction (-1 up, 1 down, 0 none), the index of the
        // last row, the expected row, and whether an error is reported.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("report");
        QTest::newRow("top, up") << QList<int>{0} << -1 << 9 << 0 << false;
        QTest::newRow("bottom, down") << QList<int>{9} << 1 << 9 << 9 << false;
        QTest::newRow("middle, down") << QList<int>{5} << 1 << 9 << 6 << false;
        QTest::newRow("middle, up") << QList<int>{5} << -1 << 9 << 4 << false;
        // With rows 2 and 7 selected, moving up returns the first selected row (2) and moving down
        // returns the last (7); at the ends the result stays clamped, as with 0 up or 9 down.
        QTest::newRow("two, up") << QList<int>{2, 7} << -1 << 9 << 2 << false;
        QTest::newRow("two, down") << QList<int>{2, 7} << 1 << 9 << 7 << false;
        QTest::newRow("none, up") << QList<int>{} << -1 << 9 << 0 << false;
        QTest::newRow("none, down") << QList<int>{} << 1 << 9 << 0 << false;
        QTest::newRow("one row list") << QList<int>{0} << 1 << 0 << 0 << false;
        QTest::newRow("one, no direction") << QList<int>{4} << 0 << 9 << 4 << false;
        // With two rows selected and no direction, the result is 0 and one dialog and one beep are
        // reported; a lone selection with no direction returns that row.
        QTest::newRow("two, no direction") << QList<int>{2, 7} << 0 << 9 << 0 << true;
        // A selection past the last row counts as no selection, so the result is 0.
        QTest::newRow("beyond the last row") << QList<int>{12} << 1 << 9 << 0 << false;
    }
    void selLignListe() {
        QFETCH(QList<int>, selected);
        QFETCH(int, direction);
        QFETCH(int, last);
        QFETCH(int, row);
        QFETCH(bool, report);
        // This call resets the beep counter so only this row's beeps are counted.
        platform::takeBeepCount();
        QCOMPARE(App::SelLignListe([&](int i) { return selected.contains(i); }, direction, last), row);
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), report ? 1 : 0);
        QCOMPARE(platform::takeBeepCount(), report ? 1 : 0);
        if (report) QVERIFY(shown[0].text.endsWith(QStringLiteral("SelLignListe\nnNbre = 0")));
    }

    void selLignListeReadsAListWidget() {
        QListWidget list;
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.addItems({"a", "b", "c", "d"});
        list.item(1)->setSelected(true);
        list.item(2)->setSelected(true);
        // Rows 1 and 2 are selected: up gives 1 and down gives 2; row 3 alone moving down stays at
        // 3, the last row.
        QCOMPARE(App::SelLignListe(&list, -1, 3), 1);
        QCOMPARE(App::SelLignListe(&list, 1, 3), 2);
        list.clearSelection();
        list.item(3)->setSelected(true);
        QCOMPARE(App::SelLignListe(&list, 1, 3), 3);
    }

    // The main window's opening builds the time-zone table from the installed text, once.
    void openingBuildsTheTable() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // Fresh folders give this start-up a first-run state of its own.
        test::useScratchFolders(home.path());
        std::unique_ptr<App> app = Demarrer();
        QVERIFY(test::waitForStartupEnd());
        MainState attendu;
        // The expected table is built by calling CreerTabDecHor directly on the same installed
        // text.
        fetch::CreerTabDecHor(attendu, Ressources::Z_Tab_Dec_Hor());
        const MainState& s = WinMain::instance().State;
        // Checking that the text is not empty keeps two empty tables from matching.
        QVERIFY(!s.DecHorTexte.isEmpty());
        QCOMPARE(s.DecHorTexte, attendu.DecHorTexte);
        QCOMPARE(s.DecHorNbre, attendu.DecHorNbre);
        Terminer(app);
    }
};

QM_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
