/*
 * Exercises the secret helpers: password verifiers (VerifMotPasseCreer, VerifMotPasse), salts and
 * keys derived from a password (NouveauSel, CleDeMotPasse), the "s1:" stored form made by Chiffrer
 * and read by Dechiffrer, and the key file that CleDeFichier creates or reads in a folder. The
 * helpers in the anonymous namespace build keys of one repeated byte, compare keys byte by byte,
 * damage base64 text one digit at a time and read or write raw files. Each slot ending in _data
 * feeds rows to the slot of the same name without it. The last key file tests set up a
 * FailingFiles guard that makes a file read or write fail after a given number of bytes, and count
 * how often it did.
 */
#include "support/FailDevice.h"
#include "support/TestSupport.h"

#include "util/fncts_secret.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>
#include <unistd.h>

using namespace qm::Fncts;

namespace {

// Two keys match only when every one of their kTaille bytes is equal.
bool MemeCle(const CleSecrete& a, const CleSecrete& b) {
    return std::memcmp(a.data(), b.data(), CleSecrete::kTaille) == 0;
}

// Every byte is set to remplissage, so CleDe(7) called twice gives equal keys; this lets a test
// encrypt with one call's key and decrypt with another's.
CleSecrete CleDe(unsigned char remplissage) {
    CleSecrete cle;
    std::memset(cle.data(), remplissage, CleSecrete::kTaille);
    return cle;
}

// Stored values and verifiers must fit on one line, so any space, tab, line feed or carriage
// return fails the test.
bool SansBlanc(const QString& texte) {
    return !texte.contains(QLatin1Char(' ')) && !texte.contains(QLatin1Char('\t')) &&
           !texte.contains(QLatin1Char('\n')) && !texte.contains(QLatin1Char('\r'));
}

// Replaces the character at pos by another one of the base64 alphabet.
QString Retourne(QString texte, int pos) {
    // A digit that is already 'A' becomes 'B', so the character at pos always changes.
    texte[pos] = texte[pos] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    return texte;
}

// Changes only the lowest bit of a base64 digit; in the last digit before "==" that bit carries no data.
QString BitPerdu(QString texte, int pos) {
    static const QByteArray alphabet =
        QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    // indexOf gives the digit's value from 0 to 63, and i ^ 1 flips its lowest bit: 'A' (0)
    // becomes 'B' (1), and 'B' becomes 'A'.
    const int i = int(alphabet.indexOf(char(texte[pos].unicode())));
    texte[pos] = QLatin1Char(alphabet[i ^ 1]);
    return texte;
}

// A file that cannot be opened yields a marker instead of an empty array, so it never matches
// expected empty content such as the "empty" row of damagedKeyFileKept.
QByteArray Lire(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A failed QVERIFY or QCOMPARE returns only from this helper, and the calling test goes on.
void Ecrire(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(octets), octets.size());
}

// Owner bits, and below them group and other bits; masking permissions with both keeps nine mode
// bits and drops the user flags Qt also reports.
constexpr auto kPermsProprio = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr auto kPermsAutres = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

class TestSecret : public QObject {
    Q_OBJECT

private:
    QString m_verif; // a good verifier of "motdepasse", made once: each one costs a slow hash

private Q_SLOTS:
    // Runs once before every other slot, so m_verif is ready when verifiersAreSalted compares
    // against it.
    void initTestCase() {
        m_verif = VerifMotPasseCreer(QStringLiteral("motdepasse"));
        QVERIFY(!m_verif.isEmpty());
    }

    void verifierRoundTrip_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("other");
        QTest::newRow("ascii") << QStringLiteral("Secret42") << QStringLiteral("secret42");
        QTest::newRow("accented") << QStringLiteral("été à Noël") << QStringLiteral("ete a Noel");
        QTest::newRow("empty") << QString() << QStringLiteral(" ");
        QTest::newRow("prefix of other") << QStringLiteral("abc") << QStringLiteral("abcd");
    }
    // A verifier must be non-empty, fit on one line, not hold the password in clear, accept the
    // password and refuse the near miss in other. The contains check is skipped for an empty
    // password, because every string contains the empty string.
    void verifierRoundTrip() {
        QFETCH(QString, password);
        QFETCH(QString, other);
        const QString verif = VerifMotPasseCreer(password);
        QVERIFY(!verif.isEmpty());
        QVERIFY(SansBlanc(verif));
        if (!password.isEmpty()) {
            QVERIFY(!verif.contains(password));
        }
        QVERIFY(VerifMotPasse(verif, password));
        QVERIFY(!VerifMotPasse(verif, other));
    }

    // A second verifier of the same password differs from m_verif, yet accepts that password too.
    void verifiersAreSalted() {
        const QString second = VerifMotPasseCreer(QStringLiteral("motdepasse"));
        QVERIFY(second != m_verif);
        QVERIFY(VerifMotPasse(second, QStringLiteral("motdepasse")));
    }

    void damagedVerifier_data() {
        QTest::addColumn<QString>("verifier");
        // Every damaged row below is cut or edited from this one good verifier.
        const QString bon = VerifMotPasseCreer(QStringLiteral("motdepasse"));
        QTest::newRow("empty") << QString();
        QTest::newRow("garbage") << QStringLiteral("not a verifier");
        QTest::newRow("the password itself") << QStringLiteral("motdepasse");
        QTest::newRow("truncated") << bon.left(bon.size() / 2);
        QTest::newRow("last char changed") << Retourne(bon, int(bon.size()) - 1);
        // A change ten digits from the end must be refused as well as one in the last digit.
        QTest::newRow("hash char changed") << Retourne(bon, int(bon.size()) - 10);
        QTest::newRow("trailing junk") << bon + QStringLiteral("x");
        QTest::newRow("far too long") << bon + QString(300, QLatin1Char('A'));
        // A NUL in the middle must not end the check early and leave a valid-looking prefix.
        QTest::newRow("embedded NUL") << bon.left(20) + QChar(0) + bon.mid(20);
        QTest::newRow("non-latin") << bon.left(20) + QStringLiteral("€") + bon.mid(21);
        // Edited cost parameters would make the check take terabytes or years: refused untried.
        QString lourd = bon;
        // The regular expression rewrites each m=<digits> field to the largest 32-bit unsigned
        // value.
        lourd.replace(QRegularExpression(QStringLiteral("m=\\d+")), QStringLiteral("m=4294967295"));
        QTest::newRow("huge memory") << lourd;
        QString lent = bon;
        lent.replace(QRegularExpression(QStringLiteral("t=\\d+")), QStringLiteral("t=4294967295"));
        QTest::newRow("huge work") << lent;
    }
    void damagedVerifier() {
        QFETCH(QString, verifier);
        // Every row must make the check return false.
        QVERIFY(!VerifMotPasse(verifier, QStringLiteral("motdepasse")));
    }

    // Two calls give different salts; each one fits on a line and decodes from base64 to 16 bytes,
    // the length between the refused 15 and 17 of badSalt.
    void newSalt() {
        const QString a = NouveauSel();
        const QString b = NouveauSel();
        QVERIFY(!a.isEmpty());
        QVERIFY(a != b);
        QVERIFY(SansBlanc(a));
        QCOMPARE(QByteArray::fromBase64(a.toLatin1()).size(), 16);
    }

    // Deriving is repeatable for the same password and salt and changes when either changes;
    // "Noël" against "Noel" shows that one accented letter counts. The result must also differ
    // from a default-constructed key.
    void keyFromPassword() {
        const QString sel = NouveauSel();
        const auto a = CleDeMotPasse(QStringLiteral("Noël"), sel);
        const auto b = CleDeMotPasse(QStringLiteral("Noël"), sel);
        const auto autreSel = CleDeMotPasse(QStringLiteral("Noël"), NouveauSel());
        const auto autreMot = CleDeMotPasse(QStringLiteral("Noel"), sel);
        QVERIFY(a && b && autreSel && autreMot);
        QVERIFY(MemeCle(*a, *b));
        QVERIFY(!MemeCle(*a, autreSel.value()));
        QVERIFY(!MemeCle(*a, autreMot.value()));
        QVERIFY(!MemeCle(*a, CleSecrete()));
        // The derived key really is the key of what it encrypted.
        QCOMPARE(Dechiffrer(Chiffrer(QStringLiteral("pop"), *a), *b), QStringLiteral("pop"));
    }

    void badSalt_data() {
        QTest::addColumn<QString>("salt");
        QTest::newRow("empty") << QString();
        QTest::newRow("not base64") << QStringLiteral("not base64 at all!");
        // 15 bytes encode to 20 base64 digits with no padding, and 17 bytes to 24 digits ending in
        // one '='; both are valid base64 of the wrong length.
        QTest::newRow("15 bytes") << QString::fromLatin1(QByteArray(15, 'x').toBase64());
        QTest::newRow("17 bytes") << QString::fromLatin1(QByteArray(17, 'x').toBase64());
        QTest::newRow("line end inside") << NouveauSel().insert(4, QLatin1Char('\n'));
        QTest::newRow("non-latin") << NouveauSel().replace(0, 1, QStringLiteral("é"));
    }
    void badSalt() {
        QFETCH(QString, salt);
        QVERIFY(!CleDeMotPasse(QStringLiteral("motdepasse"), salt));
    }

    void encryptRoundTrip_data() {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << QStringLiteral("hunter2");
        QTest::newRow("accented") << QStringLiteral("Crème brûlée à l'été");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks and line ends") << QStringLiteral(" a\tb\r\nc ");
        QTest::newRow("outside the BMP") << QStringLiteral("clé 🔑");
        QTest::newRow("long") << QString(5000, QLatin1Char('z'));
    }
    // The stored form must start with "s1:", hold only characters from '!' to '~', and not show
    // the first four characters of the plain text. Decrypting with the same key must give the text
    // back, and an empty text must come back empty.
    void encryptRoundTrip() {
        QFETCH(QString, plain);
        const CleSecrete cle = CleDe(7);
        const QString stocke = Chiffrer(plain, cle);
        QVERIFY(stocke.startsWith(QStringLiteral("s1:")));
        QVERIFY(SansBlanc(stocke));
        for (const QChar c : stocke) {
            QVERIFY2(c.unicode() > 0x20 && c.unicode() < 0x7f, qPrintable(stocke));
        }
        if (plain.size() > 3) {
            QVERIFY(!stocke.contains(plain.left(4)));
        }
        const auto rendu = Dechiffrer(stocke, cle);
        QVERIFY(rendu.has_value());
        QCOMPARE(*rendu, plain);
        QCOMPARE(rendu->isEmpty(), plain.isEmpty());
    }

    // The same text under the same key is stored differently each time, and each form still
    // decrypts.
    void encryptionsDiffer() {
        const CleSecrete cle = CleDe(7);
        const QString a = Chiffrer(QStringLiteral("same"), cle);
        const QString b = Chiffrer(QStringLiteral("same"), cle);
        QVERIFY(a != b);
        QCOMPARE(Dechiffrer(a, cle), QStringLiteral("same"));
        QCOMPARE(Dechiffrer(b, cle), QStringLiteral("same"));
    }

    void wrongKey_data() {
        QTest::addColumn<QString>("plain");
        QTest::newRow("text") << QStringLiteral("secret");
        QTest::newRow("empty") << QString();
    }
    void wrongKey() {
        QFETCH(QString, plain);
        CleSecrete autre = CleDe(7);
        // Flipping the lowest bit of the last byte is a one-bit change to the key; the "empty" row
        // shows refusal does not need any text to compare.
        autre.data()[CleSecrete::kTaille - 1] ^= 1;
        QVERIFY(!Dechiffrer(Chiffrer(plain, CleDe(7)), autre));
    }

    void damagedStored_data() {
        QTest::addColumn<QString>("stored");
        // bon and vide use CleDe(7), the key damagedStored decrypts with, so each row fails only
        // through its damage.
        const QString bon = Chiffrer(QStringLiteral("motdepasse"), CleDe(7));
        const QString vide = Chiffrer(QString(), CleDe(7));
        QTest::newRow("empty") << QString();
        QTest::newRow("prefix only") << QStringLiteral("s1:");
        QTest::newRow("no prefix") << bon.mid(3);
        QTest::newRow("other version") << QStringLiteral("s2:") + bon.mid(3);
        // Position 3 is the first digit after the "s1:" prefix.
        QTest::newRow("flip in nonce") << Retourne(bon, 3);
        QTest::newRow("flip in middle") << Retourne(bon, int(bon.size()) / 2);
        QTest::newRow("flip at end") << Retourne(bon, int(bon.size()) - 1);
        // In vide, size minus 3 is the digit before the closing "=="; this row replaces the whole
        // digit, while the next changes only its unused lowest bit, and both must be refused.
        QTest::newRow("flip at end of empty") << Retourne(vide, int(vide.size()) - 3);
        QTest::newRow("unused bits of the last digit") << BitPerdu(vide, int(vide.size()) - 3);
        QTest::newRow("truncated") << bon.left(bon.size() - 4);
        // A well-formed body of 39 bytes, 52 digits with no padding, is still refused as too
        // short.
        QTest::newRow("too short") << QStringLiteral("s1:") +
                                          QString::fromLatin1(QByteArray(39, 'x').toBase64());
        // "s1:!!!!" is seven characters and bon.mid(7) resumes after seven, so the length stays
        // the same while four digits stop being base64.
        QTest::newRow("bad base64") << QStringLiteral("s1:!!!!") + bon.mid(7);
        QTest::newRow("blank inside") << bon.left(10) + QLatin1Char(' ') + bon.mid(10);
        QTest::newRow("line end after") << bon + QLatin1Char('\n');
        QTest::newRow("non-latin") << bon.left(10) + QStringLiteral("é") + bon.mid(11);
        QTest::newRow("scrambled legacy") << QStringLiteral("!a#b$c%d");
    }
    void damagedStored() {
        QFETCH(QString, stored);
        QVERIFY(!Dechiffrer(stored, CleDe(7)));
    }

    void keyCopies() {
        const CleSecrete a = CleDe(9);
        CleSecrete b(a);
        QVERIFY(MemeCle(a, b));
        b.data()[0] = 1;
        QCOMPARE(int(a.data()[0]), 9); // a real copy, not a shared buffer
        CleSecrete c;
        c = a;
        QVERIFY(MemeCle(a, c));
        const CleSecrete& meme = c;
        c = meme;
        QVERIFY(MemeCle(a, c));
    }

    // The first call in an empty folder makes the key file with mode owner read and write only,
    // holding exactly the returned key's bytes, and leaves no other file. A second call reads the
    // same key back and leaves the file's bytes as they were.
    void keyFileCreatedPrivate() {
        QTemporaryDir dossier;
        QVERIFY(dossier.isValid());
        QString erreur;
        const auto cle = CleDeFichier(dossier.path(), &erreur);
        QVERIFY2(cle.has_value(), qPrintable(erreur));
        const QString chemin = dossier.filePath(kNomFichierCle);
        const auto perms = QFile::permissions(chemin);
        QCOMPARE(perms & (kPermsProprio | kPermsAutres), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray octets = Lire(chemin);
        QCOMPARE(octets.size(), CleSecrete::kTaille);
        QVERIFY(std::memcmp(octets.constData(), cle->data(), CleSecrete::kTaille) == 0);
        QVERIFY(!MemeCle(*cle, CleSecrete()));
        // Only the key file is left: no temporary file behind.
        QCOMPARE(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{kNomFichierCle});

        // The error pointer is optional; this call passes none.
        const auto encore = CleDeFichier(dossier.path());
        QVERIFY(encore.has_value());
        QVERIFY(MemeCle(*cle, *encore));
        QCOMPARE(Lire(chemin), octets);
        QCOMPARE(Dechiffrer(Chiffrer(QStringLiteral("x"), *cle), *encore), QStringLiteral("x"));
    }

    void keyFilesAreRandom() {
        QTemporaryDir a;
        QTemporaryDir b;
        const auto ca = CleDeFichier(a.path());
        const auto cb = CleDeFichier(b.path());
        QVERIFY(ca && cb);
        // Keys made in two fresh folders must differ.
        QVERIFY(!MemeCle(*ca, *cb));
    }

    void damagedKeyFileKept_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("5 bytes") << QByteArray("abcde");
        QTest::newRow("31 bytes") << QByteArray(31, '\x5a');
        QTest::newRow("33 bytes") << QByteArray(33, '\x5a');
        QTest::newRow("a text file") << QByteArray(4000, 'k');
    }
    // Each malformed file makes the call fail with a message, and leaves its content, its mode and
    // the folder listing unchanged, on the first call and on the next.
    void damagedKeyFileKept() {
        QFETCH(QByteArray, content);
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(kNomFichierCle);
        Ecrire(chemin, content);
        // Group read is added so that any reset of the mode to owner-only would show at the
        // comparison with permsAvant.
        QVERIFY(QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup));
        const auto permsAvant = QFile::permissions(chemin);
        QString erreur;
        QVERIFY(!CleDeFichier(dossier.path(), &erreur));
        QVERIFY(!erreur.isEmpty());
        QCOMPARE(Lire(chemin), content);
        QCOMPARE(QFile::permissions(chemin), permsAvant);
        QCOMPARE(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{kNomFichierCle});
        // Asking again changes nothing either.
        QVERIFY(!CleDeFichier(dossier.path()));
        QCOMPARE(Lire(chemin), content);
    }

    void keyPathNotAFile() {
        QTemporaryDir dossier;
        QVERIFY(QDir(dossier.path()).mkdir(kNomFichierCle));
        QString erreur;
        QVERIFY(!CleDeFichier(dossier.path(), &erreur));
        QVERIFY(!erreur.isEmpty());
        QVERIFY(QFileInfo(dossier.filePath(kNomFichierCle)).isDir());

        // A dangling link is not followed to create a file elsewhere.
        QTemporaryDir autre;
        const QString cible = autre.filePath(QStringLiteral("elsewhere"));
        // QFile::link makes a symbolic link at the key file's name that points at a file that does
        // not exist.
        QVERIFY(QFile::link(cible, autre.filePath(kNomFichierCle)));
        QVERIFY(!CleDeFichier(autre.path(), &erreur));
        QVERIFY(!QFile::exists(cible));
    }

    void unreadableKeyFile() {
        // A superuser reads the file despite its mode, so the failure this test expects would not
        // happen.
        if (::geteuid() == 0) {
            QSKIP("permissions do not bind the superuser");
        }
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(kNomFichierCle);
        const QByteArray contenu(CleSecrete::kTaille, '\x11');
        Ecrire(chemin, contenu);
        // Write-only mode makes opening for reading fail; the read bit is restored afterwards so
        // Lire can check the content was kept.
        QVERIFY(QFile::setPermissions(chemin, QFileDevice::WriteOwner));
        QString erreur;
        QVERIFY(!CleDeFichier(dossier.path(), &erreur));
        QVERIFY(!erreur.isEmpty());
        QVERIFY(QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(Lire(chemin), contenu);
    }

    // A key file whose read fails after any number of bytes, the read that finds its end included, gives
    // no key and is never replaced.
    void keyFileReadFailsAtEveryOffset() {
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(kNomFichierCle);
        const QByteArray contenu(CleSecrete::kTaille, '\x11');
        Ecrire(chemin, contenu);
        // n runs from 0 to kTaille included, so the fault also lands on the read after every byte
        // has come in. panne.failed() being 1 shows the fault really fired on each pass.
        for (qint64 n = 0; n <= CleSecrete::kTaille; ++n) {
            qm::test::FailingFiles panne(qm::test::FailDevice::Fault::Read, n);
            QString erreur;
            QVERIFY2(!CleDeFichier(dossier.path(), &erreur), qPrintable(QString::number(n)));
            QCOMPARE(panne.failed(), 1);
            QVERIFY(erreur.contains(QStringLiteral("cannot be read")));
            QCOMPARE(Lire(chemin), contenu);
        }
        // With the fault placed one byte past the file's length, the key loads and equals the 0x11
        // fill that was written.
        qm::test::FailingFiles apres(qm::test::FailDevice::Fault::Read, CleSecrete::kTaille + 1);
        const auto cle = CleDeFichier(dossier.path());
        QVERIFY(cle.has_value());
        QVERIFY(MemeCle(*cle, CleDe(0x11)));
    }

    // A new key file whose write fails after any number of bytes leaves no file, whole or half, behind;
    // the next call makes one.
    void keyFileWriteFailsAtEveryOffset() {
        QTemporaryDir dossier;
        // n stays below kTaille, so each pass fails partway through the write, and the folder must
        // be empty afterwards.
        for (qint64 n = 0; n < CleSecrete::kTaille; ++n) {
            qm::test::FailingFiles panne(qm::test::FailDevice::Fault::Write, n);
            QString erreur;
            QVERIFY2(!CleDeFichier(dossier.path(), &erreur), qPrintable(QString::number(n)));
            QCOMPARE(panne.failed(), 1);
            QVERIFY(erreur.contains(QStringLiteral("cannot be written")));
            QCOMPARE(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        // With the fault placed at kTaille bytes the call succeeds, the guard reports a single
        // open, and the file gets mode owner read and write and holds the returned key.
        qm::test::FailingFiles apres(qm::test::FailDevice::Fault::Write, CleSecrete::kTaille);
        const auto cle = CleDeFichier(dossier.path());
        QVERIFY(cle.has_value());
        QCOMPARE(apres.opened(), 1);
        const QString chemin = dossier.filePath(kNomFichierCle);
        QCOMPARE(QFile::permissions(chemin) & (kPermsProprio | kPermsAutres),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(std::memcmp(Lire(chemin).constData(), cle->data(), CleSecrete::kTaille) == 0);
    }

    void missingFolder_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("missing") << QStringLiteral("/not-there");
        QTest::newRow("missing two deep") << QStringLiteral("/not-there/below");
        QTest::newRow("a file") << QStringLiteral("/plain.txt");
    }
    // The suffix names a missing folder, a folder two levels missing, or a plain file. Each call
    // must fail with a message, create no "not-there" folder and leave plain.txt as written.
    void missingFolder() {
        QFETCH(QString, suffix);
        QTemporaryDir dossier;
        Ecrire(dossier.filePath(QStringLiteral("plain.txt")), "x");
        QString erreur;
        QVERIFY(!CleDeFichier(dossier.path() + suffix, &erreur));
        QVERIFY(!erreur.isEmpty());
        QVERIFY(!QFileInfo::exists(dossier.filePath(QStringLiteral("not-there"))));
        QCOMPARE(Lire(dossier.filePath(QStringLiteral("plain.txt"))), QByteArray("x"));
    }

    // An empty folder name must fail, and no key file may appear under the bare file name in the
    // current directory.
    void emptyFolderName() {
        QString erreur;
        QVERIFY(!CleDeFichier(QString(), &erreur));
        QVERIFY(!erreur.isEmpty());
        QVERIFY(!QFileInfo::exists(kNomFichierCle));
    }
};

QM_TEST_MAIN(TestSecret)
#include "tst_secret.moc"
