#include "decode/MarkedSpans.h"

#include <QSet>
#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qm::decode {
namespace {

char16_t folded(QChar c) {
    return c.toCaseFolded().unicode();
}

// ASCII signs and digits have no other case, and no other character folds to them: a plain search for
// such a first character finds every candidate.
bool caseless(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x80 && !((u | 0x20) >= u'a' && (u | 0x20) <= u'z');
}

bool isLineEnd(char16_t u) {
    return u == u'\n' || u == u'\r';
}

qsizetype firstLineEnd(QStringView text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i)
        if (isLineEnd(text[i].unicode())) return i;
    return -1;
}

// The first code point of a text, as a view of its one or two UTF-16 units.
QStringView firstCodePoint(QStringView s) {
    if (s.size() >= 2 && s[0].isHighSurrogate() && s[1].isLowSurrogate()) return s.first(2);
    return s.first(1);
}

bool sameInner(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The folded form of a text as Qt's case-insensitive comparisons see it: a surrogate pair folds as one
// character, a lone surrogate stays. Folding keeps the length, so a position in the folded text is the
// same position in the text.
std::u16string foldedText(QStringView s) {
    std::u16string out(size_t(s.size()), u'\0');
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u < 0x80) {
            out[size_t(i)] = u >= u'A' && u <= u'Z' ? char16_t(u | 0x20) : u;
        } else if (QChar::isHighSurrogate(u) && i + 1 < s.size() &&
                   QChar::isLowSurrogate(s[i + 1].unicode())) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(u, s[i + 1].unicode()));
            if (QChar::requiresSurrogates(f)) {
                out[size_t(i)] = QChar::highSurrogate(f);
                out[size_t(i + 1)] = QChar::lowSurrogate(f);
            } else {
                out[size_t(i)] = u;
                out[size_t(i + 1)] = s[i + 1].unicode();
            }
            ++i;
        } else {
            out[size_t(i)] = folded(QChar(u));
        }
    }
    return out;
}

bool hasSurrogate(QStringView s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isSurrogate(); });
}

bool hasLineEnd(QStringView s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return isLineEnd(c.unicode()); });
}

// Every position where what occurs in text, overlapping ones included, letter case ignored.
std::vector<qsizetype> occurrences(const QString& text, const QString& what) {
    std::vector<qsizetype> found;
    for (qsizetype i = IndexOfCI(text, what, 0); i >= 0; i = IndexOfCI(text, what, i + 1))
        found.push_back(i);
    return found;
}

// The passes made one after the other, each over the whole text: the plain form, kept for the calls the
// quick one below does not cover.
QString byPasses(const QString& text, const QString& head, const QString& tail, bool toEOL, qsizetype start,
                 const QString& repl, qsizetype maxPasses) {
    QString current = text;
    QString found = EntreTetT(current, head, tail, toEOL, start, false);
    for (qsizetype pass = 1;; ++pass) {
        current = ReplaceAllCI(current, QString(head + found + tail), repl);
        QString next = EntreTetT(current, head, tail, toEOL, start, false);
        if (sameInner(next, found)) return current;
        if (maxPasses >= 0 && pass >= maxPasses) return current;
        found = std::move(next);
    }
}

// Polynomial hashes modulo 2^61 - 1, used to find equal inner texts; every match is checked character by
// character before it is replaced, so a collision costs time, never a wrong result.
constexpr quint64 kMod = (quint64(1) << 61) - 1;
constexpr quint64 kBase = 911'382'323;

quint64 mulMod(quint64 a, quint64 b) {
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    quint64 r = quint64(p & kMod) + quint64(p >> 61);
    r = (r & kMod) + (r >> 61);
    return r >= kMod ? r - kMod : r;
}

quint64 addMod(quint64 a, quint64 b) {
    const quint64 r = a + b;
    return r >= kMod ? r - kMod : r;
}

quint64 subMod(quint64 a, quint64 b) {
    return a >= b ? a - b : a + kMod - b;
}

// A set of slots with quick next and previous members: one bit per slot, and above that, level after
// level, one bit per word that is not empty.
class SlotSet {
public:
    explicit SlotSet(qsizetype n = 0) {
        qsizetype bits = std::max<qsizetype>(n, 1);
        do {
            const qsizetype words = (bits + 63) / 64;
            m_levels.emplace_back(size_t(words), 0);
            bits = words;
        } while (bits > 1);
    }

    void insert(qsizetype s) {
        for (auto& level : m_levels) {
            quint64& word = level[size_t(s >> 6)];
            const bool wasEmpty = word == 0;
            word |= quint64(1) << (s & 63);
            if (!wasEmpty) return;
            s >>= 6;
        }
    }

    void erase(qsizetype s) {
        for (auto& level : m_levels) {
            quint64& word = level[size_t(s >> 6)];
            word &= ~(quint64(1) << (s & 63));
            if (word != 0) return;
            s >>= 6;
        }
    }

    // The first member at or after s; -1 when there is none.
    qsizetype next(qsizetype s) const {
        size_t level = 0;
        for (;; ++level) {
            if (level == m_levels.size()) return -1;
            const auto& words = m_levels[level];
            const qsizetype w = s >> 6;
            if (w >= qsizetype(words.size())) return -1;
            const quint64 bits = words[size_t(w)] & (~quint64(0) << (s & 63));
            if (bits != 0) {
                s = (w << 6) + std::countr_zero(bits);
                break;
            }
            s = w + 1;
        }
        while (level > 0) {
            --level;
            s = (s << 6) + std::countr_zero(m_levels[level][size_t(s)]);
        }
        return s;
    }

    // The last member at or before s; -1 when there is none.
    qsizetype prev(qsizetype s) const {
        if (s < 0) return -1;
        size_t level = 0;
        for (;; ++level) {
            if (level == m_levels.size()) return -1;
            const auto& words = m_levels[level];
            qsizetype w = s >> 6;
            quint64 mask = ~quint64(0);
            if (w >= qsizetype(words.size()))
                w = qsizetype(words.size()) - 1;
            else if ((s & 63) != 63)
                mask = (quint64(1) << ((s & 63) + 1)) - 1;
            const quint64 bits = words[size_t(w)] & mask;
            if (bits != 0) {
                s = (w << 6) + 63 - std::countl_zero(bits);
                break;
            }
            if (w == 0) return -1;
            s = w - 1;
        }
        while (level > 0) {
            --level;
            s = (s << 6) + 63 - std::countl_zero(m_levels[level][size_t(s)]);
        }
        return s;
    }

private:
    std::vector<std::vector<quint64>> m_levels;
};

// The pass-after-pass removal, made without going over the whole text once per pass.
//
// The text is kept as one slot per character of the original text; a slot holds its character, nothing
// once removed, or the rest of a replacement put there (a replacement always starts where a head started,
// and heads start on original characters, since the replacement holds no head start). A tree over blocks
// of slots gives positions, hashes of any stretch and line-end counts in logarithmic time.
//
// Every occurrence of the head and of the tail is kept, in text order. The heads whose first tail is the
// same form a group; their inner texts end at that tail and each one holds the next. A pass with inner
// text f replaces exactly the heads whose inner text is f (H f T holds no tail before its own, so its tail
// is the first one after the head), taken from the left without overlap, as a replace-all does.
//
// To find those heads without looking at every group, groups are indexed by the inner texts of their heads,
// from the innermost one outwards, only as far as a pass has needed: a group sits ("is parked") at the
// inner text of its outermost indexed head. Two heads with the same inner text have groups that agree from
// the innermost head up to them, so a pass walks the inner texts of its own group from the innermost one
// and takes every group parked on the way one step further out; the heads indexed under f are then all
// the heads with inner text f. While a tail stays, its group only changes at its outer end (heads leave or
// join there), or loses all its heads, so what was indexed stays right.
//
// Each pass removes the first span, so the passes are at most as many as the heads, and a pass does work
// in proportion to what it removes and to the index steps it takes.
//
// Valid for a non-empty tail, start 0, a replacement without a head start, and no surrogate in the head,
// the tail or the replacement; with toEOL, no line end in the head or the tail.
class SpanPasses {
public:
    SpanPasses(const QString& text, const QString& head, const QString& tail, bool toEOL, const QString& repl)
        : m_text(text), m_repl(repl), m_headText(head), m_tailText(tail), m_head(foldedText(head)),
          m_tail(foldedText(tail)), m_replFolded(foldedText(repl)), m_h(head.size()), m_t(tail.size()),
          m_toEOL(toEOL), m_keyWidth(repl.size() + 1) {}

    QString run() {
        const std::vector<qsizetype> heads = occurrences(m_text, m_headText);
        if (heads.empty()) return m_text;
        const std::vector<qsizetype> tails = occurrences(m_text, m_tailText);
        if (tails.empty()) return m_text;
        if (std::optional<QString> out = apart(heads, tails)) return *out;

        m_fold = foldedText(m_text);
        m_hasSurrogates = hasSurrogate(m_text);
        build();
        for (qsizetype q : heads)
            m_heads.insert(q);
        indexInnermost(heads, tails);

        std::optional<qsizetype> p = frontier();
        std::u16string found = p ? innerOf(*p) : std::u16string();
        for (;;) {
            if (p) pass(*p, found);
            p = frontier();
            std::u16string next = p ? innerOf(*p) : std::u16string();
            if (next == found) break;
            found = std::move(next);
        }
        return output();
    }

private:
    enum class Kind : quint8 { Original, Replacement, Empty };
    static constexpr qsizetype kBlock = 16;
    struct TailInfo {
        int stamp = 0;        // changes whenever the group's indexing changes; parked entries carry it
        qsizetype outer = -1; // outermost indexed head, -1 when none
        qsizetype inner = -1; // innermost head when it was indexed
        int innerStamp = 0;
    };
    // An inner text of the index: the heads indexed under it and the groups parked there, as lists
    // threaded through m_entries.
    struct Node {
        int heads = -1;
        int parked = -1;
    };
    struct Entry {
        qint64 what; // a head's slot or a tail's key
        int stamp;   // the head's or the tail's stamp when it was entered
        int next;
    };

    // ---- the text ----

    void build() {
        const qsizetype n = m_text.size();
        m_kind.assign(size_t(n), Kind::Original);
        m_offset.assign(size_t(n), 0);
        m_headStamp.assign(size_t(n), 0);
        m_headNode.assign(size_t(n), -1);
        m_heads = SlotSet(n);
        const qsizetype blocks = std::max<qsizetype>(1, (n + kBlock - 1) / kBlock);
        m_leaves = 1;
        while (m_leaves < blocks)
            m_leaves *= 2;
        m_len.assign(size_t(2 * m_leaves), 0);
        m_hash.assign(size_t(2 * m_leaves), 0);
        m_power.assign(size_t(2 * m_leaves), 1);
        m_eols.assign(size_t(2 * m_leaves), 0);
        power(m_repl.size() + 1);

        const qsizetype r = m_repl.size();
        m_replPrefix.assign(size_t(r + 1), 0);
        for (qsizetype i = 0; i < r; ++i)
            m_replPrefix[size_t(i + 1)] =
                addMod(mulMod(m_replPrefix[size_t(i)], kBase), quint64(m_replFolded[size_t(i)]) + 1);
        m_replSuffixEols.assign(size_t(r + 1), 0);
        for (qsizetype i = r - 1; i >= 0; --i)
            m_replSuffixEols[size_t(i)] =
                m_replSuffixEols[size_t(i + 1)] + (isLineEnd(m_repl[i].unicode()) ? 1 : 0);

        for (qsizetype b = 0; b < blocks; ++b)
            setBlock(b);
        for (qsizetype v = m_leaves - 1; v >= 1; --v)
            pull(v);
    }

    // kBase^k, for k up to the replacement's length (the most one slot holds).
    quint64 power(qsizetype k) {
        while (qsizetype(m_powers.size()) <= k)
            m_powers.push_back(m_powers.empty() ? 1 : mulMod(m_powers.back(), kBase));
        return m_powers[size_t(k)];
    }

    qsizetype contentLength(qsizetype s) const {
        switch (m_kind[size_t(s)]) {
        case Kind::Original:
            return 1;
        case Kind::Replacement:
            return m_repl.size() - m_offset[size_t(s)];
        case Kind::Empty:
            break;
        }
        return 0;
    }

    // Hash of the first k characters of a slot's content.
    quint64 contentHash(qsizetype s, qsizetype k) {
        if (k == 0) return 0;
        if (m_kind[size_t(s)] == Kind::Original) return quint64(m_fold[size_t(s)]) + 1;
        const qsizetype o = m_offset[size_t(s)];
        return subMod(m_replPrefix[size_t(o + k)], mulMod(m_replPrefix[size_t(o)], power(k)));
    }

    int contentEols(qsizetype s, qsizetype k) const {
        if (k == 0) return 0;
        if (m_kind[size_t(s)] == Kind::Original) return isLineEnd(m_text[s].unicode()) ? 1 : 0;
        const qsizetype o = m_offset[size_t(s)];
        return m_replSuffixEols[size_t(o)] - m_replSuffixEols[size_t(o + k)];
    }

    qsizetype blockEnd(qsizetype b) const { return std::min(qsizetype(m_kind.size()), (b + 1) * kBlock); }

    void setBlock(qsizetype b) {
        qsizetype length = 0;
        quint64 hash = 0;
        quint64 pw = 1;
        int eols = 0;
        for (qsizetype s = b * kBlock; s < blockEnd(b); ++s) {
            const qsizetype k = contentLength(s);
            if (k == 0) continue;
            hash = addMod(mulMod(hash, power(k)), contentHash(s, k));
            pw = mulMod(pw, power(k));
            length += k;
            eols += contentEols(s, k);
        }
        const size_t v = size_t(m_leaves + b);
        m_len[v] = length;
        m_hash[v] = hash;
        m_power[v] = pw;
        m_eols[v] = eols;
    }

    void pull(qsizetype v) {
        const size_t l = size_t(2 * v), r = l + 1;
        m_len[size_t(v)] = m_len[l] + m_len[r];
        m_hash[size_t(v)] = addMod(mulMod(m_hash[l], m_power[r]), m_hash[r]);
        m_power[size_t(v)] = mulMod(m_power[l], m_power[r]);
        m_eols[size_t(v)] = m_eols[l] + m_eols[r];
    }

    // Recomputes the given slots (in increasing order) and everything above them.
    void update(const std::vector<qsizetype>& changed) {
        std::vector<qsizetype>& slots = m_scratchNodes;
        slots.clear();
        for (qsizetype s : changed)
            if (slots.empty() || slots.back() != m_leaves + s / kBlock)
                slots.push_back(m_leaves + s / kBlock);
        for (qsizetype v : slots)
            setBlock(v - m_leaves);
        while (!slots.empty() && slots.front() > 1) {
            size_t out = 0;
            for (qsizetype v : slots) {
                const qsizetype parent = v / 2;
                if (out == 0 || slots[out - 1] != parent) slots[out++] = parent;
            }
            slots.resize(out);
            for (qsizetype v : slots)
                pull(v);
        }
    }

    qsizetype size() const { return m_len[1]; }

    qsizetype positionOf(qsizetype slot) const {
        qsizetype p = 0;
        for (qsizetype v = m_leaves + slot / kBlock; v > 1; v /= 2)
            if (v & 1) p += m_len[size_t(v - 1)];
        for (qsizetype s = slot / kBlock * kBlock; s < slot; ++s)
            p += contentLength(s);
        return p;
    }

    // The slot holding position pos (pos < size()) and the offset of pos in its content.
    std::pair<qsizetype, qsizetype> locate(qsizetype pos) const {
        qsizetype v = 1;
        while (v < m_leaves) {
            const qsizetype left = m_len[size_t(2 * v)];
            if (pos < left) {
                v = 2 * v;
            } else {
                pos -= left;
                v = 2 * v + 1;
            }
        }
        for (qsizetype s = (v - m_leaves) * kBlock;; ++s) {
            const qsizetype k = contentLength(s);
            if (pos < k) return {s, pos};
            pos -= k;
        }
    }

    // The first slot whose content starts at or after pos: heads before pos are in the slots before it.
    qsizetype slotFrom(qsizetype pos) const {
        if (pos >= size()) return qsizetype(m_kind.size());
        const auto [s, offset] = locate(pos);
        return offset == 0 ? s : s + 1;
    }

    // Walks [a, b) in order: whole(node) may take a node lying wholly inside (true: taken, not entered);
    // part(slot, from, to) gets the part [from, to) of each other slot's content that lies in [a, b).
    template <class Whole, class Part>
    void walkRange(qsizetype a, qsizetype b, Whole&& whole, Part&& part) const {
        if (a >= b) return;
        std::pair<qsizetype, qsizetype> stack[128]; // node, position where it starts
        int top = 0;
        stack[top++] = {1, 0};
        while (top > 0) {
            const auto [v, start] = stack[--top];
            const qsizetype length = m_len[size_t(v)];
            if (length == 0 || start >= b || start + length <= a) continue;
            if (start >= a && start + length <= b && whole(v)) continue;
            if (v >= m_leaves) {
                qsizetype at = start;
                for (qsizetype s = (v - m_leaves) * kBlock; s < blockEnd(v - m_leaves) && at < b; ++s) {
                    const qsizetype k = contentLength(s);
                    if (k > 0 && at + k > a) part(s, std::max(a, at) - at, std::min(b, at + k) - at);
                    at += k;
                }
                continue;
            }
            stack[top++] = {2 * v + 1, start + m_len[size_t(2 * v)]};
            stack[top++] = {2 * v, start};
        }
    }

    // Calls f(slot, from, to) for the part [from, to) of each slot's content that lies in [a, b), in order.
    template <class F> void forRange(qsizetype a, qsizetype b, F&& f) const {
        walkRange(
            a, b, [](qsizetype) { return false; }, f);
    }

    // Hash of the text in [a, b).
    quint64 rangeHash(qsizetype a, qsizetype b) {
        quint64 acc = 0;
        walkRange(
            a, b,
            [&](qsizetype v) {
                acc = addMod(mulMod(acc, m_power[size_t(v)]), m_hash[size_t(v)]);
                return true;
            },
            [&](qsizetype s, qsizetype from, qsizetype to) {
                // Part of a slot's content: only a replacement's text has more than one character.
                const quint64 part =
                    subMod(contentHash(s, to), mulMod(contentHash(s, from), power(to - from)));
                acc = addMod(mulMod(acc, power(to - from)), part);
            });
        return acc;
    }

    int prefixEols(qsizetype pos) const {
        int acc = 0;
        qsizetype v = 1;
        while (v < m_leaves && pos > 0) {
            const size_t l = size_t(2 * v);
            if (pos >= m_len[l]) {
                acc += m_eols[l];
                pos -= m_len[l];
                v = 2 * v + 1;
            } else {
                v = 2 * v;
            }
        }
        for (qsizetype s = (v - m_leaves) * kBlock; pos > 0; ++s) {
            const qsizetype k = std::min(contentLength(s), pos);
            acc += contentEols(s, k);
            pos -= k;
        }
        return acc;
    }

    char16_t foldedAt(qsizetype s, qsizetype offset) const {
        if (m_kind[size_t(s)] == Kind::Original) return m_fold[size_t(s)];
        return m_replFolded[size_t(m_offset[size_t(s)] + offset)];
    }

    char16_t unitAt(qsizetype pos) const {
        const auto [s, offset] = locate(pos);
        if (m_kind[size_t(s)] == Kind::Original) return m_text[s].unicode();
        return m_repl[m_offset[size_t(s)] + offset].unicode();
    }

    std::u16string foldedRange(qsizetype from, qsizetype to) const {
        std::u16string out;
        out.reserve(size_t(std::max<qsizetype>(0, to - from)));
        forRange(from, to, [&](qsizetype s, qsizetype a, qsizetype b) {
            for (qsizetype i = a; i < b; ++i)
                out.push_back(foldedAt(s, i));
        });
        return out;
    }

    // Tails are keyed by slot and place in the slot's content, which orders them as the text does.
    qint64 keyAt(qsizetype pos) const {
        const auto [s, offset] = locate(pos);
        const qsizetype j = m_kind[size_t(s)] == Kind::Original ? 0 : m_offset[size_t(s)] + offset;
        return qint64(s) * m_keyWidth + j;
    }

    qsizetype tailPosition(qint64 key) const {
        const qsizetype s = qsizetype(key / m_keyWidth);
        const qsizetype j = qsizetype(key % m_keyWidth);
        return positionOf(s) + (m_kind[size_t(s)] == Kind::Original ? 0 : j - m_offset[size_t(s)]);
    }

    // The first tail starting at or after pos; m_tails.end() when there is none.
    std::map<qint64, TailInfo>::iterator firstTail(qsizetype pos) {
        if (pos >= size()) return m_tails.end();
        return m_tails.lower_bound(keyAt(pos));
    }

    bool inGroup(qsizetype head, qint64 key) {
        const auto it = firstTail(positionOf(head) + m_h);
        return it != m_tails.end() && it->first == key;
    }

    // ---- the index of inner texts ----

    int nodeFor(quint64 hash, qsizetype length) {
        if (2 * (m_nodes.size() + 1) > m_table.size()) {
            std::vector<std::pair<quint64, int>> old(std::max<size_t>(64, 4 * m_nodes.size()), {0, -1});
            old.swap(m_table);
            for (const auto& [key, id] : old)
                if (id >= 0) place(key, id);
        }
        const quint64 key = nodeKey(hash, length);
        const size_t mask = m_table.size() - 1;
        for (size_t i = tableSlot(key);; i = (i + 1) & mask) {
            if (m_table[i].second < 0) {
                m_table[i] = {key, int(m_nodes.size())};
                m_nodes.emplace_back();
                m_nodeLength.push_back(length);
                return m_table[i].second;
            }
            if (m_table[i].first == key && m_nodeLength[size_t(m_table[i].second)] == length)
                return m_table[i].second;
        }
    }

    static quint64 nodeKey(quint64 hash, qsizetype length) {
        return addMod(hash, mulMod(quint64(length) + 1, 0x9E3779B97F4A7C1 % kMod));
    }

    size_t tableSlot(quint64 key) const {
        return size_t(key * 0x9E3779B97F4A7C15ULL >> 20) & (m_table.size() - 1);
    }

    // The node of an inner text that some head has had; -1 when none has.
    int findNode(quint64 hash, qsizetype length) const {
        if (m_table.empty()) return -1;
        const quint64 key = nodeKey(hash, length);
        const size_t mask = m_table.size() - 1;
        for (size_t i = tableSlot(key);; i = (i + 1) & mask) {
            if (m_table[i].second < 0) return -1;
            if (m_table[i].first == key && m_nodeLength[size_t(m_table[i].second)] == length)
                return m_table[i].second;
        }
    }

    void place(quint64 key, int id) {
        const size_t mask = m_table.size() - 1;
        size_t i = tableSlot(key);
        while (m_table[i].second >= 0)
            i = (i + 1) & mask;
        m_table[i] = {key, id};
    }

    void enter(int& list, qint64 what, int stamp) {
        m_entries.push_back({what, stamp, list});
        list = int(m_entries.size()) - 1;
    }

    void forget(qsizetype head) {
        ++m_headStamp[size_t(head)];
        m_headNode[size_t(head)] = -1;
    }

    void enterHead(qsizetype head, int node) {
        ++m_headStamp[size_t(head)];
        m_headNode[size_t(head)] = node;
        enter(m_nodes[size_t(node)].heads, head, m_headStamp[size_t(head)]);
    }

    // Indexes a head under its inner text, which ends at tailPos.
    void index(qsizetype head, qsizetype tailPos) {
        const qsizetype from = positionOf(head) + m_h;
        enterHead(head, nodeFor(rangeHash(from, tailPos), tailPos - from));
    }

    // The indexed heads of a group are no longer right.
    void forgetIndexed(const TailInfo& info) {
        if (info.outer < 0) return;
        for (qsizetype s = m_heads.next(info.outer); s >= 0 && s <= info.inner; s = m_heads.next(s + 1))
            forget(s);
    }

    bool hasHeadOutside(qint64 key, qsizetype head) {
        const qsizetype before = m_heads.prev(head - 1);
        return before >= 0 && inGroup(before, key);
    }

    void park(qint64 key, TailInfo& info) {
        info.stamp = ++m_stamps;
        if (info.outer >= 0 && hasHeadOutside(key, info.outer))
            enter(m_nodes[size_t(m_headNode[size_t(info.outer)])].parked, key, info.stamp);
    }

    // Indexes one more head of the group, outwards.
    void stepOut(qint64 key, TailInfo& info) {
        const qsizetype tailPos = tailPosition(key);
        const qsizetype head = m_heads.prev(info.outer - 1);
        index(head, tailPos);
        info.outer = head;
        park(key, info);
    }

    // Brings the indexing of a tail's group up to date after a change at its outer end, or sets it up.
    void fixTail(qint64 key, TailInfo& info) {
        const qsizetype tailPos = tailPosition(key);
        qsizetype innermost = -1;
        if (tailPos - m_h >= 0) {
            const qsizetype last = m_heads.prev(slotFrom(tailPos - m_h + 1) - 1);
            if (last >= 0 && inGroup(last, key)) innermost = last;
        }
        if (innermost < 0) {
            forgetIndexed(info);
            info.outer = info.inner = -1;
            info.stamp = ++m_stamps;
            return;
        }
        if (info.inner == innermost && m_headStamp[size_t(innermost)] == info.innerStamp) {
            // Heads that left at the outer end are no longer indexed here.
            qsizetype s = m_heads.next(info.outer);
            while (s != innermost && !inGroup(s, key)) {
                forget(s);
                s = m_heads.next(s + 1);
            }
            info.outer = s;
        } else {
            forgetIndexed(info);
            index(innermost, tailPos);
            info.outer = info.inner = innermost;
            info.innerStamp = m_headStamp[size_t(innermost)];
        }
        park(key, info);
    }

    // The common case, in one walk: when no span holds another head and no removal can complete a head or
    // a tail across the place it joins, the passes take every span with its tail on its line (any span
    // without toEOL), each exactly once, and nothing else; the order does not matter. Empty when that
    // cannot be told from the text.
    std::optional<QString> apart(const std::vector<qsizetype>& heads, const std::vector<qsizetype>& tails) {
        const auto holds = [](const std::u16string& s, qsizetype upTo, char16_t c) {
            return std::find(s.begin(), s.begin() + upTo, c) != s.begin() + upTo;
        };
        // A head or tail across a join goes on after the character left of it: that character is then
        // one of a head or a tail that is not its last.
        const auto canGoOn = [&](char16_t c) {
            return holds(m_head, m_h - 1, c) || holds(m_tail, m_t - 1, c);
        };
        // A replacement with no character of a head or a tail cuts both joins; an empty one leaves the
        // character before the span, or the end of a span that stays.
        if (m_repl.isEmpty()) {
            if (canGoOn(m_tail.back())) return std::nullopt;
        } else if (std::any_of(m_replFolded.begin(), m_replFolded.end(),
                               [&](char16_t c) { return holds(m_head, m_h, c) || holds(m_tail, m_t, c); })) {
            return std::nullopt;
        }
        std::vector<std::pair<qsizetype, qsizetype>> spans;
        size_t t = 0;
        qsizetype lastEnd = -1; // end of the span before, taken or not
        for (qsizetype q : heads) {
            if (q < lastEnd) return std::nullopt; // a head inside a span
            while (t < tails.size() && tails[t] < q + m_h)
                ++t;
            if (t == tails.size()) break; // no tail after it, nor after any later head
            if (m_repl.isEmpty() && q > 0 && q != lastEnd && canGoOn(folded(m_text[q - 1])))
                return std::nullopt;
            const qsizetype end = tails[t] + m_t;
            const auto inner = QStringView(m_text).sliced(q + m_h, tails[t] - q - m_h);
            if (!m_toEOL || !hasLineEnd(inner)) spans.emplace_back(q, end);
            lastEnd = end;
        }
        QString out;
        out.reserve(m_text.size());
        qsizetype copied = 0;
        for (const auto& [from, to] : spans) {
            out.append(QStringView(m_text).sliced(copied, from - copied));
            out.append(m_repl);
            copied = to;
        }
        out.append(QStringView(m_text).sliced(copied));
        return out;
    }

    // Indexes the innermost head of every group of the original text, in one go.
    void indexInnermost(const std::vector<qsizetype>& heads, const std::vector<qsizetype>& tails) {
        size_t next = 0; // heads before it end no later than the current tail
        qsizetype previousTail = -1;
        for (qsizetype t : tails) {
            const qint64 key = qint64(t) * m_keyWidth;
            TailInfo& info = m_tails.emplace_hint(m_tails.end(), key, TailInfo{})->second;
            while (next < heads.size() && heads[next] + m_h <= t)
                ++next;
            // A head's first tail is this one when the tail before lies before the head's end.
            const auto inGroupHere = [&](size_t i) { return heads[i] + m_h > previousTail; };
            if (next > 0 && inGroupHere(next - 1)) {
                const qsizetype q = heads[next - 1];
                const qsizetype from = q + m_h;
                // The inner texts of different groups do not overlap: hashing each is linear in all.
                quint64 hash = 0;
                for (qsizetype i = from; i < t; ++i)
                    hash = addMod(mulMod(hash, kBase), quint64(m_fold[size_t(i)]) + 1);
                enterHead(q, nodeFor(hash, t - from));
                info.outer = info.inner = q;
                info.innerStamp = m_headStamp[size_t(q)];
                info.stamp = ++m_stamps;
                if (next > 1 && inGroupHere(next - 2))
                    enter(m_nodes[size_t(m_headNode[size_t(q)])].parked, key, info.stamp);
            }
            previousTail = t;
        }
    }

    // ---- the passes ----

    // The head whose inner text the next pass takes: the first one whose tail lies on its line (any one
    // with a tail without toEOL); none when the first head met has no tail.
    std::optional<qsizetype> frontier() {
        for (qsizetype s = m_heads.next(m_notOnItsLine + 1); s >= 0; s = m_heads.next(s + 1)) {
            const qsizetype from = positionOf(s) + m_h;
            const auto tail = firstTail(from);
            if (tail == m_tails.end()) return std::nullopt;
            if (!m_toEOL) return s;
            // A head whose tail is past its line end stays so: every later change is after that line end.
            if (prefixEols(tailPosition(tail->first)) - prefixEols(from) == 0) return s;
            m_notOnItsLine = s;
        }
        return std::nullopt;
    }

    std::u16string innerOf(qsizetype head) {
        const qsizetype from = positionOf(head) + m_h;
        return foldedRange(from, tailPosition(firstTail(from)->first));
    }

    void pass(qsizetype first, const std::u16string& inner) {
        const qint64 key = firstTail(positionOf(first) + m_h)->first;
        const TailInfo& info = m_tails[key];
        const qsizetype base = positionOf(first) + m_h;
        const qsizetype length = qsizetype(inner.size());

        // Hashes of the inner text's ends, from the right, as far as asked.
        qsizetype hashedFrom = length;
        quint64 hashed = 0;
        quint64 weight = 1; // kBase^(length - hashedFrom)
        const auto suffixHash = [&](qsizetype from) {
            for (; hashedFrom > from; --hashedFrom) {
                hashed = addMod(mulMod(quint64(inner[size_t(hashedFrom - 1)]) + 1, weight), hashed);
                weight = mulMod(weight, kBase);
            }
            return hashed;
        };

        // The inner texts of the first span's group, from the innermost head out to the first span. Groups
        // parked on the way are taken one step further out, so that those holding a head with this inner
        // text reach it. An inner text that no head has had yet ends the walk: no group can go past it.
        // The group itself is not indexed further: the pass removes it.
        int node = -1;
        for (qsizetype s = info.inner;; s = m_heads.prev(s - 1)) {
            if (s >= info.outer) {
                node = m_headNode[size_t(s)];
            } else {
                const qsizetype from = positionOf(s) + m_h - base;
                node = findNode(suffixHash(from), length - from);
            }
            if (node < 0 || s == first) break;
            int entry = std::exchange(m_nodes[size_t(node)].parked, -1);
            for (; entry >= 0; entry = m_entries[size_t(entry)].next) {
                const auto t = m_tails.find(m_entries[size_t(entry)].what);
                if (t != m_tails.end() && t->first != key &&
                    t->second.stamp == m_entries[size_t(entry)].stamp)
                    stepOut(t->first, t->second);
            }
        }

        // The heads with this inner text: the first span's and those indexed under it, without the entries
        // that went stale.
        std::vector<qsizetype> found{first};
        if (node >= 0) {
            int& list = m_nodes[size_t(node)].heads;
            int kept = -1;
            for (int entry = list; entry >= 0;) {
                const Entry e = m_entries[size_t(entry)];
                if (m_headStamp[size_t(e.what)] == e.stamp) {
                    found.push_back(qsizetype(e.what));
                    m_entries[size_t(entry)].next = kept;
                    kept = entry;
                }
                entry = e.next;
            }
            list = kept;
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());

        // Left to right without overlap, as a replace-all finds them.
        const qsizetype spanLength = m_h + qsizetype(inner.size()) + m_t;
        std::vector<qsizetype> taken;
        qsizetype end = 0;
        for (qsizetype head : found) {
            const qsizetype at = positionOf(head);
            if (at < end) continue;
            if (foldedRange(at + m_h, at + m_h + qsizetype(inner.size())) != inner) continue;
            taken.push_back(head);
            end = at + spanLength;
        }
        for (qsizetype head : taken)
            replace(head, spanLength);
    }

    void replace(qsizetype head, qsizetype spanLength) {
        const qsizetype x = positionOf(head);
        const qsizetype y = x + spanLength;
        const qsizetype r = m_repl.size();

        // Groups that gain or lose heads here; their indexing is brought up to date at the end.
        std::vector<qint64>& changedGroups = m_scratchGroups;
        changedGroups.clear();
        const auto groupOf = [&](qsizetype pos) {
            const auto it = firstTail(pos);
            if (it != m_tails.end()) changedGroups.push_back(it->first);
        };

        // Heads overlapping the span go. Those that start near its end may be the outer heads of a group
        // whose tail stays; the others had a tail that goes.
        const qsizetype goneFrom = slotFrom(std::max<qsizetype>(0, x - m_h + 1));
        const qsizetype goneTo = slotFrom(y);
        const qsizetype lateFrom = slotFrom(std::max<qsizetype>(0, y - m_t - m_h + 1));
        std::vector<qsizetype>& goneHeads = m_scratchHeads;
        goneHeads.clear();
        for (qsizetype s = m_heads.next(goneFrom); s >= 0 && s < goneTo; s = m_heads.next(s + 1)) {
            goneHeads.push_back(s);
            if (s >= lateFrom) groupOf(positionOf(s) + m_h);
        }
        // Tails overlapping the span go, and with them the indexing of their groups.
        for (auto it = firstTail(std::max<qsizetype>(0, x - m_t + 1));
             it != m_tails.end() && tailPosition(it->first) < y;) {
            forgetIndexed(it->second);
            it = m_tails.erase(it);
        }
        for (qsizetype gone : goneHeads) {
            forget(gone);
            m_heads.erase(gone);
        }

        // The span's characters go; the replacement takes the head's first slot.
        std::vector<qsizetype>& changed = m_scratchSlots;
        changed.assign(1, head);
        forRange(x + 1, y, [&](qsizetype s, qsizetype a, qsizetype b) {
            if (b - a == contentLength(s))
                m_kind[size_t(s)] = Kind::Empty;
            else
                m_offset[size_t(s)] += int(b - a); // only a replacement's text can be cut, from its start
            changed.push_back(s);
        });
        m_kind[size_t(head)] = r == 0 ? Kind::Empty : Kind::Replacement;
        m_offset[size_t(head)] = 0;
        update(changed);

        // A surrogate pair can be made or broken where the text joins.
        if (m_hasSurrogates) {
            for (qsizetype at : {x - 1, x, x + r - 1, x + r})
                refold(at);
        }

        // Heads and tails that the joins complete.
        std::vector<qsizetype>& newHeads = m_scratchHeads;
        newHeads.clear();
        {
            const qsizetype from = std::max<qsizetype>(0, x - m_h + 1);
            const std::u16string around = foldedRange(from, std::min(size(), x + m_h - 1));
            for (qsizetype at = from; at < x; ++at) {
                if (at - from + m_h <= qsizetype(around.size()) &&
                    around.compare(size_t(at - from), size_t(m_h), m_head) == 0) {
                    const qsizetype slot = locate(at).first;
                    m_heads.insert(slot);
                    forget(slot);
                    newHeads.push_back(at);
                }
            }
        }
        {
            const qsizetype from = std::max<qsizetype>(0, x - m_t + 1);
            const std::u16string around = foldedRange(from, std::min(size(), x + r + m_t - 1));
            for (qsizetype at = from; at < x + r; ++at) {
                if (at - from + m_t <= qsizetype(around.size()) &&
                    around.compare(size_t(at - from), size_t(m_t), m_tail) == 0) {
                    const qint64 key = keyAt(at);
                    m_tails.emplace(key, TailInfo{});
                    changedGroups.push_back(key);
                    // Heads before it may leave the group of the tail after it.
                    const auto after = m_tails.upper_bound(key);
                    if (after != m_tails.end()) changedGroups.push_back(after->first);
                }
            }
        }

        // The heads before the span now belong to the group of the first tail after it, or of a new tail;
        // a head that the join completes, to the first tail after it.
        for (qsizetype at : newHeads)
            groupOf(at + m_h);
        if (x + r < size()) groupOf(x + r);
        std::sort(changedGroups.begin(), changedGroups.end());
        changedGroups.erase(std::unique(changedGroups.begin(), changedGroups.end()), changedGroups.end());
        for (qint64 key : changedGroups) {
            const auto it = m_tails.find(key);
            if (it != m_tails.end()) fixTail(key, it->second);
        }
    }

    // Folds the unit at pos again, as one with its neighbour when they now make a surrogate pair.
    void refold(qsizetype pos) {
        if (pos < 0 || pos >= size()) return;
        const char16_t u = unitAt(pos);
        qsizetype high = -1;
        if (QChar::isHighSurrogate(u))
            high = pos;
        else if (QChar::isLowSurrogate(u) && pos > 0 && QChar::isHighSurrogate(unitAt(pos - 1)))
            high = pos - 1;
        std::vector<qsizetype> changed;
        const auto set = [&](qsizetype at, char16_t value) {
            const qsizetype s = locate(at).first;
            if (m_kind[size_t(s)] == Kind::Original && m_fold[size_t(s)] != value) {
                m_fold[size_t(s)] = value;
                changed.push_back(s);
            }
        };
        if (high >= 0 && high + 1 < size() && QChar::isLowSurrogate(unitAt(high + 1))) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(unitAt(high), unitAt(high + 1)));
            if (QChar::requiresSurrogates(f)) {
                set(high, QChar::highSurrogate(f));
                set(high + 1, QChar::lowSurrogate(f));
            }
        } else if (QChar::isSurrogate(u)) {
            set(pos, u);
        }
        std::sort(changed.begin(), changed.end());
        if (!changed.empty()) update(changed);
    }

    QString output() const {
        QString out;
        out.reserve(size());
        for (qsizetype s = 0; s < qsizetype(m_kind.size()); ++s) {
            switch (m_kind[size_t(s)]) {
            case Kind::Original:
                out.append(m_text[s]);
                break;
            case Kind::Replacement:
                out.append(QStringView(m_repl).sliced(m_offset[size_t(s)]));
                break;
            case Kind::Empty:
                break;
            }
        }
        return out;
    }

    const QString& m_text;
    const QString& m_repl;
    const QString& m_headText;
    const QString& m_tailText;
    const std::u16string m_head;
    const std::u16string m_tail;
    const std::u16string m_replFolded;
    const qsizetype m_h;
    const qsizetype m_t;
    const bool m_toEOL;
    const qint64 m_keyWidth;

    std::vector<Kind> m_kind;
    std::vector<int> m_offset; // where a replacement's content starts in it
    std::u16string m_fold;     // folded character of an original slot
    qsizetype m_leaves = 1;    // of the tree over blocks of kBlock slots
    std::vector<qsizetype> m_len;
    std::vector<quint64> m_hash;
    std::vector<quint64> m_power; // kBase^length of each node
    std::vector<int> m_eols;
    std::vector<quint64> m_powers;
    std::vector<quint64> m_replPrefix;
    std::vector<int> m_replSuffixEols;

    SlotSet m_heads; // slots where a head starts
    std::vector<int> m_headStamp;
    std::vector<int> m_headNode;
    std::map<qint64, TailInfo> m_tails;
    std::vector<std::pair<quint64, int>> m_table; // open addressing: key of an inner text, node
    std::vector<Node> m_nodes;
    std::vector<qsizetype> m_nodeLength;
    std::vector<Entry> m_entries;
    bool m_hasSurrogates = false;
    std::vector<qsizetype> m_scratchHeads, m_scratchSlots, m_scratchNodes; // reused to spare allocations
    std::vector<qint64> m_scratchGroups;
    int m_stamps = 0;              // tail stamps, never reused even where a tail key is
    qsizetype m_notOnItsLine = -1; // heads up to this slot never qualify again
};

} // namespace

qsizetype IndexOfCI(QStringView text, QStringView what, qsizetype from) {
    from = std::max<qsizetype>(from, 0);
    const qsizetype m = what.size();
    if (m == 0 || from > text.size() - m) return -1;
    const QChar first = what[0];
    if (!caseless(first)) return text.indexOf(what, from, Qt::CaseInsensitive);
    const QStringView rest = what.sliced(1);
    const qsizetype last = text.size() - m;
    for (qsizetype i = text.indexOf(first, from); i >= 0 && i <= last; i = text.indexOf(first, i + 1)) {
        if (text.sliced(i + 1, m - 1).compare(rest, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString ReplaceAllCI(const QString& text, QStringView what, QStringView with) {
    qsizetype at = IndexOfCI(text, what, 0);
    if (at < 0) return text;
    const QStringView tv(text);
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (at >= 0) {
        out.append(tv.sliced(from, at - from));
        out.append(with);
        from = at + what.size();
        at = IndexOfCI(tv, what, from);
    }
    out.append(tv.sliced(from));
    return out;
}

QString EntreTetT(const QString& text, const QString& head, const QString& tail, bool toEOL, qsizetype start,
                  bool atLineStart) {
    const QStringView tv(text);
    const qsizetype n = text.size();
    const qsizetype h = head.size();
    if (h == 0 || start > n) return QString();
    start = std::max<qsizetype>(start, 0);

    const auto qualifies = [&](qsizetype p) {
        return !atLineStart || p == 0 || tv[p - 1] == u'\r' || tv[p - 1] == u'\n';
    };
    const auto nextHead = [&](qsizetype from) {
        qsizetype p = IndexOfCI(tv, head, from);
        while (p >= 0 && !qualifies(p))
            p = IndexOfCI(tv, head, p + 1);
        return p;
    };

    // The first tail and the first line end at or after a head only move forward with the heads, so
    // each is searched again only once a head has passed it (-2: not searched yet, -1: none).
    qsizetype tailAt = -2;
    qsizetype eolAt = -2;
    qsizetype p = nextHead(start);
    while (p >= 0) {
        const qsizetype v = p + h;
        qsizetype limit = n;
        if (toEOL) {
            if (eolAt == -2 || (eolAt >= 0 && eolAt < v)) eolAt = firstLineEnd(tv, v);
            if (eolAt >= 0) limit = eolAt;
        }
        qsizetype t = limit;
        if (!tail.isEmpty()) {
            if (tailAt == -2 || (tailAt >= 0 && tailAt < v)) tailAt = IndexOfCI(tv, tail, v);
            if (tailAt < 0) return QString(); // no tail after this head, so none after a later one
            t = tailAt;
        }
        if (t <= limit) return text.mid(v, t - v);
        p = nextHead(limit + 1);
    }
    return QString();
}

QString RemplTaT(const QString& text, const QString& head, const QString& tail, bool toEOL, qsizetype start,
                 const QString& repl) {
    if (head.isEmpty()) return text;
    start = std::max<qsizetype>(start, 0);
    // A replacement that holds the start of a head can build new heads pass after pass; such a call is
    // held to as many passes as the text has characters, which is more than any ending run needs.
    const bool replMakesHeads = QStringView(repl).contains(firstCodePoint(head), Qt::CaseInsensitive);
    const bool quick = !tail.isEmpty() && start == 0 && !replMakesHeads && !hasSurrogate(head) &&
                       !hasSurrogate(tail) && !hasSurrogate(repl) &&
                       (!toEOL || (!hasLineEnd(head) && !hasLineEnd(tail)));
    if (quick) return SpanPasses(text, head, tail, toEOL, repl).run();
    return byPasses(text, head, tail, toEOL, start, repl, replMakesHeads ? text.size() + 2 : -1);
}

bool YaCaractAccent(const QString& text) {
    static const QSet<char16_t> signs = [] {
        const QString list = QStringLiteral(u"àáâäãåéèêëîïíìôöõóòùúûüÿ"
                                            u"ÀÁÂÄÃÅÉÈÊËÎÏÍÌÔÖÒÓÕÙÚÛÜŸ"
                                            u"ÇçÑñÆæŒœ"
                                            u"§£°÷±≠≥≤"
                                            u"\u00A0\u2026\u20AC");
        QSet<char16_t> set;
        for (QChar c : list)
            set.insert(folded(c));
        return set;
    }();
    return std::any_of(text.begin(), text.end(), [](QChar c) { return signs.contains(folded(c)); });
}

} // namespace qm::decode
