#pragma once
// The message list of the current fetch: one row per listed message, 13 plain-text cells each, some
// of them hidden in the view. The main window's list is a view of it; the spam test, run control, the
// fetch and the purge work on the model, so none of them needs a window.

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace qm {

// Column meanings.
enum MessageColumn : int {
    ColDot = 0,       // coloured dot of the decision
    ColNo = 1,        // record number, from 1; its message entry is at number - 1
    ColID = 2,        // number of the message on its server
    ColCpte = 3,      // account name
    ColDe = 4,        // sender
    ColObjet = 5,     // subject
    ColDate = 6,      // date as shown
    ColTaille = 7,    // size as shown
    ColPJ = 8,        // attachment mark
    ColCpteIdx = 9,   // account index at fetch time
    ColDecision = 10, // "spam", "inco" or "connu"
    ColTest = 11,     // last spam-test result, same texts
    ColSpare = 12,
};
inline constexpr int kMessageColumns = 13;

inline const QString kDecSpam = QStringLiteral("spam");
inline const QString kDecInco = QStringLiteral("inco");
inline const QString kDecConnu = QStringLiteral("connu");

class MessageListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Cells = std::array<QString, kMessageColumns>;
    // Date of the message with this record number, for sorting the date column.
    using DateOfRecord = std::function<QDateTime(int recordNumber)>;

    explicit MessageListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Empty outside the table.
    QString cell(int row, int column) const;
    // False outside the table. Signals only a real change; a new decision also repaints the dot.
    bool setCell(int row, int column, const QString& text);
    void appendRow(const Cells& cells, quint64 accountId);
    // Identity of the row's account (AccountRecord::Id); 0 outside the table.
    quint64 accountId(int row) const;
    void clear();

    // Stable sort. Columns 1, 2 and 9 compare as numbers (non-numbers first), the date column by
    // dateOf when given (invalid dates first), every other column as text without regard to case.
    // Descending keeps equal rows in their order too. A column outside the table does nothing.
    void sortBy(int column, bool ascending, const DateOfRecord& dateOf = {});

    // The rows the user has selected; the selection moves with its rows when the list is sorted. The
    // list view keeps it in step with its own selection.
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    QList<int> selectedRows() const;

    // Row holding this record number in column 1; -1 when none does.
    int rowOfRecord(int recordNumber) const;

    // Colour of the dot for a decision text; invalid for anything else.
    static QColor dotColour(const QString& decision);

private:
    struct Row {
        Cells cells;
        quint64 accountId = 0;
        bool selected = false;
    };
    bool inTable(int row, int column) const;

    std::vector<Row> m_rows;
};

} // namespace qm
