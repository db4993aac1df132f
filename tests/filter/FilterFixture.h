#pragma once
// A main state holding listed messages, for the spam-test and list tests.

#include "filter/SpamTest.h"
#include "filter/WordLists.h"
#include "platform/EmailMessage.h"
#include "store/MainState.h"

#include <QStringList>
#include <algorithm>
#include <memory>

namespace qm::test {

struct Message {
    QString from = QStringLiteral("someone@example.net");
    QString subject = QStringLiteral("Hello");
    QString to = QStringLiteral("me@example.com");
    QString cc;
    QString plain = QStringLiteral("A short plain body.");
    QString html;
    TailleMessage size{1200, false};
    QStringList attachments;
    // The message as the server sent it, kept in the record as a fetch keeps it; none when empty.
    QByteArray raw;
};

// Adds a message as the next row of the list (numbered row count + 1), for the given account.
inline int addMessage(MainState& state, const Message& m, int account = 0) {
    MessageRecord e;
    e.ID = state.Liste.rowCount() + 1;
    e.CompteId = state.Comptes[account].Id;
    e.De = m.from;
    e.Objet = m.subject;
    e.EmailDestA = m.to;
    e.EmailDestCC = m.cc;
    e.EmailPText = m.plain;
    e.EmailTHtml = m.html;
    e.EmailTaille = m.size;
    e.EmailPJ = m.attachments;
    e.EmailDate = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    if (!m.raw.isEmpty())
        e.EmailNo =
            std::make_shared<const platform::EmailMessage>(platform::EmailMessage::parse(m.raw).compact());
    const int row = state.Liste.append(e);
    // As a fetch leaves it: the account's count is its number of listed messages.
    state.Comptes.setMessageCount(account, std::max(0, state.Comptes[account].NbMessage) + 1);
    return row;
}

// One account with the given own addresses.
inline void addAccount(MainState& state, const QString& addresses = QStringLiteral("me@example.com")) {
    AccountRecord a = DefaultAccount();
    a.UserCpte = QStringLiteral("Account %1").arg(state.Comptes.size());
    a.UserEmail = addresses;
    state.Comptes.append(a);
}

// Rows with the given decisions and test results ("spam", "inco", "connu"; a missing test is "inco").
inline void setRows(MainState& state, const QStringList& decisions, const QStringList& tests) {
    for (int i = 0; i < decisions.size(); ++i) {
        const int row = addMessage(state, Message{});
        state.Liste.setDecision(row, VerdictDeTexte(decisions[i]).value());
        state.Liste.setTest(row, VerdictDeTexte(tests.value(i, QStringLiteral("inco"))).value());
    }
}

inline QStringList column(const MainState& state, int col) {
    QStringList out;
    for (int r = 0; r < state.Liste.rowCount(); ++r)
        out.append(state.Liste.cell(r, col));
    return out;
}

} // namespace qm::test
