/*
 * Tests the spam verdict and the WordMatcher behind it with Qt Test. In each verdict case a fresh
 * MainState gets one account, the block and let-pass lists, and one message. The verdict is then
 * asked for in several ways that must all agree: isSpam under every Vue, VerdictDe on the listed
 * record, and a VerdictAFaire run on another thread. Further slots check when a taken
 * VerdictAFaire is still up to date, MemeTexte, the summary text and its marks, ValeurEnTete, and
 * WordMatcher on surrogate pairs, split pieces and UTF-8 bodies. WordMatcher is also compared
 * against a plain case-insensitive search.
 */
#include "support/TestSupport.h"

#include "FilterFixture.h"
#include "filter/SpamTest.h"
#include "filter/WordMatcher.h"

#include <functional>
#include <future>

using namespace qm;
using namespace qm::filter;
using test::Message;

namespace {

// One row of the verdict table: block and let-pass words, whether the recipient check runs, the
// account's addresses separated by blanks, the message, and the verdict every entry point must
// return. Rows that write {} for addresses get an empty string, not the default.
struct Case {
    const char* name;
    QStringList block;
    QStringList pass;
    bool verifDest = false;
    QString addresses = QStringLiteral("me@example.com");
    Message message;
    Verdict expected;
};

} // namespace

// Qt Test class whose private slots are run in declaration order. Each slot, or each data row,
// builds its own MainState, so no state passes from one test to the next.
class TestSpamTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The verdict of one message, case by case: word lists, their precedence, and the recipient check.
    void verdicts() {
        // "sex" hides inside "Essex", so a block word is searched as a substring, not as a whole
        // word.
        Message essex;
        essex.plain = QStringLiteral("Greetings from Essex");
        Message capital;
        capital.subject = QStringLiteral("Cheap VIAGRA here");
        Message both;
        // Holds a block word (viagra) and a let-pass word (example.com, or newsletter) at once, to
        // test which one wins.
        both.plain = QStringLiteral("newsletter from example.com about viagra");
        Message ccOnly;
        // The account's address appears only in Cc, in another case and with a display name around
        // it, so the recipient check must read Cc as well as To and ignore case.
        ccOnly.to = QStringLiteral("list@example.org");
        ccOnly.cc = QStringLiteral("Me <ME@Example.com>");
        Message noRecipient;
        // Cleared To and no Cc: the message has no recipient at all.
        noRecipient.to.clear();
        Message longer;
        // The account's address is followed by more text; the Inco row expects a match on the
        // contained address.
        longer.to = QStringLiteral("not-me@example.com.evil");
        Message html;
        // With no plain body the HTML one is searched; "casino" sits between tags.
        html.plain.clear();
        html.html = QStringLiteral("<p>casino</p>");
        // The To is lowered a unit at a time (the Kelvin sign is k) and read in stretches of 64 K units: an
        // address across two is found, one broken there is not.
        Message kelvin;
        kelvin.to = QStringLiteral("\u212A@Example.com");
        Message aCheval;
        aCheval.to = QString(64 * 1024 - 4, QChar(0xE9)) + QStringLiteral(" ME@Example.com");
        Message brise;
        // 65,530 'a', then one copy broken by a blank and one missing its last letter: no whole
        // address, so the verdict is Spam.
        brise.to = QString(64 * 1024 - 6, QLatin1Char('a')) + QStringLiteral("me@exa mple.com me@example.co");
        // The address starting at a stretch's last unit, and at the next stretch's first.
        Message finTranche;
        // 65,534 'a' and a blank put the 'm' at 65,535, the last unit of the first stretch.
        finTranche.to = QString(64 * 1024 - 2, QLatin1Char('a')) + QStringLiteral(" me@example.com");
        Message debutTranche;
        // 65,535 'a' and a blank put the 'm' at 65,536, the first unit of the second stretch.
        debutTranche.to = QString(64 * 1024 - 1, QLatin1Char('a')) + QStringLiteral(" me@example.com");
        // An address without '@' (a domain) is read in those stretches; one with an '@' is looked for
        // around each '@' of the text, and, where they stand close together, in stretches past them.
        Message finTrancheDomaine;
        // Same layout as finTranche, but the account's address is a domain with no '@'.
        finTrancheDomaine.to = QString(64 * 1024 - 2, QLatin1Char('a')) + QStringLiteral(" Example.com");
        Message debutTrancheDomaine;
        // Same layout as debutTranche, for the domain.
        debutTrancheDomaine.to = QString(64 * 1024 - 1, QLatin1Char('a')) + QStringLiteral(" Example.com");
        Message briseDomaine;
        // 65,532 'a' and a blank, then the domain split by a blank and a copy cut short: neither
        // is whole.
        briseDomaine.to =
            QString(64 * 1024 - 4, QLatin1Char('a')) + QStringLiteral(" exam ple.com example.co");
        Message arobases;
        // The address's own '@' is the 5,001st in the text, well past the 1,024 tried one by one,
        // so only the stretches can find it.
        arobases.to = QString(5000, QLatin1Char('@')) + QStringLiteral("ME@Example.com");
        Message arobasesSans;
        // Thousands of '@', then only fragments: a wrong domain end, a missing local part and a
        // missing domain.
        arobasesSans.to = QString(5000, QLatin1Char('@')) + QStringLiteral("me@example.co @example.com me@");
        // Past 1,024 '@' tried one by one, the rest is read in stretches from the unit after the last one
        // tried: there stands the 1,026th '@', where an address that begins with its '@' matches.
        Message arobasesRelais;
        arobasesRelais.to = QString(1026, QLatin1Char('@')) + QStringLiteral("example.com");
        Message arobasesPuis;
        // 3,000 '@' and 71,680 'b' carry the address past the first stretch; it is also written
        // with the Kelvin sign, which lowers to the account's k.
        arobasesPuis.to = QString(3000, QLatin1Char('@')) + QString(70 * 1024, QLatin1Char('b')) +
                          QStringLiteral(" me@\u212Axample.com");

        // Each row expects the same verdict from every entry point below. The rows cover empty
        // lists, case, let-pass over block, labels of the summary, HTML bodies, blank words and
        // the recipient check. With the check on, a missing or unmatched address gives Spam even
        // when a let-pass word is present, and a double blank between aliases must not yield an
        // empty alias that matches everything.
        const QList<Case> cases{
            {"both lists empty", {}, {}, false, {}, Message{}, Verdict::Inco},
            {"block word as a substring", {"sex"}, {}, false, {}, essex, Verdict::Spam},
            {"any letter case", {"viagra"}, {}, false, {}, capital, Verdict::Spam},
            {"let-pass beats block whatever the order",
             {"viagra"},
             {"example.com"},
             false,
             {},
             both,
             Verdict::Connu},
            {"let-pass later in its list still wins",
             {"viagra", "x"},
             {"zzz", "yyy", "newsletter"},
             false,
             {},
             both,
             Verdict::Connu},
            {"a word of the summary labels matches", {"octets"}, {}, false, {}, Message{}, Verdict::Spam},
            {"HTML body read when there is no plain one", {"casino"}, {}, false, {}, html, Verdict::Spam},
            {"empty word never matches", {"", "   "}, {}, false, {}, Message{}, Verdict::Inco},
            {"empty let-pass word never saves", {"hello"}, {""}, false, {}, Message{}, Verdict::Spam},
            {"recipient off, no address anywhere", {}, {}, false, {}, noRecipient, Verdict::Inco},
            {"recipient check: address in To", {}, {}, true, "me@example.com", Message{}, Verdict::Inco},
            {"recipient check: only in Cc, any case", {}, {}, true, "me@example.com", ccOnly, Verdict::Inco},
            {"recipient check: let-pass does not save",
             {},
             {"hello"},
             true,
             "other@example.com",
             Message{},
             Verdict::Spam},
            {"recipient check: part of a longer address",
             {},
             {},
             true,
             "me@example.com",
             longer,
             Verdict::Inco},
            {"recipient check: second alias found",
             {},
             {},
             true,
             "x@example.org me@example.com",
             Message{},
             Verdict::Inco},
            {"recipient check: no address for the account",
             {},
             {"hello"},
             true,
             "",
             Message{},
             Verdict::Spam},
            {"recipient check: double blank is no empty address",
             {},
             {},
             true,
             "a@b.c  d@e.f",
             Message{},
             Verdict::Spam},
            {"recipient check: no recipients", {}, {}, true, "me@example.com", noRecipient, Verdict::Spam},
            {"recipient check: a letter lowered to ASCII",
             {},
             {},
             true,
             "k@example.com",
             kelvin,
             Verdict::Inco},
            {"recipient check: across two stretches", {}, {}, true, "me@example.com", aCheval, Verdict::Inco},
            {"recipient check: broken across two stretches",
             {},
             {},
             true,
             "me@example.com",
             brise,
             Verdict::Spam},
            {"recipient check: at a stretch's last unit",
             {},
             {},
             true,
             "me@example.com",
             finTranche,
             Verdict::Inco},
            {"recipient check: at the next stretch's first unit",
             {},
             {},
             true,
             "me@example.com",
             debutTranche,
             Verdict::Inco},
            {"recipient check: a domain at a stretch's last unit",
             {},
             {},
             true,
             "example.com",
             finTrancheDomaine,
             Verdict::Inco},
            {"recipient check: a domain at the next stretch's first unit",
             {},
             {},
             true,
             "example.com",
             debutTrancheDomaine,
             Verdict::Inco},
            {"recipient check: a domain broken", {}, {}, true, "example.com", briseDomaine, Verdict::Spam},
            {"recipient check: after thousands of '@'",
             {},
             {},
             true,
             "me@example.com",
             arobases,
             Verdict::Inco},
            {"recipient check: thousands of '@', then parts of the address",
             {},
             {},
             true,
             "me@example.com",
             arobasesSans,
             Verdict::Spam},
            {"recipient check: thousands of '@', then far beyond a stretch",
             {},
             {},
             true,
             "me@kxample.com",
             arobasesPuis,
             Verdict::Inco},
            {"recipient check: an address that begins with its '@', where the stretches take over",
             {},
             {},
             true,
             "@example.com",
             arobasesRelais,
             Verdict::Inco},
        };
        // A new MainState per case keeps the lists and marks of one case out of the next.
        for (const Case& c : cases) {
            MainState state;
            // Registers the case's addresses as the account's, which the recipient check reads.
            test::addAccount(state, c.addresses);
            SetMotsBloquer(state, c.block);
            SetMotsPasser(state, c.pass);
            // row is the message's index in state.Liste, which every later call takes.
            const int row = test::addMessage(state, c.message);
            const std::optional<Verdict> verdict = isSpam(state, row, Vue::Aucune, c.verifDest);
            // On a mismatch the message names the case and the verdict found, through
            // TexteVerdict.
            QVERIFY2(verdict == c.expected,
                     qPrintable(QStringLiteral("%1: got %2").arg(c.name).arg(TexteVerdict(verdict.value()))));
            // What is shown, and so the keys held at fetch time, never changes the verdict.
            for (const Vue vue : {Vue::Resume, Vue::ResumeHtml, Vue::Source, Vue::SourceBrute})
                QVERIFY2(isSpam(state, row, vue, c.verifDest) == c.expected, c.name);
            // A record out of the list is judged as it is judged listed.
            QVERIFY2(VerdictDe(state, *state.Liste.record(row), c.verifDest) == c.expected, c.name);
            // And on another thread, from what was taken of the state, in either of its summaries.
            for (const auto resume : {VerdictAFaire::Resume::DeLaFiche, VerdictAFaire::Resume::Maintenant}) {
                // std::launch::async forces a new thread; VerdictAFaire is built on this thread
                // from the state and the record, then called there, and get() waits for its
                // result.
                std::future<Verdict> ailleurs = std::async(
                    std::launch::async, VerdictAFaire(state, *state.Liste.record(row), c.verifDest, resume));
                QVERIFY2(ailleurs.get() == c.expected, c.name);
            }
        }
    }

    // A verdict to work out elsewhere says whether the state still judges as when it was taken: any change
    // of a list, of the check or of the account's addresses says no; a list set again to the same words,
    // or another account's addresses changed, does not.
    void verdictAFaireAJour() {
        using Changement = std::function<void(MainState&, bool&)>;
        // Each row changes one thing after the VerdictAFaire is taken. The first three leave the
        // judgement as it was; every later row changes a list, the check flag or the judged
        // account's addresses.
        const QList<std::pair<const char*, Changement>> lignes{
            {"nothing", [](MainState&, bool&) {}},
            {"the block list set to the same words",
             [](MainState& s, bool&) { SetMotsBloquer(s, QStringList(s.MotsBloquer)); }},
            {"another account's addresses", [](MainState& s, bool&) { s.Comptes[1].UserEmail = "x@y.z"; }},
            {"a block word more",
             [](MainState& s, bool&) { SetMotsBloquer(s, s.MotsBloquer + QStringList{"promo"}); }},
            {"a let-pass word less", [](MainState& s, bool&) { SetMotsPasser(s, {}); }},
            {"the check turned off", [](MainState&, bool& verif) { verif = false; }},
            {"the account's addresses",
             [](MainState& s, bool&) { s.Comptes[0].UserEmail = "new@example.com"; }},
        };
        for (qsizetype i = 0; i < lignes.size(); ++i) {
            MainState state;
            test::addAccount(state);
            // A second account, Comptes[1], gives the "another account's addresses" row something
            // to change that must not matter.
            test::addAccount(state, QStringLiteral("other@example.com"));
            SetMotsBloquer(state, {QStringLiteral("viagra")});
            SetMotsPasser(state, {QStringLiteral("friend")});
            const int row = test::addMessage(state, Message{});
            // Taken with the recipient check on, before the change is applied.
            const VerdictAFaire v(state, *state.Liste.record(row), true);
            bool verif = true;
            // The change may alter the state or turn off the check flag passed to aJour.
            lignes[i].second(state, verif);
            // Only rows 0 to 2 keep the verdict up to date.
            QVERIFY2(v.aJour(state, verif) == (i < 3), lignes[i].first);
        }
    }

    // A record is judged by its summary as it reads now, not by the frame it kept when it was listed.
    void verdictFromTheSummaryOfNow() {
        MainState state;
        test::addAccount(state);
        SetMotsBloquer(state, {QStringLiteral("promo")});
        // A copy of the listed record, free to be edited without touching the list.
        MessageRecord e = *state.Liste.record(test::addMessage(state, Message{}));
        QVERIFY(!e.Resume.isEmpty());
        // The default message holds no "promo", so Inco.
        QCOMPARE(VerdictDe(state, e, false), Verdict::Inco);
        // "promo" written into the kept Resume string still gives Inco, so the text judged is not
        // that stored string.
        e.Resume.replace(0, 1, QStringLiteral("promo "));
        QCOMPARE(VerdictDe(state, e, false), Verdict::Inco);
        e.Resume.clear();
        // The attachment name enters the summary as it is rebuilt (its "Pièces jointes" line), so
        // "promo.pdf" makes the record Spam.
        e.EmailPJ = QStringList{QStringLiteral("promo.pdf")};
        QCOMPARE(VerdictDe(state, e, false), Verdict::Spam);
    }

    // Two texts are the same to the purge's re-check only where the test cannot tell them apart: equal
    // under the word search's folding and under the recipient check's lowering alike.
    void memeTexte_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("meme");
        // Builds a one-code-point string from UCS-4, so letters beyond the basic plane become
        // their surrogate pair.
        const auto u = [](char32_t c) { return QString::fromUcs4(&c, 1); };
        QTest::newRow("equal") << "Weekly news"
                               << "Weekly news" << true;
        QTest::newRow("letter case") << "ME@Example.ORG"
                                     << "me@example.org" << true;
        QTest::newRow("accented capitals") << "ÉTÉ"
                                           << "été" << true;
        // The word search treats ſ and s alike but the recipient check does not, so the texts can
        // be told apart.
        QTest::newRow("long s folds to s, does not lower to it") << "te" + u(0x17F) + "t"
                                                                 << "test" << false;
        QTest::newRow("Kelvin sign, k either way") << u(0x212A) << "k" << true;
        // The platform maps the dotted capital I to nothing else either way (no Turkish rule).
        QTest::newRow("dotted capital I, neither lowered nor folded to i") << u(0x130) << "i" << false;
        // Lowered a unit at a time, neither surrogate of the pair changes, so the lowering sees
        // two different texts even where the word search folds them alike.
        QTest::newRow("a letter beyond the basic plane, other case") << u(0x10400) << u(0x10428) << false;
        // Case folding maps ß to itself, so it never equals the two-letter ss.
        QTest::newRow("sharp s and ss") << u(0xDF) << "ss" << false;
        QTest::newRow("another letter") << "news"
                                        << "nexs" << false;
        QTest::newRow("empty") << ""
                               << "" << true;
    }
    void memeTexte() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, meme);
        // Checked both ways, since sameness must not depend on the order of the arguments.
        QCOMPARE(MemeTexte(a, b), meme);
        QCOMPARE(MemeTexte(b, a), meme);
    }

    void summaryText() {
        MainState state;
        test::addAccount(state);
        Message m;
        m.cc = QStringLiteral("cc@example.org");
        m.attachments = QStringList{"a.pdf", "b.png"};
        m.html = QStringLiteral("<b>html</b>");
        const int row = test::addMessage(state, m);
        // The summary is checked line by line; the date depends on the moment, so only its label
        // is compared.
        const QStringList lines = TexteMessage(state, row, Vue::Resume).split(QLatin1Char('\n'));
        QVERIFY(lines[0].startsWith(QStringLiteral("Date : ")));
        // The expected lines spell out the default test message: its sender, recipient, subject,
        // size and plain body. Cc appears because it was set, and a blank line parts the headers
        // from the body.
        QCOMPARE(lines.mid(1), (QStringList{"De : someone@example.net", "À : me@example.com",
                                            "Cc : cc@example.org", "Objet : Hello", "Taille : 1 200 octets",
                                            "Pièces jointes : a.pdf, b.png", "", "A short plain body."}));
        // The ResumeHtml view ends with the HTML body itself.
        QVERIFY(TexteMessage(state, row, Vue::ResumeHtml).endsWith(QStringLiteral("<b>html</b>")));
        Message bare;
        const int second = test::addMessage(state, bare);
        const QString text = TexteMessage(state, second, Vue::Resume);
        // An empty Cc gives no Cc line at all, and no attachments give "Aucune".
        QVERIFY(!text.contains(QStringLiteral("Cc : ")));
        QVERIFY(text.contains(QStringLiteral("Pièces jointes : Aucune\n")));
    }

    // Display marks every occurrence of every word in the text shown.
    void displayMarks() {
        MainState state;
        test::addAccount(state);
        // Block "ab" and let-pass "b" overlap, so the marks are only right if both lists are
        // searched over every position.
        SetMotsBloquer(state, {"ab"});
        SetMotsPasser(state, {"b"});
        Message m;
        m.plain = QStringLiteral("ABAB");
        const int row = test::addMessage(state, m);
        // A let-pass word was found, so Connu, and the Resume view fills TxtAreaSource and
        // SourceMarks.
        QCOMPARE(isSpam(state, row, Vue::Resume, false), Verdict::Connu);
        QVERIFY(state.TxtAreaSource.endsWith(QStringLiteral("ABAB")));
        // The body is the last four units, "ABAB"; marks before that position fall in the headers.
        const qsizetype body = state.TxtAreaSource.size() - 4;
        int blocks = 0;
        int passes = 0;
        for (const MainState::Mark& mark : state.SourceMarks) {
            if (mark.pos < body) continue; // the labels hold no "b" but "Objet" and "octets" do
            (mark.genre == MainState::Mark::Genre::Passer ? passes : blocks)++;
        }
        // "ab" at 0 and 2, "b" at 1 and 3: two marks of each kind.
        QCOMPARE(blocks, 2);
        QCOMPARE(passes, 2);
    }

    void rowOutsideTheList() {
        MainState state;
        test::addAccount(state);
        // An empty list has no row 0, so there is no verdict.
        QCOMPARE(isSpam(state, 0, Vue::Aucune, false), std::nullopt);
        test::addMessage(state, Message{});
        // A sentinel to show that a row out of range leaves the display untouched.
        state.TxtAreaSource = QStringLiteral("kept");
        // Only row 0 exists, so 1 and -1 are both out of range.
        QCOMPARE(isSpam(state, 1, Vue::Resume, false), std::nullopt);
        QCOMPARE(isSpam(state, -1, Vue::Resume, false), std::nullopt);
        QCOMPARE(state.TxtAreaSource, QStringLiteral("kept"));
    }

    // Headers of a message source, folded, compact or in any case.
    void headers_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Header names match whatever their case, a value may follow the colon with no blank, and
        // either CRLF or LF ends a line.
        QTest::newRow("plain") << "From: a\r\nTo: me@x.org\r\n\r\nbody"
                               << "To"
                               << "me@x.org";
        QTest::newRow("compact") << "To:me@x.org\n\nbody"
                                 << "To"
                                 << "me@x.org";
        QTest::newRow("upper case") << "TO: me@x.org\n\n"
                                    << "To"
                                    << "me@x.org";
        // The line break and tab that continue the To header come back as one blank, and the next
        // header ends the value.
        QTest::newRow("folded") << "To: a@x.org,\r\n\tme@x.org\r\nSubject: s\r\n\r\n"
                                << "To"
                                << "a@x.org, me@x.org";
        QTest::newRow("cc lower case") << "cc: me@x.org\n\n"
                                       << "Cc"
                                       << "me@x.org";
        // The search stops at the blank line, so a "To:" in the body is not a header and the
        // result is empty.
        QTest::newRow("not in the body") << "From: a\n\nTo: me@x.org\n"
                                         << "To"
                                         << "";
        QTest::newRow("no such header") << "From: a\n\n"
                                        << "Cc"
                                        << "";
        // "To-Do" begins with "To" but is another header: the name must be followed by its colon.
        QTest::newRow("name is a prefix") << "To-Do: x\nTo: me\n\n"
                                          << "To"
                                          << "me";
    }
    void headers() {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(ValeurEnTete(source, name), expected);
    }

    // Letters beyond the basic plane are written as surrogate pairs whose second unit alone carries the
    // case; the words still match in any case, as a case-insensitive search finds them.
    void matcherFoldsPairedLetters_data() {
        QTest::addColumn<QStringList>("block");
        QTest::addColumn<QStringList>("pass");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expectedBlock");
        QTest::addColumn<int>("expectedPass");
        const auto u = [](char32_t c) { return QString::fromUcs4(&c, 1); };
        // expectedBlock and expectedPass are indexes into the block and let-pass lists, -1 when no
        // word of that list is found.
        QTest::newRow("Deseret capital word, small text")
            << QStringList{u(0x10400)} << QStringList{} << "x " + u(0x10428) + " y" << 0 << -1;
        // The first word "zz" is absent, so the index found is 1.
        QTest::newRow("Deseret small word, capital text")
            << QStringList{"zz", u(0x10428) + u(0x10429)} << QStringList{} << u(0x10400) + u(0x10401) << 1
            << -1;
        // Both lists match in the same text, each at its index 0.
        QTest::newRow("Osage let-pass word")
            << QStringList{"spam"} << QStringList{u(0x104B0) + "k"} << "SPAM " + u(0x104D8) + "K" << 0 << 0;
        QTest::newRow("Adlam, mixed with basic letters")
            << QStringList{"é" + u(0x1E900) + "a"} << QStringList{} << "É" + u(0x1E922) + "A" << 0 << -1;
        // 0x10400 and 0x10401 share their high surrogate; a match made on that unit alone would be
        // wrong, so nothing may be found.
        QTest::newRow("same first unit, other letter")
            << QStringList{u(0x10400)} << QStringList{} << u(0x10401) + u(0x10429) << -1 << -1;
        // A letter with no case still matches as written when its pair follows a basic letter.
        QTest::newRow("caseless pair as written")
            << QStringList{u(0x1F600)} << QStringList{} << "a" + u(0x1F600) << 0 << -1;
    }
    void matcherFoldsPairedLetters() {
        QFETCH(QStringList, block);
        QFETCH(QStringList, pass);
        QFETCH(QString, text);
        QFETCH(int, expectedBlock);
        QFETCH(int, expectedPass);
        const WordMatcher::Found f = WordMatcher(block, pass).find(text);
        QCOMPARE(f.block, expectedBlock);
        QCOMPARE(f.pass, expectedPass);
    }

    // Pieces are read as one text: a word or a letter's pair of units may lie across two of them.
    void matcherReadsPiecesAsOneText_data() {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("block");
        QTest::addColumn<QStringList>("pass");
        QTest::addColumn<int>("expectedBlock");
        QTest::addColumn<int>("expectedPass");
        const auto u = [](char32_t c) { return QString::fromUcs4(&c, 1); };
        const QString capital = u(0x10400); // its small form is 0x10428
        // "vi", "AG" and "ra" lie in three pieces; "zz" misses, so viagra is found at index 1.
        QTest::newRow("word over three pieces") << QStringList{"cheap vi", "AG", "ra now"}
                                                << QStringList{"zz", "viagra"} << QStringList{} << 1 << -1;
        // A word may hold line ends and still span pieces.
        QTest::newRow("word over a line end") << QStringList{"Aucune\n", "\n", "Hello"}
                                              << QStringList{"aucune\n\nhello"} << QStringList{} << 0 << -1;
        // The high surrogate ends the first piece and the low one begins the second; the pair
        // still folds to 0x10428.
        QTest::newRow("pair split between pieces")
            << QStringList{"x " + capital.left(1), capital.mid(1) + " y"} << QStringList{u(0x10428)}
            << QStringList{} << 0 << -1;
        // A unit that begins no word is passed over, but a low surrogate after it is still read as the
        // second half of its letter.
        QTest::newRow("pair's second unit after units passed over")
            << QStringList{"ab " + capital.left(1), capital.mid(1) + "x"}
            << QStringList{u(0x10428).mid(1) + "x"} << QStringList{} << 0 << -1;
        // Empty pieces before and after must not break the search.
        QTest::newRow("empty pieces")
            << QStringList{"", "casino", ""} << QStringList{"casino"} << QStringList{} << 0 << -1;
        // The blank piece lies in the text, so neither "viagra" nor "ag" occurs.
        QTest::newRow("what lies between pieces is read")
            << QStringList{"via", " ", "gra"} << QStringList{"viagra"} << QStringList{"ag"} << -1 << -1;
        // The let-pass word lies two pieces after the block word, with an empty piece between.
        QTest::newRow("let-pass word in the last piece")
            << QStringList{"spam", "", "friend"} << QStringList{"spam"} << QStringList{"x", "friend"} << 0
            << 1;
    }
    void matcherReadsPiecesAsOneText() {
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, block);
        QFETCH(QStringList, pass);
        QFETCH(int, expectedBlock);
        QFETCH(int, expectedPass);
        // find is always given three pieces, so shorter rows are padded with empty ones, which the
        // row above shows to be harmless.
        while (pieces.size() < 3)
            pieces.append(QString());
        const WordMatcher m(block, pass);
        const WordMatcher::Found f = m.find({pieces[0], pieces[1], pieces[2]});
        QCOMPARE(f.block, expectedBlock);
        QCOMPARE(f.pass, expectedPass);
        // The joined text must give the same indexes, so reading in pieces changes nothing.
        const WordMatcher::Found whole = m.find(pieces.join(QString()));
        QCOMPARE(whole.block, expectedBlock);
        QCOMPARE(whole.pass, expectedPass);
    }

    // A body kept as UTF-8 is read where it lies, after the pieces: the same words are found as in its
    // text, a word may begin in the pieces and end in the bytes, and letters of two, three and four bytes
    // fold as they do in the text.
    void matcherReadsUtf8AsItsText_data() {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("block");
        QTest::addColumn<QStringList>("pass");
        QTest::addColumn<int>("expectedBlock");
        QTest::addColumn<int>("expectedPass");
        const auto u = [](char32_t c) { return QString::fromUcs4(&c, 1); };
        // The block word "viagra", at index 1, lies wholly in the UTF-8 body, in capitals.
        QTest::newRow("ASCII word in the body")
            << "Subject: hello\n"
            << "cheap VIAGRA now" << QStringList{"zz", "viagra"} << QStringList{} << 1 << -1;
        // The word begins in the piece ("vi") and ends in the bytes ("AGRA").
        QTest::newRow("word over the joint")
            << "cheap vi"
            << "AGRA now" << QStringList{"viagra"} << QStringList{} << 0 << -1;
        // É takes two bytes; it must fold to é so that "réunion" is found, while "union" is found
        // too.
        QTest::newRow("two-byte letters")
            << ""
            << "RÉUNION à 10 h" << QStringList{"union"} << QStringList{"réunion"} << 0 << 0;
        // "cafe" does not match CAFÉ, since É folds to é and not to e; only "café", at index 1,
        // does.
        QTest::newRow("word that goes on past ASCII")
            << ""
            << "le CAFÉ noir" << QStringList{"cafe", "café"} << QStringList{} << 1 << -1;
        // Both words occur, and the lowest index, 0, is the one reported.
        QTest::newRow("three-byte letters")
            << ""
            << "prix : 100 €URO, 会議は明日" << QStringList{"会議", "€uro"} << QStringList{} << 0 << -1;
        // Four-byte capitals in the body fold to the small pair of the word.
        QTest::newRow("four-byte capital, small word")
            << "x"
            << "y " + u(0x10400) + u(0x10401) + " z" << QStringList{u(0x10428) + u(0x10429)} << QStringList{}
            << 0 << -1;
        // The same shared high surrogate as in the pair test, now read from bytes: no match.
        QTest::newRow("same first unit, other letter")
            << "" << u(0x10401) + u(0x10429) << QStringList{u(0x10400)} << QStringList{} << -1 << -1;
        // After "xxab" the d ends the path of "abc"; "bd" is found only if the search falls back
        // to the "b" already read.
        QTest::newRow("failure link inside the body")
            << ""
            << "xxabd" << QStringList{"abc", "bd"} << QStringList{} << 1 << -1;
        // A word of one letter at the very end of the body.
        QTest::newRow("one-letter word") << ""
                                         << "abc" << QStringList{"c"} << QStringList{} << 0 << -1;
        QTest::newRow("nothing listed occurs") << "Subject: hello\n"
                                               << "Réunion lundi, café " + u(0x1F600) << QStringList{"spam"}
                                               << QStringList{"friend"} << -1 << -1;
        // Block word in the piece, let-pass word in the body, found in one pass.
        QTest::newRow("let-pass word in the body, block word in the piece")
            << "spam "
            << "from a FRIEND" << QStringList{"spam"} << QStringList{"friend"} << 0 << 0;
    }
    void matcherReadsUtf8AsItsText() {
        QFETCH(QString, piece);
        QFETCH(QString, body);
        QFETCH(QStringList, block);
        QFETCH(QStringList, pass);
        QFETCH(int, expectedBlock);
        QFETCH(int, expectedPass);
        const WordMatcher m(block, pass);
        const QByteArray utf8 = body.toUtf8();
        // One piece read before the UTF-8 bytes.
        const QStringView pieces[] = {piece};
        const WordMatcher::Found f = m.findWithUtf8(pieces, utf8);
        QCOMPARE(f.block, expectedBlock);
        QCOMPARE(f.pass, expectedPass);
        // The piece and the body as text must give the same result as the bytes.
        const WordMatcher::Found text = m.find({piece, body});
        QCOMPARE(text.block, expectedBlock);
        QCOMPARE(text.pass, expectedPass);
        // With anyPass only the let-pass result is compared, since the block index may then stop
        // short.
        const WordMatcher::Found any = m.findWithUtf8(pieces, utf8, /*anyPass=*/true);
        QCOMPARE(any.pass, expectedPass);
    }

    // Asked only whether a let-pass word occurs, the search may stop at the first one found; it finds
    // one exactly when the full search does.
    void matcherAnyPass() {
        // Block words spam (0) and late (1); let-pass words aa (0) and bb (1).
        const WordMatcher m({"spam", "late"}, {"aa", "bb"});
        const auto both = [&](const QString& text) {
            return std::pair{m.find({text}), m.find({text}, /*anyPass=*/true)};
        };
        const auto [full, any] = both(QStringLiteral("spam bb aa late"));
        QCOMPARE(full.pass, 0);
        // bb comes first in the text, so the early stop reports index 1, where the full search
        // reports the lowest index, 0.
        QCOMPARE(any.pass, 1);
        // spam lies before bb, so its block index is already known when the search stops.
        QCOMPARE(any.block, 0); // what was found before it stays
        const auto [fullNone, anyNone] = both(QStringLiteral("spam late"));
        // With no let-pass word the early stop never happens, so the block index is the full
        // search's.
        QCOMPARE(anyNone.pass, -1);
        QCOMPARE(anyNone.block, fullNone.block);
    }

    // The matcher against the plain rule: for random lists and texts, the same lowest indexes.
    void matcherAgreesWithPlainSearch() {
        // Few letters, case pairs and blanks, so words overlap and recur often in the texts.
        const QStringList alphabet{"a", "b", "É", "é", "c", " "};
        // A fixed seed makes every run draw the same lists and texts.
        quint32 seed = 12345;
        const auto rnd = [&seed](quint32 n) {
            seed = seed * 1103515245u + 12345u;
            // Keeps the higher bits of the seed, then reduces to 0..n-1.
            return (seed >> 16) % n;
        };
        const auto word = [&](int maxLen) {
            QString w;
            // Lengths run from 1 to maxLen.
            const int len = 1 + int(rnd(quint32(maxLen)));
            for (int i = 0; i < len; ++i)
                w += alphabet[int(rnd(quint32(alphabet.size())))];
            return w;
        };
        for (int round = 0; round < 200; ++round) {
            QStringList block;
            QStringList pass;
            for (int i = 0; i < 6; ++i)
                block << word(3);
            for (int i = 0; i < 3; ++i)
                pass << word(4);
            const QString text = word(30);
            const WordMatcher m(block, pass);
            const WordMatcher::Found f = m.find(text);
            // The plain rule: the lowest index of a word that MotValide accepts and that occurs in
            // the text in any case, or -1.
            const auto first = [&](const QStringList& words) {
                for (int i = 0; i < words.size(); ++i)
                    if (MotValide(words[i]) && text.contains(words[i], Qt::CaseInsensitive)) return i;
                return -1;
            };
            const int pass0 = first(pass);
            // The let-pass index must always agree; the block index is compared only when no
            // let-pass word was found.
            QCOMPARE(f.pass, pass0);
            if (pass0 < 0) QCOMPARE(f.block, first(block)); // with a let-pass word found, block is not needed
        }
    }
};

QM_TEST_MAIN(TestSpamTest)
#include "tst_spamtest.moc"
