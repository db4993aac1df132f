// What only shows something, held back by a socket event that wakes a worker: the worker takes its step
// first, each thing held is done once, and nothing held is lost.
#include "platform/CoopThread.h"
#include "platform/Differe.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTimer>

using namespace qm::platform;

class TestDiffere : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notHeldIsDoneAtOnce() {
        Differe d;
        int fait = 0;
        d.faire(1, [&] { ++fait; });
        QCOMPARE(fait, 1);
        QVERIFY(!d.retient());
    }

    // The socket event's pattern: hold, show, wake the worker. The worker's step (up to its next sleep)
    // comes before the showing, and the showing still comes before the sleep ends.
    void theWokenWorkerGoesFirst() {
        CoopThread t;
        Differe d;
        QStringList pas;
        t.setBody([&]() -> QCoro::Task<> {
            co_await t.PauseSelf();
            pas << "worker";
            co_await t.Sleep(30);
            pas << "after sleep";
        });
        QSignalSpy fini(&t, &CoopThread::finished);
        t.Run();
        QTRY_COMPARE(t.state(), CoopThread::State::Paused);
        // A timer of zero armed after the hold is not held back behind it either.
        d.retenir();
        d.faire(1, [&] { pas << "shown"; });
        t.Resume();
        QTimer::singleShot(0, &d, [&] { pas << "zero timer"; });
        QCOMPARE(pas, QStringList{});
        QVERIFY(fini.wait(2000));
        QCOMPARE(pas, (QStringList{"worker", "zero timer", "shown", "after sleep"}));
    }

    // Held several times in one turn: each key once, with its last values, in the order first asked.
    void eachKeyOnceWithItsLastValue() {
        Differe d;
        QStringList fait;
        d.retenir();
        d.faire(1, [&] { fait << "source 1"; });
        d.faire(2, [&] { fait << "dot"; });
        d.retenir();
        d.faire(1, [&] { fait << "source 2"; });
        d.faire(3, [&] { fait << "counts"; });
        QVERIFY(fait.isEmpty());
        QTRY_COMPARE(fait, (QStringList{"source 2", "dot", "counts"}));
        QVERIFY(!d.retient());
        QTest::qWait(20);
        QCOMPARE(fait.size(), 3); // done once
        d.faire(2, [&] { fait << "now"; });
        QCOMPARE(fait.last(), QStringLiteral("now"));
    }

    // Jobs added are never replaced: each answer of a session is listed, in the order received, even with a
    // keyed job between them. An event posted after them (a stop) is still handled first, and finds them
    // done by the time its run can end (a timer of its own).
    void addedJobsAllRunInOrder() {
        Differe d;
        QStringList fait;
        d.ajouter([&] { fait << "answer 1"; });
        d.faire(1, [&] { fait << "shown"; });
        d.ajouter([&] { fait << "answer 2"; });
        QTimer::singleShot(0, &d, [&] {
            fait << "stop";
            QTimer::singleShot(1, &d, [&] { fait << "run ends"; });
        });
        QVERIFY(d.retient());
        QVERIFY(fait.isEmpty());
        QTRY_COMPARE(fait, (QStringList{"stop", "answer 1", "shown", "answer 2", "run ends"}));
    }

    // A held job that holds again (a listing from inside it) has what it adds done at a later turn, not
    // dropped and not run inside the job.
    void holdingFromAHeldJobWaitsItsTurn() {
        Differe d;
        QStringList fait;
        d.retenir();
        d.faire(1, [&] {
            fait << "first";
            d.retenir();
            d.faire(1, [&] { fait << "second"; });
            fait << "first ends";
        });
        QTRY_COMPARE(fait, (QStringList{"first", "first ends", "second"}));
    }

    // Emptied on demand: what is held is done now, in order.
    void emptiedNow() {
        Differe d;
        QStringList fait;
        d.retenir();
        d.faire(2, [&] { fait << "a"; });
        d.faire(1, [&] { fait << "b"; });
        d.vider();
        QCOMPARE(fait, (QStringList{"a", "b"}));
        QTest::qWait(20);
        QCOMPARE(fait.size(), 2);
    }
};

QTEST_MAIN(TestDiffere)
#include "tst_differe.moc"
