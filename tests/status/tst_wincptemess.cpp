// The message-count window on its own, with the program played by the test: the marker's blink sequence
// on a clock of the test's, the place it opens at, its buttons' widths, its close decisions, its list
// updates, its keys and its controls.
#include "support/TestSupport.h"

#include "platform/Rectangle.h"
#include "platform/Sound.h"
#include "status/MarqueurCpteMess.h"
#include "status/WinCpteMess.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <tuple>

using namespace qm;
using M = MarqueurCpteMess::Mode;

// Lets Place and FermetureCpteMess be QTest data columns.
Q_DECLARE_METATYPE(qm::Place)
Q_DECLARE_METATYPE(qm::FermetureCpteMess)

namespace {

// What the window asks of the program, recorded.
struct SourceTest : SourceCpteMess {
    // Records each call the window makes on its source; lignes is what a list rebuild reads, each
    // entry a count, -1 for none, and an account name.
    QList<Ligne> lignes;
    bool run = false;
    bool purge = false;
    Place place;
    QList<Place> sauvees;
    QList<bool> affichages;
    int releves = 0;
    int montrees = 0;
    int arrets = 0;
    int quitsArmes = 0;
    bool quitEnCours = false;
    bool quitAccepte = false;

    QList<Ligne> Lignes() const override { return lignes; }
    // A purge counts as a run, so RunActive is true during either.
    bool RunActive() const override { return run || purge; }
    bool PurgeActive() const override { return purge; }
    Place PlaceSauvee() const override { return place; }
    // Every save is kept in order, so a test can check both the last place and how many times one
    // was written.
    void SauverPlace(const Place& p) override {
        place = p;
        sauvees << p;
    }
    void Affichee(bool shown) override { affichages << shown; }
    void Relever() override { ++releves; }
    void MontrerWinMain() override { ++montrees; }
    void Activee() override {}
    bool QuitEnCours() const override { return quitEnCours; }
    bool QuitAccepte() const override { return quitAccepte; }
    void ArmerQuit() override { ++quitsArmes; }
    void ArretUrgence() override { ++arrets; }
    QWidget* FenetreProgramme() const override { return nullptr; }
};

QStringList comptes(const WinCpteMess& win) {
    QStringList out;
    for (int i = 0; i < win.ListBoxCpteMess->topLevelItemCount(); ++i)
        out << win.ListBoxCpteMess->topLevelItem(i)->text(0) + QLatin1Char('|') +
                   win.ListBoxCpteMess->topLevelItem(i)->text(1);
    return out;
}

// Size of the first screen, from which the default opening place is derived.
QSize ecran() {
    return QGuiApplication::screens().value(0)->size();
}

// Calls with the row mode's arguments, in order.
using Requetes = QList<std::pair<int, int>>;

} // namespace

class TestWinCpteMess : public QObject {
    Q_OBJECT

    SourceTest m_src;

    // Takes the singleton of the chosen variant, WinCpteMessG when global and WinCpteMessN
    // otherwise, and shows it; showing is what queues a list rebuild and starts the marker's
    // settling.
    WinCpteMess& ouvrir(bool global = false) {
        WinCpteMess& win = global ? static_cast<WinCpteMess&>(WinCpteMessG::instance())
                                  : static_cast<WinCpteMess&>(WinCpteMessN::instance());
        win.show();
        return win;
    }

private Q_SLOTS:
    // The pointer is set once; init refills m_src in place, so it stays valid across tests.
    void initTestCase() { WinCpteMess::SetSource(&m_src); }
    void cleanupTestCase() {
        WinCpteMess::ReleaseAll();
        WinCpteMess::SetSource(nullptr);
    }
    void init() {
        // Three rows with counts 3, -1 and 0, shown as "3", " " and "0"; a place of
        // 100,100,210,160; DrapMenu on; modifiers forced to none so the real keyboard cannot
        // change a resize.
        m_src = SourceTest{};
        m_src.lignes = {
            {3, QStringLiteral("Un")}, {-1, QStringLiteral("Deux")}, {0, QStringLiteral("Trois")}};
        m_src.place = Place{100, 100, 210, 160};
        Fncts::DrapMenu = true;
        Fncts::ModificateursPourTests(Qt::NoModifier);
    }
    // Both variants are closed after each test and must be gone, so the next ouvrir builds a fresh
    // window; the real modifier state is given back.
    void cleanup() {
        WinCpteMess::Fermer(false);
        WinCpteMess::Fermer(true);
        Fncts::ModificateursPourTests(std::nullopt);
        QVERIFY(!WinCpteMessG::exists() && !WinCpteMessN::exists());
    }

    // ------------------------------------------------------------ marker, on the test's clock

    // Started at time 0: shown on the first and third tick of every six.
    void blinkSequence_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("visible");
        // Ticks come every 250 ms after the start: 250 shown, 500 hidden, 750 shown, then 1000,
        // 1250 and 1500 hidden; 1750 begins the next six, shown again, and 3250 the one after.
        const QList<std::pair<int, bool>> points{
            {0, false},   {249, false},  {250, true},   {499, true},   {500, false}, {749, false},
            {750, true},  {999, true},   {1000, false}, {1749, false}, {1750, true}, {2000, false},
            {2250, true}, {2500, false}, {3249, false}, {3250, true},  {3499, true}, {3500, false}};
        for (const auto& [ms, visible] : points)
            QTest::addRow("%d ms", ms) << ms << visible;
    }
    void blinkSequence() {
        QFETCH(int, ms);
        QFETCH(bool, visible);
        MarqueurCpteMess m;
        // Opened at -1000 and advanced past -500 so its settling after opening is over before the
        // start at 0, which would otherwise be refused.
        m.Ouverture(-1000);
        m.AvancerJusqua(-500); // settled
        QCOMPARE(m.mode(), M::Off);
        // Demande returns whether the request was taken; a taken start puts the marker over the
        // list.
        QVERIFY(m.Demande(true, 0));
        QCOMPARE(m.placement(), MarqueurCpteMess::Placement::SurListe);
        m.AvancerJusqua(ms);
        QCOMPARE(m.visible(), visible);
        QCOMPARE(m.mode(), M::Multiple);
    }

    // Requests that the marker's state does not take change nothing at all.
    void ignoredRequests_data() {
        // Each state is reached on the marker's own clock, then one more request at 1400 must
        // return false.
        QTest::addColumn<QString>("etat");
        QTest::addColumn<bool>("depart");
        QTest::newRow("start while blinking") << "blinking" << true;
        QTest::newRow("start while settling after opening") << "opened" << true;
        QTest::newRow("stop while settling after opening") << "opened" << false;
        QTest::newRow("start during the tick after a stop") << "stopping" << true;
        QTest::newRow("stop during the tick after a stop") << "stopping" << false;
        QTest::newRow("stop at rest") << "rest" << false;
    }
    void ignoredRequests() {
        QFETCH(QString, etat);
        QFETCH(bool, depart);
        MarqueurCpteMess m;
        m.Ouverture(0);
        // "opened" stays right after Ouverture(0), still settling; every other state first passes
        // 250, by which the settling is over.
        if (etat != QLatin1String("opened")) {
            m.AvancerJusqua(250);
            // "rest" is never started; the others start at 1000, whose first tick is at 1250.
            if (etat != QLatin1String("rest")) QVERIFY(m.Demande(true, 1000));
            m.AvancerJusqua(1300); // one tick: shown, counter 1
            // A stop at 1300 opens a period in which neither a start nor a stop is taken.
            if (etat == QLatin1String("stopping")) QVERIFY(m.Demande(false, 1300));
        }
        // Everything a refused request could change, taken before it.
        const auto avant = std::tuple(m.mode(), m.compteur(), m.visible(), m.placement(), m.echeance());
        QVERIFY(!m.Demande(depart, 1400));
        QCOMPARE(std::tuple(m.mode(), m.compteur(), m.visible(), m.placement(), m.echeance()), avant);
    }

    // A stop leaves the marker as it is for one period, then puts it to rest; the next start shows it at
    // its first tick again.
    void stopThenStartAgain() {
        MarqueurCpteMess m;
        m.Ouverture(0);
        m.AvancerJusqua(250);
        // Started at 1000, shown at its first tick 1250, stopped at 1300: it stays Single and
        // visible until 1550, one 250 ms period after the stop, then rests with counter 0 in its
        // small strip.
        QVERIFY(m.Demande(true, 1000));
        m.AvancerJusqua(1250); // counter 0 -> shown
        QVERIFY(m.visible());
        QVERIFY(m.Demande(false, 1300));
        QCOMPARE(m.mode(), M::Single);
        m.AvancerJusqua(1549);
        QVERIFY(m.visible());
        QCOMPARE(m.placement(), MarqueurCpteMess::Placement::SurListe);
        m.AvancerJusqua(1550);
        QCOMPARE(m.mode(), M::Off);
        QVERIFY(!m.visible());
        QCOMPARE(m.compteur(), 0);
        QCOMPARE(m.placement(), MarqueurCpteMess::Placement::Repos);
        // A new start at 5000 shows at 5250, its first tick, just as the first start did.
        QVERIFY(m.Demande(true, 5000));
        m.AvancerJusqua(5250);
        QVERIFY(m.visible());
    }

    // ------------------------------------------------------------ marker, on the window

    // Over the list while it blinks, following the window; back to its small strip after a stop, in red
    // of the right translucency and with rounded corners.
    void markerOnTheWindow() {
        // A window just shown is settling in Single mode, so a start is refused; once at rest its
        // strip sits at 0,11, is 10 by 28 and hidden.
        WinCpteMess& win = ouvrir();
        QCOMPARE(win.ModeBounce(), M::Single);
        QVERIFY(!win.DemandeMarqueur(true)); // settling
        QTRY_COMPARE(win.ModeBounce(), M::Off);
        QCOMPARE(win.RectangleBounce->geometry(), QRect(0, 11, 10, 28));
        QVERIFY(win.RectangleBounce->isHidden());

        // Solid red fill, rounded corners of 16 and no border.
        const QColor rouge = win.RectangleBounce->FillColor();
        QCOMPARE(rouge.rgb(), qRgb(255, 0, 0));
        QCOMPARE(rouge.alpha(), 0xAA); // &h55 of transparency
        QCOMPARE(win.RectangleBounce->CornerSize(), 16);
        QCOMPARE(win.RectangleBounce->BorderWidth(), 0);

        // A taken start lays the marker over the list on a repeating timer and keeps it on the
        // list's geometry through a resize.
        QVERIFY(win.DemandeMarqueur(true));
        QCOMPARE(win.ModeBounce(), M::Multiple);
        QVERIFY(win.TimerBounceRect.isActive() && !win.TimerBounceRect.isSingleShot());
        QCOMPARE(win.RectangleBounce->geometry(), win.ListBoxCpteMess->geometry());
        QTRY_VERIFY(win.RectangleBounce->isVisible());
        win.resize(320, 260);
        QCOMPARE(win.RectangleBounce->geometry(), win.ListBoxCpteMess->geometry());

        QVERIFY(win.DemandeMarqueur(false));
        QTRY_COMPARE(win.ModeBounce(), M::Off);
        QVERIFY(win.RectangleBounce->isHidden());
        // At rest it is small again whatever the window's size, then stretches only in height.
        QCOMPARE(win.RectangleBounce->geometry(), QRect(0, 11, 10, 28));
        win.resize(320, 300);
        // The window grew by 40 in height, 260 to 300, and so did the strip: 28 + 40 = 68.
        QCOMPARE(win.RectangleBounce->geometry(), QRect(0, 11, 10, 68));
    }

    // ------------------------------------------------------------ opening place

    void openingPlace_data() {
        // On a 1920 by 1080 screen the default sits 220 from the right edge, 1700,60, at 210 by
        // 160; a saved place is kept only if it lies on the screen, its top at 30 or more and each
        // side at least 50.
        QTest::addColumn<Place>("saved");
        QTest::addColumn<Place>("expected");
        const Place defaut{1700, 60, 210, 160};
        QTest::newRow("first start") << Place{-1, -1, -1, -1} << defaut;
        // 1710 + 210 = 1920 ends on the edge and is kept; 1711 passes it by one.
        QTest::newRow("right edge on the screen's edge")
            << Place{1710, 60, 210, 160} << Place{1710, 60, 210, 160};
        QTest::newRow("right edge one past") << Place{1711, 60, 210, 160} << defaut;
        // A top below 30 falls back to the default.
        QTest::newRow("top 29") << Place{100, 29, 210, 160} << defaut;
        QTest::newRow("top 30") << Place{100, 30, 210, 160} << Place{100, 30, 210, 160};
        // 2500 lies past this screen's 1920 width, so a place on another screen is replaced.
        QTest::newRow("second screen") << Place{2500, 100, 210, 160} << defaut;
        QTest::newRow("width 49") << Place{100, 100, 49, 160} << defaut;
        QTest::newRow("width 50") << Place{100, 100, 50, 160} << Place{100, 100, 50, 160};
        QTest::newRow("height 49") << Place{100, 100, 210, 49} << defaut;
        QTest::newRow("height 50") << Place{100, 100, 210, 50} << Place{100, 100, 210, 50};
        // 920 + 160 = 1080 ends on the bottom edge and is kept.
        QTest::newRow("bottom edge on the screen's edge")
            << Place{100, 920, 210, 160} << Place{100, 920, 210, 160};
        QTest::newRow("bottom edge one past") << Place{100, 921, 210, 160} << defaut;
        QTest::newRow("negative left") << Place{-1, 100, 210, 160} << defaut;
    }
    void openingPlace() {
        QFETCH(Place, saved);
        QFETCH(Place, expected);
        // PlaceOuverture is checked on its own, with the screen size passed in.
        QCOMPARE(WinCpteMess::PlaceOuverture(saved, QSize(1920, 1080)), expected);
    }

    // On the test's screen: a first start opens at the default place and keeps it as the saved place.
    void opensAtItsPlaceAndKeepsACorrectedOne() {
        m_src.place = Place{-1, -1, -1, -1};
        WinCpteMess& win = ouvrir();
        // The same default, derived from the test's real screen width.
        const Place defaut{ecran().width() - 220, 60, 210, 160};
        QCOMPARE(Place::of(win.geometry()), defaut);
        // A corrected place is written back once, and showing is reported once.
        QCOMPARE(m_src.sauvees, QList<Place>{defaut});
        QCOMPARE(m_src.affichages, QList<bool>{true});
        WinCpteMess::Fermer(false);
        // A saved place that fits is taken as it is, and not written back.
        m_src.sauvees.clear();
        m_src.place = Place{40, 80, 230, 170};
        WinCpteMess& again = ouvrir();
        QCOMPARE(Place::of(again.geometry()), (Place{40, 80, 230, 170}));
        QVERIFY(m_src.sauvees.isEmpty());
    }

    // ------------------------------------------------------------ resizing

    void buttonWidths_data() {
        // Largeurs maps a requested width and whether the shortcut is held to the window width and
        // each button's width.
        QTest::addColumn<int>("largeur");
        QTest::addColumn<bool>("raccourci");
        QTest::addColumn<int>("fenetre");
        QTest::addColumn<int>("boutons");
        QTest::addColumn<int>("gaucheShow");
        // Below 136 each button is (width - 26) / 2, cut down: 100 gives 37, 101 gives 37 from
        // 37.5, 135 gives 54; from 136 on it stays 56. The show button's left is width - 11 -
        // button, so 100 - 11 - 37 = 52.
        QTest::newRow("minimum") << 50 << false << 50 << 12 << 27;
        QTest::newRow("100") << 100 << false << 100 << 37 << 52;
        QTest::newRow("101: 37.5 cut down") << 101 << false << 101 << 37 << 53;
        QTest::newRow("135") << 135 << false << 135 << 54 << 70;
        QTest::newRow("136") << 136 << false << 136 << 56 << 69;
        QTest::newRow("design") << 210 << false << 210 << 56 << 143;
        QTest::newRow("wide") << 400 << false << 400 << 56 << 333;
        // With the shortcut held, a width under 136 is raised to 136, where the buttons are full
        // width.
        QTest::newRow("100, shortcut held: snaps to 136") << 100 << true << 136 << 56 << 69;
        QTest::newRow("wide, shortcut held") << 300 << true << 300 << 56 << 233;
    }
    void buttonWidths() {
        QFETCH(int, largeur);
        QFETCH(bool, raccourci);
        QFETCH(int, fenetre);
        QFETCH(int, boutons);
        QFETCH(int, gaucheShow);
        QCOMPARE(WinCpteMess::Largeurs(largeur, raccourci), (LargeursCpteMess{fenetre, boutons}));

        WinCpteMess& win = ouvrir();
        // The modifier state is set only after the window is shown, so only the resize reads it.
        Fncts::ModificateursPourTests(raccourci ? Qt::ControlModifier : Qt::NoModifier);
        win.resize(largeur, 200);
        // QTRY because the width may be corrected after the resize request.
        QTRY_COMPARE(win.width(), fenetre);
        // Buttons sit 11 from the left and 19 above the bottom, 200 - 19 = 181, 16 high; the show
        // button ends where the list ends.
        QCOMPARE(win.PushButtRel->geometry(), QRect(11, 181, boutons, 16));
        QCOMPARE(win.PushButtShow->geometry(), QRect(gaucheShow, 181, boutons, 16));
        const QRect liste = win.ListBoxCpteMess->geometry();
        QCOMPARE(win.PushButtShow->geometry().right(), liste.right());
        // Widened again, the buttons take their full width back.
        Fncts::ModificateursPourTests(Qt::NoModifier);
        win.resize(300, 250);
        QCOMPARE(win.PushButtRel->geometry(), QRect(11, 231, 56, 16));
        QCOMPARE(win.PushButtShow->geometry(), QRect(233, 231, 56, 16));
    }

    // ------------------------------------------------------------ closing

    void closeDecision_data() {
        // Rows read: a quit not yet agreed is refused and the quit armed; an agreed quit closes;
        // otherwise the window closes with DrapMenu on or during a run, and is refused with a beep
        // when DrapMenu is off with no run.
        QTest::addColumn<bool>("appQuitte");
        QTest::addColumn<bool>("quitAccepte");
        QTest::addColumn<bool>("run");
        QTest::addColumn<bool>("drapMenu");
        QTest::addColumn<FermetureCpteMess>("expected");
        using F = FermetureCpteMess;
        QTest::newRow("quit before the main window agreed")
            << true << false << false << true << F::RefuserArmerQuit;
        QTest::newRow("quit before agreement, during a run")
            << true << false << true << false << F::RefuserArmerQuit;
        QTest::newRow("quit agreed") << true << true << false << false << F::Fermer;
        QTest::newRow("idle") << false << false << false << true << F::Fermer;
        QTest::newRow("a run") << false << false << true << false << F::Fermer;
        QTest::newRow("a dialog up, no run") << false << false << false << false << F::RefuserBip;
    }
    void closeDecision() {
        QFETCH(bool, appQuitte);
        QFETCH(bool, quitAccepte);
        QFETCH(bool, run);
        QFETCH(bool, drapMenu);
        QFETCH(FermetureCpteMess, expected);
        QCOMPARE(WinCpteMess::DecisionFermeture(appQuitte, quitAccepte, run, drapMenu), expected);

        // The same through the window's close box.
        WinCpteMess& win = ouvrir();
        win.setGeometry(60, 90, 250, 180);
        m_src.sauvees.clear();
        m_src.affichages.clear();
        m_src.quitEnCours = appQuitte;
        m_src.quitAccepte = quitAccepte;
        m_src.run = run;
        Fncts::DrapMenu = drapMenu;
        platform::takeBeepCount();
        // close() returns whether the window accepted closing.
        const bool ferme = win.close();
        test::expectBeeps(expected == FermetureCpteMess::RefuserBip ? 1 : 0);
        QCOMPARE(ferme, expected == FermetureCpteMess::Fermer);
        QCOMPARE(m_src.quitsArmes, expected == FermetureCpteMess::RefuserArmerQuit ? 1 : 0);
        // A close saves the geometry once and reports the window hidden; the N variant no longer
        // exists afterwards.
        if (ferme) {
            QCOMPARE(m_src.sauvees, QList<Place>{Place::of(QRect(60, 90, 250, 180))});
            QCOMPARE(m_src.affichages, QList<bool>{false});
            QVERIFY(!WinCpteMessN::exists());
        } else {
            QVERIFY(win.isVisible());
            QVERIFY(m_src.sauvees.isEmpty());
            QVERIFY(m_src.affichages.isEmpty());
        }
        // Back to idle before cleanup closes both variants.
        m_src.quitEnCours = false;
        m_src.run = false;
        Fncts::DrapMenu = true;
    }

    // The program's own close (a change of variant) goes through while the interface is busy.
    void programCloseIsNeverRefused() {
        WinCpteMess& win = ouvrir();
        // With DrapMenu off a close box would beep; Fermer(false) closes anyway, without a beep,
        // and reports the hide after the show.
        Fncts::DrapMenu = false;
        platform::takeBeepCount();
        WinCpteMess::Fermer(false);
        test::expectBeeps(0);
        QVERIFY(!WinCpteMessN::exists());
        QCOMPARE(m_src.affichages, (QList<bool>{true, false}));
        Q_UNUSED(win);
        // A variant made by a request but never opened goes too, without touching the saved place.
        m_src.sauvees.clear();
        // AjouterMaj creates the G variant without showing it; closing that one saves no place.
        WinCpteMessG::instance().AjouterMaj(0, 1);
        WinCpteMess::Fermer(true);
        QVERIFY(!WinCpteMessG::exists());
        QVERIFY(m_src.sauvees.isEmpty());
    }

    // A closed window is gone: the next use opens a new one, with an empty list and its own state.
    void closedWindowComesBackNew() {
        WinCpteMess& win = ouvrir();
        QTRY_COMPARE(win.ListBoxCpteMess->topLevelItemCount(), 3);
        // Closing deletes the window later; the QPointer turns null once it is destroyed.
        QPointer<WinCpteMess> ancien(&win);
        QVERIFY(win.close());
        QTRY_VERIFY(ancien.isNull());
        // A fresh instance starts with an empty list, Ligne and NbMessLigne at 0 and the marker
        // off; showing it queues a rebuild, Ligne -1, that fills the list only when the list timer
        // runs.
        WinCpteMess& nouveau = WinCpteMessN::instance();
        QCOMPARE(nouveau.ListBoxCpteMess->topLevelItemCount(), 0);
        QCOMPARE(nouveau.Ligne, 0);
        QCOMPARE(nouveau.NbMessLigne, 0);
        QCOMPARE(nouveau.ModeBounce(), M::Off);
        QVERIFY(nouveau.RectangleBounce->isHidden());
        nouveau.show();
        QCOMPARE(nouveau.Ligne, -1);
        QCOMPARE(nouveau.ListBoxCpteMess->topLevelItemCount(), 0); // until the list timer runs
        QTRY_COMPARE(nouveau.ListBoxCpteMess->topLevelItemCount(), 3);
    }

    // ------------------------------------------------------------ list

    void listRequests_data() {
        // Each pair is AjouterMaj(row, count); a count of -1 blanks the row and row -1 asks for a
        // rebuild, which reads m_src.lignes again.
        QTest::addColumn<Requetes>("requetes");
        QTest::addColumn<QStringList>("expected");
        const QStringList depart{"3|Un", " |Deux", "0|Trois"};
        QTest::newRow("counts, a blank for none, no separator")
            << Requetes{{0, 1234}, {2, 0}} << QStringList{"1234|Un", " |Deux", "0|Trois"};
        QTest::newRow("every row of a reset")
            << Requetes{{0, -1}, {1, -1}, {2, -1}} << QStringList{" |Un", " |Deux", " |Trois"};
        QTest::newRow("the latest count of a row")
            << Requetes{{1, 4}, {1, 5}} << QStringList{"3|Un", "5|Deux", "0|Trois"};
        // Requests wait for the list timer: a rebuild drops the row updates queued before it, so
        // {0, 9} is lost and the rebuilt counts 7, 8 and 6 show.
        QTest::newRow("a rebuild drops the rows before it")
            << Requetes{{0, 9}, {-1, -1}} << QStringList{"7|Un", "8|Deux", "6|Trois"};
        QTest::newRow("rows after a rebuild are kept")
            << Requetes{{0, 9}, {-1, -1}, {2, 11}} << QStringList{"7|Un", "8|Deux", "11|Trois"};
        // Rows 3, -2 and 32767 lie outside the three rows and are skipped, leaving only {1, 2}
        // applied.
        QTest::newRow("rows outside the list are left out")
            << Requetes{{3, 5}, {-2, 5}, {32767, 1}, {1, 2}} << QStringList{"3|Un", "2|Deux", "0|Trois"};
    }
    void listRequests() {
        QFETCH(Requetes, requetes);
        QFETCH(QStringList, expected);
        WinCpteMess& win = ouvrir();
        QTRY_COMPARE(comptes(win), (QStringList{"3|Un", " |Deux", "0|Trois"}));
        // The counts a rebuild would read now.
        m_src.lignes = {{7, QStringLiteral("Un")}, {8, QStringLiteral("Deux")}, {6, QStringLiteral("Trois")}};
        const int reconstructions = win.NbReconstructions();
        for (const auto& [ligne, nb] : requetes)
            win.AjouterMaj(ligne, nb);
        // Ligne and NbMessLigne keep the arguments of the latest request, not what was applied.
        QCOMPARE(win.Ligne, requetes.last().first);
        QCOMPARE(win.NbMessLigne, requetes.last().second);
        // Requests are applied when the list timer fires; once it has stopped the rows are final.
        QTRY_VERIFY(!win.TimerList.isActive());
        QCOMPARE(comptes(win), expected);
        // One rebuild for a batch holding a row of -1, none otherwise.
        const bool rebuild =
            std::any_of(requetes.begin(), requetes.end(), [](auto r) { return r.first == -1; });
        QCOMPARE(win.NbReconstructions(), reconstructions + (rebuild ? 1 : 0));
        // After the updates no row is shown selected.
        QVERIFY(!win.ListBoxCpteMess->currentItem() || win.ListBoxCpteMess->selectedItems().isEmpty());
    }

    // A count of up to five digits reads whole: the cell is not cut to "…".
    void countsReadWhole_data() {
        QTest::addColumn<int>("nb");
        QTest::newRow("4 digits") << 1234;
        QTest::newRow("5 digits") << 99999;
    }
    void countsReadWhole() {
        QFETCH(int, nb);
        WinCpteMess& win = ouvrir();
        win.AjouterMaj(0, nb);
        QTRY_VERIFY(!win.TimerList.isActive());
        QTreeWidget* liste = win.ListBoxCpteMess;
        // The count is written out whole, digits only.
        const QString texte = liste->topLevelItem(0)->text(0);
        QCOMPARE(texte, QString::number(nb));
        const QRect cellule = liste->visualRect(liste->model()->index(0, 0));
        // The item view's text margin, each side.
        const int marge = liste->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, liste) + 1;
        // The room for text is the cell width less the margin on both sides; eliding within it
        // must change nothing.
        const int place = cellule.width() - 2 * marge;
        QVERIFY2(QFontMetrics(liste->font()).horizontalAdvance(texte) <= place,
                 qPrintable(QString::number(cellule.width())));
        QCOMPARE(QFontMetrics(liste->font()).elidedText(texte, Qt::ElideRight, place), texte);
    }

    // A row update on a new window, before its rebuild has run, does not fail.
    void rowUpdateOnAnEmptyList() {
        // Created but not shown, the update for row 1 is queued and then dropped by the rebuild
        // that showing queues, so Deux stays blank; the update for row 2, made after show, comes
        // after that rebuild and gives 5.
        WinCpteMess& win = WinCpteMessN::instance();
        win.AjouterMaj(1, 4);
        win.show();
        win.AjouterMaj(2, 5);
        QTRY_COMPARE(comptes(win), (QStringList{"3|Un", " |Deux", "5|Trois"}));
    }

    // ------------------------------------------------------------ controls, buttons, keys

    // The two variants build the same controls; only how they float differs.
    void bothVariantsAlike() {
        // Both variants are open together and must match in controls, layout and tab order,
        // differing only in staying on top.
        WinCpteMess& n = ouvrir(false);
        WinCpteMess& g = ouvrir(true);
        for (WinCpteMess* win : {&n, &g}) {
            QCOMPARE(win->windowTitle(), QStringLiteral("Quillmoat"));
            QCOMPARE(win->minimumSize(), QSize(50, 50));
            QCOMPARE(win->maximumSize(), QSize(32000, 32000));
            QVERIFY(!(win->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QVERIFY(win->windowFlags() & Qt::WindowCloseButtonHint);
            QCOMPARE(win->PushButtRel->text(), QStringLiteral("Relever"));
            QCOMPARE(win->PushButtShow->text(), QStringLiteral("Afficher"));
            QCOMPARE(win->PushButtRel->font().pointSize(), 10);
            QCOMPARE(win->ListBoxCpteMess->font().pointSize(), 11);
            QCOMPARE(win->ListBoxCpteMess->columnCount(), 2);
            QVERIFY(win->ListBoxCpteMess->isHeaderHidden());
            // 30 at least; wider when five digits need it (countsReadWhole).
            QCOMPARE(win->ListBoxCpteMess->columnWidth(0), std::max(30, n.ListBoxCpteMess->columnWidth(0)));
            QCOMPARE(win->ListBoxCpteMess->selectionMode(), QAbstractItemView::SingleSelection);
            QCOMPARE(win->ListBoxCpteMess->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(win->ListBoxCpteMess->header()->sectionResizeMode(0), QHeaderView::Fixed);
            // Labels 0 and 1 exist and are hidden; index 2 gives null.
            QVERIFY(win->LabBlockUI(0) != nullptr && win->LabBlockUI(0)->isHidden());
            QVERIFY(win->LabBlockUI(1) != nullptr && win->LabBlockUI(1)->isHidden());
            QVERIFY(win->LabBlockUI(2) == nullptr);
            // No control carries a help tag.
            for (QWidget* c : win->findChildren<QWidget*>())
                QVERIFY2(c->toolTip().isEmpty(), qPrintable(c->objectName()));
            QTRY_COMPARE(win->ListBoxCpteMess->topLevelItemCount(), 3);
            // Counts are right-aligned in their column.
            QCOMPARE(Qt::Alignment(win->ListBoxCpteMess->topLevelItem(0)->textAlignment(0)) &
                         Qt::AlignHorizontal_Mask,
                     Qt::AlignRight);
        }
        QVERIFY(g.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(n.windowFlags() & Qt::WindowStaysOnTopHint));
        // Same place for both, and each control of N has the geometry of the control of the same
        // name in G.
        QCOMPARE(n.geometry(), g.geometry());
        for (QWidget* c : {static_cast<QWidget*>(n.ListBoxCpteMess), static_cast<QWidget*>(n.PushButtRel),
                           static_cast<QWidget*>(n.PushButtShow)})
            QCOMPARE(c->geometry(), g.findChild<QWidget*>(c->objectName())->geometry());
        // Tab goes list, fetch, show.
        QStringList ordre;
        // Walks the focus chain from the list, keeping direct children that take Tab focus, until
        // three are found.
        for (QWidget* c = n.ListBoxCpteMess; ordre.size() < 3; c = c->nextInFocusChain())
            if (c->parentWidget() == &n && (c->focusPolicy() & Qt::TabFocus)) ordre << c->objectName();
        QCOMPARE(ordre, (QStringList{"ListBoxCpteMess", "PushButtRel", "PushButtShow"}));
    }

    void buttons() {
        WinCpteMess& win = ouvrir();
        // Show asks the source to show the main window; Relever asks it to fetch.
        win.PushButtShow->click();
        QCOMPARE(m_src.montrees, 1);
        win.PushButtRel->click();
        QCOMPARE(m_src.releves, 1);
        // Beside a running purge, no fetch, even when the button was left enabled.
        m_src.purge = true;
        win.PushButtRel->click();
        QCOMPARE(m_src.releves, 1);
    }

    // Escape during a run is the user's stop; every key but Tab stays with the window.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("run");
        QTest::addColumn<int>("arrets");
        // Esc during a run calls ArretUrgence once; Esc while idle, or a letter during a run,
        // calls nothing.
        QTest::newRow("Esc during a run") << int(Qt::Key_Escape) << true << 1;
        QTest::newRow("Esc while idle") << int(Qt::Key_Escape) << false << 0;
        QTest::newRow("a letter during a run") << int(Qt::Key_A) << true << 0;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(bool, run);
        QFETCH(int, arrets);
        WinCpteMess& win = ouvrir();
        m_src.run = run;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                        key == Qt::Key_A ? QStringLiteral("a") : QString());
        // Sent straight to the window; the key must come back accepted whether or not it did
        // anything.
        QApplication::sendEvent(&win, &press);
        QVERIFY(press.isAccepted());
        QCOMPARE(m_src.arrets, arrets);
    }
};

QM_TEST_MAIN(TestWinCpteMess)
#include "tst_wincptemess.moc"
