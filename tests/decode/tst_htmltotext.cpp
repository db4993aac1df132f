#include "support/TestSupport.h"

#include "decode/HtmlToText.h"

using namespace qm;
using decode::NettoieHtml;

namespace {
const QString kRule = QString(30, QChar(0x2014)) + QLatin1Char('\n');
}

class TestHtmlToText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void htmlBody_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        QTest::newRow("bold tags in either case go, their text stays") << "<B>bold</B> and <b>more</b>"
                                                                       << "bold and more";
        QTest::newRow("two paragraphs: 2, 4 and 2 line ends") << "<p>one</p><p>two</p>"
                                                              << "\n\none\n\n\n\ntwo\n\n";
        QTest::newRow("block quote between two rule lines") << "a<blockquote type=cite>q</BLOCKQUOTE>b"
                                                            << "a" + kRule + "q" + kRule + "b";
        QTest::newRow("meta without a closing tag stays") << "<meta charset=utf-8>Hello"
                                                          << "<meta charset=utf-8>Hello";
        QTest::newRow("meta inside the head goes with it")
            << "<head><meta charset=utf-8><title>T</title></head>Hello"
            << "Hello";
        QTest::newRow("meta with a closing tag goes") << "a<meta x>b</meta>c"
                                                      << "ac";
        QTest::newRow("head with attributes: only its known parts go")
            << "<head lang=fr><style>p{}</style><title>T</title><meta a></meta><link x></head>B"
            << "<head lang=fr>T\n<link x></head>B";
        QTest::newRow("comment holding > loses only what comes before it") << "<!-- a > b -->x"
                                                                           << " b -->x";
        QTest::newRow("preformatted text opens like a paragraph, its end stays") << "<pre>code</pre>"
                                                                                 << "\n\ncode</pre>";
        QTest::newRow("tags whose name begins with p or tr") << "<param name=a><track src=b>x"
                                                             << "\n\nx";
        QTest::newRow("entities stay") << "a&nbsp;b &amp; c&#233;"
                                       << "a&nbsp;b &amp; c&#233;";
        QTest::newRow("text without tags stays") << "Just text, 3 > 2 and 1 < 2."
                                                 << "Just text, 3 > 2 and 1 < 2.";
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
        QTest::newRow("line breaks of every form") << "a<br>b<BR/>c<br />d<br class=x>e</br>f"
                                                   << "a\nb\nc\nd\nef";
        QTest::newRow("a tag joined by a removal stays") << "<spa<span>n>x"
                                                         << "<span>x";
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
        QCOMPARE(NettoieHtml(text, false, true), expected);
        QCOMPARE(NettoieHtml(text, true, true), expected);
    }

    // With spanOnOneLine a tag broken over two lines stays; without, it goes.
    void tagBrokenOverLines() {
        const QString html = QStringLiteral("<span\nstyle=x>a<span>b<div\nid=1>c");
        QCOMPARE(NettoieHtml(html, true, false), QStringLiteral("<span\nstyle=x>ab<div\nid=1>c"));
        QCOMPARE(NettoieHtml(html, false, false), QStringLiteral("ab\nc"));
    }

    // Malformed input of any shape gives some text back, quickly.
    void malformedInput() {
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
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }
};

QM_TEST_MAIN(TestHtmlToText)
#include "tst_htmltotext.moc"
