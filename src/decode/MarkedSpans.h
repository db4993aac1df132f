#pragma once
// Spans of text that open with a head marker and close with a tail marker: the value of a header line,
// or a tag to remove. Every search and replacement here ignores letter case, so "CC: " also finds
// "Cc: " and "<P" also finds "<p". Positions count UTF-16 characters from 0.

#include <QString>
#include <QStringView>

namespace qm::decode {

// The text between the first qualifying head at or after start and its tail; "" when there is none.
// tail "" means up to the limit. toEOL: the tail must begin no later than the end of the head's line
// (CR or LF), else that head is passed over and the search goes on from the next line. atLineStart:
// only a head at position 0 or just after a CR or LF counts. An empty head finds nothing.
QString EntreTetT(const QString& text, const QString& head, const QString& tail, bool toEOL, qsizetype start,
                  bool atLineStart);

// Replaces every span found as above (head, inner text and tail) with repl, pass after pass: each pass
// takes the inner text of the first span and replaces every occurrence of that whole span in the text;
// it stops at the first pass after which the same inner text (ignoring case) is found again, which
// leaves a span that a removal itself has put together from the text around it.
QString RemplTaT(const QString& text, const QString& head, const QString& tail, bool toEOL, qsizetype start,
                 const QString& repl);

// True when the text holds one of 67 accented letters and signs (French letters, § £ ° ÷ ± ≠ ≥ ≤, the
// no-break space, the ellipsis and the euro sign).
bool YaCaractAccent(const QString& text);

// Case-insensitive search and replace-all, the same rule as above.
qsizetype IndexOfCI(QStringView text, QStringView what, qsizetype from);
QString ReplaceAllCI(const QString& text, QStringView what, QStringView with);

} // namespace qm::decode
