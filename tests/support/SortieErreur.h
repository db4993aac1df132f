#pragma once
// What this process writes on its standard error while a SortieErreur lives, kept for the test to read.
// A pipe rather than a file: a size limit on the process's files (LimiteTaille) does not cut it.

#include <QByteArray>

namespace qm::test {

class SortieErreur {
public:
    SortieErreur();
    ~SortieErreur(); // the former standard error comes back
    SortieErreur(const SortieErreur&) = delete;
    SortieErreur& operator=(const SortieErreur&) = delete;
    // False when the output could not be taken over.
    bool active() const { return m_avant != -1; }
    // Everything written since the last call (up to the pipe's capacity: what does not fit is lost).
    QByteArray lire();

private:
    int m_avant = -1;
    int m_lecture = -1;
};

} // namespace qm::test
