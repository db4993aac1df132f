// What a listed message costs in memory when it comes through the socket: a benchmark, not a test, so
// CTest and CI never run it.
//
// bench_memoire makes its answers itself; here they come as a fetch gets them. A mailbox of plain-text
// mail is fetched through the real run (run control, the fetch worker, the POP3 client over its real
// socket) from a scripted server on a thread of its own, on the loopback (ServeurPop3Fil.h), 200 lines
// asked, each message shorter: every answer is the whole message, in one read or a few. Shapes: short
// notes of about 250 bytes, letters of about 1 KB and of about 3 KB (a few Received lines, now and then
// an encoded subject or a quoted-printable body); each fetched at 500 and 1,500 messages. Measured once
// the run is over: what every record's texts hold, room included (the capacity of the message's bytes
// and of its decoded texts; a body kept compact counts at its size, as it is squeezed when made), the
// growth of the process's in-use heap (mallinfo2) and of its resident size, and what the list gave back
// when emptied, with what of it lies past the records' room (what a record costs whatever its bytes);
// each a message, the first two also as a ratio of the fetched bytes. Each figure is given as min /
// median / max over several runs, each run another mailbox. Bounds: the records' capacities at most 3 x
// the fetched bytes, in every run; the heap's growth too, for the letters (a record's own structures, some
// 1 KB whatever its bytes, outweigh a note of 250 bytes: there it is shown, not judged). Shapes named as
// arguments run alone.
//
// Run it by hand from a release build (a sanitizer build's figures mean nothing):
//     cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//     cmake --build build/rel --target bench_memoiresocket
//     QT_QPA_PLATFORM=offscreen build/rel/tests/bench_memoiresocket [shape...] [--messages N] [--runs N (3)]
// Exit status: 0 when the bounds hold, 1 when one is over, 2 when it could not run.

#include "../../bench/arguments.h"
#include "BancMemoire.h"
#include "ServeurPop3Fil.h"
#include "support/BancScript.h"
#include "support/TestSupport.h"

#include "platform/CoopThread.h"
#include "platform/Dialogs.h"
#include "platform/EmailMessage.h"
#include "store/MainState.h"
#include "util/fncts_state.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace qm;
using namespace qm::test::bancmemoire;

namespace {

constexpr double kRatioMax = 3.0; // what is held over the fetched bytes
constexpr int kLignes = 200;      // the body lines asked: more than any message here has

const char* const kMots[] = {"le",       "rapport", "de",      "la",     "semaine",   "meeting", "the",
                             "offer",    "réunion", "projet",  "and",    "for",       "client",  "budget",
                             "merci",    "bonjour", "invoice", "please", "find",      "suivi",   "équipe",
                             "planning", "contrat", "update",  "news",   "livraison", "prix",    "demain"};

// A plain-text message of about `cible` bytes: the usual header, Received lines and now and then an
// encoded subject in the longer ones, then prose up to the size, as 8 bits or quoted-printable.
QByteArray message(int i, qsizetype cible) {
    const QByteArray n = nb(i);
    const QByteArray exp = nb(rnd(500));
    QByteArray m;
    const bool long_ = cible >= 1000;
    if (long_) {
        m += "Return-Path: <p" + exp + "@example.org>\r\n";
        for (int k = 0, r = 1 + int(rnd(cible >= 3000 ? 3 : 1)); k < r; ++k)
            m += "Received: from relay" + nb(k) + ".example.org (relay" + nb(k) +
                 ".example.org [198.51.100." + nb(rnd(250)) + "])\r\n\tby mx.example.com with ESMTPS id " +
                 n + "x" + nb(k) + "\r\n\tfor <me@example.com>; Tue, 2 Jan 2024 09:" + nb(10 + int(rnd(50))) +
                 ":00 +0100\r\n";
    }
    m += "From: Ami " + exp + " <p" + exp + "@example.org>\r\nTo: me@example.com\r\n";
    if (long_ && rnd(4) == 0)
        m += "Subject: =?UTF-8?B?" + QByteArray("Réunion n° ").toBase64() + "?= " + n + "\r\n";
    else
        m += "Subject: Rendez-vous " + n + "\r\n";
    m += "Date: Tue, 2 Jan 2024 09:" + nb(10 + int(rnd(50))) + ":00 +0100\r\nMessage-ID: <" + n +
         ".t@example.org>\r\n";
    const bool enQp = long_ && rnd(3) == 0;
    if (long_)
        m += QByteArray("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n") +
             (enQp ? "Content-Transfer-Encoding: quoted-printable\r\n"
                   : "Content-Transfer-Encoding: 8bit\r\n");
    m += "\r\n";
    int ligne = 0;
    do {
        m += (enQp ? qp(phrase(kMots)) : phrase(kMots)) + "\r\n";
        if (++ligne % 5 == 0) m += "\r\n";
    } while (m.size() < cible - 40);
    return m;
}

struct Forme {
    const char* nom;
    qsizetype octets;
};

const Forme kFormes[] = {{"notes_250_o", 250}, {"lettres_1_Ko", 1024}, {"lettres_3_Ko", 3072}};
// The heap's growth is judged from messages of this size on.
constexpr qsizetype kTasJugeDes = 1024;

// The room a record's texts hold.
qint64 capacites(const MessageRecord& r) {
    qint64 c = 0;
    if (r.EmailNo) c += r.EmailNo->rawBytes().capacity();
    for (const QString* t : {&r.De, &r.Objet, &r.EmailDestA, &r.EmailDestCC, &r.Uidl, &r.Resume})
        c += t->capacity() * qint64(sizeof(QChar));
    for (const QString& t : r.EmailPJ)
        c += t.capacity() * qint64(sizeof(QChar));
    // Kept compact, squeezed when made: their size is their room.
    for (const TexteCompact* t : {&r.EmailTHtml, &r.EmailPText})
        c += t->utf8().size() + t->vue().size() * qint64(sizeof(QChar));
    return c;
}

// Runs the event loop for ms: what was let go later is freed.
void tourner(int ms) {
    test::attendre([] { return false; }, ms);
}

void preparer(test::BancScript& b, quint16 port) {
    AccountRecord& compte = b.State.Comptes[0];
    compte.ServerPOP = QStringLiteral("127.0.0.1");
    compte.PortIn = port;
    compte.UserEmail = QStringLiteral("me@example.com");
    b.cible.nbLignes = QString::number(kLignes);
    b.State.MotsBloquer << QStringLiteral("offre") << QStringLiteral("invoice");
    b.State.MotsPasser << QStringLiteral("réunion");
}

// One run's figures, a message.
struct Tour {
    double octets = 0;   // fetched bytes
    double capacite = 0; // the records' room
    double tas = 0;      // the heap's growth over the fetch
    double rss = 0;
    double liste = 0; // heap given back when the list is emptied
};

std::optional<Tour> mesurerTour(const Forme& f, int messages, quint32 graine) {
    g_seed = graine;
    QList<QByteArray> textes;
    qint64 octets = 0;
    for (int i = 1; i <= messages; ++i) {
        textes << message(i, f.octets);
        octets += textes.back().size();
    }
    test::ServeurPop3Fil s(textes, true);
    if (s.port() == 0) {
        std::fprintf(stderr, "%s: the server did not listen\n", f.nom);
        return std::nullopt;
    }
    auto b = std::make_unique<test::BancScript>();
    preparer(*b, s.port());
    tourner(20);
    const Memoire avant = mesure();
    b->relever(1);
    const bool fini = b->attendreRepos(60000 + 200 * messages);
    const int lignes = b->State.Liste.rowCount();
    if (!fini || lignes != messages) {
        std::fprintf(stderr, "%s: the fetch %s with %d of %d messages listed: %s\n", f.nom,
                     fini ? "ended" : "did not end", lignes, messages, qPrintable(b->etat({})));
        return std::nullopt;
    }
    // What the run told the window is not the messages' (the status lines are kept here, not there).
    b->infos = QStringList();
    tourner(50);
    const Memoire apres = mesure();
    qint64 capacite = 0, recu = 0;
    for (int row = 0; row < lignes; ++row) {
        const MessageRecord* r = b->State.Liste.record(row);
        capacite += capacites(*r);
        recu += r->EmailNo ? r->EmailNo->rawBytes().size() : 0;
    }
    if (recu != octets) {
        std::fprintf(stderr, "%s: the records hold %lld bytes of the %lld sent\n", f.nom, (long long)recu,
                     (long long)octets);
        return std::nullopt;
    }
    b->State.Liste.clear();
    tourner(50);
    const Memoire vide = mesure();
    const double n = messages;
    return Tour{double(octets) / n, double(capacite) / n, double(apres.tas - avant.tas) / n,
                double(apres.rss - avant.rss) / n, double(apres.tas - vide.tas) / n};
}

// "min / median / max" of a figure over the runs.
QByteArray etendue(std::vector<double> v, int decimales = 0) {
    std::sort(v.begin(), v.end());
    return QByteArray::number(v.front(), 'f', decimales) + " / " +
           QByteArray::number(v[v.size() / 2], 'f', decimales) + " / " +
           QByteArray::number(v.back(), 'f', decimales);
}

int entier(const QStringList& args, const QString& nom, int defaut) {
    const qsizetype i = args.indexOf(nom);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : defaut;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList noms;
    for (const Forme& f : kFormes)
        noms << QString::fromLatin1(f.nom);
    const QStringList args = QCoreApplication::arguments();
    if (!bench::argumentsConnus(args, {QStringLiteral("--messages"), QStringLiteral("--runs")}, noms))
        return bench::kNePeutTourner;
    QStringList choisies;
    for (const QString& a : args.mid(1))
        if (noms.contains(a)) choisies << a;
    const int seul = entier(args, QStringLiteral("--messages"), 0);
    const std::vector<int> tailles = seul > 0 ? std::vector<int>{seul} : std::vector<int>{500, 1500};
    const int tours = std::max(1, entier(args, QStringLiteral("--runs"), 3));
    test::setUp();
    Fncts::DefAppEncod = "UTF-8";
    // The worker's pacing makes no memory: a tenth of it, so a run takes seconds.
    platform::CoopThread::setEchelleSommeilsPourTests(10);

    // Everything made once (the socket's library, GMime, the decoders, the matcher) is made before the
    // first measure.
    for (const Forme& f : kFormes)
        if (!mesurerTour(f, 20, 1)) return bench::kNePeutTourner;

    bool dedans = true;
    std::printf("memory a listed message keeps, fetched through the socket (%d runs: min / median / max); "
                "bound %.1f x the fetched bytes on the records' room, and on the heap's growth from 1 KB "
                "messages on\n",
                tours, kRatioMax);
    for (const Forme& f : kFormes) {
        if (!choisies.isEmpty() && !choisies.contains(QString::fromLatin1(f.nom))) continue;
        for (const int messages : tailles) {
            std::vector<double> octets, capacite, tas, rss, liste, reste, rCap, rTas;
            for (int t = 0; t < tours; ++t) {
                const std::optional<Tour> r = mesurerTour(f, messages, 7 + 1000 * quint32(t));
                if (!r) return bench::kNePeutTourner;
                octets.push_back(r->octets);
                capacite.push_back(r->capacite);
                tas.push_back(r->tas);
                rss.push_back(r->rss);
                liste.push_back(r->liste);
                reste.push_back(r->liste - r->capacite);
                rCap.push_back(r->capacite / r->octets);
                rTas.push_back(r->tas / r->octets);
            }
            const double pireCap = *std::max_element(rCap.begin(), rCap.end());
            const double pireTas = *std::max_element(rTas.begin(), rTas.end());
            const bool tasJuge = f.octets >= kTasJugeDes;
            const bool ok = pireCap <= kRatioMax && (!tasJuge || pireTas <= kRatioMax);
            dedans = dedans && ok;
            std::printf("%s, %d messages:\n", f.nom, messages);
            std::printf("  fetched bytes a message:          %s\n", etendue(octets).constData());
            std::printf("  records' room a message:          %s bytes = %s x: %s\n",
                        etendue(capacite).constData(), etendue(rCap, 2).constData(),
                        pireCap <= kRatioMax ? "within" : "OVER");
            std::printf("  heap growth a message:            %s bytes = %s x: %s\n", etendue(tas).constData(),
                        etendue(rTas, 2).constData(),
                        !tasJuge               ? "not judged"
                        : pireTas <= kRatioMax ? "within"
                                               : "OVER");
            std::printf("  heap given back with the list:    %s bytes a message\n",
                        etendue(liste).constData());
            std::printf(
                "  of it past the records' room:     %s bytes a message (the records' own structures, their "
                "texts' headers, the allocator)\n",
                etendue(reste).constData());
            std::printf("  resident size growth a message:   %s bytes\n", etendue(rss).constData());
            std::fflush(stdout);
        }
    }
    platform::Dialogs::takeRecords();
    return dedans ? 0 : 1;
}
