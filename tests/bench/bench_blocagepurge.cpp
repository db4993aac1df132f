// The purge's hold on the window: a timing, not a test, so CTest and CI never run it.
//
// A mailbox of hostile or long spam is fetched (not measured) from a scripted server that runs on a thread
// of its own and answers through the loopback (ServeurPop3Fil.h), every message is marked, then the
// mailbox is purged through the real run (run control, the purge worker, the POP3 session, client and
// socket, the history's entries made and its file written by the program's own functions, to a scratch
// folder, each write taken in by a copy of the application's take-in), pause slider at 0,
// while a 1 ms probe (support/Sonde.h) times each stall of the interface thread: its wall time and the
// thread's own running time within it. Each deletion reads the message again, makes a record of it and
// runs the spam test on both sides: those steps must give way as a fetch's listing does. Cases:
//   sujet_3_Mo_ids / sujet_3_Mo_sans_ids: a 3 MB subject of encoded words, folded, with and without ids;
//   sujet_3_Mo_recode: the same with ids, from a server that serves the purge the subject's encoded words
//     in Q where the fetch read them in B (the same text once decoded): its header is decoded again;
//   a_3_Mo_recode: a To of 60,000 encoded names (3 MB), served to the purge in Q where the fetch read B,
//     ids, the recipient check on (the account's address last in it);
//   corps_2000_lignes: 2,000 body lines asked and read, ids, no Message-ID;
//   longs_200_lignes: 40 long messages read at 200 lines, ids;
// then, from the table Blocages.h shares with the fetch's benchmark, one field a stranger writes a case,
// ids, at 3 MB ("_3_Mo") and as large as the TOP answer's byte bound lets it be ("_16_Mio", the answer just
// under platform::Pop3Socket::kReponseMax), three spam a mailbox, 20 lines read:
//   message_id_*: " (" over and over, unclosed comments on one line; message_id_chevron_*: "<" then "(";
//   de_*: a display name of encoded words; a_16_Mio and cc_*: names and addresses as a_3_Mo_recode's (not
//     re-encoded), the recipient check on (the account's address last; none in the To of a cc case);
//   sujet_16_Mio: sujet_3_Mo_ids's words; date_*: a date, then comments, its zone last;
//   content_type_*: parameters of 1,000 bytes after the charset;
//   lignes_entete_170000 (8 MB) and lignes_entete_16_Mio: short header lines of 48 bytes;
//   corps_lignes_longues_*: the 20 body lines read, all long but the first.
// Figures, over five purges of each case: the longest stall of all and the median of each purge's longest
// (wall time), the thread's running time within that longest stall, the longest running time of any stall
// and the named step (platform::EtapeTracee) that ran most of it, the wall time a deletion, and the load
// (1-minute average) at the end of the purges. Bounds, in every case: 15 ms of running time in any stall,
// on the median of the five purges (each purge's longest; the longest of all is shown beside it: where the
// host of a virtual machine takes its processor away without saying so, as here, that time counts as the
// thread's, and one purge can be stretched); 50 ms for the longest stall's wall time while the load is
// under 1 (above, it is shown, not judged: a busy machine stretches it). Cases named as arguments run
// alone.
//
// Run it by hand from a release build (a sanitizer build's timings mean nothing):
//     cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//     cmake --build build/rel --target bench_blocagepurge
//     QT_QPA_PLATFORM=offscreen build/rel/tests/bench_blocagepurge [case...]
// Exit status: 0 when the bounds hold, 1 when one is over, 2 when it could not run.

#include "../../bench/arguments.h"
#include "Blocages.h"
#include "ServeurPop3Fil.h"
#include "support/BancScript.h"
#include "support/Sonde.h"

#include "platform/Dialogs.h"
#include "platform/Trace.h"
#include "purge/Historique.h"
#include "store/HistoryFile.h"
#include "store/MainState.h"
#include "store/Settings.h"
#include "util/fncts_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace qm;

namespace {

using namespace test::blocages;

struct Cas {
    const char* nom;
    int messages;
    bool ids;
    QString lignes; // the line-count field
    std::function<QByteArray(int)> texte;
    std::function<QByteArray(int)> relu = nullptr; // the text the server gives once the fetch is done
    bool verifDest = false;                        // the recipient check
};

// Its own cases, then one a field a stranger writes (Blocages.h), with ids.
QList<Cas> lesCas() {
    QList<Cas> cas = {
        {"sujet_3_Mo_ids", 3, true, QStringLiteral("20"),
         [](int no) { return lettre(no, sujetTroisMo(no), true, "Viagra\r\n" + lignesNumerotees(30)); }},
        {"sujet_3_Mo_sans_ids", 3, false, QStringLiteral("20"),
         [](int no) { return lettre(no, sujetTroisMo(no), true, "Viagra\r\n" + lignesNumerotees(30)); }},
        {"sujet_3_Mo_recode", 3, true, QStringLiteral("20"),
         [](int no) { return lettre(no, sujetTroisMo(no), true, "Viagra\r\n" + lignesNumerotees(30)); },
         [](int no) {
             return lettre(no, sujetTroisMo(no, true), true, "Viagra\r\n" + lignesNumerotees(30));
         }},
        {"a_3_Mo_recode", 3, true, QStringLiteral("20"),
         [](int no) {
             return lettre(no, objet(no), true, "Viagra\r\n" + lignesNumerotees(30), aTroisMo(false));
         },
         [](int no) {
             return lettre(no, objet(no), true, "Viagra\r\n" + lignesNumerotees(30), aTroisMo(true));
         },
         true},
        {"corps_2000_lignes", 5, true, QStringLiteral("2000"),
         [](int no) { return lettre(no, objet(no), false, "Viagra\r\n" + lignesNumerotees(2500)); }},
        {"longs_200_lignes", 40, true, QStringLiteral("200"),
         [](int no) { return lettre(no, objet(no), true, "Viagra\r\n" + lignesNumerotees(1000)); }},
    };
    for (const CasChamp& c : kCasChamps)
        cas.append({c.nom, 3, true, QString::number(kLignesChamp), [&c](int no) { return texteChamp(c, no); },
                    nullptr, c.verifDest});
    return cas;
}

// The history as the main window has the purge write it: each block made on the pool from what is taken
// where the list lives, and the file, in the scratch folder, written on the pool before the deletions and
// again once their end is known (store::HistSauverAuCalcul). Each write is taken in once over by a copy of
// the application's take-in (App::PrendreEcritureHist): the history changes only when it was written.
struct Histoire {
    QString fichier;
    QString texte;      // the history in memory
    QString avantPurge; // as it was before the purge's entries
    struct Ecriture {
        platform::Calcul<bool> calcul;
        std::shared_ptr<QString> texte;
        bool confirmation = false;
        quint64 numero = 0;
    };
    std::optional<Ecriture> enCours;
    quint64 numero = 0;

    void prendre(quint64 n = 0) {
        const platform::EtapeTracee etape("history: a write taken in");
        if (!enCours || (n != 0 && enCours->numero != n)) return;
        Ecriture e = std::move(*enCours);
        enCours.reset();
        if (e.calcul.prendre())
            texte = std::move(*e.texte);
        else if (!e.confirmation)
            avantPurge.clear();
    }
    purge::EcritureHist ecrire(QString avant, const QString& entrees, bool confirmation) {
        auto t = std::make_shared<QString>();
        const quint64 n = ++numero;
        enCours = Ecriture{store::HistSauverAuCalcul(fichier, Fncts::DefAppEncod, std::move(avant), entrees,
                                                     AppSettings().HistMaxTaille, t),
                           t, confirmation, n};
        return {enCours->calcul, [this, n](bool) { prendre(n); }};
    }
};

void brancherHistoire(test::BancScript& b, Histoire& h) {
    b.purge.FaireHist = [&b](int row) -> std::function<QString()> {
        const platform::EtapeTracee etape("history: an entry's source");
        const MessageRecord* r = b.State.Liste.record(row);
        if (!r) return {};
        return [source = purge::PreparerHist(*r, b.State)] { return purge::FaireHist(source); };
    };
    b.purge.InscrireHistorique = [&h](const QString& entrees) {
        const platform::EtapeTracee etape("history: the entries' write begun");
        h.prendre();
        h.avantPurge = h.texte;
        return h.ecrire(h.texte, entrees, false);
    };
    b.purge.ConfirmerHistorique = [&h](const QString& entrees) {
        const platform::EtapeTracee etape("history: the confirmation's write begun");
        h.prendre();
        return h.ecrire(std::exchange(h.avantPurge, {}), entrees, true);
    };
}

// One fetch, then one purge measured.
Tour tour(const Cas& c, const QString& dossier) {
    QList<QByteArray> textes;
    for (int no = 1; no <= c.messages; ++no)
        textes << c.texte(no);
    test::ServeurPop3Fil s(textes, c.ids);
    if (s.port() == 0) return {};
    test::BancScript b;
    AccountRecord& compte = b.State.Comptes[0];
    compte.ServerPOP = QStringLiteral("127.0.0.1");
    compte.PortIn = s.port();
    compte.UserEmail = QStringLiteral("me@example.com");
    b.releve.VerifDest = [v = c.verifDest] { return v; };
    Histoire h;
    h.fichier = QDir(dossier).filePath(QStringLiteral("hist.txt"));
    QFile::remove(h.fichier);
    brancherHistoire(b, h);
    b.cible.nbLignes = c.lignes;
    b.State.MotsBloquer << QStringLiteral("viagra");
    QList<int> tous;
    for (int i = 0; i < c.messages; ++i)
        tous << i;
    b.releverPuisMarquer(c.messages, tous, false, 600000);
    if (b.State.Liste.rowCount() != c.messages) return {};
    if (c.relu) {
        for (int no = 1; no <= c.messages; ++no)
            s.reecrire(no, c.relu(no));
    }
    test::Sonde sonde;
    QElapsedTimer t;
    t.start();
    sonde.demarrer();
    b.runs.BevBtnPurgAct(false);
    const bool fini = b.attendreRepos(600000);
    sonde.arreter();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    h.prendre();
    if (!fini || s.restants() != 0 || !QFile::exists(h.fichier)) return {};
    return {true, sonde.plusLong(), sonde.plusActif(), ms / c.messages};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::Dialogs::enableTestMode();
    Fncts::DefAppEncod = "UTF-8";
    const QList<Cas> kCas = lesCas();
    QStringList noms;
    for (const Cas& c : kCas)
        noms << QString::fromLatin1(c.nom);
    const QStringList args = app.arguments();
    if (!bench::argumentsConnus(args, {}, noms)) return bench::kNePeutTourner;
    const QStringList choisis = args.mid(1);
    QTemporaryDir dossier;
    if (!dossier.isValid()) return bench::kNePeutTourner;

    bool tenu = true;
    std::printf(
        "the window's stalls during a purge, over %d purges: the longest in wall time (ms, max / median) "
        "and the thread's running time within it; the longest running time of any stall (ms, median "
        "/ max; bound %.0f on the median) and the step that ran most of it; wall ms a deletion "
        "(median); load. Wall bound %.0f ms under a load of %.0f.\n",
        kTours, kBorneActiviteMs, kBorneMurMs, kChargeJugee);
    for (const Cas& c : kCas) {
        if (!choisis.isEmpty() && !choisis.contains(QString::fromLatin1(c.nom))) continue;
        QList<Tour> tours;
        double chargeMax = 0;
        for (int k = 0; k < kTours; ++k) {
            const Tour r = tour(c, dossier.path());
            if (!r.fait) {
                std::fprintf(stderr, "bench_blocagepurge: %s: the purge did not delete every message\n",
                             c.nom);
                return bench::kNePeutTourner;
            }
            tours << r;
            chargeMax = std::max(chargeMax, charge());
        }
        tenu = resumer(c.nom, tours, chargeMax, "ms/deletion") && tenu;
    }
    return tenu ? 0 : 1;
}
