#include "support/FautesPop3.h"

#include "support/BancReleve.h"
#include "support/HorlogeTours.h"

#include "platform/CoopThread.h"
#include "platform/Dialogs.h"
#include "purge/Historique.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QTest>

namespace qm::test {

using Etape = ServeurPop3Fautif::Etape;
using Faute = ServeurPop3Fautif::Faute;

namespace {

const QString kCompte = QStringLiteral("Un");

// The command word of each step, as the client sends it; the greeting has none.
QByteArray commande(Etape e) {
    switch (e) {
    case Etape::Accueil:
        return {};
    case Etape::User:
        return "USER";
    case Etape::Pass:
        return "PASS";
    case Etape::Apop:
        return "APOP";
    case Etape::Stat:
        return "STAT";
    case Etape::Uidl:
        return "UIDL";
    case Etape::Top:
        return "TOP";
    case Etape::Dele:
        return "DELE";
    case Etape::Quit:
        return "QUIT";
    case Etape::List:
        return "LIST";
    }
    return {};
}

// A run against a failing server ends without going round: three sessions at most, each given up by the
// watchdog at worst. The ceiling only catches a run that never ends.
constexpr int kSessionsMax = 3;
constexpr int kPlafondMs = 60000;

} // namespace

void verifierRepos(const Banc& b) {
    QVERIFY(Fncts::DrapMenu);
    QVERIFY(!Fncts::ArretUrg);
    QVERIFY(!b.State.BtnReleverMessOn);
    QVERIFY(!b.State.BtnSupprMessOn);
    QVERIFY(!b.rel.isRunning());
    QVERIFY(!b.supp.isRunning());
    QVERIFY(!b.releve.EnLigne());
    QVERIFY(!b.runs.SupprOn);
}

namespace {

// Nothing more went to a server that answered wrong: the command that met the fault ended its sessions.
void verifierDernier(const ServeurPop3Fautif& s, Etape etape) {
    if (etape == Etape::Accueil) {
        QVERIFY2(s.lignes.isEmpty(), s.lignes.join(" | ").constData());
        return;
    }
    QVERIFY(!s.lignes.isEmpty());
    QVERIFY2(s.lignes.constLast().startsWith(commande(etape)), s.lignes.join(" | ").constData());
}

} // namespace

void colonnesFautes() {
    QTest::addColumn<int>("etape");
    QTest::addColumn<int>("faute");
    QTest::addColumn<int>("rang");
}

QList<EtapeFautive> etapesReleve() {
    using Etape = ServeurPop3Fautif::Etape;
    return {{Etape::Accueil, "greeting", 1}, {Etape::User, "USER", 1}, {Etape::Pass, "PASS", 1},
            {Etape::Apop, "APOP", 1},        {Etape::Stat, "STAT", 1}, {Etape::Uidl, "UIDL", 1},
            {Etape::List, "LIST", 1},        {Etape::Top, "TOP 2", 2}, {Etape::Quit, "QUIT", 1}};
}

bool etapeOuverture(Etape etape) {
    return etape <= Etape::Uidl || etape == Etape::List;
}

void ajouterLignes(const QList<EtapeFautive>& etapes, const QList<Faute>& fautes, const SuiteLigne& quoi) {
    const auto nom = [](Faute f) {
        switch (f) {
        case Faute::Aucune:
            return "answered";
        case Faute::Coupure:
            return "dropped";
        case Faute::Silence:
            return "silent";
        case Faute::Dechet:
            return "garbage line";
        case Faute::Geante:
            return "over-long line";
        case Faute::Binaire:
            return "binary bytes";
        case Faute::SansFin:
            return "never ended";
        case Faute::LigneFausse:
            return "a line that does not parse";
        case Faute::Refus:
            return "refused";
        case Faute::ListeVide:
            return "an empty list";
        case Faute::ValideSilence:
            return "done, then silent";
        case Faute::ValideCoupure:
            return "done, then dropped";
        case Faute::ValideRefus:
            return "done, then refused";
        case Faute::ListeImpaire:
            return "a list without its even lines";
        case Faute::IdsChanges:
            return "every id changed";
        case Faute::TailleFausse:
            return "a negative size";
        case Faute::LigneAjoutee:
            return "a line added";
        case Faute::TailleX:
            return "a size followed by a letter";
        case Faute::TailleTab:
            return "a tab and a note after each size";
        }
        return "";
    };
    for (const EtapeFautive& e : etapes)
        for (const Faute f : fautes) {
            const bool multiLigne = e.etape == Etape::Uidl || e.etape == Etape::Top || e.etape == Etape::List;
            if (f == Faute::SansFin && !multiLigne) continue;
            QTestData& ligne = QTest::addRow("%s %s", e.nom, nom(f)) << int(e.etape) << int(f) << e.rang;
            quoi(ligne, e, f);
        }
}

// ---------------------------------------------------------------- the fetch

void colonnesReleve() {
    colonnesFautes();
    QTest::addColumn<int>("recus");
    QTest::addColumn<int>("erreur");
    QTest::addColumn<QString>("dit");
}

void releveFautif() {
    QFETCH(int, etape);
    QFETCH(int, faute);
    QFETCH(int, rang);
    QFETCH(int, recus);
    QFETCH(int, erreur);
    QFETCH(QString, dit);
    ServeurPop3Fautif s(3);
    s.apop = Etape(etape) == Etape::Apop;
    s.pieger(Etape(etape), Faute(faute), rang);
    BancScript b;
    const int i = 0;
    b.State.Comptes[i].PassCrypt = s.apop;
    b.relever(1);
    QVERIFY2(b.attendreRepos(kPlafondMs), qPrintable(b.etat(s.lignes)));
    QVERIFY2(s.sessions <= kSessionsMax, qPrintable(b.etat(s.lignes)));
    QVERIFY(s.fautes > 0);
    verifierRepos(b);
    if (QTest::currentTestFailed()) return;

    // Exactly the messages whose whole answer came, in order.
    QCOMPARE(b.State.Comptes[i].NbMessage, recus);
    QCOMPARE(b.State.Liste.rowCount(), std::max(0, recus));
    for (int row = 0; row < b.State.Liste.rowCount(); ++row)
        QCOMPARE(b.State.Liste.record(row)->Objet, QStringLiteral("m%1").arg(row + 1));

    // Told: asked once about the error (a manual run), and the status line says what happened.
    if (erreur) {
        QCOMPARE(b.creq.questions.size(), 1);
        QVERIFY2(b.creq.questions[0].contains(QStringLiteral(" %1 : ").arg(erreur)),
                 qPrintable(b.etat(s.lignes)));
        QVERIFY2(b.vu(Localisation::StatusError(erreur, kCompte)), qPrintable(b.etat(s.lignes)));
    } else {
        QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
    }
    QVERIFY2(b.vu(dit), qPrintable(b.etat(s.lignes)));
    verifierDernier(s, Etape(etape));
}

// ---------------------------------------------------------------- the purge

void colonnesPurge() {
    colonnesFautes();
    QTest::addColumn<QStringList>("restent");
    QTest::addColumn<int>("erreur");
    QTest::addColumn<bool>("question");
    QTest::addColumn<bool>("alerte");
    QTest::addColumn<QString>("dit");
}

void purgeFautive() {
    QFETCH(int, etape);
    QFETCH(int, faute);
    QFETCH(int, rang);
    QFETCH(QStringList, restent);
    QFETCH(int, erreur);
    QFETCH(bool, question);
    QFETCH(bool, alerte);
    QFETCH(QString, dit);
    ServeurPop3Fautif s(4);
    const QStringList avant = s.boite();
    BancScript b;
    b.releverPuisMarquer(4, {1, 3});
    if (QTest::currentTestFailed()) return;
    s.lignes.clear();
    const int sessions = s.sessions;

    s.pieger(Etape(etape), Faute(faute), rang);
    // After a QUIT gone wrong a new session asks what was removed: that one is answered rightly.
    s.uneFois = Etape(etape) == Etape::Quit;
    b.runs.BevBtnPurgAct(false);
    QVERIFY2(b.attendreRepos(kPlafondMs), qPrintable(b.etat(s.lignes)));
    QVERIFY(s.sessions > sessions);
    QVERIFY2(s.sessions - sessions <= kSessionsMax, qPrintable(b.etat(s.lignes)));
    QCOMPARE(s.fautes > 0, Faute(faute) != Faute::Aucune);
    verifierRepos(b);
    if (QTest::currentTestFailed()) return;

    // The server removed exactly what the row says, and the history holds exactly what it removed. After
    // a QUIT gone wrong, deletions that still show may yet be committed: their entries stay, marked.
    QCOMPARE(s.boite(), restent);
    const bool quitInconnu = Etape(etape) == Etape::Quit && Faute(faute) != Faute::Aucune;
    QString partis;
    for (const QString& m : avant) {
        const QString entree = QStringLiteral("H:") + m + QLatin1Char('\n');
        if (!restent.contains(m))
            partis += entree;
        else if (quitInconnu && (m == QLatin1String("m2") || m == QLatin1String("m4")))
            partis += purge::MarquerNonConfirmee(entree);
    }
    QCOMPARE(b.historique, partis);
    QCOMPARE(b.creq.hist, partis);

    // Told: the status line says what happened, with the error's code when there is one; the user is
    // asked about a server error unless the check's alert, which stops the run, tells instead.
    QVERIFY2(b.vu(dit), qPrintable(b.etat(s.lignes)));
    if (erreur) QVERIFY2(b.vu(Localisation::StatusError(erreur, kCompte)), qPrintable(b.etat(s.lignes)));
    QCOMPARE(b.creq.questions.size(), question ? 1 : 0);
    if (question)
        QVERIFY2(b.creq.questions[0].contains(QStringLiteral(" %1 : ").arg(erreur)),
                 qPrintable(b.etat(s.lignes)));
    QCOMPARE(b.runs.TampAlerte.value(0), alerte ? Localisation::Txt_Pas_bon_email_a_eff() : QString());
    if (Faute(faute) != Faute::Aucune) verifierDernier(s, Etape(etape));
}

void releveFautifPuisSain() {
    QFETCH(int, etape);
    QFETCH(int, faute);
    QFETCH(int, rang);
    ServeurPop3Fautif s(3);
    s.pieger(Etape(etape), Faute(faute), rang);
    BancScript b;
    b.relever(1);
    QVERIFY(b.attendreRepos(kPlafondMs));
    QVERIFY(s.fautes > 0);

    // The server mended: nothing of the failed run is left in the next, which takes all.
    s.pieger(Etape::Accueil, Faute::Aucune);
    b.creq.questions.clear();
    b.relever(1);
    QVERIFY2(b.attendreRepos(kPlafondMs), qPrintable(b.etat(s.lignes)));
    verifierRepos(b);
    QCOMPARE(b.State.Comptes[0].NbMessage, 3);
    QCOMPARE(b.State.Liste.rowCount(), 3);
    QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
    QVERIFY(b.creq.boites.isEmpty());
}

void purgeFautivePuisSaine() {
    QFETCH(int, etape);
    QFETCH(int, faute);
    QFETCH(int, rang);
    ServeurPop3Fautif s(4);
    BancScript b;
    b.releverPuisMarquer(4, {1, 3});
    if (QTest::currentTestFailed()) return;
    s.lignes.clear();
    s.pieger(Etape(etape), Faute(faute), rang);
    b.runs.BevBtnPurgAct(false);
    QVERIFY(b.attendreRepos(kPlafondMs));
    QVERIFY(s.fautes > 0);
    QCOMPARE(s.boite(), (QStringList{"m1", "m2", "m3", "m4"}));

    // The server mended: the next fetch and purge delete the two, and the history holds them once.
    s.pieger(Etape::Accueil, Faute::Aucune);
    b.runs.TampAlerte.clear();
    b.releverPuisMarquer(4, {1, 3});
    if (QTest::currentTestFailed()) return;
    s.lignes.clear();
    b.runs.BevBtnPurgAct(false);
    QVERIFY2(b.attendreRepos(kPlafondMs), qPrintable(b.etat(s.lignes)));
    verifierRepos(b);
    QCOMPARE(s.boite(), (QStringList{"m1", "m3"}));
    // A QUIT gone wrong left the entries marked, as the messages might have gone then.
    const QString marquees = Etape(etape) == Etape::Quit
                                 ? purge::MarquerNonConfirmee(QStringLiteral("H:m2\n")) +
                                       purge::MarquerNonConfirmee(QStringLiteral("H:m4\n"))
                                 : QString();
    QCOMPARE(b.historique, marquees + QStringLiteral("H:m2\nH:m4\n"));
    QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
    QVERIFY(b.runs.TampAlerte.isEmpty());
}

namespace {
// Ten times the real clock on a quiet machine: the 300-tick watchdog in half a second.
constexpr int kTicksParSeconde = 600;
} // namespace

void debutProgrammeFautes() {
    horlogeAuxTours(kTicksParSeconde);
    platform::CoopThread::setEchelleSommeilsPourTests(10);
    platform::CoopThread::setEchellePausesPourTests(10);
    platform::Dialogs::enableTestMode();
}

void finProgrammeFautes() {
    platform::CoopThread::setEchelleSommeilsPourTests(100);
    platform::CoopThread::setEchellePausesPourTests(100);
    finHorlogeAuxTours();
}

void avantTestFaute() {
    // A server that drove the clock left it where it stopped: the frame's clock goes on from there.
    horlogeAuxTours(kTicksParSeconde);
}

QString statut(QString (*phase)(const QString&)) {
    return Localisation::StatusPhase(phase, QStringLiteral("Un"));
}

} // namespace qm::test
