#include "support/TestSupport.h"

#include "platform/Dialogs.h"
#include "run/Requests.h"

using namespace qm;
using namespace qm::run;

namespace {

struct Cible : CibleRequetes {
    QStringList done;
    void MessageBox(const QString& t) override { done << QStringLiteral("box ") + t; }
    void AfficherNbSpam(int spam, int inconnus, int connus) override {
        done << QStringLiteral("spam %1 %2 %3").arg(spam).arg(inconnus).arg(connus);
    }
};

} // namespace

class TestRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { platform::Dialogs::takeRecords(); }

    // With no worker running, a request is performed on the spot.
    void performedAtOnceWithoutAWorker() {
        Cible cible;
        Requetes requetes(cible);
        requetes.Poster(req::NbSpam{3, 1, 2});
        QCOMPARE(cible.done, QStringList{"spam 3 1 2"});
        QVERIFY(!requetes.EnAttente());
        requetes.WorkerRunning = [] { return false; };
        requetes.Poster(req::MessageBox{"hello"});
        QCOMPARE(cible.done.last(), QStringLiteral("box hello"));
    }

    // While a worker runs, every request waits in order (none replaces another) and the worker pauses
    // at each post.
    void queuedInOrderWhileAWorkerRuns() {
        Cible cible;
        Requetes requetes(cible);
        int pauses = 0;
        requetes.WorkerRunning = [] { return true; };
        requetes.PauseWorker = [&] { ++pauses; };
        requetes.Poster(req::NbSpam{1, 0, 0});
        requetes.Poster(req::NbSpam{2, 0, 0});
        requetes.Poster(req::NbSpam{2, 5, 6});
        QCOMPARE(pauses, 3);
        QVERIFY(cible.done.isEmpty());
        requetes.Poster(req::MessageBox{"late"});
        while (const std::optional<Requetes::EnFile> r = requetes.Prendre())
            requetes.Executer(*r);
        QCOMPARE(cible.done, (QStringList{"spam 1 0 0", "spam 2 0 0", "spam 2 5 6", "box late"}));
        QVERIFY(!requetes.EnAttente());
    }

    // A request whose effect has no window yet is reported the way an unknown code is.
    void unknownRequestIsReported() {
        CibleRequetes cible;
        Requetes requetes(cible);
        platform::Dialogs::takeRecords();
        requetes.Executer(req::DetailsIDs{7, std::nullopt});
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(
            shown[0].text,
            QStringLiteral("Error ! Please contact the authors, TimerThr\nThrNo 8\n'7\t'\nWhich Case ?"));
    }
};

QM_TEST_MAIN(TestRequests)
#include "tst_requests.moc"
