// The purge against a scripted server whose answer to QUIT is lost, after it acknowledged the deletions:
// the server may or may not have removed them. Never does a deletion go without its history entry, and
// never is the history told of a deletion that did not happen, unless the user is told it is unconfirmed.
#include "support/FautesPop3.h"

#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QTest>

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
                << int(Faute::ValideCoupure) << ids << true << faits << deux << true;
            QTest::addRow("%s: not done, dropped, then no server", avec)
                << int(Faute::Coupure) << ids << true << tous << deux << true;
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
        QCOMPARE(b.historique, QStringLiteral("H:1\n"));
        QVERIFY2(vuContenant(b, nonConfirmees()), qPrintable(b.etat(s.lignes)));
    }
};

QTEST_MAIN(TestFinSessionPurge)
#include "tst_finsessionpurge.moc"
