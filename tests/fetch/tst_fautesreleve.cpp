// The fetch run against a server that drops the link or answers garbage (a line neither +OK nor -ERR,
// an over-long line, binary bytes, an id list that does not parse) at each step of the session, or that
// refuses the session in its greeting: the run ends promptly, the interface is idle again, the user is
// told, and the list holds exactly the messages whose answer came; the next run is whole. The faults that
// leave the client waiting are in tst_silencesreleve.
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

class TestFautesReleve : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::debutProgrammeFautes(); }
    void cleanupTestCase() { test::finProgrammeFautes(); }
    void init() { test::avantTestFaute(); }

    // A link dropped while the session opens is taken for a server that does not answer: tried three
    // times, then reported as a timeout. Dropped later, the account keeps what came and the loss is
    // shown. A garbage answer ends the session at once, asked about with the client's own code.
    void fauteAChaqueEtape_data() {
        test::colonnesReleve();
        test::ajouterLignes(
            test::etapesReleve(),
            {Faute::Coupure, Faute::Dechet, Faute::Geante, Faute::Binaire, Faute::LigneFausse},
            [](QTestData& ligne, const test::EtapeFautive& e, Faute f) {
                const int recus = e.etape == Etape::Top ? 1 : e.etape == Etape::Quit ? 3 : -1;
                if (f == Faute::Coupure && recus < 0) {
                    ligne << recus << -23016 << statut(Localisation::Txt_PasDeReponse);
                    return;
                }
                const int erreur = f == Faute::Coupure  ? 0
                                   : f == Faute::Geante ? platform::Pop3Socket::ErrTropLong
                                                        : platform::Pop3Socket::ErrReponse;
                ligne << recus << erreur << statut(Localisation::Txt_Deconnecte_de);
            });
        // A greeting -ERR is a refusal with a code of its own; the session was never open.
        QTest::newRow("greeting refused")
            << int(Etape::Accueil) << int(Faute::Refus) << 1 << -1 << platform::Pop3Socket::ErrAccueil
            << Localisation::StatusError(platform::Pop3Socket::ErrAccueil, QStringLiteral("Un"));
    }
    void fauteAChaqueEtape() { test::releveFautif(); }

    // Whatever a failed run went through, it leaves nothing behind for the next.
    void puisLeReleveSuivant_data() {
        test::colonnesFautes();
        QTest::newRow("greeting refused") << int(Etape::Accueil) << int(Faute::Refus) << 1;
        QTest::newRow("PASS garbage line") << int(Etape::Pass) << int(Faute::Dechet) << 1;
        QTest::newRow("UIDL a line that does not parse") << int(Etape::Uidl) << int(Faute::LigneFausse) << 1;
        QTest::newRow("TOP 2 dropped") << int(Etape::Top) << int(Faute::Coupure) << 2;
        QTest::newRow("TOP 2 binary bytes") << int(Etape::Top) << int(Faute::Binaire) << 2;
        QTest::newRow("QUIT over-long line") << int(Etape::Quit) << int(Faute::Geante) << 1;
    }
    void puisLeReleveSuivant() { test::releveFautifPuisSain(); }
};

QTEST_MAIN(TestFautesReleve)
#include "tst_fautesreleve.moc"
