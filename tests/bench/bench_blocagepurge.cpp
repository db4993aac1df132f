// The purge's hold on the window: a timing, not a test, so CTest and CI never run it.
//
// A mailbox of hostile or long spam is fetched (not measured) from the scripted server, whose answers come
// at once, every message is marked, then the mailbox is purged through the real run (run control, the
// purge worker, the POP3 session and client), pause slider at 0, while a 1 ms probe records the longest
// time the interface thread did not turn. Each deletion reads the message again, makes a record of it and
// runs the spam test on both sides: those steps must give way as a fetch's listing does. Cases:
//   sujet_3_Mo_ids / sujet_3_Mo_sans_ids: a 3 MB subject of encoded words, folded, with and without ids;
//   sujet_3_Mo_recode: the same with ids, from a server that serves the purge the subject's encoded words
//     in Q where the fetch read them in B (the same text once decoded): its header is decoded again;
//   corps_2000_lignes: 2,000 body lines asked and read, ids, no Message-ID;
//   longs_200_lignes: 40 long messages read at 200 lines, ids.
// Figures: over five purges of each case, the longest stall of all and the median of each purge's longest,
// and the wall time a deletion. Bound: 15 ms for the longest stall of all, on an idle machine. Cases
// named as arguments run alone.
//
// Run it by hand from a release build (a sanitizer build's timings mean nothing):
//     cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//     cmake --build build/rel --target bench_blocagepurge
//     QT_QPA_PLATFORM=offscreen build/rel/tests/bench_blocagepurge [case...]
// Exit status: 0 when the bound holds, 1 when it is over, 2 when it could not run.

#include "../../bench/arguments.h"
#include "support/BancScript.h"
#include "support/ServeurPop3Fautif.h"
#include "support/Sonde.h"

#include "platform/Dialogs.h"
#include "store/MainState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qm;

namespace {

constexpr double kBorneMs = 15.0;
constexpr int kTours = 5;
constexpr qsizetype kTrois = 3 * 1024 * 1024;

struct Cas {
    const char* nom;
    int messages;
    bool ids;
    QString lignes; // the line-count field
    std::function<QByteArray(int)> texte;
    std::function<QByteArray(int)> relu = nullptr; // the text the server gives once the fetch is done
};

QByteArray lignesNumerotees(int n) {
    QByteArray t;
    for (int i = 1; i <= n; ++i)
        t += "Offre du jour, ligne " + QByteArray::number(i) + "\r\n";
    return t;
}

// A subject of encoded words folded over lines of about 1,000 bytes, as a message's header holds it; in Q,
// the same words, each the same text ("café crème").
QByteArray sujetTroisMo(int no, bool q = false) {
    if (q)
        return sujetTroisMo(no).replace("=?utf-8?B?Y2Fmw6kgY3LDqG1l?=", "=?utf-8?Q?caf=C3=A9_cr=C3=A8me?=");
    QByteArray s = "Subject: Offre " + QByteArray::number(no);
    QByteArray ligne;
    while (s.size() < kTrois) {
        ligne += " =?utf-8?B?Y2Fmw6kgY3LDqG1l?=";
        if (ligne.size() > 1000) {
            s += ligne + "\r\n";
            ligne.clear();
        }
    }
    return s + ligne + "\r\n";
}

QByteArray lettre(int no, const QByteArray& sujet, bool messageId, const QByteArray& corps) {
    QByteArray t = "From: Promo <promo@example.org>\r\nTo: me@example.com\r\n" + sujet +
                   "Date: Tue, 1 Dec 2026 09:30:00 +0100\r\n";
    if (messageId) t += "Message-ID: <p" + QByteArray::number(no) + "@example.org>\r\n";
    return t + "\r\n" + corps;
}

const Cas kCas[] = {
    {"sujet_3_Mo_ids", 3, true, QStringLiteral("20"),
     [](int no) { return lettre(no, sujetTroisMo(no), true, "Viagra\r\n" + lignesNumerotees(30)); }},
    {"sujet_3_Mo_sans_ids", 3, false, QStringLiteral("20"),
     [](int no) { return lettre(no, sujetTroisMo(no), true, "Viagra\r\n" + lignesNumerotees(30)); }},
    {"sujet_3_Mo_recode", 3, true, QStringLiteral("20"),
     [](int no) { return lettre(no, sujetTroisMo(no), true, "Viagra\r\n" + lignesNumerotees(30)); },
     [](int no) { return lettre(no, sujetTroisMo(no, true), true, "Viagra\r\n" + lignesNumerotees(30)); }},
    {"corps_2000_lignes", 5, true, QStringLiteral("2000"),
     [](int no) {
         return lettre(no, "Subject: Offre " + QByteArray::number(no) + "\r\n", false,
                       "Viagra\r\n" + lignesNumerotees(2500));
     }},
    {"longs_200_lignes", 40, true, QStringLiteral("200"),
     [](int no) {
         return lettre(no, "Subject: Offre " + QByteArray::number(no) + "\r\n", true,
                       "Viagra\r\n" + lignesNumerotees(1000));
     }},
};

struct Tour {
    double blocageMs = -1; // the longest stall of the purge
    double parDeleMs = -1; // its wall time a deletion
};

// One fetch, then one purge measured; -1 figures when it did not delete every message.
Tour tour(const Cas& c) {
    test::ServeurPop3Fautif s(0);
    s.sansUidl = !c.ids;
    for (int no = 1; no <= c.messages; ++no)
        s.ajouterTexte(c.texte(no));
    // The history blocks name the message's number: what a history entry of a 3 MB subject costs to write
    // is the history's, not the re-check's.
    test::BancScript b(test::BancScript::Histoire::Numero);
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
    const double blocage = sonde.arreter();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!fini || !s.boite().isEmpty()) return {};
    return {blocage, ms / c.messages};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::Dialogs::enableTestMode();
    QStringList noms;
    for (const Cas& c : kCas)
        noms << QString::fromLatin1(c.nom);
    const QStringList args = app.arguments();
    if (!bench::argumentsConnus(args, {}, noms)) return bench::kNePeutTourner;
    const QStringList choisis = args.mid(1);

    bool tenu = true;
    std::printf("the window's longest stall during a purge, ms (max / median of %d; bound %.0f), and ms a "
                "deletion (median)\n",
                kTours, kBorneMs);
    for (const Cas& c : kCas) {
        if (!choisis.isEmpty() && !choisis.contains(QString::fromLatin1(c.nom))) continue;
        QList<double> blocages, parDele;
        for (int k = 0; k < kTours; ++k) {
            const Tour r = tour(c);
            if (r.blocageMs < 0) {
                std::fprintf(stderr, "bench_blocagepurge: %s: the purge did not delete every message\n",
                             c.nom);
                return bench::kNePeutTourner;
            }
            blocages << r.blocageMs;
            parDele << r.parDeleMs;
        }
        std::sort(blocages.begin(), blocages.end());
        std::sort(parDele.begin(), parDele.end());
        const double pire = blocages.last();
        const bool ok = pire <= kBorneMs;
        tenu = tenu && ok;
        std::printf("  %-22s %8.1f / %8.1f   %8.1f   %s\n", c.nom, pire, blocages[kTours / 2],
                    parDele[kTours / 2], ok ? "ok" : "OVER");
        std::fflush(stdout);
    }
    return tenu ? 0 : 1;
}
