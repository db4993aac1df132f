#include "support/TestSupport.h"

#include "store/AccountRecord.h"
#include "store/MessageListModel.h"
#include "texts/Localisation.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimeZone>

using namespace qm;

namespace {

MessageRecord message(int id, const QString& subject = QString(), quint64 account = 0) {
    MessageRecord r;
    r.ID = id;
    r.Objet = subject;
    r.CompteId = account;
    return r;
}

// The server numbers of the rows, in the list's order: they show where each record went.
QList<int> idsInOrder(const MessageListModel& model) {
    QList<int> ids;
    for (int r = 0; r < model.rowCount(); ++r)
        ids.append(model.record(r)->ID);
    return ids;
}

// The counters against a count of the records themselves.
void checkCounts(const MessageListModel& model) {
    int counts[3] = {0, 0, 0};
    for (int r = 0; r < model.rowCount(); ++r)
        ++counts[int(model.record(r)->Decision)];
    QCOMPARE(model.count(Verdict::Spam), counts[0]);
    QCOMPARE(model.count(Verdict::Inco), counts[1]);
    QCOMPARE(model.count(Verdict::Connu), counts[2]);
}

Accounts twoAccounts() {
    Accounts accounts;
    AccountRecord a = DefaultAccount();
    a.UserCpte = QStringLiteral("Home");
    accounts.append(a);
    a.UserCpte = QStringLiteral("Work");
    accounts.append(a);
    return accounts;
}

} // namespace

class TestMessageListModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every column is worked out from the one record; mail text stays plain.
    void columnsFromTheRecord() {
        Accounts accounts = twoAccounts();
        MessageListModel model;
        model.setAccounts(&accounts);
        model.setDateText([](const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy HH:mm")); });
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        MessageRecord r = message(42, QStringLiteral("<b>not bold</b>"), accounts[1].Id);
        r.De = QStringLiteral("a@b.fr");
        r.EmailDate = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
        r.EmailTaille = QStringLiteral(">1 234");
        r.EmailPJ = QStringLiteral("a.pdf, b.png, c.txt");
        r.Decision = Verdict::Spam;
        r.Test = Verdict::Connu;
        r.No = 99; // the list numbers its records itself
        QCOMPARE(model.append(r), 0);
        QCOMPARE(model.append(message(7)), 1);

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), kMessageColumns);
        QCOMPARE(inserted.size(), 2);
        const QStringList expected{
            "",  "1", "42",   "Work",  "a@b.fr", "<b>not bold</b>", "01/12/2026 09:30", ">1 234",
            "3", "1", "spam", "connu", ""};
        for (int c = 0; c < kMessageColumns; ++c) {
            QCOMPARE(model.cell(0, c), expected[c]);
            const QVariant shown = model.data(model.index(0, c));
            QCOMPARE(shown.typeId(), QMetaType::QString);
            QCOMPARE(shown.toString(), expected[c]);
        }
        // No date, no attachment, an unknown account: blank cells.
        QCOMPARE(model.cell(1, ColNo), QStringLiteral("2"));
        QCOMPARE(model.cell(1, ColDate), QString());
        QCOMPARE(model.cell(1, ColPJ), QString());
        QCOMPARE(model.cell(1, ColCpte), QString());
        QCOMPARE(model.cell(1, ColCpteIdx), QString());
        QCOMPARE(model.cell(1, ColDecision), QStringLiteral("inco"));

        // A reorder of the accounts shows at once, and is signalled.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        accounts.swap(0, 1);
        model.accountsChanged();
        QCOMPARE(model.cell(0, ColCpte), QStringLiteral("Work"));
        QCOMPARE(model.cell(0, ColCpteIdx), QStringLiteral("0"));
        QCOMPARE(changed.size(), 2);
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
        model.append(message(1, QStringLiteral("x")));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        QCOMPARE(model.cell(row, column), QString());
        QVERIFY(!model.data(model.index(row, column)).isValid());
        if (column >= 0 && column < kMessageColumns) {
            QVERIFY(!model.setDecision(row, Verdict::Spam));
            QVERIFY(!model.setTest(row, Verdict::Spam));
            QVERIFY(!model.remove(row));
            QCOMPARE(model.record(row), nullptr);
        }
        QCOMPARE(changed.size(), 0);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.count(Verdict::Inco), 1);
    }

    void verdictSignals() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.append(message(1));
        model.append(message(2));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // A new decision changes the dot of the same row as well.
        QVERIFY(model.setDecision(0, Verdict::Spam));
        QCOMPARE(changed.size(), 2);
        QList<QModelIndex> touched{changed[0][0].toModelIndex(), changed[1][0].toModelIndex()};
        QVERIFY(touched.contains(model.index(0, ColDecision)));
        QVERIFY(touched.contains(model.index(0, ColDot)));
        const int dotSignal = touched.indexOf(model.index(0, ColDot));
        QVERIFY(changed[dotSignal][2].value<QList<int>>().contains(Qt::DecorationRole));

        // The same verdict again repaints nothing.
        QVERIFY(model.setDecision(0, Verdict::Spam));
        QCOMPARE(changed.size(), 2);

        // The test-result column has no dot of its own.
        changed.clear();
        QVERIFY(model.setTest(1, Verdict::Connu));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex(), model.index(1, ColTest));
        QCOMPARE(model.record(1)->Decision, Verdict::Inco);
        checkCounts(model);
    }

    void dotColours_data() {
        QTest::addColumn<Verdict>("decision");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("spam: red") << Verdict::Spam << QColor(Qt::red);
        QTest::newRow("inco: grey") << Verdict::Inco << QColor(Qt::gray);
        QTest::newRow("connu: green") << Verdict::Connu << QColor(Qt::green);
    }
    void dotColours() {
        QFETCH(Verdict, decision);
        QFETCH(QColor, expected);
        MessageListModel model;
        MessageRecord r = message(1);
        r.Decision = decision;
        // The dot follows the decision, never the test result.
        r.Test = decision == Verdict::Connu ? Verdict::Spam : Verdict::Connu;
        model.append(r);
        QCOMPARE(model.data(model.index(0, ColDot), Qt::DecorationRole).value<QColor>(), expected);
        for (int c = 1; c < kMessageColumns; ++c)
            QVERIFY(!model.data(model.index(0, c), Qt::DecorationRole).isValid());
        model.setDecision(0, Verdict::Spam);
        QCOMPARE(model.data(model.index(0, ColDot), Qt::DecorationRole).value<QColor>(), QColor(Qt::red));
    }

    void verdictTexts() {
        for (const Verdict v : {Verdict::Spam, Verdict::Inco, Verdict::Connu})
            QCOMPARE(VerdictDeTexte(TexteVerdict(v)), v);
        QCOMPARE(TexteVerdict(Verdict::Inco), QStringLiteral("inco"));
        for (const char* other : {"", "Spam", "vrif", "inconnu"})
            QCOMPARE(VerdictDeTexte(QLatin1String(other)), std::nullopt);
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
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<QList<int>>("expected"); // server numbers (= original row + 1) in the new order

        QTest::newRow("subject as text, case ignored, ties stable")
            << int(ColObjet) << true << QStringList{"b", "A", "a", "C"} << QList<int>{2, 3, 1, 4};
        QTest::newRow("subject descending, ties stable")
            << int(ColObjet) << false << QStringList{"b", "A", "a", "C"} << QList<int>{4, 1, 2, 3};
        QTest::newRow("server numbers descending")
            << int(ColID) << false << QStringList{"x", "y", "z"} << QList<int>{3, 2, 1};
        QTest::newRow("empty list") << int(ColNo) << true << QStringList{} << QList<int>{};
    }
    void sortBy() {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QStringList, subjects);
        QFETCH(QList<int>, expected);

        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < subjects.size(); ++i)
            model.append(message(i + 1, subjects[i]));
        model.sortBy(column, ascending);
        QCOMPARE(idsInOrder(model), expected);
        // Every cell travels with its record.
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.cell(r, ColObjet), subjects[model.record(r)->ID - 1]);
    }

    // Numbers sort as numbers (10 after 9), blanks first; sizes sort as the text they show.
    void sortNumbersAndText() {
        Accounts accounts = twoAccounts();
        MessageListModel model;
        model.setAccounts(&accounts);
        const QList<int> ids{10, 9, 100, 2};
        const QStringList attachments{"a, b", "", "a", "a, b, c, d, e, f, g, h, i, j"};
        const QStringList sizes{"9 Ko", "10 Ko", "1 000", "2"};
        for (int i = 0; i < ids.size(); ++i) {
            MessageRecord r = message(ids[i], {}, accounts[i % 2].Id);
            r.EmailPJ = attachments[i];
            r.EmailTaille = sizes[i];
            model.append(r);
        }
        model.sortBy(ColID, true);
        QCOMPARE(idsInOrder(model), (QList<int>{2, 9, 10, 100}));
        model.sortBy(ColPJ, true);
        QCOMPARE(idsInOrder(model), (QList<int>{9, 100, 10, 2}));
        model.sortBy(ColTaille, true);
        QCOMPARE(idsInOrder(model), (QList<int>{100, 9, 2, 10}));
        model.sortBy(ColCpteIdx, false); // equal rows keep their order
        QCOMPARE(idsInOrder(model), (QList<int>{9, 2, 100, 10}));
        model.sortBy(ColNo, true);
        QCOMPARE(idsInOrder(model), ids);
    }

    void sortByDate() {
        MessageListModel model;
        const QList<QDateTime> real{
            QDateTime(QDate(2024, 1, 5), QTime(10, 0), QTimeZone::utc()),
            QDateTime(QDate(2025, 2, 1), QTime(10, 0), QTimeZone::utc()),
            // Same instant as the first, written in another zone: a tie, kept in order.
            QDateTime(QDate(2024, 1, 5), QTime(11, 0), QTimeZone(3600)),
            QDateTime(), // no usable Date header
        };
        // Shown dates would sort wrongly as text.
        model.setDateText([](const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); });
        for (int i = 0; i < real.size(); ++i) {
            MessageRecord r = message(i + 1);
            r.EmailDate = real[i];
            model.append(r);
        }
        model.sortBy(ColDate, true);
        QCOMPARE(idsInOrder(model), (QList<int>{4, 1, 3, 2}));
        model.sortBy(ColDate, false);
        QCOMPARE(idsInOrder(model), (QList<int>{2, 1, 3, 4}));
    }

    void sortKeepsViewsAndSelectionOnTheirRows() {
        MessageListModel model;
        for (int id : {3, 1, 2})
            model.append(message(id));
        model.setSelected(0, true); // server number 3
        const QPersistentModelIndex current(model.index(0, ColObjet));
        QSignalSpy about(&model, &QAbstractItemModel::layoutAboutToBeChanged);
        QSignalSpy changed(&model, &QAbstractItemModel::layoutChanged);

        model.sortBy(ColID, true);
        QCOMPARE(about.size(), 1);
        QCOMPARE(changed.size(), 1);
        QVERIFY(current.isValid());
        QCOMPARE(current.row(), 2);
        QCOMPARE(current.column(), int(ColObjet));
        QCOMPARE(model.selectedRows(), QList<int>{2});
        QCOMPARE(model.record(2)->ID, 3);
    }

    void sortByColumnOutsideDoesNothing() {
        MessageListModel model;
        model.append(message(2));
        model.append(message(1));
        QSignalSpy changed(&model, &QAbstractItemModel::layoutChanged);
        model.sortBy(-1, true);
        model.sortBy(kMessageColumns, true);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(idsInOrder(model), (QList<int>{2, 1}));
    }

    void rowOfRecord() {
        MessageListModel model;
        for (int id : {4, 2, 3, 1})
            model.append(message(id));
        QCOMPARE(model.rowOfRecord(3), 2);
        model.sortBy(ColID, false);
        QCOMPARE(model.rowOfRecord(1), 0); // server number 4 was listed first
        QCOMPARE(model.rowOfRecord(4), 3);
        QCOMPARE(model.rowOfRecord(5), -1);
        QCOMPARE(model.rowOfRecord(0), -1);
        QCOMPARE(model.rowOfRecord(-1), -1);
    }

    // Records added, changed, sorted and removed at random, under Qt's model tester: the counters
    // always equal a recount and every row keeps its record.
    void randomOperationsKeepTheModelSound() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QRandomGenerator rng(2026);
        const Verdict verdicts[3] = {Verdict::Spam, Verdict::Inco, Verdict::Connu};
        QHash<int, Verdict> decisionOf; // by record number
        for (int step = 0; step < 2000; ++step) {
            const int rows = model.rowCount();
            const int row = rows > 0 ? int(rng.bounded(rows)) : 0;
            switch (rng.bounded(rows > 0 ? 6 : 1)) {
            case 0: {
                MessageRecord r = message(step, QString::number(rng.bounded(50)));
                r.Decision = verdicts[rng.bounded(3)];
                const int added = model.append(r);
                decisionOf.insert(model.record(added)->No, r.Decision);
                break;
            }
            case 1:
            case 2: {
                const Verdict v = verdicts[rng.bounded(3)];
                model.setDecision(row, v);
                decisionOf[model.record(row)->No] = v;
                break;
            }
            case 3:
                model.setTest(row, verdicts[rng.bounded(3)]);
                break;
            case 4:
                model.sortBy(int(rng.bounded(kMessageColumns)), rng.bounded(2) == 0);
                break;
            case 5:
                decisionOf.remove(model.record(row)->No);
                QVERIFY(model.remove(row));
                break;
            }
            if (step % 50 == 0 && rng.bounded(10) == 0) {
                model.clear();
                decisionOf.clear();
            }
            checkCounts(model);
            QCOMPARE(model.rowCount(), int(decisionOf.size()));
        }
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.record(r)->Decision, decisionOf.value(model.record(r)->No));
    }

    void removeAndClear() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int id : {1, 2, 3})
            model.append(message(id));
        model.setSelected(2, true);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QVERIFY(model.remove(1));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(idsInOrder(model), (QList<int>{1, 3}));
        QCOMPARE(model.selectedRows(), QList<int>{1});
        QCOMPARE(model.rowOfRecord(3), 1);

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.clear();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.rowOfRecord(1), -1);
        checkCounts(model);
        model.append(message(5));
        QCOMPARE(model.record(0)->No, 1);
    }
};

QM_TEST_MAIN(TestMessageListModel)
#include "tst_messagelistmodel.moc"
