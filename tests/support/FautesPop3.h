#pragma once
// Fetch and purge runs against a POP3 server that fails at one step of its sessions (ServeurPop3Fautif),
// one table row per step and fault, and the checks every such run must pass: it ends, after three
// sessions at most, the interface is idle again, the user is told, and the purge's history and the
// server's mailbox agree.
//
// The faults that leave the client waiting (silence, an answer never ended) cost the watchdog's time
// each, so their rows go in test programs of their own: each program takes the faults of one kind.

#include "support/BancScript.h"
#include "support/ServeurPop3Fautif.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTestData>
#include <functional>

namespace qm::test {

// The frame every such test program shares: ticks run ten times faster than the clock while the interface
// thread turns (a turn it does not get moves none), so the 300-tick watchdog takes half a second, and the
// workers' sleeps and pause limits last a tenth of what they ask, so that the whole session keeps its measure
// against the watchdog; dialogs answer from the test queue; each test gets a fresh connection window, and
// starts on that clock.
void debutProgrammeFautes(); // initTestCase
void finProgrammeFautes();   // cleanupTestCase
void avantTestFaute();       // init
// The status line of a phase for the account the fault tables use.
QString statut(QString (*phase)(const QString&));

struct EtapeFautive {
    ServeurPop3Fautif::Etape etape;
    const char* nom;
    int rang; // the command of that step in the session that meets the fault
};

// The interface is idle again after a run: the menus given back, the run flags down, no worker, the
// link closed.
void verifierRepos(const Banc& b);

// The columns every row has: etape, faute, rang (as ServeurPop3Fautif::pieger takes them).
void colonnesFautes();
// One row per step and fault, each step meeting each of the faults a server can throw there: an answer
// never ended only where a multi-line answer is due, a line that does not parse only in an id list.
// quoi(row, step, fault) adds the row's own columns.
using SuiteLigne = std::function<void(QTestData&, const EtapeFautive&, ServeurPop3Fautif::Faute)>;
void ajouterLignes(const QList<EtapeFautive>& etapes, const QList<ServeurPop3Fautif::Faute>& fautes,
                   const SuiteLigne& quoi);

// Every step of a fetch's session, each where the fetch of the 3-message mailbox meets it.
QList<EtapeFautive> etapesReleve();
// The step is part of a session's opening (the greeting, the login, the count, the id and size lists):
// a fault there is met before any message is read.
bool etapeOuverture(ServeurPop3Fautif::Etape etape);

// The fetch of a 3-message mailbox whose server fails as the row says. Columns of its own (after the
// common ones): recus, the messages listed after the run (-1: the count unknown); erreur, the code the
// user is asked about (0: no question); dit, a status line the user sees.
void colonnesReleve();
void releveFautif();
// The same fetch (common columns only), then another once the server is mended: it takes all.
void releveFautifPuisSain();

// The purge of m2 and m4 of a 4-message mailbox, fetched whole first, whose server fails as the row
// says during the purge. Columns of its own: restent, what the server's mailbox holds after the run;
// erreur, the code of the error the status line shows (0: none); question, the user asked about it;
// alerte, the purge's check alert raised; dit, a status line the user sees.
void colonnesPurge();
void purgeFautive();
// The same purge (common columns only), then a fetch and a purge once the server is mended: they delete
// the two, with their history.
void purgeFautivePuisSaine();

} // namespace qm::test
