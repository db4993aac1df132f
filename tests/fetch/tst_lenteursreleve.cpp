// The fetch run against a server that is slow but alive: at one step of its session every answer comes
// in pieces spread over many times the watchdog's time, no pause between two pieces as long as the
// watchdog. The run waits for it: every message listed, the session ended by its QUIT, nothing told as
// lost. A server that stops halfway through such an answer is still let go.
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

class TestLenteursReleve : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::debutProgrammeFautes(); }
    void cleanupTestCase() { test::finProgrammeFautes(); }
    void init() { test::avantTestFaute(); }

    void serveurLentAttendu_data() {
        QTest::addColumn<int>("etape");
        QTest::newRow("greeting") << int(Etape::Accueil);
        QTest::newRow("PASS") << int(Etape::Pass);
        QTest::newRow("STAT") << int(Etape::Stat);
        QTest::newRow("UIDL") << int(Etape::Uidl);
        QTest::newRow("LIST") << int(Etape::List);
        QTest::newRow("every TOP") << int(Etape::Top);
        QTest::newRow("QUIT") << int(Etape::Quit);
    }
    void serveurLentAttendu() {
        QFETCH(int, etape);
        test::ServeurPop3Lent s(3);
        s.ralentir(Etape(etape), kPauseTicks, kMorceaux);
        test::BancScript b;
        const int i = 0;
        b.relever(1);
        QVERIFY2(b.attendreRepos(kPlafondMs), qPrintable(b.etat(s.lignes)));

        // Nothing told as lost; one session, ended by its QUIT; every message listed in order.
        QVERIFY2(!b.vu(test::statut(Localisation::Txt_Deconnecte_de)), qPrintable(b.etat(s.lignes)));
        QVERIFY2(!b.vu(test::statut(Localisation::Txt_PasDeReponse)), qPrintable(b.etat(s.lignes)));
        QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
        QCOMPARE(s.sessions, 1);
        QCOMPARE(s.lignes.constLast(), QByteArray("QUIT"));
        QCOMPARE(b.releve.IssueFermeture(), platform::Pop3Socket::IssueQuit::Acceptee);
        QCOMPARE(b.State.Comptes[i].NbMessage, 3);
        QCOMPARE(b.State.Liste.rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(b.State.Liste.record(row)->Objet, QStringLiteral("m%1").arg(row + 1));
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(!Fncts::ArretUrg);
        QCOMPARE(s.lentes, Etape(etape) == Etape::Top ? 3 : 1);
    }

    // Slow, then silent partway through an answer: the watchdog lets it go, the account keeping what came.
    void serveurMuetLache_data() {
        QTest::addColumn<int>("etape");
        QTest::addColumn<int>("rang");
        QTest::addColumn<int>("morceaux");
        QTest::addColumn<int>("recus");
        QTest::newRow("second TOP, after 3 pieces") << int(Etape::Top) << 2 << 3 << 1;
        QTest::newRow("QUIT, after 2 pieces") << int(Etape::Quit) << 1 << 2 << 3;
    }
    void serveurMuetLache() {
        QFETCH(int, etape);
        QFETCH(int, rang);
        QFETCH(int, morceaux);
        QFETCH(int, recus);
        test::ServeurPop3Lent s(3);
        s.ralentir(Etape(etape), kPauseTicks, kMorceaux);
        s.taire(rang, morceaux);
        test::BancScript b;
        const int i = 0;
        b.relever(1);
        QVERIFY2(b.attendreRepos(kPlafondMs), qPrintable(b.etat(s.lignes)));
        QVERIFY(s.tues > 0);
        // Let go by the watchdog, counted from the last piece: not before its count, nor long after.
        QVERIFY2(s.lacheApres > kChienDeGarde && s.lacheApres < 2 * kChienDeGarde,
                 qPrintable(QString::number(s.lacheApres)));
        QVERIFY(!b.releve.EnLigne());

        QCOMPARE(b.State.Comptes[i].NbMessage, recus);
        QCOMPARE(b.State.Liste.rowCount(), std::max(0, recus));
        QVERIFY2(b.vu(test::statut(Localisation::Txt_Deconnecte_de)), qPrintable(b.etat(s.lignes)));
        QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
    }
};

QTEST_MAIN(TestLenteursReleve)
#include "tst_lenteursreleve.moc"
