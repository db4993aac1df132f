#pragma once
// A full disk as the program meets it: while a LimiteTaille lives, no file of this process may grow past
// a number of bytes, so that the real save path's writes fail part way (EFBIG) where a full disk would
// fail them (ENOSPC). The signal the kernel sends for it is ignored meanwhile.

#include <QtGlobal>
#include <csignal>
#include <sys/resource.h>

namespace qm::test {

class LimiteTaille {
public:
    explicit LimiteTaille(qint64 octets);
    ~LimiteTaille();
    LimiteTaille(const LimiteTaille&) = delete;
    LimiteTaille& operator=(const LimiteTaille&) = delete;
    // False when the limit could not be set.
    bool active() const { return m_active; }

private:
    struct rlimit m_avant {};
    struct sigaction m_signalAvant {};
    bool m_active = false;
};

} // namespace qm::test
