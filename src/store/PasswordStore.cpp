#include "store/PasswordStore.h"

#include "texts/Localisation.h"

#include <QHash>

#include <array>
#include <tuple>
#include <utility>

namespace qm::store {
namespace {

const QChar kTab(QLatin1Char('\t'));

} // namespace

QString PasswordStore::EntryKey(const QString& user, const QString& server) {
    return user + QChar(0x00A7) + server;
}

QString PasswordStore::HalfKey(const QString& account, Half half) {
    return account + QChar(0x00A7) + (half == Half::Pop ? QLatin1String("POP3") : QLatin1String("SMTP"));
}

void PasswordStore::Reset() {
    m_verifier.clear();
    m_salt.clear();
    m_key.reset();
    m_plain.clear();
    m_abandonne = false;
    m_unopened.clear();
}

QStringList PasswordStore::Load(const Lines& lines, Accounts& accounts, const QString& folder) {
    Reset();
    // A damaged record means no launch password; passwords sealed under one then stay unopened.
    const QStringList record = lines.record.split(kTab);
    if (record.size() == 2 && !record[0].isEmpty() && !record[1].isEmpty()) {
        m_verifier = record[0];
        m_salt = record[1];
    }

    QStringList keys = lines.keys.split(kTab);
    QStringList passwords = lines.passwords.split(kTab);
    // The halves' list counts only when it goes with the key list it was written with.
    QStringList halves = lines.halves.split(kTab);
    const bool byHalf = !lines.halves.isEmpty() && halves.size() == keys.size();
    while (keys.size() > passwords.size())
        keys.removeLast();
    while (passwords.size() > keys.size())
        passwords.removeLast();

    QHash<QString, QString> byKey;  // user§server: the first entry's form
    QHash<QString, QString> byName; // account§half TAB user§server: the first entry's form
    bool sealed = false;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        if (!byKey.contains(keys[k])) byKey.insert(keys[k], passwords[k]);
        const QString half = byHalf ? halves[k] + kTab + keys[k] : QString();
        if (byHalf && !byName.contains(half)) byName.insert(half, passwords[k]);
        sealed = sealed || !passwords[k].isEmpty();
    }
    // Until opened. A half the halves' list does not name (an account block added by hand) is found by
    // its user and server alone, as before the list.
    for (const AccountRecord& a : accounts.list()) {
        const std::array<std::pair<Half, QString>, 2> own{
            std::pair{Half::Pop, EntryKey(a.UserNameIn, a.ServerPOP)},
            std::pair{Half::Smtp, EntryKey(a.UserNameOut, a.ServerSMTP)}};
        for (const auto& [half, entry] : own) {
            const QString name = HalfKey(a.UserCpte, half) + kTab + entry;
            if (byName.contains(name))
                m_unopened.insert_or_assign(HalfId{a.Id, half}, Stored{entry, byName.value(name)});
            else if (byKey.contains(entry))
                m_unopened.insert_or_assign(HalfId{a.Id, half}, Stored{entry, byKey.value(entry)});
        }
    }

    QStringList problems;
    if (LaunchPasswordSet() || !sealed) {
        if (!LaunchPasswordSet()) m_unopened.clear(); // nothing sealed: nothing to open or keep
        return problems;                              // with a launch password they are opened by Unlock
    }
    const std::optional<Fncts::CleSecrete> key = Fncts::CleDeFichier(folder);
    if (!key) {
        problems.append(Localisation::Txt_CleIllisible());
        return problems;
    }
    fill(accounts, *key, &problems);
    return problems;
}

void PasswordStore::fill(Accounts& accounts, const Fncts::CleSecrete& key, QStringList* problems) {
    bool failed = false;
    for (auto it = m_unopened.begin(); it != m_unopened.end();) {
        std::optional<QString> plain = it->second.form.isEmpty() ? std::optional<QString>(QString())
                                                                 : Fncts::Dechiffrer(it->second.form, key);
        if (!plain) {
            failed = true;
            ++it;
            continue;
        }
        const auto [id, half] = it->first;
        const int i = accounts.indexOfId(id);
        if (i >= 0) {
            AccountRecord& a = accounts[i];
            const bool pop = half == Half::Pop;
            const QString entry =
                pop ? EntryKey(a.UserNameIn, a.ServerPOP) : EntryKey(a.UserNameOut, a.ServerSMTP);
            // Only to the login it was stored for.
            if (entry == it->second.entry) (pop ? a.UserPassIn : a.UserPassOut) = *plain;
        }
        it = m_unopened.erase(it);
    }
    if (failed && problems != nullptr) problems->append(Localisation::Txt_MdPsIllisibles());
}

QString PasswordStore::keptForm(const HalfId& half, const QString& entry) const {
    const auto own = m_unopened.find(half);
    if (own != m_unopened.end() && own->second.entry == entry) return own->second.form;
    // A half that holds no form of its own (a copy of an account made while its passwords are not
    // opened) takes the form of the same half on the same login, as a search by user and server did.
    for (const auto& [other, stored] : m_unopened)
        if (other.second == half.second && stored.entry == entry) return stored.form;
    return QString();
}

bool PasswordStore::Unlock(const QString& typed, Accounts& accounts, QStringList* problems) {
    if (!LaunchPasswordSet()) return true;
    if (!Fncts::VerifMotPasse(m_verifier, typed)) return false;
    std::optional<Fncts::CleSecrete> key = Fncts::CleDeMotPasse(typed, m_salt);
    if (!key) {
        // The password matched but its salt is damaged: the sealed passwords cannot be opened and stay
        // as stored, while the same password gets a fresh salt, so that the run is unlocked and what the
        // user types again can be saved.
        if (problems != nullptr) problems->append(Localisation::Txt_MdPsIllisibles());
        return SetLaunchPassword(typed);
    }
    m_key = std::move(key);
    m_plain = typed;
    fill(accounts, *m_key, problems);
    return true;
}

bool PasswordStore::SetLaunchPassword(const QString& plain) {
    if (plain.isEmpty()) {
        m_verifier.clear();
        m_salt.clear();
        m_key.reset();
        m_plain.clear();
        return true;
    }
    // Typed again in the preferences after the prompt was given up: the same key still opens the stored
    // forms, where a new salt would leave them unreadable for good.
    if (Locked() && Fncts::VerifMotPasse(m_verifier, plain)) {
        if (std::optional<Fncts::CleSecrete> key = Fncts::CleDeMotPasse(plain, m_salt)) {
            m_key = std::move(key);
            m_plain = plain;
            return true;
        }
    }
    const QString verifier = Fncts::VerifMotPasseCreer(plain);
    const QString salt = Fncts::NouveauSel();
    std::optional<Fncts::CleSecrete> key = Fncts::CleDeMotPasse(plain, salt);
    if (verifier.isEmpty() || salt.isEmpty() || !key) return false;
    m_verifier = verifier;
    m_salt = salt;
    m_key = std::move(key);
    m_plain = plain;
    return true;
}

void PasswordStore::Abandon(Accounts& accounts) {
    // Nothing is opened while locked; the forms in m_unopened are what the saves write back.
    accounts.erasePasswords();
    m_abandonne = true;
}

PasswordStore::Lines PasswordStore::Save(const Accounts& accounts, const QString& folder, QString* problem) {
    Lines lines;
    if (LaunchPasswordSet()) lines.record = m_verifier + kTab + m_salt;

    bool anyTyped = false;
    for (const AccountRecord& a : accounts.list())
        if (!a.UserPassIn.isEmpty() || !a.UserPassOut.isEmpty()) anyTyped = true;
    std::optional<Fncts::CleSecrete> key = m_key;
    if (!LaunchPasswordSet() && anyTyped) key = Fncts::CleDeFichier(folder);

    bool lost = false;
    QStringList keys;
    QStringList passwords;
    QStringList halves;
    for (const AccountRecord& a : accounts.list()) {
        const std::array<std::tuple<Half, QString, const QString*>, 2> own{
            std::tuple{Half::Pop, EntryKey(a.UserNameIn, a.ServerPOP), &a.UserPassIn},
            std::tuple{Half::Smtp, EntryKey(a.UserNameOut, a.ServerSMTP), &a.UserPassOut}};
        for (const auto& [half, entry, password] : own) {
            keys.append(entry);
            halves.append(HalfKey(a.UserCpte, half));
            if (password->isEmpty() || !key) {
                // Nothing typed (or no key): what was stored and could not be opened stays as it was.
                lost = lost || !password->isEmpty();
                passwords.append(keptForm(HalfId{a.Id, half}, entry));
            } else {
                passwords.append(Fncts::Chiffrer(*password, *key));
            }
        }
    }
    lines.keys = keys.join(kTab);
    lines.passwords = passwords.join(kTab);
    lines.halves = halves.join(kTab);
    if (lost && problem != nullptr) *problem = Localisation::Txt_MdPsNonEnreg();
    return lines;
}

} // namespace qm::store
