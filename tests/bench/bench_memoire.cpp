// What a listed message costs in memory: a benchmark, not a test, so CTest and CI never run it.
//
// N messages (default 10,000) of about 3 KB each, as a mailbox holds them (a few Received lines, an
// encoded subject now and then, plain text, quoted-printable French, an HTML alternative, a small
// attachment), go the way a fetch takes them: CreerTabEmail on the server's answer, then ListerMessage
// into the message list (the spam test, the summary the record keeps). Measured: the growth of the
// process's in-use heap (mallinfo2) and of its resident size, per message and as a ratio of the
// messages' own bytes; beside it, in the same run, a plain QList<QByteArray> keeping every message's
// bytes. Bound: 3 x the messages' bytes.
//
// Run it by hand from a release build (a sanitizer build's figures mean nothing):
//     cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//     cmake --build build/rel --target bench_memoire
//     QT_QPA_PLATFORM=offscreen build/rel/tests/bench_memoire [--messages N]
// Exit status: 0 when the bound holds, 1 when it is over, 2 when it could not run.

#include "support/TestSupport.h"

#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "fetch/EnregistrementMessage.h"
#include "store/MainState.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QLocale>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <unistd.h>

using namespace qm;

namespace {

constexpr double kRatioMax = 3.0; // the program's growth over the messages' bytes

quint32 g_seed = 7;
quint32 rnd(quint32 n) {
    g_seed = g_seed * 1103515245u + 12345u;
    return (g_seed >> 8) % n;
}

QByteArray nb(qint64 n) {
    return QByteArray::number(n);
}

const char* const kMots[] = {"le",     "rapport",  "de",        "la",      "semaine", "meeting",  "the",
                             "offer",  "réunion",  "projet",    "and",     "for",     "client",   "budget",
                             "merci",  "bonjour",  "invoice",   "please",  "find",    "attached", "suivi",
                             "équipe", "planning", "livraison", "contrat", "update",  "news",     "prix"};

// A line of prose, about 40 to 70 characters.
QByteArray phrase() {
    QByteArray l;
    const int mots = 6 + int(rnd(7));
    for (int i = 0; i < mots; ++i) {
        if (i) l += ' ';
        l += kMots[rnd(sizeof(kMots) / sizeof(kMots[0]))];
    }
    return l + '.';
}

QByteArray qp(const QByteArray& utf8) {
    QByteArray out;
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || c == '=')
            out += '=' + QByteArray::number(u, 16).toUpper();
        else
            out += c;
    }
    return out;
}

// The body lines, to about `octets` bytes, blank lines between paragraphs.
QByteArray texte(qsizetype octets, bool enQp) {
    QByteArray out;
    int ligne = 0;
    while (out.size() < octets) {
        out += (enQp ? qp(phrase()) : phrase()) + "\r\n";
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
        return m + "Subject: " + phrase() + ' ' + n + "\r\n\r\n" + texte(2300, false);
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
        return m + "Subject: " + phrase() +
               "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n--" +
               b + "\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" + texte(1500, false) + "--" + b +
               "\r\nContent-Type: application/pdf; name=\"doc" + n +
               ".pdf\"\r\nContent-Disposition: attachment; filename=\"doc" + n +
               ".pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + pj + "--" + b + "--\r\n";
    }
    }
}

// The server's answer as the POP3 client hands it over: its lines appended one by one to a buffer, which
// holds more room than they fill.
QByteArray reponse(int i) {
    const QByteArray m = message(i);
    QByteArray corps;
    for (qsizetype debut = 0; debut < m.size();) {
        qsizetype fin = m.indexOf("\r\n", debut);
        fin = fin < 0 ? m.size() : fin + 2;
        corps += QByteArrayView(m).sliced(debut, fin - debut);
        debut = fin;
    }
    return corps;
}

// The same bytes in a buffer of their own size.
QByteArray octetsSeuls(int i) {
    QByteArray m = message(i);
    m.squeeze();
    return m;
}

struct Memoire {
    qint64 tas = 0; // heap in use
    qint64 rss = 0; // resident size
};

Memoire mesure() {
    malloc_trim(0);
    Memoire m;
    const struct mallinfo2 mi = mallinfo2();
    m.tas = qint64(mi.uordblks + mi.hblkhd);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> champs = statm.readAll().split(' ');
        m.rss = champs.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
    }
    return m;
}

struct Croissance {
    double tas = 0; // bytes a message
    double rss = 0;
};

Croissance entre(const Memoire& avant, const Memoire& apres, int messages) {
    return {double(apres.tas - avant.tas) / messages, double(apres.rss - avant.rss) / messages};
}

int entier(const QStringList& args, const QString& nom, int defaut) {
    const qsizetype i = args.indexOf(nom);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : defaut;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int messages =
        std::max(1, entier(QCoreApplication::arguments(), QStringLiteral("--messages"), 10000));
    test::setUp();

    QList<decode::Encodage> encod;
    decode::CreerEncodTab(encod);
    const decode::CodeTable codes = decode::CreerTabCodes();
    if (codes.rowCount() < 100) {
        std::fprintf(stderr, "the character table did not load\n");
        return 2;
    }
    const auto prepare = [](MainState& etat) {
        etat.Opening(QDateTime::currentDateTime(), QLocale::c());
        AccountRecord a = DefaultAccount();
        a.UserCpte = QStringLiteral("Bench");
        a.UserEmail = QStringLiteral("me@example.com");
        etat.Comptes.append(a);
        etat.MotsBloquer << QStringLiteral("offre") << QStringLiteral("invoice");
        etat.MotsPasser << QStringLiteral("réunion");
    };
    qint64 octets = 0;
    for (int i = 1; i <= messages; ++i)
        octets += message(i).size();

    // Everything made once (GMime, the decoders, the matcher) is made before the first measure.
    {
        MainState essai;
        prepare(essai);
        for (int i = 1; i <= 8; ++i) {
            const fetch::ContexteMessage ctx{encod, codes, essai};
            fetch::ListerMessage(essai, fetch::CreerTabEmail(reponse(i), i, essai.Comptes[0].Id, 200, ctx),
                                 filter::Vue::Aucune, false);
        }
    }

    // The reference: the bytes alone.
    const Memoire r0 = mesure();
    auto reference = std::make_unique<QList<QByteArray>>();
    reference->reserve(messages);
    for (int i = 1; i <= messages; ++i)
        reference->append(octetsSeuls(i));
    const Croissance ref = entre(r0, mesure(), messages);
    reference.reset();

    // The program: each answer made into its record and listed.
    auto etat = std::make_unique<MainState>();
    prepare(*etat);
    const Memoire p0 = mesure();
    const fetch::ContexteMessage ctx{encod, codes, *etat};
    for (int i = 1; i <= messages; ++i) {
        const int row =
            fetch::ListerMessage(*etat, fetch::CreerTabEmail(reponse(i), i, etat->Comptes[0].Id, 200, ctx),
                                 filter::Vue::Aucune, false);
        if (row < 0) {
            std::fprintf(stderr, "message %d was not listed\n", i);
            return 2;
        }
    }
    const Croissance prog = entre(p0, mesure(), messages);
    if (etat->Liste.rowCount() != messages) {
        std::fprintf(stderr, "%d of %d messages listed\n", etat->Liste.rowCount(), messages);
        return 2;
    }

    const double parMessage = double(octets) / messages;
    const double ratio = prog.tas / parMessage;
    std::printf("%d messages of %.0f bytes on average (%.1f MB in all)\n", messages, parMessage,
                octets / 1e6);
    std::printf("  reference (QList<QByteArray>): heap %+.0f B a message (%.2f x the bytes), RSS %+.0f B\n",
                ref.tas, ref.tas / parMessage, ref.rss);
    std::printf("  program (record + list):       heap %+.0f B a message (%.2f x the bytes), RSS %+.0f B "
                "(%.2f x the bytes)\n",
                prog.tas, ratio, prog.rss, prog.rss / parMessage);
    std::printf("  program / reference: heap %.2f x; bound %.1f x the bytes: %s\n", prog.tas / ref.tas,
                kRatioMax, ratio <= kRatioMax ? "within" : "OVER");
    std::fflush(stdout);
    return ratio <= kRatioMax ? 0 : 1;
}
