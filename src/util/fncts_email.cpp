#include "util/fncts_email.h"

#include <QRegularExpression>
#include <QStringList>

namespace qm::Fncts {
namespace {

constexpr qsizetype kMinAddress = 5;
constexpr qsizetype kMaxLocal = 64;
constexpr qsizetype kMaxDomain = 255;

const QLatin1String kLocalChars("0123456789abcdefghijklmnopqrstuvwxyz._-+!#$%&'*/=?^`{|}~");
const QLatin1String kDomainChars("0123456789abcdefghijklmnopqrstuvwxyz-.");

// Capitals pass, but only ASCII ones: a Unicode case-insensitive search would also let through
// characters that merely fold to a letter (the Kelvin sign, the long s).
bool allIn(QStringView part, QLatin1String set) {
    for (const QChar c : part) {
        const char16_t u = c.unicode();
        if (u >= 0x80) return false;
        const char a = char(u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u);
        if (!set.contains(QLatin1Char(a))) return false;
    }
    return true;
}

bool validAddress(const QString& item) {
    if (item.size() < kMinAddress) return false;
    const qsizetype at = item.indexOf(QLatin1Char('@'));
    if (at <= 0 || item.indexOf(QLatin1Char('@'), at + 1) >= 0) return false;
    const qsizetype lastDot = item.lastIndexOf(QLatin1Char('.'));
    if (lastDot < at || lastDot == item.size() - 1) return false;
    if (item[at - 1] == QLatin1Char('.') || item[at + 1] == QLatin1Char('.')) return false;
    if (item.contains(QLatin1String(".."))) return false;
    const QStringView local = QStringView(item).left(at);
    const QStringView domain = QStringView(item).mid(at + 1);
    if (local.size() > kMaxLocal || !allIn(local, kLocalChars)) return false;
    if (domain.size() > kMaxDomain || !allIn(domain, kDomainChars)) return false;
    return true;
}

// Index of the double quote that closes the quoted string opened at `open`, or -1 when it is never
// closed (a lone quote is then an ordinary character). A backslash escapes the next character.
qsizetype closingQuote(const QString& text, qsizetype open) {
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\'))
            ++i;
        else if (text[i] == QLatin1Char('"'))
            return i;
    }
    return -1;
}

} // namespace

QString SepEmailsVirg(const QString& list, bool spaced) {
    // Whole runs of blanks and tabs on either side of a comma go, however long: a blank left beside a
    // comma would make the next address invalid.
    static const QRegularExpression autourVirgule(QStringLiteral("[ \\t]*,[ \\t]*"));
    QString out = list.trimmed();
    out.replace(autourVirgule, QStringLiteral(","));
    while (out.contains(QLatin1String(",,")))
        out.replace(QLatin1String(",,"), QLatin1String(","));
    if (out.startsWith(QLatin1Char(','))) out.remove(0, 1);
    if (out.endsWith(QLatin1Char(','))) out.chop(1);
    if (spaced) out.replace(QLatin1String(","), QLatin1String(" , "));
    return out;
}

// One pass from left to right. A label runs back from its "<" to the last comma outside double quotes
// within the text not yet handled, so a quoted label may hold commas and angle brackets, and the
// addresses already taken out are never part of a later label.
QString SupLabelEmail(const QString& list) {
    QString out;
    qsizetype start = 0;      // first character not yet copied to out
    qsizetype lastComma = -1; // last separating comma since start
    qsizetype i = start;
    while (i < list.size()) {
        const QChar c = list[i];
        if (c == QLatin1Char('"')) {
            const qsizetype close = closingQuote(list, i);
            if (close > i) {
                i = close + 1;
                continue;
            }
        } else if (c == QLatin1Char(',')) {
            lastComma = i;
        } else if (c == QLatin1Char('<')) {
            const qsizetype gt = list.indexOf(QLatin1Char('>'), i + 1);
            if (gt < 0) break;
            const qsizetype labelStart = lastComma >= 0 ? lastComma + 1 : start;
            out += QStringView(list).mid(start, labelStart - start);
            if (labelStart < list.size() && list[labelStart] == QLatin1Char(' ')) out += QLatin1Char(' ');
            out += QStringView(list).mid(i + 1, gt - i - 1);
            start = gt + 1;
            lastComma = -1;
            i = start;
            continue;
        }
        ++i;
    }
    out += QStringView(list).mid(start);
    return out;
}

bool ValidEmails(const QString& list) {
    const QStringList items = SepEmailsVirg(list, false).split(QLatin1Char(','));
    if (items.isEmpty()) return false;
    for (const QString& item : items) {
        if (!validAddress(item)) return false;
    }
    return true;
}

} // namespace qm::Fncts
