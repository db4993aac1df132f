// The alarm under the workers' sleeps: it rings once, never early, and a stop or a new start leaves no
// stale ring behind.
#include "platform/Reveil.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace qm::platform;

class TestReveil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ringsOnceNeverEarly_data() {
        QTest::addColumn<int>("ms");
        QTest::newRow("0") << 0;
        QTest::newRow("3") << 3;
        QTest::newRow("60") << 60;
        QTest::newRow("1500") << 1500;
    }
    void ringsOnceNeverEarly() {
        QFETCH(int, ms);
        Reveil r;
        QSignalSpy sonne(&r, &Reveil::timeout);
        QElapsedTimer e;
        e.start();
        r.start(ms);
        QVERIFY(r.isActive());
        QCOMPARE(sonne.size(), 0); // never from inside start
        QVERIFY(sonne.wait(ms + 2000));
        QVERIFY2(e.nsecsElapsed() >= qint64(ms) * 1000000, qPrintable(QString::number(e.nsecsElapsed())));
        QVERIFY(!r.isActive());
        QTest::qWait(ms + 50);
        QCOMPARE(sonne.size(), 1);
    }

    void stopAndRestartLeaveNoStaleRing() {
        Reveil r;
        QSignalSpy sonne(&r, &Reveil::timeout);
        r.start(20);
        r.stop();
        QVERIFY(!r.isActive());
        QTest::qWait(80);
        QCOMPARE(sonne.size(), 0);

        // Rung but not yet taken by the event loop, then stopped: nothing.
        r.start(0);
        QElapsedTimer e;
        e.start();
        while (e.elapsed() < 5) {
        }
        r.stop();
        QTest::qWait(20);
        QCOMPARE(sonne.size(), 0);

        // A new start replaces the one under way.
        e.restart();
        r.start(3000);
        r.start(30);
        QVERIFY(sonne.wait(2000));
        QVERIFY(e.elapsed() >= 30 && e.elapsed() < 2500);
        QTest::qWait(100);
        QCOMPARE(sonne.size(), 1);
    }
};

QM_TEST_MAIN(TestReveil)
#include "tst_reveil.moc"
