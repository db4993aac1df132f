// The end of the session as an event: SIGTERM and SIGHUP reach the event loop as one report each, and
// the signals' former handlers are back once the object is gone.
#include "platform/SignauxArret.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <csignal>

using namespace qm;

namespace {

volatile sig_atomic_t g_recus = 0;
void compter(int) {
    g_recus = g_recus + 1;
}

} // namespace

class TestSignauxArret : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signalsReachTheEventLoopThenTheFormerHandlersComeBack() {
        struct sigaction action = {};
        action.sa_handler = compter;
        sigemptyset(&action.sa_mask);
        struct sigaction avantTerm = {}, avantHup = {};
        QVERIFY(::sigaction(SIGTERM, &action, &avantTerm) == 0);
        QVERIFY(::sigaction(SIGHUP, &action, &avantHup) == 0);
        g_recus = 0;
        {
            platform::SignauxArret signaux;
            QVERIFY(signaux.installe());
            QSignalSpy arrets(&signaux, &platform::SignauxArret::arret);
            for (int signal : {SIGTERM, SIGHUP}) {
                QVERIFY(::raise(signal) == 0);
                QVERIFY(arrets.wait(5000));
                QCOMPARE(arrets.takeFirst().value(0).toInt(), signal);
            }
            QCOMPARE(int(g_recus), 0);
            // A second object while one is installed takes nothing over.
            platform::SignauxArret second;
            QVERIFY(!second.installe());
        }
        QVERIFY(::raise(SIGTERM) == 0);
        QVERIFY(::raise(SIGHUP) == 0);
        QCOMPARE(int(g_recus), 2);
        ::sigaction(SIGTERM, &avantTerm, nullptr);
        ::sigaction(SIGHUP, &avantHup, nullptr);
    }
};

QM_TEST_MAIN(TestSignauxArret)
#include "tst_signauxarret.moc"
