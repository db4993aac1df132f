#pragma once
// Operations on the whole message list: the re-test after the rules changed, the user's own verdicts,
// the counters and the reset.

#include <QString>

namespace qm {
class MainState;
}

namespace qm::filter {

// Requests the counters hand to the interface while the fetch worker runs (performed in order).
inline constexpr int kReqMessageBox = 0;     // show the text in a plain message box
inline constexpr int kReqSpamLabel = 11;     // the fetch-details window's spam label
inline constexpr int kReqSpamLabelHelp = 12; // that label's help tag

// Performs one such request now (the request dispatcher calls it for queued ones).
void PerformCounterRequest(MainState& state, int code, const QString& text);

// Tests every row again: every test result is renewed; the decision and dot change only for the last
// selected row, which is shown again. Then the list is sorted again and counted. The interface is busy
// meanwhile and idle again afterwards, on every path.
void VerifierMessages(MainState& state, bool verifDest);

// The user's own verdict for rows: selector >= 0 that row, -1 every row, -2 the selected rows; code
// "spam", "connu", "inco" (toggle), "vrif" (back to the test result) or "insp" (block all but known).
void RevertMessages(MainState& state, int selector, const QString& code);

// Checks the counters against the accounts' counts and the list, and (recount) counts the decisions
// again; the spam count goes to the fetch-details window.
void CompterMessages(MainState& state, bool recount);

// Empties the list and puts every counter back; alsoRemembered forgets the last fetch's count too.
void ResetListe(MainState& state, bool alsoRemembered);

} // namespace qm::filter
