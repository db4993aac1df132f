/*
 * Checks that AnchorLayout places each control from a rectangle drawn for a design window size and
 * moves or stretches it by how far the real window differs, edge by edge, according to its
 * anchors. Each layout pass starts again from the stored design rectangle, so sizes never build up
 * over resizes. The tests cover anchor combinations, shrinking, a shown window with a hidden
 * control, the minimum window size, moving a control's design rectangle, re-placing controls in a
 * grown window and deleting a placed control.
 */
#include "support/TestSupport.h"

#include "platform/AnchorLayout.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

using qm::platform::AnchorLayout;
using qm::platform::Anchors;

namespace {

// One bit per edge, so a test row can OR them together; anchorsOf turns such a mask into the
// Anchors fields, so (L | B) anchors only left and bottom.
constexpr int L = 1, T = 2, R = 4, B = 8;

Anchors anchorsOf(int mask) {
    return {.left = bool(mask & L), .top = bool(mask & T), .right = bool(mask & R), .bottom = bool(mask & B)};
}

// Resizes a window that is not shown and lets its layout run, as a resize event would.
void resizeAndLayout(QWidget& window, QSize size) {
    window.resize(size);
    // Invalidating first makes activate lay the controls out again, since activate does nothing on
    // a layout that is still valid.
    window.layout()->invalidate();
    window.layout()->activate();
}

} // namespace

class TestAnchorLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsAnchors_data() {
        QTest::addColumn<int>("anchors");
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<QRect>("expected");
        // Design: window 200x100, control at 20,30 sized 40x10.
        const QSize grown(300, 160); // +100, +60
        QTest::newRow("left top stays") << (L | T) << grown << QRect(20, 30, 40, 10);
        QTest::newRow("left right stretches") << (L | R | T) << grown << QRect(20, 30, 140, 10);
        QTest::newRow("right moves") << (R | T) << grown << QRect(120, 30, 40, 10);
        QTest::newRow("no horizontal anchor keeps to centre") << T << grown << QRect(70, 30, 40, 10);
        QTest::newRow("bottom moves") << (L | B) << grown << QRect(20, 90, 40, 10);
        QTest::newRow("top bottom stretches") << (L | T | B) << grown << QRect(20, 30, 40, 70);
        QTest::newRow("no anchor keeps to centre") << 0 << grown << QRect(70, 60, 40, 10);
        QTest::newRow("all anchors stretch both") << (L | T | R | B) << grown << QRect(20, 30, 140, 70);
        // Shrinking by 40 and 20 moves a right and bottom anchored control back by as much: x is
        // 20 - 40 = -20, y is 30 - 20 = 10, even past the left edge.
        QTest::newRow("shrunk right moves back") << (R | B) << QSize(160, 80) << QRect(-20, 10, 40, 10);
        // The width would be 40 + (140 - 200) = -20 and the height 10 + (80 - 100) = -10; both are
        // kept at zero.
        QTest::newRow("shrunk below width gives zero, not negative")
            << (L | R | T | B) << QSize(140, 80) << QRect(20, 30, 0, 0);
        QTest::newRow("design size leaves design")
            << (L | R | T | B) << QSize(200, 100) << QRect(20, 30, 40, 10);
    }
    void followsAnchors() {
        QFETCH(int, anchors);
        QFETCH(QSize, windowSize);
        QFETCH(QRect, expected);
        QWidget window;
        auto* layout = new AnchorLayout(&window, QSize(200, 100));
        auto* control = new QPushButton(QStringLiteral("OK"));
        layout->place(control, QRect(20, 30, 40, 10), anchorsOf(anchors));
        QCOMPARE(control->parentWidget(), &window);
        resizeAndLayout(window, windowSize);
        QCOMPARE(control->geometry(), expected);
        // Resizing back returns to the design: nothing accumulates.
        resizeAndLayout(window, QSize(200, 100));
        QCOMPARE(control->geometry(), QRect(20, 30, 40, 10));
    }

    void shownWindowFollowsResizeAndHiddenControlsToo() {
        QWidget window;
        auto* layout = new AnchorLayout(&window, QSize(200, 100));
        auto* button = new QPushButton(QStringLiteral("OK"));
        auto* hidden = new QLabel(QStringLiteral("x"));
        layout->place(button, QRect(150, 70, 40, 20), {.right = true, .bottom = true});
        layout->place(hidden, QRect(10, 10, 180, 16), {.left = true, .top = true, .right = true});
        hidden->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(200, 100)); // the design size is the size hint
        window.resize(260, 130);
        // The resize of a shown window reaches the layout through events, hence the wait; 150 + 60
        // = 210 and 70 + 30 = 100.
        QTRY_COMPARE(button->geometry(), QRect(210, 100, 40, 20));
        // A hidden control is laid out as well (180 + 60 = 240 wide), so showing it later needs no
        // further pass.
        QCOMPARE(hidden->geometry(), QRect(10, 10, 240, 16));
        hidden->show();
        QCOMPARE(hidden->geometry(), QRect(10, 10, 240, 16));
    }

    void minimumSizeIsAppliedToWindow() {
        QWidget window;
        auto* layout = new AnchorLayout(&window, QSize(200, 100));
        auto* control = new QPushButton;
        layout->place(control, QRect(150, 70, 40, 20), {.right = true, .bottom = true});
        layout->setMinimumWindowSize(QSize(150, 80));
        QCOMPARE(layout->minimumSize(), QSize(150, 80));
        QCOMPARE(window.minimumSize(), QSize(150, 80));
        QCOMPARE(layout->sizeHint(), QSize(200, 100));
        // The window cannot go below the minimum, so it stays 150x80 and the right and bottom
        // anchored control lands at 150 - 50 = 100 and 80 - 30 = 50.
        resizeAndLayout(window, QSize(100, 50));
        QCOMPARE(window.size(), QSize(150, 80));
        QCOMPARE(control->geometry(), QRect(100, 50, 40, 20));
    }

    void movedDesignSurvivesResizes() {
        QWidget window;
        auto* layout = new AnchorLayout(&window, QSize(200, 100));
        auto* bottom = new QPushButton;
        auto* top = new QPushButton;
        layout->place(bottom, QRect(10, 50, 100, 20), {.left = true, .right = true, .bottom = true});
        layout->place(top, QRect(10, 10, 100, 20), {.left = true, .top = true});
        resizeAndLayout(window, QSize(240, 130));
        QCOMPARE(bottom->geometry(), QRect(10, 80, 140, 20));

        // moveDesign shifts the stored design rectangle by the given offsets and applies it at
        // once against the current window: y goes from 80 to 82, and the design y from 50 to 52.
        QVERIFY(layout->moveDesign(bottom, 0, 2));
        QCOMPARE(bottom->geometry(), QRect(10, 82, 140, 20)); // moved at once
        QCOMPARE(layout->designRect(bottom), QRect(10, 52, 100, 20));
        resizeAndLayout(window, QSize(200, 100));
        QCOMPARE(bottom->geometry(), QRect(10, 52, 100, 20));
        QCOMPARE(top->geometry(), QRect(10, 10, 100, 20));

        // A control never placed in this layout is refused and left where it was.
        QPushButton stranger(&window);
        stranger.move(5, 5);
        QVERIFY(!layout->moveDesign(&stranger, 0, 2));
        QCOMPARE(stranger.pos(), QPoint(5, 5));
    }

    // A window's handler re-places two controls in a row: the first place invalidates the layout, and the
    // second must still be laid against the window's size, not the design's.
    void placesInARowInAGrownWindow() {
        QWidget window;
        auto* layout = new AnchorLayout(&window, QSize(200, 100));
        auto* a = new QPushButton;
        auto* b = new QPushButton;
        layout->place(a, QRect(10, 70, 50, 20), {.left = true, .bottom = true});
        layout->place(b, QRect(140, 70, 50, 20), {.right = true, .bottom = true});
        resizeAndLayout(window, QSize(300, 160));
        // Placing a invalidates the layout; b must still be laid against the 300x160 window, so
        // its x is 160 + 100 = 260 and both rows sit at y 70 + 60 = 130.
        layout->place(a, QRect(10, 70, 30, 20), {.left = true, .bottom = true});
        layout->place(b, QRect(160, 70, 30, 20), {.right = true, .bottom = true});
        QCOMPARE(a->geometry(), QRect(10, 130, 30, 20));
        QCOMPARE(b->geometry(), QRect(260, 130, 30, 20));
    }

    void destroyedControlLeavesLayout() {
        QWidget window;
        auto* layout = new AnchorLayout(&window, QSize(200, 100));
        auto* gone = new QPushButton;
        auto* kept = new QPushButton;
        layout->place(gone, QRect(0, 0, 10, 10), {.left = true, .top = true});
        layout->place(kept, QRect(0, 20, 10, 10), {.left = true, .bottom = true});
        // Deleting a placed control drops its entry from the layout, leaving one; the bottom
        // anchored control then moves down by the 40-pixel growth, to y 60.
        delete gone;
        QCOMPARE(layout->count(), 1);
        resizeAndLayout(window, QSize(200, 140));
        QCOMPARE(kept->geometry(), QRect(0, 60, 10, 10));
    }
};

QM_TEST_MAIN(TestAnchorLayout)
#include "tst_anchorlayout.moc"
