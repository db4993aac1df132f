#pragma once
// The name of the step the interface thread is in, told to whoever listens: a benchmark that bounds a
// stall of the window names by it the step that held the window. Nobody listens in the program, and a
// step then costs the test of a null pointer.

namespace qm::platform {

// Told each step's name as it starts, and as it ends the name of the step it was within (nullptr for
// none). Set before the steps run, from the thread that runs them.
using EcouteEtapes = void (*)(const char* etape);
inline EcouteEtapes g_ecouteEtapes = nullptr;

// A step, from its making to the end of its scope.
class EtapeTracee {
public:
    explicit EtapeTracee(const char* nom) {
        if (!g_ecouteEtapes) return;
        m_actif = true;
        m_avant = s_courante;
        s_courante = nom;
        g_ecouteEtapes(nom);
    }
    ~EtapeTracee() {
        if (!m_actif || !g_ecouteEtapes) return;
        s_courante = m_avant;
        g_ecouteEtapes(m_avant);
    }
    EtapeTracee(const EtapeTracee&) = delete;
    EtapeTracee& operator=(const EtapeTracee&) = delete;

private:
    static inline thread_local const char* s_courante = nullptr;
    const char* m_avant = nullptr;
    bool m_actif = false;
};

} // namespace qm::platform
