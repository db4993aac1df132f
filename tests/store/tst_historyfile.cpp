/*
 * Exercises the history file layer: the size cut of the history text, the load with its encoding
 * fallbacks, and the save that writes the cut text. History texts are built from entries (a body
 * line, then a row of 89 asterisks) and from plain lines; each slot cuts, loads or saves them and
 * compares the resulting text and file bytes. Each test row gets a fresh temporary folder and
 * drained dialog and beep records. Most rows end by checking that the file layer showed no box and
 * gave no beep, since a failure only comes back as a report string for the caller. Injected read
 * and write faults at every byte offset check that the old file, its mode and the folder stay as
 * they were.
 */
#include "support/FailDevice.h"
#include "support/TestSupport.h"

#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "store/HistoryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <limits>
#include <unistd.h>

using namespace qm;
using store::HistLoad;

// Registers HistLoad as a metatype so that it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(qm::store::HistLoad)

namespace {

// The separator row. As the cut_data rows show, only a line of exactly these 89 asterisks ends an
// entry.
const QString kSep(89, QLatin1Char('*'));
// The report a failed load hands back. It is compared whole, so any change to its wording breaks
// the tests.
const QString kReadBox = QStringLiteral("Error ! Please contact the authors.\n"
                                        "HistCharger, problem while reading file!");
// The report a failed save hands back, compared whole like the read report.
const QString kWriteBox = QStringLiteral("Error ! Please contact the authors.\n"
                                         "HistSauver, problem while writing file!");

// One entry of exactly `bytes` UTF-8 bytes: a line of `fill`, then the separator row, each line ended by eol.
QString entry(char fill, int bytes, const QString& eol = QStringLiteral("\n")) {
    // The body is what is left after the row and two line ends. For example, entry('a', 500) with
    // "\n" gives 500 - 89 - 2 = 409 letters, so its row starts at byte 410. The fill is ASCII, so
    // characters and bytes agree.
    const int body = bytes - int(kSep.size()) - 2 * int(eol.size());
    // Only checked in debug builds: a size smaller than the row plus its two line ends cannot be
    // built.
    Q_ASSERT(body >= 0);
    return QString(body, QLatin1Char(fill)) + eol + kSep + eol;
}

// Lines of `bytes` bytes each, eol included, with no separator row.
QString lines(int count, int bytes, const QString& eol = QStringLiteral("\n")) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString(bytes - int(eol.size()), QLatin1Char(char('a' + i % 26))) + eol;
    return text;
}

// The host-order UTF-16 form, without a byte-order mark.
QByteArray utf16(const QString& text) {
    // Copies the raw 16-bit code units two bytes each. The UTF-16 rows of saveWritesTheCutText
    // expect the saved file to equal exactly this.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A marker that no expected content equals, so an unreadable file fails the comparison instead
    // of matching an expected empty file.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Opening WriteOnly truncates any existing file. The result is true only when every byte was
    // written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void expectSilence() {
    // Both records are taken, as init does to clear them, so what one check sees does not leak
    // into the next.
    QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    QCOMPARE(platform::takeBeepCount(), 0);
}

// A failure is handed back for the caller to tell; the file layer itself neither beeps nor shows a box.
bool reportedSilently(const QString& report, const QString& text) {
    // The && short-circuits: when the report differs, the records are left untaken. The result is
    // a bool so loops can use QVERIFY2 with a message naming the failing offset.
    return report == text && platform::Dialogs::takeRecords().isEmpty() && platform::takeBeepCount() == 0;
}
void expectReport(const QString& report, const QString& text) {
    // A failing QCOMPARE only returns from this helper. QTest still records the failure, but the
    // calling slot runs on.
    QCOMPARE(report, text);
    expectSilence();
}

QFile::Permissions modeOf(const QString& path) {
    // The User bits describe the current user's own access, so they depend on who runs the test.
    // Masking them leaves only the owner, group and other bits to compare.
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
// Owner read and write, group and others read. An old file is given this mode before a save to
// check that the save narrows it to kOwnerOnly.
const QFile::Permissions kUmaskMode =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

// A history of a few hundred bytes with text beyond ASCII and beyond the BMP.
QString smallHistory() {
    // Two entries, each row ended by "\n". The é and € take two and three UTF-8 bytes, and the
    // emoji is a surrogate pair in UTF-16 and four bytes in UTF-8.
    return QStringLiteral("From: a@example.net\nSubject: été 😀\n") + kSep + QLatin1Char('\n') +
           QStringLiteral("From: b@example.net\nSubject: €\n") + kSep + QLatin1Char('\n');
}

} // namespace

// The fixture holds one temporary folder per test row and the paths whose permissions a test
// narrowed.
class TestHistoryFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    // Paths narrowed by lock. Cleanup gives the owner full access back so the temporary folder can
    // be removed.
    QStringList m_locked;

    QString at(const QString& relative) const {
        // An empty relative name gives an empty path, which is the "no path" case of load and
        // saveFailure.
        return relative.isEmpty() ? QString() : m_tmp->path() + QLatin1Char('/') + relative;
    }
    void lock(const QString& path, QFile::Permissions permissions) {
        // The path is recorded before the permissions change, so cleanup restores it even if the
        // QVERIFY below fails.
        m_locked << path;
        QVERIFY(QFile::setPermissions(path, permissions));
    }

private Q_SLOTS:
    void init() {
        // Runs before every data row, so each row writes into a folder of its own.
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        // Drains records left by earlier tests so that expectSilence only sees this row's.
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
    }
    void cleanup() {
        // Permissions are restored before the folder is reset. The other order would try to delete
        // files inside a folder that forbids it.
        for (const QString& path : std::as_const(m_locked))
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_locked.clear();
        m_tmp.reset();
    }

    // Caps count thousands of bytes: 1 is a cap of 1000 bytes.
    void cut_data() {
        // The history text before the cut.
        QTest::addColumn<QString>("hist");
        // The cap in thousands of bytes.
        QTest::addColumn<int>("cap");
        QTest::addColumn<QString>("expected");

        // 500 bytes: 409 'a', a line end, the row, and a line end.
        const QString a = entry('a', 500);
        // Empty text: there is nothing to cut and nothing to keep.
        QTest::newRow("empty") << QString() << 1 << QString();
        // 1000 bytes is not over a 1000-byte cap, so nothing is cut.
        QTest::newRow("exactly at the cap") << a + entry('b', 500) << 1 << a + entry('b', 500);
        // 1001 bytes, 1 over. Dropping a leaves b's 501 bytes.
        QTest::newRow("one byte over drops the oldest entry") << a + entry('b', 501) << 1 << entry('b', 501);
        // a's separator row starts at byte 410.
        QTest::newRow("a row starting at E - 1 is a cut point")
            << a + entry('b', 911) << 1 << entry('b', 911);
        // 1412 bytes, so E = 412 and E - 1 = 411, one byte past the start of a's row. The expected
        // text still keeps b whole.
        QTest::newRow("the oldest dropped, the next kept as it fits")
            << a + entry('b', 912) << 1 << entry('b', 912);
        // 1350 bytes, 350 over. Dropping a alone leaves 950, so b, c and d stay.
        QTest::newRow("no more of the oldest dropped than needed")
            << entry('a', 400) + entry('b', 400) + entry('c', 400) + entry('d', 150) << 1
            << entry('b', 400) + entry('c', 400) + entry('d', 150);
        // 500 + 700 = 1200 bytes. The kept entry ends with its row and no line end, and stays so.
        QTest::newRow("kept entry ending without a line end")
            << a + QString(700 - 89, QLatin1Char('y')) + kSep << 1
            << QString(700 - 89, QLatin1Char('y')) + kSep;
        // Only a line of exactly 89 asterisks ends an entry.
        QTest::newRow("a line of 90 asterisks is body text")
            << QString(600, QLatin1Char('x')) + QLatin1Char('\n') + kSep + QStringLiteral("*\nafter\n") +
                   kSep + QLatin1Char('\n') + entry('n', 400)
            << 1 << entry('n', 400);
        // The "t" line holds 89 asterisks after a letter, so it is body text. The cut falls at a's
        // row end, 100 bytes in, and keeps 991 bytes starting at "t".
        QTest::newRow("89 asterisks inside a line are body text")
            << entry('a', 100) + QStringLiteral("t") + kSep + QLatin1Char('\n') + entry('b', 500) +
                   entry('c', 400)
            << 1 << QStringLiteral("t") + kSep + QLatin1Char('\n') + entry('b', 500) + entry('c', 400);

        // 300 three-byte characters: the sizes and offsets count bytes, not characters.
        const QString euros = QString(300, QChar(0x20AC)) + QLatin1Char('\n') + kSep + QLatin1Char('\n');
        // The euro entry is 991 bytes but only 391 characters, so the whole text is 1291 bytes,
        // 291 over. Counted in characters it would be 691 and nothing would be cut.
        QTest::newRow("multi-byte text is measured in bytes")
            << euros + entry('b', 300) << 1 << entry('b', 300);
        // Search from byte 490, inside the euros; as a character offset 490 would lie past b's row.
        QTest::newRow("multi-byte text before the search start")
            << euros + entry('b', 200) + entry('c', 300) << 1 << entry('b', 200) + entry('c', 300);
        // "é€😀" is 9 bytes, so that entry is 100 bytes. With a and z the text is 1200 bytes;
        // dropping a keeps 700 bytes with the multi-byte characters whole.
        QTest::newRow("multi-byte text is kept whole")
            << a + QStringLiteral("é€😀\n") + kSep + QLatin1Char('\n') + entry('z', 600) << 1
            << QStringLiteral("é€😀\n") + kSep + QLatin1Char('\n') + entry('z', 600);

        // CR LF line ends make each entry's body 4 bytes shorter than with "\n".
        const QString crlf = QStringLiteral("\r\n");
        // 1001 bytes, 1 over. The kept text starts at b's first letter, not at the LF of a's CR
        // LF.
        QTest::newRow("CR LF entries leave no stray LF")
            << entry('a', 500, crlf) + entry('b', 501, crlf) << 1 << entry('b', 501, crlf);
        // A lone CR also ends a line, so CR-only entries are cut at their rows the same way.
        QTest::newRow("CR entries") << entry('a', 500, QStringLiteral("\r")) +
                                           entry('b', 501, QStringLiteral("\r"))
                                    << 1 << entry('b', 501, QStringLiteral("\r"));

        // Nowhere to cut at a separator row: whole lines from the first line end at or after E - 1.
        QTest::newRow("no row: cut after the line holding E - 1")
            << lines(11, 100) + QString(50, QLatin1Char('t')) << 1
            << lines(11, 100).mid(200) + QString(50, QLatin1Char('t'));
        // 1200 bytes, so E - 1 = 199, which is the "\n" of the second line. The cut comes right
        // after it and keeps bytes from 200.
        QTest::newRow("no row: E - 1 on a line end") << lines(12, 100) << 1 << lines(12, 100).mid(200);
        // Lines of 98 letters plus CR LF; the total is 1199 bytes, so E - 1 = 198, the CR of the
        // second line. The cut keeps the CR LF pair together and starts at byte 200.
        QTest::newRow("no row: E - 1 on the CR of CR LF")
            << lines(11, 100, crlf) + QString(97, QLatin1Char('z')) + crlf << 1
            << lines(11, 100, crlf).mid(200) + QString(97, QLatin1Char('z')) + crlf;
        // 1202 bytes, so E - 1 = 201. a's row ends at byte 200, before that offset, so it does not
        // count. The cut comes after the line holding 201 and keeps text from byte 300.
        QTest::newRow("no row: a row before E - 1 does not count")
            << entry('a', 200) + lines(10, 100) + QStringLiteral("tt") << 1
            << lines(10, 100).mid(100) + QStringLiteral("tt");

        // A 32-bit product would wrap to 704 bytes and cut this text.
        QTest::newRow("cap beyond 32 bits") << a + entry('b', 500) << 4294968 << a + entry('b', 500);
        // The largest int cap times 1000 needs 64-bit arithmetic. The 1000-byte text stays whole.
        QTest::newRow("largest cap") << a + entry('b', 500) << std::numeric_limits<qint32>::max()
                                     << a + entry('b', 500);
        // 150000 bytes against 100000, so 50000 over. Dropping the 90000-byte a leaves b's 60000.
        QTest::newRow("larger cap") << entry('a', 90000) + entry('b', 60000) << 100 << entry('b', 60000);
    }
    void cut() {
        QFETCH(QString, hist);
        QFETCH(int, cap);
        QFETCH(QString, expected);
        // Measured in UTF-8 bytes, the unit the cut counts in.
        const qint64 before = hist.toUtf8().size();
        // Called without a protected length.
        store::CouperHistorique(hist, cap);
        QCOMPARE(hist, expected);
        // The product is taken in qint64 so the largest-cap row cannot wrap. The bound is only
        // checked when the text started over the cap.
        if (before > qint64(cap) * 1000) QVERIFY(hist.toUtf8().size() <= qint64(cap) * 1000);
        // The cut itself never shows a box or beeps.
        expectSilence();
    }

    // The newest piece alone over the cap keeps its start, marked as shortened, and its closing row,
    // with the older pieces that still fit: the history never becomes empty. The save writes that.
    void cutNeverEmpties_data() {
        QTest::addColumn<QString>("hist");
        // A prefix the kept text must start with: whole older entries, then the first letters of
        // the shortened piece.
        QTest::addColumn<QString>("start");
        // A suffix the kept text must end with; empty means no check.
        QTest::addColumn<QString>("end");
        // 300 + 1200 bytes. b alone is over the cap, yet a stays whole ahead of b's shortened
        // start.
        QTest::newRow("newest entry alone over the cap")
            << entry('a', 300) + entry('b', 1200) << entry('a', 300) + QStringLiteral("bbb")
            << QLatin1Char('\n') + kSep + '\n';
        // Here a, at 700 bytes, does not fit beside the shortened b and is dropped.
        QTest::newRow("entry over the cap after a larger one")
            << entry('a', 700) + entry('b', 1200) << QStringLiteral("bbb") << QLatin1Char('\n') + kSep + '\n';
        QTest::newRow("ends with the asterisks and no line end")
            << QString(1100, QLatin1Char('x')) + QLatin1Char('\n') + kSep << QStringLiteral("xxx")
            << QLatin1Char('\n') + kSep;
        QTest::newRow("CR LF entry alone over the cap")
            << entry('c', 3000, QStringLiteral("\r\n")) << QStringLiteral("ccc")
            << QStringLiteral("\r\n") + kSep + QStringLiteral("\r\n");
        // No row and no line end anywhere, so there is no end to check.
        QTest::newRow("no row and no line end")
            << QString(1500, QLatin1Char('q')) << QStringLiteral("qqq") << QString();
        // Three 100-byte lines, then one line of 1501 bytes. The short lines stay and the long one
        // is shortened before its line end.
        QTest::newRow("no row, the last line over the cap")
            << lines(3, 100) + QString(1500, QLatin1Char('q')) + QLatin1Char('\n')
            << lines(3, 100) + QStringLiteral("qqq") << QStringLiteral("\n");
    }
    void cutNeverEmpties() {
        QFETCH(QString, hist);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const QString path = at(store::kNomFichierHist);
        // The save cuts hist in place with a 1000-byte cap. The file must then hold exactly what
        // hist became.
        QVERIFY(store::HistSauver(path, "UTF-8", hist, 1));
        QCOMPARE(readAll(path), hist.toUtf8());
        QVERIFY(hist.startsWith(start));
        // Past the expected prefix, more than 100 characters are kept, so the shortened piece
        // keeps a real part of its body.
        QVERIFY(hist.size() > start.size() + 100);
        QVERIFY(hist.toUtf8().size() <= 1000);
        QVERIFY2(hist.contains(QStringLiteral("[… texte coupé : ")), qPrintable(hist));
        if (!end.isEmpty()) QVERIFY(hist.endsWith(end));
        // Every row in the prefix survives, plus the closing row when the suffix has one. So the
        // cut adds no row and drops none of the rows it keeps.
        QCOMPARE(hist.count(kSep), start.count(kSep) + (end.contains(kSep) ? 1 : 0));
        expectSilence();
    }

    // "" stands for no path; "<folder>" for a path naming a folder.
    void load_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("encoding");
        // What HistCharger reports.
        QTest::addColumn<HistLoad>("result");
        // The text after the call: the decoded file on Read, or the untouched seed otherwise.
        QTest::addColumn<QString>("hist");

        // The seed the text holds before a load. A missing or failed load must leave it as it is.
        const QString kept = QStringLiteral("kept");
        // CR LF, CR and LF are all kept as they are, with no line-end conversion.
        QTest::newRow("file taken as it is")
            << "h.txt" << QByteArray("one\r\ntwo\rthree\n" + kSep.toUtf8() + "\n\xc3\xa9")
            << QByteArray("UTF-8") << HistLoad::Read
            << QStringLiteral("one\r\ntwo\rthree\n") + kSep + QStringLiteral("\né");
        // An empty file is Read with empty text, not Missing.
        QTest::newRow("empty file") << "h.txt" << QByteArray() << QByteArray("UTF-8") << HistLoad::Read
                                    << QString();
        // Only the first of two UTF-8 marks is dropped; the second stays in the text as U+FEFF.
        QTest::newRow("byte-order mark dropped")
            << "h.txt" << QByteArray("\xef\xbb\xbf\xef\xbb\xbfx") << QByteArray("UTF-8") << HistLoad::Read
            << QStringLiteral("\ufeffx");
        // A big-endian mark, then 'h' and 'é' as two-byte units.
        QTest::newRow("UTF-16 with its mark")
            << "h.txt" << QByteArray("\xfe\xff\0h\0\xe9", 6) << QByteArray("UTF-16") << HistLoad::Read
            << QStringLiteral("hé");
        // The byte 0xE9 becomes é.
        QTest::newRow("Latin-1") << "h.txt" << QByteArray("caf\xe9") << QByteArray("ISO-8859-1")
                                 << HistLoad::Read << QStringLiteral("café");
        // The file is never written, so the load finds nothing and leaves the seed.
        QTest::newRow("missing file")
            << "none.txt" << QByteArray() << QByteArray("UTF-8") << HistLoad::Missing << kept;
        // A line that is not UTF-8 was saved in Latin-1; the other lines stay UTF-8.
        QTest::newRow("invalid UTF-8 read as Latin-1")
            << "h.txt"
            << QByteArray("ab\xff\xfe"
                          "cd")
            << QByteArray("UTF-8") << HistLoad::Read << QStringLiteral("abÿþcd");
        // The truncated three-byte sequence falls back to Latin-1, giving two characters.
        QTest::newRow("UTF-8 cut short at the end")
            << "h.txt" << QByteArray("ab\xe2\x82") << QByteArray("UTF-8") << HistLoad::Read
            << QStringLiteral("ab\u00e2\u0082");
        // The mark is dropped, the caf line ending in CR is read as Latin-1, and the lines on
        // either side stay UTF-8.
        QTest::newRow("one Latin-1 line among UTF-8 lines")
            << "h.txt"
            << QByteArray("\xef\xbb\xbf\xc3\xa9t\xc3\xa9\r\ncaf\xe9\rna\xc3\xafve\n" + kSep.toUtf8() + "\n")
            << QByteArray("UTF-8") << HistLoad::Read
            << QStringLiteral("été\r\ncafé\rnaïve\n") + kSep + QStringLiteral("\n");
        // Three bytes cannot be whole UTF-16 units.
        QTest::newRow("odd byte count in UTF-16")
            << "h.txt" << QByteArray("a\0b", 3) << QByteArray("UTF-16") << HistLoad::Failed << kept;
        // Unlike UTF-8, a cut-short Shift_JIS text gets no Latin-1 fallback and fails.
        QTest::newRow("Shift_JIS cut short at the end")
            << "h.txt" << QByteArray("ab\x82") << QByteArray("Shift_JIS") << HistLoad::Failed << kept;
        QTest::newRow("unknown encoding")
            << "h.txt" << QByteArray("abc") << QByteArray("no-such-encoding") << HistLoad::Failed << kept;
        // A folder cannot be read as a file.
        QTest::newRow("folder") << "<folder>" << QByteArray() << QByteArray("UTF-8") << HistLoad::Failed
                                << kept;

        // Decoders that hand on a lone surrogate without an error: the text would not save back.
        const auto bytes = [](const char* b, int n) { return QByteArray(b, n); };
        // The rows from here to the UTF-7 one decode to a surrogate with no partner; each must
        // fail and leave the seed.
        QTest::newRow("UTF-32LE lone low surrogate")
            << "h.txt" << bytes("a\0\0\0\0\xdc\0\0", 8) << QByteArray("UTF-32LE") << HistLoad::Failed << kept;
        QTest::newRow("UTF-32BE lone low surrogate")
            << "h.txt" << bytes("\0\0\xdc\0\0\0\0a", 8) << QByteArray("UTF-32BE") << HistLoad::Failed << kept;
        QTest::newRow("UTF-32 lone low surrogate") << "h.txt" << bytes("\xff\xfe\0\0\0\xdc\0\0", 8)
                                                   << QByteArray("UTF-32") << HistLoad::Failed << kept;
        QTest::newRow("UTF-32 lone high surrogate at the end")
            << "h.txt" << bytes("\0\0\xfe\xff\0\0\0a\0\0\xd8\x3d", 12) << QByteArray("UTF-32")
            << HistLoad::Failed << kept;
        QTest::newRow("UTF-32 two high surrogates") << "h.txt" << bytes("\0\xd8\0\0\0\xd8\0\0", 8)
                                                    << QByteArray("UTF-32LE") << HistLoad::Failed << kept;
        QTest::newRow("UTF-16LE lone low surrogate") << "h.txt"
                                                     << bytes("\0\xdc"
                                                              "a\0",
                                                              4)
                                                     << QByteArray("UTF-16LE") << HistLoad::Failed << kept;
        QTest::newRow("UTF-16BE high surrogate before a letter")
            << "h.txt" << bytes("\xd8\x3d\0a", 4) << QByteArray("UTF-16BE") << HistLoad::Failed << kept;
        QTest::newRow("UTF-7 lone low surrogate")
            << "h.txt" << QByteArray("a+3AA-b") << QByteArray("UTF-7") << HistLoad::Failed << kept;
        // One UTF-32 unit beyond the BMP becomes a proper surrogate pair in the text and is
        // accepted.
        QTest::newRow("UTF-32 pair of its own is read")
            << "h.txt" << bytes("\0\xf6\x01\0a\0\0\0", 8) << QByteArray("UTF-32LE") << HistLoad::Read
            << QStringLiteral("😀a");
        // A high surrogate followed by its low partner is a valid pair and is read.
        QTest::newRow("UTF-16 pair is read")
            << "h.txt" << bytes("\x3d\xd8\0\xde", 4) << QByteArray("UTF-16LE") << HistLoad::Read
            << QStringLiteral("😀");
        // An empty path fails like an unreadable file.
        QTest::newRow("no path") << "" << QByteArray() << QByteArray("UTF-8") << HistLoad::Failed << kept;
    }
    void load() {
        QFETCH(QString, target);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, encoding);
        QFETCH(HistLoad, result);
        QFETCH(QString, hist);

        QString path;
        // The folder is created so that the path exists but names a directory.
        if (target == QLatin1String("<folder>")) {
            path = at(QStringLiteral("folder"));
            QVERIFY(QDir().mkpath(path));
        } else if (!target.isEmpty()) {
            path = at(target);
            // none.txt is never written, so it stays absent for the Missing row.
            if (target != QLatin1String("none.txt")) QVERIFY(writeFile(path, bytes));
        }
        QString text = QStringLiteral("kept");
        const store::ChargementHist loaded = store::HistCharger(path, encoding, text);
        QCOMPARE(loaded.etat, result);
        QCOMPARE(text, hist);
        // Only Failed gives a report; Read and Missing give an empty one.
        expectReport(loaded.erreur, result == HistLoad::Failed ? kReadBox : QString());
    }

    // A history with a line saved in Latin-1 is read whole, and the next save writes it all as UTF-8.
    void latin1LineIsWrittenBackAsUtf8() {
        const QString path = at(store::kNomFichierHist);
        // The first entry's subject is Latin-1, the second UTF-8.
        QVERIFY(writeFile(path, "Objet : caf\xe9\n" + kSep.toUtf8() + "\nObjet : \xc3\xa9t\xc3\xa9\n" +
                                    kSep.toUtf8() + "\n"));
        QString hist;
        QCOMPARE(store::HistCharger(path, "UTF-8", hist).etat, HistLoad::Read);
        // The cap of 100 is well above this text, so the save only re-encodes it.
        QVERIFY(store::HistSauver(path, "UTF-8", hist, 100));
        const QString attendu = QStringLiteral("Objet : café\n") + kSep + QStringLiteral("\nObjet : été\n") +
                                kSep + QStringLiteral("\n");
        QCOMPARE(readAll(path), attendu.toUtf8());
        expectSilence();
    }

    void loadUnreadableFile() {
        // Permission bits do not stop root, so the failure could not happen.
        if (geteuid() == 0) QSKIP("root reads every file");
        const QString path = at(store::kNomFichierHist);
        QVERIFY(writeFile(path, "entry\n"));
        // No permission bits at all, so opening for reading fails; cleanup gives the access back.
        lock(path, {});
        QString text = QStringLiteral("kept");
        const store::ChargementHist loaded = store::HistCharger(path, "UTF-8", text);
        QCOMPARE(loaded.etat, HistLoad::Failed);
        QCOMPARE(text, QStringLiteral("kept"));
        expectReport(loaded.erreur, kReadBox);
    }

    void saveWritesTheCutText_data() {
        QTest::addColumn<QString>("hist");
        QTest::addColumn<int>("cap");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QByteArray>("file");

        const QString a = entry('a', 500);
        const QString b = entry('b', 501);
        const QString multi = QStringLiteral("é 😀\r\n") + kSep + QStringLiteral("\r\n");
        // An empty history still replaces the old file, leaving it empty.
        QTest::newRow("empty history, empty file")
            << QString() << 100 << QByteArray("UTF-8") << QString() << QByteArray();
        // multi is 9 bytes of text, CR LF, the row and CR LF, 100 bytes in all. With a that makes
        // 600, under the cap.
        QTest::newRow("under the cap, as it is")
            << multi + a << 1 << QByteArray("UTF-8") << multi + a << (multi + a).toUtf8();
        QTest::newRow("over the cap, cut") << a + b << 1 << QByteArray("UTF-8") << b << b.toUtf8();
        // The cut measures UTF-8 size even for a UTF-16 file. The written copy of b is 1002 bytes.
        QTest::newRow("UTF-16 copy, cut on the UTF-8 size")
            << a + b << 1 << QByteArray("UTF-16") << b << utf16(b);
        // 900 ASCII bytes take 1800 in UTF-16, still under a 1000-byte cap.
        QTest::newRow("UTF-16 copy larger than the cap")
            << QString(900, QLatin1Char('w')) << 1 << QByteArray("UTF-16") << QString(900, QLatin1Char('w'))
            << utf16(QString(900, QLatin1Char('w')));
        // The emoji is written as its two UTF-16 units.
        QTest::newRow("UTF-16 copy of text beyond the BMP")
            << multi << 1 << QByteArray("UTF-16") << multi << utf16(multi);
        QTest::newRow("Latin-1 copy")
            << QStringLiteral("café\n") + a << 1 << QByteArray("ISO-8859-1") << QStringLiteral("café\n") + a
            << QByteArray("caf\xe9\n") + a.toLatin1();
    }
    void saveWritesTheCutText() {
        QFETCH(QString, hist);
        QFETCH(int, cap);
        QFETCH(QByteArray, encoding);
        QFETCH(QString, kept);
        QFETCH(QByteArray, file);
        // The old file is longer than any new one: nothing of it may remain.
        const QString path = at(QStringLiteral("copy.txt"));
        // 5000 bytes is longer than any file these rows write, so a leftover tail would show in
        // the comparison.
        QVERIFY(writeFile(path, QByteArray(5000, 'O')));
        QVERIFY(store::HistSauver(path, encoding, hist, cap));
        // The save cuts hist in place, so the caller's text matches what went to disk.
        QCOMPARE(hist, kept);
        QCOMPARE(readAll(path), file);
        expectSilence();
    }

    void saveThenLoadGivesTheSameText_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("hist");
        const QString entries = QStringLiteral("From: a\r\nSubject: é\r\n") + kSep + QStringLiteral("\r\n") +
                                QStringLiteral("line\rline\n") + kSep + QStringLiteral("\n");
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << entries + QStringLiteral("€😀");
        QTest::newRow("UTF-16") << QByteArray("UTF-16") << entries + QStringLiteral("€😀");
        QTest::newRow("UTF-16BE") << QByteArray("UTF-16BE") << entries + QStringLiteral("€😀");
        // U+FEFF at the start must survive the round trip, though a load drops one leading mark,
        // as load_data shows.
        QTest::newRow("UTF-8 text starting with U+FEFF")
            << QByteArray("UTF-8") << QStringLiteral("\ufeff") + entries;
        QTest::newRow("UTF-16 text starting with U+FEFF")
            << QByteArray("UTF-16") << QStringLiteral("\ufeff") + entries;
        QTest::newRow("Latin-1") << QByteArray("ISO-8859-1") << entries;
        QTest::newRow("windows-1252") << QByteArray("windows-1252") << entries + QStringLiteral("€");
        QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS")
                                   << QStringLiteral("件名\n") + kSep + QStringLiteral("\n");
        QTest::newRow("empty") << QByteArray("UTF-8") << QString();
    }
    void saveThenLoadGivesTheSameText() {
        QFETCH(QByteArray, encoding);
        QFETCH(QString, hist);
        const QString path = at(store::kNomFichierHist);
        // A copy, because the save may change its argument; with a cap of 100 this text is not
        // cut.
        QString saved = hist;
        QVERIFY(store::HistSauver(path, encoding, saved, 100));
        QCOMPARE(saved, hist);
        // The seed shows whether the load really replaced the text.
        QString loaded = QStringLiteral("before");
        QCOMPARE(store::HistCharger(path, encoding, loaded).etat, HistLoad::Read);
        QCOMPARE(loaded, hist);
        expectSilence();
    }

    // target: "" no path, "<folder>" a path naming a folder, else a file name (an "old" file when asked).
    void saveFailure_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("hist");
        QTest::addColumn<QString>("kept");

        const QString a = entry('a', 500);
        const QString b = entry('b', 501);
        // The text is cut even though encoding fails and no file is written.
        QTest::newRow("unknown encoding: no file, history still cut")
            << "h.txt" << false << QByteArray("no-such-encoding") << a + b << b;
        QTest::newRow("unknown encoding: old file whole")
            << "h.txt" << true << QByteArray("no-such-encoding") << a << a;
        // The folder does not exist, so no file can be created.
        QTest::newRow("missing folder") << "missing/h.txt" << false << QByteArray("UTF-8") << a + b << b;
        // The save must not replace a folder with a file.
        QTest::newRow("target is a folder") << "<folder>" << false << QByteArray("UTF-8") << a << a;
        QTest::newRow("no path") << "" << false << QByteArray("UTF-8") << a << a;
        // € has no Latin-1 byte; the save fails rather than write a replacement.
        QTest::newRow("character Latin-1 cannot hold: old file whole")
            << "h.txt" << true << QByteArray("ISO-8859-1") << QStringLiteral("price 5 €\n")
            << QStringLiteral("price 5 €\n");
        QTest::newRow("character Shift_JIS cannot hold: old file whole")
            << "h.txt" << true << QByteArray("Shift_JIS") << QStringLiteral("ā\n") << QStringLiteral("ā\n");
        // A high surrogate with nothing after it cannot be encoded, and the old file stays.
        QTest::newRow("unpaired surrogate at the end: old file whole")
            << "h.txt" << true << QByteArray("UTF-8") << QStringLiteral("abc") + QChar(0xD83D)
            << QStringLiteral("abc") + QChar(0xD83D);
        // These encoders write U+FFFD, or the lone unit itself, and say nothing.
        const QString lone = QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b\n");
        // The UTF-32, UTF-16 and UTF-7 rows all expect failure for the lone surrogate, whatever
        // the encoder itself would write.
        QTest::newRow("lone surrogate in UTF-32: old file whole")
            << "h.txt" << true << QByteArray("UTF-32") << lone << lone;
        QTest::newRow("lone surrogate in UTF-32LE: no file")
            << "h.txt" << false << QByteArray("UTF-32LE") << lone << lone;
        QTest::newRow("lone surrogate in UTF-16: old file whole")
            << "h.txt" << true << QByteArray("UTF-16") << lone << lone;
        QTest::newRow("lone surrogate in UTF-7: old file whole")
            << "h.txt" << true << QByteArray("UTF-7") << lone << lone;
    }
    void saveFailure() {
        QFETCH(QString, target);
        QFETCH(bool, oldFile);
        QFETCH(QByteArray, encoding);
        QFETCH(QString, hist);
        QFETCH(QString, kept);

        QString path;
        if (target == QLatin1String("<folder>")) {
            path = at(QStringLiteral("folder"));
            QVERIFY(QDir().mkpath(path));
        } else {
            path = at(target);
        }
        const QByteArray old("old history\n");
        // The old file exists only for rows that ask for one.
        if (oldFile) QVERIFY(writeFile(path, old));

        expectReport(store::HistSauver(path, encoding, hist, 1).erreur, kWriteBox);
        QCOMPARE(hist, kept);
        // With an old file, its bytes must be unchanged. Otherwise the folder must still be a
        // folder, and a named path must still be absent.
        if (oldFile)
            QCOMPARE(readAll(path), old);
        else if (target == QLatin1String("<folder>"))
            QVERIFY(QFileInfo(path).isDir());
        else if (!path.isEmpty())
            QVERIFY(!QFileInfo::exists(path));
        // No temporary file left behind.
        const QStringList left = QDir(m_tmp->path()).entryList(QDir::Files | QDir::Hidden);
        // Hidden entries are listed too, so a dot-named temporary file would show. Files excludes
        // the folder made for the "<folder>" row.
        QCOMPARE(left, oldFile ? QStringList{QFileInfo(path).fileName()} : QStringList{});
    }

    // A lone surrogate read from a UTF-32 file used to be kept, then saved as U+FFFD with success
    // reported: the file is refused at load and left exactly as it is.
    void loneSurrogateFileIsNeverRewritten() {
        const QString path = at(store::kNomFichierHist);
        // A UTF-32 little-endian mark, 'h', a lone low surrogate, then a line end.
        const QByteArray bytes("\xff\xfe\0\0h\0\0\0\0\xdc\0\0\n\0\0\0", 16);
        QVERIFY(writeFile(path, bytes));
        QString hist = QStringLiteral("kept");
        const store::ChargementHist loaded = store::HistCharger(path, "UTF-32", hist);
        QCOMPARE(loaded.etat, HistLoad::Failed);
        QCOMPARE(hist, QStringLiteral("kept"));
        expectReport(loaded.erreur, kReadBox);
        // Had it been taken in, no save could ever write it back.
        QString taken = QStringLiteral("h") + QChar(0xDC00) + QLatin1Char('\n');
        // The same text cannot be saved in UTF-32 either, and the refused save leaves the file's
        // bytes exactly as they were.
        expectReport(store::HistSauver(path, "UTF-32", taken, 100).erreur, kWriteBox);
        QCOMPARE(readAll(path), bytes);
    }

    // What a save writes is owner-only, whether the file is new or was there with the umask's mode.
    void saveIsOwnerOnly_data() {
        QTest::addColumn<bool>("oldFile");
        QTest::newRow("new file") << false;
        QTest::newRow("old file readable by all") << true;
    }
    void saveIsOwnerOnly() {
        QFETCH(bool, oldFile);
        const QString path = at(store::kNomFichierHist);
        if (oldFile) {
            QVERIFY(writeFile(path, "old\n"));
            // The old file is given group and other read access first, so the check below shows
            // that the save narrows it.
            QVERIFY(QFile::setPermissions(path, kUmaskMode));
            QCOMPARE(modeOf(path), kUmaskMode);
        }
        QString hist = smallHistory();
        QVERIFY(store::HistSauver(path, "UTF-8", hist, 100));
        QCOMPARE(readAll(path), smallHistory().toUtf8());
        // Only owner read and write remain, whether the file was new or old.
        QCOMPARE(modeOf(path), kOwnerOnly);
        expectSilence();
    }

    // A device failing after any number of bytes: the save says so, the old file stays whole with its
    // mode, and no temporary file is left; one byte more than the file and the save goes through.
    void saveFailsCleanlyAtEveryOffset_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("UTF-8") << QByteArray("UTF-8");
        QTest::newRow("UTF-16") << QByteArray("UTF-16");
    }
    void saveFailsCleanlyAtEveryOffset() {
        QFETCH(QByteArray, encoding);
        const QString path = at(store::kNomFichierHist);
        const QByteArray old("old history\n");
        QVERIFY(writeFile(path, old));
        QVERIFY(QFile::setPermissions(path, kUmaskMode));
        QStringEncoder encoder(encoding.constData());
        // The exact size of the new file in this encoding bounds the fault offsets below.
        const qint64 size = QByteArray(encoder.encode(smallHistory())).size();
        // The bounds keep the loop between about 200 and 1000 rounds.
        QVERIFY(size > 200 && size < 1000);

        // Every offset before the last byte, starting from a write that fails at once.
        for (qint64 n = 0; n < size; ++n) {
            const QString why = QStringLiteral("failing after %1 bytes").arg(n);
            // The fault lasts only for this round, since FailingFiles is scoped to the loop body.
            test::FailingFiles failing(test::FailDevice::Fault::Write, n);
            QString hist = smallHistory();
            const Fncts::ResultatFichier saved = store::HistSauver(path, encoding, hist, 100);
            // Exactly one injected write fails in each round.
            QCOMPARE(failing.failed(), 1);
            QVERIFY2(reportedSilently(saved.erreur, kWriteBox), qPrintable(why));
            // This text is under the cap, so a failed save leaves it unchanged.
            QCOMPARE(hist, smallHistory());
            QCOMPARE(readAll(path), old);
            QCOMPARE(modeOf(path), kUmaskMode);
            // Only the history file is in the folder: no temporary file is left behind.
            QCOMPARE(QDir(m_tmp->path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{store::kNomFichierHist});
        }

        // A fault set at the full size: the test expects one file opened and no failure, so the
        // save goes through.
        test::FailingFiles past(test::FailDevice::Fault::Write, size);
        QString hist = smallHistory();
        QVERIFY(store::HistSauver(path, encoding, hist, 100));
        QCOMPARE(past.opened(), 1);
        QCOMPARE(past.failed(), 0);
        QString back;
        QCOMPARE(store::HistCharger(path, encoding, back).etat, HistLoad::Read);
        QCOMPARE(back, smallHistory());
        // After a successful save the mode is narrowed to owner only.
        QCOMPARE(modeOf(path), kOwnerOnly);
        expectSilence();
    }

    // A read failing after any number of bytes, the read that finds the end included, is a failed load:
    // the history keeps its value and the user is told.
    void loadFailsCleanlyAtEveryOffset() {
        const QString path = at(store::kNomFichierHist);
        const QByteArray bytes = smallHistory().toUtf8();
        QVERIFY(writeFile(path, bytes));
        // The offset runs up to the full size, so even the read that finds the end fails.
        for (qint64 n = 0; n <= bytes.size(); ++n) {
            const QString why = QStringLiteral("failing after %1 bytes").arg(n);
            test::FailingFiles failing(test::FailDevice::Fault::Read, n);
            QString hist = QStringLiteral("kept");
            const store::ChargementHist loaded = store::HistCharger(path, "UTF-8", hist);
            QVERIFY2(loaded.etat == HistLoad::Failed, qPrintable(why));
            QCOMPARE(failing.failed(), 1);
            QVERIFY2(reportedSilently(loaded.erreur, kReadBox), qPrintable(why));
            QCOMPARE(hist, QStringLiteral("kept"));
        }
        // Failed loads never change the file.
        QCOMPARE(readAll(path), bytes);

        // One byte past the file, so no read is hit.
        test::FailingFiles past(test::FailDevice::Fault::Read, bytes.size() + 1);
        QString hist;
        QCOMPARE(store::HistCharger(path, "UTF-8", hist).etat, HistLoad::Read);
        QCOMPARE(hist, smallHistory());
        expectSilence();
    }

    void saveIntoReadOnlyFolderKeepsTheOldFile() {
        // Root can write into the locked folder, so the failure could not happen.
        if (geteuid() == 0) QSKIP("root writes into every folder");
        const QString folder = at(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + store::kNomFichierHist;
        QVERIFY(writeFile(path, "old history\n"));
        // Read and search but no write: the folder can be entered, but no file can be created in
        // it.
        lock(folder, QFile::ReadOwner | QFile::ExeOwner);
        QString hist = entry('a', 500) + entry('b', 501);
        expectReport(store::HistSauver(path, "UTF-8", hist, 1).erreur, kWriteBox);
        // The text is still cut in memory even though the write is refused.
        QCOMPARE(hist, entry('b', 501));
        QCOMPARE(readAll(path), QByteArray("old history\n"));
    }
};

QM_TEST_MAIN(TestHistoryFile)
#include "tst_historyfile.moc"
