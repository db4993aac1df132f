/*
 * Turns the zone table text into two lists on the state that run side by side: each non-empty line
 * adds its abbreviation and its offset in seconds. HeuresDecalage reads the offset field by hand,
 * always in the C locale, so the user's locale never decides the decimal point.
 */
#include "fetch/TabDecHor.h"

#include "platform/Unicode.h"
#include "store/MainState.h"

#include <QByteArray>
#include <QLocale>
#include <QStringView>

namespace qm::fetch {

double HeuresDecalage(QStringView offsetText) {
    // Only the leading number counts, its first comma read as a point: "1.5.5" is 1.5 hours, "abc" none.
    // Scanned by hand: the table is read at every start.
    const qsizetype n = offsetText.size();
    qsizetype i = 0;
    while (i < n && offsetText[i].isSpace())
        ++i;
    QByteArray nombre;
    if (i < n && (offsetText[i] == QLatin1Char('+') || offsetText[i] == QLatin1Char('-')))
        nombre += char(offsetText[i++].unicode());
    const auto chiffre = [&](qsizetype k) { return k < n && offsetText[k] >= u'0' && offsetText[k] <= u'9'; };
    const auto point = [&](qsizetype k) {
        // Only the text's first comma stands for a point.
        return k < n && (offsetText[k] == QLatin1Char('.') ||
                         (offsetText[k] == QLatin1Char(',') && offsetText.indexOf(QLatin1Char(',')) == k));
    };
    qsizetype chiffres = 0;
    for (; chiffre(i); ++i, ++chiffres)
        nombre += char(offsetText[i].unicode());
    // A point counts only with a digit before or after it: "+.5" becomes "+.5", which is 0.5
    // hours, and "." alone leaves no digit, so the result is 0.
    if (point(i) && (chiffres > 0 || chiffre(i + 1))) {
        nombre += '.';
        for (++i; chiffre(i); ++i, ++chiffres)
            nombre += char(offsetText[i].unicode());
    }
    // "abc" or "-" gives no digits here, so these return 0 without calling the parser.
    if (chiffres == 0) return 0;
    bool ok = false;
    const double hours = QLocale::c().toDouble(QLatin1StringView(nombre), &ok);
    return ok ? hours : 0;
}

void CreerTabDecHor(MainState& state, const QString& tableText) {
    const QStringView texte(tableText);
    for (const QChar* suite = texte.begin(); suite != nullptr;) {
        const QStringView ligne = platform::LigneSuivante(texte, suite);
        if (ligne.isEmpty()) continue;
        const qsizetype tab = ligne.indexOf(QLatin1Char('\t'));
        // Every line adds to both lists, even one without a TAB, so the abbreviation and its
        // offset always share an index.
        state.DecHorTexte.append((tab < 0 ? ligne : ligne.left(tab)).toString());
        if (tab < 0) {
            state.DecHorNbre.append(0.0);
            continue;
        }
        const qsizetype tab2 = ligne.indexOf(QLatin1Char('\t'), tab + 1);
        // Only the field between the first and second TAB is read: "IST\t5,5\tx" gives 5.5 × 3600
        // = 19800 seconds.
        state.DecHorNbre.append(
            HeuresDecalage(tab2 < 0 ? ligne.mid(tab + 1) : ligne.mid(tab + 1, tab2 - tab - 1)) * 3600);
    }
}

} // namespace qm::fetch
