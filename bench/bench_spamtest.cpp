// Re-testing a large list: 10,000 messages (a summary plus 20 body lines each) against 5,000 block words
// and 5,000 let-pass words.

#include "filter/ListOps.h"
#include "filter/SpamTest.h"
#include "filter/WordLists.h"
#include "store/MainState.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qm;

namespace {

quint32 g_seed = 42;
quint32 rnd(quint32 n) {
    g_seed = g_seed * 1103515245u + 12345u;
    return (g_seed >> 8) % n;
}

QString randomWord(int minLen, int maxLen) {
    QString w;
    const int len = minLen + int(rnd(quint32(maxLen - minLen + 1)));
    for (int i = 0; i < len; ++i)
        w += QChar(u'a' + char16_t(rnd(26)));
    return w;
}

void fill(MainState& state) {
    AccountRecord a = DefaultAccount();
    a.UserEmail = QStringLiteral("me@example.com");
    state.Comptes.append(a);
    QStringList block;
    QStringList pass;
    for (int i = 0; i < 5000; ++i)
        block << randomWord(6, 12);
    for (int i = 0; i < 5000; ++i)
        pass << randomWord(6, 12);
    filter::SetMotsBloquer(state, block);
    filter::SetMotsPasser(state, pass);
    for (int m = 0; m < 10000; ++m) {
        MessageRecord e;
        e.CompteId = state.Comptes[0].Id;
        e.ID = m + 1;
        e.De = randomWord(5, 10) + QStringLiteral("@example.net");
        e.Objet = randomWord(4, 10) + QLatin1Char(' ') + randomWord(4, 10);
        e.EmailDestA = QStringLiteral("me@example.com");
        e.EmailTaille = {4200, false};
        QString body;
        for (int line = 0; line < 20; ++line) {
            for (int w = 0; w < 10; ++w)
                body += randomWord(2, 9) + QLatin1Char(' ');
            body += QLatin1Char('\n');
        }
        // Some messages hold a word of a list, as real mail does.
        if (m % 10 == 0) body += block[int(rnd(5000))] + QLatin1Char('\n');
        if (m % 25 == 0) body += pass[int(rnd(5000))].toUpper() + QLatin1Char('\n');
        e.EmailPText = body;
        e.EmailDate = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
        state.Liste.append(e);
    }
    state.Comptes.setMessageCount(0, state.NbTousMess());
}

void BM_Retest(benchmark::State& st) {
    MainState state;
    fill(state);
    filter::isSpam(state, 0, filter::Vue::Aucune, false); // builds the matcher once, as the first fetch does
    for (auto _ : st)
        filter::VerifierMessages(state, false);
    int spam = 0;
    int known = 0;
    for (int r = 0; r < state.Liste.rowCount(); ++r) {
        spam += state.Liste.record(r)->Test == Verdict::Spam;
        known += state.Liste.record(r)->Test == Verdict::Connu;
    }
    st.counters["spam"] = spam;
    st.counters["known"] = known;
    // The plain first-match rule, word by word, on a sample: it must agree with every verdict.
    int disagree = 0;
    for (int r = 0; r < state.Liste.rowCount(); r += 50) {
        const QString text = filter::TexteMessage(state, r, filter::Vue::Resume);
        Verdict verdict = Verdict::Inco;
        for (const QString& w : state.MotsPasser)
            if (text.contains(w, Qt::CaseInsensitive)) verdict = Verdict::Connu;
        if (verdict == Verdict::Inco)
            for (const QString& w : state.MotsBloquer)
                if (text.contains(w, Qt::CaseInsensitive)) verdict = Verdict::Spam;
        disagree += verdict != state.Liste.record(r)->Test;
    }
    st.counters["disagree"] = disagree;
}
BENCHMARK(BM_Retest)->Unit(benchmark::kMillisecond);

// The summary texts alone, to tell building them from matching them.
void BM_SummaryTexts(benchmark::State& st) {
    MainState state;
    fill(state);
    for (auto _ : st)
        for (int r = 0; r < state.Liste.rowCount(); ++r)
            benchmark::DoNotOptimize(filter::TexteMessage(state, r, filter::Vue::Resume));
}
BENCHMARK(BM_SummaryTexts)->Unit(benchmark::kMillisecond);

void BM_BuildMatcher(benchmark::State& st) {
    MainState state;
    fill(state);
    for (auto _ : st) {
        state.MotsBloquer.detach();
        state.MotsBloquer[0] = randomWord(6, 12); // a changed list rebuilds the matcher
        benchmark::DoNotOptimize(filter::isSpam(state, 0, filter::Vue::Aucune, false));
    }
}
BENCHMARK(BM_BuildMatcher)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
