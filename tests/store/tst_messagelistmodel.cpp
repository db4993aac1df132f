#include "support/TestSupport.h"

#include "platform/EmailMessage.h"
#include "store/AccountRecord.h"
#include "store/MessageListModel.h"
#include "texts/Localisation.h"
#include "util/fncts_borne.h"
#include "util/fncts_text.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimeZone>
#include <numeric>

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

// The fetch numbers of the rows, in the list's order.
QList<int> numbersInOrder(const MessageListModel& model) {
    QList<int> numbers;
    for (int r = 0; r < model.rowCount(); ++r)
        numbers.append(model.record(r)->No);
    return numbers;
}

// A record whose field behind column holds value, written as a test table writes it: a decision or
// test text, a server number, an ISO date ("" none), a shown size, attachment names, an account's place
// in twoAccounts(), or a sender or subject.
MessageRecord recordFor(int column, const QString& value, const Accounts& accounts) {
    MessageRecord r;
    switch (column) {
    case ColDot:
    case ColDecision:
        r.Decision = VerdictDeTexte(value).value();
        break;
    case ColTest:
        r.Test = VerdictDeTexte(value).value();
        break;
    case ColID:
        r.ID = value.toInt();
        break;
    case ColCpte:
    case ColCpteIdx:
        r.CompteId = accounts[value.toInt()].Id;
        break;
    case ColDe:
        r.De = value;
        break;
    case ColDate:
        r.EmailDate = QDateTime::fromString(value, Qt::ISODateWithMs);
        break;
    case ColTaille:
        r.EmailTaille = {QString(value).remove(QLatin1Char('>')).remove(QLatin1Char(' ')).toLongLong(),
                         value.startsWith(QLatin1Char('>'))};
        break;
    case ColPJ:
        r.EmailPJ = value.split(QStringLiteral(", "), Qt::SkipEmptyParts);
        break;
    default:
        r.Objet = value;
        break;
    }
    return r;
}

// A model listing one record per value, numbered 1.. in the order of values.
void fill(MessageListModel& model, int column, const QStringList& values, const Accounts& accounts) {
    for (const QString& v : values)
        model.append(recordFor(column, v, accounts));
}

// The model sorted by sender and by subject, each way, from fetch order and again from another order,
// gives the case-blind comparison of the cells, equal cells in fetch order, and compareRows agrees.
void verifierOrdreSansCasse(const QStringList& values) {
    const auto reference = [&](int a, int b) { // rows a and b, numbered a + 1 and b + 1
        const int c = QString::compare(values[a], values[b], Qt::CaseInsensitive);
        return c != 0 ? c > 0 : a > b;
    };
    for (const int column : {int(ColDe), int(ColObjet)}) {
        for (const bool asc : {true, false}) {
            const Accounts accounts = twoAccounts();
            MessageListModel model;
            fill(model, column, values, accounts);
            for (const bool autreOrdre : {false, true}) {
                if (autreOrdre) model.sortBy(ColNo, false);
                QList<int> expected(values.size());
                std::iota(expected.begin(), expected.end(), 0);
                std::sort(expected.begin(), expected.end(),
                          [&](int a, int b) { return asc ? reference(b, a) : reference(a, b); });
                for (int& n : expected)
                    ++n;
                model.sortBy(column, asc);
                QCOMPARE(numbersInOrder(model), expected);
                for (int i = 0; i < values.size(); ++i)
                    for (int j = 0; j < values.size(); ++j)
                        if (i != j)
                            QCOMPARE(model.compareRows(*model.record(i), *model.record(j), column, asc),
                                     reference(model.record(i)->No - 1, model.record(j)->No - 1) == asc ? 1
                                                                                                        : -1);
            }
        }
    }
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
        r.EmailTaille = {1234, true};
        r.EmailPJ = QStringList{"a.pdf", "b.png", "c.txt"};
        r.Decision = Verdict::Spam;
        r.Test = Verdict::Connu;
        r.No = 99; // the list numbers its records itself
        QCOMPARE(model.append(r), 0);
        QCOMPARE(model.append(message(7)), 1);

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), kMessageColumns);
        QCOMPARE(inserted.size(), 2);
        const QStringList expected{
            "",    "1", "42",   "Work",  "a@b.fr", "<b>not bold</b>", "01/12/2026 09:30", ">1 234",
            "Ԏ 3", "1", "spam", "connu", ""};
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

    // Bidirectional controls in a sender or subject show as their code points, so neither can turn its
    // letters around on screen; the cells the purge compares and the history copies keep the record's text.
    void bidiShownVisibly() {
        MessageListModel model;
        MessageRecord r = message(1, u"Facture \u202Efdp.exe"_qs);
        r.De = u"Banque \u2067moc.knab\u2069 <x@y.example>"_qs;
        model.append(r);
        QCOMPARE(model.data(model.index(0, ColObjet)).toString(), u"Facture <U+202E>fdp.exe"_qs);
        QCOMPARE(model.data(model.index(0, ColDe)).toString(),
                 u"Banque <U+2067>moc.knab<U+2069> <x@y.example>"_qs);
        QCOMPARE(model.cell(0, ColObjet), r.Objet);
        QCOMPARE(model.cell(0, ColDe), r.De);
    }

    // What a cell shows of a stranger's text is cut to a few hundred characters and marked, so no view
    // lays out megabytes at each repaint; the record, and the cell the purge compares and the sort reads,
    // keep the whole text. A text within the bound shows as it is.
    void hostileTextsShowBounded_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        using test::repeat;
        QTest::newRow("2 MB subject on one line")
            << int(ColObjet) << repeat(QStringLiteral("Offre speciale "), 2 << 20) + QStringLiteral("viagra")
            << true;
        QTest::newRow("subject folded on 300,000 lines")
            << int(ColObjet) << repeat(QStringLiteral("pli\r\n "), 300000 * 6) << true;
        QTest::newRow("3 MB sender name")
            << int(ColDe)
            << QLatin1Char('"') + repeat(QStringLiteral("Banque "), 3 << 20) + u"\" <x@y.example>"_qs << true;
        // A letter under a pile of marks keeps 30 of them: the cut comes sooner.
        QTest::newRow("combining marks")
            << int(ColObjet) << u"e"_qs + QString(1 << 20, QChar(0x0301)) << true;
        QTest::newRow("run without a blank") << int(ColObjet) << QString(3 << 20, u'a') << true;
        // The cut never parts a surrogate pair, even where the bound falls inside one.
        QTest::newRow("pairs, bound inside one")
            << int(ColObjet) << u"x"_qs + repeat(u"\U0001F600"_qs, 1000) << true;
        QTest::newRow("bidirectional controls") << int(ColObjet) << QString(100000, QChar(0x202E)) << true;
        QTest::newRow("at the bound") << int(ColObjet) << QString(Fncts::kBorneCellule, u'b') << false;
        QTest::newRow("one over the bound")
            << int(ColObjet) << QString(Fncts::kBorneCellule + 1, u'b') << true;
        QTest::newRow("ordinary subject") << int(ColObjet) << QStringLiteral("Réunion de lundi") << false;
    }
    void hostileTextsShowBounded() {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, cut);
        MessageListModel model;
        MessageRecord r = message(1);
        (column == ColDe ? r.De : r.Objet) = text;
        model.append(r);

        const QString shown = model.data(model.index(0, column)).toString();
        QVERIFY2(shown.size() <= Fncts::kBorneCellule + 1, qPrintable(QString::number(shown.size())));
        if (!cut) {
            QCOMPARE(shown, text);
        } else {
            QVERIFY(shown.endsWith(Fncts::kMarqueCoupe));
            const QString kept = shown.chopped(1);
            // The beginning of the text as it shows whole, nearly up to the bound (a pile of marks
            // ends it sooner).
            const bool pile = text.size() > 1 && text[1].isMark();
            QVERIFY(kept.size() >= (pile ? Fncts::kBornePile + 1 : Fncts::kBorneCellule - 1));
            QVERIFY(Fncts::CtrlBidiVisibles(text.left(Fncts::kBorneCellule + 1)).startsWith(kept));
            QVERIFY(!kept.back().isHighSurrogate());
        }
        const MessageRecord* kept = model.record(0);
        QCOMPARE((column == ColDe ? kept->De : kept->Objet).size(), text.size());
        QVERIFY(model.cell(0, column) == text);
    }

    // Two subjects alike over the bound still sort by the whole text.
    void sortReadsTheWholeText() {
        MessageListModel model;
        const QString common(Fncts::kBorneCellule * 2, u'a');
        model.append(message(1, common + u"z"_qs));
        model.append(message(2, common + u"b"_qs));
        QCOMPARE(model.data(model.index(0, ColObjet)), model.data(model.index(1, ColObjet)));
        model.sortBy(ColObjet, true);
        QCOMPARE(idsInOrder(model), (QList<int>{2, 1}));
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
        QVERIFY(changed[dotSignal][2].value<QList<int>>().contains(RoleDecision));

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
        // The list's dot picture is drawn from the decision the dot column gives.
        QCOMPARE(model.data(model.index(0, ColDot), RoleDecision), QVariant(int(decision)));
        for (int c = 1; c < kMessageColumns; ++c) {
            QVERIFY(!model.data(model.index(0, c), Qt::DecorationRole).isValid());
            QVERIFY(!model.data(model.index(0, c), RoleDecision).isValid());
        }
        model.setDecision(0, Verdict::Spam);
        QCOMPARE(model.data(model.index(0, ColDot), Qt::DecorationRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(model.data(model.index(0, ColDot), RoleDecision), QVariant(int(Verdict::Spam)));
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

    void alignment_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("expected");
        const QVariant right = int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("dot centred") << int(ColDot) << QVariant(int(Qt::AlignCenter));
        QTest::newRow("number right") << int(ColNo) << right;
        QTest::newRow("server number right") << int(ColID) << right;
        QTest::newRow("size right") << int(ColTaille) << right;
        for (const int c :
             {ColCpte, ColDe, ColObjet, ColDate, ColPJ, ColCpteIdx, ColDecision, ColTest, ColSpare})
            QTest::addRow("column %d default", c) << c << QVariant();
    }
    void alignment() {
        QFETCH(int, column);
        QFETCH(QVariant, expected);
        MessageListModel model;
        model.append(message(1, QStringLiteral("x")));
        const QVariant given = model.data(model.index(0, column), Qt::TextAlignmentRole);
        QCOMPARE(given.isValid(), expected.isValid());
        if (expected.isValid()) QCOMPARE(Qt::Alignment(given.toInt()), Qt::Alignment(expected.toInt()));
    }

    // Rows listed with one value each (fetch numbers 1.. in that order) and their order ascending. Every
    // case is checked both ways: descending negates every comparison, ties included, so it is exactly
    // the reverse, and equal values show in descending fetch numbers.
    void compareRows_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QList<int>>("ascending");

        QTest::newRow("fetch number") << int(ColNo) << QStringList{"c", "a", "b"} << QList<int>{1, 2, 3};
        QTest::newRow("size as whole bytes, blanks and cut mark left out")
            << int(ColTaille) << QStringList{"12 345", "5", ">1 234 567", "999", "", ">5"}
            << QList<int>{5, 2, 6, 4, 1, 3};
        QTest::newRow("attachments by count, not by text")
            << int(ColPJ) << QStringList{"a1, a2, a3, a4, a5, a6, a7, a8, a9, a10", "", "a, b", "c, d"}
            << QList<int>{2, 3, 4, 1};
        QTest::newRow("equal server numbers of two accounts tie")
            << int(ColID) << QStringList{"7", "3", "7", "12"} << QList<int>{2, 1, 3, 4};
        // A mailbox may hold more than 32767 messages: numbers are never cut to 16 bits.
        QTest::newRow("server numbers above 32767")
            << int(ColID) << QStringList{"70000", "5000", "40000", "1"} << QList<int>{4, 2, 3, 1};
        QTest::newRow("dot: connu, inco, spam")
            << int(ColDot) << QStringList{"spam", "connu", "inco", "connu", "spam", "inco"}
            << QList<int>{2, 4, 3, 6, 1, 5};
        QTest::newRow("date by the second, none as 1970")
            << int(ColDate)
            << QStringList{"2025-02-01T10:00:00Z",
                           "2024-01-05T10:00:00.900Z",
                           "2024-01-05T11:00:00+01:00", // same second as 2, written in another zone
                           "",
                           "2024-01-05T10:00:00.400Z", // same second as 2
                           "1969-12-31T23:59:59Z"}
            << QList<int>{6, 4, 2, 3, 5, 1};
        QTest::newRow("subject, case ignored")
            << int(ColObjet) << QStringList{"b", "A", "a", "C"} << QList<int>{2, 3, 1, 4};
        QTest::newRow("sender, case ignored")
            << int(ColDe) << QStringList{"zed@x", "Alice@y", "alice@y"} << QList<int>{2, 3, 1};
        QTest::newRow("account name")
            << int(ColCpte) << QStringList{"1", "0", "1", "0"} << QList<int>{2, 4, 1, 3};
        QTest::newRow("account place")
            << int(ColCpteIdx) << QStringList{"1", "0", "1"} << QList<int>{2, 1, 3};
        QTest::newRow("decision text")
            << int(ColDecision) << QStringList{"spam", "connu", "inco", "spam"} << QList<int>{2, 3, 1, 4};
        QTest::newRow("test text") << int(ColTest) << QStringList{"inco", "spam", "connu"}
                                   << QList<int>{3, 1, 2};
        QTest::newRow("empty list") << int(ColObjet) << QStringList{} << QList<int>{};
        QTest::newRow("blank column") << int(ColSpare) << QStringList{"x", "y", "z"} << QList<int>{1, 2, 3};
    }
    void compareRows() {
        QFETCH(int, column);
        QFETCH(QStringList, values);
        QFETCH(QList<int>, ascending);
        const Accounts accounts = twoAccounts();

        for (const bool asc : {true, false}) {
            MessageListModel model;
            model.setAccounts(&accounts);
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            fill(model, column, values, accounts);

            QList<int> expected = ascending;
            if (!asc) std::reverse(expected.begin(), expected.end());
            // Every pair, both ways round: +1 exactly when the first comes later.
            for (int i = 0; i < values.size(); ++i)
                for (int j = 0; j < values.size(); ++j) {
                    if (i == j) continue;
                    const MessageRecord& a = *model.record(i);
                    const MessageRecord& b = *model.record(j);
                    const int want = expected.indexOf(a.No) > expected.indexOf(b.No) ? 1 : -1;
                    QCOMPARE(model.compareRows(a, b, column, asc), want);
                }
            model.sortBy(column, asc);
            QCOMPARE(numbersInOrder(model), expected);
            // Every cell travels with its record: the same texts as an unsorted copy shows for it.
            MessageListModel unsorted;
            unsorted.setAccounts(&accounts);
            fill(unsorted, column, values, accounts);
            for (int r = 0; r < model.rowCount(); ++r)
                for (int c = 0; c < kMessageColumns; ++c)
                    QCOMPARE(model.cell(r, c), unsorted.cell(model.record(r)->No - 1, c));
        }
    }

    // A text column sorts as the library's case-blind comparison orders its texts, the fetch number
    // breaking ties: for letters whose case pairs fold apart (ß, the Kelvin sign, dotted I, final sigma,
    // title-case digraphs, ligatures), texts that are prefixes of others, and characters outside the
    // basic plane, paired or left alone.
    void textSortIsTheCaseBlindOrder() {
        QStringList values{"", "a", "A", "ab", "aB", "Ab", "b", "zed", "Zed", "ZED", "~", "{", "_"};
        values += QStringList{"ß", "SS", "ss", "ẞ", "straße", "STRASSE", "é", "É", "e\u0301"};
        values += QStringList{"İ", "i", "I", "ı", "σ", "ς", "Σ", "ǅ", "ǆ", "Ǆ", "ﬀ", "ff", "Ω", "K", "k"};
        values += QStringList{QString(QChar(0x212A)), QString(QChar(0x2126))}; // the Kelvin and ohm signs
        const QString deseretUpper = QString::fromUcs4(U"\U00010400");
        const QString deseretLower = QString::fromUcs4(U"\U00010428");
        values << deseretUpper << deseretLower << "a" + deseretUpper << "A" + deseretLower
               << QString::fromUcs4(U"\U0001F600") << "x" + QString(QChar(0xD801)) // a lone high surrogate
               << QString(QChar(0xDC00)) + "y"                                     // a lone low one
               << QString(QChar(0xFFFF)) << QString(QChar(0xE000));
        // And texts drawn from those pieces, so long runs of equal folds meet.
        QRandomGenerator rng(14);
        const QStringList pieces{"a", "A", "ß",          "s",          "S", "İ", "i",
                                 "σ", "ς", deseretUpper, deseretLower, "é", "z"};
        for (int i = 0; i < 300; ++i) {
            QString v;
            for (int k = int(rng.bounded(5)); k >= 0; --k)
                v += pieces[int(rng.bounded(int(pieces.size())))];
            values << v;
        }
        verifierOrdreSansCasse(values);
    }

    // The sort folds only where two texts differ, and reads the sender and subject in place: on rows
    // that share long prefixes in other cases, differ only in accents or in a character beyond the
    // basic plane, hold numbers as text, are empty or equal, the order is still the case-blind
    // comparison of the cells, equal cells in fetch order.
    void textSortKeepsTheCaseBlindOrder_data() {
        QTest::addColumn<QStringList>("values");
        const QString rire = QString::fromUcs4(U"\U0001F600");
        const QString deseretUpper = QString::fromUcs4(U"\U00010400");
        const QString deseretLower = QString::fromUcs4(U"\U00010428");
        QTest::newRow("accents") << QStringList{"é", "e", "É", "E", "è", "f", "ê", "e\u0301", "Ève", "eve"};
        QTest::newRow("case on long prefixes") << QStringList{
            "Sender 10 <s10@example.net>", "sender 1 <s1@example.net>", "SENDER 1 <S1@EXAMPLE.NET>",
            "Sender 1 <s1@example.net>x",  "Sender 2 <s2@example.net>", "sender 10 <s10@example.net>"};
        QTest::newRow("numbers as text") << QStringList{"10", "9", "2", "100", "1", "02", "1 000", "10"};
        QTest::newRow("empty and blank cells") << QStringList{"", "a", "", " ", "A", "", "  "};
        QTest::newRow("equal cells") << QStringList{"même", "MÊME", "même", "Même", "même"};
        QTest::newRow("beyond the basic plane")
            << QStringList{rire + "a",         rire + "B",         rire + "A",
                           "a" + deseretUpper, "A" + deseretLower, deseretLower + "z",
                           deseretUpper + "Z", "a" + rire,         "a"};
        QTest::newRow("lone surrogates") << QStringList{
            "x" + QString(QChar(0xD801)),       "X" + QString(QChar(0xDC00)), "x",
            "X" + QString(QChar(0xD801)) + "y", QString(QChar(0xDC00)) + "y", QString(QChar(0xFFFF))};
    }
    void textSortKeepsTheCaseBlindOrder() {
        QFETCH(QStringList, values);
        verifierOrdreSansCasse(values);
    }

    // While the interface is busy every sort gives fetch order, whatever the column and direction.
    void busySortKeepsFetchOrder_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        for (int c = 0; c < kMessageColumns; ++c) {
            QTest::addRow("column %d ascending", c) << c << true;
            QTest::addRow("column %d descending", c) << c << false;
        }
    }
    void busySortKeepsFetchOrder() {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        const Accounts accounts = twoAccounts();
        MessageListModel model;
        model.setAccounts(&accounts);
        const QList<QDateTime> dates{QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc()), QDateTime(),
                                     QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc())};
        for (int i = 0; i < 3; ++i) {
            MessageRecord r = message(30 - i * 10, QString(QChar(u'z' - i)), accounts[1 - i % 2].Id);
            r.De = QString(QChar(u'c' - i));
            r.Decision = Verdict(i);
            r.Test = Verdict(2 - i);
            r.EmailDate = dates[i];
            r.EmailTaille = {900 - i * 100, false};
            r.EmailPJ = i == 1 ? QStringList() : QStringList{"a", "b"};
            model.append(r);
        }
        // Out of fetch order first, so the busy sort has work to do.
        model.sortBy(ColNo, false);
        QCOMPARE(numbersInOrder(model), (QList<int>{3, 2, 1}));

        model.sortBy(column, ascending, false);
        QCOMPARE(numbersInOrder(model), (QList<int>{1, 2, 3}));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != j)
                    QCOMPARE(model.compareRows(*model.record(i), *model.record(j), column, ascending, false),
                             i > j ? 1 : -1);
    }

    void sortKeepsViewsAndSelectionOnTheirRows() {
        MessageListModel model;
        for (int id : {3, 1, 2, 4})
            model.append(message(id));
        model.setSelected(0, true); // server number 3
        model.setSelected(3, true); // server number 4
        const QPersistentModelIndex current(model.index(0, ColObjet));
        QSignalSpy about(&model, &QAbstractItemModel::layoutAboutToBeChanged);
        QSignalSpy changed(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy selection(&model, &MessageListModel::selectionChanged);

        model.sortBy(ColID, true);
        QCOMPARE(about.size(), 1);
        QCOMPARE(changed.size(), 1);
        QVERIFY(current.isValid());
        QCOMPARE(current.row(), 2);
        QCOMPARE(current.column(), int(ColObjet));
        QCOMPARE(model.selectedRows(), (QList<int>{2, 3}));
        QCOMPARE(model.record(2)->ID, 3);

        model.sortBy(ColID, false);
        QCOMPARE(current.row(), 1);
        QCOMPARE(model.selectedRows(), (QList<int>{0, 1}));
        QCOMPARE(model.record(0)->ID, 4);
        // The flags moved with their messages; none of them changed.
        QCOMPARE(selection.size(), 0);

        // Sorted again the same way (as every re-test does): no row moves, no view lays out again.
        model.sortBy(ColID, false);
        QCOMPARE(about.size(), 2);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(current.row(), 1);
        QCOMPARE(model.record(0)->ID, 4);
    }

    // The view mirrors the program's selection changes: one signal per real change, none otherwise.
    void selectionSignal() {
        MessageListModel model;
        for (int id : {1, 2, 3})
            model.append(message(id));
        QSignalSpy selection(&model, &MessageListModel::selectionChanged);

        model.setSelected(1, true);
        QCOMPARE(selection.size(), 1);
        model.setSelected(1, true);
        model.setSelected(-1, true);
        model.setSelected(3, true);
        model.setSelected(0, false);
        QCOMPARE(selection.size(), 1);
        model.setSelected(1, false);
        QCOMPARE(selection.size(), 2);
        QVERIFY(model.selectedRows().isEmpty());

        model.setAllSelected(true);
        QCOMPARE(selection.size(), 3);
        QCOMPARE(model.selectedRows(), (QList<int>{0, 1, 2}));
        model.setAllSelected(true);
        QCOMPARE(selection.size(), 3);
        model.setSelected(0, false);
        model.setSelected(2, false);
        QCOMPARE(selection.size(), 5);
        // Only one row is still selected; deselecting every row is one change either way.
        model.setAllSelected(false);
        QCOMPARE(selection.size(), 6);
        QVERIFY(model.selectedRows().isEmpty());
        model.setAllSelected(false);
        QCOMPARE(selection.size(), 6);

        MessageListModel empty;
        QSignalSpy none(&empty, &MessageListModel::selectionChanged);
        empty.setAllSelected(true);
        QCOMPARE(none.size(), 0);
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
            case 4: {
                const int column = int(rng.bounded(kMessageColumns));
                const bool ascending = rng.bounded(2) == 0;
                model.sortBy(column, ascending);
                // Each row comes before the next by the one comparison.
                for (int r = 1; r < model.rowCount(); ++r)
                    QCOMPARE(model.compareRows(*model.record(r - 1), *model.record(r), column, ascending),
                             -1);
                break;
            }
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

    // Accounts reordered, then one removed: the rows follow their accounts' order, numbered again from
    // 1, the removed account's rows go, and selections and counts stay with the rows that remain.
    void regroupedByAccounts() {
        Accounts accounts;
        for (const char* name : {"A", "B", "C"}) {
            AccountRecord a = DefaultAccount();
            a.UserCpte = QString::fromLatin1(name);
            accounts.append(a);
        }
        MessageListModel model;
        model.setAccounts(&accounts);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Fetched in account order: A 11 12, B 21, C 31 32; then sorted by subject, so the rows are
        // no longer in fetch order.
        const QList<std::pair<int, int>> rows{{0, 11}, {0, 12}, {1, 21}, {2, 31}, {2, 32}};
        for (const auto& [account, id] : rows)
            model.append(message(id, QString::number(100 - id), accounts[account].Id));
        model.setDecision(3, Verdict::Spam); // C 31
        model.sortBy(ColObjet, true);
        model.setSelected(model.rowOfRecord(4), true); // No 4: C 31
        model.setSelected(model.rowOfRecord(3), true); // No 3: B 21

        QVERIFY(accounts.move(2, 0)); // C A B
        model.regrouperParComptes();
        QCOMPARE(idsInOrder(model), (QList<int>{31, 32, 11, 12, 21}));
        QCOMPARE(numbersInOrder(model), (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(model.selectedRows(), (QList<int>{0, 4}));
        QCOMPARE(model.cell(0, ColCpte), QStringLiteral("C"));
        QCOMPARE(model.cell(4, ColCpteIdx), QStringLiteral("2"));
        checkCounts(model);

        accounts.remove(0); // A B
        model.regrouperParComptes();
        QCOMPARE(idsInOrder(model), (QList<int>{11, 12, 21}));
        QCOMPARE(numbersInOrder(model), (QList<int>{1, 2, 3}));
        QCOMPARE(model.selectedRows(), QList<int>{2});
        QCOMPARE(model.count(Verdict::Spam), 0);
        checkCounts(model);
        // Numbering goes on after the last row.
        model.append(message(41, QString(), accounts[1].Id));
        QCOMPARE(model.record(3)->No, 4);
    }

    // A large list is emptied at once, but its records (each holding its parsed message) are freed a
    // few at a time from the event loop, so the interface is never held long; every one goes, also
    // when a second clear comes meanwhile.
    void clearFreesTheRecordsFromTheEventLoop() {
        MessageListModel model;
        std::vector<std::weak_ptr<const platform::EmailMessage>> messages;
        auto fill = [&](int n) {
            for (int i = 0; i < n; ++i) {
                MessageRecord r = message(i + 1);
                r.EmailNo = std::make_shared<const platform::EmailMessage>(
                    platform::EmailMessage::parse("Subject: s\r\n\r\nbody\r\n"));
                messages.push_back(r.EmailNo);
                model.append(std::move(r));
            }
        };
        auto alive = [&] {
            return std::count_if(messages.begin(), messages.end(),
                                 [](const auto& m) { return !m.expired(); });
        };
        fill(2000);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        checkCounts(model);
        QVERIFY(alive() > 1000); // not all freed inside clear()
        QCoreApplication::processEvents();
        fill(500);
        model.clear();
        model.append(message(9));
        QCOMPARE(model.record(0)->No, 1);
        QTRY_COMPARE(alive(), 0);
        QCOMPARE(model.rowCount(), 1);
    }
};

QM_TEST_MAIN(TestMessageListModel)
#include "tst_messagelistmodel.moc"
