// Work done ahead on the background thread: off the interface thread, at the lowest priority, one job
// after the other, and every job given has run once the wait returns.
#include "platform/Fond.h"
#include "support/TestSupport.h"

#include <QThread>
#include <atomic>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace qm::platform;

class TestFond : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void jobsRunLowInOrderOffTheInterfaceThread() {
        std::mutex m;
        QList<int> ordre;
        QList<int> gentillesses;
        std::atomic<bool> surLInterface = false;
        QThread* const interface = QThread::currentThread();
        const int avant = getpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)));
        for (int i = 0; i < 20; ++i) {
            enFond([&, i] {
                if (QThread::currentThread() == interface) surLInterface = true;
                const std::lock_guard garde(m);
                ordre << i;
                gentillesses << getpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)));
            });
        }
        attendreFond();
        QVERIFY(!surLInterface);
        QList<int> attendu;
        for (int i = 0; i < 20; ++i)
            attendu << i;
        QCOMPARE(ordre, attendu);
        for (const int g : gentillesses)
            QCOMPARE(g, kGentillesse);
        // The interface thread keeps its own.
        QCOMPARE(getpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid))), avant);
    }
};

QM_TEST_MAIN(TestFond)
#include "tst_fond.moc"
