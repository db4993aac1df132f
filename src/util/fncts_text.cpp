#include "util/fncts_text.h"

#include "platform/Dialogs.h"
#include "util/fncts_dialogs.h"

#include <QStringList>
#include <QSysInfo>
#include <QtGlobal>
#include <algorithm>

namespace qm::Fncts {
namespace {

const QString kPlaceholder = QStringLiteral("\u00BF%");

// The characters of a list, each taken alone; a character outside the BMP stays one piece.
QStringList characters(const QString& list) {
    QStringList out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].isHighSurrogate() && i + 1 < list.size() && list[i + 1].isLowSurrogate()) {
            out.append(list.mid(i, 2));
            ++i;
        } else {
            out.append(QString(list[i]));
        }
    }
    return out;
}

bool startsWithAny(const QString& text, const QStringList& chars, qsizetype* len) {
    for (const QString& c : chars) {
        if (text.startsWith(c)) {
            *len = c.size();
            return true;
        }
    }
    return false;
}

bool endsWithAny(const QString& text, const QStringList& chars, qsizetype* len) {
    for (const QString& c : chars) {
        if (text.endsWith(c)) {
            *len = c.size();
            return true;
        }
    }
    return false;
}

bool estCtrlBidi(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
           c == 0x061C;
}

// The first bidirectional control from p, or fin. A block of units is looked at closely only when one of
// them reaches the lowest control (U+061C): the test of a block vectorises, and most texts of megabytes
// (Latin scripts) are passed over without a close look.
const char16_t* premierCtrlBidi(const char16_t* p, const char16_t* fin) {
    constexpr qsizetype kBloc = 32;
    for (; fin - p >= kBloc; p += kBloc) {
        char16_t haut = 0;
        for (qsizetype i = 0; i < kBloc; ++i)
            haut = std::max(haut, p[i]);
        if (haut < 0x061C) continue;
        for (qsizetype i = 0; i < kBloc; ++i)
            if (estCtrlBidi(p[i])) return p + i;
    }
    for (; p != fin; ++p)
        if (estCtrlBidi(*p)) return p;
    return fin;
}

QString systemName() {
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("linux")) return QStringLiteral("Linux");
    if (kernel == QLatin1String("winnt")) return QStringLiteral("Windows");
    if (kernel == QLatin1String("darwin")) return QStringLiteral("macOS");
    if (kernel.isEmpty()) return QStringLiteral("Unknown");
    return kernel.left(1).toUpper() + kernel.mid(1);
}

} // namespace

QString FracTexte(const QString& text, int n) {
    // An empty text is one empty part.
    const QStringList parts = text.split(kPlaceholder);
    if (n >= 1 && n <= parts.size()) return parts[n - 1];
    ErreurInterne({QStringLiteral("FracTexte. Partie = ") + QString::number(n), QStringLiteral(" "), text});
    return QString();
}

QString PurgeTexte(const QString& text, int maxLen, const QString& remove, const QString& collapse, bool trim,
                   bool removeLineEnds) {
    QString out = text;

    QStringList removal;
    for (char16_t c = 0; c < 32; ++c) {
        if (c == u'\t' || c == u'\n' || c == u'\r') continue;
        removal.append(QString(QChar(c)));
    }
    removal += characters(remove);

    // Lines are joined with nothing between them; CR LF, LF and CR all count as line ends.
    if (removeLineEnds) {
        out.remove(QLatin1Char('\r'));
        out.remove(QLatin1Char('\n'));
    }

    for (const QString& c : removal)
        out.remove(c);

    const QStringList collapseChars = characters(collapse);
    for (const QString& c : collapseChars) {
        const QString pair = c + c;
        while (out.contains(pair))
            out.replace(pair, c);
    }

    if (trim && !collapseChars.isEmpty()) {
        qsizetype len = 0;
        while (!out.isEmpty() && startsWithAny(out, collapseChars, &len))
            out.remove(0, len);
        while (!out.isEmpty() && endsWithAny(out, collapseChars, &len))
            out.chop(len);
    }

    if (maxLen > 0 && out.size() > maxLen) {
        out.truncate(maxLen);
        // Never leave half of a character behind.
        if (out.back().isHighSurrogate()) out.chop(1);
    }
    return out;
}

QString TypeCompil() {
    return QStringLiteral("%1 %2-bit (Qt %3)")
        .arg(systemName())
        .arg(int(QSysInfo::WordSize))
        .arg(QLatin1String(QT_VERSION_STR));
}

std::optional<QDateTime> MemeDate(const std::optional<QDateTime>& date) {
    if (!date) return std::nullopt;
    return QDateTime(*date);
}

QString NrmStgEnc(const QString& text, quint32 code) {
    Q_UNUSED(code)
    return text;
}

QString Naff(const QString& path, bool a, bool b) {
    Q_UNUSED(a)
    Q_UNUSED(b)
    return path;
}

QString CtrlBidiVisibles(const QString& text) {
    const char16_t* const debut = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const fin = debut + text.size();
    // Most texts hold none: they are given back as they are, without a copy.
    const char16_t* p = premierCtrlBidi(debut, fin);
    if (p == fin) return text;
    QString out;
    out.reserve(text.size() + 16);
    const char16_t* suite = debut;
    for (; p != fin; p = premierCtrlBidi(p + 1, fin)) {
        // What lies between two controls goes in at once: a control at the head of megabytes costs one copy.
        out.append(QStringView(suite, p));
        out += QStringLiteral("<U+") + QString::number(*p, 16).toUpper().rightJustified(4, QLatin1Char('0')) +
               QLatin1Char('>');
        suite = p + 1;
    }
    out.append(QStringView(suite, fin));
    return out;
}

} // namespace qm::Fncts
