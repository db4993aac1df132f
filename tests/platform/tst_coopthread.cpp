/*
 * Checks a cooperative worker whose body is a QCoro coroutine: Run starts it on a later turn of
 * the event loop, and the body yields at Sleep, PauseSelf and WaitUntil, each resuming with a
 * WaitResult of Done, TimedOut or Stopped. Pause, Resume and Stop from outside reach the body only
 * through these waits, and state() tells whether it is running, sleeping or paused. Each run ends
 * with one finished signal. The worker also sums the sleeps the body asked for and measures the
 * work done since its last wait.
 */
#include "platform/CoopThread.h"
#include "support/Attentes.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace qm::platform;
using State = CoopThread::State;

namespace {
// Only a run that never ends meets it.
constexpr int kPlafondMs = 60000;
} // namespace

class TestCoopThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Run returns false while a run is going and true once the last one has finished; the body has
    // not begun when Run returns, so its steps only appear while the spy waits.
    void runStartsAtTheNextTurnAndFinishes() {
        CoopThread t;
        QStringList steps;
        t.setBody([&]() -> QCoro::Task<> {
            steps << "begin";
            co_await t.Sleep(5);
            steps << "end";
        });
        QSignalSpy finished(&t, &CoopThread::finished);
        QVERIFY(t.Run());
        QCOMPARE(t.state(), State::Running);
        QVERIFY(steps.isEmpty()); // the caller finishes its own work first
        QVERIFY(!t.Run());        // one run at a time
        QVERIFY(finished.wait(kPlafondMs));
        QCOMPARE(steps, (QStringList{"begin", "end"}));
        QCOMPARE(t.state(), State::NotRunning);
        QVERIFY(t.Run()); // and it can run again
        QVERIFY(finished.wait(kPlafondMs));
    }

    void sleepNeverEndsEarly() {
        CoopThread t;
        // −1 stays if the body never ran, and −2 marks a Sleep that returned anything but Done.
        qint64 slept = -1;
        t.setBody([&]() -> QCoro::Task<> {
            QElapsedTimer e;
            e.start();
            const WaitResult r = co_await t.Sleep(120);
            slept = r == WaitResult::Done ? e.elapsed() : -2;
        });
        QSignalSpy finished(&t, &CoopThread::finished);
        t.Run();
        QTRY_COMPARE(t.state(), State::Sleeping);
        QVERIFY(finished.wait(kPlafondMs));
        // 119 rather than 120 leaves one millisecond for how whole milliseconds are counted.
        QVERIFY2(slept >= 119, qPrintable(QString::number(slept)));
    }

    // What the body asked to sleep, summed as asked: a sleep that a pause from outside held up counts
    // once, and a wait for a resume is no sleep.
    void sleepsAskedAreSummed() {
        CoopThread t;
        t.setBody([&]() -> QCoro::Task<> {
            co_await t.Sleep(300);
            co_await t.Sleep(0);
            co_await t.PauseSelf(20);
            co_await t.Sleep(25);
        });
        QSignalSpy finished(&t, &CoopThread::finished);
        t.Run();
        QTRY_COMPARE(t.state(), State::Sleeping);
        t.Pause();
        QTRY_COMPARE(t.state(), State::Paused);
        t.Resume();
        QVERIFY(finished.wait(kPlafondMs));
        // 300 + 0 + 25 = 325: the outside pause during Sleep(300) adds nothing to it, and
        // PauseSelf(20) adds nothing at all.
        QCOMPARE(t.sommeilsDemandesMs(), 325);
        // remettreSommeils clears the sum back to 0.
        t.remettreSommeils();
        QCOMPARE(t.sommeilsDemandesMs(), 0);
    }

    // The work since the body last came back from a wait, of whichever kind, is what holds the
    // interface: a sleep or a pause ended counts none of its waiting as work. Each wait is at least as
    // long as asked, so what is counted after it is at most the time since the wait began, less that.
    void workCountsFromTheLastWait() {
        CoopThread t;
        QList<qint64> vus;
        QList<qint64> depuisAttente; // since the wait before, from just before it began
        // Spins without yielding, so the time passes inside the body and counts as work.
        const auto travailler = [](int ms) {
            QElapsedTimer e;
            e.start();
            while (e.elapsed() < ms) {
            }
        };
        t.setBody([&]() -> QCoro::Task<> {
            travailler(30);
            vus << t.travailDepuisReprise();
            QElapsedTimer avant;
            avant.start();
            co_await t.Sleep(40);
            vus << t.travailDepuisReprise();
            depuisAttente << avant.elapsed();
            travailler(10);
            vus << t.travailDepuisReprise();
            depuisAttente << avant.elapsed();
            // Restarted so the last span begins just before PauseSelf(50), which times out because
            // nothing resumes it.
            avant.restart();
            co_await t.PauseSelf(50);
            vus << t.travailDepuisReprise();
            depuisAttente << avant.elapsed();
        });
        QSignalSpy finished(&t, &CoopThread::finished);
        t.Run();
        QVERIFY(finished.wait(kPlafondMs));
        // Four readings of travailDepuisReprise and three spans measured since the wait before
        // each; the first reading has no wait before it, so only its lower bound, 30, is checked.
        QCOMPARE(vus.size(), 4);
        QCOMPARE(depuisAttente.size(), 3);
        // For example, with depuisAttente[1] at 52, the reading after 10 ms of work must lie
        // between 10 and 52−40 = 12.
        QVERIFY2(vus[0] >= 30 && vus[1] <= depuisAttente[0] - 40 && vus[2] >= 10 &&
                     vus[2] <= depuisAttente[1] - 40 && vus[3] <= depuisAttente[2] - 50,
                 qPrintable(QStringLiteral("%1 %2 %3 %4 (%5 %6 %7)")
                                .arg(vus[0])
                                .arg(vus[1])
                                .arg(vus[2])
                                .arg(vus[3])
                                .arg(depuisAttente[0])
                                .arg(depuisAttente[1])
                                .arg(depuisAttente[2])));
    }

    void ownPauseWaitsForResumeOnly() {
        CoopThread t;
        // Preset to TimedOut so that reading Done shows the pause ended through Resume; 50 ms of
        // events passing shows it holds when no limit is given.
        WaitResult result = WaitResult::TimedOut;
        t.setBody([&]() -> QCoro::Task<> { result = co_await t.PauseSelf(); });
        QSignalSpy finished(&t, &CoopThread::finished);
        t.Run();
        QTRY_COMPARE(t.state(), State::Paused);
        qm::test::laisserPasser(50);
        QCOMPARE(t.state(), State::Paused);
        t.Resume();
        QVERIFY(finished.wait(kPlafondMs));
        QCOMPARE(result, WaitResult::Done);
    }

    void resumeLeavesASleepingWorkerAlone() {
        CoopThread t;
        // Preset to Stopped; a Resume during the sleep leaves it running its full 150 ms and
        // returning Done, 149 allowing a millisecond of counting.
        WaitResult result = WaitResult::Stopped;
        QElapsedTimer e;
        t.setBody([&]() -> QCoro::Task<> { result = co_await t.Sleep(150); });
        QSignalSpy finished(&t, &CoopThread::finished);
        e.start();
        t.Run();
        QTRY_COMPARE(t.state(), State::Sleeping);
        t.Resume();
        QVERIFY(finished.wait(kPlafondMs));
        QCOMPARE(result, WaitResult::Done);
        QVERIFY(e.elapsed() >= 149);
    }

    void everyWaitHasATimeLimit() {
        CoopThread t;
        // Both start at Done, so reading TimedOut shows each 60 ms limit ended its wait; the
        // predicate never holds and nothing resumes the pause.
        WaitResult paused = WaitResult::Done;
        WaitResult polled = WaitResult::Done;
        t.setBody([&]() -> QCoro::Task<> {
            paused = co_await t.PauseSelf(60);
            polled = co_await t.WaitUntil([] { return false; }, 60);
        });
        QSignalSpy finished(&t, &CoopThread::finished);
        t.Run();
        QVERIFY(finished.wait(kPlafondMs));
        QCOMPARE(paused, WaitResult::TimedOut);
        QCOMPARE(polled, WaitResult::TimedOut);
    }

    void waitUntilSeesAFlagSetByTheInterface() {
        CoopThread t;
        bool flag = false;
        WaitResult r = WaitResult::TimedOut;
        // The predicate is polled while the body waits, so a flag the event loop sets 50 ms later
        // ends the wait with Done long before the ceiling.
        t.setBody([&]() -> QCoro::Task<> { r = co_await t.WaitUntil([&] { return flag; }, kPlafondMs); });
        QSignalSpy finished(&t, &CoopThread::finished);
        t.Run();
        QTimer::singleShot(50, [&] { flag = true; });
        QVERIFY(finished.wait(kPlafondMs));
        QCOMPARE(r, WaitResult::Done);
    }

    // kind picks the wait the body blocks in: 0 Sleep, 1 PauseSelf, 2 WaitUntil.
    void stopWakesEveryKindOfWaitAtOnce_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("sleep") << 0;
        QTest::newRow("own pause") << 1;
        QTest::newRow("polling") << 2;
    }
    // With 60000 ms limits only Stop can end the waits within the test; the body's wait shows up
    // as Sleeping or Paused.
    void stopWakesEveryKindOfWaitAtOnce() {
        QFETCH(int, kind);
        CoopThread t;
        WaitResult r = WaitResult::Done;
        t.setBody([&]() -> QCoro::Task<> {
            if (kind == 0) r = co_await t.Sleep(60000);
            if (kind == 1) r = co_await t.PauseSelf(60000);
            if (kind == 2) r = co_await t.WaitUntil([] { return false; }, 60000);
        });
        QSignalSpy finished(&t, &CoopThread::finished);
        t.Run();
        QTRY_VERIFY(t.state() == State::Sleeping || t.state() == State::Paused);
        t.Stop();
        QVERIFY(t.stopRequested());
        // At once: the body has ended before anything posted after the stop runs.
        bool apres = false;
        QMetaObject::invokeMethod(
            &t, [&] { apres = true; }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(apres, kPlafondMs);
        // Exactly one finished, and the wait returned Stopped rather than timing out.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(r, WaitResult::Stopped);
    }

    void pauseFromOutsideTakesEffectAtTheNextWait() {
        CoopThread t;
        int loops = 0;
        t.setBody([&]() -> QCoro::Task<> {
            while (loops < 3) {
                ++loops;
                // Returning on Stopped keeps the loop from sleeping on after a stop.
                if (co_await t.Sleep(10) == WaitResult::Stopped) co_return;
            }
        });
        QSignalSpy finished(&t, &CoopThread::finished);
        t.Pause(); // not running: nothing to pause
        t.Run();
        QTRY_COMPARE(t.state(), State::Sleeping);
        t.Pause();
        QTRY_COMPARE(t.state(), State::Paused);
        // The count taken once paused must not move while the 10 ms sleeps are held; after Resume
        // the loop runs on to 3.
        const int seen = loops;
        qm::test::laisserPasser(60); // past where its 10 ms sleeps would have come round
        QCOMPARE(loops, seen);
        t.Resume();
        QVERIFY(finished.wait(kPlafondMs));
        QCOMPARE(loops, 3);
    }

    // Pause and Resume both come before the body first runs; the run still ends, so the called-off
    // pause is not kept for a later wait.
    void aPauseCalledOffBeforeItIsTakenDoesNothing() {
        CoopThread t;
        t.setBody([&]() -> QCoro::Task<> { co_await t.Sleep(30); });
        QSignalSpy finished(&t, &CoopThread::finished);
        t.Run();
        t.Pause();
        t.Resume();
        QVERIFY(finished.wait(kPlafondMs));
    }

    // The exception is thrown after a wait; the run still emits finished and returns to
    // NotRunning.
    void anErrorInTheBodyEndsTheRunCleanly() {
        CoopThread t;
        t.setBody([&]() -> QCoro::Task<> {
            co_await t.Sleep(1);
            throw std::runtime_error("boom");
        });
        QSignalSpy finished(&t, &CoopThread::finished);
        t.Run();
        QVERIFY(finished.wait(kPlafondMs));
        QCOMPARE(t.state(), State::NotRunning);
    }

    void destroyingAWaitingThreadUnwindsTheBody() {
        bool unwound = false;
        {
            // Heap-allocated so it can be deleted while its body is suspended in PauseSelf.
            auto* t = new CoopThread;
            t->setBody([t, &unwound]() -> QCoro::Task<> {
                // Mark's destructor runs only when the coroutine frame holding it is destroyed,
                // and it sets unwound.
                struct Mark {
                    bool* b;
                    ~Mark() { *b = true; }
                } mark{&unwound};
                // Timeouts loop back, so the body leaves only on Stopped or when its frame is
                // destroyed.
                while (co_await t->PauseSelf(60000) != WaitResult::Stopped) {
                }
            });
            t->Run();
            QTRY_COMPARE(t->state(), State::Paused);
            delete t;
        }
        QVERIFY(unwound); // and AddressSanitizer sees no leaked frame
    }
};

QM_TEST_MAIN(TestCoopThread)
#include "tst_coopthread.moc"
