/*
 * Checks that WindowStack keeps top-level windows front-most first: showing or activating a window
 * moves it to the front, bringToFront moves it and shows it again, hiding keeps its place, and
 * destruction drops it. The window in m_early is shown before install and lives through every
 * test, so each expected order ends with it. orderOf filters the global stack down to a test's own
 * windows, so other windows cannot disturb the comparisons.
 */
#include "support/TestSupport.h"

#include "platform/WindowStack.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <memory>

using qm::platform::WindowStack;

namespace {

// The stack restricted to the given windows, front-most first.
QList<QWidget*> orderOf(const QList<QWidget*>& mine) {
    QList<QWidget*> result;
    const QList<QWidget*> all = WindowStack::windows();
    // The result follows the stack's order, not the order of mine: with mine {a, b} and a stack of
    // {b, x, a}, it gives {b, a}.
    for (QWidget* w : all)
        if (mine.contains(w)) result.append(w);
    return result;
}

std::unique_ptr<QWidget> makeWindow(const QString& title) {
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(title);
    w->resize(120, 80);
    return w;
}

// Shows a window and waits until the platform has made it active, so no late activation reorders later.
bool showActive(QWidget* w) {
    w->show();
    // A timeout returns false, so the caller's QVERIFY fails rather than letting a late activation
    // reorder the stack.
    return QTest::qWaitForWindowActive(w);
}

} // namespace

class TestWindowStack : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> m_early;

private Q_SLOTS:
    void initTestCase() {
        // A window shown before tracking starts is taken in.
        m_early = makeWindow(QStringLiteral("early"));
        QVERIFY(showActive(m_early.get()));
        WindowStack::install();
        // Comparing against the exact one-item list shows the repeated install did not list the
        // early window twice.
        WindowStack::install();
        QCOMPARE(orderOf({m_early.get()}), QList<QWidget*>{m_early.get()});
    }
    void cleanupTestCase() { m_early.reset(); }

    void shownAndActivatedWindowsComeToFront() {
        auto a = makeWindow(QStringLiteral("A"));
        auto b = makeWindow(QStringLiteral("B"));
        auto c = makeWindow(QStringLiteral("C"));
        QVERIFY(showActive(a.get()));
        QVERIFY(showActive(b.get()));
        // Showing alone brings a window to the front, before any activation arrives.
        c->setAttribute(Qt::WA_ShowWithoutActivating);
        // The order is read right after show, with no wait, so only the show itself can have moved
        // c to the front.
        c->show();
        QCOMPARE(WindowStack::windows().first(), c.get());
        const QList<QWidget*> mine{a.get(), b.get(), c.get(), m_early.get()};
        QCOMPARE(orderOf(mine), (QList<QWidget*>{c.get(), b.get(), a.get(), m_early.get()}));

        a->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(a.get()));
        QCOMPARE(orderOf(mine), (QList<QWidget*>{a.get(), c.get(), b.get(), m_early.get()}));

        WindowStack::bringToFront(b.get());
        // bringToFront reorders at once; the check after the activation wait shows that activation
        // does not move b again.
        QCOMPARE(orderOf(mine), (QList<QWidget*>{b.get(), a.get(), c.get(), m_early.get()}));
        QVERIFY(QTest::qWaitForWindowActive(b.get()));
        QCOMPARE(orderOf(mine), (QList<QWidget*>{b.get(), a.get(), c.get(), m_early.get()}));
    }

    void hiddenKeepsPlaceDestroyedDropsOut() {
        auto a = makeWindow(QStringLiteral("A"));
        auto b = makeWindow(QStringLiteral("B"));
        auto c = makeWindow(QStringLiteral("C"));
        QVERIFY(showActive(a.get()));
        QVERIFY(showActive(b.get()));
        QVERIFY(showActive(c.get()));
        QPointer<QWidget> watchB = b.get();
        const QList<QWidget*> mine{a.get(), b.get(), c.get()};

        b->hide();
        // Hidden, b stays between c and a.
        QCOMPARE(orderOf(mine), (QList<QWidget*>{c.get(), b.get(), a.get()}));
        QVERIFY(!b->isVisible());

        b.reset();
        QVERIFY(watchB.isNull());
        const QList<QWidget*> all = WindowStack::windows();
        // The destroyed window must leave no null entry behind.
        QVERIFY(!all.contains(nullptr));
        QCOMPARE(orderOf({a.get(), c.get()}), (QList<QWidget*>{c.get(), a.get()}));

        // A hidden window brought to the front is shown again.
        c->hide();
        WindowStack::bringToFront(c.get());
        QVERIFY(c->isVisible());
        QCOMPARE(orderOf({a.get(), c.get()}), (QList<QWidget*>{c.get(), a.get()}));
    }

    void popupsAndChildWidgetsAreNotWindows() {
        auto a = makeWindow(QStringLiteral("A"));
        QVERIFY(showActive(a.get()));
        // The count is taken once a is shown, so the child and the menu must add nothing to it.
        const qsizetype before = WindowStack::windows().size();

        auto* child = new QWidget(a.get());
        child->show();
        QMenu menu(a.get());
        menu.addAction(QStringLiteral("item"));
        // The menu is a popup with its own window, but it must stay out of the stack.
        menu.popup(a->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        menu.close();

        const QList<QWidget*> all = WindowStack::windows();
        QCOMPARE(all.size(), before);
        QVERIFY(!all.contains(child));
        QVERIFY(!all.contains(&menu));
        // Although the menu appeared after a, a stays at the front.
        QCOMPARE(all.first(), a.get());
    }
};

QM_TEST_MAIN(TestWindowStack)
#include "tst_windowstack.moc"
