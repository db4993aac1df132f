// The purge run, after a whole fetch, against a server that is slow but alive at one step of the purge's
// session: every answer of that step comes in pieces spread over many times the watchdog's time, no
// pause between two pieces as long as the watchdog. The purge waits for it: the two spam messages
// re-checked, deleted, committed by QUIT and written to the history, nothing told as lost. A server that
// stops halfway through such an answer is still let go, the mailbox left whole and no history written.
#include "support/BancScript.h"
#include "support/FautesPop3.h"
#include "support/ServeurPop3Lent.h"

#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QTest>

using namespace qm;
using Etape = test::ServeurPop3Lent::Etape;

namespace {

// The server drives the clock, a tick a turn: the watchdog's 300 ticks are 300 of its turns, and its
// pieces come a third of that apart, however busy the machine. An answer lasts four times the watchdog,
// and at 2 ms a turn at least 2.4 s of the real clock: past the limit of the worker's pause after its
// command too (half a second here), so that only the watchdog's count decides whether the wait goes on.
constexpr int kChienDeGarde = 300;
constexpr int kPauseTicks = 100;
constexpr int kMorceaux = 12;
constexpr int kPlafondMs = 120000; // only a run that never ends meets it

} // namespace

class TestLenteursPurge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::debutProgrammeFautes(); }
    void cleanupTestCase() { test::finProgrammeFautes(); }
    void init() { test::avantTestFaute(); }

    void serveurLentAttendu_data() {
        QTest::addColumn<int>("etape");
        QTest::newRow("UIDL") << int(Etape::Uidl);
        QTest::newRow("LIST") << int(Etape::List);
        QTest::newRow("every re-check TOP") << int(Etape::Top);
        QTest::newRow("every DELE") << int(Etape::Dele);
        QTest::newRow("QUIT") << int(Etape::Quit);
    }
    void serveurLentAttendu() {
        QFETCH(int, etape);
        test::ServeurPop3Lent s(4);
        test::BancScript b;
        b.releverPuisMarquer(4, {1, 3}, false, kPlafondMs);
        if (QTest::currentTestFailed()) return;
        s.lignes.clear();
        const int sessions = s.sessions;

        s.ralentir(Etape(etape), kPauseTicks, kMorceaux);
        b.runs.BevBtnPurgAct(false);
        QVERIFY2(b.attendreRepos(kPlafondMs), qPrintable(b.etat(s.lignes)));

        // Nothing told as lost; one session, ended by its QUIT: both deleted, both in the history.
        QVERIFY2(!b.vu(test::statut(Localisation::Txt_Deconnecte_de)), qPrintable(b.etat(s.lignes)));
        QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
        QCOMPARE(s.sessions, sessions + 1);
        QCOMPARE(s.lignes.constLast(), QByteArray("QUIT"));
        QCOMPARE(b.releve.IssueFermeture(), platform::Pop3Socket::IssueQuit::Acceptee);
        QCOMPARE(s.boite(), (QStringList{"m1", "m3"}));
        QCOMPARE(b.historique, QStringLiteral("H:m2\nH:m4\n"));
        QCOMPARE(b.creq.hist, b.historique);
        QVERIFY(b.runs.TampAlerte.isEmpty());
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(!Fncts::ArretUrg);
        QCOMPARE(s.lentes, Etape(etape) == Etape::Top || Etape(etape) == Etape::Dele ? 2 : 1);
    }

    // Slow, then silent partway through an answer: the watchdog lets it go; with no QUIT the server
    // deletes nothing, and the history stays empty. A re-check cut short also raises the check's alert.
    void serveurMuetLache_data() {
        QTest::addColumn<int>("etape");
        QTest::addColumn<bool>("alerte");
        QTest::newRow("second re-check TOP, after 3 pieces") << int(Etape::Top) << true;
        QTest::newRow("second DELE, after 3 pieces") << int(Etape::Dele) << false;
    }
    void serveurMuetLache() {
        QFETCH(int, etape);
        QFETCH(bool, alerte);
        test::ServeurPop3Lent s(4);
        test::BancScript b;
        b.releverPuisMarquer(4, {1, 3}, false, kPlafondMs);
        if (QTest::currentTestFailed()) return;
        s.lignes.clear();

        s.ralentir(Etape(etape), kPauseTicks, kMorceaux);
        s.taire(2, 3);
        b.runs.BevBtnPurgAct(false);
        QVERIFY2(b.attendreRepos(kPlafondMs), qPrintable(b.etat(s.lignes)));
        QCOMPARE(s.tues, 1);
        // Let go by the watchdog, counted from the last piece: not before its count, nor long after.
        QVERIFY2(s.lacheApres > kChienDeGarde && s.lacheApres < 2 * kChienDeGarde,
                 qPrintable(QString::number(s.lacheApres)));
        QVERIFY(!b.releve.EnLigne());

        QCOMPARE(s.boite(), (QStringList{"m1", "m2", "m3", "m4"}));
        QVERIFY(!s.lignes.contains("QUIT"));
        QCOMPARE(b.historique, QString());
        QCOMPARE(b.creq.hist, QString());
        QVERIFY2(b.vu(test::statut(Localisation::Txt_Deconnecte_de)), qPrintable(b.etat(s.lignes)));
        QCOMPARE(b.runs.TampAlerte.value(0), alerte ? Localisation::Txt_Pas_bon_email_a_eff() : QString());
    }
};

QTEST_MAIN(TestLenteursPurge)
#include "tst_lenteurspurge.moc"
