/*
 * Turns message text into plain text by running a fixed table of steps over it, one after the
 * other, each on the whole output of the one before. A Replace step swaps every occurrence of its
 * tag for a fixed text, ignoring case. A Span step hands head, tail and replacement to RemplTaT,
 * which removes the head, what follows it and the tail together. A plain-text body runs only the
 * leading steps of the table and then swaps "<BR>" for a line end.
 */
#include "decode/HtmlToText.h"

#include "decode/MarkedSpans.h"

#include <iterator>

namespace qm::decode {
namespace {

const QString kEol = QStringLiteral("\n");

// Replace swaps each occurrence of the head alone; Span removes from the head through its tail and
// puts the replacement in their place.
enum class Kind { Replace, Span };
enum class Repl { Nothing, LineEnd, TwoLineEnds, Rule };

// tail is read only for Span entries; every Replace entry leaves it null.
struct Step {
    Kind kind;
    const char16_t* head;
    const char16_t* tail;
    Repl repl;
};

// Steps 1 to 11 also clean a plain-text body.
constexpr int kStepsForPlainText = 11;

// Order matters: the plain-text steps must stay first, since the plain mode runs only that prefix,
// and "<head>", "<style" and "<meta" are removed with their content before later steps look inside
// them.
constexpr Step kSteps[] = {
    {Kind::Replace, u"</br>", nullptr, Repl::Nothing},
    {Kind::Replace, u"<br/>", nullptr, Repl::LineEnd},
    {Kind::Replace, u"<br />", nullptr, Repl::LineEnd},
    {Kind::Replace, u"<B>", nullptr, Repl::Nothing},
    {Kind::Replace, u"</B>", nullptr, Repl::Nothing},
    {Kind::Replace, u"<u>", nullptr, Repl::Nothing},
    {Kind::Replace, u"</u>", nullptr, Repl::Nothing},
    {Kind::Replace, u"<i>", nullptr, Repl::Nothing},
    {Kind::Replace, u"</i>", nullptr, Repl::Nothing},
    {Kind::Replace, u"<s>", nullptr, Repl::Nothing},
    {Kind::Replace, u"</s>", nullptr, Repl::Nothing},
    // HTML body only from here
    {Kind::Replace, u"<strong>", nullptr, Repl::Nothing},
    {Kind::Replace, u"</strong>", nullptr, Repl::Nothing},
    {Kind::Replace, u"<l>", nullptr, Repl::Nothing},
    {Kind::Replace, u"</l>", nullptr, Repl::Nothing},
    {Kind::Replace, u"<em>", nullptr, Repl::Nothing},
    {Kind::Replace, u"</em>", nullptr, Repl::Nothing},
    {Kind::Replace, u"<center>", nullptr, Repl::Nothing},
    {Kind::Replace, u"</center>", nullptr, Repl::LineEnd},
    {Kind::Span, u"<head>", u"</head>", Repl::Nothing},
    {Kind::Span, u"<style", u"</style>", Repl::Nothing},
    {Kind::Span, u"<meta", u"</meta>", Repl::Nothing},
    {Kind::Span, u"<title", u">", Repl::Nothing},
    {Kind::Replace, u"</title>", nullptr, Repl::LineEnd},
    {Kind::Span, u"<body", u">", Repl::Nothing},
    {Kind::Replace, u"</body>", nullptr, Repl::Nothing},
    {Kind::Span, u"<tbody", u">", Repl::Nothing},
    {Kind::Replace, u"</tbody>", nullptr, Repl::Nothing},
    {Kind::Span, u"<!DOC", u">", Repl::Nothing},
    {Kind::Span, u"<!--", u">", Repl::Nothing},
    {Kind::Span, u"<html", u">", Repl::Nothing},
    {Kind::Replace, u"</html>", nullptr, Repl::LineEnd},
    {Kind::Span, u"<img", u">", Repl::Nothing},
    {Kind::Replace, u"</img>", nullptr, Repl::Nothing},
    {Kind::Span, u"<font", u">", Repl::Nothing},
    {Kind::Replace, u"</font>", nullptr, Repl::Nothing},
    {Kind::Span, u"{font", u"}", Repl::Nothing},
    {Kind::Replace, u"{/font}", nullptr, Repl::Nothing},
    {Kind::Span, u"<span", u">", Repl::Nothing},
    {Kind::Replace, u"</span>", nullptr, Repl::Nothing},
    {Kind::Span, u"<div", u">", Repl::LineEnd},
    {Kind::Replace, u"</div>", nullptr, Repl::LineEnd},
    {Kind::Span, u"<BR", u">", Repl::LineEnd},
    {Kind::Span, u"<p", u">", Repl::TwoLineEnds},
    {Kind::Replace, u"</p>", nullptr, Repl::TwoLineEnds},
    {Kind::Span, u"<o:p", u">", Repl::TwoLineEnds},
    {Kind::Replace, u"</o:p>", nullptr, Repl::TwoLineEnds},
    {Kind::Span, u"<table", u">", Repl::Nothing},
    {Kind::Replace, u"</table>", nullptr, Repl::Nothing},
    {Kind::Span, u"<tr", u">", Repl::Nothing},
    {Kind::Replace, u"</tr>", nullptr, Repl::LineEnd},
    {Kind::Span, u"<td", u">", Repl::Nothing},
    {Kind::Replace, u"</td>", nullptr, Repl::Nothing},
    {Kind::Span, u"<BLOCKQUOTE", u">", Repl::Rule},
    {Kind::Replace, u"</BLOCKQUOTE>", nullptr, Repl::Rule},
    {Kind::Span, u"<form", u">", Repl::Nothing},
    {Kind::Replace, u"</form>", nullptr, Repl::Nothing},
    {Kind::Span, u"<input", u">", Repl::Nothing},
    {Kind::Replace, u"</input>", nullptr, Repl::Nothing},
    {Kind::Span, u"<select", u">", Repl::Nothing},
    {Kind::Replace, u"</select>", nullptr, Repl::Nothing},
    {Kind::Span, u"<option", u">", Repl::Nothing},
    {Kind::Replace, u"</option>", nullptr, Repl::Nothing},
};
// Guards the table size together with kStepsForPlainText: adding or moving an entry must keep the
// plain-text prefix in front.
static_assert(std::size(kSteps) == 63);

// Each text is built once on first use and shared by every call; Nothing falls through to the
// empty string.
const QString& replacement(Repl repl) {
    static const QString nothing;
    static const QString lineEnd = kEol;
    static const QString twoLineEnds = kEol + kEol;
    static const QString rule = QString(30, QChar(0x2014)) + kEol;
    switch (repl) {
    case Repl::LineEnd:
        return lineEnd;
    case Repl::TwoLineEnds:
        return twoLineEnds;
    case Repl::Rule:
        return rule;
    case Repl::Nothing:
        break;
    }
    return nothing;
}

QString applyStep(const QString& text, const Step& step, bool spanOnOneLine) {
    const QString head = QString::fromUtf16(step.head);
    if (step.kind == Kind::Replace) return ReplaceAllCI(text, head, replacement(step.repl));
    // spanOnOneLine becomes RemplTaT's toEOL, and the search always starts at position 0.
    return RemplTaT(text, head, QString::fromUtf16(step.tail), spanOnOneLine, 0, replacement(step.repl));
}

} // namespace

// Example for the HTML mode: "<p class=x>Hi</p>" loses "<p class=x>" to two line ends and "</p>"
// to two more, giving "\n\nHi\n\n".
QString NettoieHtml(const QString& text, bool spanOnOneLine, bool brTag) {
    QString out = text;
    // Example for brTag: "a<br/>b<B>c</B><br>d" becomes "a\nb<B>c</B><br>d" at step 2, then
    // "a\nbc<br>d" once the bold tags go; the final swap below gives "a\nbc\nd". "<strong>" would
    // stay, being past the plain-text prefix.
    const int count = brTag ? kStepsForPlainText : int(std::size(kSteps));
    for (int i = 0; i < count; ++i)
        out = applyStep(out, kSteps[i], spanOnOneLine);
    // Case is ignored, so "<br>" also becomes a line end; "<br clear=all>" stays in plain mode
    // because only the exact four characters match.
    if (brTag) out = ReplaceAllCI(out, u"<BR>", kEol);
    return out;
}

} // namespace qm::decode
