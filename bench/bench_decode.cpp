// Message text decoding on a 100 KB HTML body: the HTML-to-text cleaner, the character-table
// translator, the encoded-word prefix removal, and the three chained as the fetch does them.

#include "decode/CodeTable.h"
#include "decode/HtmlToText.h"
#include "decode/MarkedSpans.h"
#include "decode/Translator.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace qm;

namespace {

constexpr qsizetype kBodySize = 100 * 1024;

// A newsletter as mailing tools write it: a table per item, every tag with its own style, entities
// and quoted-printable codes in the text. Line ends already removed, as the fetch does before cleaning.
QString htmlBody() {
    QString s = QStringLiteral(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"><html lang=\"fr\"><head>"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title>Lettre "
        "d'information</title>"
        "<style type=\"text/css\">body{margin:0;padding:0}table td{border-collapse:collapse}"
        ".c1{color:#333;font-family:Arial,sans-serif}.c2{font-size:14px}</style></head>"
        "<body style=\"margin:0;background:#f4f4f4\"><!-- preheader --><center><table width=\"100%\" "
        "cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tbody>");
    for (int i = 0; s.size() < kBodySize; ++i) {
        s +=
            QStringLiteral(
                "<tr><td class=\"c%1\" style=\"padding:%2px 20px;color:#%3\" align=\"left\">"
                "<div class=\"item-%4\"><p style=\"margin:0 0 %5px 0\"><strong>Offre n&deg;%4</strong> : "
                "caf=C3=A9 et th=C3=A9 &agrave; %6&nbsp;&euro; &mdash; <b>r&eacute;duction</b> de %5&nbsp;%, "
                "<a href=\"https://shop.example.com/p?id=%4&amp;utm=news\">voir l'article</a></p>"
                "<span style=\"font-size:%7px\">&#233;t&#233; =3D promo&hellip; "
                "&laquo;&nbsp;vite&nbsp;&raquo;"
                "</span><br><img src=\"https://img.example.com/%4.png\" width=\"%8\" "
                "alt=\"\"></div></td></tr>")
                .arg(i % 7)
                .arg(i % 13)
                .arg(0x100000 + i * 2654435 % 0xEFFFFF, 0, 16)
                .arg(i)
                .arg(i % 29)
                .arg(i % 97 + 3)
                .arg(i % 5 + 10)
                .arg(100 + i % 400);
    }
    s += QStringLiteral("</tbody></table></center><p>Se d&eacute;sabonner</p></body></html>");
    return s;
}

// The same size, built to defeat the one-pass tag removal: a tag nested in another at the start, then
// thousands of different tags of that kind. The removal then goes pass after pass.
QString nestedBody() {
    QString s = QStringLiteral("<td <td x>");
    for (int i = 0; s.size() < kBodySize; ++i)
        s += QStringLiteral("<td class=\"k%1\">cell %1</td>").arg(i);
    return s;
}

// Worse: every tag of that kind holds another one, so the removal goes pass after pass all along.
QString everyTagNested() {
    QString s;
    for (int i = 0; s.size() < kBodySize; ++i)
        s += QStringLiteral("<td <td class=\"k%1\">cell %1</td>").arg(i);
    return s;
}

// Every tag of that kind split by another one, which a removal joins back together.
QString everyTagJoined() {
    QString s;
    for (int i = 0; s.size() < kBodySize; ++i)
        s += QStringLiteral("<t<td k%1>d class=\"k%1\">cell %1</td>").arg(i);
    return s;
}

QString plainBody() {
    QString s;
    for (int i = 0; s.size() < kBodySize; ++i)
        s += QStringLiteral(
                 "Bonjour,<br>voici la lettre n=C2=B0%1 avec <b>caf=C3=A9</b> et <i>th=C3=A9</i>.<BR>\n")
                 .arg(i);
    return s;
}

const decode::CodeTable& table() {
    static const decode::CodeTable t = decode::CreerTabCodes();
    return t;
}

const QString& body() {
    static const QString b = htmlBody();
    return b;
}

void BM_NettoieHtml(benchmark::State& state) {
    const QString& html = body();
    for (auto _ : state) {
        QString out = decode::NettoieHtml(html, false, false);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_NettoieHtml)->Unit(benchmark::kMillisecond);

void BM_NettoieHtmlPlainBody(benchmark::State& state) {
    const QString text = plainBody();
    for (auto _ : state) {
        QString out = decode::NettoieHtml(text, false, true);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_NettoieHtmlPlainBody)->Unit(benchmark::kMillisecond);

void BM_NettoieHtmlNestedTags(benchmark::State& state) {
    const QString html = nestedBody();
    for (auto _ : state) {
        QString out = decode::NettoieHtml(html, false, false);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_NettoieHtmlNestedTags)->Unit(benchmark::kMillisecond);

void BM_NettoieHtmlEveryTagNested(benchmark::State& state) {
    const QString html = everyTagNested();
    for (auto _ : state) {
        QString out = decode::NettoieHtml(html, false, false);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_NettoieHtmlEveryTagNested)->Unit(benchmark::kMillisecond);

void BM_NettoieHtmlEveryTagJoined(benchmark::State& state) {
    const QString html = everyTagJoined();
    for (auto _ : state) {
        QString out = decode::NettoieHtml(html, false, false);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_NettoieHtmlEveryTagJoined)->Unit(benchmark::kMillisecond);

void BM_DecodeTexte(benchmark::State& state) {
    const QString& html = body();
    const int mode = int(state.range(0));
    decode::DecodeTexte(table(), html, mode); // the table is compiled on first use
    for (auto _ : state) {
        QString out = decode::DecodeTexte(table(), html, mode);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_DecodeTexte)
    ->Arg(decode::kQpHtmlVersCar)
    ->Arg(decode::kQpVersCar)
    ->Arg(decode::kCarVersHtml)
    ->Unit(benchmark::kMillisecond);

// A quoted-printable body in Cyrillic: every letter and blank is a code, so the whole body is one run
// of code characters once its soft line breaks are gone.
void BM_DecodeTexteQpCyrillic(benchmark::State& state) {
    const QString word = QStringLiteral("=D0=9F=D1=80=D0=B8=D0=B2=D0=B5=D1=82=2C=20=D0=BC=D0=B8=D1=80=21=20"
                                        "=D0=A1=D0=BA=D0=B8=D0=B4=D0=BA=D0=B0=20=D1=8D=D1=82=D0=BE=D0=B9=20");
    QString text;
    while (text.size() < kBodySize)
        text += word;
    decode::DecodeTexte(table(), text, decode::kQpHtmlVersCar);
    for (auto _ : state) {
        QString out = decode::DecodeTexte(table(), text, decode::kQpHtmlVersCar);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_DecodeTexteQpCyrillic)->Unit(benchmark::kMillisecond);

// The first call with a table compiles it.
void BM_DecodeTexteFirstCall(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        decode::CodeTable copy;
        for (const QString& s : table().Ascii)
            copy.Ascii.append(QString(s));
        copy.Chtml = QStringList(table().Chtml.begin(), table().Chtml.end());
        copy.Thtml = QStringList(table().Thtml.begin(), table().Thtml.end());
        copy.Mime = QStringList(table().Mime.begin(), table().Mime.end());
        state.ResumeTiming();
        QString out = decode::DecodeTexte(copy, QStringLiteral("caf=C3=A9"), decode::kQpHtmlVersCar);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DecodeTexteFirstCall)->Unit(benchmark::kMillisecond);

void BM_NettoieIso(benchmark::State& state) {
    QString text;
    while (text.size() < kBodySize)
        text += QStringLiteral("Re: =?utf-8?Q?caf=C3=A9?= =?iso-8859-1?B?dGjp?= plain words =? here ");
    for (auto _ : state) {
        QString out = decode::NettoieIso(text);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_NettoieIso)->Unit(benchmark::kMillisecond);

// The HTML body as the fetch treats it: prefixes, then the clean-up, then the translator.
void BM_HtmlBodyPipeline(benchmark::State& state) {
    const QString& html = body();
    decode::DecodeTexte(table(), html, decode::kQpHtmlVersCar);
    for (auto _ : state) {
        QString out = decode::DecodeTexte(
            table(), decode::NettoieHtml(decode::NettoieIso(html), false, false), decode::kQpHtmlVersCar);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_HtmlBodyPipeline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::Dialogs::enableTestMode();
    benchmark::Initialize(&argc, argv);
    // 1 would read as a missed bound.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
