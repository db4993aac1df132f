#include "decode/Encodings.h"

#include "platform/Dialogs.h"
#include "util/fncts_dialogs.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <unicode/ucnv.h>

#include <iterator>

namespace qm::decode {
namespace {

struct Entree {
    const char* affiche;
    const char* convertisseur; // nullptr: the converter library has no converter for it
    const char* internet;
};

// The order is part of the program: positions are stored in the preferences. Where the converter
// library lacks an encoding the entry stays (so positions hold) but cannot be used. The Mac CJK
// encodings are the standard ones plus a few vendor characters; the standard converter reads them.
constexpr Entree kEntrees[] = {
    {"UTF8", "UTF-8", "UTF-8"},
    {"UTF16", "UTF-16", "UTF-16"},
    {"UTF16BE", "UTF-16BE", "UTF-16BE"},
    {"UTF16LE", "UTF-16LE", "UTF-16LE"},
    {"UTF32", "UTF-32", "UTF-32"},
    {"UTF32BE", "UTF-32BE", "UTF-32BE"},
    {"UTF32LE", "UTF-32LE", "UTF-32LE"},
    {"ASCII", "US-ASCII", "US-ASCII"},
    {"DOSArabic", "IBM864", "IBM864"},
    {"DOSBalticRim", "IBM775", "IBM775"},
    {"DOSCanadianFrench", "IBM863", "IBM863"},
    {"DOSChineseSimplif", "GBK", "GBK"},
    {"DOSCyrillic", "IBM855", "IBM855"},
    {"DOSGreek", "ibm-737", "cp737"},
    {"DOSGreek1", "IBM851", "IBM851"},
    {"DOSGreek2", "IBM869", "IBM869"},
    {"DOSHebrew", "IBM862", "IBM862"},
    {"DOSIcelandic", "IBM861", "IBM861"},
    {"DOSLatin1", "IBM850", "IBM850"},
    {"DOSLatin2", "IBM852", "IBM852"},
    {"DOSLatinUS", "IBM437", "IBM437"},
    {"DOSNordic", "IBM865", "IBM865"},
    {"DOSPortuguese", "IBM860", "IBM860"},
    {"DOSRussian", "IBM866", "IBM866"},
    {"DOSTurkish", "IBM857", "IBM857"},
    {"ISOLatin1", "ISO-8859-1", "ISO-8859-1"},
    {"ISOLatin2", "ISO-8859-2", "ISO-8859-2"},
    {"ISOLatin3", "ISO-8859-3", "ISO-8859-3"},
    {"ISOLatin4", "ISO-8859-4", "ISO-8859-4"},
    {"ISOLatin5", "ISO-8859-9", "ISO-8859-9"},
    {"ISOLatin6", "ISO-8859-10", "ISO-8859-10"},
    {"ISOLatin7", "ISO-8859-13", "ISO-8859-13"},
    {"ISOLatin8", "ISO-8859-14", "ISO-8859-14"},
    {"ISOLatin9", "ISO-8859-15", "ISO-8859-15"},
    {"ISOLatinArabic", "ISO-8859-6", "ISO-8859-6"},
    {"ISOLatinCyrillic", "ISO-8859-5", "ISO-8859-5"},
    {"ISOLatinGreek", "ISO-8859-7", "ISO-8859-7"},
    {"ISOLatinHebrew", "ISO-8859-8", "ISO-8859-8"},
    {"KOI8_R", "KOI8-R", "KOI8-R"},
    {"MacArabic", nullptr, nullptr},
    {"MacArmenian", nullptr, nullptr},
    {"MacBengali", nullptr, nullptr},
    {"MacBurmese", nullptr, nullptr},
    {"MacCeltic", nullptr, nullptr},
    {"MacCentralEurRoman", "x-mac-ce", "x-mac-ce"},
    {"MacChineseSimp", "GB2312", "GB2312"},
    {"MacChineseTrad", "Big5", "Big5"},
    {"MacCroatian", nullptr, nullptr},
    {"MacCyrillic", "x-mac-cyrillic", "x-mac-cyrillic"},
    {"MacDevanagari", nullptr, nullptr},
    {"MacDingbats", nullptr, nullptr},
    {"MacEthiopic", nullptr, nullptr},
    {"MacExtArabic", nullptr, nullptr},
    {"MacGaelic", nullptr, nullptr},
    {"MacGeorgian", nullptr, nullptr},
    {"MacGreek", "x-mac-greek", "x-mac-greek"},
    {"MacGujarati", nullptr, nullptr},
    {"MacGurmukhi", nullptr, nullptr},
    {"MacHebrew", nullptr, nullptr},
    {"MacIcelandic", nullptr, nullptr},
    {"MacJapanese", "Shift_JIS", "Shift_JIS"},
    {"MacKannada", nullptr, nullptr},
    {"MacKhmer", nullptr, nullptr},
    {"MacKorean", "EUC-KR", "EUC-KR"},
    {"MacLaotian", nullptr, nullptr},
    {"MacMalayalam", nullptr, nullptr},
    {"MacMongolian", nullptr, nullptr},
    {"MacOriya", nullptr, nullptr},
    {"MacRoman", "macintosh", "macintosh"},
    {"MacRomanian", nullptr, nullptr},
    {"MacSinhalese", nullptr, nullptr},
    {"MacSymbol", nullptr, nullptr},
    {"MacTamil", nullptr, nullptr},
    {"MacTelugu", nullptr, nullptr},
    {"MacThai", nullptr, nullptr},
    {"MacTibetan", nullptr, nullptr},
    {"MacTurkish", "x-mac-turkish", "x-mac-turkish"},
    {"MacVietnamese", nullptr, nullptr},
    {"WindowsArabic", "windows-1256", "windows-1256"},
    {"WindowsBalticRim", "windows-1257", "windows-1257"},
    {"WindowsCyrillic", "windows-1251", "windows-1251"},
    {"WindowsGreek", "windows-1253", "windows-1253"},
    {"WindowsHebrew", "windows-1255", "windows-1255"},
    {"WindowsKoreanJohab", nullptr, nullptr},
    {"WindowsLatin1", "windows-1252", "windows-1252"},
    {"WindowsLatin2", "windows-1250", "windows-1250"},
    {"WindowsLatin5", "windows-1254", "windows-1254"},
    {"WindowsVietnamese", "windows-1258", "windows-1258"},
    {"MacFarsi", nullptr, nullptr},
    {"UnicodeV1_1", "ISO-10646-UCS-2", "ISO-10646-UCS-2"},
    {"JIS_X0201_76", nullptr, nullptr},
    {"JIS_X0208_90", nullptr, nullptr},
    {"JIS_X0212_90", nullptr, nullptr},
    {"JIS_C6226_78", nullptr, nullptr},
    {"GB_2312_80", "GB_2312-80", "GB_2312-80"},
    // Mail that says ks_c_5601-1987 is written in the Windows Korean code page.
    {"KSC_5601_87", "windows-949", "KS_C_5601-1987"},
    {"ISO_2022_JP", "ISO-2022-JP", "ISO-2022-JP"},
    {"ISO_2022_JP_2", "ISO-2022-JP-2", "ISO-2022-JP-2"},
    {"ISO_2022_CN", "ISO-2022-CN", "ISO-2022-CN"},
    {"ISO_2022_CN_EXT", "ISO-2022-CN-EXT", "ISO-2022-CN-EXT"},
    {"ISO_2022_KR", "ISO-2022-KR", "ISO-2022-KR"},
    {"EUC_JP", "EUC-JP", "EUC-JP"},
    {"EUC_TW", "EUC-TW", "EUC-TW"},
    {"HZ_GB_2312", "HZ-GB-2312", "HZ-GB-2312"},
    {"NextStepLatin", nullptr, nullptr},
    {"EBCDIC_CP037", "IBM037", "IBM037"},
};
static_assert(std::size(kEntrees) == kNbEncodages);

// The converter library's own name for an encoding name; empty when it knows no such encoding.
QByteArray nomCanonique(const QByteArray& nom) {
    // An empty name would open the library's default converter.
    if (nom.isEmpty() || nom.size() > UCNV_MAX_CONVERTER_NAME_LENGTH) return QByteArray();
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(nom.constData(), &err);
    if (!conv || U_FAILURE(err)) {
        if (conv) ucnv_close(conv);
        return QByteArray();
    }
    const char* canon = ucnv_getName(conv, &err);
    QByteArray out = U_SUCCESS(err) && canon ? QByteArray(canon) : QByteArray();
    ucnv_close(conv);
    return out;
}

Encodage construire(const Entree& e) {
    Encodage enc;
    enc.NomAffiche = QString::fromLatin1(e.affiche);
    if (!e.convertisseur) return enc;
    const QByteArray conv(e.convertisseur);
    const QByteArray code = nomCanonique(conv);
    // Usable only when both directions work here; otherwise the entry keeps its place, unusable.
    if (code.isEmpty() || !QStringDecoder(conv.constData()).isValid() ||
        !QStringEncoder(conv.constData()).isValid())
        return enc;
    enc.Convertisseur = conv;
    enc.InternetName = QString::fromLatin1(e.internet);
    enc.Code = code;
    return enc;
}

const QList<Encodage>& integrees() {
    static const QList<Encodage> liste = [] {
        QList<Encodage> l;
        l.reserve(kNbEncodages);
        for (const Entree& e : kEntrees)
            l.append(construire(e));
        return l;
    }();
    return liste;
}

// Characters of a charset name that may go to the converter library's alias lookup; anything else
// (blanks, commas that start converter options) keeps a text out of it.
bool nomPropre(QStringView nom) {
    if (nom.isEmpty() || nom.size() > UCNV_MAX_CONVERTER_NAME_LENGTH) return false;
    for (QChar c : nom) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                        u == u'-' || u == u'_' || u == u'+' || u == u'.' || u == u':';
        if (!ok) return false;
    }
    return true;
}

} // namespace

void CreerEncodTab(QList<Encodage>& encodFich) {
    if (!encodFich.isEmpty()) {
        Fncts::ErreurInterne({QStringLiteral("CreerEncodTab"),
                              QStringLiteral("EncodFich should be empty (-1), and has ") +
                                  QString::number(encodFich.size() - 1) + QStringLiteral(" items")});
    }
    encodFich.append(integrees());
}

std::optional<Encodage> EncodageA(const QList<Encodage>& encodFich, qsizetype position) {
    if (position < 0 || position >= encodFich.size()) return std::nullopt;
    return encodFich.at(position);
}

const Encodage& EncodageLatin1() {
    static const Encodage latin1 = construire({"ISOLatin1", "ISO-8859-1", "ISO-8859-1"});
    return latin1;
}

qsizetype PositionLatin1(const QList<Encodage>& encodFich) {
    const Encodage& latin1 = EncodageLatin1();
    for (qsizetype i = 0; i < encodFich.size(); ++i) {
        if (encodFich[i].utilisable() && encodFich[i].Code == latin1.Code) return i;
    }
    return -1;
}

qsizetype PositionCharset(const QList<Encodage>& encodFich, QStringView nom) {
    if (nom.isEmpty()) return -1;
    for (qsizetype i = 0; i < encodFich.size(); ++i) {
        const Encodage& e = encodFich[i];
        // Names of other lengths never match: a long header of unknown names compares them all.
        if (e.utilisable() && e.InternetName.size() == nom.size() && !e.InternetName.isEmpty() &&
            nom.compare(e.InternetName, Qt::CaseInsensitive) == 0)
            return i;
    }
    if (!nomPropre(nom)) return -1;
    const QByteArray latin1 = nom.toLatin1();
    // A name of no alias opens at best one of the library's internal tables, none of which is in the
    // list; asking the alias table first spares a search of the library's files for each unknown name.
    UErrorCode err = U_ZERO_ERROR;
    if (ucnv_countAliases(latin1.constData(), &err) == 0 || U_FAILURE(err)) return -1;
    const QByteArray code = nomCanonique(latin1);
    if (code.isEmpty()) return -1;
    for (qsizetype i = 0; i < encodFich.size(); ++i) {
        const Encodage& e = encodFich[i];
        if (e.utilisable() && !e.InternetName.isEmpty() && e.Code == code) return i;
    }
    return -1;
}

} // namespace qm::decode
