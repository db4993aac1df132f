#pragma once
// The spam test: the verdict of one listed message from the two word lists and the recipient check.

#include "store/MessageRecord.h"

#include <QString>
#include <optional>

namespace qm {
class MainState;
}

namespace qm::filter {

// What the source pane shows of a message: nothing, the summary (with the plain body, or the HTML one
// when it has no plain one), the summary with the HTML body, the message source, or the raw source.
enum class Vue { Aucune, Resume, ResumeHtml, Source, SourceBrute };

// The text the test reads for a row for a view other than Aucune (which gives the summary). Recipients
// of that form go to *to and *cc.
QString TexteMessage(const MainState& state, int row, Vue vue, QString* to = nullptr, QString* cc = nullptr);

// The verdict of a row. It is always worked out from the summary with the plain body, whatever keys the
// user holds: the view only chooses what the source pane shows, with every occurrence of every word
// marked (Aucune: the pane is left alone). verifDest: the recipient check is on. None for a row outside
// the list.
std::optional<Verdict> isSpam(MainState& state, int row, Vue vue, bool verifDest);

// An unfolded header of a message source, "To:" and "to :" alike; empty when it has none.
QString ValeurEnTete(const QString& source, const QString& name);

} // namespace qm::filter
