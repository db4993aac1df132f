/*
 * Steps the marker's state machine. Ouverture and Demande set the mode and the next due time. Tic
 * advances the blink counter or ends a one-shot. auRepos puts every field back to rest.
 */
#include "status/MarqueurCpteMess.h"

namespace qm {

void MarqueurCpteMess::Ouverture(qint64 maintenant) {
    m_mode = Mode::Single;
    m_echeance = maintenant + kPeriode;
}

bool MarqueurCpteMess::Demande(bool depart, qint64 maintenant) {
    // A start during the settling tick would blink from a counter that the tick is about to reset.
    if (depart ? m_mode != Mode::Off : m_mode != Mode::Multiple) return false;
    m_placement = Placement::SurListe;
    m_mode = depart ? Mode::Multiple : Mode::Single;
    m_echeance = maintenant + kPeriode;
    return true;
}

void MarqueurCpteMess::Tic() {
    switch (m_mode) {
    case Mode::Off:
        return;
    case Mode::Multiple:
        // Over the six-tick cycle this shows, hides, shows, then hides for three ticks.
        m_visible = m_compteur == 0 || m_compteur == 2;
        m_compteur = (m_compteur + 1) % kCycle;
        m_echeance += kPeriode;
        return;
    case Mode::Single:
        auRepos();
        return;
    }
}

void MarqueurCpteMess::AvancerJusqua(qint64 maintenant) {
    // A one-shot tick turns the mode off, and a blinking tick pushes the due time forward, so the
    // loop ends.
    while (m_mode != Mode::Off && m_echeance <= maintenant)
        Tic();
}

void MarqueurCpteMess::Fermeture() {
    auRepos();
}

void MarqueurCpteMess::auRepos() {
    m_mode = Mode::Off;
    m_compteur = 0;
    m_visible = false;
    m_placement = Placement::Repos;
}

} // namespace qm
