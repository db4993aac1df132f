#pragma once
// Protection of stored secrets: the launch password is kept only as an Argon2id verifier; account
// passwords are encrypted (XSalsa20-Poly1305) under a key derived from the launch password, or under a
// random key kept in a private key file of the preferences folder. No key is built into the program.

#include <QString>
#include <array>
#include <optional>

namespace qm::Fncts {

// A 32-byte key, wiped from memory when it goes.
class CleSecrete {
public:
    static constexpr int kTaille = 32;
    CleSecrete();
    ~CleSecrete();
    CleSecrete(const CleSecrete& other);
    CleSecrete& operator=(const CleSecrete& other);
    unsigned char* data() { return m_octets.data(); }
    const unsigned char* data() const { return m_octets.data(); }

private:
    std::array<unsigned char, kTaille> m_octets{};
};

inline const QString kNomFichierCle = QStringLiteral("Quillmoat Key.bin");

// The verifier text of a launch password (printable, one line); "" when it cannot be made.
QString VerifMotPasseCreer(const QString& password);
// True when the password matches the verifier; a damaged verifier matches nothing.
bool VerifMotPasse(const QString& verifier, const QString& password);

// A new random salt for CleDeMotPasse, printable.
QString NouveauSel();
// The key derived from a launch password and its salt; nullopt for a damaged salt or a failure.
std::optional<CleSecrete> CleDeMotPasse(const QString& password, const QString& salt);
// The random key of the key file in the folder, created (owner-only) when missing. A damaged or
// unreadable file is never replaced: nullopt, with the reason in *error when given.
std::optional<CleSecrete> CleDeFichier(const QString& folder, QString* error = nullptr);

// The stored form of a secret: printable, no blank, TAB or line end.
QString Chiffrer(const QString& plain, const CleSecrete& key);
// The secret back; nullopt when the text is damaged or was made with another key.
std::optional<QString> Dechiffrer(const QString& stored, const CleSecrete& key);

} // namespace qm::Fncts
