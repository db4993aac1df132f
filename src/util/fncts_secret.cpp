/*
 * Keeps secrets with libsodium: password verifiers, keys derived from a password and a salt, a
 * random key kept in a file, and authenticated encryption of text. CleDeMotPasse (with a salt from
 * NouveauSel) or CleDeFichier gives a CleSecrete, which Chiffrer and Dechiffrer both take.
 * Chiffrer stores the prefix followed by base64 of nonce, MAC and ciphertext, and Dechiffrer
 * undoes exactly that layout. Every entry point first asks SodiumPret and gives back an empty
 * text, nullopt or false when the library did not start. Password and plaintext copies are zeroed
 * with Effacer once used.
 */
#include "util/fncts_secret.h"

#include "platform/FileIO.h"

#include <QDir>
#include <QFileInfo>

#include <sodium.h>

#include <cstring>

namespace qm::Fncts {

namespace {

// Dechiffrer refuses any stored text that does not begin with this prefix.
const QByteArray kPrefixeChiffre = QByteArrayLiteral("s1:");

// sodium_init is idempotent and thread-safe; a failure makes every function below refuse to work
// rather than run on an unseeded generator.
bool SodiumPret() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Clears a buffer that held a secret before it is freed.
void Effacer(QByteArray& octets) {
    if (!octets.isEmpty()) {
        sodium_memzero(octets.data(), static_cast<size_t>(octets.size()));
    }
    octets.clear();
}

// Strict base64: any character outside the alphabet, or a non-canonical ending, is refused, so that
// each stored text has exactly one meaning.
std::optional<QByteArray> DecoderBase64(const QByteArray& texte) {
    // The decoded bytes must re-encode to the very same text. For example, "QQ" decodes to one
    // byte, but that byte re-encodes as "QQ==", so "QQ" is refused.
    const auto resultat = QByteArray::fromBase64Encoding(texte, QByteArray::Base64Encoding |
                                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!resultat || resultat.decoded.toBase64() != texte) {
        return std::nullopt;
    }
    return resultat.decoded;
}

// A null error pointer means the caller does not want the reason.
void Raison(QString* error, const QString& texte) {
    if (error) {
        *error = texte;
    }
}

} // namespace

CleSecrete::CleSecrete() = default;

// Each object, including each copy made by the copy constructor or assignment, zeroes its own key
// bytes when destroyed.
CleSecrete::~CleSecrete() {
    sodium_memzero(m_octets.data(), m_octets.size());
}

CleSecrete::CleSecrete(const CleSecrete& other) : m_octets(other.m_octets) {}

CleSecrete& CleSecrete::operator=(const CleSecrete& other) {
    m_octets = other.m_octets;
    return *this;
}

// The verifier from crypto_pwhash_str is a NUL-ended text that carries the algorithm, cost, salt
// and hash. The zero-filled buffer makes fromLatin1 stop at that NUL. An empty result means the
// library or the hashing failed.
QString VerifMotPasseCreer(const QString& password) {
    if (!SodiumPret()) {
        return {};
    }
    QByteArray utf8 = password.toUtf8();
    char verif[crypto_pwhash_STRBYTES] = {};
    const int rc = crypto_pwhash_str(verif, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    Effacer(utf8);
    if (rc != 0) {
        return {};
    }
    return QString::fromLatin1(verif);
}

bool VerifMotPasse(const QString& verifier, const QString& password) {
    if (!SodiumPret() || verifier.isEmpty()) {
        return false;
    }
    const QByteArray texte = verifier.toLatin1();
    // The library reads a NUL-terminated text of at most STRBYTES - 1 characters.
    if (texte.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES) || texte.contains('\0') ||
        QString::fromLatin1(texte) != verifier) {
        return false;
    }
    char verif[crypto_pwhash_STRBYTES] = {};
    std::memcpy(verif, texte.constData(), static_cast<size_t>(texte.size()));
    // A verifier carries its own cost parameters; one edited to ask for terabytes of memory or years of
    // work must not reach the hash. Only verifiers made with our parameters are accepted.
    if (crypto_pwhash_str_needs_rehash(verif, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return false;
    }
    QByteArray utf8 = password.toUtf8();
    const bool ok =
        crypto_pwhash_str_verify(verif, utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
    Effacer(utf8);
    return ok;
}

// Sixteen random bytes, base64 in 24 characters, ready to be stored and passed back to
// CleDeMotPasse.
QString NouveauSel() {
    if (!SodiumPret()) {
        return {};
    }
    QByteArray sel(crypto_pwhash_SALTBYTES, '\0');
    randombytes_buf(sel.data(), static_cast<size_t>(sel.size()));
    return QString::fromLatin1(sel.toBase64());
}

std::optional<CleSecrete> CleDeMotPasse(const QString& password, const QString& salt) {
    if (!SodiumPret()) {
        return std::nullopt;
    }
    const QByteArray texteSel = salt.toLatin1();
    if (QString::fromLatin1(texteSel) != salt) {
        return std::nullopt;
    }
    // Only the canonical base64 of exactly SALTBYTES bytes is accepted, which is the form
    // NouveauSel produces.
    const auto sel = DecoderBase64(texteSel);
    if (!sel || sel->size() != static_cast<qsizetype>(crypto_pwhash_SALTBYTES)) {
        return std::nullopt;
    }
    QByteArray utf8 = password.toUtf8();
    CleSecrete cle;
    // Argon2id with the interactive limits. The same password and salt always give the same key,
    // so the key is found again only with the salt it was made from.
    const int rc = crypto_pwhash(
        cle.data(), CleSecrete::kTaille, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
        reinterpret_cast<const unsigned char*>(sel->constData()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
        crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13);
    Effacer(utf8);
    if (rc != 0) {
        return std::nullopt;
    }
    return cle;
}

std::optional<CleSecrete> CleDeFichier(const QString& folder, QString* error) {
    static_assert(CleSecrete::kTaille == crypto_secretbox_KEYBYTES);
    if (!SodiumPret()) {
        Raison(error, QStringLiteral("The encryption library could not be started."));
        return std::nullopt;
    }
    const QFileInfo infoDossier(folder);
    if (folder.isEmpty() || !infoDossier.isDir()) {
        Raison(error,
               QStringLiteral("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder)));
        return std::nullopt;
    }
    const QString chemin = QDir(folder).filePath(kNomFichierCle);
    const QFileInfo info(chemin);

    // A dangling link counts as present. isFile is false for it, so it is reported below and
    // nothing is written through it.
    if (info.exists() || info.isSymLink()) {
        // Whatever is there is the user's key or its remains: read it, never replace it.
        if (!info.isFile()) {
            Raison(error, QStringLiteral("The key file \"%1\" is not a regular file.")
                              .arg(QDir::toNativeSeparators(chemin)));
            return std::nullopt;
        }
        // One byte more than a key is enough to tell a damaged file.
        QString raison;
        std::optional<QByteArray> lus = platform::FileIO::readFile(chemin, CleSecrete::kTaille + 1, &raison);
        if (!lus) {
            Raison(error, QStringLiteral("The key file \"%1\" cannot be read: %2")
                              .arg(QDir::toNativeSeparators(chemin), raison));
            return std::nullopt;
        }
        QByteArray octets = std::move(*lus);
        // The read stops at kTaille + 1 bytes. A 1000-byte file therefore reads as 33 bytes and is
        // refused, the same as a 31-byte one.
        if (octets.size() != CleSecrete::kTaille) {
            Effacer(octets);
            Raison(error, QStringLiteral("The key file \"%1\" is damaged: it must hold exactly %2 bytes.")
                              .arg(QDir::toNativeSeparators(chemin))
                              .arg(CleSecrete::kTaille));
            return std::nullopt;
        }
        CleSecrete cle;
        std::memcpy(cle.data(), octets.constData(), CleSecrete::kTaille);
        Effacer(octets);
        return cle;
    }

    // No file yet: a fresh random key is made. It is returned only once the file holding it has
    // been written.
    CleSecrete cle;
    randombytes_buf(cle.data(), CleSecrete::kTaille);
    // Owner-only before a single key byte is written.
    QByteArray octets(reinterpret_cast<const char*>(cle.data()), CleSecrete::kTaille);
    QString raison;
    const bool ecrit = platform::FileIO::writeFile(chemin, octets, platform::FileIO::kOwnerOnly, &raison);
    Effacer(octets);
    if (!ecrit) {
        Raison(error, QStringLiteral("The key file \"%1\" cannot be written: %2")
                          .arg(QDir::toNativeSeparators(chemin), raison));
        return std::nullopt;
    }
    return cle;
}

QString Chiffrer(const QString& plain, const CleSecrete& key) {
    if (!SodiumPret()) {
        return {};
    }
    QByteArray utf8 = plain.toUtf8();
    const auto taille = static_cast<size_t>(utf8.size());
    // Layout: nonce, then MAC, then ciphertext. For 5 UTF-8 bytes this is 24 + 16 + 5 = 45 bytes,
    // which is 60 base64 characters. A fresh nonce is drawn for each call, so the same text never
    // gives the same stored text twice.
    QByteArray boite(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + taille),
                     '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(boite.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    const int rc = crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                                         reinterpret_cast<const unsigned char*>(utf8.constData()), taille,
                                         nonce, key.data());
    Effacer(utf8);
    if (rc != 0) {
        return {};
    }
    return QString::fromLatin1(kPrefixeChiffre + boite.toBase64());
}

std::optional<QString> Dechiffrer(const QString& stored, const CleSecrete& key) {
    if (!SodiumPret()) {
        return std::nullopt;
    }
    const QByteArray texte = stored.toLatin1();
    if (QString::fromLatin1(texte) != stored || !texte.startsWith(kPrefixeChiffre)) {
        return std::nullopt;
    }
    const auto boite = DecoderBase64(texte.mid(kPrefixeChiffre.size()));
    constexpr auto kEntete = static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Anything shorter than nonce plus MAC cannot be a box. Exactly that length is an empty
    // plaintext.
    if (!boite || boite->size() < kEntete) {
        return std::nullopt;
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(boite->constData());
    QByteArray clair(boite->size() - kEntete, '\0');
    // Everything after the nonce, MAC included, is passed as the ciphertext. A wrong key or any
    // altered byte makes the check fail, and the buffer is then cleared unread.
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(clair.data()), nonce + crypto_secretbox_NONCEBYTES,
        static_cast<unsigned long long>(boite->size() - crypto_secretbox_NONCEBYTES), nonce, key.data());
    if (rc != 0) {
        Effacer(clair);
        return std::nullopt;
    }
    QString resultat = QString::fromUtf8(clair);
    Effacer(clair);
    return resultat;
}

} // namespace qm::Fncts
