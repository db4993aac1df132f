#include "util/fncts_borne.h"

#include "util/fncts_text.h"

#include <algorithm>

namespace qm::Fncts {
namespace {

// A cut at n that would part a surrogate pair is made before the pair.
qsizetype coupeSure(QStringView text, qsizetype n) {
    if (n > 0 && n < text.size() && text[n].isLowSurrogate() && text[n - 1].isHighSurrogate()) return n - 1;
    return n;
}

// Where a pile of combining marks grows past kBornePile on one letter, in the first n characters of
// text from i: the place of the first mark too many, or -1. Laid out whole, a letter under thousands of
// marks holds the window as long as a line of megabytes.
qsizetype pileTropHaute(QStringView text, qsizetype i, qsizetype n) {
    qsizetype pile = 0;
    for (qsizetype k = i; k < i + n; ++k) {
        pile = text[k].isMark() ? pile + 1 : 0;
        if (pile > kBornePile) return k;
    }
    return -1;
}

} // namespace

QString CelluleBornee(const QString& text) {
    // Cut before the controls are made visible, so a huge text is never copied or scanned whole.
    const qsizetype pile = pileTropHaute(text, 0, std::min(text.size(), kBorneCellule));
    const qsizetype borne = pile >= 0 ? pile : kBorneCellule;
    const bool longue = text.size() > borne;
    QString out = CtrlBidiVisibles(longue ? text.first(coupeSure(text, borne)) : text);
    if (!longue && out.size() <= borne) return out;
    out.truncate(coupeSure(out, borne));
    return out + kMarqueCoupe;
}

TexteBorne BornerTexte(const QString& text) {
    TexteBorne b;
    const qsizetype n = text.size();
    const auto garder = [&](qsizetype from, qsizetype len) {
        if (len <= 0) return;
        // Next to the stretch before on both sides: one stretch, so a text within the bounds is one.
        if (!b.morceaux.isEmpty()) {
            TexteBorne::Morceau& last = b.morceaux.last();
            if (last.source + last.longueur == from && last.affiche + last.longueur == b.texte.size()) {
                last.longueur += len;
                b.texte += QStringView(text).mid(from, len);
                return;
            }
        }
        b.morceaux.append({from, b.texte.size(), len});
        b.texte += QStringView(text).mid(from, len);
    };
    b.texte.reserve(std::min(n, kBorneSource) + 2);
    qsizetype reste = kBorneSource;
    qsizetype lignes = 0;
    for (qsizetype i = 0; i <= n;) {
        if (lignes == kBorneLignes || reste <= 0) {
            // More lines than shown: the mark on a line of its own (what is shown ends in a line end).
            b.texte += kMarqueCoupe;
            b.coupe = true;
            break;
        }
        qsizetype fin = text.indexOf(QLatin1Char('\n'), i);
        const bool derniere = fin < 0;
        if (derniere) fin = n;
        const qsizetype longueur = fin - i;
        const qsizetype borne = std::min(kBorneLigne, reste);
        const qsizetype pile = pileTropHaute(text, i, std::min(longueur, borne));
        if (longueur > borne || pile >= 0) {
            const qsizetype garde = pile >= 0 ? pile - i : coupeSure(text, i + borne) - i;
            garder(i, garde);
            b.texte += kMarqueCoupe;
            b.coupe = true;
            // Out of characters: this line's mark is the last.
            if ((pile < 0 && borne == reste) || derniere) break;
            b.texte += QLatin1Char('\n');
            reste -= (pile >= 0 ? garde : borne) + 1;
        } else {
            // The whole line with its line end.
            garder(i, derniere ? longueur : longueur + 1);
            reste -= longueur + 1;
            if (derniere) break;
        }
        ++lignes;
        i = fin + 1;
        if (i == n) break; // the text ends in a line end: nothing after it
    }
    return b;
}

qsizetype TexteBorne::position(qsizetype source) const {
    // The last stretch starting at or before the place.
    const auto it = std::upper_bound(morceaux.cbegin(), morceaux.cend(), source,
                                     [](qsizetype p, const Morceau& m) { return p < m.source; });
    if (it == morceaux.cbegin()) return 0;
    const Morceau& m = *(it - 1);
    return m.affiche + std::min(source - m.source, m.longueur);
}

QList<std::pair<qsizetype, qsizetype>> TexteBorne::etendues(qsizetype source, qsizetype longueur) const {
    QList<std::pair<qsizetype, qsizetype>> out;
    const qsizetype fin = source + longueur;
    // The first stretch that ends after the start.
    auto it = std::upper_bound(morceaux.cbegin(), morceaux.cend(), source,
                               [](qsizetype p, const Morceau& m) { return p < m.source + m.longueur; });
    for (; it != morceaux.cend() && it->source < fin; ++it) {
        const qsizetype de = std::max(source, it->source);
        const qsizetype a = std::min(fin, it->source + it->longueur);
        if (a <= de) continue;
        out.append({it->affiche + de - it->source, a - de});
    }
    return out;
}

} // namespace qm::Fncts
