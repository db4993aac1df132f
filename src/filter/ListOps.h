#pragma once
// Operations on the whole message list: the re-test after the rules changed, the user's own verdicts,
// the counters and the reset.

#include "filter/SpamTest.h"

#include <QString>

namespace qm::filter {

// Tests every row again: every test result is renewed; the decision and dot change only for the last
// selected row, which is shown again. Then the list is sorted again and counted. The interface is busy
// meanwhile and as it was found afterwards, on every path; a long list lets the interface breathe.
void VerifierMessages(MainState& state, bool verifDest);

// A click in the list: the row is shown in the view asked (VueDeTouches) and the dot takes its decision.
// Row -1 (a click off the rows): the pane empties, no row stays selected and the dot greys. A row
// outside the list shows nothing and leaves the dot as it is. The dot is drawn again in every case.
void ClicMessage(MainState& state, int row, Vue vue, bool verifDest);

// The user's own verdicts.
enum class Marque {
    Spam,  // spam
    Connu, // known when the test says so, else unknown
    Inco,  // toggles between spam and unknown (known when the test says so)
    Vrif,  // back to the test result
    Insp,  // spam unless the test says known
};
// Rows a verdict applies to: one row (>= 0), or one of these.
inline constexpr int kToutesLignes = -1;
inline constexpr int kLignesChoisies = -2;
void RevertMessages(MainState& state, int lignes, Marque marque);

// Checks the list against the accounts' counts, and (recount) hands the counts of the decisions to the
// fetch-details window.
void CompterMessages(MainState& state, bool recount);

// Empties the list and puts every counter back; alsoRemembered forgets the last fetch's count too.
void ResetListe(MainState& state, bool alsoRemembered);

} // namespace qm::filter
