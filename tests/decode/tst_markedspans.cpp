/*
 * Checks decode::EntreTetT, decode::RemplTaT and decode::YaCaractAccent with data-driven QtTest
 * slots: each *_data slot fills named rows, and the matching slot fetches the columns and compares
 * one call with the expected value. sameAsPassAfterPass runs the quick routines and the
 * test::plain versions on the same random texts from a seeded generator, so both must agree on
 * every text drawn. The timing slots build long texts, with shapeText or in a loop, hold RemplTaT
 * under kPlafondMs and check its output only loosely. passesInLinearTime first compares the two
 * routines on a 150-piece text of the same shape.
 */
#include "support/TestSupport.h"

#include "decode/MarkedSpans.h"
#include "support/BalisesSimples.h"

#include <QRandomGenerator>

using namespace qm;
using decode::EntreTetT;
using decode::RemplTaT;

namespace {

// A pass over the text per tag takes minutes on these texts: only such a walk meets this ceiling, which
// says nothing of speed (bench_decode measures it).
constexpr qint64 kPlafondMs = 60000;

namespace plain = test::plain;

// QString::fromUcs4 turns one code point above U+FFFF into a surrogate pair, which the surrogate
// row below needs as a single piece.
QString fromUcs4(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// Texts that used to send the removal back over the text once per pass, built from count pieces.
enum class Shape {
    // "<pK\n<pK>" for each K: a tag broken over two lines, then a whole one, all different.
    BrokenThenWhole,
    // "<p0>" ... "<pN>", then N heads "<p" in a row closed by "0>", "1>" ...: each pass takes the
    // innermost head of the row, and the next one then holds the next inner text.
    RowOfHeads,
    // "<p aK <p x>": every group ends with the same inner text and differs outside it.
    SameInnerOtherOuter,
    // "<p<p<p<p<p xK>": groups of nested heads, all different.
    DeepGroups,
};

// Joins count copies of the chosen piece, so the text grows linearly with count; RowOfHeads with
// count 2 gives "<p0><p1><p<p0>1>".
QString shapeText(Shape shape, int count) {
    QString s;
    switch (shape) {
    case Shape::BrokenThenWhole:
        for (int k = 0; k < count; ++k)
            s += QStringLiteral("<p%1\n<p%1>").arg(k);
        break;
    case Shape::RowOfHeads:
        for (int k = 0; k < count; ++k)
            s += QStringLiteral("<p%1>").arg(k);
        // Every head comes before any closing piece, so the innermost "<p" meets "0>" first and
        // forms "<p0>", whose inner text is that of the first whole tag.
        s += QStringLiteral("<p").repeated(count);
        for (int k = 0; k < count; ++k)
            s += QStringLiteral("%1>").arg(k);
        break;
    case Shape::SameInnerOtherOuter:
        for (int k = 0; k < count; ++k)
            s += QStringLiteral("<p a%1 <p x>").arg(k);
        break;
    case Shape::DeepGroups:
        for (int k = 0; k < count; ++k)
            s += QStringLiteral("<p<p<p<p<p x%1>").arg(k);
        break;
    }
    return s;
}

} // namespace

class TestMarkedSpans : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Columns follow EntreTetT's argument order; expected is the returned inner text, and an empty
    // string stands both for no match and for an empty value.
    void entreTetT_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("toEOL");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("atLineStart");
        QTest::addColumn<QString>("expected");

        // Reply-To comes before To, so a search for "To: " meets it inside "Reply-To: " first;
        // only the atLineStart rows tell the two apart. Lines end in CR LF.
        const QString header = QStringLiteral("From: a@x.org\r\n"
                                              "Reply-To: r@x.org\r\n"
                                              "To: me@x.org\r\n"
                                              "Cc: you@x.org, him@x.org\r\n"
                                              "Subject: hi\r\n");
        // With an empty tail and toEOL true the value runs to the line end, so a head right before
        // its line end, or at the end of the text, gives the same empty result as no head.
        QTest::newRow("no head") << "abc"
                                 << "To: "
                                 << "" << true << 0 << true << "";
        QTest::newRow("head followed by its line end") << "To: \r\nCc: x"
                                                       << "To: "
                                                       << "" << true << 0 << true << "";
        QTest::newRow("head ends the text") << "x\nTo: "
                                            << "To: "
                                            << "" << true << 0 << true << "";
        QTest::newRow("Reply-To before To: the To line") << header << "To: "
                                                         << "" << true << 0 << true << "me@x.org";
        QTest::newRow("Reply-To is found without the line-start rule")
            << header << "To: "
            << "" << true << 0 << false << "r@x.org";
        QTest::newRow("head at position 0 qualifies") << "To: a@b.c\nX: y"
                                                      << "To: "
                                                      << "" << true << 0 << true << "a@b.c";
        // The head matches regardless of case, so "CC: " finds "Cc: ", and the whole value up to
        // the CR LF comes back, comma included.
        QTest::newRow("CC: finds a Cc: line") << header << "CC: "
                                              << "" << true << 0 << true << "you@x.org, him@x.org";
        QTest::newRow("CR LF: the value has no CR") << "Date: Mon\r\nX: y"
                                                    << "Date: "
                                                    << "" << true << 0 << true << "Mon";
        // A CR with no LF after it still ends the value, giving "Mon".
        QTest::newRow("a lone CR ends the line") << "Date: Mon\rX"
                                                 << "Date: "
                                                 << "" << true << 0 << true << "Mon";
        // A head right after a CR LF counts as being at a line start, so "z" is found.
        QTest::newRow("head after CR LF qualifies through the LF") << "X: y\r\nTo: z"
                                                                   << "To: "
                                                                   << "" << true << 0 << true << "z";
        // With an empty tail and toEOL false nothing stops the value, so it keeps every line end
        // up to the end of the text.
        QTest::newRow("empty tail, toEOL false: the rest with its line ends")
            << "a<p x\ny\r\nz"
            << "<p"
            << "" << false << 0 << false << " x\ny\r\nz";
        // With toEOL true the tail must lie on the head's line; the first "<a" closes only on the
        // next line, so the search moves on to "<a z>" and returns " z".
        QTest::newRow("tail on a later line: the head is passed over") << "<a x\n>y<a z>"
                                                                       << "<a"
                                                                       << ">" << true << 0 << false << " z";
        QTest::newRow("tail on a later line and no other head") << "<a x\n>y"
                                                                << "<a"
                                                                << ">" << true << 0 << false << "";
        QTest::newRow("toEOL false: the tail may be lines away") << "<a x\ny>z"
                                                                 << "<a"
                                                                 << ">" << false << 0 << false << " x\ny";
        // A CR LF tail that starts exactly at the line end still counts under toEOL, so the value
        // is "v".
        QTest::newRow("a tail that begins at the line end counts") << "k: v\r\nw"
                                                                   << "k: "
                                                                   << "\r\n"
                                                                   << true << 0 << false << "v";
        // A tail that lies only before the head closes nothing, even with toEOL false.
        QTest::newRow("tail only before the head") << "> <a x"
                                                   << "<a"
                                                   << ">" << false << 0 << false << "";
        QTest::newRow("empty span") << "<p>"
                                    << "<p"
                                    << ">" << false << 0 << false << "";
        // The tail matches regardless of case too: "</a>" closes at "</A>".
        QTest::newRow("tail ignores case") << "<a x</A>"
                                           << "<a"
                                           << "</a>" << false << 0 << false << " x";
        // Start 1 lies past the "<" at 0, so the first head is skipped and " 2" comes back; 9 is
        // past the 5-character text and gives nothing, and -4 acts as 0.
        QTest::newRow("start passes an earlier head") << "<a 1><a 2>"
                                                      << "<a"
                                                      << ">" << false << 1 << false << " 2";
        QTest::newRow("start beyond the text") << "<a 1>"
                                               << "<a"
                                               << ">" << false << 9 << false << "";
        QTest::newRow("negative start counts from 0") << "<a 1>"
                                                      << "<a"
                                                      << ">" << false << -4 << false << " 1";
        // An empty head matches nothing, whatever the tail.
        QTest::newRow("empty head finds nothing") << "abc"
                                                  << ""
                                                  << "c" << false << 0 << false << "";
        // With atLineStart, the "To: " inside "x To: a" is skipped and the one after the LF gives
        // "b".
        QTest::newRow("line start rule skips inline heads on the same line")
            << "x To: a\nTo: b"
            << "To: "
            << "" << true << 0 << true << "b";
    }
    void entreTetT() {
        QFETCH(QString, text);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        QFETCH(bool, toEOL);
        QFETCH(int, start);
        QFETCH(bool, atLineStart);
        QFETCH(QString, expected);
        QCOMPARE(EntreTetT(text, head, tail, toEOL, start, atLineStart), expected);
    }

    // Each span found is swapped for repl, head and tail included; removing a span can join the
    // text around it into a new span, which a later pass takes, as the rows below show.
    void remplTaT_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("toEOL");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("repl");
        QTest::addColumn<QString>("expected");

        // Heads match in any case and attributes lie in the inner text, so all five tags go and
        // "1234" is left.
        QTest::newRow("bare and attributed paragraph tags all go")
            << "<P class=a>1<p>2<p id=b>3<p>4<p class=a>"
            << "<p"
            << ">" << false << 0 << ""
            << "1234";
        QTest::newRow("each span gets the replacement") << "a<br>b<BR x>c"
                                                        << "<BR"
                                                        << ">" << false << 0 << "\n"
                                                        << "a\nb\nc";
        // Removing the inner "<span>" joins "<spa" and "n>" into a new "<span>" whose empty inner
        // text was already removed; that repeat ends the passes and the joined tag stays.
        QTest::newRow("a removal that joins a bare span tag leaves it") << "<spa<span>n>"
                                                                        << "<span"
                                                                        << ">" << false << 0 << ""
                                                                        << "<span>";
        // Here the joined tag is "<span x>", an inner text not met before, so it goes and only "y"
        // is left.
        QTest::newRow("a joined span with another inner text goes too") << "<spa<span>n x>y"
                                                                        << "<span"
                                                                        << ">" << false << 0 << ""
                                                                        << "y";
        // Once a repeated inner text is met, no later span goes either: "<span x>" also stays.
        QTest::newRow("the same inner text found again stops everything") << "<spa<span>n> <span x>"
                                                                          << "<span"
                                                                          << ">" << false << 0 << ""
                                                                          << "<span> <span x>";
        // " x" and " X" count as the same inner text, so the joined "<span X>" stays.
        QTest::newRow("inner texts differing in case count as the same") << "<spa<span x>n X>"
                                                                         << "<span"
                                                                         << ">" << false << 0 << ""
                                                                         << "<span X>";
        // The first "<p>" has an empty inner text, so every "<p>" goes, even the one that closes
        // the "<p " before it, leaving " x <p ".
        QTest::newRow("a span met earlier goes everywhere, also inside a later one")
            << "<p> x <p <p>"
            << "<p"
            << ">" << false << 0 << ""
            << " x <p ";
        // The span runs from the first head to the first tail after it, so the nested head goes
        // with it and "ab" is left.
        QTest::newRow("a span holding another head goes whole") << "a<p <p x>b"
                                                                << "<p"
                                                                << ">" << false << 0 << ""
                                                                << "ab";
        // The last "<p" has no ">" after it, so it stays as it is.
        QTest::newRow("head without tail stays") << "a<p>b<p c"
                                                 << "<p"
                                                 << ">" << false << 0 << ""
                                                 << "ab<p c";
        // With toEOL true the "<p" whose ">" is on the next line is not a span and stays; with
        // toEOL false both tags become "#".
        QTest::newRow("toEOL: a tag broken over two lines stays") << "<p\nclass=x>a<p>"
                                                                  << "<p"
                                                                  << ">" << true << 0 << "#"
                                                                  << "<p\nclass=x>a#";
        QTest::newRow("toEOL false: the broken tag goes") << "<p\nclass=x>a<p>"
                                                          << "<p"
                                                          << ">" << false << 0 << "#"
                                                          << "#a#";
        // Start 1 skips the span at 0 as a first match, yet its inner text " a" is also that of a
        // later span, so it goes as well and two spaces are left.
        QTest::newRow("start: identical spans before it go as well") << "<p a> <p b> <p a>"
                                                                     << "<p"
                                                                     << ">" << false << 1 << ""
                                                                     << "  ";
        // With no later twin, the span before start keeps its place and only "<p b>" goes.
        QTest::newRow("start: other spans before it stay") << "<p a> <p b>"
                                                           << "<p"
                                                           << ">" << false << 1 << ""
                                                           << "<p a> ";
        // An empty tail makes the span run to the end of the text, or with toEOL to the end of
        // each line, so each line keeps its LF.
        QTest::newRow("empty tail: the rest of the text") << "ab<p xyz\nw"
                                                          << "<p"
                                                          << "" << false << 0 << "#"
                                                          << "ab#";
        QTest::newRow("empty tail, toEOL: the rest of each line") << "a<p x\nb<p y"
                                                                  << "<p"
                                                                  << "" << true << 0 << "#"
                                                                  << "a#\nb#";
        // A replacement that is itself a span still lets the call end, and "<p>" comes back.
        QTest::newRow("replacement that is itself a span") << "<p>"
                                                           << "<p"
                                                           << ">" << false << 0 << "<p>"
                                                           << "<p>";
        // With toEOL false a span may cross lines, and the tail "</style>" matches "</STYLE>".
        QTest::newRow("whole elements across lines") << "a<style>\nx{}\n</STYLE>b"
                                                     << "<style"
                                                     << "</style>" << false << 0 << ""
                                                     << "ab";
        // An empty head leaves the text untouched.
        QTest::newRow("empty head: unchanged") << "a<p>"
                                               << ""
                                               << ">" << false << 0 << ""
                                               << "a<p>";
        QTest::newRow("no span at all") << "plain text"
                                        << "<p"
                                        << ">" << false << 0 << ""
                                        << "plain text";
        // Head and tail share letters and the replacement "b" can complete new spans, so the
        // result comes from several passes, not one.
        QTest::newRow("a later pass joins what an earlier one left") << "ababaabxbaabbaabxxbaabxbaabxbaa"
                                                                     << "ab"
                                                                     << "ba" << false << 0 << "b"
                                                                     << "bbbabxxbb";
        // Removing "<td>" joins "<td x>", and removing that joins "<td x>" again; the repeated
        // inner text stops the passes there.
        QTest::newRow("a removal joins the same span back") << "<t<t<td>d x>d x>"
                                                            << "<td"
                                                            << ">" << true << 0 << ""
                                                            << "<td x>";
    }
    void remplTaT() {
        QFETCH(QString, text);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        QFETCH(bool, toEOL);
        QFETCH(int, start);
        QFETCH(QString, repl);
        QFETCH(QString, expected);
        QCOMPARE(RemplTaT(text, head, tail, toEOL, start, repl), expected);
    }

    // The quick route must give what pass after pass gives, whatever the text: tags nested, joined by a
    // removal, broken over lines, in either case, without a tail, with the same inner text again.
    void sameAsPassAfterPass_data() {
        // Each row gives a head, a tail, the pieces random texts are built from and maxPieces,
        // which is handed to test::randomText with them.
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<int>("maxPieces");

        // Pieces split heads ("<sp" and "an"), mix cases and line ends, so random texts hold
        // broken, joined and nested tags.
        const QStringList tags{"<", "p", "P", "span", "<sp", "an", ">", " ", "x", "X", "\n", "\r\n", "a"};
        QTest::newRow("<p >") << "<p"
                              << ">" << tags << 14;
        QTest::newRow("<span >") << "<span"
                                 << ">" << tags << 14;
        QTest::newRow("<!-- >") << "<!--"
                                << ">" << QStringList{"<", "!", "-", "--", ">", "x", " ", "\n"} << 14;
        QTest::newRow("<head> </head>")
            << "<head>"
            << "</head>" << QStringList{"<", "head", ">", "</", "/", "h", "x", "\n", "HEAD"} << 14;
        // The head "aba" can overlap itself, as in "ababa", so two heads can share letters.
        QTest::newRow("overlapping heads") << "aba"
                                           << "c" << QStringList{"a", "b", "ab", "c", "x", "\n"} << 14;
        QTest::newRow("tail inside head letters") << "<ab"
                                                  << "b>" << QStringList{"<", "a", "b", ">", "x", "\n"} << 14;
        // Rows whose pieces build spans often get a larger maxPieces, so longer chains of joins
        // appear.
        QTest::newRow("head and tail of the same letters, long")
            << "ab"
            << "ba" << QStringList{"a", "b", "ab", "ba", "x"} << 60;
        QTest::newRow("nested and split cells, long")
            << "<td"
            << ">" << QStringList{"<td x>", "<td y>", "<td <td x>", "<td <td y>", "<t", "d x>", "c", "\n"}
            << 60;
        QTest::newRow("many different cells")
            << "<td"
            << ">" << QStringList{"<td", "<t", "d", ">", "1", "2", "3", " ", "\n"} << 40;
        QTest::newRow("rows of heads closed one by one")
            << "<p"
            << ">" << QStringList{"<p", "<p1>", "<p2>", "1>", "2>", "<p1", "x", "\n"} << 40;
        // Head and tail are the same two letters, and "A" checks that case is ignored for both.
        QTest::newRow("head and tail of the same letter") << "aa"
                                                          << "aa" << QStringList{"a", "A", "b", "\n"} << 30;
        QTest::newRow("tail inside the head") << "ab"
                                              << "b" << QStringList{"a", "b", "B", "x", "\n"} << 30;
        QTest::newRow("tail of several letters, CR LF")
            << "<meta"
            << "</meta>" << QStringList{"<meta", "</meta>", "</me", "ta>", "<MeTa", "x", "\r\n", "\r"} << 30;
        // Case folding as Qt does it: the long s folds to s, a surrogate pair as one letter, a lone
        // surrogate to itself.
        QTest::newRow("letters of other cases")
            << "<style"
            << ">" << QStringList{"<", "style", QStringLiteral(u"\u017Ftyle"), "STYLE", "<st", ">", "x", "\n"}
            << 20;
        // Pieces hold code points beyond the BMP as pairs and as lone halves of a pair, next to
        // "k" and "x", so case folding of inner texts meets both.
        QTest::newRow("surrogates in inner texts") << "<p"
                                                   << ">"
                                                   << QStringList{"<p",
                                                                  ">",
                                                                  fromUcs4(U'\U00010400'),
                                                                  fromUcs4(U'\U00010428'),
                                                                  QString(QChar(0xD801)),
                                                                  QString(QChar(0xDC28)),
                                                                  QStringLiteral(u"\u212A"),
                                                                  "k",
                                                                  "x"}
                                                   << 20;
    }
    void sameAsPassAfterPass() {
        QFETCH(QString, head);
        QFETCH(QString, tail);
        QFETCH(QStringList, pieces);
        QFETCH(int, maxPieces);
        // Replacements range from empty to line ends, a non-ASCII run and letters that also occur
        // in heads and tails.
        const QStringList repls{"", "\n", "\n\n", QStringLiteral("\u2014\u2014\n"), "b", "x>", "a", "ba"};
        // The fixed seed makes the 1000 texts the same on every run, so any failure repeats.
        QRandomGenerator rng(20260);
        for (int i = 0; i < 1000; ++i) {
            const QString text = test::randomText(rng, pieces, maxPieces);
            const QString repl = repls[int(rng.bounded(int(repls.size())))];
            // A replacement holding the head's first character, in any case, could build new
            // heads; such draws are skipped, and replacementThatBuildsHeadsEnds checks only that
            // such calls return.
            if (repl.contains(head.left(1), Qt::CaseInsensitive)) continue;
            for (bool toEOL : {false, true}) {
                // RemplTaT is compared from start 0 only; EntreTetT below gets random starts.
                const QString expected = plain::remplTaT(text, head, tail, toEOL, 0, repl);
                const QString got = RemplTaT(text, head, tail, toEOL, 0, repl);
                // QFAIL with the text and both results puts the failing input in the log, which
                // QCOMPARE on long strings would not show in full.
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("text '%1' repl '%2' toEOL %3: got '%4', expected '%5'")
                                         .arg(text, repl)
                                         .arg(toEOL)
                                         .arg(got, expected)));
                for (bool atLineStart : {false, true}) {
                    // bounded gives 0 to size+1, so starts at the end of the text and one past it
                    // are compared too.
                    const int start = int(rng.bounded(int(text.size()) + 2));
                    QCOMPARE(EntreTetT(text, head, tail, toEOL, start, atLineStart),
                             plain::entreTetT(text, head, tail, toEOL, start, atLineStart));
                }
            }
        }
    }

    // Each of these took seconds when every pass went over the whole text: now well under a second (in
    // the sanitized debug build too), and the same result as pass after pass on a smaller text.
    void passesInLinearTime_data() {
        // Shape is stored as int because a QTest column needs a type known to the meta-type
        // system; the slot casts it back.
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("toEOL");
        QTest::addColumn<QString>("repl");
        QTest::addColumn<int>("count");
        QTest::newRow("broken tags, then whole ones, all different")
            << int(Shape::BrokenThenWhole) << true << "\n\n"
            << 5000;
        QTest::newRow("a row of heads closed one by one") << int(Shape::RowOfHeads) << false << "" << 4000;
        QTest::newRow("same inner text, other outer text")
            << int(Shape::SameInnerOtherOuter) << false << "" << 5000;
        QTest::newRow("groups of nested heads, all different") << int(Shape::DeepGroups) << false << "\n\n"
                                                               << 5000;
    }
    void passesInLinearTime() {
        QFETCH(int, shape);
        QFETCH(bool, toEOL);
        QFETCH(QString, repl);
        QFETCH(int, count);
        const QString head = QStringLiteral("<p");
        const QString tail = QStringLiteral(">");

        // The plain routine is compared only on 150 pieces, where its passes stay short; the full
        // text is checked for time and for shrinking only.
        const QString small = shapeText(Shape(shape), 150);
        QCOMPARE(RemplTaT(small, head, tail, toEOL, 0, repl),
                 plain::remplTaT(small, head, tail, toEOL, 0, repl));

        const QString text = shapeText(Shape(shape), count);
        QElapsedTimer timer;
        timer.start();
        const QString out = RemplTaT(text, head, tail, toEOL, 0, repl);
        // The failure message gives the elapsed milliseconds.
        QVERIFY2(timer.elapsed() < kPlafondMs, qPrintable(QString::number(timer.elapsed())));
        // A loose check on the result: with every shape here the removal must shorten the text.
        QVERIFY(out.size() < text.size());
    }

    // A replacement holding the head's first character could rebuild spans pass after pass; the call
    // must still return.
    void replacementThatBuildsHeadsEnds() {
        // The head is a bare "<" and the replacement "<<>" holds two heads and a tail, so each
        // replacement can form new spans; the test asks only for a non-null result.
        const QString text = QStringLiteral("<a><b><a x><b y>");
        const QString out =
            RemplTaT(text, QStringLiteral("<"), QStringLiteral(">"), false, 0, QStringLiteral("<<>"));
        QVERIFY(!out.isNull());
        QCOMPARE(RemplTaT(QStringLiteral("<p>"), QStringLiteral("<p"), QStringLiteral(">"), false, 0,
                          QStringLiteral("<p>")),
                 QStringLiteral("<p>"));
    }

    // Thousands of different tags: the removal must not go back over the text once per tag.
    void manyDifferentTagsInLinearTime() {
        // 20000 tags, each with its own class and so its own inner text, so no repeat stops the
        // passes early.
        QString text;
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("<td class=c%1>cell %1</td>").arg(i);
        QElapsedTimer timer;
        timer.start();
        const QString out = RemplTaT(text, QStringLiteral("<td"), QStringLiteral(">"), false, 0, QString());
        QVERIFY2(timer.elapsed() < kPlafondMs, qPrintable(QString::number(timer.elapsed())));
        // "</td>" stays because the head "<td" cannot match "</td", so each cell text is followed
        // by its closing tag.
        QVERIFY(out.startsWith(QStringLiteral("cell 0</td>cell 1</td>")));
        QVERIFY(!out.contains(QStringLiteral("<td")));
    }

    // Malformed tags, once or all along, must not send the removal back over the text per tag either.
    void nestedTagsInLinearTime_data() {
        QTest::addColumn<QString>("text");
        // once starts with one nested "<td <td x>" and then 20000 plain tags; everywhere puts a
        // dangling "<td " before each tag.
        QString once = QStringLiteral("<td <td x>");
        QString everywhere;
        for (int i = 0; i < 20000; ++i) {
            once += QStringLiteral("<td class=c%1>cell</td>").arg(i);
            everywhere += QStringLiteral("<td <td class=c%1>cell</td>").arg(i);
        }
        QTest::newRow("one nested tag first") << once;
        QTest::newRow("every tag nested") << everywhere;
    }
    void nestedTagsInLinearTime() {
        QFETCH(QString, text);
        QElapsedTimer timer;
        timer.start();
        const QString out = RemplTaT(text, QStringLiteral("<td"), QStringLiteral(">"), false, 0, QString());
        QVERIFY2(timer.elapsed() < kPlafondMs, qPrintable(QString::number(timer.elapsed())));
        // A nested head goes with its span, as in the "a<p <p x>b" row, so in both texts only cell
        // texts and "</td>" remain.
        QVERIFY(out.startsWith(QStringLiteral("cell</td>cell</td>")));
        QVERIFY(!out.contains(QStringLiteral("<td")));
    }

    // The routine answers true when any character of the text is one of its listed characters;
    // rows cover empty and ASCII text, listed letters and signs, and near letters that are not
    // listed.
    void yaCaractAccent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("plain ASCII") << "Hello, world! 1 < 2" << false;
        QTest::newRow("small e acute") << QStringLiteral("caf\u00E9") << true;
        QTest::newRow("capital E acute") << QStringLiteral("\u00C9t\u00E9") << true;
        QTest::newRow("capital Y diaeresis") << QStringLiteral("\u0178") << true;
        QTest::newRow("oe ligature") << QStringLiteral("c\u0153ur") << true;
        QTest::newRow("no-break space") << QStringLiteral("a\u00A0b") << true;
        QTest::newRow("ellipsis") << QStringLiteral("wait\u2026") << true;
        QTest::newRow("euro sign") << QStringLiteral("5 \u20AC") << true;
        QTest::newRow("section sign") << QStringLiteral("\u00A7 2") << true;
        QTest::newRow("greater or equal") << QStringLiteral("\u2265") << true;
        QTest::newRow("o stroke is not listed") << QStringLiteral("\u00F8") << false;
        QTest::newRow("sharp s is not listed") << QStringLiteral("\u00DF") << false;
        QTest::newRow("o double acute is not listed") << QStringLiteral("\u0150") << false;
        // A code point outside the BMP is two UTF-16 units, neither of them listed, so the answer
        // is false.
        QTest::newRow("character outside the BMP") << QStringLiteral("\U0001F600") << false;
    }
    void yaCaractAccent() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(decode::YaCaractAccent(text), expected);
    }

    // Checks every listed character on its own, put after "ab" so it is never the first character
    // of the text.
    void yaCaractAccentKnowsAll67() {
        const QString list =
            QStringLiteral(u"àáâäãåéèêëîïíìôöõóòùúûüÿÀÁÂÄÃÅÉÈÊËÎÏÍÌÔÖÒÓÕÙÚÛÜŸÇçÑñÆæŒœ§£°÷±≠≥≤"
                           u"\u00A0\u2026\u20AC");
        // The size check guards the literal itself: 67 characters, all in the BMP, so one QChar
        // each.
        QCOMPARE(list.size(), 67);
        for (QChar c : list)
            QVERIFY2(decode::YaCaractAccent(QStringLiteral("ab") + c), qPrintable(QString(c)));
    }
};

QM_TEST_MAIN(TestMarkedSpans)
#include "tst_markedspans.moc"
