/*
 * Exercises EmailMessage in both directions: parsing received bytes into raw and decoded headers,
 * bodies in their charsets, attachments and a compact form, and building outgoing messages into
 * SMTP data and an envelope. File-scope helpers read fixtures, inspect output for bare line ends,
 * header lines and 8-bit bytes, and run a parse on a thread with a small stack so that deep
 * recursion shows. Most tests pair a _data function of rows with a body that parses one row and
 * compares each value. Built messages are checked by parsing their toSmtpData output back with the
 * same parser, so both directions meet.
 */
#include "platform/EmailMessage.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gmime/gmime.h>
#include <memory>

using namespace qm::platform;

namespace {

// Fixtures are read from QM_TEST_SOURCE_DIR plus "/platform/data/mail/".
QByteArray fixture(const char* name) {
    QFile file(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QStringLiteral("/platform/data/mail/") +
               QLatin1String(name));
    // qFatal aborts the whole run when a fixture cannot be opened, instead of failing a single
    // row.
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing mail fixture %s", name);
    return file.readAll();
}

// Bytes of a literal that may hold NULs.
template <qsizetype N> QByteArray bytes(const char (&literal)[N]) {
    // N counts the literal's terminating NUL, so N - 1 is its length; for example, bytes("a\0b")
    // gives 3 bytes. QByteArray(const char*) alone would stop at the first NUL.
    return QByteArray(literal, N - 1);
}

// Expected strings with accents are written as UTF-8 literals and turned into characters here.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Reports any LF not preceded by CR and any CR not followed by LF, at the start and end included.
// For example, "a\r\nb\n" is true because of its last LF.
bool hasBareLineEnd(const QByteArray& data) {
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) return true;
        if (data[i] == '\r' && (i + 1 == data.size() || data[i + 1] != '\n')) return true;
    }
    return false;
}

// The header block's lines; continuation lines begin with a blank, so they never match a name.
QList<QByteArray> headerLines(const QByteArray& data) {
    // The header block ends at the first CR LF CR LF; data without one is treated as all header.
    const qsizetype end = data.indexOf("\r\n\r\n");
    return data.left(end < 0 ? data.size() : end).split('\n');
}

// Matches "name:" at the start of a line, ignoring letter case. "Bcc" does not count "Bcc-Copy:"
// because the colon must follow the name directly. The CR left at each line end by the split on LF
// does not matter for a prefix match.
int headerLineCount(const QByteArray& data, const QByteArray& name) {
    int count = 0;
    for (const QByteArray& line : headerLines(data))
        if (line.toLower().startsWith(name.toLower() + ':')) ++count;
    return count;
}

bool hasHeaderLine(const QByteArray& data, const QByteArray& name) {
    return headerLineCount(data, name) > 0;
}

// True when no byte is 0x80 or above, which is what SMTP data without an 8-bit transfer must be.
bool isSevenBit(const QByteArray& data) {
    for (const char c : data)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Parsed on a thread with a small stack (the interface thread waits meanwhile, so GMime is never used
// from two threads at once): a parse that recursed once per nesting level of its input would overflow
// it long before the input ran out.
EmailMessage parseOnSmallStack(const QByteArray& raw) {
    // The thread writes the result into m by reference, so wait() must return before m is read or
    // returned. The unique_ptr deletes the finished thread.
    EmailMessage m;
    std::unique_ptr<QThread> thread(QThread::create([&] { m = EmailMessage::parse(raw); }));
    // A 512 KiB stack: the deep rows nest tens of thousands of levels, far more than a recursion
    // of one frame per level could fit in it.
    thread->setStackSize(512 * 1024);
    thread->start();
    thread->wait();
    return m;
}

QByteArray nestedComments(int depth) {
    // nestedComments(3) gives "(((c)))": depth opening parentheses, one letter, and depth closing
    // ones.
    return QByteArray(depth, '(') + "c" + QByteArray(depth, ')');
}

// Returns an empty path when the file cannot be opened or is written short. Callers that need the
// file check isEmpty.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return {};
    return path;
}

} // namespace

class TestEmailMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // --- reading ---

    void rawSourceKeepsEveryByte_data() {
        // The third row holds an 8-bit header byte, a lone CR, a NUL and a 0xFF byte, all of which
        // must survive.
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("alternative, 8-bit body") << fixture("alternative.eml");
        QTest::newRow("cut base64") << fixture("cut-base64.eml");
        QTest::newRow("8-bit header, NUL and lone CR")
            << bytes("Subject: caf\xe9\r\nX-Odd: a\rb\r\n\r\nbo\0dy\xff\r\n");
    }
    void rawSourceKeepsEveryByte() {
        QFETCH(QByteArray, raw);
        const EmailMessage m = EmailMessage::parse(raw);
        QCOMPARE(m.rawBytes(), raw);
        // RawSource has one character per byte, so its size equals the byte count and toLatin1
        // gives the bytes back exactly, NULs and 8-bit bytes included.
        QCOMPARE(m.RawSource().size(), raw.size());
        QCOMPARE(m.RawSource().toLatin1(), raw);
    }

    // Source is the message written back by the parser, not the bytes received; it must use CR LF
    // everywhere and map one character per byte.
    void sourceIsTheMessageWrittenBack() {
        const EmailMessage m = EmailMessage::parse(fixture("alternative.eml"));
        const QString source = m.Source();
        QVERIFY(source.startsWith(QLatin1String("Return-Path: <news@boutique.example>\r\n")));
        QVERIFY(source.contains(QLatin1String("\r\nSubject: Soldes d'ete\r\n")));
        QVERIFY(source.contains(QLatin1String("\r\nTo: Claire Martin <claire@example.org>\r\n")));
        QVERIFY(source.contains(QLatin1String("\r\nContent-Type: text/plain; charset=ISO-8859-15\r\n")));
        // The 8-bit body byte appears here as the Latin-1 currency sign, because Source maps bytes
        // one to one and does not decode with the part's charset.
        // alternativeBodiesInTheirOwnCharsets reads the same byte as a euro sign.
        QVERIFY(source.contains(u("\r\nPrix : 20 ¤ au lieu de 25 ¤.\r\n")));
        QVERIFY(!hasBareLineEnd(m.sourceBytes()));
        QCOMPARE(m.Source().toLatin1(), m.sourceBytes());

        // A message that arrived with bare LF is written back with CR LF too.
        const EmailMessage lf = EmailMessage::parse("Subject: hi\nTo: a@x.org\n\nline 1\nline 2\n");
        // Every bare LF of the input comes back as CR LF.
        QVERIFY(lf.Source().contains(QLatin1String("Subject: hi\r\nTo: a@x.org\r\n\r\nline 1\r\nline 2")));
        QVERIFY(!hasBareLineEnd(lf.sourceBytes()));
    }

    void headerLookup_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The first of the two Received fields is returned, unfolded: the CR LF and TAB of its
        // fold leave a single blank after "4711;".
        QTest::newRow("first of two, folded with a TAB")
            << "Received"
            << "from mx.example (mx.example [192.0.2.1]) by pop.example with ESMTP id 4711; "
               "Tue, 4 Jun 2024 09:12:03 +0200";
        // Field names match whatever their letter case.
        QTest::newRow("any letter case") << "message-id"
                                         << "<20240604091158.4711@boutique.example>";
        QTest::newRow("a header of the top part") << "CONTENT-TYPE"
                                                  << "multipart/alternative; boundary=\"----=_Part_4711\"";
        QTest::newRow("From as written") << "From"
                                         << "\"Boutique du Coin\" <news@boutique.example>";
        QTest::newRow("missing") << "Cc"
                                 << "";
        // "Content" must not match "Content-Type": names are compared whole, not as prefixes.
        QTest::newRow("a name that is only a prefix") << "Content"
                                                      << "";
        // Content-Transfer-Encoding exists only in the inner parts, and header() reads the
        // message's own header block only.
        QTest::newRow("a header of an inner part is not the message's") << "Content-Transfer-Encoding"
                                                                        << "";
    }
    void headerLookup() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(EmailMessage::parse(fixture("alternative.eml")).header(name), expected);
    }

    // A Message-ID value names an id only when it reads as one; anything doubtful names none.
    void idNomme_data() {
        QTest::addColumn<QByteArray>("valeur");
        QTest::addColumn<QByteArray>("id"); // empty: none
        // Shortens each row to a name, a value and the id expected.
        const auto ligne = [](const char* nom, const QByteArray& valeur, const QByteArray& id) {
            QTest::newRow(nom) << valeur << id;
        };
        // Real forms.
        ligne("plain", "<a@b>", "a@b");
        ligne("dots on both sides", "<1.2.x@mail.example.org>", "1.2.x@mail.example.org");
        ligne("blanks around", " \t<a@b> ", "a@b");
        ligne("a comment after", "<a@b> (list)", "a@b");
        ligne("a comment before, no blank", "(list)<a@b>", "a@b");
        ligne("nested comments", "(a (b (c)) d) <a@b>", "a@b");
        ligne("a quoted bracket in a comment", "(a \\) b) <a@b>", "a@b");
        // A fold (CR LF and a blank) counts as whitespace around the id and its comment.
        ligne("folded", "\r\n <a@b>\r\n (x)", "a@b");
        ligne("every atext sign", "<!#$%&'*+-/=?^_`{|}~@x>", "!#$%&'*+-/=?^_`{|}~@x");
        ligne("a domain literal", "<a@[192.0.2.1]>", "a@[192.0.2.1]");
        ligne("UTF-8 letters", "<caf\xc3\xa9@exemple.fr>", "caf\xc3\xa9@exemple.fr");
        // Odd but real: the old forms, comments and blanks between the words.
        ligne("a quoted left side", "<\"a b\"@example.org>", "\"a b\"@example.org");
        ligne("blanks inside the brackets", "< a@b >", "a@b");
        ligne("comments inside the brackets", "<(x)a(y)@(z)b(w)>", "a@b");
        ligne("blanks around the dots", "<a . b@example . org>", "a.b@example.org");
        ligne("a quoted word among atoms", "<a.\"b c\"@d>", "a.\"b c\"@d");
        ligne("a literal with blanks", "<a@[ 192.0.2.1 ]>", "a@[192.0.2.1]");
        // This value is exactly kIdMessageMax bytes: "<", kIdMessageMax - 4 letters, and "@b>".
        // The row "past the length bound" has one letter more, kIdMessageMax + 1 bytes, and must
        // give no id.
        ligne("at the length bound", "<" + QByteArray(kIdMessageMax - 4, 'a') + "@b>",
              QByteArray(kIdMessageMax - 4, 'a') + "@b");
        // Not ids.
        ligne("empty", "", "");
        ligne("blanks", " \t", "");
        ligne("<>", "<>", "");
        ligne("<> and a comment", "<> (none)", "");
        ligne("a comment and <>", "(none) <>", "");
        ligne("a comment inside <>", "< (x) >", "");
        ligne("a comment alone", "(none)", "");
        ligne("an unclosed comment", "(abc", "");
        ligne("an unclosed comment after <", "<(abc", "");
        // A comment left open or closed once too often anywhere makes the whole value doubtful,
        // even after a good id.
        ligne("an unclosed comment after an id", "<a@b> (x", "");
        ligne("a comment closed twice", "<a@b> (x))", "");
        ligne("without brackets", "a@b", "");
        ligne("a word", "abc", "");
        ligne("no @", "<abc>", "");
        ligne("empty left", "<@b>", "");
        ligne("empty right", "<a@>", "");
        ligne("empty quoted left", "<\"\"@b>", "");
        ligne("empty literal", "<a@[]>", "");
        ligne("two @", "<a@b@c>", "");
        ligne("no closing bracket", "<a@b", "");
        ligne("no opening bracket", "a@b>", "");
        // After the id, only blanks and comments may follow; a second id or a word rejects the
        // value.
        ligne("two ids", "<a@b> <c@d>", "");
        ligne("a word after", "<a@b> x", "");
        ligne("a blank between two words", "<a b@c>", "");
        ligne("two dots", "<a..b@c>", "");
        ligne("a dot first", "<.a@b>", "");
        ligne("a dot last", "<a.@b>", "");
        ligne("a quoted string on the right", "<a@\"b\">", "");
        ligne("an unclosed quoted string", "<\"a@b>", "");
        ligne("an unclosed literal", "<a@[b>", "");
        ligne("a control character", "<a\x01@b>", "");
        ligne("a quoted pair at the end", "<a@b> (\\", "");
        // Megabytes of open comments, with or without a leading "<", must still be answered, and
        // answered with no id.
        ligne("megabytes of \" (\"", QByteArray(" (").repeated(1 << 20), "");
        ligne("< and megabytes of (", "<" + QByteArray(1 << 20, '('), "");
        ligne("past the length bound", "<" + QByteArray(kIdMessageMax - 3, 'a') + "@b>", "");
    }
    void idNomme() {
        QFETCH(QByteArray, valeur);
        QFETCH(QByteArray, id);
        // idNomme is a free function taking raw bytes; an empty QByteArray stands for "no id".
        QCOMPARE(qm::platform::idNomme(valeur), id);
    }

    void subject_data() {
        // raw is Subject(): the value unfolded but not decoded. decoded is subjectDecoded().
        QTest::addColumn<QByteArray>("headerLine");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("decoded");

        QTest::newRow("plain") << QByteArray("Subject: Hello world") << "Hello world"
                               << "Hello world";
        QTest::newRow("blanks in front dropped") << QByteArray("Subject: \t  padded") << "padded"
                                                 << "padded";
        // When the value starts on the next line, the fold and its blank are dropped, and no
        // leading blank is left.
        QTest::newRow("value starts on the next line") << QByteArray("Subject:\r\n Next line") << "Next line"
                                                       << "Next line";
        // Each CR LF and the blank that starts the fold become one blank, and further blanks stay.
        // So "a\r\n\t  b" gives "a" followed by three blanks and "b".
        QTest::newRow("each fold gives one blank, further blanks stay")
            << QByteArray("Subject: a\r\n\t  b\r\n c") << "a   b c"
            << "a   b c";
        // The Q encoding's underscore stays in the raw subject and becomes a space only when
        // decoded.
        QTest::newRow("Q word keeps its underscore when raw")
            << QByteArray("Subject: =?ISO-8859-1?Q?Bon_jour?=") << "=?ISO-8859-1?Q?Bon_jour?="
            << "Bon jour";
        QTest::newRow("text around a word keeps its blanks")
            << QByteArray("Subject: Re: =?UTF-8?Q?caf=C3=A9?= ok") << "Re: =?UTF-8?Q?caf=C3=A9?= ok"
            << u("Re: café ok");
        // Encoded words separated only by whitespace, a fold included, are joined with that
        // whitespace dropped. The space between the two decoded words comes from the leading "_"
        // of the second word.
        QTest::newRow("adjacent words, two charsets, folded, joined")
            << QByteArray("Subject: =?UTF-8?B?w4l0w6k=?=\r\n =?ISO-8859-1?Q?_=E0?=")
            << "=?UTF-8?B?w4l0w6k=?= =?ISO-8859-1?Q?_=E0?=" << u("Été à");
        // A UTF-8 sequence split over two words of the same charset decodes as one character, so
        // the words' bytes are joined before decoding.
        QTest::newRow("a character split over two words")
            << QByteArray("Subject: =?UTF-8?Q?caf=C3?= =?UTF-8?Q?=A9?=")
            << "=?UTF-8?Q?caf=C3?= =?UTF-8?Q?=A9?=" << u("café");
        QTest::newRow("lower-case letters and charset")
            << QByteArray("Subject: =?utf-8?b?w6k=?=") << "=?utf-8?b?w6k=?=" << u("é");
        // Raw 8-bit bytes show one character per byte in Subject(). subjectDecoded reads both the
        // Latin-1 byte and the two UTF-8 bytes as the same word.
        QTest::newRow("8-bit Latin-1 bytes") << QByteArray("Subject: caf\xe9") << u("caf\u00e9") << u("café");
        QTest::newRow("8-bit UTF-8 bytes, one character each when raw")
            << QByteArray("Subject: caf\xc3\xa9") << u("caf\u00c3\u00a9") << u("café");
        // An encoded word without its closing "?=" is left as it stands, in both forms.
        QTest::newRow("unterminated word stays as it is")
            << QByteArray("Subject: =?UTF-8?B?SGk") << "=?UTF-8?B?SGk"
            << "=?UTF-8?B?SGk";
        QTest::newRow("empty") << QByteArray("Subject:") << ""
                               << "";
        // "X-Subject" is a different field; only an exact "Subject" name counts.
        QTest::newRow("missing") << QByteArray("X-Subject: not this") << ""
                                 << "";
    }
    void subject() {
        QFETCH(QByteArray, headerLine);
        QFETCH(QString, raw);
        QFETCH(QString, decoded);
        // Each row's line is the first field of a minimal message with a To field and a body.
        const EmailMessage m = EmailMessage::parse(headerLine + "\r\nTo: a@x.org\r\n\r\nbody\r\n");
        QCOMPARE(m.Subject(), raw);
        QCOMPARE(m.subjectDecoded(), decoded);
    }

    void subjectOfARealMessage() {
        const EmailMessage m = EmailMessage::parse(fixture("subject-words.eml"));
        // Five words in four charsets, UTF-8, ISO-8859-1, UTF-8 again and KOI8-R, followed by
        // plain text. Date() gives the field as written.
        QCOMPARE(m.Subject(), QLatin1String("=?UTF-8?B?w4l0w6k=?= =?ISO-8859-1?Q?_=E0_Paris?= "
                                            "=?UTF-8?Q?_=E2=80=94_?= =?KOI8-R?B?8NLJ18XU?= et plus"));
        QCOMPARE(m.subjectDecoded(), u("Été à Paris — Привет et plus"));
        QCOMPARE(m.Date(), QLatin1String("Thu, 6 Jun 2024 07:29:41 +0200"));
        QCOMPARE(m.BodyPlainText(), u("Rendez-vous à 9 h.\r\n"));
    }

    void addresses_data() {
        // rawTo is To() as unfolded text; to and cc are the parsed mailboxes, each through
        // EmailAddress::toString().
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QString>("rawTo");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("cc");

        // The quotes around a display name are gone in toString(), and a dot in the name is kept.
        QTest::newRow("folded To, name with a dot")
            << fixture("subject-words.eml") << "alice@example.org,  \"Bob B.\" <bob@example.net>"
            << QStringList{"alice@example.org", "Bob B. <bob@example.net>"} << QStringList{};
        QTest::newRow("comma inside a quoted name, encoded names")
            << fixture("attachments.eml") << "\"Martin, Claire\" <claire@example.org>, bob@example.net"
            << QStringList{"Martin, Claire <claire@example.org>", "bob@example.net"}
            << QStringList{u("Renée <renee@example.org>")};
        // Group members join the flat list in their order, and the group name is dropped. An empty
        // group adds no mailbox.
        QTest::newRow("group members count, an empty group gives none")
            << QByteArray("To: team: a@x.org, Jo <b@y.org>;, c@z.org\r\nCc: undisclosed-recipients:;\r\n\r\n")
            << "team: a@x.org, Jo <b@y.org>;, c@z.org" << QStringList{"a@x.org", "Jo <b@y.org>", "c@z.org"}
            << QStringList{};
        // Field names are read in any letter case, with or without a blank after the colon.
        QTest::newRow("compact header, no blank after the colon")
            << QByteArray("TO:a@x.org\r\ncc:b@y.org\r\n\r\n") << "a@x.org" << QStringList{"a@x.org"}
            << QStringList{"b@y.org"};
        // A list with nothing readable still returns its raw text from To(), but gives no address.
        QTest::newRow("unreadable list")
            << QByteArray("To: <<>>\r\n\r\n") << "<<>>" << QStringList{} << QStringList{};
    }
    void addresses() {
        QFETCH(QByteArray, headers);
        QFETCH(QString, rawTo);
        QFETCH(QStringList, to);
        QFETCH(QStringList, cc);
        const EmailMessage m = EmailMessage::parse(headers);
        QCOMPARE(m.To(), rawTo);
        QStringList gotTo, gotCc;
        // toAddresses() and ccAddresses() each return their own list, compared as strings so that
        // a mismatch prints readably.
        for (const EmailAddress& a : m.toAddresses())
            gotTo.append(a.toString());
        for (const EmailAddress& a : m.ccAddresses())
            gotCc.append(a.toString());
        QCOMPARE(gotTo, to);
        QCOMPARE(gotCc, cc);
    }

    void senderAddress() {
        const EmailMessage m = EmailMessage::parse(fixture("attachments.eml"));
        QCOMPARE(m.From(), QLatin1String("=?UTF-8?Q?J=C3=A9r=C3=B4me_Dupr=C3=A9?= <jerome@example.fr>"));
        // The display name is the encoded word decoded; the address is bare.
        QCOMPARE(m.fromAddresses(), (QList<EmailAddress>{{u("Jérôme Dupré"), "jerome@example.fr"}}));
    }

    void alternativeBodiesInTheirOwnCharsets() {
        const EmailMessage m = EmailMessage::parse(fixture("alternative.eml"));
        // ISO-8859-15 has the euro sign where Latin-1 has the currency sign.
        QCOMPARE(m.BodyPlainText(), u("Prix : 20 € au lieu de 25 €.\r\nGaranti été 2024."));
        // plainTextBytes are the part's bytes before any charset decoding: the byte read as the
        // euro sign above is 0xA4 here.
        QCOMPARE(m.plainTextBytes(),
                 QByteArray("Prix : 20 \xa4 au lieu de 25 \xa4.\r\nGaranti \xe9t\xe9 2024."));
        // The charsets are returned as the parts declare them, letter case kept: "ISO-8859-15"
        // here, "utf-8" for the HTML part.
        QCOMPARE(m.plainTextCharset(), QByteArray("ISO-8859-15"));
        QCOMPARE(m.BodyHTML(),
                 u("<html><body><p style=\"color:red\">Prix&nbsp;: 20 € au lieu de 25 €.</p>\r\n"
                   "<p>Garanti été 2024</p></body></html>"));
        QCOMPARE(m.htmlCharset(), QByteArray("utf-8"));
        QVERIFY(m.Attachments().isEmpty());
    }

    void quotedPrintableHtmlInWindows1252() {
        const EmailMessage m = EmailMessage::parse(fixture("qp-html.eml"));
        QCOMPARE(m.BodyHTML(), u("<p>Offre spéciale – “aujourd’hui” seulement, pas demain.</p>\r\n"
                                 "<p>Tarif = 10€</p>\r\n"));
        // htmlBytes are after quoted-printable decoding but before charset decoding, so the
        // Windows-1252 bytes appear as single bytes.
        QCOMPARE(m.htmlBytes(), QByteArray("<p>Offre sp\xe9"
                                           "ciale \x96 \x93"
                                           "aujourd\x92hui\x94 seulement, pas demain.</p>\r\n"
                                           "<p>Tarif = 10\x80</p>\r\n"));
        // A message with only an HTML part has an empty plain body, and without a To field its
        // address list is empty.
        QCOMPARE(m.BodyPlainText(), QString());
        QCOMPARE(m.subjectDecoded(), u("Offre spéciale – “aujourd’hui”"));
        QVERIFY(m.toAddresses().isEmpty());
    }

    void bodyCharsetFallback_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // Rows with no charset, a wrong one or an unknown one show the fallback: valid UTF-8 is
        // read as UTF-8. Otherwise the bytes are read with a single-byte table in which the byte
        // of the "unknown charset" row is the euro sign.
        QTest::newRow("no charset, UTF-8 bytes")
            << QByteArray("text/plain") << QByteArray("caf\xc3\xa9") << u("café");
        QTest::newRow("no charset, Latin-1 bytes")
            << QByteArray("text/plain") << QByteArray("caf\xe9") << u("café");
        QTest::newRow("us-ascii that is UTF-8")
            << QByteArray("text/plain; charset=us-ascii") << QByteArray("caf\xc3\xa9") << u("café");
        QTest::newRow("unknown charset, Windows-1252 bytes")
            << QByteArray("text/plain; charset=x-no-such-set") << QByteArray("10\x80") << u("10€");
        QTest::newRow("charset alias")
            << QByteArray("text/plain; charset=latin1") << QByteArray("caf\xe9") << u("café");
        QTest::newRow("KOI8-R") << QByteArray("text/plain; charset=\"koi8-r\"")
                                << QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4") << u("Привет");
        QTest::newRow("no Content-Type at all") << QByteArray() << QByteArray("plain") << "plain";
    }
    void bodyCharsetFallback() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QByteArray raw = "Subject: x\r\n";
        // An empty contentType means no Content-Type field at all, and such a body is still plain
        // text.
        if (!contentType.isEmpty()) raw += "Content-Type: " + contentType + "\r\n";
        const EmailMessage m = EmailMessage::parse(raw + "\r\n" + body);
        QCOMPARE(m.BodyPlainText(), expected);
        // Without a transfer encoding, plainTextBytes are the body bytes exactly, whatever charset
        // was guessed.
        QCOMPARE(m.plainTextBytes(), body);
    }

    // Charsets whose decoders let a surrogate through alone: in a body each lone unit becomes U+FFFD and
    // a pair stays a character; a subject decoded by the parser holds no lone unit either.
    void loneSurrogatesBecomeReplacementCharacters_data() {
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // r is U+FFFD, the character each lone surrogate unit must become.
        const QString r(QChar::ReplacementCharacter);
        QTest::newRow("UTF-16BE, lone high") << QByteArray("utf-16be")
                                             << bytes("\xd8\x00\x00"
                                                      "A")
                                             << r + "A";
        QTest::newRow("UTF-16BE, lone low last") << QByteArray("utf-16be")
                                                 << bytes("\x00"
                                                          "A\xdc\x00")
                                                 << "A" + r;
        QTest::newRow("UTF-16BE, pair kept") << QByteArray("utf-16be") << bytes("\xd8\x3d\xde\x00") << u("😀");
        QTest::newRow("UTF-16LE, lone high") << QByteArray("utf-16le")
                                             << bytes("\x00\xd8"
                                                      "A\x00")
                                             << r + "A";
        // The byte-order mark selects big-endian here, so the two units come in low-then-high
        // order and neither forms a pair: two replacement characters.
        QTest::newRow("UTF-16 with its mark, pair the wrong way round")
            << QByteArray("utf-16") << bytes("\xfe\xff\xde\x00\xd8\x3d") << r + r;
        QTest::newRow("UTF-32BE, lone high") << QByteArray("utf-32be")
                                             << bytes("\x00\x00\xd8\x00\x00\x00\x00"
                                                      "A")
                                             << r + "A";
        QTest::newRow("UTF-32LE, lone low") << QByteArray("utf-32le")
                                            << bytes("\x00\xdc\x00\x00"
                                                     "A\x00\x00\x00")
                                            << r + "A";
    }
    void loneSurrogatesBecomeReplacementCharacters() {
        QFETCH(QByteArray, charset);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Base64, since a NUL byte in the raw text would be dropped.
        const EmailMessage m =
            EmailMessage::parse("Subject: =?" + charset + "?B?" + body.toBase64() +
                                "?=\r\nContent-Type: text/plain; charset=" + charset +
                                "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + body.toBase64() + "\r\n");
        // The body must match exactly. The subject, decoded by the parser, is only required to
        // hold no lone surrogate.
        QCOMPARE(m.BodyPlainText(), expected);
        const QString sujet = m.subjectDecoded();
        // A high unit followed by a low one is a pair and is skipped as a whole. Any other
        // surrogate unit fails the test, printing its index.
        for (qsizetype i = 0; i < sujet.size(); ++i) {
            if (sujet[i].isHighSurrogate() && i + 1 < sujet.size() && sujet[i + 1].isLowSurrogate())
                ++i;
            else
                QVERIFY2(!sujet[i].isSurrogate(), qPrintable(QString::number(i)));
        }
    }

    void attachmentsWithEncodedNames() {
        // The fixture holds four attachments and a plain body, checked one by one below.
        const EmailMessage m = EmailMessage::parse(fixture("attachments.eml"));
        QCOMPARE(m.BodyPlainText(), QLatin1String("Voici les documents."));
        const QList<EmailAttachment> list = m.Attachments();
        QCOMPARE(list.size(), 4);

        // Every byte value from 0 to 255 once, so any loss or change in transfer decoding shows in
        // list[0].data.
        QByteArray every(256, 0);
        for (int i = 0; i < 256; ++i)
            every[i] = char(i);
        QCOMPARE(list[0].Name, u("été 2024.pdf"));
        // rawName is the parameter as it stands in the header; Name is its decoded form.
        QCOMPARE(list[0].rawName, QLatin1String("UTF-8''%C3%A9t%C3%A9%202024.pdf"));
        QCOMPARE(list[0].mimeType, QLatin1String("application/pdf"));
        QCOMPARE(list[0].data, every);
        QCOMPARE(list[0].size, 256);

        // Only a Content-Type name, as an encoded word.
        QCOMPARE(list[1].Name, u("résumé.png"));
        QCOMPARE(list[1].rawName, QLatin1String("=?ISO-8859-1?Q?r=E9sum=E9=2Epng?="));
        QCOMPARE(list[1].mimeType, QLatin1String("image/png"));
        QCOMPARE(list[1].size, 16);
        // Only the length and the PNG signature at the start are checked.
        QVERIFY(list[1].data.startsWith("\x89PNG\r\n\x1a\n"));

        // A name continued over two parameters, in Latin-1.
        QCOMPARE(list[2].Name, u("Compte rendu réunion décembre.odt"));
        QCOMPARE(list[2].rawName, QLatin1String("iso-8859-1''Compte%20rendu%20r%E9union%20d%E9cembre.odt"));
        QCOMPARE(list[2].mimeType, QLatin1String("application/vnd.oasis.opendocument.text"));

        // A text part sent as an attachment is not the body.
        QCOMPARE(list[3].Name, QLatin1String("notes.txt"));
        // A text part sent as an attachment keeps its own name and its undecoded text as data.
        QCOMPARE(list[3].rawName, QLatin1String("notes.txt"));
        QCOMPARE(list[3].mimeType, QLatin1String("text/plain"));
        QCOMPARE(list[3].data, QByteArray("plain text attachment, not the body"));
    }

    void whatCountsAsAnAttachment_data() {
        // Each row's parts go inside a multipart/mixed with boundary "b"; plain is the expected
        // body and names the attachments' names.
        QTest::addColumn<QByteArray>("parts");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QStringList>("names");
        // The first text part is the body. A second unnamed inline text part is dropped from both
        // lists.
        QTest::newRow("second text part inline is neither body nor attachment")
            << QByteArray("--b\r\nContent-Type: text/plain\r\n\r\none\r\n"
                          "--b\r\nContent-Type: text/plain\r\n\r\ntwo\r\n--b--\r\n")
            << "one" << QStringList{};
        // A name does not make inline text an attachment.
        QTest::newRow("named inline text stays the body")
            << QByteArray("--b\r\nContent-Type: text/plain; name=\"body.txt\"\r\n"
                          "Content-Disposition: inline\r\n\r\ntext\r\n--b--\r\n")
            << "text" << QStringList{};
        // A named text part with no Content-Disposition is an attachment, while the unnamed first
        // part stays the body.
        QTest::newRow("named text without disposition is an attachment")
            << QByteArray("--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
                          "--b\r\nContent-Type: text/plain; name=\"list.csv\"\r\n\r\na;b\r\n--b--\r\n")
            << "body" << QStringList{"list.csv"};
        // An inline image counts as an attachment even without a name, which shows as one empty
        // name.
        QTest::newRow("unnamed inline image")
            << QByteArray(
                   "--b\r\nContent-Type: image/gif\r\nContent-Disposition: inline\r\n\r\nGIF\r\n--b--\r\n")
            << "" << QStringList{""};
        // A forwarded message is one attachment, and its inner body is not taken as the message's
        // body.
        QTest::newRow("forwarded message, not searched for a body")
            << QByteArray("--b\r\nContent-Type: message/rfc822; name=\"fwd.eml\"\r\n\r\n"
                          "Subject: inner\r\n\r\ninner body\r\n--b--\r\n")
            << "" << QStringList{"fwd.eml"};
    }
    void whatCountsAsAnAttachment() {
        QFETCH(QByteArray, parts);
        QFETCH(QString, plain);
        QFETCH(QStringList, names);
        // The outer header declares the boundary "b" used by every row.
        const EmailMessage m = EmailMessage::parse(
            "Subject: x\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n" + parts);
        QCOMPARE(m.BodyPlainText(), plain);
        QStringList got;
        for (const EmailAttachment& a : m.Attachments())
            got.append(a.Name);
        QCOMPARE(got, names);
    }

    void cutInsideBase64() {
        // The fixture ends in the middle of its base64 attachment.
        const QByteArray raw = fixture("cut-base64.eml");
        const EmailMessage m = EmailMessage::parse(raw);
        QCOMPARE(m.rawBytes(), raw);
        QCOMPARE(m.Subject(), QLatin1String("Votre facture"));
        QCOMPARE(m.BodyPlainText(), QLatin1String("Bonjour,\r\nveuillez trouver la facture ci-jointe."));
        QCOMPARE(m.Attachments().size(), 1);
        const EmailAttachment a = m.Attachments().first();
        QCOMPARE(a.Name, QLatin1String("facture.pdf"));
        // Eight whole lines of 57 bytes and the whole groups of the cut line arrived.
        QByteArray sent;
        // Rebuilds the 2000 bytes the fixture's attachment was made from, so the attachment can be
        // checked as a prefix of them.
        for (int i = 0; i < 2000; ++i)
            sent += char((i * 37 + 11) % 256);
        // The lower bound is how much of the cut data must have been decoded; the upper bound
        // shows that the attachment really is cut.
        QVERIFY2(a.size >= 8 * 57 + 21, QByteArray::number(a.size));
        QVERIFY(a.size < sent.size());
        // Whatever was decoded must be exactly the start of the bytes sent, and size must match
        // data.
        QCOMPARE(a.data, sent.left(a.size));
        QCOMPARE(a.size, a.data.size());
    }

    // A message kept as its bytes reads exactly as the message parse gave: every value, however often
    // asked, and whole again through full().
    void compactReadsTheSame_data() {
        // Each fixture is read both whole and compact; the raw row covers the no-header and 8-bit
        // cases.
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("alternative, 8-bit body") << fixture("alternative.eml");
        QTest::newRow("cut base64") << fixture("cut-base64.eml");
        QTest::newRow("cut alternative") << fixture("cut-alternative.eml");
        QTest::newRow("attachments") << fixture("attachments.eml");
        // A message without a header block is all body, as unreadableShapes also checks.
        QTest::newRow("no header block") << QByteArray("just some text\r\nand more\r\n");
        QTest::newRow("8-bit header, NUL and lone CR") << bytes(
            "Subject: =?UTF-8?B?w6l0w6k=?= caf\xe9\r\nFrom: A <a@x.org>\r\nTo: b@x.org, g: c@x.org;\r\n"
            "Cc: d@x.org\r\nBcc: e@x.org\r\nX-Odd: a\rb\r\n\r\nbo\0dy\xff\r\n");
    }
    void compactReadsTheSame() {
        QFETCH(QByteArray, raw);
        const EmailMessage whole = EmailMessage::parse(raw);
        // compact() keeps the message as its bytes, and every accessor below must give the same
        // value as the parsed one.
        const EmailMessage compact = whole.compact();
        // Each attachment becomes one string of all its fields, data in base64, so a single
        // QCOMPARE shows any difference.
        const auto names = [](const QList<EmailAttachment>& list) {
            QStringList out;
            for (const EmailAttachment& a : list)
                out << QStringList{a.Name, a.rawName, a.mimeType, QString::number(a.size),
                                   QString::fromLatin1(a.data.toBase64())}
                           .join(QLatin1Char('|'));
            return out;
        };
        const auto addresses = [](const QList<EmailAddress>& list) {
            QStringList out;
            for (const EmailAddress& a : list)
                out << a.toString();
            return out;
        };
        // The compact message is read twice, to show that a second read gives the same values as
        // the first. The whole message is then checked against itself and against raw.
        for (const EmailMessage* m : {&compact, &compact, &whole}) {
            QCOMPARE(m->rawBytes(), raw);
            QCOMPARE(m->RawSource(), whole.RawSource());
            QCOMPARE(m->Source(), whole.Source());
            QCOMPARE(m->sourceBytes(), whole.sourceBytes());
            QCOMPARE(m->BodyPlainText(), whole.BodyPlainText());
            QCOMPARE(m->BodyHTML(), whole.BodyHTML());
            QCOMPARE(names(m->Attachments()), names(whole.Attachments()));
            for (const char* h : {"Subject", "From", "To", "Cc", "Date", "X-Odd", "Content-Type"})
                QCOMPARE(m->header(QString::fromLatin1(h)), whole.header(QString::fromLatin1(h)));
            QCOMPARE(m->subjectDecoded(), whole.subjectDecoded());
            QCOMPARE(addresses(m->fromAddresses()), addresses(whole.fromAddresses()));
            QCOMPARE(addresses(m->toAddresses()), addresses(whole.toAddresses()));
            QCOMPARE(addresses(m->ccAddresses()), addresses(whole.ccAddresses()));
            QCOMPARE(addresses(m->bccAddresses()), addresses(whole.bccAddresses()));
            QCOMPARE(m->plainTextBytes(), whole.plainTextBytes());
            QCOMPARE(m->plainTextCharset(), whole.plainTextCharset());
            QCOMPARE(m->plainTextTransfer(), whole.plainTextTransfer());
            QCOMPARE(m->htmlBytes(), whole.htmlBytes());
            QCOMPARE(m->htmlCharset(), whole.htmlCharset());
            QCOMPARE(m->htmlTransfer(), whole.htmlTransfer());
        }
        // full() rebuilds the parsed form from a compact message. Compacting it again must give
        // the same HTML body.
        const EmailMessage again = compact.full();
        QCOMPARE(again.sourceBytes(), whole.sourceBytes());
        QCOMPARE(names(again.Attachments()), names(whole.Attachments()));
        QCOMPARE(again.compact().BodyHTML(), whole.BodyHTML());
    }

    // A built message has no bytes to read again: compact gives it whole. Copies of a built message
    // are each changed on their own.
    void builtMessagesCompactAndCopy() {
        // A built message, not parsed.
        EmailMessage m;
        m.setSender(QStringLiteral("me@example.org"));
        m.setTo({QStringLiteral("you@example.org")});
        m.setSubject(QStringLiteral("Première"));
        m.setBody(QStringLiteral("Corps un.\r\n"));
        // A built message has no received bytes to read again, so compact() keeps it whole, and
        // its SMTP data parses back with the same subject and body.
        const QByteArray data = m.compact().toSmtpData();
        const EmailMessage back = EmailMessage::parse(data);
        QCOMPARE(back.subjectDecoded(), QStringLiteral("Première"));
        QCOMPARE(back.BodyPlainText(), QStringLiteral("Corps un.\r\n"));
        // The envelope is still available after compact().
        QCOMPARE(m.compact().envelopeRecipients(), QStringList{QStringLiteral("you@example.org")});

        // The copy is changed in subject, body, Cc and an extra header; none of these may reach m.
        EmailMessage copy = m;
        copy.setSubject(QStringLiteral("Seconde"));
        copy.setBody(QStringLiteral("Corps deux.\r\n"));
        QVERIFY(copy.setCc({QStringLiteral("cc@example.org")}));
        QVERIFY(copy.addHeader(QStringLiteral("X-Extra"), QStringLiteral("oui")));
        // m keeps its subject, body and empty Cc, and its SMTP data has no X-Extra field.
        QCOMPARE(m.subjectDecoded(), QStringLiteral("Première"));
        QCOMPARE(m.BodyPlainText(), QStringLiteral("Corps un.\r\n"));
        QVERIFY(m.ccAddresses().isEmpty());
        QCOMPARE(EmailMessage::parse(m.toSmtpData()).header(QStringLiteral("X-Extra")), QString());
        QCOMPARE(copy.subjectDecoded(), QStringLiteral("Seconde"));
        QCOMPARE(copy.ccAddresses().value(0).address, QStringLiteral("cc@example.org"));
        QCOMPARE(EmailMessage::parse(copy.toSmtpData()).header(QStringLiteral("X-Extra")),
                 QStringLiteral("oui"));

        // A parsed message built on keeps what it was given.
        EmailMessage reponse = EmailMessage::parse("Subject: avant\r\nTo: a@x.org\r\n\r\ncorps\r\n");
        // A parsed message given a new subject keeps it through compact(), and keeps the To it was
        // parsed with.
        reponse.setSubject(QStringLiteral("après"));
        QCOMPARE(reponse.compact().subjectDecoded(), QStringLiteral("après"));
        QCOMPARE(reponse.compact().toAddresses().value(0).address, QStringLiteral("a@x.org"));
        QVERIFY(reponse.setCc({QStringLiteral("cc@x.org")}));
        // After setCc, the envelope holds the parsed To first, then the new Cc.
        QCOMPARE(reponse.envelopeRecipients(), (QStringList{u"a@x.org"_qs, u"cc@x.org"_qs}));
        QVERIFY(
            EmailMessage::parse(reponse.toSmtpData()).header(QStringLiteral("To")).contains(u"a@x.org"_qs));
    }

    void cutInsideAnUnclosedMultipart() {
        // The fixture's multipart is cut before its closing boundary. Both text parts are read as
        // far as they came, and no attachment is made from the cut.
        const EmailMessage m = EmailMessage::parse(fixture("cut-alternative.eml"));
        QCOMPARE(m.BodyPlainText(), u("Ligne 1 été\r\nLigne 2"));
        const QString html = m.BodyHTML();
        QVERIFY2(html.startsWith(
                     u("<html>\r\n<body>\r\n<p>Début du texte qui continue sur la ligne suivante</p>")),
                 qPrintable(html));
        QVERIFY(html.contains(u("Quatrième paragraphe qui")));
        // The text "alt-77" must not appear in the HTML body.
        QVERIFY(!html.contains(QLatin1String("alt-77")));
        QVERIFY(m.Attachments().isEmpty());
    }

    void unreadableShapes() {
        // No header block: the text is all body.
        EmailMessage m = EmailMessage::parse("just some text\r\nand more\r\n");
        // Text without a header block has no subject, and all of it is body.
        QCOMPARE(m.Subject(), QString());
        QVERIFY(m.BodyPlainText().contains(QLatin1String("just some text\r\nand more")));

        // Headers only, without the blank line nor a last line end.
        m = EmailMessage::parse("Subject: only headers\r\nFrom: a@b.example");
        // A header block without its blank line and last line end is still read as headers, with
        // an empty body.
        QCOMPARE(m.Subject(), QLatin1String("only headers"));
        QCOMPARE(m.From(), QLatin1String("a@b.example"));
        QCOMPARE(m.BodyPlainText(), QString());

        // NUL in a header name, in a value and in the body: dropped, the rest is read.
        const QByteArray nul = bytes("X-B\0d: 1\r\nSubject: a\0b\r\nTo: c@d.example\r\n\r\nbo\0dy\r\n");
        // rawBytes keep the NULs, while every parsed value has them removed: "X-B\0d" is read as
        // "X-Bd" and "a\0b" as "ab".
        m = EmailMessage::parse(nul);
        QCOMPARE(m.rawBytes(), nul);
        QCOMPARE(m.header(QStringLiteral("X-Bd")), QLatin1String("1"));
        QCOMPARE(m.Subject(), QLatin1String("ab"));
        QCOMPARE(m.To(), QLatin1String("c@d.example"));
        QCOMPARE(m.BodyPlainText(), QLatin1String("body\r\n"));

        // An empty input gives an empty raw source, no subject and no attachments.
        m = EmailMessage::parse(QByteArray());
        QCOMPARE(m.RawSource(), QString());
        QCOMPARE(m.Subject(), QString());
        QVERIFY(m.Attachments().isEmpty());
    }

    void hostileShapesEndQuickly_data() {
        // Each row is a large or malformed input that must parse within the time bound below.
        QTest::addColumn<QByteArray>("raw");

        // Every level opens a new multipart inside the previous one's first part, 10 000 deep.
        QByteArray nested = "Subject: deep\r\n";
        for (int i = 0; i < 10000; ++i)
            nested += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i) +
                      "\"\r\n\r\n--b" + QByteArray::number(i) + "\r\n";
        nested += "Content-Type: text/plain\r\n\r\nhello\r\n";
        QTest::newRow("10 000 nested multiparts") << nested;

        // A 4 MiB subject: 4 << 20 bytes of 'x'.
        QTest::newRow("4 MB header line")
            << "Subject: " + QByteArray(4 << 20, 'x') + "\r\nTo: a@b.example\r\n\r\nbody\r\n";
        QTest::newRow("4 MB address list")
            << "To: " + QByteArray("a@b.example, ").repeated(300000) + "\r\n\r\nbody\r\n";

        // One subject folded 50 000 times.
        QByteArray folds = "Subject: x";
        for (int i = 0; i < 50000; ++i)
            folds += "\r\n y";
        QTest::newRow("50 000 folds") << folds + "\r\n\r\nbody\r\n";

        // 100 000 copies of the same 8-byte field.
        QTest::newRow("100 000 header lines") << QByteArray("X-A: b\r\n").repeated(100000) + "\r\nbody";

        // 20 000 attachment parts, and the multipart is never closed.
        QByteArray parts = "Content-Type: multipart/mixed; boundary=\"p\"\r\n\r\n";
        for (int i = 0; i < 20000; ++i)
            parts += "--p\r\nContent-Type: application/octet-stream; name=\"f" + QByteArray::number(i) +
                     "\"\r\n\r\nx\r\n";
        QTest::newRow("20 000 attachments, never closed") << parts;

        // 256 KiB of bytes from a fixed seed: the same bytes on every run. Each byte is the top
        // eight bits of the state.
        QByteArray noise(256 * 1024, 0);
        quint32 seed = 12345;
        for (char& c : noise) {
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 24);
        }
        QTest::newRow("256 KB of noise") << noise;
        // The noise comes after a multipart with an empty boundary.
        QTest::newRow("noise after a header")
            << "Content-Type: multipart/mixed; boundary=\"\"\r\n\r\n" + noise;
        // A quote that never closes in a parameter, and an RFC 2231 piece numbered 99999.
        QTest::newRow("unclosed quotes in parameters")
            << QByteArray("Content-Type: multipart/mixed; boundary=\"abc\r\nContent-Disposition: "
                          "attachment; filename*0*=\"x; filename*99999*=y\r\n\r\n--abc\r\n");
        // 100 000 copies of CR LF, LF and CR, 400 000 bytes in all, with no text.
        QTest::newRow("only line ends") << QByteArray("\r\n\n\r").repeated(100000);
    }
    void hostileShapesEndQuickly() {
        // Each row is parsed in one call, and its time is measured.
        QFETCH(QByteArray, raw);
        QElapsedTimer timer;
        timer.start();
        const EmailMessage m = EmailMessage::parse(raw);
        // A shape that went quadratic on these sizes would take many minutes; the bound leaves room for
        // the sanitizers on a loaded machine (the 4 MB list alone takes about 10 s there, 30 s under load);
        // the test's own time limit is 300 s.
        QVERIFY2(timer.elapsed() < 120000, QByteArray::number(timer.elapsed()));
        // Whatever happened while parsing, the bytes received are kept exactly.
        QCOMPARE(m.rawBytes(), raw);
        // What could be read is consistent with the source it came from.
        QVERIFY(m.sourceBytes().size() <= 2 * raw.size() + 4096);
    }

    // A header value longer than any real one is held by the message, not read by GMime (whose header
    // reader and encoded-word reader both went quadratic on it: minutes for 3 MB). Read back, everything is
    // as GMime gives an ordinary value: the value unfolded, the source as received, the fields around it.
    void longValuesAreReadWhole_data() {
        // Each row is one field, its expected header() value, and for the To row the number of
        // mailboxes it holds.
        QTest::addColumn<QByteArray>("field"); // folded as sent, CR LF
        QTest::addColumn<QString>("value");    // header() of it
        QTest::addColumn<int>("mailboxes");    // in To, when the field is To
        // 5000 copies of a 14-byte encoded-word start that never closes, 70 000 bytes, and then a
        // word. Nothing decodes, so the value is the text itself.
        const QByteArray casses = QByteArray("=?utf-8?B?SGk ").repeated(5000) + "viagra";
        QTest::newRow("encoded words never closed")
            << "Subject: " + casses << QString::fromLatin1(casses) << 0;
        // 20 000 folds. Each CR LF and the blank after it become one blank, so the value is
        // "Offre" and " pli" 20 000 times.
        QByteArray plie = "Subject: Offre";
        QString lu = QStringLiteral("Offre");
        for (int i = 0; i < 20000; ++i) {
            plie += "\r\n pli";
            lu += QStringLiteral(" pli");
        }
        QTest::newRow("folded on 20 000 lines") << plie << lu << 0;
        // A lower-case name with a blank before the colon, a TAB after it, and TAB folds. The
        // leading TAB is dropped, and each "\r\n\t" becomes one blank.
        QTest::newRow("folded with TABs, lower-case name, blank before the colon")
            << "subject :\t" + QByteArray("mot\r\n\t").repeated(5000) + "fin"
            << QString(QStringLiteral("mot ").repeated(5000) + QStringLiteral("fin")) << 0;
        // 1000 named recipients, each followed by a comma and a fold, then one last bare address,
        // which makes 1001 mailboxes. The value is the field without "To: " and with each CR LF
        // removed; the blank after each CR LF stays.
        QByteArray to = "To: ";
        for (int i = 0; i < 1000; ++i)
            to += "Destinataire " + QByteArray::number(i) + " <d" + QByteArray::number(i) + "@x.org>,\r\n ";
        to += "me@example.com";
        QTest::newRow("a thousand recipients")
            << to << QString::fromLatin1(to.mid(4)).replace(QLatin1String("\r\n"), QString()) << 1001;
        // A subject of 16 × 1024 + 1 bytes, one byte past the length bound.
        QTest::newRow("just over the bound")
            << "Subject: " + QByteArray(16 * 1024 + 1, 'x') << QString(16 * 1024 + 1, u'x') << 0;
    }
    void longValuesAreReadWhole() {
        QFETCH(QByteArray, field);
        QFETCH(QString, value);
        QFETCH(int, mailboxes);
        // The tested field sits between a From field and fields after it, so the test shows that
        // the fields around a long value are still read.
        const QByteArray raw =
            "From: a@b.example\r\n" + field +
            "\r\nX-After: still read\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nbody\r\n";
        const EmailMessage m = EmailMessage::parse(raw);
        // The name is the text before the first colon, trimmed: "subject :" gives "subject".
        const QString name = QString::fromLatin1(field.left(field.indexOf(':')).trimmed());
        QCOMPARE(m.header(name), value);
        QCOMPARE(m.header(QStringLiteral("X-After")), QLatin1String("still read"));
        QCOMPARE(m.fromAddresses().value(0).address, QLatin1String("a@b.example"));
        QCOMPARE(m.BodyPlainText(), QLatin1String("body\r\n"));
        // The source is the message as received, the long field folded as it came.
        QCOMPARE(m.sourceBytes(), raw);
        // The subject rows also check the decoded form and the compact form. The To row counts
        // mailboxes and checks the last one.
        if (name.compare(QLatin1String("subject"), Qt::CaseInsensitive) == 0) {
            // Nothing in these subjects decodes: the decoded subject is the text.
            QCOMPARE(m.subjectDecoded(), value);
            // A compact message works it all out again from its bytes.
            QCOMPARE(m.compact().Subject(), value);
        } else {
            QCOMPARE(m.toAddresses().size(), mailboxes);
            QCOMPARE(m.toAddresses().last().address, QLatin1String("me@example.com"));
        }
    }

    // A long value read anywhere in the message: in an embedded message's header, a part's header, or a
    // body line that only looks like a field. The message reads as the same message with a short value
    // in its place would, that value then swapped for the long one: the source, the bodies, the
    // attachments (a forwarded message is one) and the header.
    void longValuesAnywhereAreReadWhole_data() {
        // Each message has {V} where the long value goes; value is what replaces it.
        QTest::addColumn<QByteArray>("message"); // {V} where the value goes
        QTest::addColumn<QByteArray>("value");
        // 2000 unclosed encoded-word starts for header fields, and 4000 plain words for body
        // lines.
        const QByteArray casses = QByteArray("=?utf-8?B?SGk ").repeated(2000) + "viagra";
        const QByteArray texte = QByteArray("un mot ").repeated(4000) + "viagra";
        const QByteArray top = "From: a@b.example\r\nSubject: Bonjour\r\nMIME-Version: 1.0\r\n";
        const QByteArray mixte = top + "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
        const QByteArray note = "--b\r\nContent-Type: text/plain\r\n\r\nVoici.\r\n";
        const QByteArray joint = "From: c@d.example\r\nSubject: {V}\r\nX-Note: {V}\r\n\r\nTexte joint.\r\n";
        // The long value sits in the Subject and X-Note of a message attached as message/rfc822.
        QTest::newRow("an attached message's header")
            << mixte + note + "--b\r\nContent-Type: message/rfc822\r\n\r\n" + joint + "--b--\r\n"
            << casses;
        QTest::newRow("an attached message's header, 3 MB")
            << mixte + note + "--b\r\nContent-Type: message/rfc822\r\n\r\n" + joint + "--b--\r\n"
            << QByteArray("=?utf-8?B?SGk ").repeated(3 << 18);
        // The whole top-level body is one forwarded message.
        QTest::newRow("a message that is one forwarded message")
            << top + "Content-Type: message/rfc822\r\n\r\n" + joint << casses;
        QTest::newRow("a message forwarded in a forwarded one")
            << top +
                   "Content-Type: message/rfc822\r\n\r\nFrom: e@f.example\r\n"
                   "Content-Type: message/rfc822\r\n\r\n" +
                   joint
            << casses;
        QTest::newRow("a digest's part")
            << top + "Content-Type: multipart/digest; boundary=\"b\"\r\n\r\n--b\r\n\r\n" + joint + "--b--\r\n"
            << casses;
        QTest::newRow("a part's header")
            << mixte + "--b\r\nContent-Type: text/plain\r\nX-Note: {V}\r\n\r\nVoici.\r\n--b--\r\n"
            << casses;
        // A body line in the form of a field, "Note: ...", holding the long text.
        QTest::newRow("the body's first line")
            << top + "Content-Type: text/plain\r\n\r\nNote: {V}\r\nFin.\r\n"
            << texte;
        // The same line with 8-bit UTF-8 bytes, continued on a folded line.
        QTest::newRow("the body's first line, folded")
            << top + "Content-Type: text/plain\r\n\r\nNote: d\xc3\xa9"
                     "but\r\n  {V}\r\nFin.\r\n"
            << texte;
        QTest::newRow("a quoted-printable body's line")
            << mixte + note +
                   "--b\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                   "<p>\r\nNote: {V}\r\n--b--\r\n"
            << texte;
        // A line in the preamble, before the first boundary.
        QTest::newRow("a line before the first part") << mixte + "Note: {V}\r\n" + note + "--b--\r\n"
                                                      << casses;
        // A header line without a colon, followed by the long field.
        QTest::newRow("after a line that is no field")
            << top + "Content-Type: text/plain\r\npas un champ\r\nX-Note: {V}\r\n\r\nFin.\r\n"
            << casses;
    }
    void longValuesAnywhereAreReadWhole() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, value);
        // The short value that stands in the expected message; it occurs nowhere else in these
        // messages.
        const QByteArray court = "COURT-1234";
        // lu is read with the long value; attendu is read with the short one.
        const EmailMessage lu = EmailMessage::parse(QByteArray(message).replace("{V}", value));
        const EmailMessage attendu = EmailMessage::parse(QByteArray(message).replace("{V}", court));
        // Replaces the short value with the long one in whatever attendu gives, so each value of
        // lu must equal it.
        const auto avec = [&](QByteArray b) { return b.replace(court, value); };
        const auto avecTexte = [&](QString t) {
            return t.replace(QString::fromLatin1(court), QString::fromLatin1(value));
        };
        // QVERIFY instead of QCOMPARE: a failing QCOMPARE would print megabytes.
        QVERIFY(lu.sourceBytes() == avec(attendu.sourceBytes()));
        QVERIFY(lu.BodyPlainText() == avecTexte(attendu.BodyPlainText()));
        QVERIFY(lu.BodyHTML() == avecTexte(attendu.BodyHTML()));
        // "Note" is no field of the top-level header in any row, so both sides must agree that it
        // is absent.
        for (const char* name : {"Subject", "From", "X-Note", "Note"})
            QVERIFY(lu.header(QLatin1String(name)) == avecTexte(attendu.header(QLatin1String(name))));
        const QList<EmailAttachment> pieces = lu.Attachments();
        const QList<EmailAttachment> piecesAttendues = attendu.Attachments();
        // The same number of attachments, each with the same type and, after the substitution, the
        // same data.
        QCOMPARE(pieces.size(), piecesAttendues.size());
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            QCOMPARE(pieces[i].mimeType, piecesAttendues[i].mimeType);
            QVERIFY(pieces[i].data == avec(piecesAttendues[i].data));
        }
        // What the checks above compare is there at all.
        QVERIFY(lu.sourceBytes().contains(value));
        // The expected message never holds the long value, so every comparison above depended on
        // the substitution.
        QVERIFY(!attendu.sourceBytes().contains(value));
    }

    // Thousands of short fields, in the message's header, an attached message's or a body that only looks
    // like fields: every one is still read where a field is read, in its order, and the body is the body.
    void manyFieldsAreReadWhole_data() {
        // sujet, corps and joint are what header("Subject"), the plain body and the one attachment
        // must give.
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("sujet"); // header("Subject")
        QTest::addColumn<QString>("corps"); // the plain body
        QTest::addColumn<QString>("joint"); // the attached message, whole ("" for none)
        // 3000 distinct fields, from "X-F0: v0" to "X-F2999: v2999".
        QByteArray champs;
        for (int i = 0; i < 3000; ++i)
            champs += "X-F" + QByteArray::number(i) + ": v" + QByteArray::number(i) + "\r\n";
        const QByteArray texte = "Content-Type: text/plain\r\n\r\nVoici.\r\n";
        // A second To, a second Subject and a second X-F1, placed after the 3000 fields.
        const QByteArray tard = "To: tard@x.org\r\nSubject: en dernier\r\nX-F1: encore\r\n";
        // The first Subject, "Bonjour", comes before the later "en dernier" and is the one read.
        QTest::newRow("the message's header")
            << "From: a@b.example\r\nSubject: Bonjour\r\n" + champs + tard + texte << u"Bonjour"_qs
            << u"Voici.\r\n"_qs << QString();
        // The only Subject is the late one, so it is read.
        QTest::newRow("the message's header, the subject last")
            << "From: a@b.example\r\n" + champs + tard + "MIME-Version: 1.0\r\n" + texte << u"en dernier"_qs
            << u"Voici.\r\n"_qs << QString();
        // The attached message carries the 3000 fields itself; the top-level header has none of
        // them.
        const QByteArray attache =
            "From: c@d.example\r\n" + champs + "Subject: joint\r\n\r\nTexte joint.\r\n";
        QTest::newRow("an attached message's header")
            << "From: a@b.example\r\nSubject: Bonjour\r\nMIME-Version: 1.0\r\n"
               "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n" +
                   texte + "--b\r\nContent-Type: message/rfc822\r\n\r\n" + attache + "--b--\r\n"
            << u"Bonjour"_qs << u"Voici."_qs << QString::fromLatin1(attache);
        // The field-like lines come after the blank line, so they are body text and not fields.
        QTest::newRow("a body of field-like lines")
            << "From: a@b.example\r\nSubject: Bonjour\r\nContent-Type: text/plain\r\n\r\n" + champs
            << u"Bonjour"_qs << QString::fromLatin1(champs) << QString();
        // The Content-Type comes only after the 3000 fields and still makes the message multipart.
        QTest::newRow("the body's type after the fields")
            << "From: a@b.example\r\nSubject: Bonjour\r\nMIME-Version: 1.0\r\n" + champs +
                   "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n" + texte + "--b--\r\n"
            << u"Bonjour"_qs << u"Voici."_qs << QString(); // the line end before a boundary is the boundary's
    }
    void manyFieldsAreReadWhole() {
        QFETCH(QByteArray, message);
        QFETCH(QString, sujet);
        QFETCH(QString, corps);
        QFETCH(QString, joint);
        const EmailMessage m = EmailMessage::parse(message);
        // The source must be the message exactly as received.
        QVERIFY(m.sourceBytes() == message);
        QCOMPARE(m.header(u"Subject"_qs), sujet);
        QCOMPARE(m.subjectDecoded(), sujet);
        QCOMPARE(m.fromAddresses().value(0).address, u"a@b.example"_qs);
        QCOMPARE(m.BodyPlainText(), corps);
        // This skips the one row whose X-F lines are body, not header.
        if (!message.startsWith("From: a@b.example\r\nSubject: Bonjour\r\nContent-Type")) {
            // The first of two fields of one name is the one read.
            QCOMPARE(m.header(u"x-f1"_qs), joint.isEmpty() ? u"v1"_qs : QString());
            // In rows with fields in the top-level header, the first X-F1 ("v1") wins over the
            // later "encore". In the attached-message row, neither field belongs to the top-level
            // header.
            QCOMPARE(m.header(u"X-F2999"_qs), joint.isEmpty() ? u"v2999"_qs : QString());
        }
        // Only the rows with the late To have a To field at all.
        if (message.contains(tardTo())) QCOMPARE(m.toAddresses().value(0).address, u"tard@x.org"_qs);
        const QList<EmailAttachment> pieces = m.Attachments();
        // Only the attached-message row has an attachment.
        QCOMPARE(pieces.size(), joint.isEmpty() ? 0 : 1);
        // Without its last line end, the boundary's.
        if (!joint.isEmpty()) QVERIFY(pieces[0].data == joint.toLatin1().chopped(2));
        // The compact form reads the same subject again from the bytes.
        QCOMPARE(m.compact().Subject(), sujet);
    }
    // Returns the late To field that manyFieldsAreReadWhole searches for.
    static QByteArray tardTo() { return "To: tard@x.org"; }

    // GMime's decoding of a subject looks for the end of each encoded word up to the end of the text;
    // past the last "?=" the text is decoded in pieces. Random subjects full of words, broken words and
    // 8-bit text decode exactly as GMime decodes them whole.
    void subjectsDecodeAsGMimeDecodesThemWhole() {
        (void)EmailMessage::parse("Subject: s\r\n\r\n"); // GMime set up as the message sets it up
        // The same fallback charsets are given to this direct GMime call: UTF-8 first, then
        // Windows-1252.
        GMimeParserOptions* options = g_mime_parser_options_new();
        const char* fallback[] = {"utf-8", "windows-1252", nullptr};
        g_mime_parser_options_set_fallback_charsets(options, fallback);
        // Fragments of encoded words, charset names, encodings, blanks, 8-bit bytes and whole
        // words, joined at random into subjects.
        const char* const pieces[] = {"=?",
                                      "utf-8",
                                      "?B?",
                                      "?Q?",
                                      "?b?",
                                      "?=",
                                      "SGk",
                                      " ",
                                      " ",
                                      "\t",
                                      "  ",
                                      "\xc3\xa9",
                                      "\xe9",
                                      "a",
                                      "=",
                                      "?",
                                      "_",
                                      "=C3=A9",
                                      "iso-8859-1",
                                      "x*fr",
                                      "Y2Fm",
                                      "w6k=",
                                      "koi8-r",
                                      "=E9",
                                      "Offre ",
                                      "=?utf-8?B?SGk ",
                                      "=?UTF-8?Q?caf=C3=A9?= "};
        // A fixed seed, so the 400 subjects are the same on every run and a failure can be
        // repeated.
        quint32 seed = 20261214;
        // next(n) returns a value from 0 to n - 1, taken from the state above its lowest 8 bits.
        const auto next = [&seed](quint32 n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int essai = 0; essai < 400; ++essai) {
            QByteArray subject;
            // Each subject is at least 200 and less than 3200 bytes long, plus at most one extra
            // piece when the loop overshoots.
            const quint32 taille = 200 + next(3000);
            while (quint32(subject.size()) < taille)
                subject += pieces[next(std::size(pieces))];
            // Often no word closes after the middle, as in the hostile shapes.
            if (next(2) == 0) subject.replace("?=", "?_");
            // The parsed value must decode like GMime's decoding of the whole text.
            const EmailMessage m = EmailMessage::parse("Subject: " + subject + "\r\n\r\nbody\r\n");
            // header() gives one character per byte, so toLatin1 gives back the bytes that GMime
            // is handed.
            const QByteArray lu = m.header(QStringLiteral("Subject")).toLatin1();
            // The GMime result is UTF-8 and is freed with g_free once converted.
            char* whole = g_mime_utils_header_decode_text(options, lu.constData());
            const QString attendu = QString::fromUtf8(whole);
            g_free(whole);
            // On failure, the subject that broke is printed.
            QVERIFY2(m.subjectDecoded() == attendu, lu.constData());
        }
        // The options are freed after all 400 trials.
        g_mime_parser_options_free(options);
    }

    // GMime's address parser recurses once per group: 45 000 nested groups in one field overflowed the
    // stack. Such fields are flattened, wherever GMime reads a header block.
    void deeplyNestedAddressFieldsAreFlattened_data() {
        // field is the field that must be read back flattened; an empty field means only the
        // source is checked.
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("field"); // the field read back flattened
        // 45 000 nested groups, "g:" repeated: 90 000 bytes.
        const QByteArray groups = QByteArray("g:").repeated(45000);
        QTest::newRow("To") << "To: " + groups + "\r\n\r\n"
                            << "To";
        QTest::newRow("From") << "From: " + groups + "\r\n\r\n"
                              << "From";
        for (const char* name : {"Cc", "Bcc", "Reply-To", "Sender", "Resent-From"})
            QTest::newRow(name) << QByteArray(name) + ": " + groups + "\r\nSubject: s\r\n\r\nbody"
                                << QString::fromLatin1(name);
        // Name matching ignores letter case and blanks before the colon.
        QTest::newRow("any letter case, blanks before the colon") << "tO \t: " + groups + "\r\n\r\n"
                                                                  << "To";
        // Here a fold separates every group from the next.
        QTest::newRow("folded on every group") << "To: " + QByteArray("g:\r\n ").repeated(45000) + "g\r\n\r\n"
                                               << "To";
        // Here the groups follow an unclosed quote.
        QTest::newRow("after a quote that never closes") << "To: \"x " + groups + "\r\n\r\n"
                                                         << "To";
        QTest::newRow("behind quoted names") << "To: " + QByteArray("\"q\":").repeated(45000) + "\r\n\r\n"
                                             << "To";
        QTest::newRow("behind comments") << "To: " + QByteArray("(c)g:").repeated(45000) + "\r\n\r\n"
                                         << "To";
        QTest::newRow("behind addresses in angle brackets")
            << "To: " + QByteArray("<a@x.org>:").repeated(45000) + "\r\n\r\n"
            << "To";
        QTest::newRow("inside angle brackets left open") << "To: <a@x.org " + groups + ">\r\n\r\n"
                                                         << "To";
        QTest::newRow("encoded words as group names")
            << "To: " + QByteArray("=?utf-8?q?g?=:").repeated(45000) + "\r\n\r\n"
            << "To";
        // Comments nested 100 000 deep after an address.
        QTest::newRow("comments 100 000 deep") << "To: a@x.org " + nestedComments(100000) + "\r\n\r\n"
                                               << "To";
        // 100 000 opening parentheses that never close.
        QTest::newRow("comment left open") << "To: a@x.org " + QByteArray(100000, '(') + "\r\n\r\n"
                                           << "To";
        // Header blocks GMime reads besides the message's own.
        QTest::newRow("embedded message")
            << "Subject: s\r\nContent-Type: message/rfc822\r\n\r\nTo: " + groups + "\r\n\r\nbody"
            << "";
        // The groups sit in the header of a part inside a digest.
        QTest::newRow("digest part")
            << "Subject: s\r\nContent-Type: multipart/digest; boundary=b\r\n\r\n--b\r\n\r\nFrom: " + groups +
                   "\r\n\r\nbody\r\n--b--\r\n"
            << "";
        QTest::newRow("message/global part")
            << "Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: "
               "message/global\r\n\r\nCc: " +
                   groups + "\r\n\r\nbody\r\n--b--\r\n"
            << "";
    }
    void deeplyNestedAddressFieldsAreFlattened() {
        QFETCH(QByteArray, raw);
        QFETCH(QString, field);
        // The parse runs on the 512 KiB stack.
        const EmailMessage m = parseOnSmallStack(raw);
        QCOMPARE(m.rawBytes(), raw);
        // No two groups may stay side by side anywhere in the source, the embedded header blocks
        // included.
        QVERIFY(!m.Source().contains(QLatin1String("g:g:")));
        // Rows with an empty field are header blocks other than the message's own, and only the
        // source is checked for them.
        if (field.isEmpty()) return;
        // Only the separators are gone: what the field said is still there to read.
        const QString value = m.header(field);
        // The flattened value holds neither colons nor opening parentheses.
        QVERIFY(!value.contains(QLatin1Char(':')) && !value.contains(QLatin1Char('(')));
        // For the To row, the raw input is 90 008 bytes, so the check asks for more than 89 908.
        // If only the 45 000 colons are removed, 45 000 characters remain, and doubled that is 90
        // 000, which passes.
        QVERIFY2(value.size() * 2 > raw.size() - 100, QByteArray::number(value.size()));
        // Where a real address came first, it is still the first address read.
        if (raw.contains("a@x.org")) QCOMPARE(m.toAddresses().value(0).address, QLatin1String("a@x.org"));
    }

    // GMime copies an encoded word's or an RFC 2231 value's charset name onto the stack: a name of a
    // megabyte overflowed it. Such a word or value reads as plain text; the rest of the message is read.
    void hugeCharsetNamesAreReadAsText_data() {
        // headers is a header block without a final line end; a further field is appended after
        // it.
        QTest::addColumn<QByteArray>("headers");
        // A charset name of 1 MiB of 'A'.
        const QByteArray name(1 << 20, 'A');
        const QByteArray word = "=?" + name + "?Q?x?=";
        QTest::newRow("Subject") << "Subject: " + word;
        // The huge name is in the language part after "*", not in the charset itself.
        QTest::newRow("language part") << "Subject: =?utf-8*" + name + "?Q?x?=";
        QTest::newRow("Date") << "Date: " + word;
        QTest::newRow("Message-ID") << "Message-ID: " + word;
        QTest::newRow("Content-Description") << "Content-Description: " + word;
        QTest::newRow("display name") << "To: " + word + " <a@x.org>";
        QTest::newRow("quoted parameter")
            << "Content-Type: text/plain\r\nContent-Disposition: attachment; filename=\"" + word + "\"";
        // The RFC 2231 forms: bare, quoted, in a numbered piece, and after a blank and a fold.
        QTest::newRow("RFC 2231 parameter") << "Content-Type: application/pdf; name*=" + name + "''x.pdf";
        QTest::newRow("RFC 2231 parameter, quoted")
            << "Content-Type: application/pdf; name*=\"" + name + "''x\"";
        QTest::newRow("RFC 2231 piece") << "Content-Type: application/pdf; name*0*=" + name + "''x; name*1=y";
        QTest::newRow("RFC 2231, blank and fold before the value")
            << "Content-Type: application/pdf; name* =\r\n " + name + "''x";
        // The huge name is the body's charset.
        QTest::newRow("body charset") << "Content-Type: text/plain; charset=" + name;
    }
    void hugeCharsetNamesAreReadAsText() {
        QFETCH(QByteArray, headers);
        // X-After comes after the tested field, so reading it shows that the rest of the header
        // block was read.
        const QByteArray raw = headers + "\r\nX-After: still read\r\n\r\nbody";
        // The parse runs on the 512 KiB stack.
        const EmailMessage m = parseOnSmallStack(raw);
        QCOMPARE(m.rawBytes(), raw);
        QCOMPARE(m.header(QStringLiteral("X-After")), QLatin1String("still read"));
        // Only the "Subject" row starts with "=?" and ten letters of the name. Its decoded subject
        // ends with the word as plain text.
        if (headers.startsWith("Subject: =?" + QByteArray(10, 'A')))
            QVERIFY(m.subjectDecoded().endsWith(QLatin1String("AAAA?Q?x?=")));
        // The display-name row still gives its address.
        if (headers.startsWith("To:")) QCOMPARE(m.toAddresses().value(0).address, QLatin1String("a@x.org"));
        // Only the body-charset row contains "charset="; its body is still read.
        if (headers.contains("charset=")) QCOMPARE(m.BodyPlainText(), QLatin1String("body"));
    }

    // The bound leaves real fields alone, however many colons they hold inside quotes and comments.
    void addressFieldsOfRealMailAreLeftAlone_data() {
        // Each row is a To value and its number of mailboxes.
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("mailboxes");
        QByteArray names;
        for (int i = 0; i < 100; ++i)
            names +=
                "\"Ventes: poste " + QByteArray::number(i) + "\" <v" + QByteArray::number(i) + "@x.org>, ";
        // A hundred display names with a colon inside quotes. Such colons are not group separators
        // and must not be flattened.
        QTest::newRow("a hundred names with a colon") << names << 100;
        QByteArray lists;
        for (int i = 0; i < 20; ++i)
            lists += "liste" + QByteArray::number(i) + ": a" + QByteArray::number(i) + "@x.org;, ";
        // Twenty groups next to each other, not nested, with one member each: 20 mailboxes.
        QTest::newRow("twenty groups side by side") << lists << 20;
        // Colons inside comments, and comments nested three deep, are left alone.
        QTest::newRow("comments full of colons")
            << "a@x.org (" + QByteArray("note: ").repeated(100) + "), b@y.org (x (y (z)))" << 2;
        // A quote escaped inside a name does not end it, so the colons after it are still inside
        // the name.
        QTest::newRow("escaped quote inside a name")
            << "\"Dupont \\\"" + QByteArray("chef: ").repeated(100) + "\" <a@x.org>" << 1;
        // An empty group is read as no mailbox.
        QTest::newRow("empty group") << QByteArray("undisclosed-recipients:;") << 0;
    }
    void addressFieldsOfRealMailAreLeftAlone() {
        QFETCH(QByteArray, to);
        QFETCH(int, mailboxes);
        const EmailMessage m = EmailMessage::parse("To: " + to + "\r\n\r\nbody");
        // The raw field comes back unchanged.
        QCOMPARE(m.To(), QString::fromLatin1(to));
        QCOMPARE(m.toAddresses().size(), mailboxes);
        // The last display name keeps its colon.
        if (to.startsWith("\"Ventes"))
            QCOMPARE(m.toAddresses().last().name, QLatin1String("Ventes: poste 99"));
        EmailMessage built;
        // setTo returns true only when it finds at least one mailbox, so the empty-group row
        // returns false.
        QCOMPARE(built.setTo({QString::fromLatin1(to)}), mailboxes > 0);
        // The envelope gets exactly the mailboxes the field holds.
        QCOMPARE(built.envelopeRecipients().size(), mailboxes);
    }

    // Shapes GMime reads without recursing, or with a recursion of its own that fits a small stack:
    // parts and embedded messages nested past its limit, comments in other fields.
    void otherDeepShapesStayOnASmallStack_data() {
        // The message must still be read, and its first Subject, "s", must come back.
        QTest::addColumn<QByteArray>("raw");
        QByteArray parts = "Subject: s\r\n";
        for (int i = 0; i < 10000; ++i)
            parts += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i) + "\"\r\n\r\n--b" +
                     QByteArray::number(i) + "\r\n";
        QTest::newRow("10 000 nested multiparts") << parts + "\r\nx";
        // 100 000 levels, each body itself a message/rfc822.
        QTest::newRow("100 000 nested messages")
            << "Subject: s\r\n" + QByteArray("Content-Type: message/rfc822\r\n\r\n").repeated(100000) + "x";
        QByteArray mixed = "Subject: s\r\n";
        for (int i = 0; i < 10000; ++i)
            mixed += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i) + "\"\r\n\r\n--b" +
                     QByteArray::number(i) + "\r\nContent-Type: message/rfc822\r\n\r\n";
        QTest::newRow("10 000 parts and messages in turn") << mixed + "x";
        // Comments nested 1 000 000 deep, put into six kinds of field in turn.
        const QByteArray deep = nestedComments(1000000);
        const std::pair<const char*, QByteArray> fields[] = {
            {"comments 1 000 000 deep in Content-Type", "Content-Type: text/plain; charset=utf-8 "},
            {"... in Content-Disposition", "Content-Disposition: inline "},
            {"... in Date", "Date: "},
            {"... in Message-ID", "Message-ID: "},
            {"... in Received", "Received: "},
            {"... in a second Subject", "Subject: "}};
        // Each row is the Subject "s", one deep field, and a one-byte body.
        for (const auto& [row, field] : fields)
            QTest::newRow(row) << "Subject: s\r\n" + field + deep + "\r\n\r\nx";
    }
    void otherDeepShapesStayOnASmallStack() {
        QFETCH(QByteArray, raw);
        // The parse runs on the 512 KiB stack.
        const EmailMessage m = parseOnSmallStack(raw);
        QCOMPARE(m.rawBytes(), raw);
        // In the row with a second Subject, the first one is still the one read.
        QCOMPARE(m.Subject(), QLatin1String("s"));
    }

    // --- building ---

    void bccOnlyInTheEnvelope() {
        // A message built from scratch, with To, Cc and two Bcc.
        EmailMessage m;
        QVERIFY(m.setSender(QStringLiteral("Moi <me@example.org>")));
        QVERIFY(m.setTo({QStringLiteral("Ann <ann@example.org>")}));
        QVERIFY(m.setCc({QStringLiteral("cc@example.org")}));
        QVERIFY(
            m.setBcc({QStringLiteral("Secret Sam <hidden@example.net>"), QStringLiteral("h2@example.net")}));
        m.setSubject(QStringLiteral("Hello"));
        m.setBody(QStringLiteral("Hi"));
        // The SMTP data must not hold the Bcc field, the Bcc addresses or their names.
        const QByteArray data = m.toSmtpData();
        QVERIFY(!hasHeaderLine(data, "Bcc"));
        QVERIFY(!data.contains("hidden@example.net"));
        QVERIFY(!data.contains("h2@example.net"));
        QVERIFY(!data.contains("Secret Sam"));
        // The envelope sender is the bare address, without the display name.
        QCOMPARE(m.envelopeSender(), QLatin1String("me@example.org"));
        // The envelope lists To, then Cc, then Bcc, in the order they were given.
        QCOMPARE(m.envelopeRecipients(),
                 (QStringList{"ann@example.org", "cc@example.org", "hidden@example.net", "h2@example.net"}));
        QCOMPARE(m.bccAddresses().size(), 2);
    }

    void envelopeRecipientsOnceEach() {
        // One To string holding two addresses gives two mailboxes.
        EmailMessage m;
        QVERIFY(m.setTo({QStringLiteral("a@x.org, b@y.org")}));
        QVERIFY(m.setCc({QStringLiteral("Other Name <A@X.org>")}));
        QVERIFY(m.setBcc({QStringLiteral("b@y.org"), QStringLiteral("c@z.org")}));
        QCOMPARE(m.envelopeRecipients(), (QStringList{"a@x.org", "b@y.org", "c@z.org"}));
    }

    void crlfEverywhere() {
        // The temporary directory holds the attachment file and is removed at the end of the test.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file holds a bare LF, a bare CR, a CR LF and a NUL: 8 bytes.
        const QString file = writeFile(dir, QStringLiteral("data.bin"), QByteArray("a\nb\rc\r\n\0", 8));
        EmailMessage m;
        m.setSender(QStringLiteral("me@example.org"));
        m.setTo({QStringLiteral("you@example.org")});
        // A subject and a 300-character X-Long field long enough to need folding.
        m.setSubject(u("Sujet très long ") + QString(QLatin1String("mot ")).repeated(40));
        // The body mixes LF, CR and CR LF line ends and has a 1500-character line.
        m.setBody(u("unix\nmac\rdos\r\nété\n\n") + QString(1500, QLatin1Char('y')) + QLatin1String("\nend"));
        QVERIFY(m.addHeader(QStringLiteral("X-Long"), QString(QLatin1String("word ")).repeated(60)));
        QVERIFY(m.addAttachment(file, QStringLiteral("application/octet-stream")));
        const QByteArray data = m.toSmtpData();
        // No bare LF or CR may remain anywhere, headers, body and attachment included.
        QVERIFY(!hasBareLineEnd(data));
        QVERIFY(data.endsWith("\r\n"));
        // Splitting on LF leaves the CR on each line, so 999 bytes means 998 characters and the
        // CR.
        for (const QByteArray& line : data.split('\n'))
            QVERIFY2(line.size() <= 999, line.left(60));
    }

    void callerTextCannotAddAHeader_data() {
        // Each row puts a CR LF, a Bcc field and an X-Evil field into one caller-supplied value.
        QTest::addColumn<QString>("field");
        QTest::newRow("sender") << "sender";
        QTest::newRow("sender name") << "senderName";
        QTest::newRow("To") << "to";
        QTest::newRow("Cc") << "cc";
        QTest::newRow("subject") << "subject";
        QTest::newRow("header value") << "header";
        QTest::newRow("attachment file name") << "file";
    }
    void callerTextCannotAddAHeader() {
        QFETCH(QString, field);
        // The text appended to the field each row targets; every other field gets a clean value.
        const QString evil = QStringLiteral("\r\nBcc: evil@attacker.example\r\nX-Evil: 1");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        EmailMessage m;
        // The sender row puts the text after the address; the senderName row puts it inside the
        // display name.
        m.setSender(field == QLatin1String("sender") ? QStringLiteral("me@example.org") + evil
                    : field == QLatin1String("senderName")
                        ? QStringLiteral("Me") + evil + QStringLiteral(" <me@example.org>")
                        : QStringLiteral("me@example.org"));
        m.setTo({field == QLatin1String("to") ? QStringLiteral("you@example.org") + evil
                                              : QStringLiteral("you@example.org")});
        if (field == QLatin1String("cc")) m.setCc({QStringLiteral("cc@example.org") + evil});
        m.setSubject(field == QLatin1String("subject") ? QStringLiteral("Hi") + evil : QStringLiteral("Hi"));
        if (field == QLatin1String("header"))
            QVERIFY(m.addHeader(QStringLiteral("X-Note"), QStringLiteral("a") + evil));
        if (field == QLatin1String("file")) {
            // The attachment row uses a file name with LF line ends in it.
            const QString path =
                writeFile(dir, QStringLiteral("a\nBcc: evil@attacker.example\nX-Evil: 1.txt"), "x");
            QVERIFY(!path.isEmpty());
            QVERIFY(m.addAttachment(path, QStringLiteral("text/plain")));
        }
        m.setBody(QStringLiteral("body"));

        // The SMTP data must hold no Bcc or X-Evil line, in the header block or after any line end
        // further on.
        const QByteArray data = m.toSmtpData();
        QVERIFY(!hasHeaderLine(data, "Bcc"));
        QVERIFY(!hasHeaderLine(data, "X-Evil"));
        QVERIFY(!data.contains("\nBcc:"));
        QVERIFY(!data.contains("\nX-Evil:"));
        // Parsed back, the message has no such field, and no attachment name holds a line end.
        const EmailMessage back = EmailMessage::parse(data);
        QCOMPARE(back.header(QStringLiteral("Bcc")), QString());
        QCOMPARE(back.header(QStringLiteral("X-Evil")), QString());
        for (const EmailAttachment& a : back.Attachments())
            QVERIFY(!a.Name.contains(QLatin1Char('\n')));
    }

    void headerNames_data() {
        // Each row is a name, a value and whether addHeader must accept it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        // Ordinary extra fields are accepted.
        QTest::newRow("In-Reply-To") << "In-Reply-To"
                                     << "<abc@example.org>" << true;
        QTest::newRow("X-Mailer") << "X-Mailer"
                                  << "value" << true;
        QTest::newRow("Bcc") << "Bcc"
                             << "x@example.org" << false;
        QTest::newRow("bcc in lower case") << "bcc"
                                           << "x@example.org" << false;
        QTest::newRow("Subject, written by the message") << "Subject"
                                                         << "value" << false;
        QTest::newRow("Content-Type, written by the message") << "content-type"
                                                              << "text/html" << false;
        QTest::newRow("Message-ID, written by the message") << "Message-Id"
                                                            << "<x@y>" << false;
        QTest::newRow("blank inside") << "X Bad"
                                      << "value" << false;
        QTest::newRow("colon inside") << "X:Bad"
                                      << "value" << false;
        QTest::newRow("line end inside") << "X-A\r\nBcc"
                                         << "value" << false;
        // A non-ASCII name is refused, as are Bcc in any letter case, fields the message writes
        // itself, blanks, colons, line ends and an empty name.
        QTest::newRow("non-ASCII") << u("X-Été") << "value" << false;
        QTest::newRow("empty") << ""
                               << "value" << false;
    }
    void headerNames() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        EmailMessage m;
        m.setSender(QStringLiteral("me@example.org"));
        m.setTo({QStringLiteral("you@example.org")});
        // addHeader returns whether the field was taken.
        QCOMPARE(m.addHeader(name, value), accepted);
        const QByteArray data = m.toSmtpData();
        const EmailMessage back = EmailMessage::parse(data);
        // An accepted value is read back unchanged.
        if (accepted) QCOMPARE(back.header(name), value);
        QVERIFY(!hasHeaderLine(data, "Bcc"));
        QCOMPARE(back.Subject(), QString());
        // A refused name changes nothing the message writes: there is still no subject, the same
        // Content-Type and exactly one Message-ID.
        QCOMPARE(back.header(QStringLiteral("Content-Type")), QLatin1String("text/plain; charset=utf-8"));
        QCOMPARE(headerLineCount(data, "Message-ID"), 1);
    }

    void bodyTransferEncoding_data() {
        // Each row is a body and the transfer encoding the message must choose for it.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("encoding");
        // Short lines of ASCII travel as 7bit.
        QTest::newRow("short ASCII lines") << "Hello,\nsee you.\n" << QByteArray("7bit");
        QTest::newRow("accented letters") << u("Bonjour été\n") << QByteArray("quoted-printable");
        // Quoted-printable is chosen for non-ASCII text, a line over 998 characters, or a control
        // character.
        QTest::newRow("a line over 998 characters")
            << QString(1200, QLatin1Char('a')) << QByteArray("quoted-printable");
        QTest::newRow("control character") << QStringLiteral("bell\x07") << QByteArray("quoted-printable");
        QTest::newRow("empty") << "" << QByteArray("7bit");
        QTest::newRow("no line end after the last line") << "Hi" << QByteArray("7bit");
    }
    void bodyTransferEncoding() {
        QFETCH(QString, body);
        QFETCH(QByteArray, encoding);
        EmailMessage m;
        m.setSender(QStringLiteral("me@example.org"));
        m.setTo({QStringLiteral("you@example.org")});
        m.setBody(body);
        const QByteArray data = m.toSmtpData();
        // The body's charset is always UTF-8, and the whole SMTP data stays 7-bit.
        QVERIFY(data.contains("Content-Transfer-Encoding: " + encoding + "\r\n"));
        QVERIFY(data.contains("charset=utf-8"));
        QVERIFY(isSevenBit(data));
        // The last line always ends with a line end.
        QString expected = body;
        // The expected body gains a final line end unless it is empty or already has one, and then
        // LF becomes CR LF. So "Hi" is expected back as "Hi\r\n", and "" as "".
        if (!expected.isEmpty() && !expected.endsWith(QLatin1Char('\n'))) expected += QLatin1Char('\n');
        expected.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        QCOMPARE(EmailMessage::parse(data).BodyPlainText(), expected);
    }

    void roundTrip() {
        // The temporary directory holds the three attachment files.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray binary;
        // 1000 bytes of varied values, so the binary attachment covers most byte values.
        for (int i = 0; i < 1000; ++i)
            binary += char((i * 131) % 256);
        // Three file names: accented Latin letters, Cyrillic, and plain ASCII with a blank.
        const QString pdf = writeFile(dir, u("Résumé été.pdf"), binary);
        const QString txt = writeFile(dir, u("Отчёт.txt"), "report\r\n");
        const QString ascii = writeFile(dir, QStringLiteral("plain name.csv"), "a;b\n");
        QVERIFY(!pdf.isEmpty() && !txt.isEmpty() && !ascii.isEmpty());

        EmailMessage m;
        QVERIFY(m.setSender(u("Jérôme Dupré <jerome@example.fr>")));
        // A display name with a comma must be quoted in the output and still give two mailboxes.
        QVERIFY(m.setTo(
            {QStringLiteral("\"Martin, Claire\" <claire@example.org>"), QStringLiteral("bob@example.net")}));
        QVERIFY(m.setCc({u("Renée <renee@example.org>")}));
        QVERIFY(m.setBcc({QStringLiteral("hidden@example.net")}));
        const QString subject = u("Re: Réunion — café ☕ et compte rendu détaillé de la réunion de décembre");
        m.setSubject(subject);
        // The body holds an "=", a line that is a lone ".", and a line starting "From ", all of
        // which must come back unchanged.
        const QString body =
            u("Bonjour,\n\nvoici le compte rendu = résumé.\n.\nFrom here\n") + QString(120, QLatin1Char('z'));
        m.setBody(body);
        QVERIFY(m.addHeader(QStringLiteral("In-Reply-To"), QStringLiteral("<abc@example.org>")));
        QVERIFY(m.addHeader(QStringLiteral("X-Comment"), u("déjà vu")));
        QVERIFY(m.addAttachment(pdf, QStringLiteral("application/pdf")));
        QVERIFY(m.addAttachment(txt, QStringLiteral("text/plain")));
        // A MIME type that does not parse is replaced by application/octet-stream.
        QVERIFY(m.addAttachment(ascii, QStringLiteral("not a type")));

        const QByteArray data = m.toSmtpData();
        // Every byte of the SMTP data is 7-bit, non-ASCII subject, names and attachments included.
        QVERIFY(isSevenBit(data));
        const EmailMessage back = EmailMessage::parse(data);
        QCOMPARE(back.subjectDecoded(), subject);
        // The non-ASCII subject travels as encoded words and decodes back to the text that was
        // set.
        QVERIFY(back.Subject().contains(QLatin1String("=?")));
        QCOMPARE(back.fromAddresses(), (QList<EmailAddress>{{u("Jérôme Dupré"), "jerome@example.fr"}}));
        QCOMPARE(back.toAddresses(),
                 (QList<EmailAddress>{{"Martin, Claire", "claire@example.org"}, {"", "bob@example.net"}}));
        QCOMPARE(back.ccAddresses(), (QList<EmailAddress>{{u("Renée"), "renee@example.org"}}));
        // Bcc is absent from the data, so none is read back.
        QVERIFY(back.bccAddresses().isEmpty());
        // The body gains a final line end, and then LF becomes CR LF.
        QString expectedBody = body + QLatin1Char('\n');
        expectedBody.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        QCOMPARE(back.BodyPlainText(), expectedBody);
        QCOMPARE(back.header(QStringLiteral("In-Reply-To")), QLatin1String("<abc@example.org>"));
        // A non-ASCII value of an extra field also travels as an encoded word.
        QVERIFY(back.header(QStringLiteral("X-Comment")).startsWith(QLatin1String("=?")));

        const QList<EmailAttachment> list = back.Attachments();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].Name, u("Résumé été.pdf"));
        QCOMPARE(list[0].mimeType, QLatin1String("application/pdf"));
        QCOMPARE(list[0].data, binary);
        QCOMPARE(list[1].Name, u("Отчёт.txt"));
        QCOMPARE(list[1].data, QByteArray("report\r\n"));
        QCOMPARE(list[2].Name, QLatin1String("plain name.csv"));
        // The invalid type given for the CSV file came back as application/octet-stream.
        QCOMPARE(list[2].mimeType, QLatin1String("application/octet-stream"));
        // Non-ASCII names travel as RFC 2231 parameters, ASCII ones as they are.
        for (int i = 0; i < 2; ++i)
            QVERIFY2(list[i].rawName.contains(QLatin1String("''")) && isSevenBit(list[i].rawName.toLatin1()),
                     qPrintable(list[i].rawName));
        // An ASCII file name is written as it stands, without the RFC 2231 form.
        QCOMPARE(list[2].rawName, QLatin1String("plain name.csv"));
    }

    void dateAndMessageId() {
        // Date and Message-ID are written by toSmtpData; the caller never sets them.
        EmailMessage m;
        m.setSender(QStringLiteral("me@mail.example.org"));
        m.setTo({QStringLiteral("you@example.org")});
        // The window opens one second before the send and closes one second after it, so
        // whole-second dates still fall inside.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const QByteArray first = m.toSmtpData();
        const EmailMessage back = EmailMessage::parse(first);
        // The Date field must parse as RFC 2822.
        const QDateTime date = QDateTime::fromString(back.Date(), Qt::RFC2822Date);
        QVERIFY2(date.isValid(), qPrintable(back.Date()));
        QVERIFY(date >= before && date <= QDateTime::currentDateTime().addSecs(1));
        const QString id = back.header(QStringLiteral("Message-ID"));
        // The id is enclosed in angle brackets and ends with the sender's domain.
        QVERIFY2(id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1String("@mail.example.org>")),
                 qPrintable(id));

        // The same message sent again keeps its identity; another message gets its own.
        QCOMPARE(EmailMessage::parse(m.toSmtpData()).header(QStringLiteral("Message-ID")), id);
        // A second message with the same sender must get a different id.
        EmailMessage other;
        other.setSender(QStringLiteral("me@mail.example.org"));
        // Compared with the id of the first message, which stays the same when the message is sent
        // again.
        QVERIFY(EmailMessage::parse(other.toSmtpData()).header(QStringLiteral("Message-ID")) != id);
    }

    void callerAddressesPastTheBounds() {
        // 45 000 nested groups, the shape the parser flattens.
        const QString groups = QStringLiteral("g:").repeated(45000);
        EmailMessage m;
        // The setters refuse such groups in the sender and in To.
        QVERIFY(!m.setSender(groups + QStringLiteral("me@example.org")));
        QVERIFY(!m.setTo({groups}));
        // A 1 MiB charset name in a Bcc display name is accepted, and the address behind it is
        // kept.
        QVERIFY(m.setBcc({QStringLiteral("=?") + QString(1 << 20, QLatin1Char('A')) +
                          QStringLiteral("?Q?x?= <b@y.org>")}));
        QCOMPARE(m.bccAddresses().value(0).address, QLatin1String("b@y.org"));
        // An address followed by 100 000 opening parentheses, closed once, is accepted with its
        // address.
        QVERIFY(
            m.setCc({QStringLiteral("a@x.org (") + QString(100000, QLatin1Char('(')) + QLatin1Char(')')}));
        // To was refused, so the envelope holds only Cc and then Bcc.
        QCOMPARE(m.envelopeRecipients(), (QStringList{"a@x.org", "b@y.org"}));
    }

    void unreadableInput() {
        // A message built from scratch, given an unreadable sender, To and attachment.
        EmailMessage m;
        QVERIFY(!m.setSender(QStringLiteral("<<>>")));
        QCOMPARE(m.envelopeSender(), QString());
        QVERIFY(m.setSender(QStringLiteral("me@example.org")));
        // setTo returns false because one entry is unreadable, yet the readable entry is kept in
        // the envelope.
        QVERIFY(!m.setTo({QStringLiteral("ok@example.org"), QStringLiteral("<<>>")}));
        // Empty and blank entries are skipped without failing.
        QVERIFY(m.setCc({QString(), QStringLiteral("  ")}));
        QCOMPARE(m.envelopeRecipients(), QStringList{"ok@example.org"});
        // A file that cannot be read is not attached.
        QVERIFY(!m.addAttachment(QStringLiteral("/nonexistent/file.pdf"), QStringLiteral("application/pdf")));
        QVERIFY(m.Attachments().isEmpty());
        // With no attachment, the data is not multipart.
        QVERIFY(!EmailMessage::parse(m.toSmtpData()).Source().contains(QLatin1String("multipart")));
    }
};

QM_TEST_MAIN(TestEmailMessage)
#include "tst_emailmessage.moc"
