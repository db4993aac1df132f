// Docking beside the main window as a function of the geometries: where the window goes (or that it
// stays), and what is remembered, for every rule and tie of the docking.
#include "platform/Ancrage.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace qm;
using platform::AlignementDessous;
using platform::MemoAncrage;

// QTest::addColumn and QFETCH carry these two types through the data table, so both are declared
// as meta-types.
Q_DECLARE_METATYPE(qm::platform::MemoAncrage)
Q_DECLARE_METATYPE(std::optional<QPoint>)

namespace {

// A single 1920×1080 screen at the origin and an 800×600 main window at 100,100 (right edge 900,
// bottom 700) are the default geometry of most rows.
const QRect kEcran(0, 0, 1920, 1080);
const QRect kMain(100, 100, 800, 600);
// The connection window's size.
const QSize kSocket(64, 64);

// Drop: the window's own place. Suivre: the main window moved or changed size. Dessous: snap under it.
enum Appel { Lacher, Suivre, Dessous };

// Window rectangle with its top-left at x,y, sized as the 64×64 connection window unless another
// size is given, as the 292×134 panel rows do.
QRect fen(int x, int y, QSize taille = kSocket) {
    return {QPoint(x, y), taille};
}

} // namespace

// Each data row calls Ancrer once; the three other tests chain calls and check that the memo
// carried between them gives the right places.
class TestAncrage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Columns: the memo before the call, main window, window, screen, which call it is, the
    // alignment under the main window, the expected returned place and the memo after; an empty
    // place means the window stays where it is.
    void regles_data() {
        QTest::addColumn<MemoAncrage>("avant");
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QRect>("fenetre");
        QTest::addColumn<QRect>("ecran");
        QTest::addColumn<int>("appel");
        QTest::addColumn<int>("alignement");
        QTest::addColumn<std::optional<QPoint>>("place");
        QTest::addColumn<MemoAncrage>("apres");

        const int droite = int(AlignementDessous::Droite);
        const int gauche = int(AlignementDessous::Gauche);
        // All-zero memo: nothing remembered yet.
        const MemoAncrage zero;
        const MemoAncrage cote{850, 100, 800, 600}; // right of the main window's centre
        const std::optional<QPoint> reste;

        // A drop is recorded where it lies, corrected only off the screen or above 30.
        QTest::newRow("drop kept") << zero << kMain << fen(950, 200) << kEcran << int(Lacher) << droite
                                   << reste << MemoAncrage{850, 100, 800, 600};
        // The offset is window minus main: 950−100 and 200−100 give 850,100 in the row above, and
        // here 500−100 and 30−100 give 400,−70; the main window's 800×600 size is stored with it.
        QTest::newRow("drop Top 30 kept") << zero << kMain << fen(500, 30) << kEcran << int(Lacher) << droite
                                          << reste << MemoAncrage{400, -70, 800, 600};
        // A Top under 30 goes to 60, and the stored offset follows the corrected place: 60−100 =
        // −40.
        QTest::newRow("drop Top 29 to 60")
            << zero << kMain << fen(500, 29) << kEcran << int(Lacher) << droite
            << std::optional(QPoint(500, 60)) << MemoAncrage{400, -40, 800, 600};
        QTest::newRow("drop Top 10 to 60")
            << zero << kMain << fen(500, 10) << kEcran << int(Lacher) << droite
            << std::optional(QPoint(500, 60)) << MemoAncrage{400, -40, 800, 600};
        // Off the left edge the window moves to the screen's left, 0, so the offset is 0−100 =
        // −100.
        QTest::newRow("drop Left -1 to 0")
            << zero << kMain << fen(-1, 200) << kEcran << int(Lacher) << droite
            << std::optional(QPoint(0, 200)) << MemoAncrage{-100, 100, 800, 600};
        // Both corrections at once: x goes to 0 and y to 60, giving −100,−40.
        QTest::newRow("saved -40,10 to 0,60")
            << zero << kMain << fen(-40, 10) << kEcran << int(Lacher) << droite
            << std::optional(QPoint(0, 60)) << MemoAncrage{-100, -40, 800, 600};
        // The right edge is clamped to the screen's: 1900+64 passes 1920, so x becomes 1856 and
        // the offset 1756.
        QTest::newRow("drop past the right edge")
            << zero << kMain << fen(1900, 200) << kEcran << int(Lacher) << droite
            << std::optional(QPoint(1920 - 64, 200)) << MemoAncrage{1756, 100, 800, 600};
        // 1856+64 = 1920 touches the edge exactly and counts as on screen, so nothing moves.
        QTest::newRow("drop right edge on the screen's edge")
            << zero << kMain << fen(1856, 200) << kEcran << int(Lacher) << droite << reste
            << MemoAncrage{1756, 100, 800, 600};
        // 1050+64 passes 1080, so y becomes 1016 and the offset 916.
        QTest::newRow("drop past the bottom")
            << zero << kMain << fen(200, 1050) << kEcran << int(Lacher) << droite
            << std::optional(QPoint(200, 1080 - 64)) << MemoAncrage{100, 916, 800, 600};
        // A screen narrower than the window: the corrected Left is negative and stays so.
        QTest::newRow("narrow screen")
            << zero << kMain << fen(10, 100) << QRect(0, 0, 50, 1080) << int(Lacher) << droite
            << std::optional(QPoint(-14, 100)) << MemoAncrage{-114, 0, 800, 600};

        // Under the main window: right edges lined up for the connection window, left edges for the panel.
        QTest::newRow("under, right edges")
            << cote << kMain << fen(300, 300) << kEcran << int(Dessous) << droite
            << std::optional(QPoint(836, 726)) << MemoAncrage{736, 626, 800, 600};
        // Under the main window the top is its bottom plus 26 (700+26 = 726); right-aligned, the
        // 64-wide window's x is 900−64 = 836, remembered as 736,626, and left-aligned the panel
        // takes the main window's left, 100, remembered as 0,626.
        QTest::newRow("under, left edges")
            << cote << kMain << fen(300, 300, QSize(292, 134)) << kEcran << int(Dessous) << gauche
            << std::optional(QPoint(100, 726)) << MemoAncrage{0, 626, 800, 600};
        // The snap is then clamped like a drop: the main bottom is 1000, 1026+64 passes 1080, so y
        // is 1016 and DecalY is 1016−400 = 616.
        QTest::newRow("under, off the bottom")
            << zero << QRect(100, 400, 800, 600) << fen(300, 300) << kEcran << int(Dessous) << droite
            << std::optional(QPoint(836, 1016)) << MemoAncrage{736, 616, 800, 600};
        // The 134-high panel goes to 1080−134 = 946, stored as 946−400 = 546.
        QTest::newRow("under, left edges, off the bottom")
            << zero << QRect(100, 400, 800, 600) << fen(300, 300, QSize(292, 134)) << kEcran << int(Dessous)
            << gauche << std::optional(QPoint(100, 1080 - 134)) << MemoAncrage{0, 546, 800, 600};

        // Following: back to the remembered offset, nothing remembered unless corrected.
        QTest::newRow("follow a move") << cote << QRect(130, 140, 800, 600) << fen(950, 200) << kEcran
                                       << int(Suivre) << droite << std::optional(QPoint(980, 240)) << cote;
        // A pure move adds the stored offset to the new corner (130+850, 140+100 = 980,240 in the
        // row above). On a resize, an offset past half the remembered width is kept from the far
        // edge instead: 850 > 400, so x = 100+1000+(850−800) = 1150, while 100 < 300 keeps y at
        // 100+100.
        QTest::newRow("follow, wider, right half")
            << cote << QRect(100, 100, 1000, 600) << fen(950, 200) << kEcran << int(Suivre) << droite
            << std::optional(QPoint(1150, 200)) << cote;
        // DecalX 100 lies in the left half (under 400), so x stays 100+100 = 200 whatever the new
        // width.
        QTest::newRow("follow, wider, left half")
            << MemoAncrage{100, 650, 800, 600} << QRect(100, 100, 900, 600) << fen(200, 750) << kEcran
            << int(Suivre) << droite << std::optional(QPoint(200, 750)) << MemoAncrage{100, 650, 800, 600};
        // DecalY 650 is past half of 600, so y = 100+700+(650−600) = 850.
        QTest::newRow("follow, taller, lower half")
            << MemoAncrage{100, 650, 800, 600} << QRect(100, 100, 800, 700) << fen(200, 750) << kEcran
            << int(Suivre) << droite << std::optional(QPoint(200, 850)) << MemoAncrage{100, 650, 800, 600};
        // The half keeps its fraction: 301 / 2 = 150.5, and the test is strict.
        QTest::newRow("Left 251 beyond 250.5")
            << MemoAncrage{151, 100, 301, 600} << QRect(100, 100, 401, 600) << fen(251, 200) << kEcran
            << int(Suivre) << droite << std::optional(QPoint(351, 200)) << MemoAncrage{151, 100, 301, 600};
        // 150 is not above 150.5, so x is 100+150 = 250; the row above had 151, giving
        // 100+401+(151−301) = 351.
        QTest::newRow("Left 250 short of 250.5")
            << MemoAncrage{150, 100, 301, 600} << QRect(100, 100, 401, 600) << fen(250, 200) << kEcran
            << int(Suivre) << droite << std::optional(QPoint(250, 200)) << MemoAncrage{150, 100, 301, 600};
        // An offset exactly at half the width (150 of 300) is not beyond it, so the left edge
        // anchors: 100+150 = 250.
        QTest::newRow("Left on the centre")
            << MemoAncrage{150, 100, 300, 600} << QRect(100, 100, 400, 600) << fen(250, 200) << kEcran
            << int(Suivre) << droite << std::optional(QPoint(250, 200)) << MemoAncrage{150, 100, 300, 600};
        // The same holds for Top: 300 of 600 keeps y at 100+300 = 400.
        QTest::newRow("Top on the centre")
            << MemoAncrage{150, 300, 800, 600} << QRect(100, 100, 800, 700) << fen(250, 400) << kEcran
            << int(Suivre) << droite << std::optional(QPoint(250, 400)) << MemoAncrage{150, 300, 800, 600};
        // Nothing remembered yet: any Left or Top beyond the main window's goes to its far edge.
        QTest::newRow("follow before any snapshot, beyond")
            << zero << kMain << fen(300, 300) << kEcran << int(Suivre) << droite
            << std::optional(QPoint(900, 700)) << zero;
        // With the zero memo, the row above goes to 100+800, 100+600 = 900,700; a window on the
        // main window's corner is not beyond it and stays at 100,100. The memo stays zero in both
        // rows.
        QTest::newRow("follow before any snapshot, on the corner")
            << zero << kMain << fen(100, 100) << kEcran << int(Suivre) << droite
            << std::optional(QPoint(100, 100)) << zero;
        // The follow gives 1100+800+50 = 1950, clamped to 1856, and the corrected offset 1856−1100
        // = 756 replaces the remembered one.
        QTest::newRow("follow off the screen, remembered")
            << cote << QRect(1100, 100, 800, 600) << fen(950, 200) << kEcran << int(Suivre) << droite
            << std::optional(QPoint(1856, 200)) << MemoAncrage{756, 100, 800, 600};
        // 100−80 = 20 is above 30, so y becomes 60 and DecalY becomes −40.
        QTest::newRow("follow above 30, remembered")
            << MemoAncrage{50, -80, 800, 600} << kMain << fen(150, 20) << kEcran << int(Suivre) << droite
            << std::optional(QPoint(150, 60)) << MemoAncrage{50, -40, 800, 600};

        // Places are 16-bit: 32000 + 1000 wraps to -32536, which the screen then corrects to 0 (uncut, the
        // sum would have gone to the right edge).
        QTest::newRow("16-bit cut of a sum")
            << MemoAncrage{1000, 100, 800, 600} << QRect(32000, 100, 800, 600) << fen(0, 200) << kEcran
            << int(Suivre) << droite << std::optional(QPoint(0, 200)) << MemoAncrage{-32000, 100, 800, 600};
        // On a drop the offset itself is cut: 5000−(−30000) = 35000 wraps to −30536, while the
        // window lies on the 20000-wide screen and stays.
        QTest::newRow("16-bit cut of an offset")
            << zero << QRect(-30000, 100, 800, 600) << fen(5000, 200) << QRect(0, 0, 20000, 1080)
            << int(Lacher) << droite << reste << MemoAncrage{-30536, 100, 800, 600};

        // The screen is the main window's: one left of or below the first keeps its own edges.
        QTest::newRow("screen left of the first")
            << zero << QRect(-1200, 100, 800, 600) << fen(-500, 200) << QRect(-1280, 0, 1280, 1024)
            << int(Lacher) << droite << reste << MemoAncrage{700, 100, 800, 600};
        // A screen at negative x works the same: the row above stores −500−(−1200) = 700 without a
        // move. Here the limit is this screen's left, 1920, so 1900 is moved to 1920 and the
        // offset becomes 1920−2000 = −80.
        QTest::newRow("screen right of the first, past its left")
            << zero << QRect(2000, 100, 800, 600) << fen(1900, 200) << QRect(1920, 0, 1280, 1024)
            << int(Lacher) << droite << std::optional(QPoint(1920, 200)) << MemoAncrage{-80, 100, 800, 600};
        // The top margin counts from the screen's own top: 1100 is under 1080+30, so the window
        // goes to 1080+60 = 1140, offset 1140−1200 = −60.
        QTest::newRow("screen below the first, top margin")
            << zero << QRect(100, 1200, 800, 600) << fen(300, 1100) << QRect(0, 1080, 1920, 1080)
            << int(Lacher) << droite << std::optional(QPoint(300, 1140)) << MemoAncrage{200, -60, 800, 600};
        // The bottom is this screen's, 1080+1080 = 2160: 2150+64 passes it, giving 2096 and offset
        // 896.
        QTest::newRow("screen below the first, bottom")
            << zero << QRect(100, 1200, 800, 600) << fen(300, 2150) << QRect(0, 1080, 1920, 1080)
            << int(Lacher) << droite << std::optional(QPoint(300, 2160 - 64))
            << MemoAncrage{200, 896, 800, 600};
    }
    // Ancrer updates the memo in place and returns the place to move to, or nothing when the
    // window stays; Suivre and Dessous set one flag each, and Lacher sets neither.
    void regles() {
        QFETCH(MemoAncrage, avant);
        QFETCH(QRect, main);
        QFETCH(QRect, fenetre);
        QFETCH(QRect, ecran);
        QFETCH(int, appel);
        QFETCH(int, alignement);
        QFETCH(std::optional<QPoint>, place);
        QFETCH(MemoAncrage, apres);
        // Local copy, so Ancrer's writes through its memo argument can be compared with the row's
        // expected memo.
        MemoAncrage memo = avant;
        const std::optional<QPoint> obtenu = platform::Ancrer(
            memo, main, fenetre, ecran, appel == Suivre, appel == Dessous, AlignementDessous(alignement));
        QCOMPARE(obtenu, place);
        // Compared field by field so a failure names the field that differs.
        QCOMPARE(memo.DecalX, apres.DecalX);
        QCOMPARE(memo.DecalY, apres.DecalY);
        QCOMPARE(memo.LargWinMain, apres.LargWinMain);
        QCOMPARE(memo.HautWinMain, apres.HautWinMain);
    }

    // Following never remembers, so moving the main window away and back returns the window exactly.
    void suivreAllerRetour() {
        MemoAncrage memo;
        QRect fenetre = fen(950, 200);
        // The drop at 950,200 needs no correction and stores 850,100,800,600; the follows to
        // 160,90 and back then give 1010,190 and 950,200.
        QVERIFY(!platform::Ancrer(memo, kMain, fenetre, kEcran, false, false, AlignementDessous::Droite));
        const MemoAncrage pris = memo;
        for (const QRect& main : {QRect(160, 90, 800, 600), QRect(100, 100, 800, 600)}) {
            const std::optional<QPoint> p =
                platform::Ancrer(memo, main, fenetre, kEcran, true, false, AlignementDessous::Droite);
            QVERIFY(p);
            fenetre.moveTopLeft(*p);
        }
        QCOMPARE(fenetre.topLeft(), QPoint(950, 200));
        // Relies on MemoAncrage's equality: the follows leave the memo as the drop stored it.
        QCOMPARE(memo, pris);
    }

    // A correction while following is remembered: going back keeps the corrected offset.
    void suivreCorrigeGardeLaCorrection() {
        MemoAncrage memo;
        QRect fenetre = fen(950, 200);
        platform::Ancrer(memo, kMain, fenetre, kEcran, false, false, AlignementDessous::Droite);
        // The drop stores 850,100; at 1100 the follow is clamped to 1856 and stores 756, so on the
        // way back the window lands at 100+800+(756−800) = 856 instead of 950.
        for (const QRect& main : {QRect(1100, 100, 800, 600), QRect(100, 100, 800, 600)}) {
            const std::optional<QPoint> p =
                platform::Ancrer(memo, main, fenetre, kEcran, true, false, AlignementDessous::Droite);
            QVERIFY(p);
            fenetre.moveTopLeft(*p);
        }
        QCOMPARE(fenetre.topLeft(), QPoint(856, 200));
        QCOMPARE(memo, (MemoAncrage{756, 100, 800, 600}));
    }

    // The remembered main width carries the right-edge anchoring over several resizes.
    void plusieursRedimensionnements() {
        MemoAncrage memo;
        QRect fenetre = fen(950, 200);
        platform::Ancrer(memo, kMain, fenetre, kEcran, false, false, AlignementDessous::Droite);
        // The offset 850 over a width of 800 leaves the window 50 past the right edge, and
        // following keeps that: 900 gives 1050, 1000 gives 1150, 700 gives 850, none of them
        // clamped.
        for (int largeur : {900, 1000, 700}) {
            const std::optional<QPoint> p = platform::Ancrer(memo, QRect(100, 100, largeur, 600), fenetre,
                                                             kEcran, true, false, AlignementDessous::Droite);
            QVERIFY(p);
            fenetre.moveTopLeft(*p);
            QCOMPARE(fenetre.x(), 100 + largeur + 50);
        }
    }
};

QM_TEST_MAIN(TestAncrage)
#include "tst_ancrage.moc"
