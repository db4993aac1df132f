#pragma once
// The stored passwords: the launch password kept only as a verifier, and the account passwords sealed
// under a key derived from it, or under the key file's key when no launch password is set.
//
// File lines: the record holds "verifier TAB salt" (empty without a launch password); the key list
// holds "user§server" for the POP3 then the SMTP half of every account; the password list holds, in the
// same order, each password sealed (an empty password stays empty); the halves' list holds, in the same
// order, "account§POP3" or "account§SMTP".
// A half takes the password stored for its account, its half and its user and server, so that two halves
// on one login keep their own. Files without the halves' list (written before it, or by a program that
// drops it) are read by user and server alone, the first entry of a key serving every half with that key.
// A stored password that cannot be opened (damaged, other key, key file lost) is never replaced by
// something else: it is written back as it was until the user types a new one.

#include "store/AccountRecord.h"
#include "util/fncts_secret.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>

namespace qm::store {

class PasswordStore {
public:
    struct Lines {
        QString record;
        QString keys;
        QString passwords;
        QString halves;
    };

    enum class Half { Pop, Smtp };

    // Takes the lines read from the file. Without a launch password the account passwords are opened at
    // once with the key file of folder; with one they wait for Unlock. Returns the problems to tell the
    // user (empty when all went well).
    QStringList Load(const Lines& lines, Accounts& accounts, const QString& folder);
    // Forgets the launch password and every pending password (first run, failed load).
    void Reset();

    // A launch password is set.
    bool LaunchPasswordSet() const { return !m_verifier.isEmpty(); }
    // The launch password as given or set this run, for the preferences window to show masked; never
    // written anywhere. Empty when none is set (or it was not given yet).
    const QString& LaunchPassword() const { return m_plain; }
    // The launch password is set and has not been given yet this run.
    bool Locked() const { return LaunchPasswordSet() && !m_key.has_value(); }
    // Checks a typed launch password; when it matches, opens the pending account passwords.
    // Returns false (and changes nothing) when it does not match. Problems go to *problems.
    bool Unlock(const QString& typed, Accounts& accounts, QStringList* problems = nullptr);
    // Sets, changes or (empty text) removes the launch password; the next save seals under it. The
    // launch password in force, given while the store is locked, keeps its key, so that what is stored
    // stays readable. False when the key could not be made (nothing changed).
    bool SetLaunchPassword(const QString& plain);
    // The prompt was given up (three wrong entries): this run goes on with no account password in
    // memory, while the launch record and every stored form stay as they are, for a start with the right
    // launch password. A save writes them back unchanged until a new launch password is set.
    void Abandon(Accounts& accounts);
    // This run goes on without the launch password (see Abandon).
    bool Abandonne() const { return m_abandonne; }

    // The three lines to write. Without a usable key the stored forms are written back unchanged and
    // passwords typed this run cannot be saved: *problem says so.
    Lines Save(const Accounts& accounts, const QString& folder, QString* problem = nullptr);

    static QString EntryKey(const QString& user, const QString& server);
    static QString HalfKey(const QString& account, Half half);

private:
    // A half's stored form, with the user§server it was stored for: it goes back to that login only.
    struct Stored {
        QString entry;
        QString form;
    };
    using HalfId = std::pair<quint64, Half>; // account identity, half

    void fill(Accounts& accounts, const Fncts::CleSecrete& key, QStringList* problems);
    QString keptForm(const HalfId& half, const QString& entry) const;

    QString m_verifier;
    QString m_salt;
    std::optional<Fncts::CleSecrete> m_key; // launch-password key once given or set
    QString m_plain;
    bool m_abandonne = false;
    // Halves whose stored form could not be opened (or not yet), by account identity, so that a rename
    // or a reorder keeps them: written back unchanged while the half's password stays empty.
    std::map<HalfId, Stored> m_unopened;
};

} // namespace qm::store
