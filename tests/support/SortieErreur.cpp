#include "support/SortieErreur.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qm::test {

SortieErreur::SortieErreur() {
    int tube[2] = {-1, -1};
    // Both ends non-blocking: a writer never waits on a full pipe, and reading stops when it is empty.
    if (::pipe2(tube, O_CLOEXEC | O_NONBLOCK) != 0) return;
    std::fflush(stderr);
    m_avant = ::dup(STDERR_FILENO);
    if (m_avant == -1 || ::dup2(tube[1], STDERR_FILENO) == -1) {
        if (m_avant != -1) ::close(m_avant);
        m_avant = -1;
        ::close(tube[0]);
    } else {
        m_lecture = tube[0];
    }
    ::close(tube[1]);
}

SortieErreur::~SortieErreur() {
    if (m_avant == -1) return;
    std::fflush(stderr);
    ::dup2(m_avant, STDERR_FILENO);
    ::close(m_avant);
    ::close(m_lecture);
}

QByteArray SortieErreur::lire() {
    if (m_lecture == -1) return {};
    std::fflush(stderr);
    QByteArray lu;
    char tampon[4096];
    ssize_t n = 0;
    while ((n = ::read(m_lecture, tampon, sizeof tampon)) > 0)
        lu.append(tampon, n);
    return lu;
}

} // namespace qm::test
