// The purge against a scripted server whose answer to QUIT is lost, after it acknowledged the deletions:
// the server may or may not have removed them. Never does a deletion go without its history entry, and
// never is the history told of a deletion that did not happen, unless the entry and the user say it is
// unconfirmed. The entries are written before the deletions are asked, or nothing is deleted.
#include "support/FautesPop3.h"

#include "platform/Dialogs.h"
#include "purge/Historique.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QTest>
#include <tuple>

using namespace qm;
using Etape = test::ServeurPop3Fautif::Etape;
using Faute = test::ServeurPop3Fautif::Faute;
using Serveur = test::ServeurPop3Fautif;

namespace {

constexpr int kBorneMs = 30000;

using Banc = test::BancScript;

QString nonConfirmees() {
    return Localisation::Txt_SuppNonConfirmees() + QStringLiteral("Un");
}

bool vuContenant(const Banc& b, const QString& texte) {
    return std::any_of(b.infos.cbegin(), b.infos.cend(), [&](const QString& i) { return i.contains(texte); });
}

// The entries of m2 and m4 as kept when their deletion is unknown: each marked in a line of its own.
QString deuxNonConfirmees() {
    return purge::MarquerNonConfirmee(QStringLiteral("H:2\n")) +
           purge::MarquerNonConfirmee(QStringLiteral("H:4\n"));
}

int deles(const Serveur& s) {
    return int(std::count_if(s.lignes.cbegin(), s.lignes.cend(),
                             [](const QByteArray& l) { return l.startsWith("DELE"); }));
}

} // namespace

class TestFinSessionPurge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::debutProgrammeFautes(); }
    void cleanupTestCase() { test::finProgrammeFautes(); }
    void init() { test::avantTestFaute(); }

    // The deletions acknowledged, then the answer to QUIT lost: a new session tells what was removed;
    // where none can be had, the entries are written and the user told they are unconfirmed.
    void finDeSessionInconnue_data() {
        QTest::addColumn<int>("faute");
        QTest::addColumn<bool>("ids");
        QTest::addColumn<bool>("panne"); // no session after the QUIT
        QTest::addColumn<QStringList>("restent");
        QTest::addColumn<QString>("histo");
        QTest::addColumn<bool>("incertain");
        const QStringList tous{"m1", "m2", "m3", "m4"};
        const QStringList faits{"m1", "m3"};
        const QString deux = QStringLiteral("H:2\nH:4\n");
        for (const bool ids : {true, false}) {
            const char* avec = ids ? "ids" : "no ids";
            // Whether the link went silent or dropped, the end is as unknown: silence is tried once.
            if (ids)
                QTest::addRow("%s: done, then silent", avec)
                    << int(Faute::ValideSilence) << ids << false << faits << deux << false;
            QTest::addRow("%s: done, then dropped", avec)
                << int(Faute::ValideCoupure) << ids << false << faits << deux << false;
            QTest::addRow("%s: done, then refused", avec)
                << int(Faute::ValideRefus) << ids << false << faits << deux << false;
            if (ids)
                QTest::addRow("%s: not done, silent", avec)
                    << int(Faute::Silence) << ids << false << tous << QString() << false;
            QTest::addRow("%s: not done, dropped", avec)
                << int(Faute::Coupure) << ids << false << tous << QString() << false;
            QTest::addRow("%s: not done, refused", avec)
                << int(Faute::Refus) << ids << false << tous << QString() << false;
            QTest::addRow("%s: done, dropped, then no server", avec)
                << int(Faute::ValideCoupure) << ids << true << faits << deuxNonConfirmees() << true;
            QTest::addRow("%s: not done, dropped, then no server", avec)
                << int(Faute::Coupure) << ids << true << tous << deuxNonConfirmees() << true;
        }
    }
    void finDeSessionInconnue() {
        QFETCH(int, faute);
        QFETCH(bool, ids);
        QFETCH(bool, panne);
        QFETCH(QStringList, restent);
        QFETCH(QString, histo);
        QFETCH(bool, incertain);
        Serveur s(4);
        s.sansUidl = !ids;
        Banc b(Banc::Histoire::Numero);
        b.releverPuisMarquer(4, {1, 3});
        if (QTest::currentTestFailed()) return;

        // Only the purge's own session meets the fault; the one that checks after it is answered.
        s.pieger(Etape::Quit, Faute(faute));
        s.uneFois = true;
        s.panneApresQuit = panne;

        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(2 * kBorneMs));
        QVERIFY2(s.boite() == restent, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        QVERIFY2(b.historique == histo, qPrintable(b.historique + "\n" + b.etat(s.lignes)));
        QCOMPARE(b.creq.hist, histo);
        QVERIFY(b.runs.TampAlerte.isEmpty());
        // Told once, on the run's last status line.
        QVERIFY2(vuContenant(b, nonConfirmees()) == incertain, qPrintable(b.etat(s.lignes)));
        QVERIFY(b.runs.SuppNonConfirmees.isEmpty());
        // Every re-read, the checking session's too, was answered under the number it asked for.
        QVERIFY(!b.runs.ErreurID);
        test::verifierRepos(b);
    }

    // The answer to QUIT refused, with or without the deletions done; the session that checks then gets an
    // id list that proves nothing: refused, empty, partial (it leaves out the marked messages, which may
    // still be there) or with every id changed. The outcome stays unknown: the entries kept, marked, and
    // the user told.
    void preuveSansValeur_data() {
        QTest::addColumn<int>("quit");
        QTest::addColumn<int>("uidl");
        QTest::addColumn<QStringList>("restent");
        const QStringList tous{"m1", "m2", "m3", "m4"};
        const QStringList faits{"m1", "m3"};
        for (const auto& [quit, nomQuit, restent] :
             {std::tuple{Faute::Refus, "not done", tous}, std::tuple{Faute::ValideRefus, "done", faits}})
            for (const auto& [uidl, nomUidl] :
                 {std::pair{Faute::Refus, "ids refused"}, std::pair{Faute::ListeVide, "an empty list"},
                  std::pair{Faute::ListeImpaire, "the marked ids left out"},
                  std::pair{Faute::IdsChanges, "every id changed"}})
                QTest::addRow("%s, then %s", nomQuit, nomUidl) << int(quit) << int(uidl) << restent;
    }
    void preuveSansValeur() {
        QFETCH(int, quit);
        QFETCH(int, uidl);
        QFETCH(QStringList, restent);
        Serveur s(4);
        Banc b(Banc::Histoire::Numero);
        b.releverPuisMarquer(4, {1, 3});
        if (QTest::currentTestFailed()) return;
        s.uneFois = true;
        s.pieger(Etape::Quit, Faute(quit));
        s.puis(Etape::Uidl, Faute(uidl));

        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(2 * kBorneMs));
        QCOMPARE(s.fautes, 2);
        QVERIFY2(s.boite() == restent, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        QCOMPARE(b.historique, deuxNonConfirmees());
        QCOMPARE(b.creq.hist, deuxNonConfirmees());
        QVERIFY2(vuContenant(b, nonConfirmees()), qPrintable(b.etat(s.lignes)));
    }

    // Without ids, the answer to QUIT refused or lost with the deletions not done, or done; then another
    // client deletes m1 before the checking session, which finds another message at number 2: that proves
    // neither outcome.
    void sansIdsAutreClientApresQuit_data() {
        QTest::addColumn<int>("quit");
        QTest::addColumn<QStringList>("restent");
        QTest::newRow("not done, refused") << int(Faute::Refus) << QStringList{"m2", "m3", "m4"};
        QTest::newRow("not done, dropped") << int(Faute::Coupure) << QStringList{"m2", "m3", "m4"};
        QTest::newRow("done, refused") << int(Faute::ValideRefus) << QStringList{"m3"};
    }
    void sansIdsAutreClientApresQuit() {
        QFETCH(int, quit);
        QFETCH(QStringList, restent);
        Serveur s(4);
        s.sansUidl = true;
        Banc b(Banc::Histoire::Numero);
        b.releverPuisMarquer(4, {1, 3});
        if (QTest::currentTestFailed()) return;
        s.uneFois = true;
        s.pieger(Etape::Quit, Faute(quit));
        s.apresFaute = [&s] { s.retirer(1); };

        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(2 * kBorneMs));
        QVERIFY2(s.boite() == restent, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        QCOMPARE(b.historique, deuxNonConfirmees());
        QVERIFY2(vuContenant(b, nonConfirmees()), qPrintable(b.etat(s.lignes)));
        QVERIFY(b.runs.TampAlerte.isEmpty());
    }

    // Without ids, two messages from Ann alike in all the fetch read (the header and 30 lines), differing
    // only further down, so in size; the first is marked. The answer to QUIT is refused, the deletion done
    // or not; the checking session finds out by what it reads again and the sizes the server gives.
    void sansIdsSosiesApresQuit_data() {
        QTest::addColumn<int>("quit");
        QTest::addColumn<bool>("arrivee");  // a message comes before the checking session: the count is
                                            // the fetch's again, and the look-alike stands at number 1
        QTest::addColumn<int>("fauteList"); // at the checking session's LIST n
        QTest::addColumn<QStringList>("restent");
        QTest::addColumn<QString>("histo");
        const int aucune = int(Faute::Aucune);
        const QString incertain = purge::MarquerNonConfirmee(QStringLiteral("H:1\n"));
        QTest::newRow("not done: proven")
            << int(Faute::Refus) << false << aucune << QStringList{"m1", "m2"} << QString();
        QTest::newRow("done: proven")
            << int(Faute::ValideRefus) << false << aucune << QStringList{"m2"} << QStringLiteral("H:1\n");
        QTest::newRow("done, then a message came: the look-alike's size proves nothing")
            << int(Faute::ValideRefus) << true << aucune << QStringList{"m2", "m3"} << incertain;
        QTest::newRow("done, LIST refused in the checking session")
            << int(Faute::ValideRefus) << false << int(Faute::Refus) << QStringList{"m2"} << incertain;
    }
    void sansIdsSosiesApresQuit() {
        QFETCH(int, quit);
        QFETCH(bool, arrivee);
        QFETCH(int, fauteList);
        QFETCH(QStringList, restent);
        QFETCH(QString, histo);
        Serveur s(0);
        s.sansUidl = true;
        s.ajouterSosies();
        Banc b(Banc::Histoire::Numero);
        b.cible.nbLignes = QStringLiteral("30");
        b.releverPuisMarquer(2, {0}, true);
        if (QTest::currentTestFailed()) return;
        s.uneFois = true;
        s.pieger(Etape::Quit, Faute(quit));
        if (Faute(fauteList) != Faute::Aucune) s.puis(Etape::List, Faute(fauteList));
        s.apresFaute = [&s, arrivee] {
            if (arrivee) s.ajouter("Bob <bob@example.org>", "Hi", {}, "hello\r\n");
        };
        s.lignes.clear();

        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(2 * kBorneMs));
        QVERIFY2(s.boite() == restent, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        QCOMPARE(b.historique, histo);
        QCOMPARE(vuContenant(b, nonConfirmees()),
                 histo == purge::MarquerNonConfirmee(QStringLiteral("H:1\n")));
        QVERIFY(b.runs.TampAlerte.isEmpty());
        // The checking session asked the size of what it read again.
        QVERIFY2(s.lignes.count("LIST 1") == 2, qPrintable(b.etat(s.lignes)));
    }

    // The entries are on disk, marked, before the first DELE goes out; the committed session leaves
    // them plain.
    void entreesEcritesAvantLesSuppressions() {
        Serveur s(4);
        Banc b(Banc::Histoire::Numero);
        b.releverPuisMarquer(4, {1, 3});
        if (QTest::currentTestFailed()) return;
        QString auPremierDele;
        QTimer guet;
        QObject::connect(&guet, &QTimer::timeout, [&] {
            if (auPremierDele.isNull() && deles(s) > 0) auPremierDele = b.historique;
        });
        guet.start(0);
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));
        QCOMPARE(auPremierDele, deuxNonConfirmees());
        QCOMPARE(s.boite(), (QStringList{"m1", "m3"}));
        QCOMPARE(b.historique, QStringLiteral("H:2\nH:4\n"));
        QCOMPARE(b.creq.hist, QStringLiteral("H:2\nH:4\n"));
    }

    // The entries cannot be written (a full disk, a history that could not be read): not one DELE goes
    // out, the session ends with nothing deleted, and the user is told why. An automatic purge only
    // beeps: the run's last status line is where it is told.
    void historiqueNonEcritRienSupprime_data() {
        QTest::addColumn<bool>("automatique");
        QTest::newRow("started by the user") << false;
        QTest::newRow("automatic") << true;
    }
    void historiqueNonEcritRienSupprime() {
        QFETCH(bool, automatique);
        Serveur s(4);
        Banc b(Banc::Histoire::Numero);
        b.releverPuisMarquer(4, {1, 3});
        if (QTest::currentTestFailed()) return;
        b.historique = QStringLiteral("H:old\n");
        b.histEchoue = true;
        s.lignes.clear();
        platform::Dialogs::takeRecords();
        b.runs.BevBtnPurgAct(automatique);
        QVERIFY(b.attendreRepos(kBorneMs));
        QCOMPARE(platform::Dialogs::takeRecords().size(), automatique ? 0 : 1);
        QVERIFY2(b.infos.constLast().startsWith(Localisation::Txt_HistNonInscritSur() + QStringLiteral("Un") +
                                                Localisation::Txt_TiretEsp() +
                                                Localisation::Txt_Deconnecte()),
                 qPrintable(b.etat(s.lignes)));
        QVERIFY(b.runs.HistNonInscrit.isEmpty());
        QCOMPARE(deles(s), 0);
        QVERIFY2(s.lignes.contains("QUIT"), qPrintable(b.etat(s.lignes)));
        QCOMPARE(s.boite(), (QStringList{"m1", "m2", "m3", "m4"}));
        QCOMPARE(b.historique, QStringLiteral("H:old\n"));
        QVERIFY(b.creq.hist.isEmpty());
        QCOMPARE(b.runs.TampAlerte.value(0), Localisation::Txt_HistNonInscrit());
        QVERIFY(b.vu(Localisation::Txt_HistNonInscrit()));
        test::verifierRepos(b);
    }

    // The user stops while the answer to QUIT is awaited: no new session, the entries written, the user
    // told they are unconfirmed.
    void arretPendantQuit() {
        Serveur s(3);
        Banc b(Banc::Histoire::Numero);
        b.releverPuisMarquer(3, {0});
        if (QTest::currentTestFailed()) return;
        s.pieger(Etape::Quit, Faute::ValideSilence);
        const QString deconnexion =
            Localisation::StatusPhase(Localisation::Txt_Deconnexion_de, QStringLiteral("Un"));
        b.creq.espion = [&](run::CodeRequete, const QString& texte) {
            if (texte == deconnexion) QTimer::singleShot(50, [&] { b.runs.TraitArretUrg(); });
        };
        const int sessions = s.sessions;
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));
        QCOMPARE(s.sessions, sessions + 1);
        QCOMPARE(s.boite(), (QStringList{"m2", "m3"}));
        QCOMPARE(b.historique, purge::MarquerNonConfirmee(QStringLiteral("H:1\n")));
        QVERIFY2(vuContenant(b, nonConfirmees()), qPrintable(b.etat(s.lignes)));
    }
};

QTEST_MAIN(TestFinSessionPurge)
#include "tst_finsessionpurge.moc"
