#pragma once
// Turns the HTML body of a message into plain text for the spam test and the message display, and gives
// a plain-text body a light clean of inline tags. Not a parser: a fixed list of replacements and tag
// removals, applied in order to the whole text, letter case ignored. Entities are left for the
// translator.

#include <QString>

namespace qm::decode {

// brTag false (HTML body): formatting tags go, the head, style and meta elements go with their content,
// the other known opening tags go up to their first ">" ("{font" up to "}"), divisions, rows and line
// breaks become a line end, paragraphs two, block quotes a rule line of 30 em dashes; unknown tags stay.
// brTag true (plain body): only the line-break and bold, underline, italic and strike tags are handled.
// spanOnOneLine: a tag is removed only where its end stands on the line of its start.
QString NettoieHtml(const QString& text, bool spanOnOneLine, bool brTag);

} // namespace qm::decode
