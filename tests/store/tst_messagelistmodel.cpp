#include "support/TestSupport.h"

#include "store/MessageListModel.h"
#include "texts/Localisation.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTimeZone>

using namespace qm;

namespace {

// A row whose only meaningful cell is the one being sorted or looked at.
MessageListModel::Cells rowWith(int column, const QString& text) {
    MessageListModel::Cells cells;
    cells[size_t(column)] = text;
    return cells;
}

// A model whose row i carries account id i + 1, so the ids show where each row went.
void fill(MessageListModel& model, int column, const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i)
        model.appendRow(rowWith(column, texts[i]), quint64(i + 1));
}

QList<quint64> idsInOrder(const MessageListModel& model) {
    QList<quint64> ids;
    for (int r = 0; r < model.rowCount(); ++r)
        ids.append(model.accountId(r));
    return ids;
}

} // namespace

class TestMessageListModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void appendAndRead() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        MessageListModel::Cells a;
        for (int c = 0; c < kMessageColumns; ++c)
            a[size_t(c)] = QStringLiteral("a%1").arg(c);
        model.appendRow(a, 42);
        model.appendRow(rowWith(ColObjet, QStringLiteral("<b>not bold</b>")), 7);

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), kMessageColumns);
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted[1][1].toInt(), 1);
        QCOMPARE(inserted[1][2].toInt(), 1);
        for (int c = 0; c < kMessageColumns; ++c) {
            QCOMPARE(model.cell(0, c), a[size_t(c)]);
            QCOMPARE(model.data(model.index(0, c)).toString(), a[size_t(c)]);
        }
        QCOMPARE(model.accountId(0), quint64(42));
        QCOMPARE(model.accountId(1), quint64(7));

        // Mail text is shown exactly as it came, as a plain string.
        const QVariant subject = model.data(model.index(1, ColObjet));
        QCOMPARE(subject.typeId(), QMetaType::QString);
        QCOMPARE(subject.toString(), QStringLiteral("<b>not bold</b>"));
    }

    void outsideTheTable_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("row -1") << -1 << 0;
        QTest::newRow("row past the end") << 1 << 0;
        QTest::newRow("column -1") << 0 << -1;
        QTest::newRow("column 13") << 0 << kMessageColumns;
    }
    void outsideTheTable() {
        QFETCH(int, row);
        QFETCH(int, column);
        MessageListModel model;
        model.appendRow(rowWith(ColDe, QStringLiteral("x")), 9);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        QCOMPARE(model.cell(row, column), QString());
        QVERIFY(!model.setCell(row, column, QStringLiteral("y")));
        QCOMPARE(changed.size(), 0);
        if (column >= 0 && column < kMessageColumns) QCOMPARE(model.accountId(row), quint64(0));
        QCOMPARE(model.cell(0, ColDe), QStringLiteral("x"));
    }

    void setCellSignals() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(model, ColDe, {"a", "b"});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        QVERIFY(model.setCell(1, ColObjet, QStringLiteral("hello")));
        QCOMPARE(model.cell(1, ColObjet), QStringLiteral("hello"));
        QCOMPARE(model.cell(0, ColObjet), QString());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex(), model.index(1, ColObjet));
        QCOMPARE(changed[0][1].toModelIndex(), model.index(1, ColObjet));

        // Writing the same text again repaints nothing.
        QVERIFY(model.setCell(1, ColObjet, QStringLiteral("hello")));
        QCOMPARE(changed.size(), 1);

        // A new decision changes the dot of the same row as well.
        changed.clear();
        QVERIFY(model.setCell(0, ColDecision, kDecSpam));
        QCOMPARE(changed.size(), 2);
        QList<QModelIndex> touched{changed[0][0].toModelIndex(), changed[1][0].toModelIndex()};
        QVERIFY(touched.contains(model.index(0, ColDecision)));
        QVERIFY(touched.contains(model.index(0, ColDot)));
        const int dotSignal = touched.indexOf(model.index(0, ColDot));
        QVERIFY(changed[dotSignal][2].value<QList<int>>().contains(Qt::DecorationRole));

        // The test-result column has no dot of its own.
        changed.clear();
        QVERIFY(model.setCell(0, ColTest, kDecConnu));
        QCOMPARE(changed.size(), 1);
    }

    void decorationColours_data() {
        QTest::addColumn<QString>("decision");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("spam: red") << kDecSpam << QColor(Qt::red);
        QTest::newRow("inco: grey") << kDecInco << QColor(Qt::gray);
        QTest::newRow("connu: green") << kDecConnu << QColor(Qt::green);
        QTest::newRow("empty: none") << QString() << QColor();
        QTest::newRow("other case: none") << QStringLiteral("Spam") << QColor();
        QTest::newRow("command text: none") << QStringLiteral("vrif") << QColor();
    }
    void decorationColours() {
        QFETCH(QString, decision);
        QFETCH(QColor, expected);
        MessageListModel model;
        MessageListModel::Cells cells = rowWith(ColDecision, decision);
        // The dot follows the decision, never the test result.
        cells[ColTest] = kDecConnu;
        model.appendRow(cells, 1);

        const QVariant dot = model.data(model.index(0, ColDot), Qt::DecorationRole);
        if (expected.isValid()) {
            QCOMPARE(dot.value<QColor>(), expected);
        } else {
            QVERIFY(!dot.isValid());
        }
        for (int c = 1; c < kMessageColumns; ++c)
            QVERIFY(!model.data(model.index(0, c), Qt::DecorationRole).isValid());
    }

    void dotFollowsSetCell() {
        MessageListModel model;
        model.appendRow(rowWith(ColDecision, kDecInco), 1);
        QCOMPARE(model.data(model.index(0, ColDot), Qt::DecorationRole).value<QColor>(), QColor(Qt::gray));
        model.setCell(0, ColDecision, kDecSpam);
        QCOMPARE(model.data(model.index(0, ColDot), Qt::DecorationRole).value<QColor>(), QColor(Qt::red));
    }

    void headerTitles() {
        MessageListModel model;
        const QStringList titles = Localisation::ColumnTitles();
        QCOMPARE(titles.size(), kMessageColumns);
        for (int c = 0; c < kMessageColumns; ++c)
            QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), titles[c]);
        QVERIFY(!model.headerData(kMessageColumns, Qt::Horizontal).isValid());
        QVERIFY(!model.headerData(-1, Qt::Horizontal).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
    }

    void sortBy_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<quint64>>("expected"); // account ids (= original row + 1) in the new order

        QTest::newRow("record numbers as numbers, not text")
            << int(ColNo) << true << QStringList{"10", "9", "100", "2"} << QList<quint64>{4, 2, 1, 3};
        QTest::newRow("server numbers descending")
            << int(ColID) << false << QStringList{"10", "9", "100", "2"} << QList<quint64>{3, 1, 2, 4};
        QTest::newRow("account index: equal rows keep their order")
            << int(ColCpteIdx) << true << QStringList{"1", "0", "1", "0"} << QList<quint64>{2, 4, 1, 3};
        QTest::newRow("account index descending: equal rows keep their order")
            << int(ColCpteIdx) << false << QStringList{"1", "0", "1", "0"} << QList<quint64>{1, 3, 2, 4};
        QTest::newRow("numbers with blanks and signs")
            << int(ColID) << true << QStringList{" 3", "-1", "12 "} << QList<quint64>{2, 1, 3};
        QTest::newRow("non-numbers before numbers")
            << int(ColNo) << true << QStringList{"5", "x", "", "3"} << QList<quint64>{3, 2, 4, 1};
        QTest::newRow("subject as text, case ignored, ties stable")
            << int(ColObjet) << true << QStringList{"b", "A", "a", "C"} << QList<quint64>{2, 3, 1, 4};
        QTest::newRow("subject descending, ties stable")
            << int(ColObjet) << false << QStringList{"b", "A", "a", "C"} << QList<quint64>{4, 1, 2, 3};
        QTest::newRow("size is text")
            << int(ColTaille) << true << QStringList{"9 Ko", "10 Ko"} << QList<quint64>{2, 1};
        QTest::newRow("date without a date source: as text")
            << int(ColDate) << true << QStringList{"2024-03-01", "2023-12-31"} << QList<quint64>{2, 1};
        QTest::newRow("empty list") << int(ColNo) << true << QStringList{} << QList<quint64>{};
    }
    void sortBy() {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QStringList, texts);
        QFETCH(QList<quint64>, expected);

        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(model, column, texts);
        model.sortBy(column, ascending);
        QCOMPARE(idsInOrder(model), expected);
        // Cells travel with their row.
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.cell(r, column), texts[int(model.accountId(r)) - 1]);
    }

    void sortByDate() {
        MessageListModel model;
        // Shown dates sort wrongly as text; the real dates are elsewhere, by record number.
        const QStringList shown{"05/01/2024", "01/02/2025", "03/01/2024", "09/09/2099"};
        const QList<QDateTime> real{
            QDateTime(QDate(2024, 1, 5), QTime(10, 0), QTimeZone::utc()),
            QDateTime(QDate(2025, 2, 1), QTime(10, 0), QTimeZone::utc()),
            // Same instant as record 1, written in another zone: a tie, kept in order.
            QDateTime(QDate(2024, 1, 5), QTime(11, 0), QTimeZone(3600)),
            QDateTime(), // no usable Date header
        };
        for (int i = 0; i < shown.size(); ++i) {
            MessageListModel::Cells cells;
            cells[ColNo] = QString::number(i + 1);
            cells[ColDate] = shown[i];
            model.appendRow(cells, quint64(i + 1));
        }
        QList<int> asked;
        const auto dateOf = [&](int no) {
            asked.append(no);
            return real.value(no - 1);
        };

        model.sortBy(ColDate, true, dateOf);
        QCOMPARE(idsInOrder(model), (QList<quint64>{4, 1, 3, 2}));
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, (QList<int>{1, 2, 3, 4}));

        model.sortBy(ColDate, false, dateOf);
        QCOMPARE(idsInOrder(model), (QList<quint64>{2, 1, 3, 4}));

        // The date source is used for the date column only.
        model.sortBy(ColNo, false, dateOf);
        QCOMPARE(idsInOrder(model), (QList<quint64>{4, 3, 2, 1}));
    }

    void sortKeepsViewsOnTheirRows() {
        MessageListModel model;
        fill(model, ColNo, {"3", "1", "2"});
        const QPersistentModelIndex selected(model.index(0, ColObjet)); // record 3
        QSignalSpy about(&model, &QAbstractItemModel::layoutAboutToBeChanged);
        QSignalSpy changed(&model, &QAbstractItemModel::layoutChanged);

        model.sortBy(ColNo, true);
        QCOMPARE(about.size(), 1);
        QCOMPARE(changed.size(), 1);
        QVERIFY(selected.isValid());
        QCOMPARE(selected.row(), 2);
        QCOMPARE(selected.column(), int(ColObjet));
        QCOMPARE(model.cell(selected.row(), ColNo), QStringLiteral("3"));
    }

    void sortByColumnOutsideDoesNothing() {
        MessageListModel model;
        fill(model, ColNo, {"2", "1"});
        QSignalSpy changed(&model, &QAbstractItemModel::layoutChanged);
        model.sortBy(-1, true);
        model.sortBy(kMessageColumns, true);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(idsInOrder(model), (QList<quint64>{1, 2}));
    }

    void rowOfRecord() {
        MessageListModel model;
        fill(model, ColNo, {"4", "2", "3", "1"});
        QCOMPARE(model.rowOfRecord(3), 2);
        model.sortBy(ColNo, true);
        for (int no = 1; no <= 4; ++no)
            QCOMPARE(model.rowOfRecord(no), no - 1);
        model.sortBy(ColNo, false);
        QCOMPARE(model.rowOfRecord(4), 0);
        QCOMPARE(model.rowOfRecord(1), 3);
        QCOMPARE(model.rowOfRecord(5), -1);
        QCOMPARE(model.rowOfRecord(0), -1);
        QCOMPARE(model.rowOfRecord(-1), -1);
    }

    void clear() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(model, ColNo, {"1", "2"});
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.clear();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.rowOfRecord(1), -1);
        QCOMPARE(model.cell(0, ColNo), QString());
        model.appendRow(rowWith(ColNo, QStringLiteral("1")), 5);
        QCOMPARE(model.rowOfRecord(1), 0);
        QCOMPARE(model.accountId(0), quint64(5));
    }
};

QM_TEST_MAIN(TestMessageListModel)
#include "tst_messagelistmodel.moc"
