/*
 * Converts settings between their text form in the preferences files and program values: lenient
 * numbers that never fail, booleans, "L,T,W,H" places, one-line signatures, dates, and the mail
 * program's path relative to the applications folder. The number readers are layered. ValNombre
 * reads the leading number, ValEntier truncates it and clamps it to 64 bits, and ValInt clamps it
 * again to int. ChampInt and LirePlace apply ValInt to comma-separated fields.
 */
#include "store/PrefsValues.h"

#include "util/fncts_files.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace qm::store {

// Scans by hand so that only the leading number is read and the rest is ignored, while start keeps
// the sign. For example, "  -12.5e3x" gives -12500 and "1e" gives 1, because an exponent without
// digits is left out; "." and "abc" give 0.
double ValNombre(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
    qsizetype digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i, ++digits;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i, ++digits;
    }
    if (digits == 0) return 0;
    // An exponent counts only when digits follow it.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+'))) ++j;
        if (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            while (j < n && text[j].isDigit() && text[j].unicode() < 128)
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0;
}

qint64 ValEntier(const QString& text) {
    const double v = std::trunc(ValNombre(text));
    if (std::isnan(v)) return 0;
    // The bounds lie just inside qint64's range (about 9.22e18), so the cast never sees a value it
    // cannot hold. For example, "3.9" gives 3 and "-3.9" gives -3.
    if (v >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (v <= -9.2e18) return std::numeric_limits<qint64>::min();
    return qint64(v);
}

int ValInt(const QString& text) {
    const qint64 v = ValEntier(text);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(v);
}

int ChampInt(const QString& text, QChar sep, int n) {
    const QStringList fields = text.split(sep);
    // Fields count from 1, so "10,20" with n = 3, or with n = 0, gives 0.
    return n >= 1 && n <= fields.size() ? ValInt(fields[n - 1]) : 0;
}

Place LirePlace(const QString& text) {
    const QChar c(QLatin1Char(','));
    // For example, "5,6" gives {5, 6, 0, 0}, not Place's -1 defaults.
    return Place{ChampInt(text, c, 1), ChampInt(text, c, 2), ChampInt(text, c, 3), ChampInt(text, c, 4)};
}

QString TextePlace(const Place& p) {
    return QStringLiteral("%1,%2,%3,%4").arg(p.L).arg(p.T).arg(p.W).arg(p.H);
}

QString SignatureVersFichier(const QString& signature) {
    QString s = signature;
    // CR LF is replaced first, so a Windows line end becomes one TAB, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String("\t"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\t'));
    s.replace(QLatin1Char('\n'), QLatin1Char('\t'));
    return s;
}

QString SignatureDeFichier(const QString& value) {
    QString s = value;
    return s.replace(QLatin1Char('\t'), QLatin1Char('\n'));
}

QString TexteDateSql(const QDateTime& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime LireDateSql(const QString& text) {
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString FaireMailAppPath(const QString& path, const QString& mailAppPath, const QString& applicationsFolder) {
    // base stays empty unless Fncts::PasNil_Existe_Alias accepts the folder, and every conversion
    // below needs it non-empty.
    const QString base = Fncts::PasNil_Existe_Alias(applicationsFolder, true)
                             ? Fncts::AbsPath_f(applicationsFolder, true)
                             : QString();
    if (!path.isEmpty()) {
        // base ends with a separator (see the next test), so with base "/A/" the path
        // "/A/Mail.app" is stored as ":Mail.app".
        if (!base.isEmpty() && path.startsWith(base)) return QLatin1Char(':') + path.mid(base.size());
        // The folder itself, written without its final separator.
        if (!base.isEmpty() && path + QLatin1Char('/') == base) return QStringLiteral(":");
        return path;
    }
    // Expands a stored ":x": with base "/A/" it gives "/A/x", and with an empty base just "x".
    if (mailAppPath.startsWith(QLatin1Char(':'))) return base + mailAppPath.mid(1);
    return mailAppPath;
}

} // namespace qm::store
