#pragma once
// The count window's blinking marker as a state machine, apart from any widget. Its state is the mode of
// the window's 250 ms timer: off (at rest), one-shot (one settling tick left), repeating (blinking). The
// window drives it with its timer's ticks; tests drive it with a clock of their own.

#include <QtGlobal>

namespace qm {

class MarqueurCpteMess {
public:
    static constexpr int kPeriode = 250; // ms between two ticks
    static constexpr int kCycle = 6;     // ticks of one blink cycle: shown at ticks 0 and 2

    enum class Mode { Off, Single, Multiple };
    enum class Placement { Repos, SurListe };

    Mode mode() const { return m_mode; }
    int compteur() const { return m_compteur; }
    bool visible() const { return m_visible; }
    Placement placement() const { return m_placement; }
    // When the next tick is due, in the caller's clock (meaningless while off).
    qint64 echeance() const { return m_echeance; }

    // The window opens: one settling tick, which puts the marker to rest.
    void Ouverture(qint64 maintenant);
    // A start (depart) or a stop. A start is taken only at rest, a stop only while blinking; a request
    // that is taken lays the marker over the list and restarts the period. Returns whether it was taken.
    bool Demande(bool depart, qint64 maintenant);
    // One tick of the timer.
    void Tic();
    // Every tick due by maintenant, in order.
    void AvancerJusqua(qint64 maintenant);
    // The window closes: its timer ends, and the marker is at rest for the next window.
    void Fermeture();

private:
    void auRepos();

    Mode m_mode = Mode::Off;
    int m_compteur = 0;
    bool m_visible = false;
    Placement m_placement = Placement::Repos;
    qint64 m_echeance = 0;
};

} // namespace qm
