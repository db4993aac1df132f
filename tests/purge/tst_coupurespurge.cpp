// The purge run against a server that drops the link at each step of its session, after a whole fetch:
// the run ends, the interface is idle again, the user is told, the mailbox is left whole (a POP3 server
// deletes only at a QUIT it accepted) and no history is written. After a failed purge of any kind, the
// next fetch and purge are whole.
#include "support/FautesPop3.h"

#include "platform/Pop3Socket.h"
#include "texts/Localisation.h"

#include <QTest>

using namespace qm;
using Etape = test::ServeurPop3Fautif::Etape;
using Faute = test::ServeurPop3Fautif::Faute;

namespace {

using test::statut;

} // namespace

class TestCoupuresPurge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::debutProgrammeFautes(); }
    void cleanupTestCase() { test::finProgrammeFautes(); }
    void init() { test::avantTestFaute(); }

    // A link dropped while the session opens is taken for a server that does not answer: tried three
    // times, then reported as a timeout. Dropped during the re-check, the check's alert stops the run;
    // dropped at a DELE or before the QUIT's answer, the loss is shown.
    void purge_data() {
        test::colonnesPurge();
        test::ajouterLignes(
            {{Etape::Accueil, "greeting", 1},
             {Etape::User, "USER", 1},
             {Etape::Pass, "PASS", 1},
             {Etape::Uidl, "UIDL", 1},
             {Etape::List, "LIST", 1},
             {Etape::Top, "second re-check TOP", 2},
             {Etape::Dele, "second DELE", 2},
             {Etape::Quit, "QUIT", 1}},
            {Faute::Coupure}, [](QTestData& ligne, const test::EtapeFautive& e, Faute f) {
                const QStringList tous{"m1", "m2", "m3", "m4"};
                const bool ouverture = test::etapeOuverture(e.etape);
                ligne << tous << (ouverture ? -23016 : 0) << ouverture << (e.etape == Etape::Top)
                      << statut(ouverture ? Localisation::Txt_PasDeReponse : Localisation::Txt_Deconnecte_de);
                Q_UNUSED(f);
            });
    }
    void purge() { test::purgeFautive(); }

    // Whatever a failed purge went through, it leaves nothing behind for the next fetch and purge.
    void puisLaPurgeSuivante_data() {
        test::colonnesFautes();
        QTest::newRow("UIDL over-long line") << int(Etape::Uidl) << int(Faute::Geante) << 1;
        QTest::newRow("second re-check TOP binary bytes") << int(Etape::Top) << int(Faute::Binaire) << 2;
        QTest::newRow("second DELE garbage line") << int(Etape::Dele) << int(Faute::Dechet) << 2;
        QTest::newRow("second DELE dropped") << int(Etape::Dele) << int(Faute::Coupure) << 2;
        QTest::newRow("QUIT dropped") << int(Etape::Quit) << int(Faute::Coupure) << 1;
    }
    void puisLaPurgeSuivante() { test::purgeFautivePuisSaine(); }
};

QTEST_MAIN(TestCoupuresPurge)
#include "tst_coupurespurge.moc"
