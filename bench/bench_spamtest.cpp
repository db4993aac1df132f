// Re-testing a large list after a word change: 10,000 messages of mail-like text (a summary and about
// 3 KB of body each, about half of them holding a listed word), at 200 + 200 and 5,000 + 5,000 words.
// Each re-test is set beside a plain Aho-Corasick automaton (a trie with failure links) built from the
// same lists and run over the same texts, in the same run: the ratio says what the program's own
// re-test costs beyond finding the words. The bound: the ratio is at most 1.
//
// Run by hand from a release build: tools/run-bench, or
//     build/bench/bench/bench_spamtest [--benchmark_filter=REGEX]
// Exit status: 0 when every re-test is within the bound, 1 when one is over.

#include "bornes.h"
#include "filter/ListOps.h"
#include "filter/SpamTest.h"
#include "filter/WordLists.h"
#include "store/MainState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <deque>
#include <vector>

using namespace qm;

namespace {

constexpr int kMessages = 10000;
constexpr double kRatioMax = 1.0;

quint32 g_seed = 42;
quint32 rnd(quint32 n) {
    g_seed = g_seed * 1103515245u + 12345u;
    return (g_seed >> 8) % n;
}

// Pronounceable words, a few with accents, as mail in French and English reads.
QString mot(int minSyl, int maxSyl) {
    static const char16_t* const syllabes[] = {
        u"ma", u"re", u"ti", u"lo", u"pen", u"cha", u"de", u"vi", u"son", u"te",   u"ra",   u"mon", u"ste",
        u"al", u"in", u"ou", u"ex", u"pro", u"com", u"é",  u"è",  u"qu",  u"tion", u"ment", u"ly",  u"er"};
    constexpr quint32 n = sizeof(syllabes) / sizeof(syllabes[0]);
    QString w;
    const int count = minSyl + int(rnd(quint32(maxSyl - minSyl + 1)));
    for (int i = 0; i < count; ++i)
        w += QString::fromUtf16(syllabes[rnd(n)]);
    return w;
}

// A vocabulary the texts are written from: common short words often, longer ones less.
struct Vocabulaire {
    QStringList courants;
    QStringList rares;
    Vocabulaire() {
        for (int i = 0; i < 300; ++i)
            courants << mot(1, 2);
        for (int i = 0; i < 20000; ++i)
            rares << mot(2, 4);
    }
    QString tire() const {
        return rnd(3) == 0 ? rares[int(rnd(quint32(rares.size())))]
                           : courants[int(rnd(quint32(courants.size())))];
    }
};

// Listed words: spam-like words, and names and domains a user lets pass. Each holds a syllable the
// texts are never written with, so only the messages that get one put in match.
QStringList liste(int n, std::initializer_list<const char16_t*> propres) {
    const std::vector<const char16_t*> debuts(propres);
    QStringList out;
    while (out.size() < n) {
        const QString w = QString::fromUtf16(debuts[rnd(quint32(debuts.size()))]) + mot(1, 2);
        if (w.size() >= 5) out << (rnd(8) == 0 ? w + QStringLiteral(".com") : w);
    }
    return out;
}

struct Jeu {
    QStringList block;
    QStringList pass;
};

Jeu listes(int n) {
    g_seed = 1000u + quint32(n);
    return {liste(n, {u"ka", u"bo", u"fi", u"wa", u"kri", u"blo"}),
            liste(n, {u"zu", u"gu", u"vy", u"fra", u"zel"})};
}

// 10,000 messages; four in ten hold a block word, one in ten a let-pass word, as listed or in capitals.
void remplir(MainState& state, const Jeu& jeu) {
    g_seed = 42;
    static const Vocabulaire voc;
    AccountRecord a = DefaultAccount();
    a.UserEmail = QStringLiteral("me@example.com");
    state.Comptes.append(a);
    for (int m = 0; m < kMessages; ++m) {
        MessageRecord e;
        e.CompteId = state.Comptes[0].Id;
        e.ID = m + 1;
        e.De = voc.tire() + QLatin1Char('.') + voc.tire() + QStringLiteral("@example.net");
        e.Objet = voc.tire() + QLatin1Char(' ') + voc.tire() + QLatin1Char(' ') + voc.tire();
        e.EmailDestA = QStringLiteral("Me <me@example.com>");
        if (m % 7 == 0) e.EmailDestCC = QStringLiteral("team@example.org");
        e.EmailTaille = {3200 + int(rnd(800)), m % 3 == 0};
        if (m % 9 == 0) e.EmailPJ = QStringList{QStringLiteral("facture.pdf")};
        QString body;
        while (body.size() < 3000) {
            QString line;
            while (line.size() < 66)
                line += voc.tire() + QLatin1Char(' ');
            body += line + QLatin1Char('\n');
        }
        const auto inserer = [&](const QString& word) {
            const qsizetype at = body.indexOf(QLatin1Char(' '), qsizetype(rnd(quint32(body.size()))));
            body.insert(at < 0 ? body.size() : at, QLatin1Char(' ') + word);
        };
        const quint32 tirage = rnd(10);
        if (tirage < 4) inserer(jeu.block[int(rnd(quint32(jeu.block.size())))]);
        if (tirage == 4) inserer(jeu.pass[int(rnd(quint32(jeu.pass.size())))].toUpper());
        e.EmailPText = body;
        e.EmailDate = QDateTime(QDate(2026, 11, 1 + m % 30), QTime(m % 24, m % 60, m % 59));
        state.Liste.append(e);
    }
    state.Comptes.setMessageCount(0, state.NbTousMess());
}

// The plain reference: a trie of the case-folded words (each node's children in a small vector),
// the root's children in a table, failure links, and each node knowing whether a block or a let-pass word
// ends there or at a suffix. Matching folds each unit through a table and follows failure links; it stops at
// the first let-pass word, which settles the verdict.
class Reference {
public:
    Reference(const QStringList& block, const QStringList& pass) : m_fold(65536), m_racine(65536, -1) {
        for (quint32 c = 0; c < 65536; ++c)
            m_fold[c] = QChar::toCaseFolded(char16_t(c));
        m_nodes.emplace_back();
        for (const QString& w : block)
            ajouter(w, false);
        for (const QString& w : pass)
            ajouter(w, true);
        std::deque<int> queue;
        for (const auto& [c, child] : m_nodes[0].next)
            queue.push_back(child);
        while (!queue.empty()) {
            const int s = queue.front();
            queue.pop_front();
            for (const auto& [c, child] : m_nodes[size_t(s)].next) {
                int f = m_nodes[size_t(s)].fail;
                int target = enfant(f, c);
                while (target < 0 && f > 0) {
                    f = m_nodes[size_t(f)].fail;
                    target = enfant(f, c);
                }
                Node& n = m_nodes[size_t(child)];
                n.fail = target < 0 ? 0 : target;
                n.block = n.block || m_nodes[size_t(n.fail)].block;
                n.pass = n.pass || m_nodes[size_t(n.fail)].pass;
                queue.push_back(child);
            }
        }
    }

    Verdict verdict(const QString& text) const {
        bool block = false;
        int s = 0;
        for (const QChar qc : text) {
            const char16_t c = m_fold[qc.unicode()];
            int next = enfant(s, c);
            while (next < 0 && s > 0) {
                s = m_nodes[size_t(s)].fail;
                next = enfant(s, c);
            }
            s = next < 0 ? 0 : next;
            if (m_nodes[size_t(s)].pass) return Verdict::Connu;
            block = block || m_nodes[size_t(s)].block;
        }
        return block ? Verdict::Spam : Verdict::Inco;
    }

private:
    struct Node {
        std::vector<std::pair<char16_t, int>> next;
        int fail = 0;
        bool block = false;
        bool pass = false;
    };
    std::vector<char16_t> m_fold;
    std::vector<int> m_racine; // the root's children by unit, the state most units go back to
    std::vector<Node> m_nodes;

    int enfant(int s, char16_t c) const {
        if (s == 0) return m_racine[c];
        for (const auto& [k, child] : m_nodes[size_t(s)].next)
            if (k == c) return child;
        return -1;
    }

    void ajouter(const QString& word, bool pass) {
        if (!filter::MotValide(word)) return;
        int s = 0;
        for (const QChar qc : word) {
            const char16_t c = m_fold[qc.unicode()];
            const int child = enfant(s, c);
            if (child >= 0) {
                s = child;
            } else {
                m_nodes.emplace_back();
                const int added = int(m_nodes.size() - 1);
                m_nodes[size_t(s)].next.emplace_back(c, added);
                if (s == 0) m_racine[c] = added;
                s = added;
            }
        }
        (pass ? m_nodes[size_t(s)].pass : m_nodes[size_t(s)].block) = true;
    }
};

// Both measures, side by side in each iteration, so a busy machine weighs on them alike. A word is
// changed before each re-test, as the word editor does: the program's matcher is built again.
void BM_Retest(benchmark::State& st) {
    const Jeu jeu = listes(int(st.range(0)));
    MainState state;
    remplir(state, jeu);
    filter::SetMotsBloquer(state, jeu.block);
    filter::SetMotsPasser(state, jeu.pass);
    QList<QString> textes;
    for (int r = 0; r < state.NbTousMess(); ++r)
        textes << filter::TexteMessage(state, r, filter::Vue::Resume);

    std::vector<double> programme;
    std::vector<double> reference;
    int disagree = 0;
    int matched = 0;
    int tour = 0;
    for (auto _ : st) {
        QStringList block = jeu.block;
        block[0] = block[0] + QString::number(tour++ % 2); // a changed list: the matcher is built again
        QElapsedTimer t;
        t.start();
        filter::SetMotsBloquer(state, block);
        filter::VerifierMessages(state, false);
        programme.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        const Reference ref(block, jeu.pass);
        std::vector<Verdict> verdicts(size_t(textes.size()));
        for (qsizetype i = 0; i < textes.size(); ++i)
            verdicts[size_t(i)] = ref.verdict(textes[i]);
        reference.push_back(double(t.nsecsElapsed()) / 1e6);

        // The re-test sorts the list; the records say which text each row was.
        disagree = 0;
        matched = 0;
        for (int r = 0; r < state.NbTousMess(); ++r) {
            const MessageRecord* e = state.Liste.record(r);
            disagree += e->Test != verdicts[size_t(e->ID - 1)];
            matched += e->Test != Verdict::Inco;
        }
    }
    // Each iteration's ratio is of two measures taken one after the other, so a busy machine weighs on
    // both alike; their median is the figure.
    std::vector<double> ratios;
    for (size_t i = 0; i < programme.size(); ++i)
        ratios.push_back(programme[i] / reference[i]);
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double p = median(programme);
    const double r = median(reference);
    const double ratio = median(ratios);
    st.counters["program_ms"] = p;
    st.counters["reference_ms"] = r;
    st.counters["ratio"] = ratio;
    st.counters["matched"] = matched;
    st.counters["disagree"] = disagree;
    bench::noterBorne(st, ratio <= kRatioMax);
    std::printf("words %d + %d, %d messages: re-test %.1f ms, reference %.1f ms, ratio %.2f (bound %.2f: %s; "
                "medians of %zu); %d matched, %d disagree\n",
                int(jeu.block.size()), int(jeu.pass.size()), kMessages, p, r, ratio, kRatioMax,
                ratio <= kRatioMax ? "within" : "OVER", programme.size(), matched, disagree);
}
BENCHMARK(BM_Retest)->Arg(200)->Arg(5000)->Iterations(15)->Unit(benchmark::kMillisecond);

// The summary texts alone, to tell building them from matching them.
void BM_SummaryTexts(benchmark::State& st) {
    MainState state;
    remplir(state, listes(200));
    for (auto _ : st)
        for (int r = 0; r < state.Liste.rowCount(); ++r)
            benchmark::DoNotOptimize(filter::TexteMessage(state, r, filter::Vue::Resume));
}
BENCHMARK(BM_SummaryTexts)->Unit(benchmark::kMillisecond);

// Building the matcher alone: a changed list, then the test of one row.
void BM_BuildMatcher(benchmark::State& st) {
    const Jeu jeu = listes(int(st.range(0)));
    MainState state;
    remplir(state, jeu);
    filter::SetMotsPasser(state, jeu.pass);
    int tour = 0;
    for (auto _ : st) {
        QStringList block = jeu.block;
        block[0] = block[0] + QString::number(tour++ % 2);
        filter::SetMotsBloquer(state, block);
        benchmark::DoNotOptimize(filter::isSpam(state, 0, filter::Vue::Aucune, false));
    }
}
BENCHMARK(BM_BuildMatcher)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // 1 is a missed bound.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    const int statut = bench::executer();
    benchmark::Shutdown();
    return statut;
}
