#include "filter/FilterFixture.h"
#include "support/Attentes.h"
#include "support/TestSupport.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "run/ControleRuns.h"
#include "run/ProchainReleve.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <map>
#include <memory>
#include <vector>

using namespace qm;
using namespace qm::run;
using platform::CoopThread;
using Case = CibleRuns::Case;

namespace {

qint64 g_ticks = 1000;

struct CibleFenetre : CibleRuns {
    QStringList infos;
    QStringList sons;
    QStringList captionsPurger;
    std::map<Case, bool> cases{{Case::AutoRel, false},
                               {Case::AutoPurg, false},
                               {Case::RelApPurge, false},
                               {Case::LappApPurge, false}};
    bool roue = false;
    bool idle = true;
    int focus = 0;
    int montree = 0;
    int clignote = 0;
    int lancements = 0;
    bool mailTrouve = true;
    bool queSi = true;
    bool bounce = false;
    bool front = true;
    bool compteMess = false;
    QString fin;

    void AffInfos(const QString& t) override { infos << t; }
    void AffRoue(bool v) override { roue = v; }
    void LookRelever(bool i) override { idle = i; }
    void CaptionPurger(const QString& c) override { captionsPurger << c; }
    bool Coche(Case c) const override { return cases.at(c); }
    void Cocher(Case c, bool t) override { cases[c] = t; }
    bool repete = false;
    bool ReleveAutoRepete() const override { return repete; }
    QString RetDateRelev() const override { return QStringLiteral("12:00"); }
    QString TexteNbLignes() const override { return QStringLiteral("5"); }
    void FocusListe() override { ++focus; }
    void MontrerFenetre() override { ++montree; }
    QStringList sonsAttendus; // the sounds heard to their end before the caller went on
    void JouerSon(const QString& n, bool wait) override {
        sons << n;
        if (wait) sonsAttendus << n;
    }
    void EnableMenuBoutons() override {}
    void RefreshPtitRond() override {}
    bool LancerMailApp() override {
        ++lancements;
        return mailTrouve;
    }
    QString MailAppPath() const override { return QStringLiteral(":Gone.app"); }
    bool CompteMessAffiche() const override { return compteMess; }
    void ClignoterCpteMess() override { ++clignote; }
    bool QueSiNouvMess() const override { return queSi; }
    bool BounceDock() const override { return bounce; }
    bool AppIsFront() const override { return front; }
    int ValSlidPause() const override { return 0; }
    void DetailsFin(const QString& t) override { fin = t; }
    QStringList raisons;
    void RaisonsErreurs(const QString& r) override { raisons << r; }
    int histSauvee = 0;
    void SauverHistorique() override { ++histSauvee; }
};

struct CibleReq : CibleRequetes {
    QStringList fait;
    void MessageBox(const QString& t) override { fait << QStringLiteral("box ") + t; }
    void Infos(const QString& t) override { fait << QStringLiteral("infos ") + t; }
    int NbLignesListe() const override { return 4; }
    void DetailsCompte(const QString& t) override { fait << QStringLiteral("compte ") + t; }
    void DetailsIDs(const QString& a, const QString& r) override {
        fait << QStringLiteral("ids %1|%2").arg(a, r);
    }
    void AfficherNbSpam(int spam, int inconnus, int connus) override {
        fait << QStringLiteral("nbspam %1 %2 %3").arg(spam).arg(inconnus).arg(connus);
    }
    void OuvrirFenetrSocket() override { fait << QStringLiteral("socket open"); }
    void RecreerFenetrSocket() override { fait << QStringLiteral("socket new"); }
    void AjoutHist(const QString& t) override { fait << QStringLiteral("hist ") + t; }
    bool sansCompteur = false; // as a program without the count window
    void LigneCpteMess(int i) override {
        if (sansCompteur) return CibleRequetes::LigneCpteMess(i);
        fait << QStringLiteral("cptemess %1").arg(i);
    }
    void FinWMopen(bool premier) override { fait << QStringLiteral("finwmopen %1").arg(premier); }
};

// Each request and what the window is seen to do with it.
const std::vector<std::pair<MainThreadRequest, QString>>& casRequetes() {
    static const std::vector<std::pair<MainThreadRequest, QString>> cas = {
        {req::MessageBox{"Oops"}, "box Oops"},
        {req::InfosNbLignes{"Supp. ", " left"}, "infos Supp. 4 left"},
        {req::Infos{"Connexion"}, "infos Connexion"},
        {req::DetailsCompte{"Home"}, "compte Home"},
        {req::DetailsIDs{7, 9}, "ids 7|9"},
        {req::DetailsIDs{7, std::nullopt}, "ids 7|"},
        {req::DetailsIDs{}, "ids |"},
        {req::NbSpam{2, 1, 0}, "nbspam 2 1 0"},
        {req::OuvrirFenetrSocket{}, "socket open"},
        {req::RecreerFenetrSocket{}, "socket new"},
        {req::AjoutHist{"block"}, "hist block"},
        {req::LigneCpteMess{2}, "cptemess 2"},
        {req::FinWMopen{true}, "finwmopen 1"},
    };
    return cas;
}

// Run control over a state with three accounts, a fake window and the real workers and timers.
struct Banc {
    MainState State;
    CibleReq creq;
    Requetes Req{creq};
    CoopThread rel;
    CoopThread supp;
    QTimer finRel;
    QTimer finSupp;
    QTimer thr;
    CibleFenetre cible;
    ControleRuns runs{cible, {State, Req, rel, supp, finRel, finSupp, thr}};

    Banc() {
        for (int i = 0; i < 3; ++i)
            test::addAccount(State);
    }
    void inclure(bool any) {
        for (int i = 0; i < State.Comptes.size(); ++i)
            State.Comptes[i].Include = any && i == 1;
    }
    // Rows as a fetch lists them: n messages, the first spam ones marked as spam.
    void lister(int n, int spam = 0) {
        for (int i = 0; i < n; ++i) {
            const int row = test::addMessage(State, test::Message{}, i % 3);
            State.Liste.setDecision(row, i < spam ? Verdict::Spam : Verdict::Inco);
        }
    }
    bool auRepos() const {
        return Fncts::DrapMenu && !State.BtnReleverMessOn && !State.BtnSupprMessOn && !runs.SupprOn &&
               !rel.isRunning() && !supp.isRunning() && !finRel.isActive() && !finSupp.isActive();
    }
};

// Only a wait that never ends meets it.
constexpr int kPlafondMs = 60000;

QStringList messages(const QList<platform::Dialogs::Record>& records) {
    QStringList out;
    for (const auto& r : records)
        out << (r.kind == platform::Dialogs::Record::Kind::Plain ? r.text : r.message.message);
    return out;
}

} // namespace

class TestControleRuns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        platform::setTickSource([] { return g_ticks; });
    }
    void cleanupTestCase() { platform::setTickSource(nullptr); }
    void init() {
        Fncts::InitModule();
        Fncts::DrapMenu = true;
        g_ticks = 1000;
        platform::Dialogs::takeRecords();
        platform::Dialogs::clearQueue();
        platform::takeBeepCount();
    }

    // ---------------------------------------------------------------- requests

    // Every request a worker posts is performed by the interface before the worker goes on.
    void dispatcherPerformsEveryRequest_data() {
        QTest::addColumn<int>("cas");
        for (std::size_t i = 0; i < casRequetes().size(); ++i)
            QTest::newRow(qPrintable(casRequetes()[i].second)) << int(i);
    }
    void dispatcherPerformsEveryRequest() {
        QFETCH(int, cas);
        const auto& [requete, effect] = casRequetes()[cas];
        Banc b;
        QStringList seenByWorker;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            MainThreadRequest r = requete;
            co_await b.runs.Demander(std::move(r));
            seenByWorker = b.creq.fait;
        };
        b.runs.BevBtnRelAct(0, false);
        QTRY_VERIFY(b.auRepos());
        QCOMPARE(seenByWorker, QStringList{effect});
        QCOMPARE(b.creq.fait, QStringList{effect});
    }

    // A request whose window gives no effect is reported, and the worker still goes on.
    void requestWithoutEffectIsReportedAndWorkerResumed() {
        Banc b;
        b.creq.fait.clear();
        b.creq.sansCompteur = true;
        bool after = false;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            b.runs.DrapAttThread = true;
            MainThreadRequest requete = req::LigneCpteMess{5};
            co_await b.runs.Demander(std::move(requete));
            after = true;
        };
        b.runs.BevBtnRelAct(0, false);
        QTRY_VERIFY(b.auRepos());
        QVERIFY(after);
        QVERIFY(!b.runs.DrapAttThread);
        QCOMPARE(messages(platform::Dialogs::takeRecords()),
                 QStringList{"Error ! Please contact the authors, TimerThr\nThrNo 17\n'5'\nWhich Case ?"});
    }

    // Requests are performed once each, in the order posted, interleaved with the worker's steps; one
    // posted by the interface meanwhile takes its turn.
    void requestsInOrderOncePerPost() {
        Banc b;
        QStringList journal;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            for (const QString& t : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
                MainThreadRequest requete = req::Infos{t};
                co_await b.runs.Demander(std::move(requete));
                journal << QStringLiteral("worker after ") + t;
                if (t == QLatin1String("a")) {
                    // The interface posts while the worker is between two requests of its own.
                    QTimer::singleShot(0, [&] { b.Req.Poster(req::NbSpam{7, 0, 0}); });
                    co_await b.rel.Sleep(30);
                }
            }
        };
        b.runs.BevBtnRelAct(0, false);
        QTRY_VERIFY(b.auRepos());
        QCOMPARE(b.creq.fait, (QStringList{"infos a", "nbspam 7 0 0", "infos b", "infos c"}));
        QCOMPARE(journal, (QStringList{"worker after a", "worker after b", "worker after c"}));
    }

    // A request the interface queued for later (the end of start-up) counts for nobody's wait: a
    // worker's request is still performed before the worker reads its result. Counting it once made
    // every later wait end one request early.
    void aDeferredRequestDoesNotShortenTheNextWait() {
        Banc b;
        b.Req.Differer(req::NbSpam{8, 0, 0});
        b.thr.start();
        QTRY_VERIFY(!b.Req.EnAttente());
        QStringList vus;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            for (const QString& t : {QStringLiteral("a"), QStringLiteral("b")}) {
                MainThreadRequest requete = req::Infos{t};
                co_await b.runs.Demander(std::move(requete));
                vus << QString::number(b.creq.fait.size()) + QLatin1Char(':') + b.creq.fait.last();
            }
        };
        b.runs.BevBtnRelAct(0, false);
        QTRY_VERIFY(b.auRepos());
        QCOMPARE(vus, (QStringList{"2:infos a", "3:infos b"}));
    }

    // The dispatcher resumes the paused worker of the active run only.
    void dispatcherResumesTheActiveWorker() {
        Banc b;
        int relWoken = 0;
        int suppWoken = 0;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            if (co_await b.rel.PauseSelf(60000) == platform::WaitResult::Done) ++relWoken;
        };
        b.runs.SuppMessTsCptes = [&]() -> QCoro::Task<> {
            if (co_await b.supp.PauseSelf(60000) == platform::WaitResult::Done) ++suppWoken;
        };
        b.rel.Run();
        b.supp.Run();
        QTRY_COMPARE(b.rel.state(), CoopThread::State::Paused);
        QTRY_COMPARE(b.supp.state(), CoopThread::State::Paused);

        b.runs.SupprOn = true;
        b.runs.TimerThr_Action();
        QTRY_COMPARE(suppWoken, 1);
        test::laisserPasser(50);
        QCOMPARE(b.rel.state(), CoopThread::State::Paused);
        QCOMPARE(relWoken, 0);

        b.runs.SupprOn = false;
        b.runs.TimerThr_Action();
        QTRY_COMPARE(relWoken, 1);
    }

    // The requests are performed at the next turn of the event loop, not a timer period later: a fetch
    // posts several for every message. The period is an hour: a run that waited for it would never end.
    void requestsDoNotWaitForTheTimerPeriod() {
        Banc b;
        b.thr.setInterval(3600 * 1000);
        QStringList vus;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            for (const QString& t : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
                MainThreadRequest requete = req::Infos{t};
                co_await b.runs.Demander(std::move(requete));
                vus << b.creq.fait.last();
            }
        };
        b.runs.BevBtnRelAct(0, false);
        QTRY_VERIFY_WITH_TIMEOUT(b.auRepos(), kPlafondMs);
        QCOMPARE(vus, (QStringList{"infos a", "infos b", "infos c"}));
    }

    // A socket event posts a request and resumes the waiting worker, and the requests are performed
    // before the worker's wake comes: the pause asked with them is called off, so the worker's next sleep
    // lasts its own time and ends as a sleep, not as a pause that reached its time limit.
    void requestsDoneBeforeTheWakeLeaveNoPauseBehind() {
        Banc b;
        qint64 dormi = -1;
        platform::WaitResult fin = platform::WaitResult::Stopped;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            co_await b.rel.PauseSelf(60000); // the server's answer
            QElapsedTimer e;
            e.start();
            fin = co_await b.rel.Sleep(50);
            dormi = e.elapsed();
        };
        b.runs.BevBtnRelAct(0, false);
        QTRY_COMPARE(b.rel.state(), CoopThread::State::Paused);
        b.Req.Poster(req::NbSpam{1, 0, 0});
        b.rel.Resume();
        // The request timer fires before the wake comes.
        b.thr.stop();
        b.runs.TimerThr_Action();
        QTRY_VERIFY_WITH_TIMEOUT(b.auRepos(), kPlafondMs);
        QCOMPARE(b.creq.fait.count(QStringLiteral("nbspam 1 0 0")), 1);
        QCOMPARE(fin, platform::WaitResult::Done);
        QVERIFY2(dormi >= 49, qPrintable(QString::number(dormi)));
    }

    // ---------------------------------------------------------------- buttons

    void codeChoosesAccounts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("included");
        QTest::addColumn<int>("cpte");
        QTest::newRow("button, some included") << -1 << true << -3;
        QTest::newRow("button, none included") << -1 << false << -2;
        QTest::newRow("included") << 0 << false << -3;
        QTest::newRow("all") << 1 << true << -2;
        QTest::newRow("account 0") << 3 << true << 0;
        QTest::newRow("account 2") << 5 << false << 2;
    }
    void codeChoosesAccounts() {
        QFETCH(int, code);
        QFETCH(bool, included);
        QFETCH(int, cpte);
        Banc b;
        b.inclure(included);
        int seen = 99;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            seen = b.runs.CpteArelever;
            co_return;
        };
        b.runs.BevBtnRelAct(code, false);
        QVERIFY(b.State.BtnReleverMessOn);
        QVERIFY(!b.cible.idle);
        QCOMPARE(b.runs.NbLignChargees, 20);
        QTRY_VERIFY(b.auRepos());
        QCOMPARE(seen, cpte);
        QCOMPARE(b.runs.CpteArelever, qint16(-3));
        QVERIFY(b.cible.idle);
    }

    // A press inside the dead time after a start or a stop request is dropped; the comparison is strict.
    void pressDeadTimes() {
        Banc b;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            while (!b.runs.ArretUrg2)
                co_await b.rel.Sleep(10);
        };
        b.runs.BevBtnRelAct(-1, false);
        QCOMPARE(b.runs.MarqueAppuiRel, 1000);
        struct Appui {
            qint64 tick;
            int zoums;
        };
        // +5 and +10 after the start: ignored; +11: a stop; +30 after that stop: ignored; +61: the second.
        for (const Appui& a :
             {Appui{1005, 0}, Appui{1010, 0}, Appui{1011, 1}, Appui{1041, 1}, Appui{1072, 2}}) {
            g_ticks = a.tick;
            b.runs.BevBtnRelAct(-1, false);
            QCOMPARE(b.cible.sons.count(QStringLiteral("Zoum")), a.zoums);
        }
        QCOMPARE(b.runs.MarqueAppuiRel, 1072 + 50);
        QVERIFY(b.runs.ArretUrg2);
        QTRY_VERIFY(b.auRepos());

        // The purge button keeps its own mark: accepted where the fetch button's mark would refuse.
        b.lister(2, 2);
        b.runs.SuppMessTsCptes = [&]() -> QCoro::Task<> {
            while (!Fncts::ArretUrg)
                co_await b.supp.Sleep(10);
        };
        g_ticks = 1080;
        b.runs.BevBtnPurgAct(false);
        QCOMPARE(b.runs.MarqueAppuiPurg, 1080);
        g_ticks = 1091;
        b.runs.BevBtnPurgAct(false);
        QCOMPARE(b.cible.sons.count(QStringLiteral("Zoum")), 3);
        QCOMPARE(b.runs.MarqueAppuiRel, 1122);
        QCOMPARE(b.runs.MarqueAppuiPurg, 1141);
        QTRY_VERIFY(b.auRepos());
    }

    // A stop with no run beeps and reports, naming the idle flag as it stands.
    void stopWithoutRunIsReported_data() {
        QTest::addColumn<bool>("idle");
        QTest::addColumn<QString>("last");
        QTest::newRow("idle") << true << "DrapMenu = True";
        QTest::newRow("busy") << false << "DrapMenu = False";
    }
    void stopWithoutRunIsReported() {
        QFETCH(bool, idle);
        QFETCH(QString, last);
        Banc b;
        Fncts::DrapMenu = idle;
        b.runs.TraitArretUrg();
        QCOMPARE(platform::takeBeepCount(), 1);
        QCOMPARE(
            messages(platform::Dialogs::takeRecords()),
            QStringList{"Error ! Please contact the authors.\nTraitArretUrg, nothing to stop!\n" + last});
        QVERIFY(!Fncts::ArretUrg);
        QVERIFY(b.cible.sons.isEmpty());
    }

    // Each acting stop is heard to its end before the worker is woken; the ignored third one is silent.
    void stopSoundIsHeardToItsEnd() {
        Banc b;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            while (!b.runs.ArretUrg2)
                co_await b.rel.Sleep(10);
        };
        b.runs.BevBtnRelAct(0, false);
        b.runs.TraitArretUrg();
        b.runs.TraitArretUrg();
        b.runs.TraitArretUrg();
        QCOMPARE(b.cible.sons, (QStringList{"Zoum", "Zoum"}));
        QCOMPARE(b.cible.sonsAttendus, (QStringList{"Zoum", "Zoum"}));
        QTRY_VERIFY_WITH_TIMEOUT(b.auRepos(), kPlafondMs);
    }

    // ---------------------------------------------------------------- runs

    void runWithoutBodyEndsAtOnce() {
        Banc b;
        b.runs.BevBtnRelAct(0, false);
        QVERIFY(!Fncts::DrapMenu);
        QTRY_VERIFY(b.auRepos());
        QCOMPARE(b.cible.sons, QStringList{"Bop"});
        b.lister(1, 1);
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.runs.SupprOn);
        QCOMPARE(b.cible.captionsPurger, QStringList{Localisation::Btn_Arreter()});
        QTRY_VERIFY(b.auRepos());
        QCOMPARE(b.cible.captionsPurger.last(), Localisation::Btn_Purger());
        QCOMPARE(b.State.NbTousMess(), 0);
    }

    void purgeWithNothingMarked() {
        Banc b;
        b.lister(2, 0);
        b.runs.BevBtnPurgAct(false);
        QVERIFY(!b.State.BtnSupprMessOn);
        QVERIFY(!b.supp.isRunning());
        QCOMPARE(platform::takeBeepCount(), 1);
        const QList<platform::Dialogs::Record> boites = platform::Dialogs::takeRecords();
        QCOMPARE(messages(boites), QStringList{Localisation::Txt_PasDeMessASupp()});
        QCOMPARE(boites[0].message.icon, platform::DialogIcon::Note);
    }

    // A purge starts with the status line paused and the fetch-details window saying it deletes.
    void purgeStartStatus() {
        Banc b;
        b.lister(2, 1);
        b.runs.BevBtnPurgAct(false);
        QCOMPARE(b.cible.infos, QStringList{Localisation::Txt_Pause()});
        QCOMPARE(b.cible.fin, Localisation::Txt_Supp_en_cours());
        QTRY_VERIFY(b.auRepos());
    }

    // A run started while the body of the previous one is still ending waits for it, then runs whole.
    void startWaitsForTheEndingBody() {
        Banc b;
        int debuts = 0, fins = 0;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            ++debuts;
            co_await b.rel.Sleep(300);
            ++fins;
        };
        b.runs.BevBtnRelAct(0, false);
        QTRY_COMPARE(b.rel.state(), CoopThread::State::Sleeping);
        b.State.BtnReleverMessOn = false; // as if that run's interface had already been released
        b.runs.L_ThreadRelMess();
        QTRY_VERIFY_WITH_TIMEOUT(b.auRepos(), kPlafondMs);
        QCOMPARE(debuts, 2);
        QCOMPARE(fins, 2);
        // The same for the purge.
        b.runs.SuppMessTsCptes = [&]() -> QCoro::Task<> {
            ++debuts;
            co_await b.supp.Sleep(300);
            ++fins;
        };
        b.lister(1, 1);
        b.runs.BevBtnPurgAct(false);
        QTRY_COMPARE(b.supp.state(), CoopThread::State::Sleeping);
        b.State.BtnSupprMessOn = false;
        b.runs.L_ThreadSuppMess();
        QTRY_VERIFY_WITH_TIMEOUT(b.auRepos(), kPlafondMs);
        QCOMPARE(debuts, 4);
        QCOMPARE(fins, 4);
    }

    // A stop that comes before the worker's next pause ends that pause at once: the run ends.
    void stopBeforeThePauseStillEndsTheRun() {
        Banc b;
        bool pausedAfterStop = false;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            co_await b.rel.Sleep(2000); // the stop comes here
            co_await b.rel.Sleep(300);  // past the stop's own resume
            pausedAfterStop = true;
            co_await b.rel.PauseSelf(60000); // a wait for a server that will not answer
        };
        b.runs.BevBtnRelAct(0, false);
        QTRY_COMPARE(b.rel.state(), CoopThread::State::Sleeping);
        b.runs.TraitArretUrg();
        QTRY_VERIFY_WITH_TIMEOUT(b.auRepos(), kPlafondMs);
        QVERIFY(pausedAfterStop);
        QVERIFY(!Fncts::ArretUrg);
        QCOMPARE(b.cible.infos.count(Localisation::Txt_Releve_a_ete_annule()), 1);
        QVERIFY(b.cible.sons.contains(QStringLiteral("Zoum")));
        QVERIFY(!b.cible.sons.contains(QStringLiteral("Bop")));
    }

    // The end of a fetch: the sound and the remembered count.
    void endOfFetch_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("found");
        QTest::addColumn<bool>("onlyNew");
        QTest::addColumn<int>("remembered");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<int>("rememberedAfter");
        QTest::newRow("automatic, nothing") << 0 << 0 << true << 0 << false << true << "" << 0;
        QTest::newRow("manual, nothing") << 0 << 0 << true << 0 << false << false << "Bop" << 0;
        QTest::newRow("same count, only new") << 0 << 3 << true << 3 << false << false << "Bop" << 3;
        QTest::newRow("same count, any") << 0 << 3 << false << 3 << false << false << "Glass_t" << 3;
        QTest::newRow("more than remembered") << 0 << 4 << true << 3 << false << true << "Glass_t" << 4;
        QTest::newRow("fewer than remembered") << 0 << 2 << true << 3 << false << false << "Bop" << 2;
        QTest::newRow("all accounts") << 1 << 2 << true << 5 << false << false << "Glass_t" << 0;
        QTest::newRow("one account") << 4 << 1 << true << 5 << false << false << "Glass_t" << 0;
        QTest::newRow("stopped, new") << 0 << 2 << false << 0 << true << false << "" << 2;
        QTest::newRow("stopped, nothing") << 0 << 0 << true << 0 << true << false << "" << 0;
        QTest::newRow("remembered below 0, nothing") << 0 << 0 << true << -2 << false << false << "Bop" << 0;
        QTest::newRow("remembered below 0, auto") << 0 << 0 << true << -2 << false << true << "" << 0;
    }
    void endOfFetch() {
        QFETCH(int, code);
        QFETCH(int, found);
        QFETCH(bool, onlyNew);
        QFETCH(int, remembered);
        QFETCH(bool, stop);
        QFETCH(bool, automatic);
        QFETCH(QString, sound);
        QFETCH(int, rememberedAfter);
        Banc b;
        b.cible.queSi = onlyNew;
        b.State.NbTsMessMem = remembered;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            b.lister(found);
            if (stop) Fncts::ArretUrg = true; // as the server-error report's stop button
            co_return;
        };
        b.runs.BevBtnRelAct(code, automatic);
        QTRY_VERIFY(b.auRepos());
        QCOMPARE(b.cible.sons, sound.isEmpty() ? QStringList() : QStringList{sound});
        QCOMPARE(b.State.NbTsMessMem, rememberedAfter);
        QCOMPARE(b.runs.CpteArelever, qint16(-3));
        QVERIFY(!b.runs.DrapRelAuto);
        QVERIFY(!Fncts::ArretUrg);
        QVERIFY(!b.cible.roue);
        QCOMPARE(b.cible.fin, QString::number(found) + Localisation::Txt_message());
        QCOMPARE(b.cible.infos.last(), Localisation::Txt_Deconnecte());
        QCOMPARE(b.cible.infos.contains(Localisation::Txt_Releve_a_ete_annule()), stop);
        QCOMPARE(b.cible.histSauvee, 0); // a fetch deletes nothing
        if (found > 0) {
            QCOMPARE(b.State.Liste.selectedRows(), QList<int>{found - 1});
            QCOMPARE(b.cible.focus, 1);
        } else {
            QCOMPARE(b.cible.focus, 0);
        }
    }

    // New mail while another program is in front brings the window and blinks the count window.
    void newMailInBackground() {
        Banc b;
        b.cible.bounce = true;
        b.cible.front = false;
        b.cible.compteMess = true;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            b.lister(1);
            co_return;
        };
        b.runs.BevBtnRelAct(0, false);
        QTRY_VERIFY(b.auRepos());
        QCOMPARE(b.cible.montree, 1);
        QCOMPARE(b.cible.clignote, 1);
    }

    // A purge follows a fetch only when automatic, both boxes ticked, spam found and no stop.
    void fetchChainsIntoPurge_data() {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("autoPurg");
        QTest::addColumn<bool>("autoRel");
        QTest::addColumn<int>("spam");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("purge");
        QTest::newRow("all hold") << true << true << true << 2 << false << true;
        QTest::newRow("started by the user") << false << true << true << 2 << false << false;
        QTest::newRow("purge box off") << true << false << true << 2 << false << false;
        QTest::newRow("fetch box off") << true << true << false << 2 << false << false;
        QTest::newRow("no spam") << true << true << true << 0 << false << false;
        QTest::newRow("stopped") << true << true << true << 2 << true << false;
    }
    void fetchChainsIntoPurge() {
        QFETCH(bool, automatic);
        QFETCH(bool, autoPurg);
        QFETCH(bool, autoRel);
        QFETCH(int, spam);
        QFETCH(bool, stop);
        QFETCH(bool, purge);
        Banc b;
        b.cible.cases[Case::AutoPurg] = autoPurg;
        b.cible.cases[Case::AutoRel] = autoRel;
        b.State.LBmessSortCol = ColObjet;
        b.State.LBmessSortDirAsc = false;
        int purges = 0;
        bool purgeAuto = false;
        bool purgeSorted = true;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            b.lister(3, spam);
            if (stop) Fncts::ArretUrg = true;
            co_return;
        };
        b.runs.SuppMessTsCptes = [&]() -> QCoro::Task<> {
            ++purges;
            purgeAuto = b.runs.DrapRelAuto;
            purgeSorted = b.State.ListSortCol == ColObjet;
            co_return;
        };
        b.runs.BevBtnRelAct(0, automatic);
        QTRY_VERIFY(b.auRepos());
        QCOMPARE(purges, purge ? 1 : 0);
        QCOMPARE(b.cible.histSauvee, purge ? 1 : 0);
        if (purge) {
            QVERIFY(purgeAuto);
            QVERIFY(!purgeSorted); // the saved sort waits for an idle end
        } else {
            QCOMPARE(b.State.ListSortCol, int(ColObjet));
            QVERIFY(!b.State.ListSortAsc);
        }
    }

    // The end of a purge: a fetch after it unless stopped, automatic as the purge was; the mail program.
    // A server's reason can be as long as a line allows: the status line keeps the error and its account
    // with the next fetch's time in sight, and the whole reasons go to the help tags.
    void endOfAutomaticFetchWithFailures_data() {
        QTest::addColumn<QStringList>("comptes");
        QTest::addColumn<bool>("nonConfirmees");
        QTest::newRow("one account") << QStringList{"un@example.org"} << false;
        QTest::newRow("one account, a notice") << QStringList{"un@example.org"} << true;
        QTest::newRow("three accounts")
            << QStringList{"un@example.org", "deux@example.org", "trois@example.org"} << false;
        QTest::newRow("three accounts, a notice")
            << QStringList{"un@example.org", "deux@example.org", "trois@example.org"} << true;
    }
    void endOfAutomaticFetchWithFailures() {
        QFETCH(QStringList, comptes);
        QFETCH(bool, nonConfirmees);
        Banc b;
        b.cible.repete = true;
        if (nonConfirmees) b.runs.SuppNonConfirmees = {QStringLiteral("trois@example.org")};
        const QString raison = QStringLiteral("-ERR TOP refused by script ") + QString(173, QLatin1Char('x'));
        QCOMPARE(raison.size(), 200);
        QStringList complets;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            for (const QString& compte : comptes) {
                const QString court = Localisation::StatusError(-5, compte);
                complets << court + QStringLiteral(" : ") + raison;
                b.runs.ErreursAuto.append({.court = court, .complet = complets.last()});
            }
            co_return;
        };
        b.runs.BevBtnRelAct(0, true);
        QTRY_VERIFY(b.auRepos());
        const QString ligne = b.cible.infos.last();
        QVERIFY2(ligne.endsWith(Localisation::Txt_TiretEsp() + Localisation::Txt_Prochain_releve_a() +
                                QStringLiteral("12:00")),
                 qPrintable(ligne));
        QCOMPARE(ligne.startsWith(Localisation::Txt_SuppNonConfirmees()), nonConfirmees);
        QVERIFY2(!ligne.contains(QStringLiteral("refused")), qPrintable(ligne));
        if (comptes.size() == 1)
            QVERIFY(ligne.contains(Localisation::StatusError(-5, comptes.front())));
        else
            QVERIFY(ligne.contains(QString::number(comptes.size()) + Localisation::Txt_ComptesEnErreur()));
        // Short forms only; the notice, said once, comes first. The window cuts a line too long in its
        // middle and keeps the time whole.
        constexpr int kLargeurEtiquette = 700;
        if (!nonConfirmees)
            QVERIFY2(QFontMetrics(QApplication::font()).horizontalAdvance(ligne) <= kLargeurEtiquette,
                     qPrintable(ligne));
        QCOMPARE(b.cible.raisons.last(), complets.join(QLatin1Char('\n')));
        QVERIFY(b.runs.ErreursAuto.isEmpty());
    }

    void endOfPurge_data() {
        QTest::addColumn<bool>("relApPurge");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("lapp");
        QTest::addColumn<bool>("mailFound");
        QTest::addColumn<bool>("fetch");
        QTest::addColumn<QString>("sound");
        QTest::newRow("nothing after") << false << false << false << false << true << false << "Msg";
        QTest::newRow("fetch after, manual") << true << false << false << false << true << true << "Bop";
        QTest::newRow("fetch after, automatic") << true << false << true << false << true << true << "";
        QTest::newRow("fetch after, stopped") << true << true << false << false << true << false << "";
        QTest::newRow("mail program") << false << false << false << true << true << false << "Msg";
        QTest::newRow("mail program and fetch") << true << false << false << true << true << true << "Bop";
        QTest::newRow("mail program, stopped") << true << true << false << true << true << false << "";
        QTest::newRow("mail program missing") << false << false << false << true << false << false << "Msg";
    }
    void endOfPurge() {
        QFETCH(bool, relApPurge);
        QFETCH(bool, stop);
        QFETCH(bool, automatic);
        QFETCH(bool, lapp);
        QFETCH(bool, mailFound);
        QFETCH(bool, fetch);
        QFETCH(QString, sound);
        Banc b;
        b.inclure(true);
        b.cible.cases[Case::RelApPurge] = relApPurge;
        b.cible.cases[Case::LappApPurge] = lapp;
        b.cible.mailTrouve = mailFound;
        b.lister(3, 2);
        int fetches = 0;
        bool fetchAuto = !automatic;
        int fetchCpte = 99;
        b.runs.SuppMessTsCptes = [&]() -> QCoro::Task<> {
            if (stop) Fncts::ArretUrg = true;
            co_return;
        };
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            ++fetches;
            fetchAuto = b.runs.DrapRelAuto;
            fetchCpte = b.runs.CpteArelever;
            co_return;
        };
        b.runs.BevBtnPurgAct(automatic);
        QVERIFY(b.runs.SupprOn);
        QTRY_VERIFY(b.auRepos());
        QCOMPARE(fetches, fetch ? 1 : 0);
        if (fetch) {
            QCOMPARE(fetchAuto, automatic);
            QCOMPARE(fetchCpte, -3);
        }
        QCOMPARE(b.State.NbTousMess(), 0);
        QCOMPARE(b.cible.sons, sound.isEmpty() ? QStringList() : QStringList{sound});
        QCOMPARE(b.cible.infos.contains(Localisation::Txt_SuppMess_a_ete_annulee()), stop);
        QCOMPARE(b.cible.lancements, lapp ? 1 : 0);
        QCOMPARE(b.cible.histSauvee, 1);
        const QStringList shown = messages(platform::Dialogs::takeRecords());
        const bool missing = lapp && !mailFound;
        QCOMPARE(shown, missing ? QStringList{Localisation::Txt_ImpoTrouvAppli()} : QStringList());
        QCOMPARE(b.cible.cases[Case::LappApPurge], lapp && mailFound);
        QCOMPARE(b.cible.captionsPurger.last(), Localisation::Btn_Purger());
    }

    // The pre-delete check's alert: three beeps, and the dialog only for a purge the user started.
    void purgeAlert_data() {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("manual") << false;
        QTest::newRow("automatic") << true;
    }
    void purgeAlert() {
        QFETCH(bool, automatic);
        Banc b;
        b.cible.cases[Case::RelApPurge] = true;
        b.lister(2, 1);
        b.runs.SuppMessTsCptes = [&]() -> QCoro::Task<> {
            b.runs.TampAlerte =
                QStringList{QStringLiteral("wrong mail"), QStringLiteral("Compte Actuel : A")};
            Fncts::ArretUrg = true;
            co_return;
        };
        int fetches = 0;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            ++fetches;
            co_return;
        };
        // The history is on disk before the alert waits for the user.
        int sauveeAuDialogue = -1;
        platform::Dialogs::setObserver(
            [&](const platform::Dialogs::Record&) { sauveeAuDialogue = b.cible.histSauvee; });
        b.runs.BevBtnPurgAct(automatic);
        QTRY_VERIFY(b.auRepos());
        platform::Dialogs::setObserver(nullptr);
        QCOMPARE(fetches, 0);
        QCOMPARE(b.cible.histSauvee, 1);
        QCOMPARE(sauveeAuDialogue, automatic ? -1 : 1);
        test::expectBeeps(1 + 3);
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), automatic ? 0 : 1);
        if (!automatic) {
            QCOMPARE(shown[0].message.message, QStringLiteral("wrong mail"));
            QCOMPARE(shown[0].message.explanation, QStringLiteral("Compte Actuel : A"));
            QCOMPARE(shown[0].message.action, Localisation::Btn_Arreter());
            QVERIFY(shown[0].message.cancel.isEmpty());
        }
    }

    // While a dialog is up the end waits, trying again every second.
    void endWaitsForDialog() {
        Banc b;
        b.runs.BevBtnRelAct(0, false);
        Fncts::DrapDiagBox = true;
        QTRY_COMPARE(b.finRel.interval(), 1000);
        test::laisserPasser(300);
        QVERIFY(b.State.BtnReleverMessOn);
        Fncts::DrapDiagBox = false;
        QTRY_VERIFY_WITH_TIMEOUT(b.auRepos(), kPlafondMs);
        QCOMPARE(b.finRel.interval(), 100);
    }

    // No run starts behind a box, the plain one of a file that could not be read at start included: the
    // start asked meanwhile (the timer's, a key's) is made once the box has closed, and a quit calls it off.
    void noRunStartsWhileABoxIsUp_data() {
        QTest::addColumn<bool>("purge");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("quit");
        QTest::newRow("fetch under the plain box") << false << true << false;
        QTest::newRow("fetch under a message box") << false << false << false;
        QTest::newRow("purge under the plain box") << true << true << false;
        QTest::newRow("purge under a message box") << true << false << false;
        QTest::newRow("quit while the start waits") << false << true << true;
    }
    void noRunStartsWhileABoxIsUp() {
        QFETCH(bool, purge);
        QFETCH(bool, plain);
        QFETCH(bool, quit);
        Banc b;
        b.lister(3, 1);
        int fetches = 0;
        int purges = 0;
        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            ++fetches;
            co_return;
        };
        b.runs.SuppMessTsCptes = [&]() -> QCoro::Task<> {
            ++purges;
            co_return;
        };
        bool startedUnderBox = false;
        platform::Dialogs::setObserver([&](const platform::Dialogs::Record&) {
            if (purge)
                b.runs.BevBtnPurgAct(true);
            else
                b.runs.BevBtnRelAct(0, true);
            test::laisserPasser(1500); // the retry comes round under the box too
            startedUnderBox = b.State.BtnReleverMessOn || b.State.BtnSupprMessOn || fetches + purges > 0;
        });
        if (plain)
            Fncts::SignalerEchecFichier(QStringLiteral("HistCharger, problem while reading file!"));
        else
            Fncts::MyDialogBox(QStringLiteral("Note"), QString(), QStringLiteral("OK"), QString(), QString(),
                               Fncts::IconeNote);
        platform::Dialogs::setObserver(nullptr);
        QVERIFY(!startedUnderBox);
        QVERIFY(b.runs.DepartEnAttente());
        if (quit) {
            b.runs.AnnulerDepartDiffere();
            test::laisserPasser(1500); // past where the retry would have come
            QVERIFY(b.auRepos());
            QCOMPARE(fetches + purges, 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(purge ? purges : fetches, 1, kPlafondMs);
        QTRY_VERIFY(b.auRepos());
        QVERIFY(!b.runs.DepartEnAttente());
    }

    // A word list could not be read at start: no purge runs on the verdicts, neither one asked nor the
    // one that follows an automatic fetch; the user asking is told why.
    void noPurgeWhileAWordListIsUnread() {
        Banc b;
        b.lister(3, 1);
        b.State.DicosIllisibles = {QStringLiteral("Dico LetPass Word.txt")};
        int purges = 0;
        b.runs.SuppMessTsCptes = [&]() -> QCoro::Task<> {
            ++purges;
            co_return;
        };
        b.runs.BevBtnPurgAct(false);
        QVERIFY(!b.State.BtnSupprMessOn);
        QVERIFY(Fncts::DrapMenu);
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].message.message, Localisation::Txt_PurgeRefuseeDicos());
        QCOMPARE(shown[0].message.explanation, QStringLiteral("Dico LetPass Word.txt"));
        test::expectBeeps(1);

        b.runs.RelMessTsCptes = [&]() -> QCoro::Task<> {
            b.lister(2, 2);
            co_return;
        };
        b.cible.cases[Case::AutoRel] = true;
        b.cible.cases[Case::AutoPurg] = true;
        b.runs.BevBtnRelAct(0, true);
        QTRY_VERIFY(b.auRepos());
        test::laisserPasser(300);
        QVERIFY(b.auRepos());
        QCOMPARE(purges, 0);
        QVERIFY(b.State.NbSpam() > 0);
    }

    // A worker that fails part way ends its run as any other (the run's end, the interface idle again),
    // and the user is told what failed.
    void aFailingWorkerEndsItsRunAndTellsTheUser_data() {
        QTest::addColumn<bool>("purge");
        QTest::newRow("fetch") << false;
        QTest::newRow("purge") << true;
    }
    void aFailingWorkerEndsItsRunAndTellsTheUser() {
        QFETCH(bool, purge);
        Banc b;
        const auto echec = [](CoopThread& t) -> QCoro::Task<> {
            co_await t.Sleep(10);
            const std::vector<int> comptes;
            (void)comptes.at(3);
        };
        b.runs.RelMessTsCptes = [&] { return echec(b.rel); };
        b.runs.SuppMessTsCptes = [&] { return echec(b.supp); };
        b.lister(1, 1);
        if (purge)
            b.runs.BevBtnPurgAct(false);
        else
            b.runs.BevBtnRelAct(0, false);
        QVERIFY(!b.auRepos());
        QList<platform::Dialogs::Record> vus;
        QTRY_VERIFY_WITH_TIMEOUT(b.auRepos() && !(vus += platform::Dialogs::takeRecords()).isEmpty(),
                                 kPlafondMs);
        test::laisserPasser(200);
        vus += platform::Dialogs::takeRecords();
        QCOMPARE(vus.size(), 1);
        QCOMPARE(vus[0].kind, platform::Dialogs::Record::Kind::Plain);
        QVERIFY2(vus[0].text.startsWith(QStringLiteral("Error ! Please contact the authors")),
                 qPrintable(vus[0].text));
        QVERIFY2(vus[0].text.contains(QStringLiteral("vector::_M_range_check")), qPrintable(vus[0].text));
        QVERIFY(b.cible.idle);
        QCOMPARE(b.cible.captionsPurger.isEmpty() ? Localisation::Btn_Purger()
                                                  : b.cible.captionsPurger.last(),
                 Localisation::Btn_Purger());
    }

    // The next automatic fetch is named by its day and its time: a long period ends on another day.
    void nextFetchDate_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("10 minutes, same day") << QLocale("fr_FR") << QTime(9, 5) << 600000 << "09:15";
        QTest::newRow("999 minutes, next day") << QLocale("fr_FR") << QTime(20, 0) << 999 * 60000 << "12:39";
        QTest::newRow("past midnight by a minute") << QLocale("fr_FR") << QTime(23, 59) << 60000 << "00:00";
        QTest::newRow("whole seconds of the period")
            << QLocale("fr_FR") << QTime(9, 0, 30) << 29999 << "09:00";
        QTest::newRow("US form") << QLocale("en_US") << QTime(20, 0) << 999 * 60000 << "12:39 PM";
    }
    void nextFetchDate() {
        QFETCH(QLocale, locale);
        QFETCH(QTime, now);
        QFETCH(int, periodMs);
        QFETCH(QString, expected);
        QCOMPARE(run::DateProchainReleve(QDateTime(QDate(2024, 3, 14), now), periodMs, locale), expected);
    }

    void rememberedCountAfterPurgeNeverBelowZero() {
        QCOMPARE(NbTsMessMemApresSuppr(5, 2), 3);
        QCOMPARE(NbTsMessMemApresSuppr(2, 5), 0);
        QCOMPARE(NbTsMessMemApresSuppr(-4, 1), 0);
    }
};

QM_TEST_MAIN(TestControleRuns)
#include "tst_controleruns.moc"
