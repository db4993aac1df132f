/*
 * Checks and normalises account settings and keeps the account vector. Ports and connection types
 * outside their allowed values fall back to defaults, and addresses are checked before an incoming
 * half can be saved. Accounts gives each appended record an id from a counter that only grows, so
 * a row's id survives reorders and resets.
 */
#include "store/AccountRecord.h"

#include "texts/Localisation.h"
#include "util/fncts_email.h"
#include "util/fncts_text.h"

#include <algorithm>
#include <utility>

namespace qm {

// Example: 0 or 70000 gives defaultPort, while 995 is kept.
int VrifPort(qint64 port, int defaultPort) {
    return port >= 1 && port <= 65535 ? int(port) : defaultPort;
}

int VrifSockType(qint64 value, bool ssl) {
    // Example: with ssl, 2 or 0 becomes 1; without ssl, anything other than 0 or 1 becomes 1.
    if (ssl) return value == 1 || value == 3 || value == 4 || value == 5 ? int(value) : 1;
    return value == 0 || value == 1 ? int(value) : 1;
}

namespace {

constexpr int kMaxAdresses = 300;

} // namespace

QString NettoyerAdresses(const QString& texte) {
    return Fncts::PurgeTexte(texte, 0, QString(), QStringLiteral(" "), true, true);
}

bool EntrantValide(const AccountRecord& a) {
    // The own addresses are kept separated by single blanks; a comma would pass the list check and be
    // stored in a form the recipient check does not split.
    const bool adresses =
        a.UserEmail.size() <= kMaxAdresses && !a.UserEmail.contains(QLatin1Char(',')) &&
        Fncts::ValidEmails(QString(a.UserEmail).replace(QLatin1Char(' '), QStringLiteral(", ")));
    // A port or type left at 0 by an emptied field fails here.
    return adresses && !a.UserNameIn.isEmpty() && !a.UserPassIn.isEmpty() && !a.ServerPOP.isEmpty() &&
           a.PortIn >= 1 && a.PortIn <= 65535 && a.SSLTypeIn >= 1;
}

AccountRecord DefaultAccount() {
    AccountRecord a;
    a.UserCpte = Localisation::Txt_Compte_par_defaut();
    a.UserEmail = kEmailDefaut;
    a.UserNameIn = kUserDefaut;
    a.ServerPOP = kServeurPopDefaut;
    a.SignaturEm = kSignatureDefaut;
    return a;
}

int Accounts::indexOfId(quint64 id) const {
    for (size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i].Id == id) return int(i);
    return -1;
}

int Accounts::indexOfName(const QString& name) const {
    for (size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i].UserCpte == name) return int(i);
    return -1;
}

int Accounts::append(AccountRecord account) {
    // m_nextId is never decreased, and clear leaves it as is, so no id is handed out twice in a
    // run.
    account.Id = m_nextId++;
    m_list.push_back(std::move(account));
    return size() - 1;
}

void Accounts::remove(int i) {
    m_list.erase(m_list.begin() + i);
}

void Accounts::resetToDefaults(int i) {
    AccountRecord& a = m_list.at(size_t(i));
    // The fresh defaults come with Id 0, so the old Id and count are copied in before the
    // assignment.
    AccountRecord fresh = DefaultAccount();
    fresh.NbMessage = a.NbMessage;
    fresh.Id = a.Id;
    a = std::move(fresh);
}

void Accounts::swap(int i, int j) {
    std::swap(m_list.at(size_t(i)), m_list.at(size_t(j)));
}

bool Accounts::move(int from, int to) {
    if (from < 0 || to < 0 || from >= size() || to >= size()) return false;
    const auto at = [this](int i) { return m_list.begin() + i; };
    // Example: from 3 to 1 rotates [1,4) so element 3 lands at 1 and elements 1 and 2 shift to 2
    // and 3.
    if (from > to)
        std::rotate(at(to), at(from), at(from + 1));
    else if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    return true;
}

void Accounts::rename(int i, const QString& name) {
    m_list.at(size_t(i)).UserCpte = name;
}

void Accounts::writeBack(int i, const AccountRecord& edited) {
    // Name, count and Id are not in ReglagesEdites, so they survive the copy.
    CopierReglages(m_list.at(size_t(i)), edited);
}

void Accounts::erasePasswords() {
    for (AccountRecord& a : m_list) {
        a.UserPassIn.clear();
        a.UserPassOut.clear();
    }
}

void Accounts::setMessageCount(int i, int count) {
    m_list.at(size_t(i)).NbMessage = count;
}

void Accounts::clear() {
    m_list.clear();
}

} // namespace qm
