// What a listed message costs in memory: a benchmark, not a test, so CTest and CI never run it.
//
// Three mailboxes of N messages each (default 10,000), as a server's TOP with 200 body lines gives them:
// - mixed mail of about 3 KB (a few Received lines, an encoded subject now and then, plain text,
//   quoted-printable French, an HTML alternative, a small attachment);
// - plain-text mail: text/plain alone, short notes, letters and now and then a long message that TOP
//   cuts, in ASCII, UTF-8 or Latin-1, as 8 bits or quoted-printable, or with no MIME header at all;
// - the same plain-text mail in ASCII only, the dearest to keep (each byte of its body is a character).
// Each goes the way a fetch takes it: CreerTabEmail on the server's answer, then ListerMessage into the
// message list (the spam test, the summary the record keeps). Measured: the growth of the process's
// in-use heap (mallinfo2) and of its resident size, as a ratio of the fetched bytes; beside it a plain
// QList<QByteArray> keeping every answer's bytes. Each figure is given as min / median / max over several
// runs, each run drawing another mailbox. Bound: the heap grows by at most 3 x the fetched bytes, in
// every run of every mailbox.
//
// Run it by hand from a release build (a sanitizer build's figures mean nothing):
//     cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//     cmake --build build/rel --target bench_memoire
//     QT_QPA_PLATFORM=offscreen build/rel/tests/bench_memoire [--messages N] [--runs N (5)]
// Exit status: 0 when the bound holds, 1 when it is over, 2 when it could not run.

#include "../../bench/arguments.h"
#include "BancMemoire.h"
#include "support/TestSupport.h"

#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "fetch/EnregistrementMessage.h"
#include "store/MainState.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QLocale>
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

constexpr double kRatioMax = 3.0; // the program's growth over the messages' bytes

const char* const kMots[] = {"le",     "rapport",  "de",        "la",      "semaine", "meeting",  "the",
                             "offer",  "réunion",  "projet",    "and",     "for",     "client",   "budget",
                             "merci",  "bonjour",  "invoice",   "please",  "find",    "attached", "suivi",
                             "équipe", "planning", "livraison", "contrat", "update",  "news",     "prix"};

// The body lines, to about `octets` bytes, blank lines between paragraphs.
QByteArray texte(qsizetype octets, bool enQp) {
    QByteArray out;
    int ligne = 0;
    while (out.size() < octets) {
        out += (enQp ? qp(phrase(kMots)) : phrase(kMots)) + "\r\n";
        if (++ligne % 5 == 0) out += "\r\n";
    }
    return out;
}

// One message as a server answers TOP with 200 lines: headers and the whole body (shorter than that).
QByteArray message(int i) {
    const QByteArray n = nb(i);
    QByteArray m = "Return-Path: <s" + nb(i % 211) +
                   "@example.net>\r\n"
                   "Received: from mx" +
                   nb(i % 7) + ".example.net (mx.example.net [192.0.2." + nb(i % 250) +
                   "])\r\n\tby mail.example.com with ESMTPS id " + n +
                   "\r\n\tfor <me@example.com>; Mon, 1 Jan 2024 10:" + nb(10 + i % 50) +
                   ":00 +0100\r\n"
                   "From: Sender " +
                   nb(i % 211) + " <s" + nb(i % 211) +
                   "@example.net>\r\n"
                   "To: me@example.com\r\n";
    if (i % 5 == 0) m += "Cc: team@example.com, boss@example.com\r\n";
    m += "Date: Mon, 1 Jan 2024 10:" + nb(10 + i % 50) + ":00 +0100\r\nMessage-ID: <" + n +
         ".bench@example.net>\r\n";
    switch (i % 4) {
    case 0: // plain ASCII text
        return m + "Subject: " + phrase(kMots) + ' ' + n + "\r\n\r\n" + texte(2300, false);
    case 1: // encoded subject, quoted-printable French
        return m + "Subject: =?UTF-8?B?" + QByteArray("Réunion n° ").toBase64() + "?= " + n +
               "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
               "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
               texte(2300, true);
    case 2: { // plain and HTML alternatives
        const QByteArray b = "alt" + n;
        const QByteArray corps = texte(1100, false);
        QByteArray html = corps;
        html.replace("\r\n\r\n", "</p>\r\n<p>");
        return m + "Subject: =?ISO-8859-1?Q?Offre_sp=E9ciale?= " + n +
               "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"" + b +
               "\"\r\n\r\n--" + b + "\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" + corps + "--" + b +
               "\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n<html><body><p>" + html +
               "</p></body></html>\r\n--" + b + "--\r\n";
    }
    default: { // text and a small attachment
        const QByteArray b = "mix" + n;
        QByteArray pj;
        for (int k = 0; k < 9; ++k)
            pj += QByteArray(57, char('a' + k)).toBase64() + "\r\n";
        return m + "Subject: " + phrase(kMots) +
               "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n--" +
               b + "\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" + texte(1500, false) + "--" + b +
               "\r\nContent-Type: application/pdf; name=\"doc" + n +
               ".pdf\"\r\nContent-Disposition: attachment; filename=\"doc" + n +
               ".pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + pj + "--" + b + "--\r\n";
    }
    }
}

// Plain-text mail as people write it: one text/plain body, no HTML, no attachment; a few to some
// hundred lines of prose in ASCII, in UTF-8 or Latin-1 sent as 8 bits or quoted-printable, or sent
// with no MIME header at all; none to two Received lines (mail from the same server has none), now and
// then a signature header.
QByteArray messageTexte(int i, bool ascii) {
    const QByteArray n = nb(i);
    const QByteArray exp = nb(rnd(500));
    QByteArray m = "Return-Path: <p" + exp + "@example.org>\r\n";
    for (int k = 0, r = int(rnd(3)); k < r; ++k)
        m += "Received: from relay" + nb(k) + ".example.org (relay" + nb(k) + ".example.org [198.51.100." +
             nb(rnd(250)) + "])\r\n\tby mx.example.com with ESMTPS id " + n + "x" + nb(k) +
             "\r\n\tfor <me@example.com>; Tue, 2 Jan 2024 09:" + nb(10 + int(rnd(50))) + ":00 +0100\r\n";
    if (rnd(4) == 0) {
        m += "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=example.org; s=mail;\r\n\th=from:to:"
             "subject:date:message-id; bh=" +
             QByteArray(32, 'b').toBase64() + ";\r\n\tb=";
        for (int k = 0; k < 4; ++k)
            m += QByteArray(48, char('A' + rnd(26))).toBase64() + (k < 3 ? "\r\n\t" : "\r\n");
    }
    m += "From: Personne " + exp + " <p" + exp + "@example.org>\r\nTo: me@example.com\r\n";
    if (rnd(6) == 0) m += "Cc: ami@example.org\r\n";
    m += "Subject: " + phrase(kMots) + "\r\nDate: Tue, 2 Jan 2024 09:" + nb(10 + int(rnd(50))) +
         ":00 +0100\r\nMessage-ID: <" + n + ".texte@example.org>\r\n";
    // Mostly short notes, some letters, now and then a long one that TOP cuts.
    const quint32 taille = rnd(10);
    const int lignes = taille < 5 ? 3 + int(rnd(20)) : taille < 9 ? 20 + int(rnd(80)) : 100 + int(rnd(200));
    QByteArray corps;
    for (int l = 0; l < lignes; ++l)
        corps += (l % 6 == 5 ? QByteArray() : phrase(kMots)) + "\r\n";
    switch (ascii ? rnd(2) : rnd(5)) {
    case 0: // no MIME header: ASCII as mail always was
        corps.replace("é", "e");
        break;
    case 1:
        m += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n"
             "Content-Transfer-Encoding: 7bit\r\n";
        corps.replace("é", "e");
        break;
    case 2:
        m += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8; format=flowed\r\n"
             "Content-Transfer-Encoding: 8bit\r\n";
        break;
    case 3:
        m += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=ISO-8859-1\r\n"
             "Content-Transfer-Encoding: 8bit\r\n";
        corps = QString::fromUtf8(corps).toLatin1();
        break;
    default:
        m += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
             "Content-Transfer-Encoding: quoted-printable\r\n";
        corps = qp(corps);
        break;
    }
    return m + "\r\n" + corps;
}

QByteArray messageTexteMele(int i) {
    return messageTexte(i, false);
}

// English mail, say: ASCII only, with no MIME header or as 7 bits.
QByteArray messageTexteAscii(int i) {
    return messageTexte(i, true);
}

// What TOP gives of a message with 200 body lines asked for: the headers and at most 200 body lines.
QByteArray top200(const QByteArray& m) {
    qsizetype fin = m.indexOf("\r\n\r\n");
    if (fin < 0) return m;
    fin += 4;
    for (int l = 0; l < 200 && fin < m.size(); ++l) {
        const qsizetype eol = m.indexOf("\r\n", fin);
        fin = eol < 0 ? m.size() : eol + 2;
    }
    return m.left(fin);
}

// The server's answer as the POP3 client hands it over: its lines appended one by one to a buffer, which
// holds more room than they fill.
QByteArray reponse(const QByteArray& m) {
    QByteArray corps;
    for (qsizetype debut = 0; debut < m.size();) {
        qsizetype fin = m.indexOf("\r\n", debut);
        fin = fin < 0 ? m.size() : fin + 2;
        corps += QByteArrayView(m).sliced(debut, fin - debut);
        debut = fin;
    }
    return corps;
}

struct Croissance {
    double tas = 0; // bytes a message
    double rss = 0;
};

Croissance entre(const Memoire& avant, const Memoire& apres, qsizetype messages) {
    return {double(apres.tas - avant.tas) / double(messages),
            double(apres.rss - avant.rss) / double(messages)};
}

int entier(const QStringList& args, const QString& nom, int defaut) {
    const qsizetype i = args.indexOf(nom);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : defaut;
}

struct Jeu {
    const char* nom;
    QByteArray (*message)(int); // a message whole, as the server keeps it
};

// The figures of one run, as ratios to the fetched bytes.
struct Tour {
    double octets = 0; // fetched bytes a message
    double ref = 0;    // the bytes alone, heap
    double tas = 0;    // the program, heap
    double rss = 0;    // the program, resident size
};

struct Contexte {
    QList<decode::Encodage> encod;
    decode::CodeTable codes;
};

void preparer(MainState& etat) {
    etat.Opening(QDateTime::currentDateTime(), QLocale::c());
    AccountRecord a = DefaultAccount();
    a.UserCpte = QStringLiteral("Bench");
    a.UserEmail = QStringLiteral("me@example.com");
    etat.Comptes.append(a);
    etat.MotsBloquer << QStringLiteral("offre") << QStringLiteral("invoice");
    etat.MotsPasser << QStringLiteral("réunion");
}

// One run: a mailbox of `messages` drawn from seed, its TOP answers kept as bytes alone (the reference),
// then made into records and listed.
std::optional<Tour> mesurerTour(const Jeu& jeu, const Contexte& c, int messages, quint32 graine) {
    g_seed = graine;
    const Memoire r0 = mesure();
    auto tops = std::make_unique<QList<QByteArray>>();
    tops->reserve(messages);
    qint64 octets = 0;
    for (int i = 1; i <= messages; ++i) {
        QByteArray m = top200(jeu.message(i));
        m.squeeze();
        octets += m.size();
        tops->append(std::move(m));
    }
    const Croissance ref = entre(r0, mesure(), messages);

    auto etat = std::make_unique<MainState>();
    preparer(*etat);
    const Memoire p0 = mesure();
    const fetch::ContexteMessage ctx{c.encod, c.codes, *etat};
    for (int i = 1; i <= messages; ++i) {
        const int row = fetch::ListerMessage(
            *etat, fetch::CreerTabEmail(reponse(tops->at(i - 1)), i, etat->Comptes[0].Id, 200, ctx),
            filter::Vue::Aucune, false);
        if (row < 0) {
            std::fprintf(stderr, "%s: message %d was not listed\n", jeu.nom, i);
            return std::nullopt;
        }
    }
    const Croissance prog = entre(p0, mesure(), messages);
    if (etat->Liste.rowCount() != messages) {
        std::fprintf(stderr, "%s: %d of %d messages listed\n", jeu.nom, etat->Liste.rowCount(), messages);
        return std::nullopt;
    }
    const double parMessage = double(octets) / messages;
    return Tour{parMessage, ref.tas / parMessage, prog.tas / parMessage, prog.rss / parMessage};
}

// "min / median / max" of a figure over the runs.
QByteArray etendue(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return QByteArray::number(v.front(), 'f', 2) + " / " + QByteArray::number(v[v.size() / 2], 'f', 2) +
           " / " + QByteArray::number(v.back(), 'f', 2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (!bench::argumentsConnus(args, {QStringLiteral("--messages"), QStringLiteral("--runs")}))
        return bench::kNePeutTourner;
    const int messages = std::max(1, entier(args, QStringLiteral("--messages"), 10000));
    const int tours = std::max(1, entier(args, QStringLiteral("--runs"), 5));
    test::setUp();

    Contexte c;
    decode::CreerEncodTab(c.encod);
    c.codes = decode::CreerTabCodes();
    if (c.codes.rowCount() < 100) {
        std::fprintf(stderr, "the character table did not load\n");
        return 2;
    }
    const Jeu jeux[] = {{"mixed mail (text, QP, HTML alternative, attachment)", &message},
                        {"plain-text mail (text/plain only; ASCII, UTF-8, Latin-1, QP)", &messageTexteMele},
                        {"plain-text mail in ASCII (no MIME header or 7bit)", &messageTexteAscii}};

    // Everything made once (GMime, the decoders, the matcher) is made before the first measure.
    {
        MainState essai;
        preparer(essai);
        const fetch::ContexteMessage ctx{c.encod, c.codes, essai};
        for (const Jeu& jeu : jeux)
            for (int i = 1; i <= 8; ++i)
                fetch::ListerMessage(
                    essai,
                    fetch::CreerTabEmail(reponse(top200(jeu.message(i))), i, essai.Comptes[0].Id, 200, ctx),
                    filter::Vue::Aucune, false);
    }

    bool dedans = true;
    for (const Jeu& jeu : jeux) {
        std::vector<double> octets, ref, tas, rss;
        for (int t = 0; t < tours; ++t) {
            const std::optional<Tour> f = mesurerTour(jeu, c, messages, 7 + 1000 * quint32(t));
            if (!f) return 2;
            octets.push_back(f->octets);
            ref.push_back(f->ref);
            tas.push_back(f->tas);
            rss.push_back(f->rss);
        }
        const double pire = *std::max_element(tas.begin(), tas.end());
        dedans = dedans && pire <= kRatioMax;
        std::printf("%s: %d messages, %d runs (min / median / max)\n", jeu.nom, messages, tours);
        std::printf("  fetched bytes a message:               %s\n", etendue(octets).constData());
        std::printf("  reference (QList<QByteArray>), heap:   %s x the bytes\n", etendue(ref).constData());
        std::printf("  program (record + list), heap:         %s x the bytes; bound %.1f x: %s\n",
                    etendue(tas).constData(), kRatioMax, pire <= kRatioMax ? "within" : "OVER");
        std::printf("  program (record + list), RSS:          %s x the bytes\n", etendue(rss).constData());
        std::fflush(stdout);
    }
    return dedans ? 0 : 1;
}
