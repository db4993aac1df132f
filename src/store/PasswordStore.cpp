#include "store/PasswordStore.h"

#include "texts/Localisation.h"

#include <array>
#include <utility>

namespace qm::store {
namespace {

const QChar kTab(QLatin1Char('\t'));

} // namespace

QString PasswordStore::EntryKey(const QString& user, const QString& server) {
    return user + QChar(0x00A7) + server;
}

void PasswordStore::Reset() {
    m_verifier.clear();
    m_salt.clear();
    m_key.reset();
    m_plain.clear();
    m_abandonne = false;
    m_stored.clear();
    m_unopened.clear();
}

bool PasswordStore::hasSealed() const {
    for (const QString& stored : m_stored)
        if (!stored.isEmpty()) return true;
    return false;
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
    while (keys.size() > passwords.size())
        keys.removeLast();
    while (passwords.size() > keys.size())
        passwords.removeLast();
    for (qsizetype k = 0; k < keys.size(); ++k)
        if (!m_stored.contains(keys[k])) m_stored.insert(keys[k], passwords[k]);
    m_unopened = m_stored; // until opened

    QStringList problems;
    if (LaunchPasswordSet() || !hasSealed()) {
        if (!LaunchPasswordSet()) m_unopened.clear();
        return problems; // with a launch password they are opened by Unlock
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
    QHash<QString, QString> opened;
    for (auto it = m_unopened.cbegin(); it != m_unopened.cend(); ++it) {
        if (it.value().isEmpty()) {
            opened.insert(it.key(), QString());
            continue;
        }
        if (std::optional<QString> plain = Fncts::Dechiffrer(it.value(), key))
            opened.insert(it.key(), *plain);
        else
            failed = true;
    }
    for (auto it = opened.cbegin(); it != opened.cend(); ++it)
        m_unopened.remove(it.key());

    for (int i = 0; i < accounts.size(); ++i) {
        AccountRecord& a = accounts[i];
        const auto in = opened.constFind(EntryKey(a.UserNameIn, a.ServerPOP));
        if (in != opened.cend()) a.UserPassIn = *in;
        const auto out = opened.constFind(EntryKey(a.UserNameOut, a.ServerSMTP));
        if (out != opened.cend()) a.UserPassOut = *out;
    }
    if (failed && problems != nullptr) problems->append(Localisation::Txt_MdPsIllisibles());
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
    for (const AccountRecord& a : accounts.list()) {
        const std::array<std::pair<QString, const QString*>, 2> halves{
            std::pair{EntryKey(a.UserNameIn, a.ServerPOP), &a.UserPassIn},
            std::pair{EntryKey(a.UserNameOut, a.ServerSMTP), &a.UserPassOut}};
        for (const auto& [entry, password] : halves) {
            keys.append(entry);
            if (password->isEmpty() || !key) {
                // Nothing typed (or no key): what was stored and could not be opened stays as it was.
                lost = lost || !password->isEmpty();
                passwords.append(m_unopened.value(entry));
            } else {
                passwords.append(Fncts::Chiffrer(*password, *key));
            }
        }
    }
    lines.keys = keys.join(kTab);
    lines.passwords = passwords.join(kTab);
    if (lost && problem != nullptr) *problem = Localisation::Txt_MdPsNonEnreg();
    return lines;
}

} // namespace qm::store
