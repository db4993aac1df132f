/*
 * Lowers the soft file-size limit and ignores SIGXFSZ for the object's lifetime; the destructor
 * restores both only if the limit took effect.
 */
#include "support/LimiteTaille.h"

namespace qm::test {

LimiteTaille::LimiteTaille(qint64 octets) {
    if (::getrlimit(RLIMIT_FSIZE, &m_avant) != 0) return;
    struct sigaction ignorer = {};
    ignorer.sa_handler = SIG_IGN;
    sigemptyset(&ignorer.sa_mask);
    if (::sigaction(SIGXFSZ, &ignorer, &m_signalAvant) != 0) return;
    struct rlimit limite = m_avant;
    // Only the soft limit changes; the hard limit is kept so that the destructor can raise it
    // back.
    limite.rlim_cur = rlim_t(octets);
    m_active = ::setrlimit(RLIMIT_FSIZE, &limite) == 0;
    // If setrlimit fails, the signal's old handling is put back, leaving the process as it was.
    if (!m_active) ::sigaction(SIGXFSZ, &m_signalAvant, nullptr);
}

LimiteTaille::~LimiteTaille() {
    if (!m_active) return;
    ::setrlimit(RLIMIT_FSIZE, &m_avant);
    ::sigaction(SIGXFSZ, &m_signalAvant, nullptr);
}

} // namespace qm::test
