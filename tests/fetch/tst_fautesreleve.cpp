// The fetch run against a server that drops the link or answers garbage (a line neither +OK nor -ERR,
// an over-long line, binary bytes) at each step of the session, or that refuses the session in its
// greeting: the run ends promptly, the interface is idle again, the user is told, and the list holds
// exactly the messages whose answer came; the next run is whole. The faults that leave the client waiting
// are in tst_silencesreleve; an id list that cannot be read, which ends no session, is in tst_reverifpurge.
#include "support/FautesPop3.h"

#include "platform/Pop3Socket.h"
#include "store/MainState.h"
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
        test::ajouterLignes(test::etapesReleve(),
                            {Faute::Coupure, Faute::Dechet, Faute::Geante, Faute::Binaire},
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

    // Each message's size as the server's LIST gives it is kept on its record, with ids or without, for
    // the purge to compare. A list refused, or one that cannot be read or leaves a message out, gives no
    // sizes and nothing more: every message is listed and the session ends with QUIT. Three messages of
    // other sizes, so that a size given to the wrong record shows.
    void tailleServeur_data() {
        QTest::addColumn<bool>("ids");
        QTest::addColumn<int>("faute"); // at LIST
        QTest::addColumn<bool>("tailles");
        for (const bool ids : {true, false}) {
            const char* nom = ids ? "ids" : "no ids";
            QTest::addRow("%s: the sizes kept", nom) << ids << int(Faute::Aucune) << true;
            QTest::addRow("%s, LIST refused", nom) << ids << int(Faute::Refus) << false;
            QTest::addRow("%s, a negative size", nom) << ids << int(Faute::TailleFausse) << false;
            QTest::addRow("%s, a size followed by a letter", nom) << ids << int(Faute::TailleX) << false;
            QTest::addRow("%s, a LIST line that does not parse", nom)
                << ids << int(Faute::LigneFausse) << false;
            QTest::addRow("%s, a line missing", nom) << ids << int(Faute::ListeImpaire) << false;
            QTest::addRow("%s, no line", nom) << ids << int(Faute::ListeVide) << false;
        }
    }
    void tailleServeur() {
        QFETCH(bool, ids);
        QFETCH(int, faute);
        QFETCH(bool, tailles);
        test::ServeurPop3Fautif s(0);
        for (int i = 1; i <= 3; ++i)
            s.ajouter("a@example.com", "m" + QByteArray::number(i), {}, QByteArray(i * 40, 'x') + "\r\n");
        s.sansUidl = !ids;
        s.pieger(Etape::List, Faute(faute));
        test::BancScript b;
        b.relever(1);
        QVERIFY2(b.attendreRepos(30000), qPrintable(b.etat(s.lignes)));
        test::verifierRepos(b);

        const auto listes = std::count_if(s.lignes.cbegin(), s.lignes.cend(),
                                          [](const QByteArray& l) { return l.startsWith("LIST"); });
        QCOMPARE(int(listes), 1);
        QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
        QVERIFY2(s.lignes.constLast() == "QUIT", qPrintable(b.etat(s.lignes)));
        QCOMPARE(b.State.Liste.rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            const MessageRecord* r = b.State.Liste.record(row);
            QCOMPARE(r->TailleServeur, tailles ? qint64(s.taille(r->ID)) : qint64(-1));
            QCOMPARE(r->Uidl.isEmpty(), !ids);
        }
        if (tailles)
            QVERIFY(b.State.Liste.record(0)->TailleServeur != b.State.Liste.record(1)->TailleServeur);
    }
};

QTEST_MAIN(TestFautesReleve)
#include "tst_fautesreleve.moc"
