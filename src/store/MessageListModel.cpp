#include "store/MessageListModel.h"

#include "store/AccountRecord.h"
#include "texts/Localisation.h"

#include <algorithm>
#include <numeric>

namespace qm {

QString TexteVerdict(Verdict verdict) {
    switch (verdict) {
    case Verdict::Spam:
        return QStringLiteral("spam");
    case Verdict::Inco:
        return QStringLiteral("inco");
    case Verdict::Connu:
        return QStringLiteral("connu");
    }
    return {};
}

std::optional<Verdict> VerdictDeTexte(const QString& text) {
    for (const Verdict v : {Verdict::Spam, Verdict::Inco, Verdict::Connu})
        if (text == TexteVerdict(v)) return v;
    return std::nullopt;
}

namespace {

bool isNumberColumn(int column) {
    return column == ColNo || column == ColID || column == ColPJ || column == ColCpteIdx;
}

// Attachment names are joined by ", ": the count is the number of pieces.
int attachmentCount(const QString& names) {
    return names.isEmpty() ? 0 : int(names.count(QLatin1String(", "))) + 1;
}

// Sort key of one row, worked out once before the sort rather than at every comparison.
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

int MessageListModel::accountIndex(quint64 id) const {
    return m_accounts != nullptr ? m_accounts->indexOfId(id) : -1;
}

std::optional<qint64> MessageListModel::number(const MessageRecord& r, int column) const {
    switch (column) {
    case ColNo:
        return r.No;
    case ColID:
        return r.ID;
    case ColPJ:
        if (const int n = attachmentCount(r.EmailPJ); n > 0) return n;
        return std::nullopt;
    case ColCpteIdx:
        if (const int i = accountIndex(r.CompteId); i >= 0) return i;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QString MessageListModel::cell(int row, int column) const {
    if (!inList(row)) return {};
    const MessageRecord& r = m_rows[size_t(row)].record;
    switch (column) {
    case ColNo:
    case ColID:
    case ColPJ:
    case ColCpteIdx:
        if (const std::optional<qint64> n = number(r, column)) return QString::number(*n);
        return {};
    case ColCpte: {
        const int i = accountIndex(r.CompteId);
        return i >= 0 ? (*m_accounts)[i].UserCpte : QString();
    }
    case ColDe:
        return r.De;
    case ColObjet:
        return r.Objet;
    case ColDate:
        if (!r.EmailDate.isValid()) return {};
        return m_dateText ? m_dateText(r.EmailDate) : r.EmailDate.toString(Qt::ISODate);
    case ColTaille:
        return r.EmailTaille;
    case ColDecision:
        return TexteVerdict(r.Decision);
    case ColTest:
        return TexteVerdict(r.Test);
    default:
        return {};
    }
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !inList(index.row()) || index.column() < 0 || index.column() >= kMessageColumns)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column());
    case Qt::DecorationRole:
        if (index.column() == ColDot) return dotColour(m_rows[size_t(index.row())].record.Decision);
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

const MessageRecord* MessageListModel::record(int row) const {
    return inList(row) ? &m_rows[size_t(row)].record : nullptr;
}

int MessageListModel::append(MessageRecord record) {
    const int row = int(m_rows.size());
    record.No = ++m_lastNo;
    beginInsertRows(QModelIndex(), row, row);
    ++m_counts[size_t(record.Decision)];
    m_rows.push_back(Row{std::move(record)});
    endInsertRows();
    return row;
}

bool MessageListModel::setVerdict(int row, Verdict MessageRecord::*field, int column, Verdict verdict) {
    if (!inList(row)) return false;
    MessageRecord& r = m_rows[size_t(row)].record;
    // The re-test writes every row; unchanged ones need no repaint.
    if (r.*field == verdict) return true;
    if (field == &MessageRecord::Decision) {
        --m_counts[size_t(r.Decision)];
        ++m_counts[size_t(verdict)];
    }
    r.*field = verdict;
    const QModelIndex changed = index(row, column);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
    if (column == ColDecision) {
        const QModelIndex dot = index(row, ColDot);
        Q_EMIT dataChanged(dot, dot, {Qt::DecorationRole});
    }
    return true;
}

bool MessageListModel::setDecision(int row, Verdict verdict) {
    return setVerdict(row, &MessageRecord::Decision, ColDecision, verdict);
}

bool MessageListModel::setTest(int row, Verdict verdict) {
    return setVerdict(row, &MessageRecord::Test, ColTest, verdict);
}

bool MessageListModel::remove(int row) {
    if (!inList(row)) return false;
    beginRemoveRows(QModelIndex(), row, row);
    --m_counts[size_t(m_rows[size_t(row)].record.Decision)];
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

void MessageListModel::clear() {
    beginResetModel();
    m_rows.clear();
    m_counts = {};
    m_lastNo = 0;
    endResetModel();
}

void MessageListModel::accountsChanged() {
    if (m_rows.empty()) return;
    const int last = int(m_rows.size()) - 1;
    Q_EMIT dataChanged(index(0, ColCpte), index(last, ColCpte), {Qt::DisplayRole});
    Q_EMIT dataChanged(index(0, ColCpteIdx), index(last, ColCpteIdx), {Qt::DisplayRole});
}

bool MessageListModel::isSelected(int row) const {
    return inList(row) && m_rows[size_t(row)].selected;
}

void MessageListModel::setSelected(int row, bool selected) {
    if (inList(row)) m_rows[size_t(row)].selected = selected;
}

QList<int> MessageListModel::selectedRows() const {
    QList<int> rows;
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].selected) rows.append(i);
    return rows;
}

void MessageListModel::sortBy(int column, bool ascending) {
    if (column < 0 || column >= kMessageColumns) return;
    const int n = int(m_rows.size());

    const bool byDate = column == ColDate;
    const bool byNumber = isNumberColumn(column);
    std::vector<SortKey> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const MessageRecord& r = m_rows[size_t(i)].record;
        SortKey& k = keys[size_t(i)];
        if (byDate)
            k.date = r.EmailDate;
        else if (byNumber)
            k.number = number(r, column);
        else
            k.text = cell(i, column);
    }

    const auto less = [&](int a, int b) {
        const SortKey& x = keys[size_t(a)];
        const SortKey& y = keys[size_t(b)];
        if (byDate) {
            if (x.date.isValid() != y.date.isValid()) return !x.date.isValid();
            return x.date.isValid() && x.date < y.date;
        }
        if (byNumber) {
            if (!x.number || !y.number) return !x.number && y.number;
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

int MessageListModel::rowOfRecord(int number) const {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].record.No == number) return int(i);
    return -1;
}

QColor MessageListModel::dotColour(Verdict decision) {
    switch (decision) {
    case Verdict::Spam:
        return QColor(Qt::red);
    case Verdict::Inco:
        return QColor(Qt::gray);
    case Verdict::Connu:
        return QColor(Qt::green);
    }
    return {};
}

} // namespace qm
