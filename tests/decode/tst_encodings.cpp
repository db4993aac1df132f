/*
 * Checks the table of character sets built by CreerEncodTab against a reference list kept in the
 * same order. For each entry it checks the display name, the internet name and whether there is a
 * converter, and that the converter turns a known sample into the expected bytes and back. Further
 * tests check that display and internet names never clash when case is ignored, and that a second
 * build onto a filled list is reported and only appends. They also check that Latin1 is found by
 * name wherever it stands and that EncodageA yields nothing for positions outside the list. init
 * clears recorded dialogs, so one test's reports never reach the next.
 */
#include "support/TestSupport.h"

#include "decode/Encodings.h"
#include "platform/Dialogs.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <limits>

using namespace qm;
using namespace qm::decode;
namespace Dialogs = platform::Dialogs;

namespace {

// Every entry in list order: its display name, its internet name (empty: no converter on this system)
// and a sample in characters that only the right character set puts at those bytes. The bytes come
// from another converter implementation, so a wrong converter behind an entry shows. "exact": the
// sample text encodes to exactly these bytes (not so where a byte-order mark or an escape sequence may
// be written differently, or where the encoder keeps its closing shift sequence for a flush that the
// string encoder never asks for).
struct Echantillon {
    // Display name, used both as the data tag and as the expected NomAffiche.
    const char* affiche;
    // Expected InternetName; an empty one means the entry must have no converter.
    const char* internet;
    // Sample bytes as hex; an empty string skips the decoding check and leaves only the round
    // trip.
    const char* hex;
    // Text that the bytes must decode to, and the text that is encoded for the round trip.
    const char16_t* texte;
    bool exact;
};

// Row i is compared with entry i of the built list, so rows must keep the table's order. A row
// inserted or moved here fails the name check and the sample of every row after it.
const Echantillon kListe[] = {
    {"UTF8", "UTF-8", "41c3a9e282ac", u"A\u00E9\u20AC", true},
    {"UTF16", "UTF-16", "feff004100e920ac", u"A\u00E9\u20AC", false},
    {"UTF16BE", "UTF-16BE", "004100e920ac", u"A\u00E9\u20AC", true},
    {"UTF16LE", "UTF-16LE", "4100e900ac20", u"A\u00E9\u20AC", true},
    {"UTF32", "UTF-32", "0000feff00000041000000e9000020ac", u"A\u00E9\u20AC", false},
    {"UTF32BE", "UTF-32BE", "00000041000000e9000020ac", u"A\u00E9\u20AC", true},
    {"UTF32LE", "UTF-32LE", "41000000e9000000ac200000", u"A\u00E9\u20AC", true},
    {"ASCII", "US-ASCII", "417e", u"A~", true},
    {"DOSArabic", "IBM864", "41a9", u"A\uFE8F", true},
    {"DOSBalticRim", "IBM775", "41b5", u"A\u0104", true},
    {"DOSCanadianFrench", "IBM863", "418e", u"A\u00C0", true},
    {"DOSChineseSimplif", "GBK", "41d6d0cec4", u"A\u4E2D\u6587", true},
    {"DOSCyrillic", "IBM855", "41ea", u"A\u0416", true},
    {"DOSGreek", "cp737", "4197", u"A\u03A9", true},
    {"DOSGreek1", "IBM851", "", u"A\u03A9", false},
    {"DOSGreek2", "IBM869", "41d5", u"A\u03A9", true},
    {"DOSHebrew", "IBM862", "4180", u"A\u05D0", true},
    {"DOSIcelandic", "IBM861", "418b", u"A\u00D0", true},
    {"DOSLatin1", "IBM850", "419d", u"A\u00D8", true},
    {"DOSLatin2", "IBM852", "419d", u"A\u0141", true},
    {"DOSLatinUS", "IBM437", "4180", u"A\u00C7", true},
    {"DOSNordic", "IBM865", "419b", u"A\u00F8", true},
    {"DOSPortuguese", "IBM860", "418e", u"A\u00C3", true},
    {"DOSRussian", "IBM866", "4186", u"A\u0416", true},
    {"DOSTurkish", "IBM857", "418d", u"A\u0131", true},
    {"ISOLatin1", "ISO-8859-1", "41e9", u"A\u00E9", true},
    {"ISOLatin2", "ISO-8859-2", "41a3", u"A\u0141", true},
    {"ISOLatin3", "ISO-8859-3", "41a1", u"A\u0126", true},
    {"ISOLatin4", "ISO-8859-4", "41a2", u"A\u0138", true},
    {"ISOLatin5", "ISO-8859-9", "41f0", u"A\u011F", true},
    {"ISOLatin6", "ISO-8859-10", "41bf", u"A\u014B", true},
    {"ISOLatin7", "ISO-8859-13", "41e0", u"A\u0105", true},
    {"ISOLatin8", "ISO-8859-14", "41a1", u"A\u1E02", true},
    {"ISOLatin9", "ISO-8859-15", "41a4", u"A\u20AC", true},
    {"ISOLatinArabic", "ISO-8859-6", "41c8", u"A\u0628", true},
    {"ISOLatinCyrillic", "ISO-8859-5", "41b6", u"A\u0416", true},
    {"ISOLatinGreek", "ISO-8859-7", "41d9", u"A\u03A9", true},
    {"ISOLatinHebrew", "ISO-8859-8", "41e0", u"A\u05D0", true},
    {"KOI8_R", "KOI8-R", "41f6", u"A\u0416", true},
    {"MacArabic", "", "", u"", false},
    {"MacArmenian", "", "", u"", false},
    {"MacBengali", "", "", u"", false},
    {"MacBurmese", "", "", u"", false},
    {"MacCeltic", "", "", u"", false},
    {"MacCentralEurRoman", "x-mac-ce", "41fc", u"A\u0141", true},
    {"MacChineseSimp", "GB2312", "41d6d0cec4", u"A\u4E2D\u6587", true},
    {"MacChineseTrad", "Big5", "41a4a4a4e5", u"A\u4E2D\u6587", true},
    {"MacCroatian", "", "", u"", false},
    {"MacCyrillic", "x-mac-cyrillic", "4186", u"A\u0416", true},
    {"MacDevanagari", "", "", u"", false},
    {"MacDingbats", "", "", u"", false},
    {"MacEthiopic", "", "", u"", false},
    {"MacExtArabic", "", "", u"", false},
    {"MacGaelic", "", "", u"", false},
    {"MacGeorgian", "", "", u"", false},
    {"MacGreek", "x-mac-greek", "41bf", u"A\u03A9", true},
    {"MacGujarati", "", "", u"", false},
    {"MacGurmukhi", "", "", u"", false},
    {"MacHebrew", "", "", u"", false},
    {"MacIcelandic", "", "", u"", false},
    {"MacJapanese", "Shift_JIS", "4193fa967b", u"A\u65E5\u672C", true},
    {"MacKannada", "", "", u"", false},
    {"MacKhmer", "", "", u"", false},
    {"MacKorean", "EUC-KR", "41c7d1b1b9", u"A\uD55C\uAD6D", true},
    {"MacLaotian", "", "", u"", false},
    {"MacMalayalam", "", "", u"", false},
    {"MacMongolian", "", "", u"", false},
    {"MacOriya", "", "", u"", false},
    {"MacRoman", "macintosh", "418e", u"A\u00E9", true},
    {"MacRomanian", "", "", u"", false},
    {"MacSinhalese", "", "", u"", false},
    {"MacSymbol", "", "", u"", false},
    {"MacTamil", "", "", u"", false},
    {"MacTelugu", "", "", u"", false},
    {"MacThai", "", "", u"", false},
    {"MacTibetan", "", "", u"", false},
    {"MacTurkish", "x-mac-turkish", "41db", u"A\u011F", true},
    {"MacVietnamese", "", "", u"", false},
    {"WindowsArabic", "windows-1256", "41c8", u"A\u0628", true},
    {"WindowsBalticRim", "windows-1257", "41e0", u"A\u0105", true},
    {"WindowsCyrillic", "windows-1251", "41c6", u"A\u0416", true},
    {"WindowsGreek", "windows-1253", "41d9", u"A\u03A9", true},
    {"WindowsHebrew", "windows-1255", "41e0", u"A\u05D0", true},
    {"WindowsKoreanJohab", "", "", u"", false},
    {"WindowsLatin1", "windows-1252", "4180", u"A\u20AC", true},
    {"WindowsLatin2", "windows-1250", "41a3", u"A\u0141", true},
    {"WindowsLatin5", "windows-1254", "41f0", u"A\u011F", true},
    {"WindowsVietnamese", "windows-1258", "41fd", u"A\u01B0", true},
    {"MacFarsi", "", "", u"", false},
    {"UnicodeV1_1", "ISO-10646-UCS-2", "004100e9", u"A\u00E9", false},
    {"JIS_X0201_76", "", "", u"", false},
    {"JIS_X0208_90", "", "", u"", false},
    {"JIS_X0212_90", "", "", u"", false},
    {"JIS_C6226_78", "", "", u"", false},
    {"GB_2312_80", "GB_2312-80", "56504e44", u"\u4E2D\u6587", true},
    {"KSC_5601_87", "KS_C_5601-1987", "41c7d1b1b9", u"A\uD55C\uAD6D", true},
    {"ISO_2022_JP", "ISO-2022-JP", "411b2442467c4b5c1b2842", u"A\u65E5\u672C", false},
    {"ISO_2022_JP_2", "ISO-2022-JP-2", "411b2442467c4b5c1b2842", u"A\u65E5\u672C", false},
    {"ISO_2022_CN", "ISO-2022-CN", "411b2429410e56500f", u"A\u4E2D", false},
    {"ISO_2022_CN_EXT", "ISO-2022-CN-EXT", "411b2429410e56500f", u"A\u4E2D", false},
    {"ISO_2022_KR", "ISO-2022-KR", "411b2429430e475131390f", u"A\uD55C\uAD6D", false},
    {"EUC_JP", "EUC-JP", "41c6fccbdc", u"A\u65E5\u672C", true},
    {"EUC_TW", "EUC-TW", "41c4e3", u"A\u4E2D", true},
    {"HZ_GB_2312", "HZ-GB-2312", "417e7b56504e447e7d", u"A\u4E2D\u6587", false},
    {"NextStepLatin", "", "", u"", false},
    {"EBCDIC_CP037", "IBM037", "c181f14a", u"Aa1\u00A2", true},
};
// A missing or extra row stops the build, rather than shifting every later row and failing at run
// time.
static_assert(std::size(kListe) == kNbEncodages);

// A fresh, empty list for each call, so every test starts from a first build.
QList<Encodage> construite() {
    QList<Encodage> l;
    CreerEncodTab(l);
    return l;
}

} // namespace

class TestEncodings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Drains dialogs recorded before, so the report counts below see only the current test.
    void init() { Dialogs::takeRecords(); }

    void entries_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("internet");
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("exact");
        for (int i = 0; i < int(std::size(kListe)); ++i) {
            const Echantillon& e = kListe[i];
            // Each row is tagged with its display name and carries its index, so a failure names
            // the entry and entries() reads the built list at the same place.
            QTest::newRow(e.affiche) << i << QString::fromLatin1(e.internet) << QByteArray::fromHex(e.hex)
                                     << QString::fromUtf16(e.texte) << e.exact;
        }
    }
    void entries() {
        QFETCH(int, position);
        QFETCH(QString, internet);
        QFETCH(QByteArray, octets);
        QFETCH(QString, texte);
        QFETCH(bool, exact);

        // The table is rebuilt for every row, which keeps the rows independent of one another.
        const QList<Encodage> liste = construite();
        QCOMPARE(liste.size(), kNbEncodages);
        const Encodage& e = liste[position];
        // The data tag doubles as the expected display name.
        QCOMPARE(e.NomAffiche, QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(e.InternetName, internet);
        // An entry is usable exactly when the reference gives it an internet name. An unusable
        // entry must carry no converter and no code, and nothing more is checked for it.
        QCOMPARE(e.utilisable(), !internet.isEmpty());
        if (!e.utilisable()) {
            QVERIFY(e.Convertisseur.isEmpty());
            QVERIFY(e.Code.isEmpty());
            return;
        }

        // The converter name is handed to Qt's decoder, which must know it on the system running
        // the test.
        QStringDecoder dec(e.Convertisseur.constData());
        QVERIFY(dec.isValid());
        // With no sample bytes there is nothing to decode; the encoding and round-trip checks
        // below still run.
        if (!octets.isEmpty()) {
            QCOMPARE(dec.decode(octets), texte);
            QVERIFY(!dec.hasError());
        }
        QStringEncoder enc(e.Convertisseur.constData());
        QVERIFY(enc.isValid());
        const QByteArray ecrits = enc.encode(texte);
        QVERIFY(!enc.hasError());
        // Where exact is false the written bytes may differ from the sample, so only decoding them
        // back to the same text is required.
        if (exact) QCOMPARE(ecrits, octets);
        QStringDecoder retour(e.Convertisseur.constData());
        // A fresh decoder reads the written bytes, so no state left in dec can affect the round
        // trip.
        QCOMPARE(retour.decode(ecrits), texte);
        QVERIFY(!retour.hasError());
    }

    void displayNamesDifferIgnoringCase() {
        QSet<QString> vus;
        for (const Encodage& e : construite()) {
            const QString nom = e.NomAffiche.toLower();
            QVERIFY2(!vus.contains(nom), qPrintable(e.NomAffiche));
            vus.insert(nom);
        }
        // The set reaching kNbEncodages shows that every entry added a new lowered name.
        QCOMPARE(vus.size(), kNbEncodages);
    }

    // A charset name must lead to one entry only, or detection would depend on which one comes first.
    void internetNamesDifferIgnoringCase() {
        QSet<QString> vus;
        for (const Encodage& e : construite()) {
            // Entries without a converter all have empty names, which may repeat and are skipped.
            if (e.InternetName.isEmpty()) continue;
            const QString nom = e.InternetName.toLower();
            QVERIFY2(!vus.contains(nom), qPrintable(e.InternetName));
            vus.insert(nom);
        }
    }

    void buildOnEmptyListIsSilent() {
        // A first build into an empty list records no dialog.
        construite();
        QVERIFY(Dialogs::takeRecords().isEmpty());
    }

    void secondBuildIsReportedAndKeepsWhatWasThere() {
        QList<Encodage> liste = construite();
        const QList<Encodage> premiere = liste;
        // Building again onto the filled list appends a second full copy instead of replacing,
        // leaves the first copy intact and records one plain report.
        CreerEncodTab(liste);
        QCOMPARE(liste.size(), 2 * kNbEncodages);
        QCOMPARE(liste.mid(0, kNbEncodages), premiere);
        QCOMPARE(liste.mid(kNbEncodages), premiere);
        const auto records = Dialogs::takeRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].kind, Dialogs::Record::Kind::Plain);
        QCOMPARE(records[0].text, QStringLiteral("Error ! Please contact the authors.\n"
                                                 "CreerEncodTab\n"
                                                 "EncodFich should be empty (-1), and has 105 items"));
    }

    void latin1IsFoundByName() {
        const QList<Encodage> liste = construite();
        // EncodageLatin1 needs no list, yet it must equal the list's entry at 25.
        QCOMPARE(EncodageLatin1().InternetName, QStringLiteral("ISO-8859-1"));
        QVERIFY(EncodageLatin1().utilisable());
        QCOMPARE(PositionLatin1(liste), 25);
        QCOMPARE(liste[25], EncodageLatin1());

        // Wherever it stands, and not at all in a list without it.
        QList<Encodage> decalee = liste.mid(3);
        // After the first three entries are dropped, Latin1 sits at 22, which is 25 minus 3, so
        // PositionLatin1 must search rather than return a fixed index.
        QCOMPARE(PositionLatin1(decalee), 22);
        decalee.removeAt(22);
        // Once Latin1 is removed the search gives -1, as it does for an empty list.
        QCOMPARE(PositionLatin1(decalee), -1);
        QCOMPARE(PositionLatin1({}), -1);
    }

    void readsOutsideTheListFindNothing_data() {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<QString>("attendu");
        // 0 and 105 are the first and last indices of the 106 built entries; 106 is one past the
        // end.
        QTest::newRow("first") << qsizetype(0) << "UTF8";
        QTest::newRow("last") << qsizetype(105) << "EBCDIC_CP037";
        QTest::newRow("one past the end") << qsizetype(106) << "";
        QTest::newRow("negative") << qsizetype(-1) << "";
        // The extreme qsizetype values check that the bounds test holds at the limits of the type.
        QTest::newRow("far beyond") << std::numeric_limits<qsizetype>::max() << "";
        QTest::newRow("far below") << std::numeric_limits<qsizetype>::min() << "";
    }
    void readsOutsideTheListFindNothing() {
        QFETCH(qsizetype, position);
        QFETCH(QString, attendu);
        const std::optional<Encodage> e = EncodageA(construite(), position);
        // A value is expected exactly when attendu names an entry; an empty attendu marks a
        // position out of range.
        QCOMPARE(e.has_value(), !attendu.isEmpty());
        if (e) QCOMPARE(e->NomAffiche, attendu);
        // On an empty list even position 0 lies outside.
        QVERIFY(!EncodageA({}, 0).has_value());
    }
};

QM_TEST_MAIN(TestEncodings)
#include "tst_encodings.moc"
