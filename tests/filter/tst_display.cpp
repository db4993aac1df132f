/*
 * Checks what isSpam leaves for the message pane in each view: the shown text in TxtAreaSource,
 * its marks in SourceMarks and the caret in SourceCurseur. Every test builds an UnMessage (one
 * account, the two word lists, one listed message) and calls isSpam with a view and with the
 * recipient check on or off. It then compares the text, and the marks rendered by rendu as "kind
 * pos+len" strings. Word marks come first, in word-list order, and the recipient mark comes last.
 * The last slots check how the modifier keys map to a view and which colour each kind of mark
 * takes.
 */
#include "support/TestSupport.h"

#include "FilterFixture.h"
#include "filter/SpamTest.h"
#include "store/ResumeMessage.h"
#include "util/fncts_borne.h"

using namespace qm;
using namespace qm::filter;
using test::Message;
using Genre = MainState::Mark::Genre;

namespace {

// Maps each kind of mark to the short word used in the expected strings, so that a failing compare
// prints readable names.
QString nom(Genre genre) {
    switch (genre) {
    case Genre::Bloquer:
        return QStringLiteral("block");
    case Genre::Passer:
        return QStringLiteral("pass");
    case Genre::DestTrouve:
        return QStringLiteral("found");
    case Genre::DestAbsent:
        return QStringLiteral("absent");
    }
    // Reached only for a value no case names; it gives an empty name, which matches no expected
    // word.
    return {};
}

// "block 2+3": kind, place and length of each mark, in order.
QStringList rendu(const QList<MainState::Mark>& marks) {
    QStringList out;
    for (const MainState::Mark& m : marks)
        out.append(QStringLiteral("%1 %2+%3").arg(nom(m.genre)).arg(m.pos).arg(m.len));
    return out;
}

// A state with one account and one message.
struct UnMessage {
    MainState state;
    int row = -1;
    UnMessage(const Message& m, const QString& addresses = QStringLiteral("me@example.com"),
              const QStringList& block = {}, const QStringList& pass = {}) {
        // The account comes first because addMessage reads Comptes[account].Id for the record.
        test::addAccount(state, addresses);
        SetMotsBloquer(state, block);
        SetMotsPasser(state, pass);
        row = test::addMessage(state, m);
    }
};

// A message whose bytes are text's, one per character: the raw source view shows text as it is, and
// the source view shows it too when it starts with a header block.
Message source(const QString& text) {
    Message m;
    // toLatin1 gives one byte per character, so the texts passed here keep to Latin-1. The UTF-8
    // case builds its raw bytes itself.
    m.raw = text.toLatin1();
    return m;
}

} // namespace

// Registers these types with Qt so that they can be test-data columns and be read with QFETCH.
Q_DECLARE_METATYPE(qm::filter::Vue)
Q_DECLARE_METATYPE(qm::test::Message)
Q_DECLARE_METATYPE(qm::MainState::Mark::Genre)
Q_DECLARE_METATYPE(qm::Verdict)

class TestDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Word marks of the shown text: index by index, block word then let-pass word, every occurrence.
    void wordMarks_data() {
        QTest::addColumn<QStringList>("block");
        QTest::addColumn<QStringList>("pass");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Every start index is tried: "aa" in "aaaa" is found at 0, 1 and 2, so occurrences
        // overlap rather than resuming after a match.
        QTest::newRow("overlapping occurrences") << QStringList{"aa"} << QStringList{} << "aaaa"
                                                 << QStringList{"block 0+2", "block 1+2", "block 2+2"};
        // The marks are ordered by word-list index, not by place in the text: block word 0 ("sex"
        // at 2) comes before pass word 0 ("essex" at 0).
        QTest::newRow("let-pass after block of the same index")
            << QStringList{"sex"} << QStringList{"essex"} << "Essex" << QStringList{"block 2+3", "pass 0+5"};
        // Index 0 gives block "x" at 4 and then pass "essex" at 0. Index 1 gives block "sex" at 2.
        QTest::newRow("block of a later index after let-pass")
            << QStringList{"x", "sex"} << QStringList{"essex"} << "essex"
            << QStringList{"block 4+1", "pass 0+5", "block 2+3"};
        // "a" (block 0) at 3, "c" (pass 0) at 1, "b" (block 1) at 2, "d" (pass 1) at 0: the two
        // lists alternate by index.
        QTest::newRow("lists interleave, not one then the other")
            << QStringList{"a", "b"} << QStringList{"c", "d"} << "dcba"
            << QStringList{"block 3+1", "pass 1+1", "block 2+1", "pass 0+1"};
        // Once the block list runs out, the remaining let-pass words still follow in their own
        // order.
        QTest::newRow("longer let-pass list") << QStringList{"q"} << QStringList{"x", "y", "z"} << "zyxq"
                                              << QStringList{"block 3+1", "pass 2+1", "pass 1+1", "pass 0+1"};
        QTest::newRow("any letter case")
            << QStringList{"viagra", "été"} << QStringList{} << "VIAGRA viagra ÉTÉ"
            << QStringList{"block 0+6", "block 7+6", "block 14+3"};
        // Index 0: the empty block word is skipped and pass "a" is found at 0. Index 1: block "b"
        // is found at 1 and the blank pass word is skipped.
        QTest::newRow("empty and blank words skipped, their index kept")
            << QStringList{"", "b"} << QStringList{"a", " "} << "ab" << QStringList{"pass 0+1", "block 1+1"};
        QTest::newRow("no word found") << QStringList{"zz"} << QStringList{"yy"} << "abc" << QStringList{};
    }
    void wordMarks() {
        QFETCH(QStringList, block);
        QFETCH(QStringList, pass);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        UnMessage u(source(text), QStringLiteral("me@example.com"), block, pass);
        // The raw source view with the recipient check off, so only word marks appear. The text
        // has no CR, so it is shown unchanged.
        isSpam(u.state, u.row, Vue::SourceBrute, false);
        QCOMPARE(u.state.TxtAreaSource, text);
        QCOMPARE(rendu(u.state.SourceMarks), expected);
    }

    // The recipient mark, last of all: the account's first address in To, else in Cc, else the To value
    // as missing. Its place is that of anchor's end plus offset in the shown text, its text expected.
    void recipientMark_data() {
        QTest::addColumn<Vue>("vue");
        QTest::addColumn<QString>("addresses");
        QTest::addColumn<Message>("message");
        QTest::addColumn<Genre>("genre");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");

        Message ccOnly;
        ccOnly.to = QStringLiteral("list@example.org");
        ccOnly.cc = QStringLiteral("Me <ME@Example.com>");
        // The offset of 4 skips "Me <" to the address. The match ignores case, and the mark covers
        // the header's own spelling.
        for (const Vue vue : {Vue::Resume, Vue::ResumeHtml})
            QTest::addRow("%s: only in Cc", vue == Vue::Resume ? "summary" : "summary with HTML")
                << vue << "me@example.com" << ccOnly << Genre::DestTrouve << "\nCc : " << 4
                << "ME@Example.com";
        Message both;
        both.to = QStringLiteral("a@x.org, me@example.com");
        both.cc = QStringLiteral("me@example.com");
        QTest::newRow("summary: To before Cc") << Vue::Resume << "me@example.com" << both << Genre::DestTrouve
                                               << "\nÀ : " << 9 << "me@example.com";
        Message order;
        order.to = QStringLiteral("me@example.com, second@x.org");
        QTest::newRow("summary: the account's order, not the header's")
            << Vue::Resume << "second@x.org me@example.com" << order << Genre::DestTrouve << "\nÀ : " << 16
            << "second@x.org";
        Message noTo;
        noTo.to.clear();
        // With nothing to cover, the missing mark has length 0 and sits just after "À : ".
        QTest::newRow("summary: empty To, nothing found")
            << Vue::Resume << "me@example.com" << noTo << Genre::DestAbsent << "\nÀ : " << 0 << "";
        Message other;
        other.to = QStringLiteral("other@x.org");
        other.cc = QStringLiteral("cc@x.org");
        QTest::newRow("summary: the whole To value as missing")
            << Vue::Resume << "me@example.com" << other << Genre::DestAbsent << "\nÀ : " << 0
            << "other@x.org";
        // An account without an address finds nothing, and the default To value is marked as
        // missing.
        QTest::newRow("summary: account without address")
            << Vue::Resume << "" << Message{} << Genre::DestAbsent << "\nÀ : " << 0 << "me@example.com";
        // Found around an '@', and past thousands of them.
        Message arobases;
        arobases.to = QString(3000, QLatin1Char('@')) + QStringLiteral("ME@Example.com");
        // The address begins right after the run of 3000 '@', so the offset is 3000.
        QTest::newRow("summary: after thousands of '@'")
            << Vue::Resume << "me@example.com" << arobases << Genre::DestTrouve << "\nÀ : " << 3000
            << "ME@Example.com";
        Message loin;
        loin.to = QString(3000, QLatin1Char('@')) + QString(70000, QLatin1Char('b')) +
                  QStringLiteral(" me@Example.com");
        // 3000 '@', 70000 'b' and one space give the offset of 73001.
        QTest::newRow("summary: past thousands of '@' and a stretch")
            << Vue::Resume << "me@example.com" << loin << Genre::DestTrouve << "\nÀ : " << 73001
            << "me@Example.com";
        Message toBreak;
        toBreak.to = QStringLiteral("a@x.org,\r\n b@x.org");
        toBreak.cc = QStringLiteral("me@example.com");
        // To holds a CR LF, and CRs are dropped from what is shown. The Cc mark must still land on
        // the Cc value of the shown text.
        QTest::newRow("summary: CR LF in To moves Cc by one")
            << Vue::Resume << "me@example.com" << toBreak << Genre::DestTrouve << "\nCc : " << 0
            << "me@example.com";

        const QString ccSource =
            QStringLiteral("From: a@b.c\r\nTo: list@example.org\r\nCc:   Me <ME@example.com>\r\n"
                           "Subject: s\r\n\r\nme@example.com in the body\r\n");
        for (const Vue vue : {Vue::Source, Vue::SourceBrute})
            QTest::addRow("%s: only in Cc", vue == Vue::Source ? "source" : "raw source")
                << vue << "me@example.com" << source(ccSource) << Genre::DestTrouve << "\nCc:   " << 4
                << "ME@example.com";
        // A lower-case header name with no space after its colon is still read as Cc.
        QTest::newRow("source: compact lower-case cc")
            << Vue::Source << "me@example.com" << source("To: x@y.z\ncc:me@example.com\n\n")
            << Genre::DestTrouve << "\ncc:" << 0 << "me@example.com";
        // The address sits on a folded continuation, so the mark comes after "\n\t".
        QTest::newRow("source: To on a folded line")
            << Vue::Source << "me@example.com" << source("To: a@x.org,\r\n\tme@example.com\r\n\r\n")
            << Genre::DestTrouve << "\n\t" << 0 << "me@example.com";
        // The account's address is absent, and the missing mark covers a value that starts only on
        // the folded line.
        QTest::newRow("source: value begins on the folded line")
            << Vue::Source << "nobody@x.org" << source("To:\r\n  me@example.com\r\nCc: c@d.e\r\n\r\n")
            << Genre::DestAbsent << "\n  " << 0 << "me@example.com";
        // A missing folded value is marked whole, its CR LF shown as LF and its trailing blanks
        // left out.
        QTest::newRow("source: folded To missing, all of it")
            << Vue::Source << "me@example.com" << source("To: a@x.org,\r\n\tb@x.org  \r\nSubject: s\r\n\r\n")
            << Genre::DestAbsent << "To: " << 0 << "a@x.org,\n\tb@x.org";
        // A "To:" in the body does not count. An empty anchor gives indexOf 0, so the mark is at 0
        // with length 0.
        QTest::newRow("source: no To line")
            << Vue::Source << "me@example.com"
            << source("From: a@b.c\r\nSubject: s\r\n\r\nTo: me@example.com\r\n") << Genre::DestAbsent << ""
            << 0 << "";
        // An empty To value puts a zero-length mark after the blanks that follow "To:".
        QTest::newRow("source: empty To")
            << Vue::Source << "me@example.com" << source("From: a\r\nTo:  \r\n\r\n") << Genre::DestAbsent
            << "\nTo:  " << 0 << "";
        // A header block cut before any line end still gives a To value, which is marked as
        // missing.
        QTest::newRow("source: cut in the last header line")
            << Vue::SourceBrute << "me@example.com" << source("From: a\r\nTo: x@y.z") << Genre::DestAbsent
            << "To: " << 0 << "x@y.z";
    }
    void recipientMark() {
        QFETCH(Vue, vue);
        QFETCH(QString, addresses);
        QFETCH(Message, message);
        QFETCH(Genre, genre);
        QFETCH(QString, anchor);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        // The word lists give word marks, so the test checks that the single recipient mark
        // follows them.
        UnMessage u(message, addresses, {"a", "example"}, {"x"});
        // A value that isSpam must overwrite, so a caret of 0 afterwards shows that the recipient
        // check moved it.
        u.state.SourceCurseur = 99;
        isSpam(u.state, u.row, vue, true);
        const QString& shown = u.state.TxtAreaSource;
        // No view may show a CR: every line end is shown as LF.
        QVERIFY(!shown.contains(QLatin1Char('\r')));
        const QList<MainState::Mark>& marks = u.state.SourceMarks;
        QVERIFY(!marks.isEmpty());
        int recipientMarks = 0;
        for (const MainState::Mark& m : marks)
            if (m.genre == Genre::DestTrouve || m.genre == Genre::DestAbsent) ++recipientMarks;
        QCOMPARE(recipientMarks, 1);
        const MainState::Mark& last = marks.last();
        QCOMPARE(nom(last.genre), nom(genre));
        // The expected place is counted from the first occurrence of the anchor in the shown text.
        const qsizetype at = shown.indexOf(anchor);
        QVERIFY2(at >= 0, qPrintable(shown));
        QCOMPARE(last.pos, at + anchor.size() + offset);
        QCOMPARE(shown.mid(last.pos, last.len), expected);
        QCOMPARE(u.state.SourceCurseur, qsizetype(0)); // the check ran
    }

    // Without the recipient check, no recipient mark, and the caret goes to the last word mark.
    void caret_data() {
        QTest::addColumn<QStringList>("block");
        QTest::addColumn<QStringList>("pass");
        QTest::addColumn<bool>("verifDest");
        QTest::addColumn<int>("expected");
        // In "ab ab", block "b" is at 1 and 4, and pass "a" is at 0 and 3. The last mark produced
        // is pass 3+1, so the caret goes to 3 and not to 4.
        QTest::newRow("last mark, not the furthest") << QStringList{"b"} << QStringList{"a"} << false << 3;
        // "a" at 0 and 3, then "b" at 1 and 4: the last mark is at 4.
        QTest::newRow("last mark a block word") << QStringList{"a", "b"} << QStringList{} << false << 4;
        QTest::newRow("no word") << QStringList{"zz"} << QStringList{} << false << 0;
        // With the check on, the caret goes to 0 and a recipient mark is added.
        QTest::newRow("check on") << QStringList{"b"} << QStringList{"a"} << true << 0;
    }
    void caret() {
        QFETCH(QStringList, block);
        QFETCH(QStringList, pass);
        QFETCH(bool, verifDest);
        QFETCH(int, expected);
        UnMessage u(source(QStringLiteral("ab ab")), QStringLiteral("me@example.com"), block, pass);
        u.state.SourceCurseur = 99;
        isSpam(u.state, u.row, Vue::SourceBrute, verifDest);
        QCOMPARE(u.state.SourceCurseur, qsizetype(expected));
        bool recipient = false;
        for (const MainState::Mark& m : u.state.SourceMarks)
            recipient = recipient || m.genre == Genre::DestTrouve || m.genre == Genre::DestAbsent;
        QCOMPARE(recipient, verifDest);
    }

    // CR LF and lone CR become LF in what is shown, and the marks' places are those of that text. Each
    // source view shows its own text: a message without a header block is written back after an empty
    // one.
    void lineEnds() {
        // "To: x\n" takes places 0 to 5, so the Cc address starts at 10. After "\n\nline1\n" the
        // first viagra starts at 32, and after "viagra\nmore " the second starts at 44.
        UnMessage u(source(QStringLiteral("To: x\r\nCc: me@example.com\r\n\r\nline1\r\nviagra\rmore viagra")),
                    QStringLiteral("me@example.com"), {"viagra"});
        // Both source views show the same text, because this message starts with a header block.
        for (const Vue vue : {Vue::Source, Vue::SourceBrute}) {
            isSpam(u.state, u.row, vue, true);
            QCOMPARE(u.state.TxtAreaSource,
                     QStringLiteral("To: x\nCc: me@example.com\n\nline1\nviagra\nmore viagra"));
            QCOMPARE(rendu(u.state.SourceMarks), (QStringList{"block 32+6", "block 44+6", "found 10+14"}));
        }
        UnMessage sansEnTete(source(QStringLiteral("raw\r\nviagra")), QStringLiteral("me@example.com"),
                             {"viagra"});
        isSpam(sansEnTete.state, sansEnTete.row, Vue::SourceBrute, false);
        QCOMPARE(sansEnTete.state.TxtAreaSource, QStringLiteral("raw\nviagra"));
        QCOMPARE(rendu(sansEnTete.state.SourceMarks), (QStringList{"block 4+6"}));
        isSpam(sansEnTete.state, sansEnTete.row, Vue::Source, false);
        // The source view writes an empty header block first, which moves every mark on by one (4
        // becomes 5).
        QCOMPARE(sansEnTete.state.TxtAreaSource, QStringLiteral("\nraw\nviagra"));
        QCOMPARE(rendu(sansEnTete.state.SourceMarks), (QStringList{"block 5+6"}));

        Message summary;
        summary.plain = QStringLiteral("one\r\ntwo\rviagra");
        UnMessage s(summary, QStringLiteral("me@example.com"), {"viagra"});
        isSpam(s.state, s.row, Vue::Resume, false);
        // In the summary, the body follows an empty line, and its CR LF and lone CR are both shown
        // as LF.
        QVERIFY(s.state.TxtAreaSource.endsWith(QStringLiteral("\n\none\ntwo\nviagra")));
        QCOMPARE(rendu(s.state.SourceMarks),
                 (QStringList{QStringLiteral("block %1+6").arg(s.state.TxtAreaSource.size() - 6)}));
    }

    // A text past the pane's bounds (a line cut, lines left out): marks are found only where the pane
    // shows the text, the caret lands on one the user sees, and the verdict still reads the whole text.
    // Within the bounds, every occurrence is marked as before.
    void boundedMarks_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("block");
        QTest::addColumn<QStringList>("pass");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<int>("marks");
        QTest::addColumn<QString>("caretAt"); // what the caret's place begins with

        // The longest stretch of a line that the pane shows.
        const qsizetype ligne = Fncts::kBorneLigne;
        // Eight characters a unit: the cut of a long line falls between two units.
        const QString unite = QStringLiteral("offre ab");
        // The line is 4 * ligne long and only its first ligne characters show. That is ligne / 8
        // units, each with one "offre", so ligne / 8 marks.
        QTest::newRow("long line: the shown start of it")
            << unite.repeated(4 * ligne / 8) << QStringList{"offre"} << QStringList{} << Verdict::Spam
            << int(ligne / 8) << "offre ab";
        // The word lies past the cut: no mark, but the verdict still reads the whole line and
        // finds spam.
        QTest::newRow("block word only in the cut part of a line")
            << QString(ligne + 10, u'x') + QStringLiteral(" zebra") << QStringList{"zebra"} << QStringList{}
            << Verdict::Spam << 0 << "";
        // The let-pass word past the cut still makes the verdict Connu, while the marks are only
        // the shown "offre" words.
        QTest::newRow("let-pass word only in the cut part of a line")
            << unite.repeated(ligne / 8 + 50) + QStringLiteral("réunion") << QStringList{"offre"}
            << QStringList{"réunion"} << Verdict::Connu << int(ligne / 8) << "offre ab";
        // "zebra" sits on the line after the last line the pane shows.
        QTest::newRow("block word in the lines left out")
            << QStringLiteral("ligne\n").repeated(Fncts::kBorneLignes) + QStringLiteral("zebra")
            << QStringList{"zebra"} << QStringList{} << Verdict::Spam << 0 << "";
        // The view shows the front of a word cut with its line: it is marked, the caret on its start.
        QTest::newRow("word across a line's cut")
            << QString(ligne - 2, u'x') + QStringLiteral("offre") + QString(ligne, u'y')
            << QStringList{"offre"} << QStringList{} << Verdict::Spam << 1 << "of";
        // 100 lines give 100 block and 100 pass marks. The pass marks come last, so the caret
        // rests on the final "ab".
        QTest::newRow("within the bounds: every occurrence")
            << QStringLiteral("offre ab\n").repeated(100) << QStringList{"offre"} << QStringList{"ab"}
            << Verdict::Connu << 200 << "ab\n";
    }
    void boundedMarks() {
        QFETCH(QString, body);
        QFETCH(QStringList, block);
        QFETCH(QStringList, pass);
        QFETCH(Verdict, verdict);
        QFETCH(int, marks);
        QFETCH(QString, caretAt);
        Message m;
        m.plain = body;
        UnMessage u(m, QStringLiteral("me@example.com"), block, pass);
        QCOMPARE(isSpam(u.state, u.row, Vue::Resume, false), verdict);
        const QString& shown = u.state.TxtAreaSource;
        // The shown text ends with the body after the summary lines.
        QVERIFY(shown.endsWith(body)); // the state keeps the whole text; the pane bounds it
        // The pane's bounded view of the shown text. Its etendues gives the visible spans of a
        // range, and an empty result means nothing of that range shows.
        const Fncts::TexteBorne vu = Fncts::BornerTexte(shown);
        QCOMPARE(u.state.SourceMarks.size(), marks);
        for (const MainState::Mark& k : u.state.SourceMarks)
            QVERIFY2(!vu.etendues(k.pos, k.len).isEmpty(), qPrintable(QString::number(k.pos)));
        if (marks == 0) {
            QCOMPARE(u.state.SourceCurseur, qsizetype(0));
        } else {
            QCOMPARE(u.state.SourceCurseur, u.state.SourceMarks.last().pos);
            QVERIFY(shown.mid(u.state.SourceCurseur).startsWith(caretAt));
            QVERIFY(!vu.etendues(u.state.SourceCurseur, 1).isEmpty());
        }
    }

    // The summary shown is that of now: when the date's form changed since the message was listed,
    // the frame kept in the record is not shown (nor the places of its To and Cc values).
    void summaryOfNow() {
        Message m;
        m.to = QStringLiteral("list@example.org");
        m.cc = QStringLiteral("me@example.com");
        // The default locale at the start, kept so that it can be restored.
        const QLocale avant;
        UnMessage u(m, QStringLiteral("me@example.com"), {"hello"});
        // The summary frame stored in the record when the message was listed, in the starting
        // locale.
        const QString gardees = u.state.Liste.record(u.row)->Resume;
        for (const QLocale& locale : {avant, QLocale(QLocale::German, QLocale::Germany)}) {
            // The German default changes the date's form and so the summary of now.
            QLocale::setDefault(locale);
            isSpam(u.state, u.row, Vue::Resume, true);
            const MessageRecord& e = *u.state.Liste.record(u.row);
            const QString lines = LignesResume(u.state, e, QStringLiteral("\n"));
            const QString trame = TrameResume(u.state, e);
            // The default is restored before any compare, because a failed QCOMPARE returns at
            // once and would leave the German default for later tests.
            QLocale::setDefault(avant);
            QCOMPARE(u.state.TxtAreaSource, lines + QStringLiteral("\n") + m.plain);
            // The kept frame is the listing's: the one of now differs with the locale.
            QCOMPARE(trame == gardees, locale == avant);
            const MainState::Mark& dest = u.state.SourceMarks.last();
            QCOMPARE(nom(dest.genre), nom(Genre::DestTrouve));
            // Stepping 5 back from the mark takes in "Cc : ", which shows that the mark sits on
            // the Cc value of the summary of now.
            QCOMPARE(u.state.TxtAreaSource.mid(dest.pos - 5, 5 + dest.len),
                     QStringLiteral("Cc : me@example.com"));
        }
    }

    // The summary is shown whatever the view keys held at a fetch; Aucune leaves the pane alone.
    void viewLeftAlone() {
        UnMessage u(source(QStringLiteral("src")), QStringLiteral("me@example.com"), {"src"});
        u.state.TxtAreaSource = QStringLiteral("kept");
        u.state.SourceCurseur = 3;
        // Aucune changes neither the text nor the marks nor the caret. The word "src" would be
        // marked in any other view.
        isSpam(u.state, u.row, Vue::Aucune, true);
        QCOMPARE(u.state.TxtAreaSource, QStringLiteral("kept"));
        QVERIFY(u.state.SourceMarks.isEmpty());
        QCOMPARE(u.state.SourceCurseur, qsizetype(3));
    }

    // A message's bidirectional controls show as their code points in the summaries; the source views
    // show the message's bytes one per character, where such a control is its three UTF-8 bytes and
    // never the control. The marks fall on their words all the same; the verdict is that of the message
    // as it came.
    void bidiVisible_data() {
        QTest::addColumn<Vue>("vue");
        QTest::addColumn<bool>("octets");
        QTest::newRow("summary") << Vue::Resume << false;
        QTest::newRow("summary with HTML") << Vue::ResumeHtml << false;
        QTest::newRow("source") << Vue::Source << true;
        QTest::newRow("raw source") << Vue::SourceBrute << true;
    }
    void bidiVisible() {
        QFETCH(Vue, vue);
        QFETCH(bool, octets);
        Message m;
        // Bidirectional controls are placed in the sender, subject, To, Cc and body.
        m.from = u"Service \u2067lapyaP\u2069 <s@x.org>"_qs;
        m.subject = u"Facture \u202Efdp.exe"_qs;
        m.to = u"\u202Eother@x.org"_qs;
        m.cc = u"\u200Fme@example.com"_qs;
        m.plain = m.html = u"Voir \u202Efdp.exe\u202C"_qs;
        const QString texte = QStringLiteral("From: ") + m.from + QStringLiteral("\r\nTo: ") + m.to +
                              QStringLiteral("\r\nCc: ") + m.cc + QStringLiteral("\r\nSubject: ") +
                              m.subject + QStringLiteral("\r\n\r\n") + m.plain + QStringLiteral("\r\n");
        // Raw bytes in UTF-8, so each control becomes three bytes. The source views show each of
        // those bytes as one character.
        m.raw = texte.toUtf8();
        UnMessage u(m, QStringLiteral("me@example.com"), {"fdp.exe"});
        // The verdict is spam in every view, since "fdp.exe" is in the message.
        QCOMPARE(isSpam(u.state, u.row, vue, true), Verdict::Spam);
        const QString& shown = u.state.TxtAreaSource;
        for (const char16_t c : {u'\u2067', u'\u2069', u'\u202E', u'\u202C', u'\u200F'})
            QVERIFY2(!shown.contains(QChar(c)), qPrintable(QString::number(c, 16)));
        const QStringList attendus =
            octets ? QStringList{QString::fromLatin1(texte.toUtf8())}
                   : QStringList{u"Service <U+2067>lapyaP<U+2069> <s@x.org>"_qs,
                                 u"Facture <U+202E>fdp.exe"_qs, u"<U+202E>other@x.org"_qs,
                                 u"<U+200F>me@example.com"_qs, u"Voir <U+202E>fdp.exe<U+202C>"_qs};
        for (const QString& t : attendus)
            QVERIFY2(shown.contains(filter::FinsDeLigneLF(t)), qPrintable(shown));
        QStringList marked;
        for (const MainState::Mark& k : u.state.SourceMarks)
            marked << nom(k.genre) + QLatin1Char(' ') + shown.mid(k.pos, k.len);
        // Two block marks, from the subject and the body, then the found mark on the Cc address
        // alone, without its leading control.
        QCOMPARE(marked, (QStringList{"block fdp.exe", "block fdp.exe", "found me@example.com"}));
    }

    void keys_data() {
        QTest::addColumn<bool>("alt");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<Vue>("expected");
        QTest::newRow("none") << false << false << Vue::Resume;
        // Ctrl alone picks the summary with HTML, Alt alone picks the source, and both keys
        // together pick the raw source.
        QTest::newRow("ctrl") << false << true << Vue::ResumeHtml;
        QTest::newRow("alt") << true << false << Vue::Source;
        QTest::newRow("alt ctrl") << true << true << Vue::SourceBrute;
    }
    void keys() {
        QFETCH(bool, alt);
        QFETCH(bool, ctrl);
        QFETCH(Vue, expected);
        QCOMPARE(VueDeTouches(alt, ctrl), expected);
    }

    void colours() {
        // Blocked words and a missing recipient are drawn in red, let-pass words and a found
        // recipient in green.
        QCOMPARE(couleurMarque(Genre::Bloquer), QColor(0xFF, 0x00, 0x00));
        QCOMPARE(couleurMarque(Genre::DestAbsent), QColor(0xFF, 0x00, 0x00));
        QCOMPARE(couleurMarque(Genre::Passer), QColor(0x00, 0xC8, 0x00));
        QCOMPARE(couleurMarque(Genre::DestTrouve), QColor(0x00, 0xC8, 0x00));
    }
};

QM_TEST_MAIN(TestDisplay)
#include "tst_display.moc"
