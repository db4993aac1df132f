/*
 * Exercises the text helpers in Fncts through Qt Test data-driven slots. They cover splitting a
 * template at its placeholders, purging and collapsing characters, describing the build, copying
 * date-times, showing bidirectional controls, and bounding piles of combining marks. Each slot
 * fetches one row, calls one helper and compares its return value. For FracTexte the slot also
 * drains the recorded dialogs to check whether a developer error box was raised. init drains that
 * record before every test function, so a count taken later covers only the boxes of the current
 * call.
 */
#include "support/TestSupport.h"

#include "platform/Dialogs.h"
#include "util/fncts_borne.h"
#include "util/fncts_text.h"

#include <QRegularExpression>
#include <QTimeZone>

using namespace qm;
namespace Dialogs = platform::Dialogs;

class TestText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt runs this before each test function and each data row; the drained list is discarded so
    // that earlier boxes never count.
    void init() { Dialogs::takeRecords(); }

    // Parts are numbered from 1 and separated by the pair "¿%". A part that does not exist (zero,
    // negative or past the last) returns an empty string and raises one box. A part that exists
    // but is empty, after a trailing placeholder or between adjacent ones, returns empty without a
    // box.
    void fracTexte_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("developerBox");

        // Two placeholders give three parts: part 1 is "a", part 2 is "b", part 3 is "c", and part
        // 4 does not exist.
        const QString three = QStringLiteral("a\u00BF%b\u00BF%c");
        QTest::newRow("first of three") << three << 1 << "a" << false;
        QTest::newRow("middle of three") << three << 2 << "b" << false;
        QTest::newRow("last of three") << three << 3 << "c" << false;
        QTest::newRow("past the last") << three << 4 << "" << true;
        QTest::newRow("zero") << three << 0 << "" << true;
        QTest::newRow("negative") << three << -1 << "" << true;
        QTest::newRow("trailing placeholder: empty last part")
            << QStringLiteral("Sent to \u00BF%") << 2 << "" << false;
        QTest::newRow("adjacent placeholders: empty middle part")
            << QStringLiteral("x\u00BF%\u00BF%y") << 2 << "" << false;
        // A lone "%" or a lone "¿" is not a separator; only the pair counts, so the whole text is
        // part 1.
        QTest::newRow("no placeholder gives itself")
            << QStringLiteral("plain 50% \u00BFok?") << 1 << QStringLiteral("plain 50% \u00BFok?") << false;
        QTest::newRow("no placeholder, part 2") << QStringLiteral("plain") << 2 << "" << true;
        // A null text still holds one part, so n = 1 is in range and no box is raised.
        QTest::newRow("empty text is one empty part") << QString() << 1 << "" << false;
    }
    void fracTexte() {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QFETCH(bool, developerBox);

        QCOMPARE(Fncts::FracTexte(text, n), expected);
        // Draining here makes the count below cover only this one FracTexte call.
        const auto records = Dialogs::takeRecords();
        QCOMPARE(records.size(), developerBox ? 1 : 0);
        if (developerBox) {
            QCOMPARE(records[0].kind, Dialogs::Record::Kind::Plain);
            // The box names the part number asked for and then, after a blank line, the whole
            // text, in that order of arg calls.
            QCOMPARE(records[0].text, QStringLiteral("Error ! Please contact the authors.\n"
                                                     "FracTexte. Partie = %1\n"
                                                     " \n"
                                                     "%2")
                                          .arg(n)
                                          .arg(text));
        }
    }

    // Interleaving values between the parts rebuilds the sentence. The four parts are "Help for ",
    // " is in ", " (" and ")."; appending A, B and C after the first three gives the full text.
    void fracTexteRebuildsAroundValues() {
        const QString t = QStringLiteral("Help for \u00BF% is in \u00BF% (\u00BF%).");
        QString joined;
        const QStringList values{"A", "B", "C"};
        for (int i = 1; i <= 4; ++i)
            joined += Fncts::FracTexte(t, i) + (i <= 3 ? values[i - 1] : QString());
        QCOMPARE(joined, QStringLiteral("Help for A is in B (C)."));
        QVERIFY(Dialogs::takeRecords().isEmpty());
    }

    // The rows pin the order of the steps: control characters and the caller's characters are
    // removed first, then runs are collapsed, then the ends are trimmed, then the text is cut. A
    // maxLen of 0 or below means no limit.
    void purgeTexte_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLen");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("collapse");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<bool>("removeLineEnds");
        QTest::addColumn<QString>("expected");

        const QString none;
        const QString blank = QStringLiteral(" ");

        QTest::newRow("typed name: blanks collapsed and trimmed")
            << "  Jean   Dupont  " << 0 << none << blank << true << true << "Jean Dupont";
        // Line ends are deleted rather than replaced by a blank, so "a\nb" becomes "ab" even with
        // a blank in the collapse list.
        QTest::newRow("LF deleted, not replaced") << "a\nb" << 0 << none << blank << true << true << "ab";
        QTest::newRow("CR LF deleted") << "a\r\nb" << 0 << none << none << false << true << "ab";
        QTest::newRow("lone CR deleted") << "a\rb" << 0 << none << none << false << true << "ab";
        QTest::newRow("line ends kept, TAB kept")
            << "a\tb\r\nc\nd\re" << 0 << none << none << false << false << "a\tb\r\nc\nd\re";
        // The literal is split after the escape because "\x07b" would be read as a single hex
        // escape that swallows the b.
        QTest::newRow("BEL deleted with line ends kept") << "a\x07"
                                                            "b"
                                                         << 0 << none << none << false << false << "ab";
        QTest::newRow("BEL deleted with line ends removed") << "a\x07"
                                                               "b\n"
                                                            << 0 << none << none << false << true << "ab";
        // Removing \x01 first leaves "a  b", which collapses to "a b". If collapsing ran first,
        // the two single blanks around \x01 would survive.
        QTest::newRow("removal runs before collapsing")
            << "a \x01 b" << 0 << none << blank << false << false << "a b";
        // Trimming strips only characters of the collapse list, so with an empty list nothing is
        // trimmed.
        QTest::newRow("trim without a collapse list does nothing")
            << "  a  " << 0 << none << none << true << false << "  a  ";
        QTest::newRow("collapse without trim keeps one blank at each end")
            << "   a   " << 0 << none << blank << false << false << " a ";
        QTest::newRow("run of any length becomes one")
            << "a       b" << 0 << none << blank << false << false << "a b";
        // Each collapse character shrinks its own runs: ",," becomes "," and "  " becomes " ",
        // giving " , a,b c ,". Trimming then strips any mix of them from both ends, leaving "a,b
        // c".
        QTest::newRow("each collapse character in turn, trim of any of them")
            << " ,, a,,,b  c ,," << 0 << none << QStringLiteral(", ") << true << false << "a,b c";
        QTest::newRow("caller's characters removed: To field")
            << "\"Jo\" <j@x.org>,\tb@y.org" << 300 << QStringLiteral("\"\t") << none << false << true
            << "Jo <j@x.org>,b@y.org";
        // Removing the quote, comma and TAB leaves two blanks between the addresses, and
        // collapsing turns them into one.
        QTest::newRow("own addresses field: quote, comma, TAB")
            << "a@x.org,  \"b@y.org\"\t" << 300 << QStringLiteral("\",\t") << blank << false << true
            << "a@x.org b@y.org";
        QTest::newRow("cut to the maximum length")
            << "abcdefg" << 5 << none << none << false << false << "abcde";
        QTest::newRow("maximum length 0: no limit")
            << "abcdefg" << 0 << none << none << false << false << "abcdefg";
        QTest::newRow("negative maximum length: no limit")
            << "abcdefg" << -1 << none << none << false << false << "abcdefg";
        // Trimming and collapsing give "abc defg" (8 units); the cut to 5 then gives "abc d".
        QTest::newRow("the cut comes after trimming")
            << "   abc   defg" << 5 << none << blank << true << false << "abc d";
        // Split for the same reason as above: "\x03abcdefg" would run the hex escape into the
        // letters.
        QTest::newRow("the cut comes after removal") << "\x02\x03"
                                                        "abcdefg"
                                                     << 5 << none << none << false << false << "abcde";
        // U+1F600 takes two UTF-16 units at indexes 2 and 3. A cut at 3 units would split that
        // pair, so the result stops at "ab".
        QTest::newRow("cut never splits a character")
            << QStringLiteral("ab\U0001F600c") << 3 << none << none << false << false << "ab";
        // Removal matches whole code points: U+1F601 shares its high surrogate with U+1F600 yet
        // stays.
        QTest::newRow("character outside the BMP as one to remove")
            << QStringLiteral("a\U0001F600b\U0001F601") << 0 << QStringLiteral("\U0001F600") << none << false
            << false << QStringLiteral("ab\U0001F601");
        QTest::newRow("empty text") << "" << 10 << QStringLiteral("\t") << blank << true << true << "";
        QTest::newRow("only collapse characters, trimmed to nothing")
            << "     " << 0 << none << blank << true << false << "";
    }
    void purgeTexte() {
        QFETCH(QString, text);
        QFETCH(int, maxLen);
        QFETCH(QString, remove);
        QFETCH(QString, collapse);
        QFETCH(bool, trim);
        QFETCH(bool, removeLineEnds);
        QFETCH(QString, expected);
        QCOMPARE(Fncts::PurgeTexte(text, maxLen, remove, collapse, trim, removeLineEnds), expected);
    }

    // All 32 C0 controls plus "x" and DEL are passed. With line ends kept only TAB, LF and CR
    // survive; with them removed only TAB does. DEL is kept in both cases.
    void purgeTexteRemovesEveryControlCharacterButTabAndLineEnds() {
        QString all;
        for (char16_t c = 0; c < 32; ++c)
            all += QChar(c);
        all += QStringLiteral("x\x7F");
        QCOMPARE(Fncts::PurgeTexte(all, 0, {}, {}, false, false), QStringLiteral("\t\n\rx\x7F"));
        QCOMPARE(Fncts::PurgeTexte(all, 0, {}, {}, false, true), QStringLiteral("\tx\x7F"));
    }

    // The pattern asks for one word without blanks, a space, 32 or 64, "-bit", and a dotted Qt
    // version in parentheses. The endsWith check then ties that version to the one compiled
    // against.
    void typeCompilDescribesThisBuild() {
        const QString d = Fncts::TypeCompil();
        static const QRegularExpression shape(
            QStringLiteral("^\\S+ (32|64)-bit \\(Qt \\d+\\.\\d+\\.\\d+\\)$"));
        QVERIFY2(shape.match(d).hasMatch(), qPrintable(d));
        QVERIFY(d.endsWith(QStringLiteral("(Qt " QT_VERSION_STR ")")));
#if defined(Q_OS_LINUX) && Q_PROCESSOR_WORDSIZE == 8
        // On 64-bit Linux the first word must be exactly "Linux".
        QVERIFY2(d.startsWith(QStringLiteral("Linux 64-bit (")), qPrintable(d));
#endif
    }

    void memeDate() {
        // An empty optional maps to an empty optional.
        QVERIFY(!Fncts::MemeDate(std::nullopt).has_value());

        // One value carries a named time zone and the other a fixed offset of minus five hours, so
        // both kinds of time spec are compared.
        const QDateTime paris(QDate(2024, 3, 31), QTime(1, 30, 15), QTimeZone("Europe/Paris"));
        const QDateTime offset(QDate(2023, 12, 1), QTime(23, 59), Qt::OffsetFromUTC, -5 * 3600);
        for (const QDateTime& original : {paris, offset}) {
            std::optional<QDateTime> copy = Fncts::MemeDate(original);
            QVERIFY(copy.has_value());
            QCOMPARE(copy->toMSecsSinceEpoch(), original.toMSecsSinceEpoch());
            QCOMPARE(copy->timeSpec(), original.timeSpec());
            QCOMPARE(copy->timeZone(), original.timeZone());
            QCOMPARE(copy->offsetFromUtc(), original.offsetFromUtc());
            // A separate value: changing the copy leaves the original alone.
            const QDateTime before = original;
            copy->setTime(QTime(12, 0));
            QCOMPARE(original, before);
        }
    }

    // Every bidirectional formatting control is shown as its code point; all else, other invisible or
    // right-to-left characters and pairs outside the BMP included, stays as it is.
    void ctrlBidiVisibles_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << u"Facture fdp.pdf"_qs << u"Facture fdp.pdf"_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("override turning a name round")
            << u"Facture \u202Efdp.exe"_qs << u"Facture <U+202E>fdp.exe"_qs;
        QTest::newRow("embeddings and their end")
            << u"a\u202Ab\u202Bc\u202Cd\u202De"_qs << u"a<U+202A>b<U+202B>c<U+202C>d<U+202D>e"_qs;
        QTest::newRow("isolates") << u"\u2066\u2067\u2068x\u2069"_qs
                                  << u"<U+2066><U+2067><U+2068>x<U+2069>"_qs;
        QTest::newRow("marks") << u"\u200E\u200F\u061C"_qs << u"<U+200E><U+200F><U+061C>"_qs;
        QTest::newRow("at the end") << u"paypal.com\u202E"_qs << u"paypal.com<U+202E>"_qs;
        QTest::newRow("neighbours left alone") << u"\u200D\u2029\u202F\u2065\u206A\u061B\u061D"_qs
                                               << u"\u200D\u2029\u202F\u2065\u206A\u061B\u061D"_qs;
        QTest::newRow("right-to-left letters")
            << u"\u05E9\u05DC\u05D5\u05DD \u0645"_qs << u"\u05E9\u05DC\u05D5\u05DD \u0645"_qs;
        QTest::newRow("beside a pair outside the BMP")
            << u"\U0001F600\u202E\U0001F600"_qs << u"\U0001F600<U+202E>\U0001F600"_qs;
        // Long texts are read in blocks of 32 units: a control at either edge of a block, or alone in a
        // block of other scripts, is shown; letters above the lowest control are not taken for one.
        for (const QChar fond : {QChar(u'a'), QChar(0x05D0), QChar(0x4E2D)}) {
            // 97 units fill three 32-unit blocks plus one extra unit. Positions 0, 31, 32, 33, 63,
            // 64, 95 and 96 hit both edges of every block and the lone last unit.
            const QString texte(97, fond);
            QTest::addRow("97 × U+%04X, none", fond.unicode()) << texte << texte;
            for (const qsizetype at : {0, 31, 32, 33, 63, 64, 95, 96}) {
                QString avec = texte;
                avec[at] = QChar(0x202E);
                QTest::addRow("97 × U+%04X, one at %lld", fond.unicode(), (long long)at)
                    << avec << texte.left(at) + u"<U+202E>"_qs + texte.mid(at + 1);
            }
            // Units 31 and 32 lie on either side of the edge between the first and second blocks.
            QString deux = texte;
            deux[31] = QChar(0x2066);
            deux[32] = QChar(0x061C);
            QTest::addRow("97 × U+%04X, two across a block's edge", fond.unicode())
                << deux << texte.left(31) + u"<U+2066><U+061C>"_qs + texte.mid(33);
        }
    }
    void ctrlBidiVisibles() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(Fncts::CtrlBidiVisibles(text), shown);
    }

    // A letter under a pile of combining marks is shown with 30 of them at most, the rest of its line cut
    // and marked, in a list cell as in the source view; the lines after it are shown, and a text whose
    // letters each carry a few marks is shown whole.
    void pilesOfMarksAreCut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("source");
        const QString accent(1, QChar(0x0301));
        const QString cut(1, Fncts::kMarqueCoupe);
        // A base letter with exactly 30 marks, the most that is kept.
        const QString e30 = u"e"_qs + accent.repeated(30);
        QTest::newRow("30 marks") << e30 + u" ok"_qs << e30 + u" ok"_qs << e30 + u" ok"_qs;
        // One mark more: the text ends after the 30th mark with the cut marker, and the " ok" on
        // the same line is dropped.
        QTest::newRow("31 marks") << e30 + accent + u" ok"_qs << e30 + cut << e30 + cut;
        // 1 << 20 adds 1,048,576 marks. The cell stops at the marker, while the source view keeps
        // the next line "\nsuite".
        QTest::newRow("a million marks, then a line")
            << u"x "_qs + e30 + accent.repeated(1 << 20) + u"\nsuite"_qs << u"x "_qs + e30 + cut
            << u"x "_qs + e30 + cut + u"\nsuite"_qs;
        QTest::newRow("two marks a letter")
            << (u"e"_qs + accent.repeated(2)).repeated(50) << (u"e"_qs + accent.repeated(2)).repeated(50)
            << (u"e"_qs + accent.repeated(2)).repeated(50);
        // Marks of different kinds count together: 20 of the first plus 10 of the second reach 30,
        // so the cut falls inside the second kind.
        QTest::newRow("marks of several kinds")
            << u"a"_qs + QString(20, QChar(0x0308)) + QString(20, QChar(0x20DD))
            << u"a"_qs + QString(20, QChar(0x0308)) + QString(10, QChar(0x20DD)) + cut
            << u"a"_qs + QString(20, QChar(0x0308)) + QString(10, QChar(0x20DD)) + cut;
    }
    void pilesOfMarksAreCut() {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QFETCH(QString, source);
        QCOMPARE(Fncts::CelluleBornee(text), cell);
        const Fncts::TexteBorne b = Fncts::BornerTexte(text);
        QCOMPARE(b.texte, source);
        // coupe must be true exactly when the bounded text differs from the input.
        QCOMPARE(b.coupe, source != text);
    }
};

QM_TEST_MAIN(TestText)
#include "tst_text.moc"
