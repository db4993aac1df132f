#pragma once
// The spam test: the verdict of one listed message from the two word lists and the recipient check.

#include <QString>

namespace qm {
class MainState;
}

namespace qm::filter {

// A verdict, also the decision of a listed message: 0 spam, 1 unknown, 2 known.
enum Verdict : int { VerdictSpam = 0, VerdictInco = 1, VerdictConnu = 2 };
inline constexpr int kVerdictError = -1; // no message behind the row

// "spam", "inco", "connu"; empty for anything else.
QString TexteVerdict(int verdict);
// 0, 1, 2 for those texts; -1 for any other.
int VerdictDeTexte(const QString& text);

// The text the test reads for a row: the summary (date, sender, recipients, subject, size, attachments,
// then the body: the HTML one when there is no plain one or when alternate asks for it) or the message
// source (raw when alternate). Recipients of that form go to *to and *cc.
QString TexteMessage(const MainState& state, int row, bool showSource, bool alternate, QString* to = nullptr,
                     QString* cc = nullptr);

// The verdict of a row. It is always worked out from the summary with the plain body, whatever keys the
// user holds: showSource and alternate only choose what display shows. With display, the chosen text goes
// to the source pane with every occurrence of every word marked. verifDest: the recipient check is on.
// kVerdictError when the row has no message.
int isSpam(MainState& state, int row, bool display, bool showSource, bool alternate, bool verifDest);

// An unfolded header of a message source, "To:" and "to :" alike; empty when it has none.
QString ValeurEnTete(const QString& source, const QString& name);

} // namespace qm::filter
