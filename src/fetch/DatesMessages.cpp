/*
 * Turns the text of a Date header into an instant in this computer's local time. The text is cut
 * to kDateLue characters, its words are split, and one pass over them picks out the time, the day,
 * the month, the year and a numeric zone. A missing or impossible part gives DateRepli. A numeric
 * zone is used first, then a zone name found among the words after the time, and otherwise UTC.
 * The date is then converted from the sender's offset to local time.
 */
#include "fetch/DatesMessages.h"

#include "store/MainState.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace qm::fetch {

namespace {

// Built once on the first call and shared by every later call; index 0 is January.
const QStringList& moisAnglais() {
    static const QStringList noms = {
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
        QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
        QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    return noms;
}

// Month 1-12 of a word, 0 when it names none. A trailing dot ("Mar.") is allowed.
int moisDe(const MainState& state, QString mot) {
    // "Mar." becomes "Mar"; a lone "." becomes empty and names no month.
    if (mot.endsWith(QLatin1Char('.'))) mot.chop(1);
    if (mot.isEmpty()) return 0;
    for (int m = 0; m < 12; ++m) {
        // MoisTexte may have fewer than twelve entries; a missing or empty one is skipped, so only
        // the English full name and its first three letters are tried, as in "mar" matching
        // "March".left(3) and giving 3.
        const QString abr = m < state.MoisTexte.size() ? state.MoisTexte[m] : QString();
        if (!abr.isEmpty() && mot.compare(abr, Qt::CaseInsensitive) == 0) return m + 1;
        const QString& nom = moisAnglais()[m];
        if (mot.compare(nom, Qt::CaseInsensitive) == 0 || mot.compare(nom.left(3), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

bool estChiffres(const QString& s) {
    // An empty word is not a number, so it is never taken as a day or a year.
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// RFC 5322: two digits are 1950-2049, three digits count from 1900.
std::optional<int> annee(const QString& digits) {
    const int n = digits.toInt();
    // Examples: "24" gives 2024, "99" gives 1999, "124" gives 2024; one digit or five or more give
    // no year.
    switch (digits.size()) {
    case 2:
        return n < 50 ? 2000 + n : 1900 + n;
    case 3:
        return 1900 + n;
    case 4:
        return n;
    default:
        return std::nullopt;
    }
}

// Seconds east of UTC of a numeric zone word; nothing when the word is not one.
std::optional<int> zoneNumerique(const QString& mot) {
    static const QRegularExpression forme(QStringLiteral("^([+-])(\\d{2}):?(\\d{2})$"));
    const QRegularExpressionMatch m = forme.match(mot);
    if (!m.hasMatch()) return std::nullopt;
    const int heures = m.capturedView(2).toInt();
    const int minutes = m.capturedView(3).toInt();
    // An offset no zone has is read as no zone at all.
    if (minutes > 59 || heures > 14) return 0;
    const int s = heures * 3600 + minutes * 60;
    // "+0530" and "+05:30" give 19800, "-0500" gives -18000.
    return m.capturedView(1) == QLatin1String("-") ? -s : s;
}

bool lettreOuChiffre(QChar c) {
    return c.isLetterOrNumber();
}

// The offset of the first table entry that stands in text as a whole word, ignoring case.
std::optional<double> zoneNommee(const MainState& state, const QString& text) {
    // The two tables are read in step, so the shorter one decides how many entries are tried.
    const qsizetype n = std::min(state.DecHorTexte.size(), state.DecHorNbre.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString& abr = state.DecHorTexte[i];
        if (abr.trimmed().isEmpty()) continue;
        // Each place the name appears is tried in turn, so "EST" inside "WEST" is skipped but a
        // later standalone "EST" is still found.
        for (qsizetype p = text.indexOf(abr, 0, Qt::CaseInsensitive); p != -1;
             p = text.indexOf(abr, p + 1, Qt::CaseInsensitive)) {
            const qsizetype fin = p + abr.size();
            const bool debutLibre = p == 0 || !lettreOuChiffre(text[p - 1]);
            const bool finLibre = fin == text.size() || !lettreOuChiffre(text[fin]);
            if (debutLibre && finLibre) return state.DecHorNbre[i];
        }
    }
    return std::nullopt;
}

} // namespace

QDateTime DateRepli() {
    return QDateTime(QDate(1600, 1, 1), QTime(12, 0, 0), Qt::LocalTime);
}

QDateTime Date_fd(const MainState& state, const QString& text) {
    // Blanks around the colons of the time are an obsolete form; commas and comment parentheses only
    // separate words here.
    static const QRegularExpression deuxPoints(QStringLiteral("\\s*:\\s*"));
    static const QRegularExpression separateurs(QStringLiteral("[\\s,()]+"));
    QString x = text.left(kDateLue);
    x.replace(deuxPoints, QStringLiteral(":"));
    const QStringList bruts = x.split(separateurs, Qt::SkipEmptyParts);

    // "12-Mar-2024" is three words; "-0500" stays one.
    QStringList mots;
    for (const QString& b : bruts) {
        const bool aLettres = std::any_of(b.begin(), b.end(), [](QChar c) { return c.isLetter(); });
        // Only words with a letter are split. "2024-03-12" has no letter, stays one word that is
        // not all digits, and is ignored.
        if (aLettres && !b.contains(QLatin1Char(':')) && b.contains(QLatin1Char('-')) &&
            !b.startsWith(QLatin1Char('-')))
            mots << b.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        else
            mots << b;
    }

    static const QRegularExpression formeHeure(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)?(.*)$"));
    int jour = -1;
    int mois = 0;
    std::optional<int> an;
    bool anVu = false;
    std::optional<QTime> heure;
    std::optional<int> zoneNum;
    QStringList apresHeure; // the words after the time, where a zone name may stand

    // The time test comes first, and words after the time still reach the day, year and month
    // tests, so "Mar 12 10:11:12 2024" yields day 12 and year 2024.
    for (qsizetype i = 0; i < mots.size(); ++i) {
        const QString& mot = mots[i];
        if (!heure) {
            const QRegularExpressionMatch h = formeHeure.match(mot);
            if (h.hasMatch()) {
                // "10:11" has no seconds and gets 0; a fraction such as ".5" is matched but
                // dropped.
                const int s = h.capturedView(3).isEmpty() ? 0 : h.capturedView(3).toInt();
                // A leap second is kept inside its minute.
                heure = QTime(h.capturedView(1).toInt(), h.capturedView(2).toInt(), s == 60 ? 59 : s);
                // An hour or minute out of range, as in "25:00", ends the reading at once.
                if (!heure->isValid()) return DateRepli();
                // Text glued to the time, as in "10:11:12+0100", is kept as a word of its own,
                // which here gives the zone +0100.
                const QString reste = h.captured(4);
                if (!reste.isEmpty()) {
                    apresHeure << reste;
                    if (!zoneNum) zoneNum = zoneNumerique(reste);
                }
                continue;
            }
        }
        if (heure) {
            apresHeure << mot;
            if (!zoneNum && (mot.startsWith(QLatin1Char('+')) || mot.startsWith(QLatin1Char('-')))) {
                zoneNum = zoneNumerique(mot);
                if (zoneNum) continue;
            }
        }
        if (estChiffres(mot)) {
            // A number of three or more digits before the month sets the day to 0, and the check
            // at the end then fails. Once the month is known, only the first number after it is
            // the year, and a bad one is not replaced.
            if (jour == -1 && (mois == 0 || mot.size() <= 2)) {
                jour = mot.size() <= 2 ? mot.toInt() : 0;
            } else if (mois != 0 && !anVu) {
                an = annee(mot);
                anVu = true;
            }
            continue;
        }
        // Only the first word that names a month counts; day names give 0 and leave the month
        // unset.
        if (mois == 0) mois = moisDe(state, mot);
    }

    if (!heure || mois == 0 || jour <= 0 || !an) return DateRepli();
    const QDate date(*an, mois, jour);
    if (!date.isValid()) return DateRepli();

    int zone = 0;
    if (zoneNum) {
        zone = *zoneNum;
    } else if (const std::optional<double> nommee = zoneNommee(state, apresHeure.join(QLatin1Char(' ')))) {
        // The table value is used as seconds for the offset, with any fraction dropped.
        zone = int(*nommee);
    }
    const QDateTime chezExpediteur(date, *heure, Qt::OffsetFromUTC, zone);
    if (!chezExpediteur.isValid()) return DateRepli();
    const QDateTime locale = chezExpediteur.toLocalTime();
    return locale.isValid() ? locale : DateRepli();
}

} // namespace qm::fetch
