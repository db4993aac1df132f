/*
 * Exercises the file helpers in Fncts against real trees built inside a fresh QTemporaryDir for
 * every test. init creates that folder and clears the shared stop flag Fncts::ArretUrg. cleanup
 * gives owner rights back to any folder a test locked, and only then drops the temporary folder,
 * so the whole tree can be deleted. Most tests are data-driven: the _data method lists rows, the
 * test builds its tree with test::buildTree, swaps the '@' placeholder for the fixture root, and
 * compares the helper's answer. In the entry lists, a trailing slash gives a folder and
 * "name->target" gives a link, as the row names show.
 */
#include "support/FailDevice.h"
#include "support/FileTree.h"
#include "support/TestSupport.h"

#include "platform/Desktop.h"
#include "util/fncts_files.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

using namespace qm;

class TestFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    // Folders whose permissions a test narrowed. cleanup restores owner rights on each one before
    // the temporary folder is reset; otherwise their contents could not be listed or removed.
    QStringList m_lockedFolders;

    QString root() const { return m_tmp->path(); }
    // An empty relative name gives a null QString rather than the root itself. This is how the "no
    // item" rows hand an empty path to the helper under test.
    QString at(const QString& relative) const {
        return relative.isEmpty() ? QString() : root() + QLatin1Char('/') + relative;
    }

private Q_SLOTS:
    void init() {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        // ArretUrg is global and outlives each test, so it is reset here; a row that raised it
        // cannot then stop removals in the next row.
        Fncts::ArretUrg = false;
    }
    void cleanup() {
        // Permissions must be restored before m_tmp.reset() below, or the locked folders would
        // block the temporary folder's removal.
        for (const QString& folder : std::as_const(m_lockedFolders))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_lockedFolders.clear();
        m_tmp.reset();
        Fncts::ArretUrg = false;
    }

    void existence_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("resolved");
        // plain is the answer without following links and resolved the answer when following them
        // to the end; a missing path or no path is false in both.
        QTest::newRow("no item") << QString() << false << false;
        QTest::newRow("missing") << "missing.txt" << false << false;
        QTest::newRow("file") << "file.txt" << true << true;
        QTest::newRow("folder") << "folder" << true << true;
        QTest::newRow("link to file") << "toFile" << true << true;
        QTest::newRow("link to folder") << "toFolder" << true << true;
        QTest::newRow("link to link") << "toLink" << true << true;
        // A dangling link exists as an entry, so only the resolving call fails. Rows 57 and 58
        // check the same for a chain ending in it and for a two-link loop, where resolution must
        // end with false.
        QTest::newRow("dangling link") << "dangling" << true << false;
        QTest::newRow("link to dangling link") << "toDangling" << true << false;
        QTest::newRow("link loop") << "loopA" << true << false;
    }
    void existence() {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QFETCH(bool, resolved);
        test::buildTree(root(),
                        {"file.txt", "folder/", "toFile->file.txt", "toFolder->folder", "toLink->toFile",
                         "dangling->gone.txt", "toDangling->dangling", "loopA->loopB", "loopB->loopA"});
        QCOMPARE(Fncts::PasNil_Existe_Alias(at(name), false), plain);
        QCOMPARE(Fncts::PasNil_Existe_Alias(at(name), true), resolved);
    }

    void lookupAgain_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no item") << QString() << true << QString();
        QTest::newRow("file") << "@/file.txt" << true << "@/file.txt";
        // Without following, a folder given with a trailing slash comes back without it.
        QTest::newRow("marked folder") << "@/folder/" << false << "@/folder";
        // A missing item is returned as the same path, not as an empty result.
        QTest::newRow("missing stays a place") << "@/missing.txt" << true << "@/missing.txt";
        QTest::newRow("link not followed") << "@/toFile" << false << "@/toFile";
        QTest::newRow("link followed") << "@/toFile" << true << "@/file.txt";
        QTest::newRow("chain followed to its end") << "@/toLink" << true << "@/file.txt";
        // The link "folder/up" holds "../file.txt", so its target must be resolved from the link's
        // own folder, not from the working directory.
        QTest::newRow("relative link in a folder") << "@/folder/up" << true << "@/file.txt";
        // A dangling link cannot be followed, so the link's own path comes back.
        QTest::newRow("dangling link is itself") << "@/dangling" << true << "@/dangling";
        QTest::newRow("root") << "/" << true << "/";
    }
    void lookupAgain() {
        QFETCH(QString, item);
        QFETCH(bool, follow);
        QFETCH(QString, expected);
        test::buildTree(root(),
                        {"file.txt", "folder/", "toFile->file.txt", "toLink->toFile", "dangling->gone.txt"});
        // Made by hand because buildTree's entries give targets from the root, while this one
        // needs a relative target text.
        QVERIFY(QFile::link(QStringLiteral("../file.txt"), at(QStringLiteral("folder/up"))));
        // The fixture root differs on each run, so '@' is swapped only after the row is fetched.
        item.replace(QLatin1Char('@'), root());
        expected.replace(QLatin1Char('@'), root());
        QCOMPARE(Fncts::GetItemMoT_f(item, follow), expected);
    }

    void absPath_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QString>("expected");
        // With mark set, a trailing slash is added only when the item is a folder or a link to
        // one. Files and missing items never get it, and with mark clear a slash already present
        // is removed (row 104).
        QTest::newRow("folder marked") << "@/Data/Logs" << true << "@/Data/Logs/";
        QTest::newRow("folder unmarked") << "@/Data/Logs" << false << "@/Data/Logs";
        QTest::newRow("marked folder text, unmarked") << "@/Data/Logs/" << false << "@/Data/Logs";
        QTest::newRow("file never marked") << "@/Data/Logs/log.txt" << true << "@/Data/Logs/log.txt";
        QTest::newRow("missing item never marked") << "@/Data/none" << true << "@/Data/none";
        QTest::newRow("link to folder marked") << "@/toLogs" << true << "@/toLogs/";
        QTest::newRow("root") << "/" << true << "/";
        QTest::newRow("no item") << QString() << true << QString();
    }
    void absPath() {
        QFETCH(QString, item);
        QFETCH(bool, mark);
        QFETCH(QString, expected);
        test::buildTree(root(), {"Data/Logs/log.txt", "toLogs->Data/Logs"});
        item.replace(QLatin1Char('@'), root());
        expected.replace(QLatin1Char('@'), root());
        QCOMPARE(Fncts::AbsPath_f(item, mark), expected);
    }

    void itemOfPath_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder") << "@/Data" << false << "@/Data";
        QTest::newRow("folder, one separator") << "@/Data/" << false << "@/Data";
        // "@/Data//" has an empty last part, so the text is rejected, while one trailing separator
        // (row 126) is just dropped.
        QTest::newRow("two trailing separators") << "@/Data//" << false << QString();
        QTest::newRow("empty part inside") << "@//Data/log.txt" << false << QString();
        QTest::newRow("file") << "@/Data/log.txt" << false << "@/Data/log.txt";
        QTest::newRow("missing last item") << "@/Data/new.txt" << false << "@/Data/new.txt";
        // Every part before the last must be an existing folder; only the last part may be
        // missing, as row 130 shows.
        QTest::newRow("missing folder on the way") << "@/Nope/log.txt" << false << QString();
        QTest::newRow("file on the way") << "@/Data/log.txt/x" << false << QString();
        // A ".." part is refused outright, not resolved.
        QTest::newRow("dot-dot part") << "@/Data/../Data/log.txt" << false << QString();
        QTest::newRow("root") << "/" << false << "/";
        QTest::newRow("empty text") << QString() << false << QString();
        // Text that does not start at "/" gives a null result.
        QTest::newRow("relative text") << "Data/log.txt" << false << QString();
        QTest::newRow("link at end kept") << "@/toLog" << false << "@/toLog";
        QTest::newRow("link at end followed") << "@/toLog" << true << "@/Data/log.txt";
        QTest::newRow("dangling link at end") << "@/dangling" << true << "@/dangling";
        // A link to a folder is walked through on the way without being replaced in the result;
        // follow acts only on the last part (rows 137 and 138).
        QTest::newRow("link to folder on the way") << "@/toData/log.txt" << false << "@/toData/log.txt";
    }
    void itemOfPath() {
        QFETCH(QString, text);
        QFETCH(bool, follow);
        QFETCH(QString, expected);
        test::buildTree(root(), {"Data/log.txt", "toLog->Data/log.txt", "toData->Data", "dangling->gone"});
        text.replace(QLatin1Char('@'), root());
        expected.replace(QLatin1Char('@'), root());
        QCOMPARE(Fncts::GetFitemAbsPath(text, follow), expected);
    }

    void pathRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("mark");
        // Each of the four names is listed twice, unmarked and marked, giving eight rows.
        for (const bool mark : {false, true}) {
            const char* suffix = mark ? " (marked)" : "";
            QTest::addRow("file%s", suffix) << "Data/log.txt" << mark;
            QTest::addRow("folder%s", suffix) << "Data/Logs" << mark;
            QTest::addRow("blanks, backslash and accents%s", suffix) << "Données/a b\\c.txt" << mark;
            QTest::addRow("link%s", suffix) << "toData" << mark;
        }
    }
    void pathRoundTrip() {
        QFETCH(QString, name);
        QFETCH(bool, mark);
        test::buildTree(root(), {"Data/log.txt", "Data/Logs/", "Données/a b\\c.txt", "toData->Data"});
        const QString item = at(name);
        // Writing a path with AbsPath_f and reading it back with GetFitemAbsPath must give the
        // same item. For example, "Data/Logs" marked becomes "@/Data/Logs/", and reading that back
        // drops the slash again.
        QCOMPARE(Fncts::GetFitemAbsPath(Fncts::AbsPath_f(item, mark), false), item);
    }

    void extension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "report.txt"
                               << ".txt";
        QTest::newRow("last of two") << "archive.tar.gz"
                                     << ".gz";
        QTest::newRow("none") << "README"
                              << "";
        QTest::newRow("leading dot only") << ".profile"
                                          << "";
        QTest::newRow("hidden with extension") << ".notes.txt"
                                               << ".txt";
        QTest::newRow("trailing dot") << "a.b."
                                      << ".";
        // The first dot of "..x" counts as the leading dot of a hidden name, so only the second
        // one starts the extension.
        QTest::newRow("two leading dots") << "..x"
                                          << ".x";
        // Only the last part of the path is looked at, so the dot in "folder.d" is ignored.
        QTest::newRow("dot only in the folder") << "folder.d/file"
                                                << "";
        // The trailing slash is stripped before the last part is taken.
        QTest::newRow("marked folder") << "pkg.d/"
                                       << ".d";
    }
    void extension() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // No tree is built here, so the answer comes from the path text alone.
        QCOMPARE(Fncts::Extension_f(at(name)), expected);
    }

    void folderTests_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::newRow("no item") << QString() << false;
        QTest::newRow("folder") << "folder" << true;
        QTest::newRow("file") << "file.txt" << false;
        QTest::newRow("link to folder") << "toFolder" << true;
        QTest::newRow("missing") << "missing" << false;
    }
    void folderTests() {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        test::buildTree(root(), {"folder/", "file.txt", "toFolder->folder"});
        // True for a folder and for a link to one; false for a file, a missing item or no item.
        QCOMPARE(Fncts::DossPasPack_f(at(name)), folder);
        // IsPackage_f gives false on every row here, the folders included.
        QVERIFY(!Fncts::IsPackage_f(at(name)));
    }

    void countVisible_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("expected");
        // The count covers the folder itself and each entry below it, skipping any entry whose own
        // name starts with a dot. Here f, a.txt and b.txt give 3, with .lock left out.
        QTest::newRow("two files and a lock") << QStringList{"f/a.txt", "f/b.txt", "f/.lock"} << "f" << 3;
        QTest::newRow("empty folder") << QStringList{"f/"} << "f" << 1;
        // Dot-named folders are still entered, entry by entry: f, .git/x, sub and sub/z give 4,
        // while .git, .y and .z are skipped.
        QTest::newRow("inside a dot-folder, entry by entry")
            << QStringList{"f/.git/x", "f/.git/.y", "f/sub/z", "f/sub/.z"} << "f" << 4;
        QTest::newRow("deep tree") << QStringList{"f/1/2/3/4/5/leaf"} << "f" << 7;
        // A link to a folder counts as one entry and is not entered, so f and toOut give 2 even
        // though out holds three files.
        QTest::newRow("link to folder not entered")
            << QStringList{"out/1", "out/2", "out/3", "f/toOut->out"} << "f" << 2;
        QTest::newRow("dangling link counted") << QStringList{"f/gone->nothing"} << "f" << 2;
        // The folder asked about is skipped too when its name starts with a dot, leaving only a
        // and b.
        QTest::newRow("dot-named folder itself") << QStringList{"f/.d/a", "f/.d/b"} << "f/.d" << 2;
        // A missing folder, a file or no item gives 0.
        QTest::newRow("missing folder") << QStringList{"f/"} << "nope" << 0;
        QTest::newRow("a file") << QStringList{"f/a.txt"} << "f/a.txt" << 0;
        QTest::newRow("no item") << QStringList{} << "" << 0;
    }
    void countVisible() {
        QFETCH(QStringList, entries);
        QFETCH(QString, folder);
        QFETCH(int, expected);
        test::buildTree(root(), entries);
        QCOMPARE(Fncts::CountVis_fSH(at(folder)), expected);
    }

    void countFailsOnUnreadableFolder() {
        // Root can read a folder regardless of its permission bits, so the locked folder below
        // would not fail.
        if (geteuid() == 0) QSKIP("permission bits do not stop root from reading");
        test::buildTree(root(), {"f/a.txt", "f/locked/b.txt"});
        // With write permission only, f/locked cannot be listed. The whole count then gives 0
        // rather than the partial count for f and a.txt.
        QVERIFY(QFile::setPermissions(at("f/locked"), QFile::WriteOwner));
        m_lockedFolders << at("f/locked");
        QCOMPARE(Fncts::CountVis_fSH(at("f")), 0);
    }

    void removeSingleFile() {
        test::buildTree(root(), {"one.txt", "other.txt"});
        // false means the removal succeeded; row 279 shows true for a missing item and for no
        // item.
        QCOMPARE(Fncts::RemoveFileOrFolder(at("one.txt"), false), false);
        QVERIFY(!test::entryExists(at("one.txt")));
        QVERIFY(test::entryExists(at("other.txt")));
    }

    void removeTreeLeavesLinkTargets() {
        // The tree holds hidden entries, links to a file and to a folder outside it, and a
        // dangling link. All of them must go, while the link targets under keep stay.
        test::buildTree(root(), {"keep/file.txt", "keep/folder/inner.txt", "tree/a.txt", "tree/.hidden",
                                 "tree/sub/deeper/b.txt", "tree/sub/.dot/", "tree/sub/toFile->keep/file.txt",
                                 "tree/toFolder->keep/folder", "tree/sub/deeper/dangling->gone"});
        QCOMPARE(Fncts::RemoveFileOrFolder(at("tree"), false), false);
        QVERIFY(!test::entryExists(at("tree")));
        QVERIFY(test::entryExists(at("keep/file.txt")));
        QVERIFY(test::entryExists(at("keep/folder/inner.txt")));
    }

    void removeLinkToFolderItself() {
        test::buildTree(root(), {"keep/inner.txt", "toKeep->keep"});
        // A link to a folder is removed as a link; the folder it points to keeps its contents.
        QCOMPARE(Fncts::RemoveFileOrFolder(at("toKeep"), false), false);
        QVERIFY(!test::entryExists(at("toKeep")));
        QVERIFY(test::entryExists(at("keep/inner.txt")));
        // The same through a marked folder text, which would otherwise name the target.
        QVERIFY(QFile::link(at("keep"), at("again")));
        // A trailing slash on a link's path would normally resolve to the target folder; the
        // helper must still remove only the link.
        QCOMPARE(Fncts::RemoveFileOrFolder(at("again") + QLatin1Char('/'), false), false);
        QVERIFY(!test::entryExists(at("again")));
        QVERIFY(test::entryExists(at("keep/inner.txt")));
    }

    void removeMissingOrNoItem() {
        QCOMPARE(Fncts::RemoveFileOrFolder(at("missing"), false), true);
        QCOMPARE(Fncts::RemoveFileOrFolder(QString(), false), true);
    }

    void removeStopFlag_data() {
        QTest::addColumn<bool>("stopFlag");
        QTest::addColumn<bool>("stopRequested");
        QTest::addColumn<bool>("removed");
        // stopFlag tells the removal to watch ArretUrg. Only when it is watched and already raised
        // is nothing removed, and the call then returns true.
        QTest::newRow("stop asked and honoured") << true << true << false;
        QTest::newRow("stop asked but not watched") << false << true << true;
        QTest::newRow("watched, no stop") << true << false << true;
    }
    void removeStopFlag() {
        QFETCH(bool, stopFlag);
        QFETCH(bool, stopRequested);
        QFETCH(bool, removed);
        test::buildTree(root(), {"tree/a.txt", "tree/sub/b.txt"});
        Fncts::ArretUrg = stopRequested;
        QCOMPARE(Fncts::RemoveFileOrFolder(at("tree"), stopFlag), !removed);
        QCOMPARE(test::entryExists(at("tree/a.txt")), !removed);
        QCOMPARE(test::entryExists(at("tree")), !removed);
        // The removal reads the flag but never clears or sets it on these rows.
        QCOMPARE(Fncts::ArretUrg, stopRequested);
    }

    void removeNestedFailure_data() {
        QTest::addColumn<bool>("stopFlag");
        QTest::newRow("without stop flag") << false;
        QTest::newRow("with stop flag") << true;
    }
    void removeNestedFailure() {
        QFETCH(bool, stopFlag);
        if (geteuid() == 0) QSKIP("permission bits do not stop root from removing");
        test::buildTree(root(),
                        {"top/file.txt", "top/x/a/1.txt", "top/x/b/inner/", "top/x/c/2.txt", "top/y/3.txt"});
        // x/b keeps read and search rights but loses write, so inner/ cannot be removed from it
        // and b itself cannot go.
        QVERIFY(QFile::setPermissions(at("top/x/b"), QFile::ReadOwner | QFile::ExeOwner));
        m_lockedFolders << at("top/x/b");

        // A failure deep in the tree makes the whole call return true.
        QCOMPARE(Fncts::RemoveFileOrFolder(at("top"), stopFlag), true);
        // The checks below show the order: a folder's files are removed before its subfolders,
        // subfolders are taken in turn (a, b, c), and the first failure stops the walk at every
        // level, so y is never reached.
        QVERIFY(!test::entryExists(at("top/file.txt"))); // files go before folders
        QVERIFY(!test::entryExists(at("top/x/a")));      // the sibling before the failure is gone
        QVERIFY(test::entryExists(at("top/x/b/inner"))); // the failing folder keeps its content
        QVERIFY(test::entryExists(at("top/x/c/2.txt"))); // later siblings are left alone
        QVERIFY(test::entryExists(at("top/y/3.txt")));   // and so are the folders after the level above
        QVERIFY(test::entryExists(at("top")));
        // A failure raises ArretUrg when stopFlag was set and leaves it clear otherwise.
        QCOMPARE(Fncts::ArretUrg, stopFlag);
    }

    // Lines whatever their ends; whether the text stops inside its last line; nothing from a damaged file.
    void readUtf8Lines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("lastLineEnded");
        QTest::newRow("LF") << QByteArray("a\nb\n") << true << QStringList{"a", "b"} << true;
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << true << QStringList{"a", "b"} << true;
        // A bare CR ends a line just as LF and CR LF do.
        QTest::newRow("CR") << QByteArray("a\rb\r") << true << QStringList{"a", "b"} << true;
        QTest::newRow("mixed, empty lines kept")
            << QByteArray("a\r\n\nb\r\rc\n") << true << QStringList{"a", "", "b", "", "c"} << true;
        QTest::newRow("stops inside its last line")
            << QByteArray("a\nb") << true << QStringList{"a", "b"} << false;
        // A final CR is treated as a full line end, so the last line counts as ended.
        QTest::newRow("stops after a CR of CR LF") << QByteArray("a\r") << true << QStringList{"a"} << true;
        QTest::newRow("byte-order mark dropped")
            << QByteArray("\xef\xbb\xbf\xc3\xa9\n") << true << QStringList{"é"} << true;
        // An empty file, or one holding only the byte-order mark, gives no lines and counts as
        // ended.
        QTest::newRow("empty") << QByteArray() << true << QStringList{} << true;
        QTest::newRow("mark alone") << QByteArray("\xef\xbb\xbf") << true << QStringList{} << true;
        // A line that is not UTF-8 was saved in Latin-1; the lines around it stay UTF-8.
        QTest::newRow("not UTF-8") << QByteArray("a\n\xff\n") << true << QStringList{"a", "ÿ"} << true;
        // An incomplete character at the end falls back like any other non-UTF-8 line, and that
        // line is not ended.
        QTest::newRow("cut inside a character")
            << QByteArray("a\n\xc3") << true << QStringList{"a", "Ã"} << false;
        QTest::newRow("one Latin-1 line among UTF-8 lines")
            << QByteArray("\xef\xbb\xbf\xc3\xa9t\xc3\xa9\r\ncaf\xe9\r\nna\xc3\xafve\r\n") << true
            << QStringList{"été", "café", "naïve"} << true;
        QTest::newRow("Latin-1 after the mark")
            << QByteArray("\xef\xbb\xbf\xe9\rb\r") << true << QStringList{"é", "b"} << true;
    }
    void readUtf8Lines() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(QStringList, lines);
        QFETCH(bool, lastLineEnded);
        QFile f(at("lines.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        // Seeded with the opposite of the expected value, so the check proves the function writes
        // it.
        bool ended = !lastLineEnded;
        const std::optional<QStringList> got = Fncts::LireLignesUtf8(at("lines.txt"), &ended);
        QCOMPARE(got.has_value(), readable);
        if (!readable) return;
        QCOMPARE(*got, lines);
        QCOMPARE(ended, lastLineEnded);
    }

    // A read that fails anywhere, the one that finds the end included, gives nothing: never the lines
    // read so far.
    void readUtf8LinesFailsAtEveryOffset() {
        QByteArray bytes;
        // Thirty CR LF lines, each with non-ASCII text, so a fault can land inside a character or
        // between CR and LF.
        for (int i = 0; i < 30; ++i)
            bytes += "line " + QByteArray::number(i) + " \xc3\xa9t\xc3\xa9\r\n";
        QFile f(at("lines.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        // n runs up to and including the file size, so the read that would find the end also fails
        // once. Each run must give no lines and record exactly one failure.
        for (qint64 n = 0; n <= bytes.size(); ++n) {
            test::FailingFiles failing(test::FailDevice::Fault::Read, n);
            QVERIFY2(!Fncts::LireLignesUtf8(at("lines.txt")), qPrintable(QString::number(n)));
            QCOMPARE(failing.failed(), 1);
        }
        // An offset one past the last byte is never reached, so the whole file reads normally. The
        // checks also prove the file was opened once and that no fault fired.
        test::FailingFiles past(test::FailDevice::Fault::Read, bytes.size() + 1);
        const std::optional<QStringList> whole = Fncts::LireLignesUtf8(at("lines.txt"));
        QVERIFY(whole);
        QCOMPARE(whole->size(), 30);
        QCOMPARE(whole->last(), QStringLiteral("line 29 été"));
        QCOMPARE(past.opened(), 1);
        QCOMPARE(past.failed(), 0);
    }

    void reveal() {
        test::buildTree(root(), {"Data/log.txt"});
        // Drains any earlier records, so the list read below holds only this test's calls.
        platform::Desktop::takeOpened();
        // Revealing an item opens the folder that holds it, here Data.
        Fncts::RevealEltFinder(at("Data/log.txt"));
        // No item opens nothing, so only two openings are recorded.
        Fncts::RevealEltFinder(QString());
        // The root has no parent, so "/" itself is opened.
        Fncts::RevealEltFinder(QStringLiteral("/"));
        const QList<QUrl> opened = platform::Desktop::takeOpened();
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0], QUrl::fromLocalFile(at("Data")));
        QCOMPARE(opened[1], QUrl::fromLocalFile(QStringLiteral("/")));
    }
};

QM_TEST_MAIN(TestFiles)
#include "tst_files.moc"
