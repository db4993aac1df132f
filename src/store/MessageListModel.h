#pragma once
// The message list of the current fetch: one record per listed message, shown in 13 columns whose
// texts are worked out from the record. The main window's list is a view of it; the spam test, run
// control, the fetch and the purge work on the model, so none of them needs a window.

#include "store/MessageRecord.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace qm {

class Accounts;

// Column meanings.
enum MessageColumn : int {
    ColDot = 0,       // coloured dot of the decision
    ColNo = 1,        // number of the message in this fetch, from 1
    ColID = 2,        // number of the message on its server
    ColCpte = 3,      // account name
    ColDe = 4,        // sender
    ColObjet = 5,     // subject
    ColDate = 6,      // date as shown
    ColTaille = 7,    // size as shown
    ColPJ = 8,        // "Ԏ " and the number of attachments; blank when none
    ColCpteIdx = 9,   // the account's place in the account list
    ColDecision = 10, // "spam", "inco" or "connu"
    ColTest = 11,     // last spam-test result, same texts
    ColSpare = 12,
};
inline constexpr int kMessageColumns = 13;

// On the dot column: the row's decision, a Verdict as an int; what the list's dot is drawn from.
inline constexpr int RoleDecision = Qt::UserRole + 1;

class MessageListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The text of the date column for a message's date.
    using DateText = std::function<QString(const QDateTime&)>;
    // The summary lines of a record, kept in it when it is listed.
    using ResumeText = std::function<QString(const MessageRecord&)>;

    explicit MessageListModel(QObject* parent = nullptr);

    // Where the account columns find names and places; without it they are blank.
    void setAccounts(const Accounts* accounts) { m_accounts = accounts; }
    void setDateText(DateText dateText) { m_dateText = std::move(dateText); }
    void setResumeText(ResumeText resumeText) { m_resumeText = std::move(resumeText); }
    // The accounts were renamed or reordered: their columns are shown again.
    void accountsChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The record shown on a row; null outside the list.
    const MessageRecord* record(int row) const;
    // Lists a message at the end, giving it the next number of this fetch. Returns its row.
    int append(MessageRecord record);
    // False outside the list. Signals only a real change; a new decision also repaints the dot.
    bool setDecision(int row, Verdict verdict);
    bool setTest(int row, Verdict verdict);
    // The UIDL the fetch saw for a row's message; false outside the list.
    bool setUidl(int row, const QString& uidl);
    // False outside the list.
    bool remove(int row);
    // Empties the list; numbering starts again from 1.
    void clear();
    // After accounts were reordered or removed: each account's rows brought together in the accounts'
    // order (in their own order within), numbered again from 1, and the rows of an account that is gone
    // dropped; so the rows of account k still follow those of the accounts before it, as the purge reads
    // them. Selections move with their rows.
    void regrouperParComptes();

    // The text a column shows; empty outside the table.
    QString cell(int row, int column) const;
    // Rows whose decision is this verdict.
    int count(Verdict decision) const { return m_counts[size_t(decision)]; }

    // The order of two rows sorted on a column: +1 when a comes after b, -1 when before; never 0, as
    // the fetch number decides every tie. While the interface is busy (idle false) the column is ignored
    // and the rows keep ascending fetch numbers. Descending negates every result, ties included, so
    // equal values show in descending fetch numbers. A column outside the table compares as a tie.
    int compareRows(const MessageRecord& a, const MessageRecord& b, int column, bool ascending,
                    bool idle = true) const;
    // Sorts the rows by compareRows and sends sortChanged. Selections and views' indexes follow their
    // rows. A column outside the table does nothing.
    void sortBy(int column, bool ascending, bool idle = true);

    // The rows the user has selected; the selection moves with its rows when the list is sorted. The
    // list view keeps it in step with its own selection, and follows selectionChanged to show changes
    // made by the program.
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    // Selects or deselects every row at once.
    void setAllSelected(bool selected);
    QList<int> selectedRows() const;

    // Row of the message with this number; -1 when none has it.
    int rowOfRecord(int number) const;

    static QColor dotColour(Verdict decision);

Q_SIGNALS:
    // A row's selection flag changed (not sent when a sort only moves the flags with their rows).
    void selectionChanged();
    // The rows were sorted (or found already in order) by this column and direction: the order they
    // truly stand in, so fetch order while the interface is busy. The list's header shows it.
    void sortChanged(int column, bool ascending);

private:
    struct Row {
        MessageRecord record;
        bool selected = false;
    };
    bool inList(int row) const { return row >= 0 && row < int(m_rows.size()); }
    bool setVerdict(int row, Verdict MessageRecord::*field, int column, Verdict verdict);
    int accountIndex(quint64 id) const;
    QString cellOf(const MessageRecord& record, int column) const;
    struct ClesTri;
    // Puts the rows in this order (order[new row] = old row); views and selections follow.
    void rangerLignes(const std::vector<int>& order);

    // Each row on its own: a sort, a removal or a longer list moves pointers, not records.
    std::vector<std::unique_ptr<Row>> m_rows;
    // Rows of a cleared list, freed a few at a time from the event loop.
    std::vector<std::unique_ptr<Row>> m_aLiberer;
    QTimer m_liberation;
    void libererUnPeu();
    std::array<int, 3> m_counts{};
    int m_lastNo = 0;
    const Accounts* m_accounts = nullptr;
    DateText m_dateText;
    ResumeText m_resumeText;
};

} // namespace qm
