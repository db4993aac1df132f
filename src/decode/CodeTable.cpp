#include "decode/CodeTable.h"

#include "platform/Resources.h"
#include "platform/Unicode.h"
#include "util/fncts_dialogs.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>

namespace qm::decode {
namespace {

const QString kEol = QStringLiteral("\n");
constexpr qsizetype kLignesEntete = 6;
constexpr int kProblemesMontres = 3;

void message(QStringList* problemes, const QString& line2, const QString& line3) {
    if (problemes != nullptr) problemes->append(Fncts::TexteErreurInterne({line2, line3}));
}

// The number at the start of a text, as a decimal reader takes it ("65", "65.7", " 1e2x"); 0 when the
// text does not start with one.
double leadingNumber(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    const qsizetype begin = i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
            ++i;
        return i - from;
    };
    qsizetype count = digits();
    if (i < s.size() && s[i] == u'.') {
        ++i;
        count += digits();
    }
    if (count == 0) return 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        const qsizetype mark = i;
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
        if (digits() == 0) i = mark;
    }
    bool ok = false;
    const double value = s.sliced(begin, i - begin).toDouble(&ok);
    return ok || std::isinf(value) ? value : 0; // an overflow stays out of range
}

// Field 4: the character itself, or "chr(" N ")" for the character of code point N. The last character
// is dropped whatever it is; a number that is no code point gives the replacement character.
QString characterCell(const QString& field) {
    if (!field.startsWith(QLatin1String("chr("), Qt::CaseInsensitive)) return field;
    const double n =
        std::trunc(leadingNumber(QStringView(field).sliced(4, std::max<qsizetype>(0, field.size() - 5))));
    if (!std::isfinite(n) || n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
        return QString(QChar::ReplacementCharacter);
    const char32_t cp = static_cast<char32_t>(n);
    return QString::fromUcs4(&cp, 1);
}

// The first four TAB-separated fields of a line into champs; returns how many there are (up to four).
// Read in place: a list of fields per line would cost an allocation for each of the table's rows.
int quatreChamps(QStringView line, std::array<QStringView, 4>& champs) {
    // A plain scan: QStringView::indexOf goes through the general substring search for one character.
    int n = 0;
    const QChar* debut = line.begin();
    while (n < 4) {
        const QChar* tab = std::find(debut, line.end(), QChar(u'\t'));
        champs[n++] = QStringView(debut, tab);
        if (tab == line.end()) break;
        debut = tab + 1;
    }
    return n;
}

bool fixedRowsPresent(const QStringList& ascii) {
    static const QStringList fixed{QStringLiteral("="),    QStringLiteral("&"),  QStringLiteral(";"),
                                   QStringLiteral("\t"),   QStringLiteral("\n"), QStringLiteral("\r"),
                                   QStringLiteral("\x1B"), QStringLiteral("\"")};
    if (ascii.size() < fixed.size()) return false;
    return std::equal(fixed.begin(), fixed.end(), ascii.begin());
}

} // namespace

qsizetype CodeTable::rowCount() const {
    return std::min({Chtml.size(), Thtml.size(), Mime.size(), Ascii.size()});
}

CodeTable CreerTabCodesDuTexte(const QString& text, QStringList* problemes) {
    // Read in place, line by line: only the cells kept become strings of their own.
    const QStringView texte(text);
    const qsizetype nbFins = std::count_if(texte.begin(), texte.end(), [](QChar c) { return c == u'\n'; });
    CodeTable table;
    for (QStringList* l : {&table.Chtml, &table.Thtml, &table.Mime, &table.Ascii})
        l->reserve(nbFins + 4);
    int problems = 0; // shared by both kinds, never reset
    std::array<QStringView, 4> fields;
    const QChar* suite = texte.begin();
    for (qsizetype j = 0; suite != nullptr; ++j) {
        const QStringView line = platform::LigneSuivante(texte, suite);
        if (j < kLignesEntete) continue;
        if (quatreChamps(line, fields) < 4) {
            if (line.isEmpty()) continue;
            if (problems < kProblemesMontres)
                message(problemes, QStringLiteral("CreerTabCodes, should have at least 3 columns :"),
                        QLatin1Char('\'') + line.toString() + QLatin1Char('\''));
            ++problems;
            continue;
        }
        table.Chtml.append(fields[0].toString());
        table.Thtml.append(fields[1].toString());
        const QString code = fields[2].toString();
        if (problems < kProblemesMontres && !code.isEmpty() && code.size() != 3 && code.size() != 6) {
            message(problemes, QStringLiteral("Should have 3 characters in code Mime."),
                    QStringLiteral("Mime(%1) = '%2' (%3 car) %4 %5")
                        .arg(QString::number(j), code, QString::number(code.size()), table.Chtml.last(),
                             table.Thtml.last()));
            ++problems;
        }
        table.Mime.append(code);
        table.Ascii.append(characterCell(fields[3].toString()));
    }

    if (fixedRowsPresent(table.Ascii)) {
        // Copies of "=", "&" and ";" at the end: the decoder treats them after every other row.
        for (qsizetype r = 0; r < 3; ++r) {
            table.Chtml.append(QString(table.Chtml[r]));
            table.Thtml.append(QString(table.Thtml[r]));
            table.Mime.append(QString(table.Mime[r]));
            table.Ascii.append(QString(table.Ascii[r]));
        }
    } else {
        message(problemes, QStringLiteral("CreerTabCodes, problem with 8 firsts rows, mut be :"),
                QStringLiteral("= & ; tab LineFeed CarriageReturn Esc \""));
    }
    return table;
}

CodeTable CreerTabCodes(const QString& path, QStringList* problemes) {
    QString text;
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.readAll());
    return CreerTabCodesDuTexte(text, problemes);
}

CodeTable CreerTabCodes(QStringList* problemes) {
    return CreerTabCodes(platform::Resources::filePath(kNomTableCodes), problemes);
}

} // namespace qm::decode
