#include "decode/MarkedSpans.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <optional>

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

qsizetype firstLineEnd(QStringView text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i)
        if (text[i] == u'\n' || text[i] == u'\r') return i;
    return -1;
}

// The first code point of a text, as a view of its one or two UTF-16 units.
QStringView firstCodePoint(QStringView s) {
    if (s.size() >= 2 && s[0].isHighSurrogate() && s[1].isLowSurrogate()) return s.first(2);
    return s.first(1);
}

// The first position z (not before lowest) from which the text up to p is a proper beginning of head:
// a change at p could complete it into a new head. -1 when there is none.
qsizetype headPrefixBefore(QStringView text, QStringView head, qsizetype p, qsizetype lowest) {
    const QStringView first = firstCodePoint(head);
    for (qsizetype z = std::max({qsizetype(0), lowest, p - head.size() + 1}); z < p; ++z) {
        if (text.sliced(z).startsWith(first, Qt::CaseInsensitive) &&
            text.sliced(z, p - z).compare(head.first(p - z), Qt::CaseInsensitive) == 0)
            return z;
    }
    return -1;
}

bool sameInner(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The passes made one after the other, each over the whole text: the plain form, taken where the quick one
// below does not apply.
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

// The same result without going over the whole text once per different span.
//
// Where spans cannot act on one another (no head inside another head's span, from the head to the end of
// its first tail, and no removal that could complete a head from the text before it), the passes come
// down to one walk through the text: each span is either the first with its inner text, and then the
// next pass takes it, or it went with the earlier pass that had its inner text. Where spans do act on one
// another, a pass is made over the whole text and the walk resumes after it.
//
// A pass replaces its span everywhere at once. The walk applies that to the spans it meets, so a pass
// only needs to reach the rest of the text where the walk stops next; until then it is kept pending,
// with the position from which it still has to be made (text that a later removal joins together was
// not there when the pass was made).
// Valid for start 0, a non-empty tail and a replacement that holds no head start.
class SpanRemover {
public:
    SpanRemover(const QString& head, const QString& tail, bool toEOL, const QString& repl)
        : m_head(head), m_tail(tail), m_toEOL(toEOL), m_repl(repl) {}

    QString run(const QString& text) {
        m_work = text;
        for (;;) {
            const Walk walk = walkThrough();
            if (walk.stopped) return m_done + pendingMadeHere();
            m_done += walk.out;
            for (const QString& inner : walk.passes)
                addPending(inner, m_at);
            if (!walk.passes.isEmpty()) m_last = walk.passes.last();
            if (walk.resumeAt < 0) return m_done;
            m_at += walk.resumeAt;
            const Pass pass = passHere();
            if (pass == Pass::Stopped) return m_done + pendingMadeHere();
            if (pass == Pass::NotHere && passEverywhere() == Pass::Stopped) return m_done + m_work;
        }
    }

private:
    enum class Pass { Made, Stopped, NotHere };
    struct Span {
        qsizetype start;
        qsizetype end;
        bool replaced; // false: its tail is not on its line
        bool pass;     // the first span with its inner text
    };
    struct Walk {
        QString out;             // the walked part with its spans replaced
        qsizetype resumeAt = -1; // where spans start to act on one another; -1: walked to the end
        QStringList passes;      // inner texts, in the order the passes take them
        bool stopped = false;    // the first span has the inner text of the last pass
    };
    struct Pending {
        QString inner;
        qsizetype from;  // position in m_work from which the pass is still to be made,
        qsizetype joins; // and after any text joined since (the joins counted when it was made)
    };

    QStringView rest() const { return QStringView(m_work).sliced(m_at); }

    void addPending(const QString& inner, qsizetype from) {
        m_pendingOf[inner.toCaseFolded()].append(qsizetype(m_pending.size()));
        m_pending.push_back({inner, from, m_joins});
    }

    // Text that a removal joins was not there for the passes made before: they start after it.
    void joined(qsizetype end) {
        while (!m_joinEnds.empty() && m_joinEnds.back().second <= end)
            m_joinEnds.pop_back();
        m_joinEnds.emplace_back(m_joins++, end);
    }

    qsizetype pendingFrom(const Pending& pass) const {
        // m_joinEnds: join numbers rising, ends falling; the first from pass.joins on ends furthest.
        const auto it =
            std::lower_bound(m_joinEnds.begin(), m_joinEnds.end(), std::pair(pass.joins, qsizetype(0)));
        return it == m_joinEnds.end() ? pass.from : std::max(pass.from, it->second);
    }

    // A span whose head stands at position at (in m_work) and has this folded inner text went with a
    // pass that is still pending.
    bool gone(const QString& key, qsizetype at) const {
        const auto it = m_pendingOf.constFind(key);
        if (it == m_pendingOf.cend()) return false;
        return std::any_of(it->cbegin(), it->cend(),
                           [&](qsizetype i) { return pendingFrom(m_pending[size_t(i)]) <= at; });
    }

    // The rest of the text once every pending pass has reached it.
    QString pendingMadeHere() {
        QString text = rest().toString();
        // Where each pass starts in text, kept up to date as the passes change it.
        std::vector<qsizetype> from(m_pending.size());
        QSet<qsizetype> lengths;
        for (size_t i = 0; i < m_pending.size(); ++i) {
            from[i] = std::max<qsizetype>(0, pendingFrom(m_pending[i]) - m_at);
            lengths.insert(m_pending[i].inner.size());
        }
        // A pass changes the text only where a span has its inner text: only those found are made.
        qsizetype made = -1;
        while (!m_pending.empty()) {
            const QStringView tv(text);
            qsizetype best = -1;
            qsizetype tailAt = -2;
            for (qsizetype p = IndexOfCI(tv, m_head, 0); p >= 0; p = IndexOfCI(tv, m_head, p + 1)) {
                const qsizetype v = p + m_head.size();
                if (tailAt == -2 || (tailAt >= 0 && tailAt < v)) tailAt = IndexOfCI(tv, m_tail, v);
                if (tailAt < 0) break;
                if (!lengths.contains(tailAt - v)) continue;
                const auto it = m_pendingOf.constFind(tv.sliced(v, tailAt - v).toString().toCaseFolded());
                if (it == m_pendingOf.cend()) continue;
                for (qsizetype i : *it) {
                    if (i > made && from[size_t(i)] <= p && (best < 0 || i < best)) best = i;
                }
            }
            if (best < 0) break;
            const QString span = m_head + m_pending[size_t(best)].inner + m_tail;
            const qsizetype start = from[size_t(best)];
            // Replace from start on, and move the later starts along with the text; a start inside a
            // replaced span goes to the end of its replacement.
            QString out = text.left(start);
            std::vector<std::pair<qsizetype, qsizetype>> moved; // old end of a replaced span, its new end
            qsizetype copied = start;
            for (qsizetype at = IndexOfCI(tv, span, start); at >= 0;
                 at = IndexOfCI(tv, span, at + span.size())) {
                out.append(tv.sliced(copied, at - copied));
                out.append(m_repl);
                copied = at + span.size();
                moved.emplace_back(copied, out.size());
            }
            out.append(tv.sliced(copied));
            for (qsizetype& f : from) {
                if (f <= start) continue;
                const auto next =
                    std::upper_bound(moved.begin(), moved.end(), std::pair(f, qsizetype(-1)),
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
                if (next != moved.end() && f > next->first - span.size()) {
                    f = next->second; // inside a replaced span
                    continue;
                }
                if (next == moved.begin()) continue;
                const auto& [oldEnd, newEnd] = *std::prev(next);
                f = newEnd + (f - oldEnd);
            }
            text = std::move(out);
            made = best;
        }
        m_pending.clear();
        m_pendingOf.clear();
        m_joinEnds.clear();
        return text;
    }

    Walk walkThrough() const {
        const QStringView tv = rest();
        const qsizetype h = m_head.size();
        Walk walk;
        std::vector<Span> spans;
        QSet<QString> seen; // this walk's passes, folded
        bool first = true;
        qsizetype resumeAt = -1;
        qsizetype p = IndexOfCI(tv, m_head, 0);
        while (p >= 0) {
            const qsizetype t = IndexOfCI(tv, m_tail, p + h);
            if (t < 0) break; // no later head has a tail either
            const qsizetype end = t + m_tail.size();
            const qsizetype next = IndexOfCI(tv, m_head, p + 1);
            if (next >= 0 && next < end) {
                resumeAt = p;
                break;
            }
            const QStringView inner = tv.sliced(p + h, t - p - h);
            const bool onItsLine = !m_toEOL || (!inner.contains(u'\n') && !inner.contains(u'\r'));
            if (onItsLine) {
                if (headPrefixBefore(tv, m_head, p, 0) >= 0) {
                    resumeAt = p;
                    break;
                }
                const QString key = inner.toString().toCaseFolded();
                const bool went = gone(key, m_at + p) || seen.contains(key);
                if (!went) {
                    if (first && m_last && sameInner(inner.toString(), *m_last)) {
                        walk.stopped = true;
                        return walk;
                    }
                    first = false;
                    seen.insert(key);
                    walk.passes.append(inner.toString());
                }
                spans.push_back({p, end, true, !went});
            } else {
                spans.push_back({p, end, false, false});
            }
            p = next;
        }

        if (resumeAt >= 0) {
            // Nothing walked may lie close enough to where the passes resume for a head to form across.
            for (;;) {
                if (!spans.empty() && spans.back().end > resumeAt - (h - 1)) {
                    resumeAt = spans.back().start;
                    if (spans.back().pass) walk.passes.removeLast();
                    spans.pop_back();
                    continue;
                }
                const qsizetype z =
                    headPrefixBefore(tv, m_head, resumeAt, spans.empty() ? 0 : spans.back().end);
                if (z < 0) break;
                resumeAt = z;
            }
        }
        const qsizetype stop = resumeAt >= 0 ? resumeAt : tv.size();
        walk.out.reserve(stop);
        qsizetype copied = 0;
        for (const Span& s : spans) {
            if (!s.replaced) continue;
            walk.out.append(tv.sliced(copied, s.start - copied));
            walk.out.append(m_repl);
            copied = s.end;
        }
        walk.out.append(tv.sliced(copied, stop - copied));
        walk.resumeAt = resumeAt;
        return walk;
    }

    // The common cases where spans act on one another: heads nested in the first span, all closed by its
    // tail, or a span whose removal joins the text before it to the text after it. When no pending pass
    // has an inner text in that span and none can reach it, the pass takes just that span; what its
    // removal joins is new, so no pass pending yet reaches it, and the walk goes over it again.
    Pass passHere() {
        const QStringView tv = rest();
        const qsizetype h = m_head.size();
        const qsizetype p = IndexOfCI(tv, m_head, 0);
        if (p < 0) return Pass::NotHere;
        const qsizetype t = IndexOfCI(tv, m_tail, p + h);
        if (t < 0) return Pass::NotHere;
        const qsizetype end = t + m_tail.size();
        const QString inner = tv.sliced(p + h, t - p - h).toString();
        if (m_toEOL && (inner.contains(u'\n') || inner.contains(u'\r'))) return Pass::NotHere;
        if (m_pendingOf.contains(inner.toCaseFolded())) return Pass::NotHere;
        for (qsizetype q = IndexOfCI(tv, m_head, p + 1); q >= 0 && q < end;
             q = IndexOfCI(tv, m_head, q + 1)) {
            if (q + h > t || m_pendingOf.contains(tv.sliced(q + h, t - q - h).toString().toCaseFolded()))
                return Pass::NotHere;
        }
        // Pending passes act on the text after the span: a head start in the characters around its end
        // could let them reach into it, or into what its removal joins.
        const QStringView first = firstCodePoint(m_head);
        const qsizetype from = std::max<qsizetype>(0, end - h + 1);
        if (tv.sliced(from, std::min(tv.size(), end + h - 1) - from).contains(first, Qt::CaseInsensitive))
            return Pass::NotHere;
        const QStringView before = QStringView(m_done).last(std::min(m_done.size(), h - 1));
        const bool nothingJoins = p == 0 && !before.contains(first, Qt::CaseInsensitive);
        if (!nothingJoins && p + m_repl.size() > end) return Pass::NotHere;
        if (m_last && sameInner(inner, *m_last)) return Pass::Stopped;
        const qsizetype after = m_at + end;
        if (nothingJoins) {
            m_done += m_repl;
            m_at = after;
        } else {
            // The text before the span and the replacement move up to where the span ended, in place;
            // pending passes start after them.
            QChar* d = m_work.data() + m_at;
            std::copy_backward(d, d + p, d + end - m_repl.size());
            std::copy(m_repl.cbegin(), m_repl.cend(), d + end - m_repl.size());
            m_at = after - p - m_repl.size();
            joined(after);
        }
        addPending(inner, after);
        m_last = inner;
        return Pass::Made;
    }

    // A pass made over the whole rest, once the pending passes have reached it.
    Pass passEverywhere() {
        m_work = pendingMadeHere();
        m_at = 0;
        QString next = EntreTetT(m_work, m_head, m_tail, m_toEOL, 0, false);
        if (m_last && sameInner(next, *m_last)) return Pass::Stopped;
        m_work = ReplaceAllCI(m_work, QString(m_head + next + m_tail), m_repl);
        m_last = std::move(next);
        return Pass::Made;
    }

    const QString& m_head;
    const QString& m_tail;
    bool m_toEOL;
    const QString& m_repl;

    QString m_done; // final: no span can start in it any more
    QString m_work; // the text ahead starts at m_at
    qsizetype m_at = 0;
    std::vector<Pending> m_pending;               // passes not yet made on the text ahead, in order
    QHash<QString, QList<qsizetype>> m_pendingOf; // folded inner text: its passes in m_pending
    std::vector<std::pair<qsizetype, qsizetype>> m_joinEnds; // joins: number, end (see pendingFrom)
    qsizetype m_joins = 0;
    std::optional<QString> m_last; // inner text of the last pass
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
    if (!tail.isEmpty() && start == 0 && !replMakesHeads)
        return SpanRemover(head, tail, toEOL, repl).run(text);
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
