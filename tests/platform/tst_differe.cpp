// Work held back by a socket event that wakes a worker: the worker takes its step first, and every job
// held is done, once, in order.
#include "platform/CoopThread.h"
#include "platform/Differe.h"
#include "support/Attentes.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTimer>

using namespace qm::platform;

class TestDiffere : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The socket event's pattern: hold a job, wake the worker. The worker's step (up to its next sleep)
    // comes before the job, and the job still comes before the sleep ends.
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
        d.ajouter([&] { pas << "listed"; });
        t.Resume();
        QTimer::singleShot(0, &d, [&] { pas << "zero timer"; });
        QCOMPARE(pas, QStringList{});
        QVERIFY(fini.wait(60000));
        QCOMPARE(pas, (QStringList{"worker", "zero timer", "listed", "after sleep"}));
    }

    // Each answer of a session is listed, in the order received. An event posted after them (a stop) is
    // still handled first, and finds them done by the time its run can end (a timer of its own).
    void addedJobsAllRunInOrder() {
        Differe d;
        QStringList fait;
        d.ajouter([&] { fait << "answer 1"; });
        d.ajouter([&] { fait << "answer 2"; });
        d.ajouter([&] { fait << "answer 3"; });
        QTimer::singleShot(0, &d, [&] {
            fait << "stop";
            QTimer::singleShot(1, &d, [&] { fait << "run ends"; });
        });
        QVERIFY(fait.isEmpty());
        QTRY_COMPARE(fait, (QStringList{"stop", "answer 1", "answer 2", "answer 3", "run ends"}));
        qm::test::laisserPasser(20);
        QCOMPARE(fait.size(), 5); // done once
    }

    // A job that adds another (a listing from inside a listing) has it done at a later turn, not dropped and
    // not run inside the job.
    void addingFromAJobWaitsItsTurn() {
        Differe d;
        QStringList fait;
        d.ajouter([&] {
            fait << "first";
            d.ajouter([&] { fait << "second"; });
            fait << "first ends";
        });
        QTRY_COMPARE(fait, (QStringList{"first", "first ends", "second"}));
    }
};

QTEST_MAIN(TestDiffere)
#include "tst_differe.moc"
