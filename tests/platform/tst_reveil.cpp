// The alarm under the workers' sleeps: it rings once, never early, and a stop or a new start leaves no
// stale ring behind.
#include "platform/Reveil.h"
#include "support/Attentes.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace qm::platform;

namespace {
// Only a wait that never ends meets it.
constexpr int kPlafondMs = 60000;
} // namespace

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
        QVERIFY(sonne.wait(ms + kPlafondMs));
        QVERIFY2(e.nsecsElapsed() >= qint64(ms) * 1000000, qPrintable(QString::number(e.nsecsElapsed())));
        QVERIFY(!r.isActive());
        qm::test::laisserPasser(ms + 50);
        QCOMPARE(sonne.size(), 1);
    }

    void stopAndRestartLeaveNoStaleRing() {
        Reveil r;
        QSignalSpy sonne(&r, &Reveil::timeout);
        r.start(20);
        r.stop();
        QVERIFY(!r.isActive());
        qm::test::laisserPasser(80);
        QCOMPARE(sonne.size(), 0);

        // Rung but not yet taken by the event loop, then stopped: nothing.
        r.start(0);
        QElapsedTimer e;
        e.start();
        while (e.elapsed() < 5) {
        }
        r.stop();
        qm::test::laisserPasser(20);
        QCOMPARE(sonne.size(), 0);

        // A new start replaces the one under way: it rings at the second start's time, before a marker
        // set halfway to the first's.
        QTimer milieu;
        milieu.setSingleShot(true);
        milieu.setTimerType(Qt::PreciseTimer);
        bool avantMilieu = false;
        connect(&r, &Reveil::timeout, this, [&] { avantMilieu = milieu.isActive(); });
        e.restart();
        r.start(3000);
        r.start(30);
        milieu.start(1500);
        QVERIFY(sonne.wait(kPlafondMs));
        QVERIFY(avantMilieu);
        QVERIFY(e.elapsed() >= 30);
        qm::test::laisserPasser(100);
        QCOMPARE(sonne.size(), 1);
    }
};

QM_TEST_MAIN(TestReveil)
#include "tst_reveil.moc"
