#include "store/MessageListModel.h"

#include "platform/Calcul.h"
#include "store/AccountRecord.h"
#include "texts/Localisation.h"
#include "util/fncts_borne.h"

#include <algorithm>
#include <iterator>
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

QString TexteTaille(qint64 octets, bool coupe) {
    const QString chiffres = QString::number(octets < 0 ? 0 : octets);
    QString groupes;
    for (qsizetype i = 0; i < chiffres.size(); ++i) {
        if (i > 0 && (chiffres.size() - i) % 3 == 0) groupes += QLatin1Char(' ');
        groupes += chiffres[i];
    }
    return coupe ? QLatin1Char('>') + groupes : groupes;
}

QString TextePJ(const QStringList& noms) {
    return noms.join(QLatin1String(", "));
}

namespace {

enum class SortKind { No, Number, Text };

SortKind sortKind(int column) {
    switch (column) {
    case ColNo:
        return SortKind::No;
    case ColID:
    case ColDate:
    case ColTaille:
    case ColPJ:
        return SortKind::Number;
    default:
        return SortKind::Text;
    }
}

int sign(bool after) {
    return after ? 1 : -1;
}

} // namespace

namespace {

// Two texts in the library's case-blind order (QString::compare with Qt::CaseInsensitive), without
// folding what is equal: units are folded only where the texts differ. Where a surrogate differs, its
// fold depends on its pair, and the library compares the texts.
int comparerSansCasse(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] == y[i]) continue;
        if (QChar::isSurrogate(x[i]) || QChar::isSurrogate(y[i])) return a.compare(b, Qt::CaseInsensitive);
        const char32_t fx = QChar::toCaseFolded(char32_t(x[i]));
        const char32_t fy = QChar::toCaseFolded(char32_t(y[i]));
        if (fx != fy) return fx < fy ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// What the rows are sorted on, worked out once before a sort rather than at every comparison. A sort of
// thousands of rows at a run's end reads records spread over the heap: each is read once and only read
// (the sender and subject are looked at in place, not copied nor folded into new text), and the sort
// makes a few allocations, not several a row.
struct MessageListModel::ClesTri {
    struct Cle {
        QStringView texte; // a text column's cell: the record's own text, or one of calcules
        qint64 number = 0;
        int no = 0;
    };
    const MessageListModel& model;
    int column;
    SortKind kind;
    std::vector<Cle> cles;
    std::vector<QString> calcules; // the cells worked out for the sort; never grows past its room

    ClesTri(const MessageListModel& model, int column, size_t rows)
        : model(model), column(column), kind(sortKind(column)) {
        cles.reserve(rows);
        if (kind == SortKind::Text && column != ColDe && column != ColObjet) calcules.reserve(rows);
    }

    void ajouter(const MessageRecord& r) {
        Cle& k = cles.emplace_back();
        k.no = r.No;
        switch (column) {
        case ColNo:
            break;
        case ColID:
            // Whole: a mailbox of more than 32767 messages still sorts by its numbers.
            k.number = r.ID;
            break;
        case ColDot:
            // "connu" < "inco" < "spam".
            k.texte = calcules.emplace_back(TexteVerdict(r.Decision));
            break;
        case ColDate:
            // Whole seconds: messages sent in the same second tie. No usable date sorts as 1970.
            k.number = r.EmailDate.isValid() ? r.EmailDate.toSecsSinceEpoch() : 0;
            break;
        case ColTaille:
            k.number = r.EmailTaille.Octets;
            break;
        case ColPJ:
            k.number = r.EmailPJ.size();
            break;
        case ColDe:
            k.texte = r.De;
            break;
        case ColObjet:
            k.texte = r.Objet;
            break;
        default:
            k.texte = calcules.emplace_back(model.cellOf(r, column));
            break;
        }
    }

    int compare(const Cle& a, const Cle& b, bool ascending, bool idle) const {
        const int base = sign(a.no > b.no);
        if (!idle) return base;
        int result = base;
        if (kind == SortKind::Number && a.number != b.number) {
            result = sign(a.number > b.number);
        } else if (kind == SortKind::Text) {
            // One case rule for every text column: case ignored, no locale, so the order is the same on
            // every machine and a sender typed in capitals sorts with the others.
            if (const int c = comparerSansCasse(a.texte, b.texte); c != 0) result = sign(c > 0);
        }
        return ascending ? result : -result;
    }
};

MessageListModel::MessageListModel(QObject* parent) : QAbstractTableModel(parent) {
    m_liberation.setInterval(0);
    connect(&m_liberation, &QTimer::timeout, this, &MessageListModel::libererUnPeu);
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kMessageColumns;
}

int MessageListModel::accountIndex(quint64 id) const {
    return m_accounts != nullptr ? m_accounts->indexOfId(id) : -1;
}

QString MessageListModel::cell(int row, int column) const {
    return inList(row) ? cellOf(m_rows[size_t(row)]->record, column) : QString();
}

QString MessageListModel::cellOf(const MessageRecord& r, int column) const {
    switch (column) {
    case ColNo:
        return QString::number(r.No);
    case ColID:
        return QString::number(r.ID);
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
        return TexteTaille(r.EmailTaille);
    case ColPJ:
        if (const qsizetype n = r.EmailPJ.size(); n > 0)
            return QString(QChar(0x050E)) + QLatin1Char(' ') + QString::number(n);
        return {};
    case ColCpteIdx:
        if (const int i = accountIndex(r.CompteId); i >= 0) return QString::number(i);
        return {};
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
        // Shown with its bidirectional controls in sight and cut to a few hundred characters, so a
        // subject of megabytes is not laid out at every repaint; cell() keeps the record's text for the
        // purge and the sort.
        return Fncts::CelluleBornee(cell(index.row(), index.column()));
    case Qt::DecorationRole:
        if (index.column() == ColDot) return dotColour(m_rows[size_t(index.row())]->record.Decision);
        return {};
    case RoleDecision:
        if (index.column() == ColDot) return int(m_rows[size_t(index.row())]->record.Decision);
        return {};
    case Qt::TextAlignmentRole:
        // Numbers line up on their last digit; the dot sits in the middle of its narrow column.
        switch (index.column()) {
        case ColNo:
        case ColID:
        case ColTaille:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case ColDot:
            return int(Qt::AlignCenter);
        default:
            return {};
        }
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
    return inList(row) ? &m_rows[size_t(row)]->record : nullptr;
}

int MessageListModel::append(MessageRecord record) {
    const int row = int(m_rows.size());
    record.No = ++m_lastNo;
    // Built once: a re-test after a word change reads it again for every row.
    if (m_resumeText) record.Resume = m_resumeText(record);
    beginInsertRows(QModelIndex(), row, row);
    ++m_counts[size_t(record.Decision)];
    m_rows.push_back(std::make_unique<Row>(Row{std::move(record), false}));
    endInsertRows();
    return row;
}

bool MessageListModel::setVerdict(int row, Verdict MessageRecord::*field, int column, Verdict verdict) {
    if (!inList(row)) return false;
    MessageRecord& r = m_rows[size_t(row)]->record;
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
        Q_EMIT dataChanged(dot, dot, {Qt::DecorationRole, RoleDecision});
    }
    return true;
}

bool MessageListModel::setDecision(int row, Verdict verdict) {
    return setVerdict(row, &MessageRecord::Decision, ColDecision, verdict);
}

bool MessageListModel::setUidl(int row, const QString& uidl) {
    if (!inList(row)) return false;
    m_rows[size_t(row)]->record.Uidl = uidl;
    return true;
}

bool MessageListModel::setTest(int row, Verdict verdict) {
    return setVerdict(row, &MessageRecord::Test, ColTest, verdict);
}

bool MessageListModel::remove(int row) {
    if (!inList(row)) return false;
    beginRemoveRows(QModelIndex(), row, row);
    --m_counts[size_t(m_rows[size_t(row)]->record.Decision)];
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

void MessageListModel::clear() {
    beginResetModel();
    // Freeing thousands of records (each holding its parsed message) at once would hold the interface
    // for tens of milliseconds: they go a few hundred per turn of the event loop instead.
    std::move(m_rows.begin(), m_rows.end(), std::back_inserter(m_aLiberer));
    m_rows.clear();
    m_counts = {};
    m_lastNo = 0;
    endResetModel();
    if (!m_aLiberer.empty()) m_liberation.start();
}

void MessageListModel::regrouperParComptes() {
    if (m_rows.empty()) return;
    beginResetModel();
    std::vector<std::pair<int, std::unique_ptr<Row>>> places; // account index, row
    places.reserve(m_rows.size());
    for (std::unique_ptr<Row>& row : m_rows)
        places.emplace_back(accountIndex(row->record.CompteId), std::move(row));
    m_rows.clear();
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->record.No < b.second->record.No;
    });
    m_counts = {};
    m_lastNo = 0;
    for (auto& [compte, row] : places) {
        if (compte < 0) {
            m_aLiberer.push_back(std::move(row));
            continue;
        }
        row->record.No = ++m_lastNo;
        ++m_counts[size_t(row->record.Decision)];
        m_rows.push_back(std::move(row));
    }
    endResetModel();
    if (!m_aLiberer.empty()) m_liberation.start();
    Q_EMIT selectionChanged();
}

void MessageListModel::libererUnPeu() {
    constexpr size_t kParTour = 300;
    const auto debut = m_aLiberer.end() - qsizetype(std::min(kParTour, m_aLiberer.size()));
    // Their memory is given back on the pool: records of megabytes, unmapped here, would hold the window
    // all the same.
    std::vector<std::unique_ptr<Row>> lot(std::make_move_iterator(debut),
                                          std::make_move_iterator(m_aLiberer.end()));
    m_aLiberer.erase(debut, m_aLiberer.end());
    platform::lacherAuCalcul(std::move(lot));
    if (m_aLiberer.empty()) {
        m_liberation.stop();
        m_aLiberer.shrink_to_fit();
    }
}

void MessageListModel::accountsChanged() {
    if (m_rows.empty()) return;
    const int last = int(m_rows.size()) - 1;
    Q_EMIT dataChanged(index(0, ColCpte), index(last, ColCpte), {Qt::DisplayRole});
    Q_EMIT dataChanged(index(0, ColCpteIdx), index(last, ColCpteIdx), {Qt::DisplayRole});
}

bool MessageListModel::isSelected(int row) const {
    return inList(row) && m_rows[size_t(row)]->selected;
}

void MessageListModel::setSelected(int row, bool selected) {
    if (!inList(row) || m_rows[size_t(row)]->selected == selected) return;
    m_rows[size_t(row)]->selected = selected;
    Q_EMIT selectionChanged();
}

void MessageListModel::setAllSelected(bool selected) {
    bool changed = false;
    for (const std::unique_ptr<Row>& row : m_rows) {
        changed = changed || row->selected != selected;
        row->selected = selected;
    }
    if (changed) Q_EMIT selectionChanged();
}

QList<int> MessageListModel::selectedRows() const {
    QList<int> rows;
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)]->selected) rows.append(i);
    return rows;
}

int MessageListModel::compareRows(const MessageRecord& a, const MessageRecord& b, int column, bool ascending,
                                  bool idle) const {
    ClesTri cles(*this, column, 2);
    cles.ajouter(a);
    cles.ajouter(b);
    return cles.compare(cles.cles[0], cles.cles[1], ascending, idle);
}

void MessageListModel::sortBy(int column, bool ascending, bool idle) {
    if (column < 0 || column >= kMessageColumns) return;
    const int n = int(m_rows.size());
    ClesTri cles(*this, column, size_t(n));
    for (const std::unique_ptr<Row>& row : m_rows)
        cles.ajouter(row->record);

    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // The fetch number breaks every tie, so the order is total and a plain sort gives one result.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return cles.compare(cles.cles[size_t(a)], cles.cles[size_t(b)], ascending, idle) < 0;
    });
    // Already in that order (a re-test sorts again by the same column): nothing moves, no view lays out.
    bool moves = false;
    for (int i = 0; i < n && !moves; ++i)
        moves = order[size_t(i)] != i;
    if (moves) rangerLignes(order);
    if (idle)
        Q_EMIT sortChanged(column, ascending);
    else
        Q_EMIT sortChanged(ColNo, true);
}

void MessageListModel::rangerLignes(const std::vector<int>& order) {
    const int n = int(m_rows.size());
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::unique_ptr<Row>> sorted;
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
        if (m_rows[i]->record.No == number) return int(i);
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
