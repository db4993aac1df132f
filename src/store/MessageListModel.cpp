#include "store/MessageListModel.h"

#include "texts/Localisation.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace qm {

namespace {

bool isNumericColumn(int column) {
    return column == ColNo || column == ColID || column == ColCpteIdx;
}

std::optional<qint64> numberOf(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Sort key of one row, computed once before the sort rather than at every comparison.
struct SortKey {
    QString text;
    std::optional<qint64> number;
    QDateTime date;
};

} // namespace

MessageListModel::MessageListModel(QObject* parent) : QAbstractTableModel(parent) {}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kMessageColumns;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !inTable(index.row(), index.column())) return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.cells[size_t(index.column())];
    case Qt::DecorationRole:
        if (index.column() == ColDot) {
            const QColor c = dotColour(row.cells[ColDecision]);
            if (c.isValid()) return c;
        }
        return {};
    default:
        return {};
    }
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section < 0 || section >= kMessageColumns) return {};
        return Localisation::ColumnTitles().value(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool MessageListModel::inTable(int row, int column) const {
    return row >= 0 && row < int(m_rows.size()) && column >= 0 && column < kMessageColumns;
}

QString MessageListModel::cell(int row, int column) const {
    return inTable(row, column) ? m_rows[size_t(row)].cells[size_t(column)] : QString();
}

bool MessageListModel::setCell(int row, int column, const QString& text) {
    if (!inTable(row, column)) return false;
    QString& target = m_rows[size_t(row)].cells[size_t(column)];
    // The re-test rewrites every row; unchanged cells need no repaint.
    if (target == text) return true;
    target = text;
    const QModelIndex changed = index(row, column);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
    if (column == ColDecision) {
        const QModelIndex dot = index(row, ColDot);
        Q_EMIT dataChanged(dot, dot, {Qt::DecorationRole});
    }
    return true;
}

void MessageListModel::appendRow(const Cells& cells, quint64 accountId) {
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back(Row{cells, accountId});
    endInsertRows();
}

quint64 MessageListModel::accountId(int row) const {
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].accountId : 0;
}

bool MessageListModel::isSelected(int row) const {
    return row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].selected;
}

void MessageListModel::setSelected(int row, bool selected) {
    if (row >= 0 && row < int(m_rows.size())) m_rows[size_t(row)].selected = selected;
}

QList<int> MessageListModel::selectedRows() const {
    QList<int> rows;
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].selected) rows.append(i);
    return rows;
}

void MessageListModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void MessageListModel::sortBy(int column, bool ascending, const DateOfRecord& dateOf) {
    if (column < 0 || column >= kMessageColumns) return;
    const int n = int(m_rows.size());

    const bool byDate = column == ColDate && dateOf;
    const bool byNumber = isNumericColumn(column);
    std::vector<SortKey> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Cells& cells = m_rows[size_t(i)].cells;
        SortKey& k = keys[size_t(i)];
        if (byDate) {
            const std::optional<qint64> no = numberOf(cells[ColNo]);
            if (no && *no >= 1 && *no <= std::numeric_limits<int>::max()) k.date = dateOf(int(*no));
        } else {
            k.text = cells[size_t(column)];
            if (byNumber) k.number = numberOf(k.text);
        }
    }

    const auto less = [&](int a, int b) {
        const SortKey& x = keys[size_t(a)];
        const SortKey& y = keys[size_t(b)];
        if (byDate) {
            if (x.date.isValid() != y.date.isValid()) return !x.date.isValid();
            return x.date.isValid() && x.date < y.date;
        }
        if (byNumber && (x.number || y.number)) {
            if (!x.number || !y.number) return !x.number;
            return *x.number < *y.number;
        }
        return QString::compare(x.text, y.text, Qt::CaseInsensitive) < 0;
    };

    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Reversing the arguments (not the result) keeps equal rows in their order when descending.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return ascending ? less(a, b) : less(b, a); });

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(size_t(n));
    std::vector<int> newRowOf(static_cast<size_t>(n));
    for (int newRow = 0; newRow < n; ++newRow) {
        const int oldRow = order[size_t(newRow)];
        sorted.push_back(std::move(m_rows[size_t(oldRow)]));
        newRowOf[size_t(oldRow)] = newRow;
    }
    m_rows = std::move(sorted);

    // Selections and the current row of a view follow their messages.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& idx : from)
        to.append(index(newRowOf[size_t(idx.row())], idx.column()));
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int MessageListModel::rowOfRecord(int recordNumber) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const std::optional<qint64> no = numberOf(m_rows[i].cells[ColNo]);
        if (no && *no == recordNumber) return int(i);
    }
    return -1;
}

QColor MessageListModel::dotColour(const QString& decision) {
    if (decision == kDecSpam) return QColor(Qt::red);
    if (decision == kDecInco) return QColor(Qt::gray);
    if (decision == kDecConnu) return QColor(Qt::green);
    return {};
}

} // namespace qm
