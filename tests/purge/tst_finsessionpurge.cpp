// The purge against a scripted server whose answer to QUIT is lost, after it acknowledged the deletions:
// the server may or may not have removed them. Never does a deletion go without its history entry, and
// never is the history told of a deletion that did not happen, unless the entry and the user say it is
// unconfirmed. The entries are written before the deletions are asked, or nothing is deleted.
#include "support/EcrituresRetenues.h"
#include "support/FailDevice.h"
#include "support/FautesPop3.h"

#include "platform/Dialogs.h"
#include "purge/Historique.h"
#include "store/HistoryFile.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

using namespace qm;
using Etape = test::ServeurPop3Fautif::Etape;
using Faute = test::ServeurPop3Fautif::Faute;
using Serveur = test::ServeurPop3Fautif;

namespace {

constexpr int kBorneMs = 30000;

using Banc = test::BancScript;

QString incertainDe(int numero) {
    return purge::MarquerNonConfirmee(QStringLiteral("H:%1\n").arg(numero));
}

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

// The history file's text; none while there is no file.
std::optional<QString> lire(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

// The history file's text, which must be there.
QString texteDe(const QString& path) {
    const std::optional<QString> t = lire(path);
    return t.value_or(QStringLiteral("(no file)"));
}

// Where the pool's work waits until the test opens it. Never for ever: work done where the test itself
// waits would hold it; let go after a while, it fails the test instead of hanging it.
struct Porte {
    std::mutex verrou;
    std::condition_variable signal;
    int venues = 0;
    int surInterface = 0; // of them, on the interface thread
    bool ouverte = false;
    void passer() {
        const bool interface = QThread::currentThread() == QCoreApplication::instance()->thread();
        std::unique_lock garde(verrou);
        ++venues;
        surInterface += interface;
        signal.wait_for(garde, std::chrono::seconds(20), [this] { return ouverte; });
    }
    void ouvrir() {
        {
            const std::lock_guard garde(verrou);
            ouverte = true;
        }
        signal.notify_all();
    }
    int arrivees() {
        const std::lock_guard garde(verrou);
        return venues;
    }
};

// Counts the turns of the event loop (a 1 ms timer's ticks): the window is not held while they go on.
struct Tours : QObject {
    int n = 0;
    QTimer t;
    Tours() {
        QObject::connect(&t, &QTimer::timeout, this, [this] { ++n; });
        t.start(1);
    }
    // Whether the loop turns a few more times: the window is free while the pool's step is held.
    bool enPlusDe(int pas) {
        const int avant = n;
        return QTest::qWaitFor([&] { return n > avant + pas; }, kBorneMs);
    }
};

// Four messages fetched, m2 and m4 marked, the history kept in a file of the test's own.
struct QuatreDontDeuxMarques {
    Serveur s{4};
    Banc b{Banc::Histoire::Numero};
    QTemporaryDir dossier;
    QuatreDontDeuxMarques() {
        b.fichierHist = dossier.filePath(store::kNomFichierHist);
        b.releverPuisMarquer(4, {1, 3});
    }
};

} // namespace

class TestFinSessionPurge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::debutProgrammeFautes(); }
    void cleanupTestCase() { test::finProgrammeFautes(); }
    void init() { test::avantTestFaute(); }

    // The deletions acknowledged, then the answer to QUIT lost: a new session tells what was removed.
    // Only a proof that they are gone settles the entries; messages that still show prove nothing, as
    // the server may not have seen the end of the first session yet and commit its QUIT later (tard):
    // their entries stay, marked, and the user is told.
    void finDeSessionInconnue_data() {
        QTest::addColumn<int>("faute");
        QTest::addColumn<bool>("ids");
        QTest::addColumn<bool>("panne"); // no session after the QUIT
        QTest::addColumn<bool>("tard");  // the server commits the first session after the run
        QTest::addColumn<QStringList>("restent");
        QTest::addColumn<QString>("histo");
        QTest::addColumn<bool>("incertain");
        const QStringList tous{"m1", "m2", "m3", "m4"};
        const QStringList faits{"m1", "m3"};
        const QString deux = QStringLiteral("H:2\nH:4\n");
        const QString marquees = deuxNonConfirmees();
        for (const bool ids : {true, false}) {
            const char* avec = ids ? "ids" : "no ids";
            // Whether the link went silent or dropped, the end is as unknown: silence is tried once.
            if (ids)
                QTest::addRow("%s: done, then silent", avec)
                    << int(Faute::ValideSilence) << ids << false << false << faits << deux << false;
            QTest::addRow("%s: done, then dropped", avec)
                << int(Faute::ValideCoupure) << ids << false << false << faits << deux << false;
            QTest::addRow("%s: done, then refused", avec)
                << int(Faute::ValideRefus) << ids << false << false << faits << deux << false;
            if (ids) {
                QTest::addRow("%s: not done, silent", avec)
                    << int(Faute::Silence) << ids << false << false << tous << marquees << true;
                QTest::addRow("%s: silent, committed after the check", avec)
                    << int(Faute::Silence) << ids << false << true << faits << marquees << true;
            }
            QTest::addRow("%s: not done, dropped", avec)
                << int(Faute::Coupure) << ids << false << false << tous << marquees << true;
            QTest::addRow("%s: dropped, committed after the check", avec)
                << int(Faute::Coupure) << ids << false << true << faits << marquees << true;
            QTest::addRow("%s: not done, refused", avec)
                << int(Faute::Refus) << ids << false << false << tous << marquees << true;
            QTest::addRow("%s: done, dropped, then no server", avec)
                << int(Faute::ValideCoupure) << ids << true << false << faits << marquees << true;
            QTest::addRow("%s: not done, dropped, then no server", avec)
                << int(Faute::Coupure) << ids << true << false << tous << marquees << true;
        }
    }
    void finDeSessionInconnue() {
        QFETCH(int, faute);
        QFETCH(bool, ids);
        QFETCH(bool, panne);
        QFETCH(bool, tard);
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
        if (tard) s.validerTard();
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

    // Ids that are the message numbers themselves, or one id for two messages, say nothing of which
    // message stands at a number once another is deleted, and ids past the bound are not read: after a
    // QUIT refused, the checking session judges as without ids. m2 is marked; its look-alike neighbours take
    // its number once it is gone.
    void idsSansValeurApresQuit_data() {
        QTest::addColumn<int>("genre");
        QTest::addColumn<int>("quit");
        QTest::addColumn<QStringList>("restent");
        QTest::addColumn<QString>("histo");
        const QString marquee = purge::MarquerNonConfirmee(QStringLiteral("H:2\n"));
        for (const auto& [genre, nom] : {std::pair{Serveur::Ids::Numeros, "ids that are the numbers"},
                                         std::pair{Serveur::Ids::Paires, "one id for two messages"},
                                         std::pair{Serveur::Ids::TropLongues, "ids past the bound"}}) {
            QTest::addRow("%s: done, refused", nom)
                << int(genre) << int(Faute::ValideRefus) << QStringList{"m1", "m3", "m4"}
                << QStringLiteral("H:2\n");
            QTest::addRow("%s: not done, refused", nom)
                << int(genre) << int(Faute::Refus) << QStringList{"m1", "m2", "m3", "m4"} << marquee;
        }
    }
    void idsSansValeurApresQuit() {
        QFETCH(int, genre);
        QFETCH(int, quit);
        QFETCH(QStringList, restent);
        QFETCH(QString, histo);
        Serveur s(4);
        s.ids = Serveur::Ids(genre);
        Banc b(Banc::Histoire::Numero);
        b.releverPuisMarquer(4, {1});
        if (QTest::currentTestFailed()) return;
        s.uneFois = true;
        s.pieger(Etape::Quit, Faute(quit));

        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(2 * kBorneMs));
        QVERIFY2(s.boite() == restent, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        QVERIFY2(b.historique == histo, qPrintable(b.historique + "\n" + b.etat(s.lignes)));
        QCOMPARE(vuContenant(b, nonConfirmees()), histo != QStringLiteral("H:2\n"));
        QVERIFY(b.runs.TampAlerte.isEmpty());
    }

    // The answer to QUIT refused, with or without the deletions done; the session that checks then gets an
    // id list that proves nothing: refused, empty, partial (it leaves out the marked messages, which may
    // still be there), with every id changed, or one that cannot be read. The outcome stays unknown: the
    // entries kept, marked, and the user told.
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
                  std::pair{Faute::IdsChanges, "every id changed"},
                  std::pair{Faute::LigneFausse, "an id list that cannot be read"}})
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
    // or not; the checking session finds out by what it reads again and the sizes the server gives, asked
    // in one list a session.
    void sansIdsSosiesApresQuit_data() {
        QTest::addColumn<int>("quit");
        QTest::addColumn<bool>("arrivee");  // a message comes before the checking session: the count is
                                            // the fetch's again, and the look-alike stands at number 1
        QTest::addColumn<int>("refusList"); // the checking session's LIST commands refused, from the first
        QTest::addColumn<QStringList>("restent");
        QTest::addColumn<QString>("histo");
        const QString incertain = purge::MarquerNonConfirmee(QStringLiteral("H:1\n"));
        QTest::newRow("not done: still there, proves nothing")
            << int(Faute::Refus) << false << 0 << QStringList{"m1", "m2"} << incertain;
        QTest::newRow("done: proven")
            << int(Faute::ValideRefus) << false << 0 << QStringList{"m2"} << QStringLiteral("H:1\n");
        QTest::newRow("done, then a message came: the look-alike's size proves nothing")
            << int(Faute::ValideRefus) << true << 0 << QStringList{"m2", "m3"} << incertain;
        QTest::newRow("done, the size list refused in the checking session, LIST n answered")
            << int(Faute::ValideRefus) << false << 1 << QStringList{"m2"} << QStringLiteral("H:1\n");
        QTest::newRow("done, no size at all in the checking session")
            << int(Faute::ValideRefus) << false << 2 << QStringList{"m2"} << incertain;
    }
    void sansIdsSosiesApresQuit() {
        QFETCH(int, quit);
        QFETCH(bool, arrivee);
        QFETCH(int, refusList);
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
        for (int rang = 1; rang <= refusList; ++rang)
            s.puis(Etape::List, Faute::Refus, rang);
        s.apresFaute = [&s, arrivee] {
            if (arrivee) s.ajouter("Bob <bob@example.org>", "Hi", {}, "hello\r\n");
        };
        s.lignes.clear();

        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(2 * kBorneMs));
        QVERIFY2(s.boite() == restent, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        QCOMPARE(b.historique, histo);
        QCOMPARE(vuContenant(b, nonConfirmees()), histo == incertainDe(1));
        QVERIFY(b.runs.TampAlerte.isEmpty());
        // The sizes come in one list a session; a number's own is asked only when that list gives none.
        QVERIFY2(s.lignes.count("LIST") == 2, qPrintable(b.etat(s.lignes)));
        QVERIFY2(s.lignes.count("LIST 1") == (refusList > 0 && !(quit == int(Faute::Refus)) ? 1 : 0),
                 qPrintable(b.etat(s.lignes)));
    }

    // The entries are on disk, marked, before the first DELE goes out; the committed session leaves
    // them plain.
    void entreesEcritesAvantLesSuppressions() {
        Serveur s(4);
        Banc b(Banc::Histoire::Numero);
        b.releverPuisMarquer(4, {1, 3});
        if (QTest::currentTestFailed()) return;
        // What the history file holds as the server reads the first DELE; the history starts empty, so
        // whether it was sampled is kept apart from what was sampled.
        std::optional<QString> auPremierDele;
        QTimer guet;
        QObject::connect(&guet, &QTimer::timeout, [&] {
            if (!auPremierDele && deles(s) > 0) auPremierDele = b.historique;
        });
        guet.start(0);
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));
        QVERIFY(auPremierDele);
        QCOMPARE(*auPremierDele, deuxNonConfirmees());
        QCOMPARE(s.boite(), (QStringList{"m1", "m3"}));
        QCOMPARE(b.historique, QStringLiteral("H:2\nH:4\n"));
        QCOMPARE(b.creq.hist, QStringLiteral("H:2\nH:4\n"));
    }

    // The entries cannot be written (a full disk, a history that could not be read): not one DELE goes
    // out, the session ends with nothing deleted, and the user is told why. An automatic purge only
    // beeps: the run's last status line is where it is told.
    void historiqueNonEcritRienSupprime_data() {
        QTest::addColumn<bool>("automatique");
        QTest::addColumn<bool>("disque"); // the write begun, then failing on the disk
        QTest::newRow("started by the user") << false << false;
        QTest::newRow("automatic") << true << false;
        QTest::newRow("the file's write fails") << false << true;
    }
    void historiqueNonEcritRienSupprime() {
        QFETCH(bool, automatique);
        QFETCH(bool, disque);
        Serveur s(4);
        Banc b(Banc::Histoire::Numero);
        QTemporaryDir dossier;
        b.releverPuisMarquer(4, {1, 3});
        if (QTest::currentTestFailed()) return;
        b.historique = QStringLiteral("H:old\n");
        std::optional<test::FailingFiles> panne;
        if (disque) {
            b.fichierHist = dossier.filePath(store::kNomFichierHist);
            QString avant = b.historique;
            QVERIFY(store::HistSauver(b.fichierHist, "UTF-8", avant, 100));
            panne.emplace(test::FailDevice::Fault::Write, 0, store::kNomFichierHist);
        } else {
            b.histEchoue = true;
        }
        s.lignes.clear();
        platform::Dialogs::takeRecords();
        b.runs.BevBtnPurgAct(automatique);
        QVERIFY(b.attendreRepos(kBorneMs));
        if (disque) {
            QCOMPARE(panne->failed(), 1);
            QCOMPARE(texteDe(b.fichierHist), b.historique);
        }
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

    // The deletions are done but their confirmation cannot be written: the history keeps the entries as
    // they were first written, marked, the window is handed those, and nothing of the history before
    // them is lost.
    void confirmationNonEcrite() {
        Serveur s(4);
        Banc b(Banc::Histoire::Numero);
        b.releverPuisMarquer(4, {1, 3});
        if (QTest::currentTestFailed()) return;
        b.historique = QStringLiteral("H:old\n");
        b.confirmationEchoue = true;
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));
        QCOMPARE(s.boite(), (QStringList{"m1", "m3"}));
        QCOMPARE(b.historique, QStringLiteral("H:old\n") + deuxNonConfirmees());
        QCOMPARE(b.creq.hist, deuxNonConfirmees());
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

    // The entries are made on the pool: while one is held there, the window turns and nothing is written
    // or deleted. A stop meanwhile writes nothing and deletes nothing.
    void entreesFaitesHorsDeLaFenetre_data() {
        QTest::addColumn<bool>("arret");
        QTest::newRow("made, then written and deleted") << false;
        QTest::newRow("stopped while they are made") << true;
    }
    void entreesFaitesHorsDeLaFenetre() {
        QFETCH(bool, arret);
        QuatreDontDeuxMarques q;
        if (QTest::currentTestFailed()) return;
        Serveur& s = q.s;
        Banc& b = q.b;
        const auto porte = std::make_shared<Porte>();
        const auto ouvrirALaFin = qScopeGuard([porte] { porte->ouvrir(); });
        const auto faire = b.purge.FaireHist;
        b.purge.FaireHist = [faire, porte](int row) -> std::function<QString()> {
            return [f = faire(row), porte] {
                porte->passer();
                return f();
            };
        };
        Tours tours;
        b.runs.BevBtnPurgAct(false);
        QTRY_VERIFY_WITH_TIMEOUT(porte->arrivees() == 1, kBorneMs);
        QVERIFY(tours.enPlusDe(5));
        QCOMPARE(porte->arrivees(), 1);
        QCOMPARE(porte->surInterface, 0);
        QCOMPARE(deles(s), 0);
        QVERIFY(!lire(b.fichierHist));
        if (arret) b.runs.TraitArretUrg();
        porte->ouvrir();
        QVERIFY(b.attendreRepos(kBorneMs));
        if (arret) {
            QCOMPARE(deles(s), 0);
            QCOMPARE(s.boite(), (QStringList{"m1", "m2", "m3", "m4"}));
            QVERIFY(b.historique.isEmpty());
            QVERIFY(!lire(b.fichierHist));
        } else {
            QCOMPARE(s.boite(), (QStringList{"m1", "m3"}));
            QCOMPARE(b.historique, QStringLiteral("H:2\nH:4\n"));
            QCOMPARE(texteDe(b.fichierHist), b.historique);
        }
        QVERIFY(b.runs.TampAlerte.isEmpty());
        test::verifierRepos(b);
    }

    // The history file is written on the pool, its sync included: while the write is held there, the
    // window turns, nothing is deleted and the history in memory is as it was. Once it is on disk the
    // deletions are asked; the session's end writes again, after them.
    void entreesSurDisqueAvantLePremierDele() {
        QuatreDontDeuxMarques q;
        if (QTest::currentTestFailed()) return;
        Serveur& s = q.s;
        Banc& b = q.b;
        test::EcrituresRetenues retenues(store::kNomFichierHist);
        // The file as the server reads the first DELE.
        std::optional<std::optional<QString>> auPremierDele;
        QTimer guet;
        QObject::connect(&guet, &QTimer::timeout, [&] {
            if (!auPremierDele && deles(s) > 0) auPremierDele = lire(b.fichierHist);
        });
        guet.start(0);
        Tours tours;
        b.runs.BevBtnPurgAct(false);
        QTRY_VERIFY_WITH_TIMEOUT(retenues.arrivees() == 1, kBorneMs);
        QVERIFY(tours.enPlusDe(5));
        QCOMPARE(retenues.surInterface(), 0);
        QCOMPARE(deles(s), 0);
        QVERIFY(!lire(b.fichierHist));
        QVERIFY(b.historique.isEmpty());
        retenues.relacher();

        QTRY_VERIFY_WITH_TIMEOUT(retenues.arrivees() == 2, kBorneMs);
        QCOMPARE(deles(s), 2);
        QVERIFY(auPremierDele && *auPremierDele);
        QCOMPARE(**auPremierDele, deuxNonConfirmees());
        QCOMPARE(texteDe(b.fichierHist), deuxNonConfirmees());
        retenues.relacher();
        QVERIFY(b.attendreRepos(kBorneMs));
        QCOMPARE(retenues.surInterface(), 0);
        QCOMPARE(s.boite(), (QStringList{"m1", "m3"}));
        QCOMPARE(b.historique, QStringLiteral("H:2\nH:4\n"));
        QCOMPARE(texteDe(b.fichierHist), b.historique);
        QCOMPARE(b.creq.hist, b.historique);
        // Owner-only, as every history the program writes.
        const QFileDevice::Permissions autres = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(b.fichierHist) & (autres | QFileDevice::ExeOwner),
                 QFileDevice::Permissions());
        test::verifierRepos(b);
    }

    // The user stops while the entries are being written: once they are on disk no DELE goes out, and
    // the session's end takes them out again; the history is what it was.
    void arretPendantLEcriture() {
        QuatreDontDeuxMarques q;
        if (QTest::currentTestFailed()) return;
        Serveur& s = q.s;
        Banc& b = q.b;
        b.historique = QStringLiteral("H:old\n");
        test::EcrituresRetenues retenues(store::kNomFichierHist);
        b.runs.BevBtnPurgAct(false);
        QTRY_VERIFY_WITH_TIMEOUT(retenues.arrivees() == 1, kBorneMs);
        b.runs.TraitArretUrg();
        retenues.relacherTout();
        QVERIFY(b.attendreRepos(kBorneMs));
        QCOMPARE(retenues.arrivees(), 2);
        QCOMPARE(deles(s), 0);
        QVERIFY2(s.lignes.contains("QUIT"), qPrintable(b.etat(s.lignes)));
        QCOMPARE(s.boite(), (QStringList{"m1", "m2", "m3", "m4"}));
        QCOMPARE(b.historique, QStringLiteral("H:old\n"));
        QCOMPARE(texteDe(b.fichierHist), b.historique);
        QVERIFY(b.creq.hist.isEmpty());
        QVERIFY(b.runs.TampAlerte.isEmpty());
        QCOMPARE(b.infos.count(Localisation::Txt_SuppMess_a_ete_annulee()), 1);
        test::verifierRepos(b);
    }
};

QTEST_MAIN(TestFinSessionPurge)
#include "tst_finsessionpurge.moc"
