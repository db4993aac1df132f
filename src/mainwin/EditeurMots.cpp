#include "mainwin/EditeurMots.h"

#include "filter/WordLists.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace qm::mainwin {
namespace {

// Rows and flags may come apart only through a caller's slip; keep them the same size.
void aligner(ListeMots& liste) {
    liste.choisis.resize(liste.mots.size(), false);
}

// Whether a row may take part in the "contains" tests: an empty or blank one is inside every text.
bool comparable(const QString& ligne) {
    return filter::MotValide(ligne);
}

bool similaires(const QString& a, const QString& b) {
    return a.contains(b) || b.contains(a);
}

void toutDeselectionner(ListeMots& liste) {
    liste.choisis.fill(false);
}

void retirer(ListeMots& liste, int ligne) {
    liste.mots.removeAt(ligne);
    liste.choisis.removeAt(ligne);
}

void trier(ListeMots& liste) {
    const int n = int(liste.mots.size());
    std::vector<int> ordre(n);
    std::iota(ordre.begin(), ordre.end(), 0);
    std::stable_sort(ordre.begin(), ordre.end(), [&](int a, int b) { return liste.mots[a] < liste.mots[b]; });
    ListeMots triee;
    triee.mots.reserve(n);
    triee.choisis.reserve(n);
    for (int i : ordre) {
        triee.mots.append(liste.mots[i]);
        triee.choisis.append(liste.choisis[i]);
    }
    liste = std::move(triee);
}

} // namespace

bool MotAcceptable(const QString& mot) {
    // A multi-line word would be saved as several entries.
    for (QChar c : mot)
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            return false;
    return filter::MotValide(mot);
}

ResultatMots AjouterMot(ListeMots& liste, const QString& champ, const QString& selectionSource,
                        bool modifie) {
    aligner(liste);
    ResultatMots r;
    if (modifie) {
        trier(liste);
        return r;
    }
    const QString mot = (champ.isEmpty() ? selectionSource : champ).toLower();
    if (mot.isEmpty() || !MotAcceptable(mot)) {
        r.bip = true;
        return r;
    }

    // Every row is compared, so that all the similar ones show.
    QList<bool> choisis(liste.mots.size(), false);
    bool egalTrouve = false;
    int derniere = kAucuneLigne;
    for (int i = 0; i < liste.mots.size(); ++i) {
        const QString& ligne = liste.mots[i];
        const bool egal = ligne == mot;
        egalTrouve = egalTrouve || egal;
        if (egal || (comparable(ligne) && similaires(ligne, mot))) {
            choisis[i] = true;
            derniere = i;
        }
    }

    if (egalTrouve) {
        liste.choisis = choisis;
        r.defiler = derniere;
        r.bip = true;
        return r;
    }
    if (liste.mots.size() >= kMaxMots) {
        r.bip = true;
        return r;
    }

    liste.choisis = choisis;
    liste.mots.append(mot);
    liste.choisis.append(true);
    if (derniere == kAucuneLigne) {
        r.son = Son::Bop;
        r.defiler = int(liste.mots.size());
    } else {
        r.son = Son::TuutTuut;
        r.defiler = derniere;
    }
    r.replierSelectionSource = true;
    r.viderChamp = true;
    r.reverifier = true;
    return r;
}

ResultatMots RetirerChoisis(ListeMots& liste, bool modifie) {
    if (modifie) return RetirerRedondants(liste);
    aligner(liste);
    ResultatMots r;
    // The row to select: where the last removed row was, counted after the removals.
    int p = kAucuneLigne;
    for (int i = int(liste.mots.size()) - 1; i >= 0; --i) {
        if (!liste.choisis[i]) continue;
        retirer(liste, i);
        p = p == kAucuneLigne ? i : p - 1;
    }
    if (p == kAucuneLigne) {
        r.bip = true;
        return r;
    }
    r.son = Son::Whit;
    p = std::min(p, int(liste.mots.size()) - 1);
    toutDeselectionner(liste);
    if (p >= 0) liste.choisis[p] = true;
    r.reverifier = true;
    return r;
}

ResultatMots RetirerRedondants(ListeMots& liste) {
    aligner(liste);
    // Rows that are no word would be inside every other row and take them all with them.
    for (int i = int(liste.mots.size()) - 1; i >= 0; --i)
        if (!comparable(liste.mots[i])) retirer(liste, i);

    int i = 0;
    while (i < liste.mots.size()) {
        liste.choisis[i] = false;
        bool recommencer = false;
        int j = i + 1;
        while (j < liste.mots.size()) {
            if (liste.mots[j].contains(liste.mots[i])) {
                retirer(liste, j);
            } else if (liste.mots[i].contains(liste.mots[j])) {
                // The row that moves up into i is compared with all the others in turn.
                retirer(liste, i);
                recommencer = true;
                break;
            } else {
                ++j;
            }
        }
        if (!recommencer) ++i;
    }
    toutDeselectionner(liste);

    ResultatMots r;
    r.defiler = int(liste.mots.size());
    r.reverifier = true;
    return r;
}

int LigneFleche(const ListeMots& liste, int pas) {
    const int n = int(liste.mots.size());
    if (n == 0) return kAucuneLigne;
    int premiere = kAucuneLigne;
    int derniere = kAucuneLigne;
    int nombre = 0;
    for (int i = 0; i < n; ++i) {
        if (!liste.choisis.value(i, false)) continue;
        if (premiere == kAucuneLigne) premiere = i;
        derniere = i;
        ++nombre;
    }
    if (nombre == 0) return 0;
    if (nombre == 1) return std::clamp(premiere + pas, 0, n - 1);
    return pas < 0 ? premiere : derniere;
}

} // namespace qm::mainwin
