/*
 * Checks how DicosCharger loads the block and let-pass word lists from a folder, how DicosSauver
 * writes them back, and how MotValide decides what counts as a word. init gives each test, and
 * each data row, a fresh temporary folder, and the helpers write and read files in it by bare
 * name. Failures are provoked in two ways: a folder standing where a file should be, or
 * test::FailingFiles, which makes reads or writes of one named file fail after a given number of
 * bytes. Besides the lists and the returned error text, most failure tests check that no dialog
 * was recorded and no beep counted, so showing the error is left to the caller.
 */
#include "support/FailDevice.h"
#include "support/TestSupport.h"

#include "filter/WordLists.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "store/MainState.h"
#include "texts/Localisation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

using namespace qm;
using namespace qm::filter;

class TestWordLists : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Joins a bare name to the current temporary folder, so it can only be used after init has
    // created m_dir.
    QString at(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    // Replaces the file whole with the given bytes. A failed QVERIFY returns from this helper
    // only: the test is marked failed, but the calling test keeps running.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(at(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) {
        QFile f(at(name));
        // "<missing>" differs from any content a test expects, the empty one included, so an
        // absent file never passes a comparison against an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private Q_SLOTS:
    void init() {
        // Runs before every test function and every data row, so files left by one case never
        // reach the next; the previous folder is deleted when it is replaced.
        m_dir = std::make_unique<QTemporaryDir>();
        // Drops dialog records left by earlier tests, so each later isEmpty check sees only this
        // test's dialogs.
        platform::Dialogs::takeRecords();
    }

    void builtInListsWhenNoFiles() {
        MainState state;
        QVERIFY(DicosCharger(state, m_dir->path()));
        // With neither file present, both lists come from the built-in ones: 14 block entries from
        // "*** spam ***" to "xxx", and 3 let-pass entries.
        QCOMPARE(state.MotsBloquer, MotsBloquerInclus());
        QCOMPARE(state.NbBloquer(), 14);
        QCOMPARE(state.MotsBloquer.first(), QStringLiteral("*** spam ***"));
        QCOMPARE(state.MotsBloquer.last(), QStringLiteral("xxx"));
        QCOMPARE(state.NbPasser(), 3);
        QVERIFY(!QFileInfo::exists(at(kFichierBloquer))); // written only at quit
    }

    // How lines become entries: lower case, blanks kept, empty and blank lines left out, any line end.
    void reading_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("case, blanks, empty line")
            << QByteArray("Viagra\n  free  \n\n") << QStringList{"viagra", "  free  "};
        QTest::newRow("no final line end") << QByteArray("one\ntwo") << QStringList{"one", "two"};
        QTest::newRow("CR LF and CR")
            << QByteArray("one\r\ntwo\rthree\r\n") << QStringList{"one", "two", "three"};
        QTest::newRow("blank-only line") << QByteArray("a\n   \n\t\nb\n") << QStringList{"a", "b"};
        // The byte-order mark at the start of the file is dropped rather than kept as part of the
        // first word.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFmot\n") << QStringList{"mot"};
        // Lower-casing also applies outside ASCII.
        QTest::newRow("accents") << QByteArray("ÉTÉ\n") << QStringList{"été"};
        // Lines of control and format characters are no words: they would be written back for ever.
        QTest::newRow("NUL lines") << QByteArray("a\n\0\n\0\0\0\nb\n", 10) << QStringList{"a", "b"};
        QTest::newRow("NUL among blanks") << QByteArray(" \0\t\0 \nb\n", 8) << QStringList{"b"};
        QTest::newRow("control characters") << QByteArray("\x01\x02\x1b\x7f\nb\n") << QStringList{"b"};
        QTest::newRow("C1 controls and zero-width space")
            << QByteArray("\xc2\x85\xc2\x9b\n\xe2\x80\x8b\nb\n") << QStringList{"b"};
        // A line that holds printable letters is kept whole, NUL included: only lines with no
        // printable non-blank character are left out.
        QTest::newRow("a word holding a NUL stays")
            << QByteArray("A\0B\n", 4) << QStringList{QStringLiteral("a") + QChar(0) + QStringLiteral("b")};
    }
    void reading() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        // Only the block file is written, so the let-pass list must still come from its built-in
        // list: a missing file does not empty the other list.
        write(kFichierBloquer, file);
        MainState state;
        QVERIFY(DicosCharger(state, m_dir->path()));
        QCOMPARE(state.MotsBloquer, expected);
        QCOMPARE(state.NbBloquer(), expected.size());
        QCOMPARE(state.MotsPasser, MotsPasserInclus());
    }

    void roundTrip() {
        MainState state;
        SetMotsBloquer(state, {"sex", " spaced ", "été"});
        // An empty let-pass list is still saved, as an empty file; the reload below must tell that
        // apart from a missing file, which would bring back the built-in list.
        SetMotsPasser(state, {});
        QVERIFY(DicosSauver(state, m_dir->path()));
        // Each entry is written as UTF-8 with blanks and case kept, followed by a bare line feed,
        // the last one included.
        QCOMPARE(read(kFichierBloquer), QByteArray("sex\n spaced \nété\n"));
        QCOMPARE(read(kFichierPasser), QByteArray());
        MainState back;
        QVERIFY(DicosCharger(back, m_dir->path()));
        QCOMPARE(back.MotsBloquer, state.MotsBloquer);
        QVERIFY(back.MotsPasser.isEmpty()); // an empty file is a list, not a missing one
    }

    // A word saved in Latin-1 by another editor is read as such among the UTF-8 ones, and the next save
    // writes it in UTF-8.
    void latin1LineIsReadAndSavedAsUtf8() {
        // The block file mixes a Latin-1 line and a UTF-8 line, both with CR LF ends; the save
        // below writes both lines in UTF-8 with bare line feeds.
        write(kFichierBloquer, QByteArray("caf\xe9\r\n\xc3\xa9t\xc3\xa9\r\n"));
        write(kFichierPasser, QByteArray("na\xefve@example.org\n"));
        MainState state;
        QVERIFY(DicosCharger(state, m_dir->path()));
        QCOMPARE(state.MotsBloquer, (QStringList{"café", "été"}));
        QCOMPARE(state.MotsPasser, QStringList{"naïve@example.org"});
        // A Latin-1 line is not a read failure, so no file is named as unreadable.
        QVERIFY(state.DicosIllisibles.isEmpty());
        QVERIFY(DicosSauver(state, m_dir->path()));
        QCOMPARE(read(kFichierBloquer), QByteArray("caf\xc3\xa9\n\xc3\xa9t\xc3\xa9\n"));
        QCOMPARE(read(kFichierPasser), QByteArray("na\xc3\xafve@example.org\n"));
    }

    // A file that cannot be read (here a folder in its place) leaves its list empty, not the built-in
    // one, while the other list loads; the loader names it for its caller to show and shows nothing
    // itself; the save keeps it as it is.
    void unreadableFileLeavesItsListEmptyAndKept_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("block file") << kFichierBloquer;
        QTest::newRow("let-pass file") << kFichierPasser;
    }
    void unreadableFileLeavesItsListEmptyAndKept() {
        QFETCH(QString, failing);
        // other is the file that must still load, and later be saved, normally.
        const QString other = failing == kFichierBloquer ? kFichierPasser : kFichierBloquer;
        // A folder under the file's name makes opening it for reading fail even though the name
        // exists.
        QVERIFY(QDir(m_dir->path()).mkdir(failing));
        write(other, "word\n");
        MainState state;
        QCOMPARE(DicosCharger(state, m_dir->path()).erreur,
                 QStringLiteral("Erreur pendant le chargement de “%1”.\n").arg(failing) +
                     Localisation::Txt_DicosIllisibles());
        // The failing name appears exactly once.
        QCOMPARE(state.DicosIllisibles, QStringList{failing});
        QCOMPARE(failing == kFichierBloquer ? state.MotsBloquer : state.MotsPasser, QStringList());
        QCOMPARE(failing == kFichierBloquer ? state.MotsPasser : state.MotsBloquer, QStringList{"word"});
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QCOMPARE(platform::takeBeepCount(), 0);

        // Both lists are given new entries, yet the save succeeds; the folder under the failing
        // name stays, and only the other file receives its new entry.
        SetMotsBloquer(state, {"a"});
        SetMotsPasser(state, {"b"});
        QVERIFY(DicosSauver(state, m_dir->path()));
        QVERIFY(QFileInfo(at(failing)).isDir());
        QCOMPARE(read(other), QByteArray(failing == kFichierBloquer ? "b\n" : "a\n"));
    }

    void saveFailures() {
        MainState state;
        SetMotsBloquer(state, {"a"});
        SetMotsPasser(state, {"b"});
        // No folder: nothing written, nothing said.
        QVERIFY(DicosSauver(state, at("missing")));

        // The block file cannot be replaced: the report for the caller, and the let-pass file left as it was.
        QVERIFY(QDir(m_dir->path()).mkdir(kFichierBloquer));
        // Known old content, so the check below shows the let-pass file was not replaced once the
        // block file failed.
        write(kFichierPasser, "old\n");
        // A write failure returns this fixed text; saveFailsCleanlyAtEveryOffset expects the same
        // text, so both tests must change together with it.
        QCOMPARE(DicosSauver(state, m_dir->path()).erreur,
                 QStringLiteral(
                     "Error ! Please contact the authors.\nEnregistrerDicos, problem while writing file!"));
        QCOMPARE(read(kFichierPasser), QByteArray("old\n"));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // The one rule for loading and for typing a word: at least one printable character that is no blank.
    void validWords_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks and tabs") << QStringLiteral("  \t ") << false;
        QTest::newRow("line ends") << QStringLiteral("\r\n") << false;
        // Unicode space separators count as blanks, not just ASCII space and tab.
        QTest::newRow("no-break spaces") << QStringLiteral("\u00a0\u2007\u3000") << false;
        QTest::newRow("NUL") << QString(1, QChar(0)) << false;
        QTest::newRow("NULs and blanks") << QString(1, QChar(0)) + QStringLiteral("  ") + QChar(0) << false;
        QTest::newRow("C0 controls") << QStringLiteral("\x01\x1f") << false;
        QTest::newRow("DEL and C1 controls") << QStringLiteral("\x7f\u0085\u009b") << false;
        QTest::newRow("zero-width space and joiner") << QStringLiteral("\u200b\u200d") << false;
        QTest::newRow("byte-order mark") << QStringLiteral("\ufeff") << false;
        // A lone high surrogate is no character; a correct pair, as in the last row, is valid.
        QTest::newRow("lone surrogate") << QString(1, QChar(0xD83D)) << false;
        // Low half first and high half second: the two cannot pair, so neither forms a character.
        QTest::newRow("two lone surrogates") << QString(1, QChar(0xDE00)) + QChar(0xD83D) << false;
        QTest::newRow("letter in blanks") << QStringLiteral(" x ") << true;
        // One printable character is enough whatever surrounds it, which is why reading_data keeps
        // the word holding a NUL.
        QTest::newRow("letter after a NUL") << QString(1, QChar(0)) + QStringLiteral("x") << true;
        QTest::newRow("one digit") << QStringLiteral("7") << true;
        QTest::newRow("punctuation") << QStringLiteral("*") << true;
        QTest::newRow("accented letter") << QStringLiteral("é") << true;
        QTest::newRow("ideograph") << QStringLiteral("件") << true;
        QTest::newRow("character beyond the BMP") << QStringLiteral("😀") << true;
    }
    void validWords() {
        QFETCH(QString, word);
        QFETCH(bool, valid);
        QCOMPARE(MotValide(word), valid);
    }

    // Both lists are written owner-only, over an old file with the umask's mode too.
    void savedOwnerOnly_data() {
        QTest::addColumn<bool>("oldFiles");
        QTest::newRow("new files") << false;
        QTest::newRow("old files readable by all") << true;
    }
    void savedOwnerOnly() {
        QFETCH(bool, oldFiles);
        // Owner read and write, group and others read only: an old file that others can read.
        const QFile::Permissions all =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        // Every group and other bit; none of these may remain on a saved file.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        if (oldFiles) {
            for (const QString& name : {kFichierBloquer, kFichierPasser}) {
                write(name, "old\n");
                QVERIFY(QFile::setPermissions(at(name), all));
                // Confirms the setup really gave others read access; otherwise the old-files row
                // would test nothing the new-files row does not.
                QVERIFY(QFile::permissions(at(name)) & QFile::ReadOther);
            }
        }
        MainState state;
        SetMotsBloquer(state, {"sex"});
        SetMotsPasser(state, {"example.com"});
        QVERIFY(DicosSauver(state, m_dir->path()));
        for (const QString& name : {kFichierBloquer, kFichierPasser}) {
            // Also checked in the old-files row: replacing a file must not carry over its wider
            // mode.
            QCOMPARE(QFile::permissions(at(name)) & others, QFile::Permissions());
            QVERIFY(QFile::permissions(at(name)).testFlags(QFile::ReadOwner | QFile::WriteOwner));
        }
        QCOMPARE(read(kFichierBloquer), QByteArray("sex\n"));
    }

    // A device failing after any number of bytes of one file: the report, and every file not yet
    // replaced whole; the let-pass file is written only after the block file.
    void saveFailsCleanlyAtEveryOffset_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("block file") << kFichierBloquer;
        QTest::newRow("let-pass file") << kFichierPasser;
    }
    void saveFailsCleanlyAtEveryOffset() {
        QFETCH(QString, failing);
        MainState state;
        // The built-in lists plus two longer entries, one of them non-ASCII, make the failing file
        // over 80 bytes and let a failure fall inside a multi-byte character.
        SetMotsBloquer(state, MotsBloquerInclus());
        SetMotsPasser(state, MotsPasserInclus() + QStringList{"été@example.org", "a long let-pass entry"});
        const QByteArray oldBlock("old block\n");
        const QByteArray oldPass("old pass\n");
        // The expected saved bytes are built entry by entry: UTF-8 text followed by one line feed.
        QByteArray newBlock;
        for (const QString& w : state.MotsBloquer)
            newBlock += w.toUtf8() + '\n';
        QByteArray newPass;
        for (const QString& w : state.MotsPasser)
            newPass += w.toUtf8() + '\n';
        const qint64 size = failing == kFichierBloquer ? newBlock.size() : newPass.size();
        QVERIFY(size > 80);

        const QString box = QStringLiteral(
            "Error ! Please contact the authors.\nEnregistrerDicos, problem while writing file!");
        // n runs from 0 to size - 1, so the write fails after every possible byte count short of
        // the whole file.
        for (qint64 n = 0; n < size; ++n) {
            const QString why = QStringLiteral("failing after %1 bytes").arg(n);
            // Both files are reset to known old content each round, so any partial write would
            // show.
            write(kFichierBloquer, oldBlock);
            write(kFichierPasser, oldPass);
            // Lives for this round only; writes to the failing file stop after n bytes.
            test::FailingFiles fault(test::FailDevice::Fault::Write, n, failing);
            QVERIFY2(DicosSauver(state, m_dir->path()).erreur == box, qPrintable(why));
            // The failure is met exactly once per save.
            QCOMPARE(fault.failed(), 1);
            // The block file is written first, so in the let-pass row it already holds its new
            // content when the let-pass write fails; the let-pass file keeps its old bytes in both
            // rows.
            QCOMPARE(read(kFichierBloquer), failing == kFichierBloquer ? oldBlock : newBlock);
            QCOMPARE(read(kFichierPasser), oldPass);
            // No extra file, hidden ones included, is left in the folder after a failed save.
            QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        }
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QCOMPARE(platform::takeBeepCount(), 0);

        // A limit far beyond the file size never triggers, so the save succeeds, opens the watched
        // file once and writes both lists.
        test::FailingFiles past(test::FailDevice::Fault::Write, 10000, failing);
        QVERIFY(DicosSauver(state, m_dir->path()));
        QCOMPARE(past.opened(), 1);
        QCOMPARE(read(kFichierBloquer), newBlock);
        QCOMPARE(read(kFichierPasser), newPass);
    }

    // A read failing after any number of bytes, the read that finds the end included, fails the load and
    // names the file; the file itself is untouched.
    void loadFailsCleanlyAtEveryOffset_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("block file") << kFichierBloquer;
        QTest::newRow("let-pass file") << kFichierPasser;
    }
    void loadFailsCleanlyAtEveryOffset() {
        QFETCH(QString, failing);
        QByteArray bytes;
        for (const QString& w : MotsBloquerInclus())
            bytes += w.toUtf8() + "\r\n";
        write(kFichierBloquer, bytes);
        write(kFichierPasser, bytes);
        const QString message = QStringLiteral("Erreur pendant le chargement de “%1”.\n").arg(failing) +
                                Localisation::Txt_DicosIllisibles();
        // n goes up to bytes.size() inclusive: the last round fails the read that would find the
        // end of the file, and that must fail the load too.
        for (qint64 n = 0; n <= bytes.size(); ++n) {
            const QString why = QStringLiteral("failing after %1 bytes").arg(n);
            test::FailingFiles fault(test::FailDevice::Fault::Read, n, failing);
            // A fresh state each round, so every load starts from nothing.
            MainState state;
            QVERIFY2(DicosCharger(state, m_dir->path()).erreur == message, qPrintable(why));
            QCOMPARE(fault.failed(), 1);
        }
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        // Failed reads leave both files byte for byte as written.
        QCOMPARE(read(kFichierBloquer), bytes);
        QCOMPARE(read(kFichierPasser), bytes);

        // One past the size lets every read through, the read that finds the end included, so both
        // files load in full.
        test::FailingFiles past(test::FailDevice::Fault::Read, bytes.size() + 1, failing);
        MainState state;
        QVERIFY(DicosCharger(state, m_dir->path()));
        QCOMPARE(state.MotsBloquer, MotsBloquerInclus());
        // Both files hold the built-in block words, so the let-pass list equals MotsBloquerInclus
        // here.
        QCOMPARE(state.MotsPasser, MotsBloquerInclus());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }
};

QM_TEST_MAIN(TestWordLists)
#include "tst_wordlists.moc"
