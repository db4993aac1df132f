#pragma once
// What the benchmarks of the window's stalls (bench_blocagepurge, bench_blocagereleve) share: the hostile
// messages their scripted server serves, the load the wall time is judged by, and the line that sums up
// a case's runs against the bounds.

#include "support/Sonde.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <algorithm>
#include <cstdio>

namespace qm::test::blocages {

constexpr double kBorneActiviteMs = 15.0;
constexpr double kBorneMurMs = 50.0;
constexpr double kChargeJugee = 1.0;
constexpr int kTours = 5;
constexpr qsizetype kTrois = 3 * 1024 * 1024;

inline QByteArray lignesNumerotees(int n) {
    QByteArray t;
    for (int i = 1; i <= n; ++i)
        t += "Offre du jour, ligne " + QByteArray::number(i) + "\r\n";
    return t;
}

// A subject of encoded words folded over lines of about 1,000 bytes, as a message's header holds it; in Q,
// the same words, each the same text ("café crème").
inline QByteArray sujetTroisMo(int no, bool q = false) {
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

// A To of 60,000 names, each an encoded word (in B, or in Q) and an address, one a line, the account's
// own address last: the recipient check reads it all.
inline QByteArray aTroisMo(bool q) {
    QByteArray t = "To: ";
    for (int i = 1; i <= 60000; ++i) {
        const QByteArray n = QByteArray::number(i);
        t += (q ? "=?utf-8?Q?Cl=C3=A9ment_" + n : "=?utf-8?B?" + ("Clément " + n).toBase64()) + "?= <c" + n +
             "@example.org>,\r\n ";
    }
    return t + "me@example.com\r\n";
}

inline QByteArray lettre(int no, const QByteArray& sujet, bool messageId, const QByteArray& corps,
                         const QByteArray& a = "To: me@example.com\r\n") {
    QByteArray t =
        "From: Promo <promo@example.org>\r\n" + a + sujet + "Date: Tue, 1 Dec 2026 09:30:00 +0100\r\n";
    if (messageId) t += "Message-ID: <p" + QByteArray::number(no) + "@example.org>\r\n";
    return t + "\r\n" + corps;
}

inline QByteArray objet(int no) {
    return "Subject: Offre " + QByteArray::number(no) + "\r\n";
}

// The 1-minute load average.
inline double charge() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.readAll().split(' ').value(0).toDouble();
}

inline const char* nomEtape(const char* etape) {
    return etape ? etape : "(outside the named steps)";
}

// One measured run of a case.
struct Tour {
    bool fait = false;
    Sonde::Arret plusLong;  // the longest stall of the run
    Sonde::Arret plusActif; // the stall the thread ran longest in
    double parUniteMs = -1; // the run's wall time a message handled
};

// Prints a case's line: the longest stall (max and median of the runs' longest) with the running time
// within it, the median and max of the runs' longest running time in a stall with the step that ran
// most of it, the wall time a message (unite names it) and the highest load seen. Whether the bounds
// hold: the median running time always, the wall time only under kChargeJugee.
inline bool resumer(const char* nom, const QList<Tour>& tours, double chargeMax, const char* unite) {
    const Tour& pireMur = *std::max_element(tours.cbegin(), tours.cend(), [](const Tour& a, const Tour& b) {
        return a.plusLong.murMs < b.plusLong.murMs;
    });
    const Tour& pireActif = *std::max_element(tours.cbegin(), tours.cend(), [](const Tour& a, const Tour& b) {
        return a.plusActif.propreMs < b.plusActif.propreMs;
    });
    QList<double> murs, parUnite, actifs;
    for (const Tour& r : tours) {
        murs << r.plusLong.murMs;
        parUnite << r.parUniteMs;
        actifs << r.plusActif.propreMs;
    }
    std::sort(murs.begin(), murs.end());
    std::sort(parUnite.begin(), parUnite.end());
    std::sort(actifs.begin(), actifs.end());
    const qsizetype milieu = tours.size() / 2;
    const double actifMedian = actifs[milieu];
    const bool actifOk = actifMedian <= kBorneActiviteMs;
    const bool juge = chargeMax < kChargeJugee;
    const bool murOk = !juge || pireMur.plusLong.murMs <= kBorneMurMs;
    std::printf("  %-20s wall %6.1f / %5.1f (running %5.1f)   running %5.1f / %5.1f, %s %.1f   %6.1f "
                "%s   "
                "load %.1f   %s%s\n",
                nom, pireMur.plusLong.murMs, murs[milieu], pireMur.plusLong.propreMs, actifMedian,
                pireActif.plusActif.propreMs, nomEtape(pireActif.plusActif.etape),
                pireActif.plusActif.etapeMs, parUnite[milieu], unite, chargeMax,
                actifOk ? "" : "RUNNING OVER ",
                !juge   ? "(wall not judged)"
                : murOk ? "ok"
                        : "WALL OVER");
    std::fflush(stdout);
    return actifOk && murOk;
}

} // namespace qm::test::blocages
