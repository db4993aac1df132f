// The purge run against a server that answers garbage (a line neither +OK nor -ERR, an over-long line,
// binary bytes, an id list that does not parse) at each step of its session, after a whole fetch: the
// run ends promptly, the interface is idle again, the user is told, nothing is deleted without a QUIT
// the server accepted, and the history holds exactly what the server removed.
#include "support/FautesPop3.h"

#include "platform/Pop3Socket.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"

#include <QTest>
#include <algorithm>

using namespace qm;
using Etape = test::ServeurPop3Fautif::Etape;
using Faute = test::ServeurPop3Fautif::Faute;

namespace {

using test::statut;

} // namespace

class TestFautesPurge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::debutProgrammeFautes(); }
    void cleanupTestCase() { test::finProgrammeFautes(); }
    void init() { test::avantTestFaute(); }

    // A garbage answer ends the session at once, with the client's own code on the status line, and the
    // user is asked about it; during the re-check, the check's alert then stops the run as well.
    // Answered rightly, the session deletes the two.
    void purge_data() {
        test::colonnesPurge();
        QTest::newRow("all answered")
            << int(Etape::Accueil) << int(Faute::Aucune) << 1 << QStringList{"m1", "m3"} << 0 << false
            << false << statut(Localisation::Txt_Deconnexion_de);
        test::ajouterLignes({{Etape::Accueil, "greeting", 1},
                             {Etape::User, "USER", 1},
                             {Etape::Pass, "PASS", 1},
                             {Etape::Uidl, "UIDL", 1},
                             {Etape::List, "LIST", 1},
                             {Etape::Top, "second re-check TOP", 2},
                             {Etape::Dele, "second DELE", 2},
                             {Etape::Quit, "QUIT", 1}},
                            {Faute::Dechet, Faute::Geante, Faute::Binaire},
                            [](QTestData& ligne, const test::EtapeFautive& e, Faute f) {
                                const QStringList tous{"m1", "m2", "m3", "m4"};
                                const int erreur = f == Faute::Geante ? platform::Pop3Socket::ErrTropLong
                                                                      : platform::Pop3Socket::ErrReponse;
                                const bool verif = e.etape == Etape::Top;
                                ligne << tous << erreur << true << verif
                                      << statut(Localisation::Txt_Deconnecte_de);
                            });
    }
    void purge() { test::purgeFautive(); }

    // A re-check TOP the server refuses: the user is asked while the status line names the error, before
    // the session's QUIT. Going on leaves the check's alert; stopping leaves the stop alone. Nothing of the
    // account is deleted either way.
    void reverifRefusee_data() {
        QTest::addColumn<int>("reponse");
        QTest::addColumn<bool>("alerte");
        QTest::newRow("Continuer") << 1 << true;
        QTest::newRow("Arrêter") << int(Fncts::ReponseAnnuler) << false;
    }
    void reverifRefusee() {
        QFETCH(int, reponse);
        QFETCH(bool, alerte);
        test::ServeurPop3Fautif s(4);
        test::BancScript b(test::BancScript::Histoire::Numero);
        b.releverPuisMarquer(4, {1, 3});
        if (QTest::currentTestFailed()) return;
        s.pieger(Etape::Top, Faute::Refus, 2);
        s.lignes.clear();
        b.creq.reponse = qint16(reponse);
        QString statutPendant;
        bool quitPendant = true;
        b.creq.surQuestion = [&] {
            statutPendant = b.infos.value(b.infos.size() - 1);
            quitPendant = std::any_of(s.lignes.cbegin(), s.lignes.cend(),
                                      [](const QByteArray& l) { return l.startsWith("QUIT"); });
        };
        b.runs.BevBtnPurgAct(false);
        QVERIFY2(b.attendreRepos(30000), qPrintable(b.etat(s.lignes)));
        test::verifierRepos(b);
        QCOMPARE(b.creq.questions.size(), 1);
        QVERIFY2(b.creq.questions[0].contains(QStringLiteral(" 5 : ")), qPrintable(b.creq.questions[0]));
        QCOMPARE(statutPendant, Localisation::StatusError(5, QStringLiteral("Un")));
        QVERIFY(!quitPendant);
        QVERIFY2(s.lignes.constLast().startsWith("QUIT"), qPrintable(b.etat(s.lignes)));
        QCOMPARE(s.boite(), (QStringList{"m1", "m2", "m3", "m4"}));
        QVERIFY(b.historique.isEmpty());
        QCOMPARE(b.runs.TampAlerte.value(0), alerte ? Localisation::Txt_Pas_bon_email_a_eff() : QString());
    }
};

QTEST_MAIN(TestFautesPurge)
#include "tst_fautespurge.moc"
