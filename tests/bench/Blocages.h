#pragma once
// What the benchmarks of the window's stalls (bench_blocagepurge, bench_blocagereleve) share: the hostile
// messages their scripted server serves, among them the table of cases of one field a stranger writes, the
// load the wall time is judged by, and the line that sums up a case's runs against the bounds.

#include "support/Sonde.h"

#include "fetch/EnregistrementMessage.h"
#include "platform/Pop3Socket.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <limits>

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

// debut, then motif over and over, folded after each line of about 1,000 bytes as a message's header holds
// a long value (each motif begins with a blank, where the fold goes), then fin and the line end: octets
// bytes at most.
inline QByteArray plie(QByteArray debut, const QByteArray& motif, const QByteArray& fin, qsizetype octets) {
    QByteArray ligne;
    while (debut.size() + ligne.size() + motif.size() + fin.size() + 4 <= octets) {
        ligne += motif;
        if (ligne.size() > 1000) {
            debut += ligne + "\r\n";
            ligne.clear();
        }
    }
    return debut + ligne + fin + "\r\n";
}

// A subject of encoded words folded over lines of about 1,000 bytes, as a message's header holds it; in Q,
// the same words, each the same text ("café crème").
inline QByteArray sujet(int no, bool q, qsizetype octets) {
    const QByteArray b =
        plie("Subject: Offre " + QByteArray::number(no), " =?utf-8?B?Y2Fmw6kgY3LDqG1l?=", {}, octets);
    return q ? QByteArray(b).replace("=?utf-8?B?Y2Fmw6kgY3LDqG1l?=", "=?utf-8?Q?caf=C3=A9_cr=C3=A8me?=") : b;
}

inline QByteArray sujetTroisMo(int no, bool q = false) {
    return sujet(no, q, kTrois);
}

// A field (champ: "To", "Cc") of names, each an encoded word (in B, or in Q) and an address, one a line, as
// many as noms and octets allow, the account's own address last: the recipient check reads it all. The
// same count of names in B and in Q is the same text once decoded.
inline QByteArray destinataires(const QByteArray& champ, bool q, int noms, qsizetype octets) {
    static const QByteArray kCompte = "me@example.com\r\n";
    QByteArray t = champ + ": ";
    for (int i = 1; i <= noms; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray nom =
            (q ? "=?utf-8?Q?Cl=C3=A9ment_" + n : "=?utf-8?B?" + ("Clément " + n).toBase64()) + "?= <c" + n +
            "@example.org>,\r\n ";
        if (t.size() + nom.size() + kCompte.size() > octets) break;
        t += nom;
    }
    return t + kCompte;
}

// A To of 60,000 names (3 MB).
inline QByteArray aTroisMo(bool q) {
    return destinataires("To", q, 60000, std::numeric_limits<qsizetype>::max());
}

// A spam as the benchmarks serve it: the word list blocks its "Viagra" body line. A case puts its own
// field in place of one of these.
struct Lettre {
    QByteArray traces; // lines a relay writes on top
    QByteArray de = "From: Promo <promo@example.org>\r\n";
    QByteArray a = "To: me@example.com\r\n";
    QByteArray cc;
    QByteArray sujet;
    QByteArray date = "Date: Tue, 1 Dec 2026 09:30:00 +0100\r\n";
    QByteArray messageId;
    QByteArray type; // MIME-Version and Content-Type
    QByteArray corps = "Viagra\r\n" + lignesNumerotees(30);

    explicit Lettre(int no)
        : sujet("Subject: Offre " + QByteArray::number(no) + "\r\n"),
          messageId("Message-ID: <p" + QByteArray::number(no) + "@example.org>\r\n") {}
    QByteArray texte() const {
        return traces + de + a + cc + sujet + date + messageId + type + "\r\n" + corps;
    }
};

inline QByteArray lettre(int no, const QByteArray& sujet, bool messageId, const QByteArray& corps,
                         const QByteArray& a = "To: me@example.com\r\n") {
    Lettre l(no);
    l.sujet = sujet;
    if (!messageId) l.messageId.clear();
    l.corps = corps;
    l.a = a;
    return l.texte();
}

inline QByteArray objet(int no) {
    return "Subject: Offre " + QByteArray::number(no) + "\r\n";
}

// The fields a stranger writes, each of octets bytes at most, in place of a spam's own.
namespace champs {

// Unclosed comments: " (" over and over, on one line.
inline void messageId(Lettre& l, int, qsizetype octets) {
    l.messageId = "Message-ID:" + QByteArray(" (").repeated((octets - 13) / 2) + "\r\n";
}

// "<" then "(" over and over, on one line: an id begun, then unclosed comments.
inline void messageIdChevron(Lettre& l, int, qsizetype octets) {
    l.messageId = "Message-ID: <" + QByteArray(octets - 15, '(') + "\r\n";
}

// A display name of encoded words, folded.
inline void de(Lettre& l, int, qsizetype octets) {
    l.de = plie("From:", " =?utf-8?Q?Promo_sp=C3=A9ciale?=", " <promo@example.org>", octets);
}

inline void a(Lettre& l, int, qsizetype octets) {
    l.a = destinataires("To", false, std::numeric_limits<int>::max(), octets);
}

// The account's address last in the Cc, none in the To: the check reads the Cc to its end.
inline void cc(Lettre& l, int, qsizetype octets) {
    l.a = "To: Promo <liste@example.org>\r\n";
    l.cc = destinataires("Cc", false, std::numeric_limits<int>::max(), octets);
}

inline void sujet(Lettre& l, int no, qsizetype octets) {
    l.sujet = blocages::sujet(no, false, octets);
}

// A date, then comments folded, its zone last.
inline void date(Lettre& l, int, qsizetype octets) {
    l.date = plie("Date: Tue, 1 Dec 2026 09:30:00", " (heure de Paris)", " +0100", octets);
}

// Parameters of about 1,000 bytes each, one a line, after the charset.
inline void contentType(Lettre& l, int, qsizetype octets) {
    QByteArray t = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8";
    const QByteArray valeur = QByteArray("Offre du jour ").repeated(70);
    for (int i = 1;; ++i) {
        const QByteArray p = ";\r\n x-offre-" + QByteArray::number(i) + "=\"" + valeur + '"';
        if (t.size() + p.size() + 2 > octets) break;
        t += p;
    }
    l.type = t + "\r\n";
}

// Short lines a relay could write, kLigneCourte bytes each.
constexpr qsizetype kLigneCourte = 48;
inline void lignesEntete(Lettre& l, int, qsizetype octets) {
    QByteArray t;
    t.reserve(octets);
    for (qsizetype i = 1; i <= octets / kLigneCourte; ++i)
        t += "Received: from r" + QByteArray::number(i).rightJustified(6, '0') +
             ".example.org by mx.local\r\n";
    l.traces = t;
}

// The 20 body lines read: "Viagra", then 19 long lines of words (past them, short lines not read).
inline void corps(Lettre& l, int, qsizetype octets) {
    const QByteArray ligne = QByteArray("Offre du jour ").repeated((octets - 8) / 19 / 14 - 1) + "\r\n";
    l.corps = "Viagra\r\n" + ligne.repeated(19) + lignesNumerotees(30);
}

} // namespace champs

// A case of one field: each of its spam holds the field at that size, or (kALaBorne) as large as leaves the
// TOP answer of the lines asked at or just under the POP3 client's byte bound, so that it is read whole.
constexpr qsizetype kALaBorne = -1;
constexpr int kLignesChamp = 20;
struct CasChamp {
    const char* nom;
    void (*champ)(Lettre&, int no, qsizetype octets);
    qsizetype octets;
    bool verifDest = false; // the recipient check
};

inline const CasChamp kCasChamps[] = {
    {"message_id_3_Mo", champs::messageId, kTrois},
    {"message_id_16_Mio", champs::messageId, kALaBorne},
    {"message_id_chevron_3_Mo", champs::messageIdChevron, kTrois},
    {"message_id_chevron_16_Mio", champs::messageIdChevron, kALaBorne},
    {"de_3_Mo", champs::de, kTrois},
    {"de_16_Mio", champs::de, kALaBorne},
    {"a_16_Mio", champs::a, kALaBorne, true},
    {"cc_3_Mo", champs::cc, kTrois, true},
    {"cc_16_Mio", champs::cc, kALaBorne, true},
    {"sujet_16_Mio", champs::sujet, kALaBorne},
    {"date_3_Mo", champs::date, kTrois},
    {"date_16_Mio", champs::date, kALaBorne},
    {"content_type_3_Mo", champs::contentType, kTrois},
    {"content_type_16_Mio", champs::contentType, kALaBorne},
    {"lignes_entete_170000", champs::lignesEntete, 170000 * champs::kLigneCourte},
    {"lignes_entete_16_Mio", champs::lignesEntete, kALaBorne},
    {"corps_lignes_longues_3_Mo", champs::corps, kTrois},
    {"corps_lignes_longues_16_Mio", champs::corps, kALaBorne},
};

// The text of the case's spam no.
inline QByteArray texteChamp(const CasChamp& c, int no) {
    const auto texte = [&](qsizetype octets) {
        Lettre l(no);
        c.champ(l, no, octets);
        return l.texte();
    };
    if (c.octets != kALaBorne) return texte(c.octets);
    const auto reponse = [](const QByteArray& t) {
        return fetch::couperCorps(t, fetch::LignesTop(kLignesChamp)).size();
    };
    // The field grows with the bytes it is given, by steps of up to some 1,000 bytes: given less by what
    // the answer is over, or by a step when that is less, it comes under within a step or two.
    constexpr qsizetype kBorne = platform::Pop3Socket::kReponseMax;
    qsizetype octets = kBorne;
    QByteArray t = texte(octets);
    for (qsizetype r; (r = reponse(t)) > kBorne;) {
        octets -= std::max<qsizetype>(r - kBorne, 1024);
        t = texte(octets);
    }
    return t;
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
    std::printf("  %-27s wall %6.1f / %5.1f (running %5.1f)   running %5.1f / %5.1f, %s %.1f   %6.1f "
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
