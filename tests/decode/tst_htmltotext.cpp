/*
 * Checks NettoieHtml, which turns an HTML or plain message body into text by removing some tags
 * and replacing others with line ends or a rule line. Fixed cases pin its output in the HTML mode
 * and in the plain mode chosen by brTag. A reference cleaner in namespace plain, built from the
 * same ordered steps done with Qt's replace, must then match it on seeded random text in all four
 * modes. spanOnOneLine makes a tag removal accept a tail only up to the end of the line. Time
 * ceilings on malformed and deeply nested input catch a walk that never ends.
 */
#include "support/TestSupport.h"

#include "decode/HtmlToText.h"

#include <QRandomGenerator>

using namespace qm;
using decode::NettoieHtml;

namespace {
// Thirty em dashes and a line end: what each blockquote tag becomes, whether it opens or closes.
const QString kRule = QString(30, QChar(0x2014)) + QLatin1Char('\n');

// The cleaner written plainly: its list of replacements and tag removals, each applied to the whole text
// with Qt's own case-insensitive replace-all, a tag removal pass after pass. What the real one must give
// on any input.
namespace plain {

// Returns the text between the first head and a tail after it, ignoring case. Without toEOL the
// limit is the end of the text, so the first tail after the first head is taken. With toEOL the
// tail must come no later than the first CR or LF after the head, or the search moves to the next
// head past that line end. No head, or no tail after the head being tried, returns empty, just
// like an element with nothing inside.
QString entreTetT(const QString& text, const QString& head, const QString& tail, bool toEOL) {
    qsizetype p = text.indexOf(head, 0, Qt::CaseInsensitive);
    while (p >= 0) {
        const qsizetype v = p + head.size();
        qsizetype limit = text.size();
        if (toEOL) {
            const qsizetype cr = text.indexOf(u'\r', v);
            const qsizetype lf = text.indexOf(u'\n', v);
            if (cr >= 0) limit = cr;
            if (lf >= 0 && lf < limit) limit = lf;
        }
        const qsizetype t = text.indexOf(tail, v, Qt::CaseInsensitive);
        if (t < 0) return QString();
        if (t <= limit) return text.mid(v, t - v);
        // Example: with head "<span", tail ">" and toEOL on "<span\nx>a<span>b", v is 5 and the
        // line end at 5 is the limit. The tail at 7 lies past it, so the search resumes at 6 and
        // finds the head at 9, and the tail at 14 gives empty content.
        p = text.indexOf(head, limit + 1, Qt::CaseInsensitive);
    }
    return QString();
}

// Removes head-to-tail elements pass by pass. Each pass replaces every copy of head+found+tail, in
// any case, and then searches again. It stops once the next content equals the last one, ignoring
// case.
QString remplTaT(const QString& text, const QString& head, const QString& tail, bool toEOL,
                 const QString& repl) {
    QString t = text;
    QString found = entreTetT(t, head, tail, toEOL);
    // Example with "<p" and ">" on "<p a><p b>x": " a" goes, then " b". Then empty content is
    // found and "<p>" is replaced, of which there is none. Empty is found again, and "\n\n\n\nx"
    // is returned.
    for (;;) {
        t.replace(head + found + tail, repl, Qt::CaseInsensitive);
        const QString next = entreTetT(t, head, tail, toEOL);
        if (QString::compare(next, found, Qt::CaseInsensitive) == 0) return t;
        found = next;
    }
}

QString nettoieHtml(const QString& text, bool spanOnOneLine, bool brTag) {
    struct Step {
        const char* head;
        const char* tail; // nullptr: a replace-all
        const char* repl; // "R": the rule line
    };
    // Order matters: "</br>" goes before any "<br" form, and a whole "<head>" element goes before
    // the meta and title steps. Heads with a tail match as prefixes, so "<p" also takes "<pre" and
    // "<param".
    static const Step steps[] = {
        {"</br>", nullptr, ""},
        {"<br/>", nullptr, "\n"},
        {"<br />", nullptr, "\n"},
        {"<B>", nullptr, ""},
        {"</B>", nullptr, ""},
        {"<u>", nullptr, ""},
        {"</u>", nullptr, ""},
        {"<i>", nullptr, ""},
        {"</i>", nullptr, ""},
        {"<s>", nullptr, ""},
        {"</s>", nullptr, ""},
        {"<strong>", nullptr, ""},
        {"</strong>", nullptr, ""},
        {"<l>", nullptr, ""},
        {"</l>", nullptr, ""},
        {"<em>", nullptr, ""},
        {"</em>", nullptr, ""},
        {"<center>", nullptr, ""},
        {"</center>", nullptr, "\n"},
        {"<head>", "</head>", ""},
        {"<style", "</style>", ""},
        {"<meta", "</meta>", ""},
        {"<title", ">", ""},
        {"</title>", nullptr, "\n"},
        {"<body", ">", ""},
        {"</body>", nullptr, ""},
        {"<tbody", ">", ""},
        {"</tbody>", nullptr, ""},
        {"<!DOC", ">", ""},
        {"<!--", ">", ""},
        {"<html", ">", ""},
        {"</html>", nullptr, "\n"},
        {"<img", ">", ""},
        {"</img>", nullptr, ""},
        {"<font", ">", ""},
        {"</font>", nullptr, ""},
        {"{font", "}", ""},
        {"{/font}", nullptr, ""},
        {"<span", ">", ""},
        {"</span>", nullptr, ""},
        {"<div", ">", "\n"},
        {"</div>", nullptr, "\n"},
        {"<BR", ">", "\n"},
        {"<p", ">", "\n\n"},
        {"</p>", nullptr, "\n\n"},
        {"<o:p", ">", "\n\n"},
        {"</o:p>", nullptr, "\n\n"},
        {"<table", ">", ""},
        {"</table>", nullptr, ""},
        {"<tr", ">", ""},
        {"</tr>", nullptr, "\n"},
        {"<td", ">", ""},
        {"</td>", nullptr, ""},
        {"<BLOCKQUOTE", ">", "R"},
        {"</BLOCKQUOTE>", nullptr, "R"},
        {"<form", ">", ""},
        {"</form>", nullptr, ""},
        {"<input", ">", ""},
        {"</input>", nullptr, ""},
        {"<select", ">", ""},
        {"</select>", nullptr, ""},
        {"<option", ">", ""},
        {"</option>", nullptr, ""},
    };
    QString t = text;
    // The plain mode runs only the first 11 steps, the line breaks and inline formatting from
    // "</br>" to "</s>". It then turns any remaining "<BR>" into a line end, and every other tag
    // stays.
    const int count = brTag ? 11 : int(std::size(steps));
    for (int i = 0; i < count; ++i) {
        const QString head = QString::fromLatin1(steps[i].head);
        const QString repl = qstrcmp(steps[i].repl, "R") == 0 ? kRule : QString::fromLatin1(steps[i].repl);
        // A step with a tail removes a head-to-tail element through remplTaT; a step without one
        // replaces the literal tag everywhere, in any case.
        if (steps[i].tail)
            t = remplTaT(t, head, QString::fromLatin1(steps[i].tail), spanOnOneLine, repl);
        else
            t.replace(head, repl, Qt::CaseInsensitive);
    }
    if (brTag) t.replace(QStringLiteral("<BR>"), QStringLiteral("\n"), Qt::CaseInsensitive);
    return t;
}

} // namespace plain

} // namespace

class TestHtmlToText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void htmlBody_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        QTest::newRow("bold tags in either case go, their text stays") << "<B>bold</B> and <b>more</b>"
                                                                       << "bold and more";
        // The "<p" step turns "<p>" into two line ends before "</p>" gets the same, so the meeting
        // "</p><p>" gives four.
        QTest::newRow("two paragraphs: 2, 4 and 2 line ends") << "<p>one</p><p>two</p>"
                                                              << "\n\none\n\n\n\ntwo\n\n";
        QTest::newRow("block quote between two rule lines") << "a<blockquote type=cite>q</BLOCKQUOTE>b"
                                                            << "a" + kRule + "q" + kRule + "b";
        // The meta step needs "</meta>" as its tail; with none in the text there is nothing
        // between head and tail, and nothing is removed.
        QTest::newRow("meta without a closing tag stays") << "<meta charset=utf-8>Hello"
                                                          << "<meta charset=utf-8>Hello";
        QTest::newRow("meta inside the head goes with it")
            << "<head><meta charset=utf-8><title>T</title></head>Hello"
            << "Hello";
        QTest::newRow("meta with a closing tag goes") << "a<meta x>b</meta>c"
                                                      << "ac";
        // The attributes stop "<head>" from matching, so style and meta go through their own
        // steps. The title leaves its text and a line end, and the link tag and "</head>" stay.
        QTest::newRow("head with attributes: only its known parts go")
            << "<head lang=fr><style>p{}</style><title>T</title><meta a></meta><link x></head>B"
            << "<head lang=fr>T\n<link x></head>B";
        // The "<!--" step ends at the first ">", so a ">" inside the comment cuts the removal
        // short.
        QTest::newRow("comment holding > loses only what comes before it") << "<!-- a > b -->x"
                                                                           << " b -->x";
        QTest::newRow("preformatted text opens like a paragraph, its end stays") << "<pre>code</pre>"
                                                                                 << "\n\ncode</pre>";
        // Both tags are cut by prefix: "<param ...>" goes through the "<p" step and leaves two
        // line ends, and "<track ...>" goes through "<tr" and leaves nothing.
        QTest::newRow("tags whose name begins with p or tr") << "<param name=a><track src=b>x"
                                                             << "\n\nx";
        QTest::newRow("entities stay") << "a&nbsp;b &amp; c&#233;"
                                       << "a&nbsp;b &amp; c&#233;";
        QTest::newRow("text without tags stays") << "Just text, 3 > 2 and 1 < 2."
                                                 << "Just text, 3 > 2 and 1 < 2.";
        // Bold opens only as the exact "<B>", so "<b class=x>" stays, while the exact "</b>" goes.
        QTest::newRow("unknown tags stay; closing bold goes")
            << "<a href=x>l</a><h1>H</h1><ul><li>i</li></ul><hr><th>t</th><script>s</script><b class=x>y</b>"
            << "<a href=x>l</a><h1>H</h1><ul><li>i</li></ul><hr><th>t</th><script>s</script><b class=x>y";
        QTest::newRow("division in capitals") << "<DIV class=a>x</DIV>"
                                              << "\nx\n";
        QTest::newRow("font tags of both kinds") << "{font x}a{/font} <font color=red>b</font>"
                                                 << "a b";
        QTest::newRow("table: rows end lines, cells run on")
            << "<table border=1><tbody><tr><td>a</td><td>b</td></tr></tbody></table>"
            << "ab\n";
        QTest::newRow("title ends a line") << "<title>Subject</title>Body"
                                           << "Subject\nBody";
        QTest::newRow("centre ends a line") << "<center>c</center>d"
                                            << "c\nd";
        QTest::newRow("forms and their fields")
            << "<form a><input b></input><select c><option d>o</option></select></form>"
            << "o";
        // "</br>" vanishes while the other forms become line ends. "<br>" and "<br class=x>" go
        // through the "<BR" prefix step.
        QTest::newRow("line breaks of every form") << "a<br>b<BR/>c<br />d<br class=x>e</br>f"
                                                   << "a\nb\nc\nd\nef";
        // Removing the inner "<span>" joins "<spa" and "n>" into a new "<span>". The next search
        // finds the same empty content again, so remplTaT stops and the joined tag stays.
        QTest::newRow("a tag joined by a removal stays") << "<spa<span>n>x"
                                                         << "<span>x";
        // The three leading line ends come from the div and the first paragraph; the doctype,
        // html, head, body, image and comment tags leave nothing, and entities pass through.
        QTest::newRow("whole message")
            << "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>News</title>"
               "<style>p{color:red}</style></head><body style=\"margin:0\"><div class=\"x\"><p>Hello "
               "<b>World</b>,</p><p>Price: 5&nbsp;&euro;</p></div><img src=\"cid:1\"><br><!-- tracking -->Bye"
               "</body></html>"
            << "\n\n\nHello World,\n\n\n\nPrice: 5&nbsp;&euro;\n\n\n\nBye\n";
    }
    void htmlBody() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        // Both flags off: the HTML mode, with tag removals reaching across lines.
        QCOMPARE(NettoieHtml(html, false, false), expected);
    }

    void plainBody_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("line breaks") << "a<BR>b<br>c<br/>d<br />e</br>f"
                                     << "a\nb\nc\nd\nef";
        QTest::newRow("inline formatting goes") << "<i>italic</i> <U>u</U> <s>s</s> <b>b</B>"
                                                << "italic u s b";
        QTest::newRow("other tags stay") << "<strong>g</strong><p>h</p><span x>i</span><br class=y>"
                                         << "<strong>g</strong><p>h</p><span x>i</span><br class=y>";
        QTest::newRow("plain text stays") << "Hi,\nsee you.\n"
                                          << "Hi,\nsee you.\n";
    }
    void plainBody() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // No step of the plain mode has a tail, so spanOnOneLine cannot change the result; both
        // calls must agree.
        QCOMPARE(NettoieHtml(text, false, true), expected);
        QCOMPARE(NettoieHtml(text, true, true), expected);
    }

    // With spanOnOneLine a tag broken over two lines stays; without, it goes.
    void tagBrokenOverLines() {
        // With spanOnOneLine the ">" of "<span\n" and of "<div\n" lies past the line end, so both
        // stay while "<span>" goes. Without it both broken tags go, and the div leaves a line end.
        const QString html = QStringLiteral("<span\nstyle=x>a<span>b<div\nid=1>c");
        QCOMPARE(NettoieHtml(html, true, false), QStringLiteral("<span\nstyle=x>ab<div\nid=1>c"));
        QCOMPARE(NettoieHtml(html, false, false), QStringLiteral("ab\nc"));
    }

    // Malformed input of any shape gives some text back, quickly.
    void malformedInput() {
        // Each input stacks heads without tails, heads that a removal joins, or nested elements,
        // the shapes that make pass-by-pass removal repeat.
        const QStringList bad{QString(5000, QLatin1Char('<')),
                              QStringLiteral("<p").repeated(3000) + QLatin1Char('>'),
                              QStringLiteral("<spa<span>n>").repeated(500),
                              QStringLiteral("<head><head></head>").repeated(300),
                              QStringLiteral("<!--<!--<!-->>").repeated(300),
                              QStringLiteral("{font{font}}").repeated(300),
                              QStringLiteral("<p <p x>").repeated(400) + QStringLiteral("<p y>")};
        QElapsedTimer timer;
        timer.start();
        for (const QString& s : bad)
            QVERIFY(NettoieHtml(s, false, false).size() <= 3 * s.size());
        // A ceiling for a walk that does not end in practice, not a measure of speed.
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
    }

    // On any text, in every mode, the same result as the rules applied one after the other: tags nested,
    // broken over lines, split by another tag that a removal joins back, in either case.
    void sameAsRuleByRule_data() {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<int>("maxPieces");
        // Each group gathers the heads, tails, line ends and fragments of related steps, so the
        // random texts built from them hold nested, split and broken tags.
        QTest::newRow("paragraphs and cells")
            << QStringList{"<p", "<P", ">",  "<td",  "<t",   "d",     "<tr", "r",
                           " ",  "x",  "\n", "\r\n", "</p>", "</td>", "<p>"}
            << 24;
        QTest::newRow("line breaks and inline tags")
            << QStringList{"<br>", "<BR", "<br", "/>", " />", "</br>", "<b>", "</B>",
                           "<i>",  "<u>", "<s>", "<",  ">",   "/",     "x",   "\n"}
            << 24;
        QTest::newRow("whole elements and comments")
            << QStringList{"<head>",  "</head>", "<style",   "</style>", "<meta",
                           "</meta>", "<title",  "</title>", "<!--",     "-->",
                           "<",       ">",       "x",        "\n",       "<HEAD>"}
            << 24;
        QTest::newRow("tags split by tags") << QStringList{"<spa",  "<span", "n",  ">", "<di", "<div", "v",
                                                           "{font", "{fo",   "nt", "}", "x",   "\n"}
                                            << 24;
        QTest::newRow("quotes, forms and the rest")
            << QStringList{"<blockquote", "</BLOCKQUOTE>", "<form",  "<input", "<select",
                           "<option",     "<o:p",          "</o:p>", "<img",   "<table",
                           "<tbody",      "<html",         "<body",  ">",      "x",
                           "\r"}
            << 24;
    }
    void sameAsRuleByRule() {
        QFETCH(QStringList, pieces);
        QFETCH(int, maxPieces);
        // A fixed seed makes every run draw the same 600 texts, so a failure can be repeated.
        QRandomGenerator rng(733);
        for (int i = 0; i < 600; ++i) {
            const QString text = test::randomText(rng, pieces, maxPieces);
            for (bool spanOnOneLine : {false, true}) {
                for (bool brTag : {false, true}) {
                    // The reference result comes first; on a mismatch the message gives the text,
                    // both flags and both results.
                    const QString expected = plain::nettoieHtml(text, spanOnOneLine, brTag);
                    const QString got = NettoieHtml(text, spanOnOneLine, brTag);
                    if (got != expected)
                        QFAIL(qPrintable(QStringLiteral("'%1' (%2, %3): got '%4', expected '%5'")
                                             .arg(text)
                                             .arg(spanOnOneLine)
                                             .arg(brTag)
                                             .arg(got, expected)));
                }
            }
        }
    }

    // Heads nested in one another used to cost a substring and its folding each: seconds for tens of
    // kilobytes of them. Now well under a second in every mode (the plain-text one leaves them), and the
    // same as rule by rule.
    void nestedHeadsInLinearTime_data() {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("spanOnOneLine");
        QTest::addColumn<bool>("brTag");
        for (bool spanOnOneLine : {false, true}) {
            for (bool brTag : {false, true}) {
                // Eight rows: each of the two pieces in each of the four modes.
                QTest::addRow("<p, %d %d", spanOnOneLine, brTag) << "<p" << 30000 << spanOnOneLine << brTag;
                QTest::addRow("<td , %d %d", spanOnOneLine, brTag)
                    << "<td " << 12800 << spanOnOneLine << brTag;
            }
        }
    }
    void nestedHeadsInLinearTime() {
        QFETCH(QString, piece);
        QFETCH(int, count);
        QFETCH(bool, spanOnOneLine);
        QFETCH(bool, brTag);
        // The reference, a pass per head, is compared only on 200 pieces; the long text gets the
        // timing and the expected result.
        const QString small = piece.repeated(200) + QLatin1Char('>');
        QCOMPARE(NettoieHtml(small, spanOnOneLine, brTag), plain::nettoieHtml(small, spanOnOneLine, brTag));

        const QString text = piece.repeated(count) + QLatin1Char('>');
        QElapsedTimer timer;
        timer.start();
        const QString out = NettoieHtml(text, spanOnOneLine, brTag);
        // A pass per head takes minutes on this text: only such a walk meets this ceiling, which says
        // nothing of speed (bench_decode measures it).
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
        // In plain mode neither "<p" nor "<td" is a step, so the text comes back unchanged.
        // Otherwise everything from the first head to the final ">" is one element: for "<p" it
        // becomes two line ends, and for "<td " it becomes nothing.
        QCOMPARE(out, brTag ? text : QString(piece == QLatin1String("<p") ? "\n\n" : ""));
    }
};

QM_TEST_MAIN(TestHtmlToText)
#include "tst_htmltotext.moc"
