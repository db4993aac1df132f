// The fetch run against a server that stops answering at each step of the session, with nothing or
// with part of its answer: only the watchdog ends these waits. The run ends within its bound, the
// interface is idle again, the user is told, and the list holds exactly the messages whose answer came.
// Also what the user reads while a session that is never greeted is tried.
#include "support/FautesPop3.h"

#include "platform/Pop3Socket.h"
#include "texts/Localisation.h"

#include <QTest>

using namespace qm;
using Etape = test::ServeurPop3Fautif::Etape;
using Faute = test::ServeurPop3Fautif::Faute;

class TestSilencesReleve : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::debutProgrammeFautes(); }
    void cleanupTestCase() { test::finProgrammeFautes(); }
    void init() { test::avantTestFaute(); }

    // A session that never opens is given up after three tries and reported as a timeout; one silent
    // during the TOPs or at QUIT is closed by the watchdog, the account keeping what came.
    void silenceAChaqueEtape_data() {
        test::colonnesReleve();
        const QString perdu = test::statut(Localisation::Txt_Deconnecte_de);
        const QString muet = test::statut(Localisation::Txt_PasDeReponse);
        test::ajouterLignes(test::etapesReleve(), {Faute::Silence, Faute::SansFin},
                            [&](QTestData& ligne, const test::EtapeFautive& e, Faute) {
                                const int recus = e.etape == Etape::Top ? 1 : e.etape == Etape::Quit ? 3 : -1;
                                // Never greeted is never connected.
                                ligne << recus << (recus < 0 ? -23016 : 0)
                                      << (e.etape == Etape::Accueil ? muet : perdu);
                            });
    }
    void silenceAChaqueEtape() { test::releveFautif(); }

    // The greeting is the connection: a server that takes the link and never greets, or drops it at
    // once, is one that does not answer, tried three times; one that greets with -ERR refuses the
    // session, reported once with its own code. Neither is ever said to be logging in.
    void statutsAccueil_data() {
        QTest::addColumn<int>("faute");
        QTest::addColumn<QStringList>("statuts");
        const QString essai = test::statut(Localisation::Txt_Connexion_a);
        const QString muet = test::statut(Localisation::Txt_PasDeReponse);
        const QString delai = Localisation::StatusError(-23016, QStringLiteral("Un"));
        const QStringList troisEssais{essai, muet, essai, muet, essai, muet, delai};
        QTest::newRow("never greets") << int(Faute::Silence) << troisEssais;
        // The loss is told as it comes, then again as the attempt is given up.
        QTest::newRow("drops the link as it comes up")
            << int(Faute::Coupure)
            << QStringList{essai, muet, muet, essai, muet, muet, essai, muet, muet, delai};
        QTest::newRow("greets with -ERR")
            << int(Faute::Refus)
            << QStringList{essai, Localisation::StatusError(platform::Pop3Socket::ErrAccueil, "Un")};
    }
    void statutsAccueil() {
        QFETCH(int, faute);
        QFETCH(QStringList, statuts);
        test::ServeurPop3Fautif s(3);
        s.pieger(Etape::Accueil, Faute(faute));
        test::BancScript b;
        b.relever(1);
        QVERIFY2(b.attendreRepos(60000), qPrintable(b.etat(s.lignes)));
        const QString erreur = statuts.constLast();
        const qsizetype fin = b.infos.indexOf(erreur);
        QVERIFY2(fin >= 0, qPrintable(b.etat(s.lignes)));
        const qsizetype debut = b.infos.indexOf(statuts.constFirst());
        QCOMPARE(b.infos.mid(debut, fin - debut + 1).join(" | "), statuts.join(" | "));
        QVERIFY2(!b.vu(test::statut(Localisation::Txt_ConnexAuthentif)), qPrintable(b.etat(s.lignes)));
        // Asked once, with the code the status line shows; nothing was sent to the server.
        QCOMPARE(b.creq.questions.size(), 1);
        QVERIFY2(b.creq.questions[0].contains(erreur.section(' ', 1, 1) + QStringLiteral(" : ")),
                 qPrintable(b.creq.questions[0]));
        QCOMPARE(s.lignes, QList<QByteArray>{});
        QCOMPARE(b.State.Comptes[0].NbMessage, -1);
    }
};

QTEST_MAIN(TestSilencesReleve)
#include "tst_silencesreleve.moc"
