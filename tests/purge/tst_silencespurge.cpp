// The purge run against a server that stops answering at each step of its session, with nothing or
// with part of its answer, after a whole fetch: only the watchdog ends these waits. The run ends within
// its bound, the interface is idle again, the user is told, the mailbox is left whole and no history is
// written.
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

class TestSilencesPurge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::debutProgrammeFautes(); }
    void cleanupTestCase() { test::finProgrammeFautes(); }
    void init() { test::avantTestFaute(); }

    // A session that never opens is given up after three tries and reported as a timeout; one silent
    // later is closed by the watchdog, and the loss shown; during the re-check, the check's alert also
    // stops the run.
    void purge_data() {
        test::colonnesPurge();
        test::ajouterLignes({{Etape::Accueil, "greeting", 1},
                             {Etape::User, "USER", 1},
                             {Etape::Pass, "PASS", 1},
                             {Etape::Uidl, "UIDL", 1},
                             {Etape::List, "LIST", 1},
                             {Etape::Top, "second re-check TOP", 2},
                             {Etape::Dele, "second DELE", 2},
                             {Etape::Quit, "QUIT", 1}},
                            {Faute::Silence, Faute::SansFin},
                            [](QTestData& ligne, const test::EtapeFautive& e, Faute f) {
                                const QStringList tous{"m1", "m2", "m3", "m4"};
                                const bool ouverture = test::etapeOuverture(e.etape);
                                ligne << tous << (ouverture ? -23016 : 0) << ouverture
                                      << (e.etape == Etape::Top)
                                      << statut(e.etape == Etape::Accueil ? Localisation::Txt_PasDeReponse
                                                                          : Localisation::Txt_Deconnecte_de);
                                Q_UNUSED(f);
                            });
    }
    void purge() { test::purgeFautive(); }
};

QTEST_MAIN(TestSilencesPurge)
#include "tst_silencespurge.moc"
