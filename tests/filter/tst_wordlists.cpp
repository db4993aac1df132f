#include "support/TestSupport.h"

#include "filter/WordLists.h"
#include "platform/Dialogs.h"
#include "store/MainState.h"
#include "texts/Localisation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace qm;
using namespace qm::filter;

class TestWordLists : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString at(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(at(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) {
        QFile f(at(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        platform::Dialogs::takeRecords();
    }

    void builtInListsWhenNoFiles() {
        MainState state;
        QVERIFY(DicosCharger(state, m_dir->path()));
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
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFmot\n") << QStringList{"mot"};
        QTest::newRow("accents") << QByteArray("ÉTÉ\n") << QStringList{"été"};
    }
    void reading() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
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
        SetMotsPasser(state, {});
        QVERIFY(DicosSauver(state, m_dir->path()));
        QCOMPARE(read(kFichierBloquer), QByteArray("sex\n spaced \nété\n"));
        QCOMPARE(read(kFichierPasser), QByteArray());
        MainState back;
        QVERIFY(DicosCharger(back, m_dir->path()));
        QCOMPARE(back.MotsBloquer, state.MotsBloquer);
        QVERIFY(back.MotsPasser.isEmpty()); // an empty file is a list, not a missing one
    }

    void loadFailureNamesTheFile() {
        write(kFichierPasser, QByteArray("bad \xff\xfe\n"));
        MainState state;
        QVERIFY(!DicosCharger(state, m_dir->path()));
        QCOMPARE(state.NbBloquer(), 14); // the block list stays loaded
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].message.message,
                 QStringLiteral(
                     "Erreur pendant le chargement de “Dico LetPass Word.txt”.\nL'application va quitter."));
        QCOMPARE(shown[0].message.action, Localisation::Btn_Quit());
        QVERIFY(shown[0].message.cancel.isEmpty());
    }

    void saveFailures() {
        MainState state;
        SetMotsBloquer(state, {"a"});
        SetMotsPasser(state, {"b"});
        // No folder: nothing written, nothing said.
        QVERIFY(DicosSauver(state, at("missing")));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());

        // The block file cannot be replaced: the box, and the let-pass file left as it was.
        QVERIFY(QDir(m_dir->path()).mkdir(kFichierBloquer));
        write(kFichierPasser, "old\n");
        QVERIFY(!DicosSauver(state, m_dir->path()));
        test::expectBeeps(3);
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QStringLiteral(
                     "Error ! Please contact the authors.\nEnregistrerDicos, problem while writing file!"));
        QCOMPARE(read(kFichierPasser), QByteArray("old\n"));
    }

    void validWords() {
        QVERIFY(!MotValide(QString()));
        QVERIFY(!MotValide(QStringLiteral("  \t ")));
        QVERIFY(MotValide(QStringLiteral(" x ")));
    }
};

QM_TEST_MAIN(TestWordLists)
#include "tst_wordlists.moc"
