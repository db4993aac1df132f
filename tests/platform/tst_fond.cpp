// Work done ahead on the background thread: off the interface thread, at the lowest priority, one job
// after the other, and every job given has run once the wait returns; the end gives up what is left.
#include "platform/Fond.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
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

    // The program's end waits for no work ahead of need: the job under way is told to give up, the jobs
    // not begun never run. Work given afterwards runs as before.
    void theEndGivesUpWhatIsLeft() {
        std::atomic<bool> commence = false;
        std::atomic<bool> vuAbandon = false;
        std::atomic<int> suivants = 0;
        enFond([&] {
            commence = true;
            // Until told to give up; the ceiling only ends a run whose end forgets it.
            const QDeadlineTimer plafond(60000);
            while (!fondAbandonne() && !plafond.hasExpired())
                QThread::msleep(1);
            vuAbandon = fondAbandonne();
        });
        for (int i = 0; i < 5; ++i)
            enFond([&] { ++suivants; });
        QTRY_VERIFY_WITH_TIMEOUT(commence, 60000);
        abandonnerFond();
        std::atomic<bool> apres = false;
        std::atomic<bool> apresAbandonne = true;
        enFond([&] {
            apres = true;
            apresAbandonne = fondAbandonne();
        });
        attendreFond();
        QVERIFY(vuAbandon);
        QCOMPARE(suivants.load(), 0);
        QVERIFY(apres);
        QVERIFY(!apresAbandonne);
    }
};

QM_TEST_MAIN(TestFond)
#include "tst_fond.moc"
