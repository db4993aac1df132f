#pragma once
// Writes held on their way to disk, to see what goes on meanwhile: while an EcrituresRetenues lives, every
// file platform::FileIO writes under the name given goes through a device whose first write waits until
// the test lets it go. The writes are done off the interface thread, which the test goes on running; one
// made on it would hold the test itself, so the wait gives up after a while and the test fails instead.

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace qm::test {

class EcrituresRetenues {
public:
    explicit EcrituresRetenues(const QString& fileName);
    // Lets every write go, then takes the device away: to be ended once no write is under way.
    ~EcrituresRetenues();
    EcrituresRetenues(const EcrituresRetenues&) = delete;
    EcrituresRetenues& operator=(const EcrituresRetenues&) = delete;

    // The files whose write reached the device (held, or let go since).
    int arrivees() const;
    // Those of them written on the interface thread.
    int surInterface() const;
    // Lets the oldest held write (or the next to come) go on.
    void relacher();
    // Lets every write go, from now on.
    void relacherTout();

    struct Etat {
        mutable std::mutex verrou;
        std::condition_variable signal;
        int arrivees = 0;
        int surInterface = 0;
        int permises = 0;
        bool libres = false;
    };

private:
    std::shared_ptr<Etat> m_etat;
};

} // namespace qm::test
