#include "decode/Translator.h"

#include "platform/Dialogs.h"
#include "platform/Fond.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <vector>

namespace qm::decode {
namespace {

const QString kEol = QStringLiteral("\n");

// Asked between short steps by work done ahead of need: true when it must give up (none: never).
using Abandon = bool (*)();
bool abandonne(Abandon abandon) {
    return abandon != nullptr && abandon();
}

char16_t fold(char16_t c) {
    // Codes are ASCII: most units looked at are, and their folding is a lower case.
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? char16_t(c | 0x20) : c;
    return static_cast<char16_t>(QChar::toCaseFolded(char32_t(c)));
}

// Codes to look up, one UTF-16 unit per level. Each code ends in the list of steps (in step order) that
// search for it.
class Trie {
public:
    Trie() : m_nodes(1) {}

    void add(QStringView key, int step) {
        int node = 0;
        for (QChar c : key) {
            int next = child(node, c.unicode());
            if (next < 0) {
                next = int(m_nodes.size());
                m_nodes.emplace_back();
                auto& links = m_nodes[node].next;
                const auto at = std::lower_bound(links.begin(), links.end(), std::pair(c.unicode(), 0));
                links.insert(at, {c.unicode(), next});
            }
            node = next;
        }
        m_nodes[node].steps.push_back(step);
    }

    // Calls f(steps, length) for every code that starts at pos in s, shortest first.
    template <class F> void walk(QStringView s, qsizetype pos, bool foldText, F&& f) const {
        walkUnits([&, i = pos]() mutable { return i < s.size() ? int(s[i++].unicode()) : -1; }, foldText, f);
    }

    // The same over the units that nextUnit gives one after the other, -1 after the last.
    template <class NextUnit, class F> void walkUnits(NextUnit&& nextUnit, bool foldText, F&& f) const {
        int node = 0;
        for (qsizetype length = 1;; ++length) {
            const int u = nextUnit();
            if (u < 0) return;
            node = child(node, foldText ? fold(char16_t(u)) : char16_t(u));
            if (node < 0) return;
            if (!m_nodes[node].steps.empty()) f(m_nodes[node].steps, length);
        }
    }

    bool empty() const { return m_nodes.size() == 1; }

    // Once every code is in: nodes of many links (after "&", after "=") get a table of their ASCII
    // links, looked up at once; they are passed through at every code of a text.
    void seal() {
        for (Node& node : m_nodes) {
            if (node.next.size() <= 8) continue;
            node.direct = int(m_direct.size());
            m_direct.emplace_back();
            m_direct.back().fill(-1);
            for (const auto& [unit, next] : node.next)
                if (unit < 128) m_direct.back()[unit] = next;
        }
    }

private:
    int child(int node, char16_t u) const {
        const Node& n = m_nodes[node];
        if (n.direct >= 0 && u < 128) return m_direct[size_t(n.direct)][u];
        const auto& links = n.next;
        // Most nodes have a few links: looked at in turn, they cost less than a binary search.
        if (links.size() <= 8) {
            for (const auto& [unit, next] : links) {
                if (unit >= u) return unit == u ? next : -1;
            }
            return -1;
        }
        const auto at = std::lower_bound(links.begin(), links.end(), std::pair(u, 0));
        return at != links.end() && at->first == u ? at->second : -1;
    }

    struct Node {
        std::vector<std::pair<char16_t, int>> next;
        std::vector<int> steps;
        int direct = -1; // its table in m_direct, if any
    };
    std::vector<Node> m_nodes;
    std::vector<std::array<int, 128>> m_direct;
};

// One mode of the translator compiled for one table: its replace-all steps in order, and lookups that
// find which steps can act at a position without scanning the text once per step.
class Engine {
public:
    explicit Engine(bool encode) : m_encode(encode), m_class(0x10000, 0) {}

    void addStep(const QString& search, const QString& repl, bool ignoreCase) {
        const int id = int(m_steps.size());
        Step step{ignoreCase ? foldedText(search) : search, repl, ignoreCase};
        (ignoreCase ? m_folded : m_exact).add(step.search, id);
        m_maxLen = std::max(m_maxLen, search.size());
        m_steps.push_back(std::move(step));
    }

    // Marks the characters that can be part of a code, or begin one. False when given up part way: the
    // engine is then unusable.
    bool finish(Abandon abandon) {
        if (abandonne(abandon)) return false;
        m_exact.seal();
        m_folded.seal();
        // A replacement completes only codes of later steps, which may be shorter than the longest.
        m_maxLaterLen.assign(m_steps.size(), 0);
        for (size_t id = m_steps.size(); id-- > 1;)
            m_maxLaterLen[id - 1] = std::max(m_maxLaterLen[id], m_steps[id].search.size());
        if (abandonne(abandon)) return false;
        std::vector<uint8_t> foldedMarks(0x10000, 0);
        for (const Step& step : m_steps) {
            auto& marks = step.ignoreCase ? foldedMarks : m_class;
            for (QChar c : step.search)
                marks[c.unicode()] |= kPart;
            marks[step.search[0].unicode()] |= kStart;
        }
        // How many units fold to each unit: a code whose first unit is the only one that folds to it is
        // looked for by that unit alone.
        std::vector<uint8_t> folders(0x10000, 0);
        if (!m_folded.empty()) {
            for (int c = 0; c < 0x10000; ++c) {
                if (c % 0x1000 == 0 && abandonne(abandon)) return false;
                const char16_t f = fold(char16_t(c));
                m_class[c] |= foldedMarks[f];
                if (folders[f] < 2) ++folders[f];
            }
        }
        for (Step& step : m_steps) {
            const char16_t first = step.search[0].unicode();
            step.lead = !step.ignoreCase || (folders[first] == 1 && fold(first) == first);
            step.inert =
                !step.repl.isEmpty() && std::none_of(step.repl.cbegin(), step.repl.cend(),
                                                     [&](QChar c) { return m_class[c.unicode()] & kPart; });
        }
        for (size_t id = 0; id < m_steps.size(); ++id) {
            if (abandonne(abandon)) return false;
            const QString& repl = m_steps[id].repl;
            bool alone = true;
            for (qsizetype k = 0; k < repl.size(); ++k) {
                codesAt(repl, k, [&](const std::vector<int>& ids, qsizetype) {
                    for (int later : ids)
                        if (later > int(id)) alone = false;
                });
            }
            m_steps[id].alone = alone;
        }
        m_shrinking = std::all_of(m_steps.cbegin(), m_steps.cend(),
                                  [](const Step& step) { return step.repl.size() <= step.search.size(); });
        return true;
    }

    QString apply(QString text) const { return m_encode ? encode(text) : decode(std::move(text)); }

private:
    static constexpr uint8_t kPart = 1;
    static constexpr uint8_t kStart = 2;

    // A code found in a run: its step, its place, its first character.
    struct Candidate {
        int step;
        int place;
        int at;
        bool operator>(const Candidate& o) const { return step != o.step ? step > o.step : place > o.place; }
    };

    // What decodeRunAtCodes works in, kept from one run to the next of a text: a text of many short runs
    // would otherwise ask for it anew each time.
    struct RunSpace {
        std::vector<char16_t> unit;
        std::vector<int> next, prev, place;
        std::vector<char> alive;
        std::vector<Candidate> candidates;
        std::vector<int> freed;
    };

    struct Step {
        QString search; // folded when ignoreCase
        QString repl;
        bool ignoreCase;
        bool inert = false; // its replacement holds no character of any code
        bool lead = false;  // its first unit stands in the text as it is written here
        bool alone = false; // its replacement, alone, holds no code of a later step
    };

    static QString foldedText(const QString& s) {
        QString out = s;
        for (QChar& c : out)
            c = QChar(fold(c.unicode()));
        return out;
    }

    template <class F> void codesAt(QStringView s, qsizetype pos, F&& f) const {
        m_exact.walk(s, pos, false, f);
        m_folded.walk(s, pos, true, f);
    }

    qsizetype find(QStringView s, const Step& step, qsizetype from) const {
        if (!step.ignoreCase) return s.indexOf(step.search, from);
        const QStringView pattern(step.search);
        for (qsizetype i = from; i + pattern.size() <= s.size(); ++i) {
            if (step.lead) {
                i = s.indexOf(pattern[0], i);
                if (i < 0 || i + pattern.size() > s.size()) return -1;
            }
            qsizetype j = 0;
            while (j < pattern.size() && fold(s[i + j].unicode()) == pattern[j].unicode())
                ++j;
            if (j == pattern.size()) return i;
        }
        return -1;
    }

    // Decoding: the result of one replace-all per step, in step order. A code can only use characters
    // that some code holds, so a character outside them is never replaced nor part of a match: the text
    // falls into runs between such characters, and each run is decoded alone, from the codes found in it
    // (see decodeRunAtCodes).
    QString decode(QString text) const {
        const qsizetype n = text.size();
        const QStringView tv(text);
        QString out;
        bool changed = false;
        qsizetype copied = 0;
        // When no code is replaced by something longer, the result never outgrows what has been read of
        // the text: a text nobody else holds is rewritten where it stands, a long header is not held twice.
        const bool surPlace = m_shrinking && text.isDetached();
        QChar* ecrit = nullptr; // the text's own units, once something is written there
        qsizetype fin = 0;      // the result's length so far, in place
        const auto ajouter = [&](QStringView piece) {
            if (!surPlace) {
                out.append(piece);
                return;
            }
            if (!ecrit) ecrit = text.data(); // held by nobody else: the same units tv reads
            std::memmove(ecrit + fin, piece.data(), size_t(piece.size()) * sizeof(QChar));
            fin += piece.size();
        };
        qsizetype done = 0;
        RunSpace space;         // reused from run to run
        std::vector<int> steps; // each step met in the run, once
        std::vector<char> met;  // only once a code may be there: short texts mostly hold none
        struct Code {
            qsizetype at;
            qsizetype length;
            int step;
        };
        std::vector<Code> codes;
        for (qsizetype i = 0; i < n;) {
            if (!(m_class[tv[i].unicode()] & kStart)) {
                ++i;
                continue;
            }
            if (met.empty()) met.assign(m_steps.size(), 0);
            qsizetype a = i;
            while (a > done && (m_class[tv[a - 1].unicode()] & kPart))
                --a;
            qsizetype b = i + 1;
            while (b < n && (m_class[tv[b].unicode()] & kPart))
                ++b;
            // Codes that do not overlap, each replaced by characters that belong to no code, cannot act
            // on one another: whatever the order, each is replaced once, by its first step. The run is
            // then decoded in one go; otherwise code by code in step order.
            for (int id : steps)
                met[size_t(id)] = 0;
            steps.clear();
            codes.clear();
            bool apart = true;
            qsizetype codesEnd = a;
            int found = 0; // codes, whatever their start
            Code first{a, 0, -1};
            for (qsizetype p = i; p < b; ++p) {
                if (!(m_class[tv[p].unicode()] & kStart)) continue;
                Code code{p, 0, -1};
                codesAt(tv.first(b), p, [&](const std::vector<int>& ids, qsizetype length) {
                    for (int id : ids) {
                        if (met[size_t(id)]) continue;
                        met[size_t(id)] = 1;
                        steps.push_back(id);
                    }
                    if (code.length != 0) apart = false;
                    code.length = length;
                    code.step = ids.front();
                    ++found;
                });
                if (code.length == 0) continue;
                if (found == 1) first = code;
                if (p < codesEnd || !m_steps[size_t(code.step)].inert) apart = false;
                codesEnd = p + code.length;
                // Once they touch, the run is decoded as a whole and the list is not needed.
                if (apart) codes.push_back(code);
            }
            // A run that is one code and nothing else ("&amp;") becomes its replacement, unless that
            // holds a code of a later step.
            if (!apart && found == 1 && first.at == a && first.length == b - a &&
                m_steps[size_t(first.step)].alone) {
                apart = true;
                codes.assign(1, first);
            }
            if (!steps.empty()) {
                if (apart) {
                    if (!changed && !surPlace) out.reserve(n);
                    for (const Code& code : codes) {
                        ajouter(tv.sliced(copied, code.at - copied));
                        ajouter(m_steps[size_t(code.step)].repl);
                        copied = code.at + code.length;
                    }
                } else {
                    const QStringView run = tv.sliced(a, b - a);
                    // A text without blanks is one run: it is decoded where it stands when it is not
                    // shared, and the decoding is the result.
                    const bool entier = !changed && a == 0 && b == n;
                    QString decoded = m_shrinking && !fewPasses(run, steps)
                                          ? decodeRunAtCodes(run, space)
                                          : decodeRun(run, steps, entier ? &text : nullptr);
                    if (entier) return decoded;
                    if (!changed && !surPlace) out.reserve(n);
                    ajouter(tv.sliced(copied, a - copied));
                    ajouter(decoded);
                    copied = b;
                }
                changed = true;
            }
            done = i = b;
        }
        if (!changed) return text;
        ajouter(tv.sliced(copied));
        if (!surPlace) return out;
        text.truncate(fin);
        return text;
    }

    // Whether a long run is better decoded step after step (decodeRun) than code by code: its bookkeeping
    // costs some thirty bytes a character, and a run without blanks may be a whole header. Step after
    // step goes over the run once per step it meets: the steps of the codes in it, and at most every
    // step after the first replacement that can complete a code with its neighbours.
    bool fewPasses(QStringView run, const std::vector<int>& present) const {
        constexpr qsizetype kLongRun = 4096;
        constexpr size_t kMaxPasses = 32;
        if (run.size() < kLongRun) return false;
        std::vector<char> seen(m_steps.size(), 0);
        size_t passes = 0;
        size_t firstActive = m_steps.size();
        for (int id : present) {
            if (seen[size_t(id)]) continue;
            seen[size_t(id)] = 1;
            ++passes;
            if (!m_steps[size_t(id)].inert) firstActive = std::min(firstActive, size_t(id));
        }
        if (firstActive < m_steps.size()) passes += m_steps.size() - firstActive - 1;
        return passes <= kMaxPasses;
    }

    // A run decoded by replacing codes where they stand rather than going over the run once per step.
    // The run is a list of characters; each code found is a candidate (its step, its place, its first
    // character), taken in step order and, within a step, in text order, as the replace-alls would meet
    // it. A candidate is checked against the list as it is when its step comes, so the codes an earlier
    // replacement took apart are passed over; a replacement is looked at from the longest code's length
    // before it, and the codes of later steps it completes become candidates. A replacement no longer
    // than its code keeps the places of the characters it replaces, so text order stays known.
    QString decodeRunAtCodes(QStringView run, RunSpace& space) const {
        const int n = int(run.size());
        // Characters: those of the run, then those replacements put in; n marks the end.
        auto& unit = space.unit;
        auto& next = space.next;
        auto& prev = space.prev;
        auto& place = space.place;
        auto& alive = space.alive;
        unit.assign(size_t(n + 1), 0);
        for (int i = 0; i < n; ++i)
            unit[size_t(i)] = run[i].unicode();
        next.resize(size_t(n + 1));
        prev.resize(size_t(n + 1));
        place.resize(size_t(n + 1));
        alive.assign(size_t(n + 1), 1);
        for (int i = 0; i <= n; ++i) {
            next[size_t(i)] = i + 1;
            prev[size_t(i)] = i - 1;
            place[size_t(i)] = i;
        }
        int first = 0;

        // A heap, smallest first, over the space's vector.
        auto& heap = space.candidates;
        heap.clear();
        const auto push = [&](const Candidate& c) {
            heap.push_back(c);
            std::push_heap(heap.begin(), heap.end(), std::greater<Candidate>());
        };
        // Codes starting at a character, for steps after the one given.
        const auto findCodes = [&](int at, int after) {
            if (!(m_class[unit[size_t(at)]] & kStart)) return;
            const auto collect = [&](const std::vector<int>& ids, qsizetype) {
                for (int id : ids)
                    if (id > after) push({id, place[size_t(at)], at});
            };
            for (const Trie* trie : {&m_exact, &m_folded}) {
                int cur = at;
                trie->walkUnits(
                    [&] {
                        if (cur == n) return -1;
                        const int u = unit[size_t(cur)];
                        cur = next[size_t(cur)];
                        return u;
                    },
                    trie == &m_folded, collect);
            }
        };
        for (int i = 0; i < n; ++i)
            findCodes(i, -1);

        auto& freed = space.freed;
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<Candidate>());
            const Candidate c = heap.back();
            heap.pop_back();
            if (!alive[size_t(c.at)]) continue;
            const Step& step = m_steps[size_t(c.step)];
            int end = c.at;
            bool found = true;
            for (QChar want : step.search) {
                const char16_t u = end == n ? 0 : unit[size_t(end)];
                if (end == n || (step.ignoreCase ? fold(u) : u) != want.unicode()) {
                    found = false;
                    break;
                }
                end = next[size_t(end)];
            }
            if (!found) continue;

            freed.clear();
            for (int i = c.at; i != end; i = next[size_t(i)]) {
                alive[size_t(i)] = 0;
                freed.push_back(place[size_t(i)]);
            }
            int left = prev[size_t(c.at)];
            int firstNew = end;
            for (qsizetype k = 0; k < step.repl.size(); ++k) {
                const int id = int(unit.size());
                unit.push_back(step.repl[k].unicode());
                next.push_back(end);
                prev.push_back(left);
                place.push_back(freed[size_t(k)]);
                alive.push_back(1);
                (left >= 0 ? next[size_t(left)] : first) = id;
                left = id;
                if (k == 0) firstNew = id;
            }
            (left >= 0 ? next[size_t(left)] : first) = end;
            prev[size_t(end)] = left;

            // Codes that the replacement completes start in it or at most a code's length before it.
            int from = firstNew;
            for (qsizetype back = 1; back < m_maxLaterLen[size_t(c.step)] && prev[size_t(from)] >= 0; ++back)
                from = prev[size_t(from)];
            for (int at = from; at != end; at = next[size_t(at)])
                findCodes(at, c.step);
        }

        QString out;
        out.reserve(n);
        for (int i = first; i != n; i = next[size_t(i)])
            out.append(QChar(unit[size_t(i)]));
        return out;
    }

    // The same, step after step over the whole run: for tables where a replacement can be longer than
    // its code.
    QString decodeRun(QStringView run, const std::vector<int>& present, QString* entier = nullptr) const {
        // A long run meets the same few steps thousands of times.
        std::vector<int> distinct = present;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        std::priority_queue<int, std::vector<int>, std::greater<int>> queue(std::greater<int>(),
                                                                            std::move(distinct));
        QString s = entier ? std::move(*entier) : run.toString();
        std::vector<std::pair<qsizetype, qsizetype>> inserted; // position and length in the new text
        // A step waits in the queue once: a long run completes the same codes thousands of times.
        std::vector<char> queued(m_steps.size(), 0);
        for (int id : present)
            queued[size_t(id)] = 1;
        int last = -1;
        while (!queue.empty()) {
            const int id = queue.top();
            queue.pop();
            if (id <= last) continue;
            last = id;
            const Step& step = m_steps[size_t(id)];
            qsizetype at = find(s, step, 0);
            if (at < 0) continue; // an earlier step took it away
            inserted.clear();
            if (step.repl.size() <= step.search.size()) {
                // The text only shrinks: it is rewritten where it stands, the run may be a whole header.
                QChar* d = s.data();
                qsizetype to = at;
                qsizetype from = at;
                while (at >= 0) {
                    if (to != from) std::copy(d + from, d + at, d + to);
                    to += at - from;
                    // A replacement that holds no character of any code completes none.
                    if (!step.inert) inserted.emplace_back(to, step.repl.size());
                    std::copy(step.repl.cbegin(), step.repl.cend(), d + to);
                    to += step.repl.size();
                    from = at + step.search.size();
                    at = find(s, step, from);
                }
                if (to != from) std::copy(d + from, d + s.size(), d + to);
                s.truncate(to + (s.size() - from));
            } else {
                QString t;
                t.reserve(s.size());
                qsizetype from = 0;
                while (at >= 0) {
                    t.append(QStringView(s).sliced(from, at - from));
                    if (!step.inert) inserted.emplace_back(t.size(), step.repl.size());
                    t.append(step.repl);
                    from = at + step.search.size();
                    at = find(s, step, from);
                }
                t.append(QStringView(s).sliced(from));
                s = std::move(t);
            }
            // Codes that a replacement completes with its neighbours hold at least one of its characters,
            // or straddle the joint when it is empty.
            for (const auto& [x, length] : inserted) {
                const qsizetype lo = std::max<qsizetype>(0, x - m_maxLaterLen[size_t(id)] + 1);
                const qsizetype hi = std::min(s.size(), x + length);
                for (qsizetype p = lo; p < hi; ++p) {
                    if (!(m_class[s[p].unicode()] & kStart)) continue;
                    codesAt(s, p, [&](const std::vector<int>& ids, qsizetype) {
                        for (int later : ids) {
                            if (later <= id || queued[size_t(later)]) continue;
                            queued[size_t(later)] = 1;
                            queue.push(later);
                        }
                    });
                }
            }
        }
        return s;
    }

    // Encoding: each character replaced once, by the code of the first step that searches for it.
    QString encode(const QString& text) const {
        const qsizetype n = text.size();
        const QStringView tv(text);
        QString out;
        bool changed = false;
        qsizetype copied = 0;
        for (qsizetype i = 0; i < n;) {
            int best = -1;
            qsizetype bestLength = 0;
            if (m_class[tv[i].unicode()] & kStart) {
                m_exact.walk(tv, i, false, [&](const std::vector<int>& ids, qsizetype length) {
                    if (best < 0 || ids.front() < best) {
                        best = ids.front();
                        bestLength = length;
                    }
                });
            }
            if (best < 0) {
                ++i;
                continue;
            }
            if (!changed) out.reserve(n + n / 2);
            out.append(tv.sliced(copied, i - copied));
            out.append(m_steps[size_t(best)].repl);
            i += bestLength;
            copied = i;
            changed = true;
        }
        if (!changed) return text;
        out.append(tv.sliced(copied));
        return out;
    }

    bool m_encode;
    std::vector<Step> m_steps;
    Trie m_exact;
    Trie m_folded;
    std::vector<uint8_t> m_class; // kPart / kStart per UTF-16 unit
    qsizetype m_maxLen = 0;
    std::vector<qsizetype> m_maxLaterLen; // per step, the longest code of the steps after it
    bool m_shrinking = true;              // no replacement longer than its code
};

// Null when given up.
std::shared_ptr<const Engine> buildEngine(const CodeTable& table, int mode, Abandon abandon) {
    auto engine = std::make_shared<Engine>(mode == kCarVersQp || mode == kCarVersHtml);
    const qsizetype last = table.rowCount() - 1;
    if (mode == kCarVersQp || mode == kCarVersHtml) {
        for (qsizetype r = 0; r <= last - 3; ++r) {
            if (abandonne(abandon)) return nullptr;
            const QString& c = table.Ascii[r];
            if (c.isEmpty()) continue;
            if (mode == kCarVersHtml && !table.Chtml[r].isEmpty())
                engine->addStep(c, table.Chtml[r], false);
            else if (!table.Mime[r].isEmpty())
                engine->addStep(c, table.Mime[r], false);
        }
    } else {
        // Numeric references ("&#233;", "&#xE9;") and quoted-printable codes are hexadecimal or plain
        // numbers and match in either case; a named entity only as written.
        const auto entity = [&](const QString& code, qsizetype r) {
            if (!code.isEmpty()) engine->addStep(code, table.Ascii[r], code.startsWith(QLatin1String("&#")));
        };
        for (qsizetype r = 3; r <= last; ++r) {
            if (abandonne(abandon)) return nullptr;
            if (mode != kHtmlVersCar && !table.Mime[r].isEmpty())
                engine->addStep(table.Mime[r], table.Ascii[r], true);
            if (mode != kQpVersCar) {
                entity(table.Thtml[r], r);
                entity(table.Chtml[r], r);
            }
        }
    }
    if (!engine->finish(abandon)) return nullptr;
    return engine;
}

// Compiling a table takes longer than decoding a message, so the last few compiled tables are kept.
// A table is recognised by the data of its four lists: a list that has been changed since no longer
// shares it, and the kept copy keeps the old data alive, so a match is always the same content.
// Null only when given up (abandon).
std::shared_ptr<const Engine> engineFor(const CodeTable& table, int mode, Abandon abandon = nullptr) {
    struct Entry {
        CodeTable table;
        int mode = 0;
        std::shared_ptr<const Engine> engine;
    };
    static std::mutex lock;
    // Never destroyed: a job done ahead of need may still be here when the process ends, as nobody
    // waits for it.
    static auto& kept = *new std::vector<Entry>;
    const auto same = [](const QStringList& a, const QStringList& b) {
        return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
    };
    const auto trouve = [&]() -> std::shared_ptr<const Engine> {
        for (const Entry& e : kept) {
            if (e.mode == mode && same(e.table.Chtml, table.Chtml) && same(e.table.Thtml, table.Thtml) &&
                same(e.table.Mime, table.Mime) && same(e.table.Ascii, table.Ascii))
                return e.engine;
        }
        return nullptr;
    };
    {
        std::lock_guard guard(lock);
        if (auto engine = trouve()) return engine;
    }
    // Built outside the lock: a thread that compiles ahead never holds up the one that needs a table now.
    std::shared_ptr<const Engine> engine = buildEngine(table, mode, abandon);
    if (!engine) return nullptr;
    Entry oubliee; // freed once the lock is let go
    {
        std::lock_guard guard(lock);
        if (auto autre = trouve()) return autre; // built meanwhile by the other
        if (kept.size() >= 6) {
            oubliee = std::move(kept.front());
            kept.erase(kept.begin());
        }
        kept.push_back({table, mode, engine});
    }
    return engine;
}

void wrongMode(int mode) {
    platform::Dialogs::messageBox(QStringLiteral("Error ! Please contact the authors, PrefsCharger") + kEol +
                                  QStringLiteral("DecodeText : Wrong Decode texte : ") +
                                  QString::number(mode));
}

} // namespace

QString DecodeTexte(const CodeTable& table, QString text, int mode) {
    switch (mode) {
    case kQpVersCar:
    case kHtmlVersCar:
    case kCarVersQp:
    case kCarVersHtml:
    case kQpHtmlVersCar:
        break;
    default:
        // Once for the rows, once for the steps: the message comes twice.
        wrongMode(mode);
        wrongMode(mode);
        return text;
    }
    if (text.isEmpty() || table.rowCount() == 0) return text;
    return engineFor(table, mode)->apply(std::move(text));
}

void PreparerDecodage(const CodeTable& table) {
    if (table.rowCount() == 0) return;
    platform::enFond([table] {
        for (const int mode : {kQpHtmlVersCar, kHtmlVersCar})
            if (!engineFor(table, mode, platform::fondAbandonne)) return;
    });
}

QString NettoieIso(const QString& text) {
    const QStringView tv(text);
    const qsizetype n = tv.size();
    qsizetype p = tv.indexOf(u"=?");
    if (p < 0) return text;
    QString out;
    qsizetype copied = 0;
    while (p >= 0) {
        const qsizetype q = tv.indexOf(u'?', p + 2);
        if (q >= 0 && q + 2 < n && tv[q + 2] == u'?') {
            // "=?", the charset, "?", the letter and "?" go; the search goes on after them.
            out.append(tv.sliced(copied, p - copied));
            copied = q + 3;
            p = tv.indexOf(u"=?", copied);
        } else {
            p = tv.indexOf(u"=?", p + 2);
        }
    }
    if (copied == 0) return text;
    out.append(tv.sliced(copied));
    return out;
}

QString ReferencesAlphanum(QString text) {
    const auto chiffre = [](QChar c, bool hexa) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') return u - u'0';
        if (hexa && u >= u'a' && u <= u'f') return u - u'a' + 10;
        if (hexa && u >= u'A' && u <= u'F') return u - u'A' + 10;
        return -1;
    };
    // Read through a view: the text is rewritten where it stands (a reference is never shorter than its
    // letter), so what is written stays behind what is still to read. Held by someone else, it is copied
    // once, at the first reference.
    QStringView lu(text);
    QChar* ecrit = nullptr;
    qsizetype fin = 0;   // the result's length, in place
    qsizetype copie = 0; // the text before this place is in the result
    // A hostile text holds "&#" every few characters.
    for (qsizetype p = platform::ChercherPaire(lu, u'&', u'#', 0); p != -1;
         p = platform::ChercherPaire(lu, u'&', u'#', p + 1)) {
        qsizetype i = p + 2;
        const bool hexa = i < lu.size() && (lu[i] == u'x' || lu[i] == u'X');
        if (hexa) ++i;
        const qsizetype debut = i;
        uint valeur = 0;
        // Eight digits hold any code point; a longer run is no letter.
        for (; i < lu.size() && i - debut < 8; ++i) {
            const int c = chiffre(lu[i], hexa);
            if (c < 0) break;
            valeur = valeur * (hexa ? 16 : 10) + uint(c);
        }
        if (i == debut || i >= lu.size() || lu[i] != u';') continue;
        const bool alphanum = (valeur >= '0' && valeur <= '9') || (valeur >= 'A' && valeur <= 'Z') ||
                              (valeur >= 'a' && valeur <= 'z');
        if (!alphanum) continue;
        if (!ecrit) {
            // Copied when shared: the view then reads the copy, the same units.
            ecrit = text.data();
            lu = QStringView(text);
            fin = p;
        } else {
            std::memmove(ecrit + fin, ecrit + copie, size_t(p - copie) * sizeof(QChar));
            fin += p - copie;
        }
        ecrit[fin++] = QChar(char16_t(valeur));
        copie = i + 1;
        p = i;
    }
    if (!ecrit) return text;
    std::memmove(ecrit + fin, ecrit + copie, size_t(lu.size() - copie) * sizeof(QChar));
    fin += lu.size() - copie;
    text.truncate(fin);
    return text;
}

} // namespace qm::decode
