#include "filter/WordMatcher.h"

#include "filter/WordLists.h"

#include <algorithm>
#include <limits>

namespace qm::filter {
namespace {

constexpr qint32 kNone = std::numeric_limits<qint32>::max();

// The same folding as a case-insensitive QString search, one UTF-16 unit at a time, so positions in the
// folded text are positions in the original.
inline char16_t fold(char16_t c) {
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// A letter beyond the basic plane is folded whole, as that search does; its case lies in the second
// unit only (the first stays), so that unit is read with the one before it.
inline char16_t foldSecond(char16_t previous, char16_t c) {
    if (!QChar::isLowSurrogate(c) || !QChar::isHighSurrogate(previous)) return c;
    return QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(previous, c)));
}

} // namespace

WordMatcher::WordMatcher(const QStringList& block, const QStringList& pass)
    : m_block(block), m_pass(pass), m_symbol(65536, 0) {
    const auto eachUnit = [](const QString& word, auto&& each) {
        char16_t previous = 0;
        for (QChar qc : word) {
            each(fold(foldSecond(previous, qc.unicode())));
            previous = qc.unicode();
        }
    };
    // Each folded unit of the words gets a symbol; the table is as wide as there are symbols.
    size_t units = 0;
    for (const QStringList* list : {&block, &pass})
        for (const QString& word : *list)
            if (MotValide(word))
                eachUnit(word, [&](char16_t c) {
                    if (m_symbol[c] == 0) m_symbol[c] = quint16(m_symbols++);
                    ++units;
                });
    const size_t width = size_t(m_symbols);

    // The trie of the words, straight in the table: a row per state, 0 where it has no child yet (no
    // child is the start state).
    m_next.reserve(width * (units + 1));
    m_next.assign(width, 0);
    m_outBlock.assign(1, kNone);
    m_outPass.assign(1, kNone);
    const auto add = [&](const QString& word, int index, bool isPass) {
        if (!MotValide(word)) return;
        size_t s = 0;
        eachUnit(word, [&](char16_t c) {
            const size_t at = s * width + m_symbol[c];
            if (m_next[at] == 0) {
                m_next[at] = qint32(m_outBlock.size());
                m_next.resize(m_next.size() + width, 0);
                m_outBlock.push_back(kNone);
                m_outPass.push_back(kNone);
            }
            s = size_t(m_next[at]);
        });
        qint32& out = isPass ? m_outPass[s] : m_outBlock[s];
        out = std::min(out, qint32(index));
    };
    for (int i = 0; i < block.size(); ++i)
        add(block[i], i, false);
    for (int i = 0; i < pass.size(); ++i)
        add(pass[i], i, true);

    // From here on the table takes every UTF-16 unit straight to the symbol of its folded form, so the
    // search folds nothing.
    {
        std::vector<quint16> folded(65536, 0);
        for (quint32 c = 0; c < 65536; ++c)
            folded[c] = m_symbol[fold(char16_t(c))];
        m_symbol.swap(folded);
    }

    // Breadth first, each state's failure is worked out from its parent's, whose row is complete by
    // then: a child keeps its place in the row, every other symbol goes where the failure state goes.
    std::vector<qint32> failure(m_outBlock.size(), 0);
    std::vector<qint32> queue;
    queue.reserve(m_outBlock.size());
    for (size_t sym = 0; sym < width; ++sym)
        if (m_next[sym] != 0) queue.push_back(m_next[sym]);
    for (size_t i = 0; i < queue.size(); ++i) {
        const size_t s = size_t(queue[i]);
        const size_t f = size_t(failure[s]);
        m_outBlock[s] = std::min(m_outBlock[s], m_outBlock[f]);
        m_outPass[s] = std::min(m_outPass[s], m_outPass[f]);
        qint32* row = &m_next[s * width];
        const qint32* fallback = &m_next[f * width];
        for (size_t sym = 0; sym < width; ++sym) {
            if (row[sym] != 0) {
                failure[size_t(row[sym])] = fallback[sym];
                queue.push_back(row[sym]);
            } else {
                row[sym] = fallback[sym];
            }
        }
    }

    // Entries become the row where the next state starts, negative when a word ends in that state.
    for (qint32& to : m_next) {
        const bool ends = m_outBlock[size_t(to)] != kNone || m_outPass[size_t(to)] != kNone;
        to *= m_symbols;
        if (ends) to = -to;
    }
    m_start.assign(m_next.begin(), m_next.begin() + m_symbols);
    m_startAscii.resize(128);
    for (char16_t c = 0; c < 128; ++c)
        m_startAscii[c] = m_start[m_symbol[c]];
}

// One search over a text given in pieces: the state it is in, and the lowest indexes found so far.
struct WordMatcher::Search {
    const WordMatcher& m;
    const bool anyPass;
    qint32 bestBlock = m.m_outBlock[0];
    qint32 bestPass = m.m_outPass[0];
    qint32 row = 0;
    char16_t previous = 0; // the unit before, across pieces: a pair may be split between two

    // Takes the words that end where a step leads (to, negative); true once the search is settled.
    bool ends(qint32& to) {
        to = -to;
        const size_t state = size_t(to / m.m_symbols);
        bestBlock = std::min(bestBlock, m.m_outBlock[state]);
        bestPass = std::min(bestPass, m.m_outPass[state]);
        // Nothing beats the first let-pass word.
        return bestPass == 0 || (anyPass && bestPass != kNone);
    }

    // One UTF-16 unit; true once the search is settled.
    bool unit(char16_t u) {
        const quint16 sym = m.m_symbol[foldSecond(previous, u)];
        previous = u;
        // Most units of a text leave the search at its start: read from the start's own row, the step
        // does not wait for the one before.
        qint32 to = row == 0 ? m.m_start[sym] : m.m_next[size_t(row) + sym];
        if (to < 0 && ends(to)) return true;
        row = to;
        return false;
    }

    // A piece of the text; true once the search is settled.
    bool piece(QStringView text) {
        const char16_t* p = text.utf16();
        const char16_t* const end = p + text.size();
        const qint32* const start = m.m_start.data();
        const quint16* const symbol = m.m_symbol.data();
        while (p != end) {
            // At the start state, units that begin no word are passed over without a step that waits on
            // the one before: most of a text is. A low surrogate is read with its high one, in a step.
            if (row == 0) {
                const char16_t* const debut = p;
                while (p != end && start[symbol[*p]] == 0 && !QChar::isLowSurrogate(*p))
                    ++p;
                if (p != debut) previous = p[-1];
                if (p == end) break;
            }
            if (unit(*p++)) return true;
        }
        return false;
    }

    Found found() const { return {bestBlock == kNone ? -1 : bestBlock, bestPass == kNone ? -1 : bestPass}; }
};

WordMatcher::Found WordMatcher::find(QStringView text) const {
    return find({text});
}

WordMatcher::Found WordMatcher::find(std::initializer_list<QStringView> pieces, bool anyPass) const {
    return find(std::span<const QStringView>(pieces.begin(), pieces.size()), anyPass);
}

WordMatcher::Found WordMatcher::find(std::span<const QStringView> pieces, bool anyPass) const {
    Search search{*this, anyPass};
    for (const QStringView text : pieces)
        if (search.piece(text)) return search.found();
    return search.found();
}

WordMatcher::Found WordMatcher::findWithUtf8(std::span<const QStringView> pieces, QByteArrayView utf8,
                                             bool anyPass) const {
    Search search{*this, anyPass};
    for (const QStringView text : pieces)
        if (search.piece(text)) return search.found();
    // The bytes give the units QString::fromUtf8 would. A low surrogate comes only right after its high
    // one, which the same letter gives: the unit before is looked at there alone.
    const auto* p = reinterpret_cast<const uchar*>(utf8.data());
    const uchar* const end = p + utf8.size();
    const qint32* const startAscii = m_startAscii.data();
    const qint32* const next = m_next.data();
    const quint16* const symbol = m_symbol.data();
    while (p != end) {
        // At the start state, ASCII that begins no word is passed over: most of a text is.
        if (search.row == 0) {
            while (p != end && *p < 0x80 && startAscii[*p] == 0)
                ++p;
            if (p == end) break;
        }
        const uint b = *p;
        if (b < 0x80) {
            ++p;
            qint32 to = search.row == 0 ? startAscii[b] : next[size_t(search.row) + symbol[b]];
            if (to < 0 && search.ends(to)) return search.found();
            search.row = to;
            continue;
        }
        qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        char32_t c = b & (b >= 0xF0 ? 0x07 : b >= 0xE0 ? 0x0F : 0x1F);
        if (end - p < length) {
            // Cut short: not what a record keeps; read as a replacement character, and never past the end.
            length = end - p;
            c = QChar::ReplacementCharacter;
        } else {
            for (qsizetype k = 1; k < length; ++k)
                c = (c << 6) | (p[k] & 0x3F);
        }
        p += length;
        if (QChar::requiresSurrogates(c)) {
            if (search.unit(QChar::highSurrogate(c)) || search.unit(QChar::lowSurrogate(c)))
                return search.found();
        } else if (search.unit(char16_t(c))) {
            return search.found();
        }
    }
    return search.found();
}

} // namespace qm::filter
