// Work done ahead on the background thread: off the interface thread, in the idle scheduling class, one
// job after the other, and every job given has run once the wait returns.
#include "platform/Fond.h"
#include "support/TestSupport.h"

#include <QThread>
#include <atomic>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

using namespace qm::platform;

class TestFond : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void jobsRunIdleInOrderOffTheInterfaceThread() {
        std::mutex m;
        QList<int> ordre;
        QList<int> politiques;
        std::atomic<bool> surLInterface = false;
        QThread* const interface = QThread::currentThread();
        for (int i = 0; i < 20; ++i) {
            enFond([&, i] {
                if (QThread::currentThread() == interface) surLInterface = true;
                const std::lock_guard garde(m);
                ordre << i;
                politiques << sched_getscheduler(0);
            });
        }
        attendreFond();
        QVERIFY(!surLInterface);
        QList<int> attendu;
        for (int i = 0; i < 20; ++i)
            attendu << i;
        QCOMPARE(ordre, attendu);
        // Where the system lets a thread take the idle class at all.
        bool idlePermis = false;
        std::thread essai([&] {
            const sched_param aucune{};
            idlePermis = pthread_setschedparam(pthread_self(), SCHED_IDLE, &aucune) == 0;
        });
        essai.join();
        if (idlePermis)
            for (const int p : politiques)
                QCOMPARE(p, int(SCHED_IDLE));
        // The interface thread keeps its class.
        QCOMPARE(sched_getscheduler(0), int(SCHED_OTHER));
    }
};

QM_TEST_MAIN(TestFond)
#include "tst_fond.moc"
