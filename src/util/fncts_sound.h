#pragma once
// Short waits on the interface thread, beeps and sounds under a flood limit.

#include <QtGlobal>
#include <memory>

namespace qm::platform {
class Sound;
}

namespace qm::Fncts {

// Waits a number of ticks (60 a second) while the worker coroutines and timers go on; user input waits.
void Pause(quint16 ticks, bool unused = false);
// Beeps count times, 10 ticks apart; returns at once (the later beeps follow on their own).
void BeepNbT(qint16 count);
// Plays a sound (a copy when it is already playing), refusing when too many were played lately;
// with wait, returns once it has finished. Never reports a failure.
void PlayT(const std::shared_ptr<platform::Sound>& sound, bool wait);

// Flood state, for tests.
struct EtatPlayT {
    qint16 compteur = 0;
    qint64 dernierTick = 0;
};
EtatPlayT& EtatSons();

} // namespace qm::Fncts
