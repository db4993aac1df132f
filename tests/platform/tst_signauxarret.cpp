// The end of the session as an event: SIGTERM and SIGHUP reach the event loop as one report each, and
// the signals' former handlers are back once the object is gone.
#include "platform/FileIO.h"
#include "platform/SignauxArret.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Under a file size limit (ulimit -f) a write past it fails and takes the failed-write path (the
    // old file kept); the process is not killed. Run in a child, whose limit and signals are its own.
    void aWriteOverTheSizeLimitFailsWithoutKillingTheProcess() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("prefs.txt"));
        QVERIFY(platform::FileIO::writeFile(path, "old\n"));
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            platform::IgnorerDepassementTaille();
            const struct rlimit limite = {4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) ::_exit(3);
            QString erreur;
            const bool ecrit = platform::FileIO::writeFile(path, QByteArray(100000, 'x'), {}, &erreur);
            ::_exit(ecrit ? 1 : (erreur.isEmpty() ? 2 : 0));
        }
        int statut = 0;
        QCOMPARE(::waitpid(pid, &statut, 0), pid);
        QVERIFY2(WIFEXITED(statut), qPrintable(QStringLiteral("ended by signal %1").arg(WTERMSIG(statut))));
        QCOMPARE(WEXITSTATUS(statut), 0);
        QCOMPARE(platform::FileIO::readFile(path), std::optional<QByteArray>("old\n"));
    }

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
                QVERIFY(arrets.wait(60000));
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
