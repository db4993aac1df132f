#pragma once
// A clock for tests whose watchdog must not be eaten by a busy machine: it moves only while the interface
// thread turns, three ticks each turn of a timer, so that on a quiet machine it runs at the rate asked. A
// machine too busy to give the thread a turn moves no tick: a healthy answer is never late for the watchdog
// however long the stall, and a silent server still meets it.

namespace qm::test {

// Installs it as the program's tick source, or sets its rate when it already is; it goes on from where
// the clock stands, so nothing the program counted so far is thrown back.
void horlogeAuxTours(int ticksParSeconde);
// The real clock again.
void finHorlogeAuxTours();

} // namespace qm::test
