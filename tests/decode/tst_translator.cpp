#include "support/TestSupport.h"

#include "decode/Translator.h"
#include "platform/Dialogs.h"
#include "platform/Fond.h"

#include <QRandomGenerator>

using namespace qm;
using decode::CodeTable;
using decode::DecodeTexte;
using decode::NettoieIso;
using decode::ReferencesAlphanum;
namespace Dialogs = platform::Dialogs;

namespace {

struct Row {
    const char16_t* chtml;
    const char16_t* thtml;
    const char16_t* mime;
    const char16_t* ascii;
};

// The eight fixed rows, then rows chosen to show the order rules, and the copies of rows 0 to 2.
const Row kRows[] = {
    {u"&equals;", u"&#61;", u"=3D", u"="},
    {u"&amp;", u"&#38;", u"=26", u"&"},
    {u"&semi;", u"&#59;", u"=3B", u";"},
    {u"&Tab;", u"&#9;", u"=09", u"\t"},
    {u"&NewLine;", u"&#10;", u"=0A", u"\n"},
    {u"", u"&#13;", u"=0D", u"\r"},
    {u"", u"&#27;", u"=1B", u"\x1B"},
    {u"&quot;", u"&#34;", u"=22", u"\""},
    {u"&num;", u"&#35;", u"=23", u"#"},        // 8: decoded before "<", so it can complete a code of it
    {u"&lt;", u"&#60;", u"=3C", u"<"},         // 9
    {u"", u"&#65;", u"=41", u"A"},             // 10: no entity of its own
    {u"&eacute;", u"&#233;", u"=C3=A9", u"é"}, // 11
    {u"&Eacute;", u"&#201;", u"=C3=89", u"É"}, // 12
    {u"&euro;", u"&#x20AC;", u"", u"€"},       // 13: no quoted-printable code
    {u"&shy;", u"&#173;", u"=C2=AD", u""},     // 14: no character: its codes are deleted
    {u"", u"&#248;", u"=C3=B8", u"ø"},         // 15: no first entity
};

CodeTable fixture(bool withCopies = true) {
    CodeTable t;
    for (const Row& r : kRows) {
        t.Chtml << QString::fromUtf16(r.chtml);
        t.Thtml << QString::fromUtf16(r.thtml);
        t.Mime << QString::fromUtf16(r.mime);
        t.Ascii << QString::fromUtf16(r.ascii);
    }
    for (int r = 0; withCopies && r < 3; ++r) {
        t.Chtml << t.Chtml[r];
        t.Thtml << t.Thtml[r];
        t.Mime << t.Mime[r];
        t.Ascii << t.Ascii[r];
    }
    return t;
}

// Decoding written plainly: one replace-all per code and per row, in order; quoted-printable codes
// and numeric references ignore case, named entities do not.
QString decodedRowByRow(const CodeTable& t, QString text, int mode) {
    const auto step = [&](const QString& code, const QString& character, bool ignoreCase) {
        if (!code.isEmpty())
            text.replace(code, character, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    };
    for (qsizetype r = 3; r < t.rowCount(); ++r) {
        if (mode != decode::kHtmlVersCar) step(t.Mime[r], t.Ascii[r], true);
        if (mode != decode::kQpVersCar) {
            step(t.Thtml[r], t.Ascii[r], t.Thtml[r].startsWith(QLatin1String("&#")));
            step(t.Chtml[r], t.Ascii[r], t.Chtml[r].startsWith(QLatin1String("&#")));
        }
    }
    return text;
}

// Encoding written plainly: at each place, the code of the first row, up to the last but three, whose
// character stands there and that has a code for the mode.
QString encodedCharByChar(const CodeTable& t, const QString& text, int mode) {
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype r = 0;
        QString code;
        for (; r <= t.rowCount() - 4; ++r) {
            if (t.Ascii[r].isEmpty() || !QStringView(text).sliced(i).startsWith(t.Ascii[r])) continue;
            code = mode == decode::kCarVersHtml && !t.Chtml[r].isEmpty() ? t.Chtml[r] : t.Mime[r];
            if (!code.isEmpty()) break;
        }
        if (code.isEmpty()) {
            out += text[i++];
        } else {
            out += code;
            i += t.Ascii[r].size();
        }
    }
    return out;
}

CodeTable installedTable() {
    const CodeTable t = decode::CreerTabCodes();
    Dialogs::takeRecords();
    return t;
}

// Every step-th row of the installed table with its fixed rows and the copies of = & ; at the end:
// small enough to decode row by row many times, with real codes of every kind.
CodeTable sampleOf(const CodeTable& full, qsizetype step) {
    CodeTable t;
    const auto take = [&](qsizetype r) {
        t.Chtml << full.Chtml[r];
        t.Thtml << full.Thtml[r];
        t.Mime << full.Mime[r];
        t.Ascii << full.Ascii[r];
    };
    for (qsizetype r = 0; r < full.rowCount() - 3; ++r)
        if (r < 8 || r % step == 0) take(r);
    for (qsizetype r = full.rowCount() - 3; r < full.rowCount(); ++r)
        take(r);
    return t;
}

// Every code of the table, in one run after "&amp;".
QString everyCode(const CodeTable& t) {
    QString s = QStringLiteral("&amp;");
    for (qsizetype r = 0; r < t.rowCount(); ++r)
        s += t.Mime[r] + t.Chtml[r] + t.Thtml[r];
    return s;
}

// A text made of codes of the table, their first characters alone, codes written again with "=3D" or
// "&amp;" for their first character, codes in other letter cases, and characters around them.
QString mixOfCodes(QRandomGenerator& rng, const CodeTable& t, int maxPieces) {
    QString s;
    const int count = int(rng.bounded(maxPieces + 1));
    for (int i = 0; i < count; ++i) {
        const qsizetype r = qsizetype(rng.bounded(int(t.rowCount())));
        const QStringList codes{t.Mime[r], t.Chtml[r], t.Thtml[r]};
        QString code = codes[int(rng.bounded(3))];
        switch (rng.bounded(8)) {
        case 0:
            code = code.left(int(rng.bounded(int(code.size()) + 1)));
            break;
        case 1:
            if (code.startsWith(u'=')) code = QStringLiteral("=3D") + code.mid(1);
            if (code.startsWith(u'&')) code = QStringLiteral("&amp;") + code.mid(1);
            break;
        case 2:
            code = code.toUpper();
            break;
        case 3:
            code = code.toLower();
            break;
        case 4:
            code = QStringList{"=", "&", "#", ";", "3", "D", "x", "\r\n", " ", "\n"}[int(rng.bounded(10))];
            break;
        default:
            break;
        }
        s += code;
    }
    return s;
}

} // namespace

class TestTranslator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Dialogs::takeRecords(); }

    void decodeTexte_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("0: escaped = is decoded once") << 0 << "=3D41"
                                                      << "=41";
        QTest::newRow("0: two-byte code") << 0 << "caf=C3=A9" << QStringLiteral("café");
        QTest::newRow("0: code in small letters") << 0 << "caf=c3=a9" << QStringLiteral("café");
        QTest::newRow("0: every occurrence") << 0 << "=C3=A9t=C3=A9 =C3=A9" << QStringLiteral("été é");
        QTest::newRow("0: entities stay") << 0 << "&eacute;=3C"
                                          << "&eacute;<";
        QTest::newRow("0: unknown code stays") << 0 << "=E2=82=AC =ZZ"
                                               << "=E2=82=AC =ZZ";
        QTest::newRow("0: row without character deletes its code") << 0 << "co=C2=ADop"
                                                                   << "coop";
        QTest::newRow("1: escaped & is decoded once") << 1 << "&amp;lt;"
                                                      << "&lt;";
        QTest::newRow("1: named and numeric") << 1 << "&eacute;&#233;&lt;&#60;" << QStringLiteral("éé<<");
        QTest::newRow("1: named entities keep their case")
            << 1 << "&Eacute;t&eacute;" << QStringLiteral("Été");
        QTest::newRow("1: a name in another case is no entity") << 1 << "&EACUTE; &Lt;"
                                                                << "&EACUTE; &Lt;";
        QTest::newRow("1: numeric references in either case")
            << 1 << "&#x20AC;&#x20ac;&#X20Ac;" << QStringLiteral("€€€");
        QTest::newRow("1: quoted-printable codes stay") << 1 << "=C3=A9&amp;"
                                                        << "=C3=A9&";
        QTest::newRow("1: & ; = decoded last") << 1 << "&amp;amp; &semi; &equals;&#61;"
                                               << "&amp; ; ==";
        QTest::newRow("5: both kinds") << 5 << "=C3=A9 &eacute; &#201; &euro;" << QStringLiteral("é é É €");
        QTest::newRow("5: code then entity of the same row") << 5 << "=3C&lt;&#60;"
                                                             << "<<<";
        QTest::newRow("5: a decoded character completes a later row's code") << 5 << "&=2360;"
                                                                             << "<";
        QTest::newRow("5: decoded letter does not make a named entity in another case") << 5 << "&=41MP;"
                                                                                        << "&AMP;";
        QTest::newRow("5: escaped = before a code") << 5 << "=3DC3=A9"
                                                    << "=C3=A9";
        QTest::newRow("5: soft hyphen entity and code deleted") << 5 << "a&shy;b=C2=ADc&#173;d"
                                                                << "abcd";
        QTest::newRow("5: tab, line ends and quote") << 5 << "a=09b=0D=0Ac&quot;"
                                                     << "a\tb\r\nc\"";
        QTest::newRow("5: plain text unchanged") << 5 << "Hello, world 3 > 2"
                                                 << "Hello, world 3 > 2";
        QTest::newRow("2: = first, then the others") << 2 << "a=b&c;"
                                                     << "a=3Db=26c=3B";
        QTest::newRow("2: two-byte character") << 2 << QStringLiteral("é") << "=C3=A9";
        QTest::newRow("2: no code: stays") << 2 << QStringLiteral("€") << QStringLiteral("€");
        QTest::newRow("3: first entity") << 3 << QStringLiteral("é<É") << "&eacute;&lt;&Eacute;";
        QTest::newRow("3: no first entity: the code") << 3 << QStringLiteral("ø\r") << "=C3=B8=0D";
        QTest::newRow("3: & once, not again through the ; row") << 3 << "a&b"
                                                                << "a&amp;b";
        QTest::newRow("3: = once, its entity not taken apart") << 3 << "x=1"
                                                               << "x&equals;1";
        QTest::newRow("3: what an encoding writes is not encoded again") << 3 << "#&"
                                                                         << "&num;&amp;";
        for (int mode : {0, 1, 2, 3, 5})
            QTest::addRow("%d: empty text", mode) << mode << ""
                                                  << "";
    }
    void decodeTexte() {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DecodeTexte(fixture(), text, mode), expected);
        QVERIFY(Dialogs::takeRecords().isEmpty());
    }

    void wrongModeSaysSoTwice_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("4") << 4 << "=C3=A9";
        QTest::newRow("6") << 6 << "&eacute;";
        QTest::newRow("-1") << -1 << "x";
        QTest::newRow("4, empty text") << 4 << "";
    }
    void wrongModeSaysSoTwice() {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QCOMPARE(DecodeTexte(fixture(), text, mode), text);
        const auto records = Dialogs::takeRecords();
        QCOMPARE(records.size(), 2);
        for (const auto& r : records) {
            QCOMPARE(r.kind, Dialogs::Record::Kind::Plain);
            QCOMPARE(r.text, QStringLiteral("Error ! Please contact the authors, PrefsCharger\n"
                                            "DecodeText : Wrong Decode texte : %1")
                                 .arg(mode));
        }
    }

    // A table that failed its fixed-row check has no copies: decoding then never reaches = & ;, and
    // encoding never uses the last three rows.
    void tableWithoutCopies() {
        const CodeTable t = fixture(false);
        QCOMPARE(DecodeTexte(t, QStringLiteral("=3D &amp; =C3=A9"), 5), QStringLiteral("=3D &amp; é"));
        QCOMPARE(DecodeTexte(t, QStringLiteral("ø€=é"), 3), QStringLiteral("ø€&equals;&eacute;"));
    }

    void emptyOrUnevenTable() {
        QCOMPARE(DecodeTexte(CodeTable(), QStringLiteral("=3D&amp;"), 5), QStringLiteral("=3D&amp;"));
        CodeTable uneven = fixture();
        uneven.Ascii.resize(12); // rows 12 on are incomplete and not used
        QCOMPARE(DecodeTexte(uneven, QStringLiteral("=C3=A9 =C3=89 &amp;"), 5),
                 QStringLiteral("é =C3=89 &amp;"));
        QCOMPARE(DecodeTexte(uneven, QStringLiteral("é="), 2), QStringLiteral("é=3D"));
        QVERIFY(Dialogs::takeRecords().isEmpty());
    }

    // Compiled tables are kept between calls: a different table, or the same one changed, must never
    // be decoded with what was kept for another.
    void keptTablesNeverMixed() {
        CodeTable a = fixture();
        QCOMPARE(DecodeTexte(a, QStringLiteral("=C3=A9"), 0), QStringLiteral("é"));
        CodeTable b = a;
        b.Ascii[11] = QStringLiteral("E");
        QCOMPARE(DecodeTexte(b, QStringLiteral("=C3=A9"), 0), QStringLiteral("E"));
        QCOMPARE(DecodeTexte(a, QStringLiteral("=C3=A9"), 0), QStringLiteral("é"));
        a.Mime[11] = QStringLiteral("=XX");
        QCOMPARE(DecodeTexte(a, QStringLiteral("=C3=A9=xx"), 0), QStringLiteral("=C3=A9é"));
        for (int i = 0; i < 10; ++i) {
            CodeTable c = fixture();
            c.Ascii[10] = QString::number(i);
            QCOMPARE(DecodeTexte(c, QStringLiteral("=41"), 0), QString::number(i));
        }
    }

    // A character column may hold a code: a code alone between blanks, replaced, is decoded again by
    // a later row's code (and not by an earlier one's), alone or in a long run.
    void replacementHoldingACode() {
        CodeTable t = fixture();
        const auto insert = [&](qsizetype r, const QString& code, const QString& character) {
            t.Chtml.insert(r, code);
            t.Thtml.insert(r, QString());
            t.Mime.insert(r, QString());
            t.Ascii.insert(r, character);
        };
        insert(16, QStringLiteral("&tard;"), QStringLiteral("&lt;")); // after the "<" row
        insert(8, QStringLiteral("&tot;"), QStringLiteral("&lt;"));   // before it
        const QString court = QStringLiteral("a &tot; b &tard; c");
        const QString longue = QStringLiteral("&tot;&tard;x").repeated(3000);
        for (int mode : {1, 5}) {
            QCOMPARE(DecodeTexte(t, court, mode), QStringLiteral("a < b &lt; c"));
            QCOMPARE(DecodeTexte(t, longue, mode), QStringLiteral("<&lt;x").repeated(3000));
            QCOMPARE(DecodeTexte(t, longue, mode), decodedRowByRow(t, longue, mode));
        }
    }

    // The decoder takes a shortcut through the text; on any text it must give what one replace-all
    // per row gives, chained codes included.
    void sameAsRowByRow_data() {
        QTest::addColumn<int>("mode");
        for (int mode : {0, 1, 5})
            QTest::addRow("mode %d", mode) << mode;
    }
    void sameAsRowByRow() {
        QFETCH(int, mode);
        const CodeTable t = fixture();
        const QStringList pieces{"=", "3",  "D",   "d",      "C",    "c",   "A",     "a",      "9",
                                 "8", "2",  "&",   "#",      "amp",  "lt",  ";",     "eacute", "E",
                                 "x", "41", "23",  "60",     "=C3",  "=A9", "&num;", "&amp;",  "=3D",
                                 " ", "<",  "shy", "=C2=AD", "20AC", "X",   "m",     "p"};
        QRandomGenerator rng(4242);
        for (int i = 0; i < 20000; ++i) {
            QString text;
            const int count = int(rng.bounded(16));
            for (int k = 0; k < count; ++k)
                text += pieces[int(rng.bounded(int(pieces.size())))];
            const QString expected = decodedRowByRow(t, text, mode);
            const QString got = DecodeTexte(t, text, mode);
            if (got != expected)
                QFAIL(qPrintable(QStringLiteral("'%1': got '%2', expected '%3'").arg(text, got, expected)));
        }
    }

    // A run without blanks as long as a whole header, made of a few kinds of code, chained ones
    // included: decoded the same as one replace-all per row.
    void longRunsSameAsRowByRow_data() {
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("codes apart") << QStringList{"=C3=A9", "x", "&eacute;", "y"};
        QTest::newRow("equals signs written as codes") << QStringList{"=3D", "41", "=C3=A9", "&amp;", "x"};
        QTest::newRow("a code completed by a replacement") << QStringList{"&", "&num;", "60;", "num;", "6"};
        QTest::newRow("codes deleted") << QStringList{"=C2=AD", "&shy;", "=3", "D", "x"};
        QTest::newRow("many kinds of code") << QStringList{
            "=3D",    "=C3=A9", "=C3=89", "&eacute;", "&Eacute;", "&#233;",  "&#x20AC;", "&euro;", "&lt;",
            "&#60;",  "=3C",    "&quot;", "=22",      "&num;",    "=23",     "&#35;",    "=41",    "&#65;",
            "&amp;",  "&#38;",  "=26",    "&semi;",   "=3B",      "&Tab;",   "=09",      "=0A",    "&#248;",
            "=C3=B8", "&shy;",  "=C2=AD", "&#59;",    "&#61;",    "&equals;"};
    }
    void longRunsSameAsRowByRow() {
        QFETCH(QStringList, pieces);
        const CodeTable t = fixture();
        QRandomGenerator rng(1905);
        for (int i = 0; i < 4; ++i) {
            QString text;
            while (text.size() < 20000)
                text += pieces[int(rng.bounded(int(pieces.size())))];
            for (int mode : {0, 1, 5})
                QCOMPARE(DecodeTexte(t, text, mode), decodedRowByRow(t, text, mode));
        }
    }

    // The same on real codes: every kind, cut short, written twice, in other cases, next to one another.
    void installedTableSampleSameAsRowByRow() {
        const CodeTable t = sampleOf(installedTable(), 41);
        QRandomGenerator rng(1789);
        for (int i = 0; i < 1500; ++i) {
            const QString text = mixOfCodes(rng, t, 12);
            for (int mode : {0, 1, 5}) {
                const QString expected = decodedRowByRow(t, text, mode);
                const QString got = DecodeTexte(t, text, mode);
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("mode %1 '%2': got '%3', expected '%4'")
                                         .arg(mode)
                                         .arg(text, got, expected)));
            }
        }
    }

    // Encoding takes each character once, by its first row: the same as character by character.
    void encodingSameAsCharByChar_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }
    void encodingSameAsCharByChar() {
        QFETCH(int, mode);
        const CodeTable t = fixture();
        const CodeTable sample = sampleOf(installedTable(), 29);
        QRandomGenerator rng(2718);
        for (const CodeTable* table : {&t, &sample}) {
            QString chars = QStringLiteral("abc \u00E9\u20AC\U0001F600");
            for (qsizetype r = 0; r < table->rowCount(); ++r)
                chars += table->Ascii[r];
            for (int i = 0; i < 300; ++i) {
                QString text;
                const int count = int(rng.bounded(20));
                for (int k = 0; k < count; ++k)
                    text += chars[int(rng.bounded(int(chars.size())))];
                QCOMPARE(DecodeTexte(*table, text, mode), encodedCharByChar(*table, text, mode));
            }
        }
    }

    // Every code of the table in one run after "&amp;" used to send the decoder over the run once per
    // code: seconds for the installed table. Now well under a second in every mode, and on a smaller
    // table the same as row by row.
    void everyCodeInLinearTime_data() {
        QTest::addColumn<int>("mode");
        for (int mode : {0, 1, 2, 3, 5})
            QTest::addRow("mode %d", mode) << mode;
    }
    void everyCodeInLinearTime() {
        QFETCH(int, mode);
        const CodeTable full = installedTable();
        const CodeTable sample = sampleOf(full, 23);
        const QString small = everyCode(sample);
        QCOMPARE(DecodeTexte(sample, small, mode), mode == 2 || mode == 3
                                                       ? encodedCharByChar(sample, small, mode)
                                                       : decodedRowByRow(sample, small, mode));

        const QString text = everyCode(full);
        DecodeTexte(full, QStringLiteral("x"), mode); // the table is compiled once, outside the timing
        QElapsedTimer timer;
        timer.start();
        const QString out = DecodeTexte(full, text, mode);
        // Row by row this text takes minutes: only such a walk meets this ceiling, which says nothing of
        // speed (bench_decode measures it).
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!out.isEmpty());
    }

    void installedTableSameAsRowByRow() {
        const CodeTable t = installedTable();
        QString body;
        for (int i = 0; i < 20; ++i)
            body +=
                QStringLiteral("<p>Caf=C3=A9 &eacute;t&eacute; &#233; &#xE9; &euro;&nbsp;=3D41 &amp;lt; "
                               "=E2=82=AC &Eacute; &EACUTE; &#X20ac; =c3=a8 &rarr; &num;60; &=2360;</p>\n");
        QCOMPARE(DecodeTexte(t, body, 5), decodedRowByRow(t, body, 5));
        QCOMPARE(DecodeTexte(t, body, 0), decodedRowByRow(t, body, 0));
    }

    // The table compiled ahead on a worker while this thread decodes with it, the two racing to build
    // the same thing: every result is the row-by-row one, before, during and after.
    void compiledAheadGivesTheSameResults() {
        const QString body = QStringLiteral("Caf=C3=A9 &eacute;t&eacute; &#233; &euro;&nbsp;=3D41 &amp;lt; "
                                            "=E2=82=AC &Eacute; &#X20ac; =c3=a8 &rarr;\n");
        for (int round = 0; round < 4; ++round) {
            const CodeTable t = installedTable(); // new lists each time: nothing kept for it yet
            const QString attendu5 = decodedRowByRow(t, body, 5);
            const QString attendu1 = decodedRowByRow(t, body, 1);
            decode::PreparerDecodage(t);
            decode::PreparerDecodage(t);
            QCOMPARE(DecodeTexte(t, body, round % 2 == 0 ? 5 : 1), round % 2 == 0 ? attendu5 : attendu1);
            platform::attendreFond();
            QCOMPARE(DecodeTexte(t, body, 5), attendu5);
            QCOMPARE(DecodeTexte(t, body, 1), attendu1);
        }
        decode::PreparerDecodage(CodeTable()); // an empty table: nothing to compile
        platform::attendreFond();
        QVERIFY(Dialogs::takeRecords().isEmpty());
    }

    void installedTableDecodesMail() {
        const CodeTable t = installedTable();
        QCOMPARE(DecodeTexte(
                     t,
                     QStringLiteral("Caf=C3=A9 &eacute;t&eacute; &#233;&#x5d0; &euro;&nbsp;| =3D41 &amp;lt;"),
                     5),
                 QStringLiteral("Café été éא €\u00A0| =41 &lt;"));
        QCOMPARE(DecodeTexte(t, QStringLiteral("=D0=9F=D1=80=D0=B8=D0=B2=D0=B5=D1=82=20=CE=B1"), 0),
                 QStringLiteral("Привет α"));
        QCOMPARE(DecodeTexte(t, QStringLiteral("a=b&c<d>\"\u00E9\""), 3),
                 QStringLiteral("a&equals;b&amp;c&lt;d&gt;&quot;&eacute;&quot;"));
    }

    void nettoieIso_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one prefix") << "=?utf-8?Q?caf=C3=A9?="
                                    << "caf=C3=A9?=";
        QTest::newRow("two prefixes; the =? of ==?= has no ? after it")
            << "Re: =?iso-8859-1?Q?a?= =?utf-8?B?Yg==?="
            << "Re: a?= Yg==?=";
        QTest::newRow("letter but no ? after it") << "=?utf-8?Q"
                                                  << "=?utf-8?Q";
        QTest::newRow("no ? after the =? (blank)") << "x =? y"
                                                   << "x =? y";
        QTest::newRow("no ? after the =? (word)") << "=?hello"
                                                  << "=?hello";
        QTest::newRow("? before, none after") << "A? =?x"
                                              << "A? =?x";
        QTest::newRow("charset with a blank") << "=?a b?Q?"
                                              << "";
        QTest::newRow("no =?") << "Plain subject?"
                               << "Plain subject?";
        QTest::newRow("=? alone") << "=?"
                                  << "=?";
        QTest::newRow("the third ? one past the end") << "=???"
                                                      << "=???";
        QTest::newRow("empty charset and ? as the letter") << "=?????"
                                                           << "?";
        QTest::newRow("prefixes back to back") << "x=?a?b?y=?c?d?z"
                                               << "xyz";
        QTest::newRow("a prefix's ? begins no new prefix") << "=?=?a?b?"
                                                           << "b?";
        QTest::newRow("empty") << ""
                               << "";
    }
    void nettoieIso() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(NettoieIso(text), expected);
    }

    // Letters and digits have no row in the table: their references are read before it.
    void referencesAlphanum_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal, hexadecimal, either case") << "c&#97;s&#x69;n&#X6F; &#48;&#x4A;"
                                                           << "casino 0J";
        QTest::newRow("leading zeros") << "&#0000097;&#x0041;"
                                       << "aA";
        QTest::newRow("other characters left to the table") << "&#233; &#38;amp; &#59; &#x20;"
                                                            << "&#233; &#38;amp; &#59; &#x20;";
        QTest::newRow("an escaped reference stays escaped") << "&amp;#97;"
                                                            << "&amp;#97;";
        QTest::newRow("no semicolon, no digits, too long") << "&#97 &#; &#x; &#000000097;"
                                                           << "&#97 &#; &#x; &#000000097;";
        QTest::newRow("beside each other and at the ends") << "&#65;&#66;x&#67;"
                                                           << "ABxC";
        QTest::newRow("huge number") << "&#99999999999;"
                                     << "&#99999999999;";
    }
    void referencesAlphanum() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString kept = text;
        QCOMPARE(ReferencesAlphanum(text), expected);
        QCOMPARE(text, kept); // held by the caller: left as it was
        // A text nobody else holds is rewritten where it stands: the same result.
        QCOMPARE(ReferencesAlphanum(QString(text.constData(), text.size())), expected);
    }

    // A text nobody else holds is decoded where it stands; a text the caller keeps is left as it was.
    // Both give what one replace-all per row gives, on short mixes of codes and on long runs.
    void textTakenOverDecodesTheSame_data() {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<int>("length");
        const QStringList codes{"=3D",   "=C3=A9", "&eacute;", "&#233;", "&#x20AC;", "&lt;",
                                "&#60;", "=3C",    "&num;",    "=23",    "&amp;",    "&#38;",
                                "=26",   "&shy;",  "=C2=AD",   "&#59;",  "&#61;",    "=41",
                                "&",     "#",      "60;",      "=",      "3",        "D"};
        QTest::newRow("short mixes, blanks between") << (QStringList(codes) << " "
                                                                            << "x"
                                                                            << " ")
                                                     << 40;
        QTest::newRow("codes apart, long") << QStringList{"=C3=A9", " x ", "&eacute;", " y "} << 30000;
        QTest::newRow("codes touching, long") << codes << 30000;
        QTest::newRow("blanks and touching codes, long") << (QStringList(codes) << " "
                                                                                << " ab ")
                                                         << 30000;
    }
    void textTakenOverDecodesTheSame() {
        QFETCH(QStringList, pieces);
        QFETCH(int, length);
        const CodeTable t = fixture();
        QRandomGenerator rng(2718);
        for (int i = 0; i < (length < 100 ? 3000 : 4); ++i) {
            QString text;
            while (text.size() < length && (length >= 100 || rng.bounded(12) != 0))
                text += pieces[int(rng.bounded(int(pieces.size())))];
            const QString kept = text;
            for (int mode : {0, 1, 5}) {
                const QString expected = decodedRowByRow(t, text, mode);
                const QString shared = DecodeTexte(t, text, mode);
                const QString own = DecodeTexte(t, QString(text.constData(), text.size()), mode);
                QCOMPARE(text, kept);
                if (shared != expected || own != expected)
                    QFAIL(qPrintable(
                        QStringLiteral("mode %1 '%2': got '%3' and '%4', expected '%5'")
                            .arg(mode)
                            .arg(text.left(200), shared.left(200), own.left(200), expected.left(200))));
            }
        }
    }
};

QM_TEST_MAIN(TestTranslator)
#include "tst_translator.moc"
