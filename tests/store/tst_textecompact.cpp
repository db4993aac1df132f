#include "support/TestSupport.h"

#include "store/MessageRecord.h"
#include "store/TexteCompact.h"

using namespace qm;

class TestTexteCompact : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A body kept compact reads back as the very text that was given, whatever it holds: the spam test,
    // the source pane and the history read it again at every turn.
    void theSameTextComesBack_data() {
        QTest::addColumn<QString>("texte");
        QTest::newRow("empty") << QString();
        QTest::newRow("ASCII") << QStringLiteral("Bonjour,\nvoici le rapport de la semaine.\n");
        QTest::newRow("Latin-1 accents") << QStringLiteral("Réunion à 10 h, équipe complète.\n");
        QTest::newRow("beyond Latin-1") << QStringLiteral("L’offre à 20 € — « merci ».\n");
        QTest::newRow("Asian script") << QStringLiteral("会議は明日の十時です。");
        QTest::newRow("Asian script in ASCII")
            << QStringLiteral("Hello, world. 会議は明日です. And more ASCII here.");
        QTest::newRow("pair beyond the basic plane") << QString::fromUcs4(U"smile \U0001F600 ok");
        QTest::newRow("lone high surrogate") << QStringLiteral("abc") + QChar(0xD801) + QStringLiteral("def");
        QTest::newRow("lone low surrogate") << QChar(0xDC00) + QStringLiteral("texte ASCII qui suit");
        QTest::newRow("byte-order mark first") << QChar(0xFEFF) + QStringLiteral("texte");
        QTest::newRow("nul and noncharacters")
            << QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0xFFFF) + QChar(0xFFFE);
    }
    void theSameTextComesBack() {
        QFETCH(QString, texte);
        const TexteCompact c(texte);
        QCOMPARE(c.texte(), texte);
        QCOMPARE(c.isEmpty(), texte.isEmpty());
        QVERIFY(c == texte);
        // As a record's field: given as a QString, read as one.
        MessageRecord r;
        r.EmailPText = texte;
        const QString lu = r.EmailPText;
        QCOMPARE(lu, texte);
        QCOMPARE(lu.size(), texte.size());
    }
};

QM_TEST_MAIN(TestTexteCompact)
#include "tst_textecompact.moc"
