// The menu bar, its commands and the enabling of menus and main-window controls.
#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "mainwin/WinMain.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "status/WinCpteMess.h"
#include "support/Attentes.h"
#include "support/TestSupport.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_state.h"
#include "util/fncts_update.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>

using namespace qm;

namespace {

// "-" for a separator, else "name|caption|shortcut|auto" where auto is A (automatic) or M (program).
QStringList Contenu(const QMenu* menu) {
    // Entries come out in the menu's own order, so a comparison checks order as well as content.
    QStringList out;
    // PortableText gives the shortcut in Qt's platform-independent form, so "Ctrl+," compares the
    // same on every system.
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            // A separator keeps its object name, so a mismatch also shows which separator moved or
            // was renamed.
            out << a->objectName() + QStringLiteral("|-");
            continue;
        }
        // The final field comes from MenuBar1::AutoEnable for the action; the tables use A when it
        // returns true and M otherwise.
        out << QStringList{a->objectName(), a->text(), a->shortcut().toString(QKeySequence::PortableText),
                           MenuBar1::AutoEnable(a) ? QStringLiteral("A") : QStringLiteral("M")}
                   .join(QLatin1Char('|'));
    }
    return out;
}

// Collects only the names whose flag is on, in the iteration order of Etats, so the expected lists
// in the tables must follow that same order.
QStringList Actifs(const Etats& etats) {
    QStringList out;
    for (const auto& [name, on] : etats)
        if (on) out << name;
    return out;
}

// The eleven entries marked M in the menu tables, in accessor order; the "idle, spam" row expects
// all of them except FichierStop.
const QStringList kTousItems{"Fich_Relever", "Fich_Purger",    "FichierStop", "FichierFermer",
                             "ApplePrefs",   "WinTteFenPplan", "WinProgMenu", "WinLogMenu",
                             "AideAide",     "AppleAPropos",   "AppleVMaJ"};

// Describes a finished start-up with menus allowed and the main window visible; every other field
// keeps its default, so no run, dialog, log window or automatic fetch is set.
EtatInterface Idle(int nbMess, int nbSpam) {
    EtatInterface e;
    e.DrapMenu = true;
    e.AinitProg = true;
    e.NbTousMess = nbMess;
    e.NbSpam = nbSpam;
    e.WinMainVisible = true;
    return e;
}

} // namespace

// Declared before the tests' data tables use it.
Q_DECLARE_METATYPE(qm::EtatInterface)

class TestMenus : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Created in initTestCase and handed to Terminer in cleanupTestCase, so one App serves every
    // test.
    std::unique_ptr<App> m_app;
    // Holds the requests the recorders set in initTestCase report, one string each; init clears it
    // before each test.
    QStringList m_demandes;

    // Every test works on the single WinMain instance, so state left by one test is only undone by
    // what init resets.
    WinMain& w() { return WinMain::instance(); }

    // A list of the given number of messages, the first spam of them marked as spam.
    void listOf(int messages, int spam) {
        // The list is rebuilt from empty each time, so listOf(0, 0) leaves no messages; for
        // example listOf(3, 1) gives one Spam record followed by two Inco records.
        w().State.Liste.clear();
        for (int i = 0; i < messages; ++i) {
            MessageRecord r;
            // A spam count above the message count simply marks every record as spam.
            r.Decision = i < spam ? Verdict::Spam : Verdict::Inco;
            w().State.Liste.append(r);
        }
    }

private Q_SLOTS:
    void initTestCase() {
        // Called before Demarrer so that start-up already uses the temporary directory, which
        // QTemporaryDir deletes along with the test object.
        test::useScratchFolders(m_home.path());
        m_app = Demarrer();
        // If start-up never ends, the whole case fails here, before any hook is installed.
        QVERIFY(test::waitForStartupEnd());
        platform::Dialogs::takeRecords(); // the first run's notice
        // Both openers are replaced, so the prefs and about commands log a name instead of opening
        // a window.
        m_app->Ouvreurs.prefs = [this] { m_demandes << "WinPrefs"; };
        m_app->Ouvreurs.infos = [this] { m_demandes << "WinInfos"; };
        connect(m_app.get(), &App::WinLogDemandee, this, [this] { m_demandes << "WinLog"; });
        // Both signal arguments are written into the text, so one list comparison checks the
        // request and its parameters; for example code 0 with automatique false gives
        // "BevBtnRelAct 0 false".
        connect(&w(), &WinMain::ReleveDemande, this, [this](int code, bool automatique) {
            m_demandes << QStringLiteral("BevBtnRelAct %1 %2").arg(code).arg(automatique ? "true" : "false");
        });
        connect(&w(), &WinMain::PurgeDemandee, this, [this](bool automatique) {
            m_demandes << QStringLiteral("BevBtnPurgAct %1").arg(automatique ? "true" : "false");
        });
        connect(&w(), &WinMain::ArretDemande, this, [this] { m_demandes << "TraitArretUrg"; });
    }

    // After shutdown, the check covers every dialog recorded since the last drain, including any
    // shown while the application ends.
    void cleanupTestCase() {
        Terminer(m_app);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // Runs before every test: it empties the recorders, the queued dialog answers, the opened URLs
    // and the beep count, and restores the idle flags so that tests don't depend on their order.
    void init() {
        m_demandes.clear();
        platform::Dialogs::takeRecords();
        platform::Dialogs::clearQueue();
        platform::Desktop::takeOpened();
        platform::takeBeepCount();
        Fncts::DrapMenu = true;
        Fncts::DrapDiagBox = false;
        w().State.BtnReleverMessOn = false;
        w().State.BtnSupprMessOn = false;
        listOf(0, 0);
        // Close and the check marks start from the main window as the front window.
        m_app->FenetrFront = &w();
    }

    // --- the bar ---

    void oneBarSharedWithTheMainWindow() {
        // Asks for the instance twice to prove it is a singleton; the main window's menu bar then
        // holds exactly the same top-level actions in the same order.
        MenuBar1& bar = MenuBar1::instance();
        QCOMPARE(&MenuBar1::instance(), &bar);
        QCOMPARE(w().menuBar()->actions(), bar.actions());
        QStringList titles;
        for (const QAction* m : bar.actions())
            titles << m->objectName() + QLatin1Char('|') + m->text();
        // Each title pairs the menu's object name with its caption.
        QCOMPARE(titles,
                 (QStringList{"FichMenu|Fichier", "EditMenu|Édition", "WinMenu|Fenêtre", "AideMenu|Aide"}));
    }

    // Separator numbers don't follow their position in the menus, so each row pins every separator
    // by name and place.
    void menuContents_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("file") << "FichMenu"
                              << QStringList{"Fich_Relever|Relever|Ctrl+N|M", "Fich_Purger|Purger|Ctrl+K|M",
                                             "FichierStop|Arrêter|Ctrl+.|M",  "UntitledSeparator0|-",
                                             "FichierFermer|Fermer|Ctrl+W|M", "UntitledSeparator2|-",
                                             "FichierQuitter|E&xit|Ctrl+Q|A"};
        QTest::newRow("edit") << "EditMenu"
                              << QStringList{"EditUndo|&Undo|Ctrl+Z|A",
                                             "UntitledSeparator3|-",
                                             "EditCut|Couper|Ctrl+X|A",
                                             "EditCopy|Copier|Ctrl+C|A",
                                             "EditPaste|Coller|Ctrl+V|A",
                                             "EditClear|Effacer||A",
                                             "EditSelectAll|Tout sélectionner|Ctrl+A|A",
                                             "UntitledSeparator1|-",
                                             "ApplePrefs|Préférences…|Ctrl+,|M"};
        QTest::newRow("window") << "WinMenu"
                                << QStringList{"WinTteFenPplan|Tout ramener au premier plan||M",
                                               "UntitledSeparator5|-", "WinProgMenu|Quillmoat||M",
                                               "WinLogMenu|Journal||M"};
        QTest::newRow("help") << "AideMenu"
                              << QStringList{"AideAide|Aide Quillmoat|Ctrl+?|M", "UntitledSeparator4|-",
                                             "AppleAPropos|À propos de Quillmoat||M", "UntitledSeparator|-",
                                             "AppleVMaJ|Vérifier les mises à jour…||M"};
    }
    // Menu looks the menu up by object name; a null result fails the row before Contenu would
    // dereference it.
    void menuContents() {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        const QMenu* m = MenuBar1::instance().Menu(menu);
        QVERIFY(m);
        QCOMPARE(Contenu(m), items);
    }

    // A separator shows as a line only: the style draws any text it carries beside the line.
    void separatorsCarryNoText() {
        // Walks every menu of the bar in order; every top-level action must carry a menu, because
        // menu() on a plain action is null here.
        QStringList separators;
        for (const QAction* title : MenuBar1::instance().actions()) {
            for (const QAction* a : title->menu()->actions()) {
                if (!a->isSeparator()) continue;
                separators << a->objectName();
                // The failure message shows the separator and the text it carries.
                QVERIFY2(a->text().isEmpty(), qPrintable(a->objectName() + QLatin1Char('|') + a->text()));
                QVERIFY2(a->iconText().isEmpty(), qPrintable(a->objectName()));
            }
        }
        // Lists all seven separators in bar order, so an added or dropped one fails even if its
        // text is empty.
        QCOMPARE(separators, (QStringList{"UntitledSeparator0", "UntitledSeparator2", "UntitledSeparator3",
                                          "UntitledSeparator1", "UntitledSeparator5", "UntitledSeparator4",
                                          "UntitledSeparator"}));
    }

    void accessorsReturnTheirOwnItem() {
        // The accessors are static functions with no arguments, so plain function pointers can
        // hold them; their order matches kTousItems.
        const QList<QAction* (*)()> accessors{
            &MenuBar1::Fich_Relever,  &MenuBar1::Fich_Purger, &MenuBar1::FichierStop,
            &MenuBar1::FichierFermer, &MenuBar1::ApplePrefs,  &MenuBar1::WinTteFenPplan,
            &MenuBar1::WinProgMenu,   &MenuBar1::WinLogMenu,  &MenuBar1::AideAide,
            &MenuBar1::AppleAPropos,  &MenuBar1::AppleVMaJ};
        QStringList names;
        for (auto acc : accessors)
            names << acc()->objectName();
        QCOMPARE(names, kTousItems);
        // With these roles, Qt can move Preferences and Quit into the application menu on macOS.
        QCOMPARE(MenuBar1::ApplePrefs()->menuRole(), QAction::PreferencesRole);
        QCOMPARE(MenuBar1::instance().Item("FichierQuitter")->menuRole(), QAction::QuitRole);
    }

    // --- enabling, as a table of run states ---

    void itemsByRunState_data() {
        // Each row pairs an interface state with the names App::EtatItems reports as enabled, in
        // Etats order.
        QTest::addColumn<EtatInterface>("etat");
        QTest::addColumn<QStringList>("actifs");
        // These three Window items stay enabled during a fetch or purge as long as no dialog is
        // up.
        const QStringList fenetres{"WinTteFenPplan", "WinProgMenu", "WinLogMenu"};
        QTest::newRow("idle, no spam")
            << Idle(5, 0)
            << QStringList{"Fich_Relever", "FichierFermer", "ApplePrefs",   "WinTteFenPplan", "WinProgMenu",
                           "WinLogMenu",   "AideAide",      "AppleAPropos", "AppleVMaJ"};
        // The negative lookahead drops only the name starting with FichierStop, so with spam
        // present and no run every other item is enabled, Purger included.
        QTest::newRow("idle, spam") << Idle(5, 2)
                                    << QStringList(kTousItems).filter(QRegularExpression("^(?!FichierStop)"));
        // With the main window hidden, Close is enabled only when the log is shown, as the next
        // row shows.
        EtatInterface hidden = Idle(5, 0);
        hidden.WinMainVisible = false;
        QTest::newRow("idle, main hidden, no log")
            << hidden << QStringList{"Fich_Relever", "ApplePrefs", "WinTteFenPplan", "WinProgMenu",
                                     "WinLogMenu",   "AideAide",   "AppleAPropos",   "AppleVMaJ"};
        hidden.LogAffiche = true;
        QTest::newRow("idle, main hidden, log shown")
            << hidden
            << QStringList{"Fich_Relever", "FichierFermer", "ApplePrefs",   "WinTteFenPplan", "WinProgMenu",
                           "WinLogMenu",   "AideAide",      "AppleAPropos", "AppleVMaJ"};
        // A fetch leaves only Stop and the Window items; setting PasQuitQdClose also enables
        // Close.
        EtatInterface fetch = Idle(5, 2);
        fetch.DrapMenu = false;
        fetch.BtnReleverMessOn = true;
        QTest::newRow("fetch running") << fetch << QStringList{"FichierStop"} + fenetres;
        fetch.PasQuitQdClose = true;
        QTest::newRow("fetch running, close hides")
            << fetch << QStringList{"FichierStop", "FichierFermer"} + fenetres;
        EtatInterface purge = Idle(5, 2);
        purge.DrapMenu = false;
        purge.BtnSupprMessOn = true;
        QTest::newRow("purge running") << purge << QStringList{"FichierStop"} + fenetres;
        // A dialog during a run disables every item, and so does DrapMenu off with no run at all.
        purge.DrapDiagBox = true;
        QTest::newRow("dialog during a run") << purge << QStringList{};
        EtatInterface dialogWindow = Idle(5, 2);
        dialogWindow.DrapMenu = false;
        QTest::newRow("dialog window, no run") << dialogWindow << QStringList{};
        // A message box while idle keeps fetch, purge, prefs and help enabled but disables Close
        // and the Window items; Purger is on because this state has spam.
        EtatInterface box = Idle(5, 2);
        box.DrapDiagBox = true;
        QTest::newRow("message box while idle")
            << box << QStringList{"Fich_Relever", "Fich_Purger",  "ApplePrefs",
                                  "AideAide",     "AppleAPropos", "AppleVMaJ"};
    }
    void itemsByRunState() {
        QFETCH(EtatInterface, etat);
        QFETCH(QStringList, actifs);
        QCOMPARE(Actifs(App::EtatItems(etat)), actifs);
    }

    // Each row pairs a state with the names App::EtatControles reports as disabled, in its order.
    void controlsByRunState_data() {
        QTest::addColumn<EtatInterface>("etat");
        QTest::addColumn<QStringList>("inactifs");
        // These controls work on the message list and are disabled when the list is empty.
        const QStringList liste{"BevButtTouchEsp",    "PushButtTouchV",     "PushButtTouchB",
                                "PushButtTouchFg",    "PushButtTouchFd",    "PushButtRepOutApp",
                                "PushButtVerifListe", "PushButtBloquerInc", "PushButtTtBloquer",
                                "PushButtTtPasser"};
        // This row and the next differ in both spam count and AutoRelCoche, which together decide
        // Purger and CheckBoxAutoPurg.
        QTest::newRow("idle, no spam, auto off")
            << Idle(5, 0) << QStringList{"PushButtPurger", "CheckBoxAutoPurg"};
        EtatInterface autoRel = Idle(5, 1);
        autoRel.AutoRelCoche = true;
        QTest::newRow("idle, spam, auto on") << autoRel << QStringList{};
        QTest::newRow("idle, empty list")
            << Idle(0, 0) << QStringList{"PushButtPurger"} + liste + QStringList{"CheckBoxAutoPurg"};
        // A default state is used only for the names, in EtatControles order; during a fetch every
        // control except the first is expected off.
        QStringList allButFirst;
        for (const auto& [name, on] : App::EtatControles(EtatInterface{}))
            allButFirst << name;
        EtatInterface fetch = autoRel;
        fetch.DrapMenu = false;
        fetch.BtnReleverMessOn = true;
        QTest::newRow("fetch running") << fetch << allButFirst.mid(1);
        EtatInterface purge = autoRel;
        purge.DrapMenu = false;
        purge.BtnSupprMessOn = true;
        // During a purge every control is off except PushButtPurger; removeOne drops only its
        // first occurrence.
        QStringList purgeOff = allButFirst;
        purgeOff.removeOne("PushButtPurger");
        QTest::newRow("purge running") << purge << purgeOff;
    }
    void controlsByRunState() {
        QFETCH(EtatInterface, etat);
        QFETCH(QStringList, inactifs);
        QStringList off;
        for (const auto& [name, on] : App::EtatControles(etat))
            if (!on) off << name;
        QCOMPARE(off, inactifs);
    }

    // The table reaches the real widgets, and the menu items follow at once.
    void enableMenuBoutonsActsOnTheWindow() {
        // The run is set through the window state and Fncts::DrapMenu rather than an
        // EtatInterface, so EnableMenuBoutons must read the live values and update both widgets
        // and menu items in one call.
        listOf(3, 1);
        w().State.BtnReleverMessOn = true;
        Fncts::DrapMenu = false;
        m_app->EnableMenuBoutons();
        QVERIFY(w().PushButtRelever->isEnabled());
        QVERIFY(!w().PushButtPurger->isEnabled());
        QVERIFY(!w().LabPopArwRelever->isEnabled());
        // During a fetch, the arrow next to the fetch button is both disabled and hidden.
        QVERIFY(w().LabPopArwRelever->isHidden());
        QVERIFY(!w().PushButtTouchV->isEnabled());
        QVERIFY(!MenuBar1::Fich_Relever()->isEnabled());
        QVERIFY(MenuBar1::FichierStop()->isEnabled());

        // Back to idle with one spam among three messages and automatic fetch unchecked: purge and
        // list controls come back, the arrow shows again, and CheckBoxAutoPurg stays off.
        w().State.BtnReleverMessOn = false;
        Fncts::DrapMenu = true;
        w().CheckBoxAutoRel->setChecked(false);
        m_app->EnableMenuBoutons();
        QVERIFY(w().PushButtPurger->isEnabled());
        QVERIFY(w().PushButtTouchV->isEnabled());
        QVERIFY(!w().LabPopArwRelever->isHidden());
        QVERIFY(!w().CheckBoxAutoPurg->isEnabled());
        QVERIFY(MenuBar1::Fich_Purger()->isEnabled());
        QVERIFY(!MenuBar1::FichierStop()->isEnabled());
    }

    // With the main window in front (set by init), only WinProgMenu carries the mark.
    void checkMarksFollowTheFrontWindow() {
        m_app->EnableMenuBoutons();
        QVERIFY(MenuBar1::WinProgMenu()->isChecked());
        QVERIFY(!MenuBar1::WinLogMenu()->isChecked());

        // A plain widget with only its object name set, placed in front while the log button is
        // checked, moves the mark to WinLogMenu when the bar is selected.
        QWidget log;
        log.setObjectName("WinLog");
        m_app->FenetrFront = &log;
        w().SegButtAffLog->setChecked(true);
        m_app->Event_MenuBarSelected();
        QVERIFY(!MenuBar1::WinProgMenu()->isChecked());
        QVERIFY(MenuBar1::WinLogMenu()->isChecked());

        m_app->FenetrFront = nullptr; // a satellite window came in front
        m_app->Event_MenuBarSelected();
        QVERIFY(!MenuBar1::WinProgMenu()->isChecked());
        QVERIFY(!MenuBar1::WinLogMenu()->isChecked());
        w().SegButtAffLog->setChecked(false);

        // Before start-up completes the marks stay as they are.
        m_app->FenetrFront = &w();
        // AinitProg is restored before the check so later tests see a finished start-up;
        // WinProgMenu stays unchecked from the step before, which shows that nothing was updated.
        Fncts::AinitProg = false;
        m_app->Event_MenuBarSelected();
        Fncts::AinitProg = true;
        QVERIFY(!MenuBar1::WinProgMenu()->isChecked());
    }

    // --- handlers: each acts only when its item is enabled ---

    void handlersActOnlyWhenEnabled_data() {
        // Each row names a command item and the single request its handler must log once enabled.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("demande");
        QTest::newRow("fetch") << "Fich_Relever"
                               << "BevBtnRelAct 0 false";
        QTest::newRow("purge") << "Fich_Purger"
                               << "BevBtnPurgAct false";
        QTest::newRow("stop") << "FichierStop"
                              << "TraitArretUrg";
        QTest::newRow("prefs") << "ApplePrefs"
                               << "WinPrefs";
        QTest::newRow("about") << "AppleAPropos"
                               << "WinInfos";
        QTest::newRow("log") << "WinLogMenu"
                             << "WinLog";
    }
    void handlersActOnlyWhenEnabled() {
        QFETCH(QString, item);
        QFETCH(QString, demande);
        // Every command item is disabled first, so only the tested item's own state matters.
        for (const QString& name : MenuBar1::NomsCommandes())
            MenuBar1::instance().Item(name)->setEnabled(false);
        QAction* a = MenuBar1::instance().Item(item);
        // QAction::trigger does nothing on a disabled action, so no request can be logged yet.
        a->trigger();
        QVERIFY(m_demandes.isEmpty());
        // A disabled item's handler still reports the command as handled.
        QVERIFY(m_app->_Fich_Relever_Action());
        a->setEnabled(true);
        a->trigger();
        // Exactly one request is expected, which also catches a handler that fires twice.
        QCOMPARE(m_demandes, QStringList{demande});
        // Carried out in this idle state, a purge with nothing marked and a stop with no run are refused
        // with a beep and a message.
        const bool refused = item == QLatin1String("Fich_Purger") || item == QLatin1String("FichierStop");
        // Both the beep count and the dialog records are drained here, so the next test starts
        // from zero.
        QCOMPARE(platform::takeBeepCount(), refused ? 1 : 0);
        QCOMPARE(platform::Dialogs::takeRecords().size(), refused ? 1 : 0);
        // The fetch row may start a run, so the test waits until the flag is off, the thread has
        // stopped and the end timer is inactive before the next test begins.
        QTRY_VERIFY(!w().State.BtnReleverMessOn && !w().ThreadRelMess.isRunning() &&
                    !w().TimerFinRelMess.isActive());
    }

    // Each row gives the button the dialog answers with, the requests expected afterwards and how
    // many URLs are opened.
    void helpDialog_data() {
        QTest::addColumn<platform::DialogButton>("button");
        QTest::addColumn<QStringList>("demandes");
        QTest::addColumn<int>("urls");
        QTest::newRow("read about") << platform::DialogButton::Action << QStringList{"WinInfos"} << 0;
        QTest::newRow("close") << platform::DialogButton::Cancel << QStringList{} << 0;
        QTest::newRow("faq") << platform::DialogButton::Alternate << QStringList{} << 1;
    }
    void helpDialog() {
        QFETCH(platform::DialogButton, button);
        QFETCH(QStringList, demandes);
        QFETCH(int, urls);
        MenuBar1::AideAide()->setEnabled(true);
        // The answer is queued before the call so the dialog returns it without user input.
        platform::Dialogs::queueButton(button);
        QVERIFY(m_app->_AideAide_Action());
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        const platform::MessageDialog& d = shown[0].message;
        // The message starts with the unavailable notice and its "\r" line break, refers to the
        // about window and must not contain "¿%".
        QVERIFY(d.message.startsWith(QStringLiteral("L'aide n'est pas disponible pour Quillmoat.\r")));
        QVERIFY(d.message.contains(QStringLiteral("Veuillez lire “À propos de Quillmoat”.")));
        QVERIFY(!d.message.contains(QStringLiteral("¿%")));
        QCOMPARE(d.action, QStringLiteral("Lire À propos"));
        QCOMPARE(d.cancel, QStringLiteral("Fermer"));
        QCOMPARE(d.alternate, QStringLiteral("FAQ"));
        QCOMPARE(m_demandes, demandes);
        // Only the FAQ answer opens a URL, and that URL is Fncts::kUrlFaq.
        const QList<QUrl> opened = platform::Desktop::takeOpened();
        QCOMPARE(opened.size(), urls);
        if (urls) QCOMPARE(opened[0], QUrl(Fncts::kUrlFaq));
    }

    // With no front window, Close still reports the command as handled, beeps once and shows one
    // plain notice, and the main window stays visible.
    void closeWithoutFrontWindowReportsAndClosesNothing() {
        MenuBar1::FichierFermer()->setEnabled(true);
        m_app->FenetrFront = nullptr;
        QVERIFY(m_app->_FichierFermer_Action());
        QCOMPARE(platform::takeBeepCount(), 1);
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, platform::Dialogs::Record::Kind::Plain);
        QVERIFY(shown[0].text.endsWith(QStringLiteral("FicherFermer, Close which window?")));
        QVERIFY(w().isVisible());
    }

    // Close hides whatever window is in front and leaves the main window visible.
    void closeClosesTheFrontWindow() {
        QWidget log;
        log.setObjectName("WinLog");
        log.show();
        m_app->FenetrFront = &log;
        MenuBar1::FichierFermer()->setEnabled(true);
        QVERIFY(m_app->_FichierFermer_Action());
        QVERIFY(!log.isVisible());
        QVERIFY(w().isVisible());
    }

    // The update command sends its request at once; a refused connection ends in the "impossible" notice.
    void updateCheckReportsAFailedRequest() {
        // Listening and then closing yields a local port that refuses connections; the update
        // request's proxy points there, so it fails without reaching the network.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        w().URLCnctVerMaJ.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", port));
        Fncts::AlertVerAjour = true;
        // The first call is made with the item disabled and must neither show nor start anything;
        // only the call with the item enabled returns true.
        MenuBar1::AppleVMaJ()->setEnabled(false);
        m_app->_AppleVMaJ_Action();
        MenuBar1::AppleVMaJ()->setEnabled(true);
        QVERIFY(m_app->_AppleVMaJ_Action());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty()); // nothing waited for
        QList<platform::Dialogs::Record> shown;
        // Records are gathered until at least one arrives, for up to 60 s; after a further 200 ms
        // any second notice would be caught, and exactly one is expected.
        QTRY_VERIFY_WITH_TIMEOUT(!(shown += platform::Dialogs::takeRecords()).isEmpty(), 60000);
        test::laisserPasser(200);
        shown += platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].message.message.startsWith(QStringLiteral("Impossible de vérifier")));
    }

    // The shortcut of an enabled item reaches its handler; a disabled one does nothing.
    void shortcutReachesTheHandler() {
        // The main window must be active and focused for the key click to reach the menu shortcut.
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        w().setFocus();
        listOf(2, 0);
        // With two messages and no spam, Ctrl+K logs nothing; with both marked spam, the same key
        // sends a purge request with automatique false.
        QTest::keyClick(&w(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(m_demandes.isEmpty());
        listOf(2, 2);
        QTest::keyClick(&w(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(m_demandes, QStringList{"BevBtnPurgAct false"});
    }
};

QM_TEST_MAIN(TestMenus)
#include "tst_menus.moc"
