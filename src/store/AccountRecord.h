#pragma once
// The user's mail accounts: one record per account, held in one vector in account order.

#include <QString>
#include <tuple>
#include <vector>

namespace qm {

// Connection types of the POP3 and SMTP halves: every one of them means TLS 1.2 or later.
// SMTP modes: 0 STARTTLS, 1 TLS from the first byte.
struct AccountRecord {
    QString UserCpte;       // name, unique among the accounts
    QString UserEmail;      // own addresses, separated by single blanks
    QString UserNameIn;     // POP3 user
    QString UserPassIn;     // POP3 password, in memory only
    bool PassCrypt = false; // APOP login
    QString ServerPOP;
    int PortIn = 110;
    bool SecureSLin = false;
    int SSLTypeIn = 1;
    bool Include = true; // one of the included accounts
    QString UserNameOut; // SMTP user
    QString UserPassOut; // SMTP password, in memory only
    QString ServerSMTP;
    int PortOut = 25;
    bool SecureSLout = false;
    int SSLTypeOut = 1;
    int ModeSMTP = 1;
    bool AuthentifOut = false;
    QString SignaturEm; // line ends held as LF
    int NbMessage = -1; // messages at the last fetch; -1 none counted

    // Stable identity for the run: a message row keeps it, so a reorder never makes it name another account.
    quint64 Id = 0;
};

// The values the account editor shows and the user edits: every field but the name, the count and the
// identity, in one list that comparison, the copy back and the checks share, so that none of them can
// miss a field. The six that a login uses come first.
template <class Compte> auto Identifiants(Compte& a) {
    return std::tie(a.UserNameIn, a.ServerPOP, a.UserPassIn, a.UserNameOut, a.ServerSMTP, a.UserPassOut);
}
template <class Compte> auto ReglagesEdites(Compte& a) {
    return std::tuple_cat(Identifiants(a), std::tie(a.UserEmail, a.PortIn, a.PortOut, a.SecureSLin,
                                                    a.SSLTypeIn, a.PassCrypt, a.Include, a.SecureSLout,
                                                    a.SSLTypeOut, a.ModeSMTP, a.AuthentifOut, a.SignaturEm));
}

// Texts compare byte for byte: a change of letter case in a password, a user name or a server is a change.
inline bool MemesReglages(const AccountRecord& a, const AccountRecord& b) {
    return ReglagesEdites(a) == ReglagesEdites(b);
}
// Whether the stored passwords must be written again.
inline bool MemesIdentifiants(const AccountRecord& a, const AccountRecord& b) {
    return Identifiants(a) == Identifiants(b);
}
// The edited values of from into to; its name, count and identity stay.
inline void CopierReglages(AccountRecord& to, const AccountRecord& from) {
    ReglagesEdites(to) = ReglagesEdites(from);
}

// The own addresses as compared and stored: line ends and control characters gone, blanks single, none at
// either end. Never cut: a cut can leave another address that still looks well formed.
QString NettoyerAdresses(const QString& texte);
// Whether the incoming half can be saved: addresses (cleaned) well formed, at most 300 characters and
// separated by blanks only; user, password and server given; a port 1..65535; a connection type. A port
// or type of 0 is an emptied field. The outgoing half is checked where it is edited.
bool EntrantValide(const AccountRecord& a);

inline constexpr int kMaxComptes = 1000;
inline constexpr int kPortPopDefaut = 110;
inline constexpr int kPortSmtpDefaut = 25;

// Placeholders of the default account, under a reserved example domain.
inline const QString kEmailDefaut = QStringLiteral("myemail@example.com myalias@example.com");
inline const QString kServeurPopDefaut = QStringLiteral("pop.example.com");
inline const QString kUserDefaut = QStringLiteral("myemail");
inline const QString kSignatureDefaut = QStringLiteral("--\nSent from Quillmoat");

// A port to store: the default for anything outside 1..65535 (0 is no port).
int VrifPort(qint64 port, int defaultPort);
// A connection type (ssl true: 1, 3, 4 or 5 kept) or SMTP mode (ssl false: 0 or 1 kept); else 1.
int VrifSockType(qint64 value, bool ssl);

// An account with the defaults (name Txt_Compte_par_defaut, placeholders, ports, types, signature),
// passwords empty and no count. Its Id is left at 0: the account list gives one when it is added.
AccountRecord DefaultAccount();

// The account set. Operations keep the invariants: at least one account once loaded, ids unique.
class Accounts {
public:
    const std::vector<AccountRecord>& list() const { return m_list; }
    int size() const { return int(m_list.size()); }
    bool empty() const { return m_list.empty(); }
    AccountRecord& operator[](int i) { return m_list.at(size_t(i)); }
    const AccountRecord& operator[](int i) const { return m_list.at(size_t(i)); }

    // Index of the account with this id or name; -1 when there is none.
    int indexOfId(quint64 id) const;
    int indexOfName(const QString& name) const;

    // Appends an account (passwords and count as given) and returns its index.
    int append(AccountRecord account);
    void remove(int i);
    // The only account back to the defaults, keeping its count and identity.
    void resetToDefaults(int i);
    void swap(int i, int j);
    // The account at from goes to index to, each one in between one place nearer from's old place; each
    // keeps its identity. False, and nothing moves, when either index is outside the list.
    bool move(int from, int to);
    void rename(int i, const QString& name);
    // The edited fields of account i, all but its name, count and identity.
    void writeBack(int i, const AccountRecord& edited);
    void erasePasswords();
    void setMessageCount(int i, int count);
    void clear();

private:
    std::vector<AccountRecord> m_list;
    quint64 m_nextId = 1;
};

} // namespace qm
