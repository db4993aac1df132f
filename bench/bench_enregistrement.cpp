// A fetched message's record against hostile headers, wherever the message holds them. Each shape of the
// header benchmark (formes_entetes.h) and a subject folded on 300,000 lines is put in four places: the
// message's own header, the header of a part of a multipart body, the header of a message forwarded as
// an attachment (message/rfc822), and a message that is itself one forwarded message. For each, the
// processor time of building the record from the TOP answer (parsing, decoding, the bodies), five times:
// the median against 200 ms, the bound of the header's decoding alone (bench_entetes, 100 ms) and as
// much for reading the message's 3 MB. It is the whole process's time: the record's work on the pool (a
// header of megabytes is decoded there) counts as much as the calling thread's.
//
// Run by hand from a release build: tools/run-bench, or
//     build/bench/bench/bench_enregistrement [--taille=N] [name-part...]
// --taille cuts every value to N characters (to see how a time grows). Exit status: 0 when every case
// is within the bound, 1 when one is over.

#include "arguments.h"
#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "fetch/EnregistrementMessage.h"
#include "formes_entetes.h"
#include "platform/Dialogs.h"
#include "store/MainState.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <time.h>
#include <vector>

using namespace qm;

namespace {

constexpr double kBorneMs = 200.0;
constexpr int kFois = 5;

// Every thread's: the work counts wherever it runs.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

QByteArray champs(const QByteArray& de, const QByteArray& sujet) {
    return "From: " + de + "\r\nTo: me@example.com\r\nSubject: " + sujet +
           "\r\nDate: Tue, 1 Dec 2026 09:30:00 +0100\r\n";
}

const QByteArray kCorps = "Bonjour,\r\nune offre pour vous.\r\n";
const QByteArray kDe = "Bob <bob@example.org>";

struct Lieu {
    const char* nom;
    QByteArray (*top)(const QByteArray& de, const QByteArray& sujet);
};

const Lieu kLieux[] = {
    {"entete",
     [](const QByteArray& de, const QByteArray& sujet) {
         return champs(de, sujet) + "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
                kCorps;
     }},
    {"partie",
     [](const QByteArray& de, const QByteArray& sujet) {
         return champs(kDe, "Bonjour") +
                "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
                "Content-Type: text/plain; charset=utf-8\r\nX-De: " +
                de + "\r\nX-Sujet: " + sujet + "\r\n\r\n" + kCorps + "--b--\r\n";
     }},
    {"message_joint",
     [](const QByteArray& de, const QByteArray& sujet) {
         return champs(kDe, "Bonjour") +
                "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
                "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
                kCorps + "--b\r\nContent-Type: message/rfc822\r\n\r\n" + champs(de, sujet) + "\r\n" + kCorps +
                "--b--\r\n";
     }},
    {"message_seul_joint",
     [](const QByteArray& de, const QByteArray& sujet) {
         return champs(kDe, "Bonjour") + "MIME-Version: 1.0\r\nContent-Type: message/rfc822\r\n\r\n" +
                champs(de, sujet) + "\r\n" + kCorps;
     }},
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::Dialogs::enableTestMode();
    qsizetype taille = bench::kTaille;
    QStringList filtres;
    const auto inconnu = [](const QString& a) {
        std::fprintf(stderr, "bench_enregistrement: unknown argument \"%s\"\n", qPrintable(a));
        return bench::kNePeutTourner;
    };
    for (const QString& a : QCoreApplication::arguments().mid(1)) {
        bool lu = !a.startsWith(QLatin1Char('-'));
        if (lu) {
            filtres << a;
        } else if (a.startsWith(QStringLiteral("--taille="))) {
            taille = a.mid(9).toLongLong(&lu);
            lu = lu && taille > 0;
        }
        if (!lu) return inconnu(a);
    }

    QList<decode::Encodage> encodages;
    decode::CreerEncodTab(encodages);
    const decode::CodeTable codes = decode::CreerTabCodes();
    MainState etat;
    const fetch::ContexteMessage ctx{encodages, codes, etat};

    std::vector<bench::Forme> formes(std::begin(bench::kFormes), std::end(bench::kFormes));
    formes.push_back({"sujet_plie_300000_lignes", false, [] {
                          QString plie = QStringLiteral("Offre");
                          while (plie.size() < bench::kTaille)
                              plie += QStringLiteral("\r\n pli");
                          return plie;
                      }});

    // The tables and GMime are made ready once, as at the program's start.
    (void)fetch::CreerTabEmail(kLieux[0].top(kDe, "a"), 1, 1, 20, ctx);

    // Each case, its TOP answer made only when it runs.
    struct Cas {
        std::string nom;
        std::function<QByteArray()> top;
        bool borne = true;
    };
    std::vector<Cas> tous;
    for (const bench::Forme& f : formes)
        for (const Lieu& lieu : kLieux)
            tous.push_back({std::string(f.nom) + " / " + lieu.nom, [&f, &lieu, taille] {
                                const QByteArray valeur = f.valeur().left(taille).toLatin1();
                                return f.expediteur ? lieu.top(valeur, "Bonjour") : lieu.top(kDe, valeur);
                            }});
    // Hostile shapes of the body: about as many bytes, in many small pieces. Shown beside, not bounded: a
    // TOP answer holds 20 body lines unless the user asks for more, or the server sends more than asked.
    const auto corps = [taille](const QByteArray& type, const QByteArray& morceau, const QByteArray& fin) {
        QByteArray top = champs(kDe, "Bonjour") + "MIME-Version: 1.0\r\nContent-Type: " + type + "\r\n\r\n";
        while (top.size() < taille)
            top += morceau;
        return top + fin;
    };
    tous.push_back({"parties_vides / corps",
                    [&] { return corps("multipart/mixed; boundary=b", "--b\r\n\r\nx\r\n", "--b--\r\n"); },
                    false});
    tous.push_back({"pieces_jointes_nommees / corps",
                    [&] {
                        return corps("multipart/mixed; boundary=b",
                                     "--b\r\nContent-Disposition: attachment; "
                                     "filename=\"=?utf-8?Q?caf=C3=A9?=.txt\"\r\n\r\nx\r\n",
                                     "--b--\r\n");
                    },
                    false});
    tous.push_back({"messages_joints / corps",
                    [&] {
                        return corps("multipart/digest; boundary=b", "--b\r\n\r\nSubject: s\r\n\r\nx\r\n",
                                     "--b--\r\n");
                    },
                    false});
    tous.push_back({"champs_courts / corps", [&] { return corps("text/plain", "X-A: b\r\n", ""); }, false});
    tous.push_back({"champs_courts / entete", [&] {
                        QByteArray top = champs(kDe, "Bonjour");
                        while (top.size() < taille)
                            top += "X-A: b\r\n";
                        return top + "\r\n" + kCorps;
                    }});

    // A name that picks no case is no argument of this benchmark.
    for (const QString& p : filtres)
        if (std::none_of(tous.begin(), tous.end(),
                         [&p](const Cas& c) { return QString::fromStdString(c.nom).contains(p); }))
            return inconnu(p);

    int statut = 0;
    std::printf("%-52s %9s %23s  (bound on the median: %.0f ms)\n", "shape / place", "size",
                "record ms: min median max", kBorneMs);
    for (const Cas& c : tous) {
        if (!filtres.isEmpty() && std::none_of(filtres.begin(), filtres.end(), [&](const QString& p) {
                return QString::fromStdString(c.nom).contains(p);
            }))
            continue;
        const QByteArray top = c.top();
        std::array<double, kFois> ms{};
        for (double& m : ms) {
            const double t0 = cpuMs();
            const MessageRecord r = fetch::CreerTabEmail(top, 1, 1, 20, ctx);
            m = cpuMs() - t0;
        }
        std::sort(ms.begin(), ms.end());
        const double mediane = ms[kFois / 2];
        const bool dans = mediane < kBorneMs;
        if (!dans && c.borne) statut = 1;
        std::printf("%-52s %9lld %7.1f %7.1f %7.1f  %s\n", c.nom.c_str(), (long long)top.size(), ms.front(),
                    mediane, ms.back(),
                    !c.borne ? "(beside)"
                    : dans   ? "within"
                             : "OVER");
        std::fflush(stdout);
    }
    return statut;
}
