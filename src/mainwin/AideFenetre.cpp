#include "mainwin/AideFenetre.h"

#include "store/WindowPlaces.h"

#include "util/fncts_email.h"

#include <QFileInfo>
#include <QStringList>

#include <array>
#include <limits>

namespace qm::mainwin {
namespace {

constexpr std::array<bool, 128> tableAdresse() {
    std::array<bool, 128> table{};
    constexpr const char* chars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.~!*'();@&=+$,[]?%#:/";
    for (const char* c = chars; *c; ++c)
        table[static_cast<unsigned char>(*c)] = true;
    return table;
}
constexpr std::array<bool, 128> kCarsAdresse = tableAdresse();

bool carAdresse(QChar c) {
    const char16_t u = c.unicode();
    return u < kCarsAdresse.size() && kCarsAdresse[u];
}

bool chiffre(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// An entry's digits as a non-negative int; false when empty, not all ASCII digits or too large.
bool lireEntier(QStringView digits, int& value) {
    if (digits.isEmpty()) return false;
    for (const QChar c : digits) {
        if (!chiffre(c)) return false;
    }
    bool ok = false;
    value = digits.toInt(&ok);
    return ok;
}

// The leading number of a text: its low 32 bits, and its value held back from overflow for range tests.
struct Nombre {
    quint32 bas = 0;
    qint64 valeur = 0;
};
Nombre lireNombre(const QString& text) {
    constexpr qint64 kPlafond = qint64(1) << 40; // far beyond any meaningful period
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negatif = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negatif = text[i] == QLatin1Char('-');
        ++i;
    }
    Nombre n;
    for (; i < text.size() && chiffre(text[i]); ++i) {
        const int d = text[i].unicode() - '0';
        n.bas = n.bas * 10u + quint32(d);
        if (n.valeur < kPlafond) n.valeur = n.valeur * 10 + d;
    }
    if (negatif) {
        n.bas = 0u - n.bas;
        n.valeur = -n.valeur;
    }
    return n;
}

} // namespace

Separ SeparFenetres(Separ now, int y, int windowHeight) {
    y = store::SeparClamp(y, windowHeight);
    const int d = y - now.sepTop;
    now.sepTop = y;
    now.liste.setHeight(now.liste.height() + d);
    now.source.setTop(now.source.top() + d);
    now.boutonTop += d;
    return now;
}

QString MotAutour(const QString& text, int pos) {
    if (pos > text.size()) pos = int(text.size());
    if (pos <= 0 || !carAdresse(text[pos - 1])) return {};
    qsizetype debut = pos - 1;
    while (debut > 0 && carAdresse(text[debut - 1]))
        --debut;
    qsizetype fin = pos;
    while (fin < text.size() && carAdresse(text[fin]))
        ++fin;
    return text.mid(debut, fin - debut);
}

std::optional<QUrl> LienAOuvrir(const QString& word) {
    if (word.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        word.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        const QUrl url(word, QUrl::StrictMode);
        const QString scheme = url.scheme();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
            !url.host().isEmpty())
            return url;
    }
    // ValidEmails reads a list and trims it: a comma or a blank at an end would pass through into the
    // link as a second recipient or a stray character.
    if (word.contains(QLatin1Char(',')) || word.trimmed() != word || !Fncts::ValidEmails(word))
        return std::nullopt;
    // Everything but letters, digits, "-._~" and "@" is percent-encoded, so "?", "&" and "#" in the local
    // part cannot start header fields or a fragment.
    const QUrl mail(QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(word, "@")),
                    QUrl::StrictMode);
    if (!mail.isValid()) return std::nullopt;
    return mail;
}

QList<int> LargeursColonnes(const QString& spec, int totalWidth, const QList<int>& floors) {
    struct Entree {
        bool part;
        int n;
    };
    QList<Entree> entrees;
    qint64 fixes = 0;
    qint64 parts = 0;
    for (const QString& champ : spec.split(QLatin1Char(','))) {
        const QStringView t = QStringView(champ).trimmed();
        Entree e{t.endsWith(QLatin1Char('*')), 1};
        if (e.part) {
            if (t.size() > 1 && !lireEntier(t.chopped(1), e.n)) return {};
            parts += e.n;
        } else {
            if (!lireEntier(t, e.n)) return {};
            if (e.n > 0) e.n = std::max(e.n, floors.value(entrees.size()));
            fixes += e.n;
        }
        entrees.append(e);
    }
    const qint64 reste = std::max<qint64>(0, totalWidth - fixes);
    // Each share column ends where its running total of shares falls, rounded: the shares then add up to
    // exactly what is left, whatever the rounding.
    QList<int> largeurs;
    qint64 cumul = 0;
    qint64 finPrec = 0;
    for (const Entree& e : entrees) {
        if (!e.part) {
            largeurs.append(e.n);
            continue;
        }
        cumul += e.n;
        const qint64 fin = parts > 0 ? qRound64(double(reste) * double(cumul) / double(parts)) : 0;
        largeurs.append(int(fin - finPrec));
        finPrec = fin;
    }
    return largeurs;
}

QString TexteLargeurs(const QList<int>& widths) {
    QStringList textes;
    textes.reserve(widths.size());
    for (const int w : widths)
        textes.append(QString::number(w));
    return textes.join(QLatin1Char(','));
}

int NbChamps(const QString& text) {
    return text.isEmpty() ? 0 : int(text.count(QLatin1Char(','))) + 1;
}

qint64 Reechelle(qint64 position, int nouvelle, int ancienne) {
    if (ancienne == 0) return position;
    // The ratio first, as the positions were always scaled: the product first rounds some halves the
    // other way.
    const double r = double(position) * (double(nouvelle) / double(ancienne));
    constexpr double kLimite = 9.2e18;
    if (r >= kLimite) return std::numeric_limits<qint64>::max();
    if (r <= -kLimite) return std::numeric_limits<qint64>::min();
    return qRound64(r);
}

int MinutesDe(const QString& text) {
    return qint16(quint16(lireNombre(text).bas & 0xFFFFu));
}

Periode PeriodeAuto(const QString& text, int currentPeriodMs) {
    Periode p{MinutesDe(text), false, false};
    // The range is checked on the number as typed: held in 16 bits, "65537" would pass as 1 minute.
    const qint64 tape = lireNombre(text).valeur;
    if (tape < 1 || tape > 999) {
        p.bip = true;
        const qint16 actuel = qint16(qRound(currentPeriodMs / 60000.0));
        p.minutes = actuel >= 1 && actuel <= 999 ? actuel : 5;
        p.corrige = true;
    }
    return p;
}

std::optional<QString> ProgrammeLancable(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const QString canon = QFileInfo(path).canonicalFilePath();
    if (canon.isEmpty()) return std::nullopt;
    // Judged on the target, not on the link's own name: a link called "x.desktop" to a script is a script.
    const QFileInfo cible(canon);
    if (!cible.isFile()) return std::nullopt;
    if (cible.isExecutable() || canon.endsWith(QLatin1String(".desktop"))) return canon;
    return std::nullopt;
}

} // namespace qm::mainwin
