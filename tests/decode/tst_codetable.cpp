/*
 * Tests decode::CreerTabCodes, which reads a tab-separated code table into four parallel lists,
 * Chtml, Thtml, Mime and Ascii, one entry per kept row. Each case writes its bytes to a fresh
 * numbered file in a temporary directory, reads it back, and compares the lists together with the
 * problem messages handed back through m_problemes, plus any plain dialog box the reader may have
 * shown. The data-driven build test covers the six skipped heading lines, the eight fixed rows and
 * their three copies at the end, short lines, and bad Mime codes with a shared cap of three
 * messages. Other tests cover line endings, the chr(n) cell, field handling, a missing file, and
 * the installed table checked against its generator.
 */
#include "support/TestSupport.h"

#include "decode/CodeTable.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <utility>

using namespace qm;
using decode::CodeTable;
namespace Dialogs = platform::Dialogs;

namespace {

// Six lines the reader skips whatever they hold, as the row whose headings look like real rows
// shows.
const QByteArray kHeadings = "heading 0\nheading 1\nheading 2\nheading 3\nheading 4\nheading 5\n";
// The eight rows a table must start with, in the column order Chtml, Thtml, Mime, Ascii (see
// fieldsTakenAsWritten); two of them leave Chtml empty.
const QByteArray kFixedRows = "&equals;\t&#61;\t=3D\t=\n"
                              "&amp;\t&#38;\t=26\t&\n"
                              "&semi;\t&#59;\t=3B\t;\n"
                              "&Tab;\t&#9;\t=09\tchr(9)\n"
                              "\t&#10;\t=0A\tchr(10)\n"
                              "\t&#13;\t=0D\tchr(13)\n"
                              "\t&#27;\t=1B\t\x1B\n"
                              "&quot;\t&#34;\t=22\t\"\n";
// Ascii values the fixed rows read as: chr(9), chr(10) and chr(13) become characters, and the ESC
// byte is kept as written.
const QStringList kFixed{"=", "&", ";", "\t", "\n", "\r", "\x1B", "\""};
// Ascii of fixed rows 0 to 2, which a good table gets again as its last three rows.
const QStringList kCopies{"=", "&", ";"};

const QString kErr = QStringLiteral("Error ! Please contact the authors.\n");
// Expected report for a line of fewer than four fields; it quotes the line without its ending.
QString shortLine(const QString& line) {
    return kErr + QStringLiteral("CreerTabCodes, should have at least 3 columns :\n'") + line +
           QLatin1Char('\'');
}
// Expected report for a Mime code of bad length; the detail gives the zero-based line index in the
// file, the code, its length and the Chtml and Thtml fields.
QString badCode(const QString& detail) {
    return kErr + QStringLiteral("Should have 3 characters in code Mime.\n") + detail;
}
// Expected report when the first eight rows do not read as kFixed in order, including when there
// are fewer than eight rows or none at all.
const QString kFixedRowsMessage =
    kErr + QStringLiteral("CreerTabCodes, problem with 8 firsts rows, mut be :\n"
                          "= & ; tab LineFeed CarriageReturn Esc \"");

// Keeps only the text of plain-kind records, so other kinds of record do not count as reports.
QStringList plainMessages() {
    QStringList out;
    for (const auto& r : Dialogs::takeRecords()) {
        if (r.kind == Dialogs::Record::Kind::Plain) out << r.text;
    }
    return out;
}

// The reports a read handed back, then any box the reader showed itself (it leaves them to its caller,
// so there should be none).
QStringList reports(QStringList& problemes) {
    // std::exchange empties m_problemes, so a second call in the same test cannot see them again;
    // read reports come first, then box texts, and QCOMPARE depends on that order.
    return std::exchange(problemes, {}) + plainMessages();
}

} // namespace

class TestCodeTable : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Gives each written table its own name, so the six reads in lineEndsAllReadAlike do not
    // overwrite one another.
    int m_files = 0;
    QStringList m_problemes; // what the reads reported

    // The table is read from a file, as at start-up.
    CodeTable fromFile(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("table%1.txt").arg(++m_files));
        QFile f(path);
        // A short write is fatal, since a partly written table would make every later comparison
        // meaningless.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        f.close();
        return decode::CreerTabCodes(path, &m_problemes);
    }

private Q_SLOTS:
    // Runs before each test and data row, so reports from one case cannot leak into the next.
    void init() {
        Dialogs::takeRecords();
        m_problemes.clear();
    }

    void build_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("ascii");
        QTest::addColumn<QStringList>("mime");
        QTest::addColumn<QStringList>("messages");

        // Mime codes of the eight fixed rows, in the same order as kFixed.
        const QStringList fixedMime{"=3D", "=26", "=3B", "=09", "=0A", "=0D", "=1B", "=22"};
        const QByteArray e = "&eacute;\t&#233;\t=C3=A9\t\xC3\xA9\n";
        // Six headings are skipped, then 8 fixed rows plus é make 9, and the copies of rows 0 to 2
        // bring it to 12.
        QTest::newRow("good table: its rows, then rows 0 to 2 again")
            << kHeadings + kFixedRows + e << kFixed + QStringList{QStringLiteral("é")} + kCopies
            << fixedMime + QStringList{"=C3=A9", "=3D", "=26", "=3B"} << QStringList();
        QTest::newRow("heading lines that look like rows are ignored")
            << QByteArray("a\tb\t=41\tA\n").repeated(6) + kFixedRows << kFixed + kCopies
            << fixedMime + QStringList{"=3D", "=26", "=3B"} << QStringList();
        QTest::newRow("blank lines and a final line end add nothing")
            << kHeadings + "\n" + kFixedRows + "\n\n" + e + "\n"
            << kFixed + QStringList{QStringLiteral("é")} + kCopies
            << fixedMime + QStringList{"=C3=A9", "=3D", "=26", "=3B"} << QStringList();
        // Cutting before the quote row leaves seven rows; they are still kept, but the eight-row
        // check fails, so no copies are added.
        QTest::newRow("fewer than eight rows: no copies")
            << kHeadings + kFixedRows.left(kFixedRows.lastIndexOf("&quot;")) << kFixed.first(7)
            << fixedMime.first(7) << QStringList{kFixedRowsMessage};
        // Swaps only the Ascii cells of the first two rows, so Mime keeps =3D, =26 while Ascii
        // reads &, =; rows are kept as read.
        QByteArray swapped = kFixedRows;
        swapped.replace("=\n&amp;\t&#38;\t=26\t&\n", "&\n&amp;\t&#38;\t=26\t=\n");
        QTest::newRow("fixed rows in another order: no copies")
            << kHeadings + swapped << QStringList{"&", "="} + kFixed.mid(2) << fixedMime
            << QStringList{kFixedRowsMessage};
        QTest::newRow("empty text: the fixed-row message alone")
            << QByteArray() << QStringList() << QStringList() << QStringList{kFixedRowsMessage};
        QTest::newRow("headings only")
            << kHeadings << QStringList() << QStringList() << QStringList{kFixedRowsMessage};
        // A short line is left out of all four lists, not just reported.
        QTest::newRow("short line: reported and skipped")
            << kHeadings + kFixedRows + "&x;\t&#1;\t=01\n"
            << kFixed + kCopies << fixedMime + QStringList{"=3D", "=26", "=3B"}
            << QStringList{shortLine("&x;\t&#1;\t=01")};
        // Blanks are not trimmed away into an empty line: the line is one field, so it is short,
        // and the message quotes the blanks.
        QTest::newRow("line of blanks is a short line")
            << kHeadings + kFixedRows + "   \n"
            << kFixed + kCopies << fixedMime + QStringList{"=3D", "=26", "=3B"}
            << QStringList{shortLine("   ")};
        // Line index 14 is 6 headings plus 8 fixed rows; the row with the bad code is still added.
        QTest::newRow("bad code length: reported with the line index, row kept")
            << kHeadings + kFixedRows + "&x;\t&#1;\t=C3=\tx\n"
            << kFixed + QStringList{"x"} + kCopies << fixedMime + QStringList{"=C3=", "=3D", "=26", "=3B"}
            << QStringList{badCode("Mime(14) = '=C3=' (4 car) &x; &#1;")};
        QTest::newRow("five short lines: three messages, then a bad code passes silently")
            << kHeadings + kFixedRows + "a\nb\nc\nd\ne\n\t\t=C3=\tx\n"
            << kFixed + QStringList{"x"} + kCopies << fixedMime + QStringList{"=C3=", "=3D", "=26", "=3B"}
            << QStringList{shortLine("a"), shortLine("b"), shortLine("c")};
        // Short, bad, short make three messages; after that the second bad code and the line c go
        // unreported.
        QTest::newRow("both kinds share the count of three")
            << kHeadings + kFixedRows + "a\n\t\t=1\t1\nb\n\t\t=2\t2\nc\n"
            << kFixed + QStringList{"1", "2"} + kCopies
            << fixedMime + QStringList{"=1", "=2", "=3D", "=26", "=3B"}
            << QStringList{shortLine("a"), badCode("Mime(15) = '=1' (2 car)  "), shortLine("b")};
        // Lengths 0, 3 and 6 pass, while the cases above show lengths 2 and 4 are reported.
        QTest::newRow("codes of 0, 3 and 6 characters are good")
            << kHeadings + kFixedRows + "\t\t\tq\n\t\t=41\tA\n\t\t=C3=A9\tz\n"
            << kFixed + QStringList{"q", "A", "z"} + kCopies
            << fixedMime + QStringList{"", "=41", "=C3=A9", "=3D", "=26", "=3B"} << QStringList();
    }
    void build() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, ascii);
        QFETCH(QStringList, mime);
        QFETCH(QStringList, messages);
        const CodeTable t = fromFile(file);
        QCOMPARE(reports(m_problemes), messages);
        QCOMPARE(t.Ascii, ascii);
        QCOMPARE(t.Mime, mime);
        // Chtml and Thtml are checked only by size here; fieldsTakenAsWritten checks their
        // contents.
        QCOMPARE(t.Chtml.size(), ascii.size());
        QCOMPARE(t.Thtml.size(), ascii.size());
    }

    // LF, CRLF, lone CR, a mix, a blank line written CR CR LF and a last line with no ending must
    // all give the same lists.
    void lineEndsAllReadAlike() {
        const QByteArray lf = kHeadings + kFixedRows + "&eacute;\t&#233;\t=C3=A9\t\xC3\xA9\n\n";
        QByteArray crlf = lf;
        crlf.replace("\n", "\r\n");
        QByteArray cr = lf;
        cr.replace("\n", "\r");
        QByteArray mixed = lf;
        // After both replacements the text holds CR LF followed by a lone CR, ahead of the &amp;
        // row.
        mixed.replace("&amp;\t", "\r&amp;\t").replace("=3D\t=\n", "=3D\t=\r\n");
        // A blank line written CR CR LF, and a last line with no end.
        QByteArray blancCrCrLf = lf;
        blancCrCrLf.replace("=3D\t=\n", "=3D\t=\r\r\n");
        // Dropping the final two LFs leaves the é line without an ending.
        const QByteArray sansFin = lf.chopped(2);
        const CodeTable a = fromFile(lf);
        for (const QByteArray& other : {crlf, cr, mixed, blancCrCrLf, sansFin}) {
            const CodeTable b = fromFile(other);
            QCOMPARE(b.Chtml, a.Chtml);
            QCOMPARE(b.Thtml, a.Thtml);
            QCOMPARE(b.Mime, a.Mime);
            QCOMPARE(b.Ascii, a.Ascii);
        }
        // 8 fixed rows plus é make 9, plus 3 copies make 12.
        QCOMPARE(a.Ascii.size(), 12);
        QVERIFY(reports(m_problemes).isEmpty());
    }

    // An Ascii cell starting with chr( in any case turns into a character: its last character is
    // dropped, the rest is read as a number and the fraction cut off, so chr(677 gives 67, which
    // is C. No number gives code point 0, and a value outside Unicode, a negative or a surrogate
    // gives U+FFFD.
    void characterCell_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chr(9)") << QByteArray("chr(9)") << "\t";
        QTest::newRow("chr(65)") << QByteArray("chr(65)") << "A";
        QTest::newRow("chr(233)") << QByteArray("chr(233)") << QStringLiteral("é");
        QTest::newRow("fraction dropped") << QByteArray("chr(65.7)") << "A";
        QTest::newRow("prefix in capitals") << QByteArray("CHR(66)") << "B";
        QTest::newRow("outside the BMP") << QByteArray("chr(128512)") << QStringLiteral("\U0001F600");
        QTest::newRow("last character dropped whatever it is") << QByteArray("chr(677") << "C";
        QTest::newRow("no number: code point 0") << QByteArray("chr(x)") << QString(QChar(0));
        QTest::newRow("prefix alone") << QByteArray("chr(") << QString(QChar(0));
        QTest::newRow("beyond Unicode") << QByteArray("chr(1114112)") << QString(QChar::ReplacementCharacter);
        QTest::newRow("negative") << QByteArray("chr(-5)") << QString(QChar::ReplacementCharacter);
        QTest::newRow("surrogate") << QByteArray("chr(55296)") << QString(QChar::ReplacementCharacter);
        QTest::newRow("huge exponent") << QByteArray("chr(1e999)") << QString(QChar::ReplacementCharacter);
        QTest::newRow("no parenthesis: stored as it is") << QByteArray("chr9") << "chr9";
        QTest::newRow("a sign") << QByteArray("&") << "&";
        QTest::newRow("a word") << QByteArray("word") << "word";
        QTest::newRow("a blank, not trimmed") << QByteArray(" ") << " ";
    }
    void characterCell() {
        QFETCH(QByteArray, field);
        QFETCH(QString, expected);
        // Puts the field in the Ascii column of row 8, the first after the fixed rows; the Mime
        // column is empty, so it raises no report.
        const CodeTable t = fromFile(kHeadings + kFixedRows + "\t\t\t" + field + "\n");
        QCOMPARE(t.Ascii.value(8), expected);
        QVERIFY(reports(m_problemes).isEmpty());
    }

    void fieldsTakenAsWritten() {
        // Spaces are kept, an empty Thtml stays empty, and fields after the fourth are ignored.
        const CodeTable t = fromFile(kHeadings + kFixedRows + " &a; \t\t=41\tA\textra\tmore\n");
        QCOMPARE(t.Chtml.value(8), QStringLiteral(" &a; "));
        QCOMPARE(t.Thtml.value(8), QString());
        QCOMPARE(t.Mime.value(8), QStringLiteral("=41"));
        QCOMPARE(t.Ascii.value(8), QStringLiteral("A"));
        QCOMPARE(t.Chtml.mid(9), QStringList({"&equals;", "&amp;", "&semi;"}));
        QCOMPARE(t.Thtml.mid(9), QStringList({"&#61;", "&#38;", "&#59;"}));
        // 8 fixed rows, this row and the 3 copies make 12.
        QCOMPARE(t.rowCount(), 12);
        QVERIFY(reports(m_problemes).isEmpty());
    }

    void missingFile() {
        // A missing file gives no rows and only the fixed-row message.
        const CodeTable t = decode::CreerTabCodes(m_dir.filePath(QStringLiteral("none.txt")), &m_problemes);
        QCOMPARE(t.rowCount(), 0);
        QCOMPARE(reports(m_problemes), QStringList{kFixedRowsMessage});
    }

    void installedTable() {
        // Reads the installed table, which must raise no reports.
        const CodeTable t = decode::CreerTabCodes(&m_problemes);
        QCOMPARE(reports(m_problemes), QStringList());
        QVERIFY(t.rowCount() > 1000);
        QCOMPARE(t.Ascii.first(8), kFixed);
        const qsizetype n = t.rowCount();
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(t.Ascii[n - 3 + r], t.Ascii[r]);
            QCOMPARE(t.Mime[n - 3 + r], t.Mime[r]);
            QCOMPARE(t.Chtml[n - 3 + r], t.Chtml[r]);
            QCOMPARE(t.Thtml[n - 3 + r], t.Thtml[r]);
        }
        QSet<QString> characters;
        // Stops before the three copies, which repeat rows 0 to 2 by design.
        for (qsizetype r = 0; r < n - 3; ++r) {
            const QString& c = t.Ascii[r];
            QVERIFY2(!characters.contains(c),
                     qPrintable(QStringLiteral("row %1 repeats a character").arg(r)));
            characters.insert(c);
            QVERIFY2(!t.Chtml[r].isEmpty() || !t.Thtml[r].isEmpty(), qPrintable(QString::number(r)));
            // The code is the character's UTF-8 bytes, for characters of one or two bytes only.
            const QByteArray utf8 = c.toUtf8();
            QString expected;
            // é is C3 A9 in UTF-8, so its code is =C3=A9; a character of three or more bytes must
            // have an empty code.
            if (utf8.size() <= 2) {
                for (char b : utf8)
                    expected += QStringLiteral("=%1").arg(uchar(b), 2, 16, QLatin1Char('0')).toUpper();
            }
            QCOMPARE(t.Mime[r], expected);
        }
        QCOMPARE(t.Chtml[qsizetype(t.Ascii.indexOf(QStringLiteral("é")))], QStringLiteral("&eacute;"));
        QVERIFY(!characters.contains(QStringLiteral("a")));
        QVERIFY(!characters.contains(QStringLiteral("7")));
    }

    // The committed table is what the generator writes.
    void generatorWritesTheInstalledTable() {
        // With -o - the generator writes to standard output, which must match the committed file
        // byte for byte.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) QSKIP("no python3 on this machine");
        const QString resources = QStringLiteral(QM_SOURCE_RESOURCES);
        const QString script = QDir(resources).filePath(QStringLiteral("../tools/gen-code-table"));
        QProcess run;
        run.start(python, {script, QStringLiteral("-o"), QStringLiteral("-")});
        // Waits up to 60 seconds for the generator to finish.
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        QFile installed(QDir(resources).filePath(decode::kNomTableCodes));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QVERIFY(run.readAllStandardOutput() == installed.readAll());
    }
};

QM_TEST_MAIN(TestCodeTable)
#include "tst_codetable.moc"
