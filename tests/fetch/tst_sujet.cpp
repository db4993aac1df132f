/*
 * Checks how raw header text is turned into display text by fetch::CreerSujet for subjects,
 * fetch::TexteExpediteur for senders and fetch::DecoderMotsCodes on its own. Each call gets the
 * encoding list and the character code table that initTestCase builds once for every slot.
 * Data-driven slots feed raw strings, mostly one QChar per received byte, and compare the result
 * with the expected display string. The rows cover both encoding letters, words joined across
 * blanks and charsets, raw 8-bit text, malformed words left as written, surrogates, byte order
 * marks, and very long or random inputs.
 */
#include "support/TestSupport.h"

#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "fetch/Sujet.h"
#include "texts/Localisation.h"

using namespace qm;

namespace {

// Header values arrive one character per byte.
QString brut(const char* bytes) {
    // fromLatin1 maps each byte to the code point of the same value, so "\xE9" becomes U+00E9, the
    // way the rows expect raw header bytes to arrive.
    return QString::fromLatin1(bytes);
}

} // namespace

// Holds the decoding tables shared by all slots and a helper that applies the subject rules.
class TestSujet : public QObject {
    Q_OBJECT

    QList<decode::Encodage> m_encod;
    // Filled in initTestCase before any row runs; every call to the fetch functions receives it
    // together with m_encod.
    decode::CodeTable m_codes;

    // Goes through CreerSujet, so an empty result shows as the no-subject text rather than "",
    // unlike TexteExpediteur.
    QString sujet(const QString& raw) const { return fetch::CreerSujet(raw, m_encod, m_codes); }

private Q_SLOTS:
    void initTestCase() {
        decode::CreerEncodTab(m_encod);
        m_codes = decode::CreerTabCodes();
        // A table with only a few rows would make the entity rows fail for a reason unrelated to
        // decoding, so its size is checked first.
        QVERIFY(m_codes.rowCount() > 100);
    }

    void decodesSubjects_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("attendu");
        // An empty subject, and an encoded word whose text is empty, both show the localised
        // no-subject text, while a single blank stays a blank.
        const QString aucun = Localisation::Txt_AucunObj();
        QTest::newRow("empty") << "" << aucun;
        QTest::newRow("one blank") << " "
                                   << " ";
        QTest::newRow("plain") << "Hello world"
                               << "Hello world";
        QTest::newRow("question mark") << "Are you there?"
                                       << "Are you there?";
        QTest::newRow("lone opening") << "a =? b"
                                      << "a =? b";
        QTest::newRow("empty encoded text") << "=?UTF-8?Q?"
                                               "?="
                                            << aucun;

        // Each word by its own letter, either case, and no blank added after the last one.
        QTest::newRow("Q, lower case") << "=?utf-8?q?Bonjour?="
                                       << "Bonjour";
        QTest::newRow("Q, underscore is a space") << "=?ISO-8859-1?Q?Bon_jour?="
                                                  << "Bon jour";
        QTest::newRow("Q, Latin-1") << "=?iso-8859-1?Q?caf=E9_cr=E8me?=" << u"café crème"_qs;
        QTest::newRow("Q, lower-case hex") << "=?iso-8859-1?Q?caf=e9?=" << u"café"_qs;
        // "=3D" gives '=' and the result is not decoded again, so "a=3D41" ends as "a=41" and not
        // as "a=A".
        QTest::newRow("Q, literal equals not decoded twice") << "=?UTF-8?Q?a=3D41?="
                                                             << "a=41";
        // An invalid hex pair after '=' and a final lone '=' are kept as written, while '_' still
        // becomes a space.
        QTest::newRow("Q, stray equals kept") << "=?UTF-8?Q?=ZZ_1=?="
                                              << "=ZZ 1=";
        QTest::newRow("B") << "=?ISO-8859-1?B?SGk=?="
                           << "Hi";
        QTest::newRow("B, lower case") << "=?iso-8859-1?b?SGk=?="
                                       << "Hi";
        // Base64 without its '=' padding still decodes, so "SGk" gives the same "Hi" as "SGk=".
        QTest::newRow("B, padding left out") << "=?UTF-8?B?SGk?="
                                             << "Hi";
        QTest::newRow("B, two padding signs") << "=?UTF-8?B?YQ==?="
                                              << "a";

        // Words next to words and to text.
        QTest::newRow("two B words joined") << "=?ISO-8859-1?B?SGk=?= =?ISO-8859-1?B?IHRoZXJl?="
                                            << "Hi there";
        // The bytes of adjacent words in one charset are decoded together, so a UTF-8 character
        // split between two B words comes out whole.
        QTest::newRow("UTF-8 character split across B words")
            << "=?UTF-8?B?Y2Fmww==?= =?UTF-8?B?qQ==?=" << u"café"_qs;
        // A folded run of tab and spaces between two words is dropped entirely, and the split
        // character joins across it.
        QTest::newRow("split across Q words, folded blank")
            << "=?UTF-8?Q?caf=C3?=\t  =?UTF-8?Q?=A9_cr=C3=A8me?=" << u"café crème"_qs;
        // B and Q words share the byte run when their charset is the same, whatever the case of
        // the letter.
        QTest::newRow("split across a B and a Q word")
            << "=?utf-8?B?Y2Fmww==?= =?UTF-8?q?=A9?=" << u"café"_qs;
        QTest::newRow("Cyrillic split mid-character")
            << "=?UTF-8?B?0J/RgNC40A==?= =?UTF-8?B?stC10YIsINC80LjRgA==?=" << u"Привет, мир"_qs;
        // Words in different charsets are still joined with no blank between them, each read in
        // its own charset.
        QTest::newRow("words of two charsets")
            << "=?ISO-8859-1?Q?caf=E9?= =?UTF-8?Q?_cr=C3=A8me?=" << u"café crème"_qs;
        QTest::newRow("prefix kept, then word") << "Re: =?ISO-8859-1?Q?Bonjour?="
                                                << "Re: Bonjour";
        QTest::newRow("mixed plain and encoded")
            << "Re: =?UTF-8?Q?caf=C3=A9?= et =?UTF-8?B?Y3LDqG1l?= !" << u"Re: café et crème !"_qs;
        // A word glued to text on both sides is decoded in place: "abc", then "d", then "ef" gives
        // "abcdef".
        QTest::newRow("glued to text") << "abc=?UTF-8?Q?d?=ef"
                                       << "abcdef";
        QTest::newRow("blank inside a Q word tolerated") << "=?UTF-8?Q?a b?="
                                                         << "a b";

        // Charsets.
        QTest::newRow("unknown charset reads as Latin-1") << "=?x-unknown?Q?caf=E9?=" << u"café"_qs;
        QTest::newRow("charset alias") << "=?latin1?Q?caf=E9?=" << u"café"_qs;
        // Read as ASCII, the 8-bit byte was lost (U+FFFD).
        QTest::newRow("8-bit labelled US-ASCII") << "=?us-ascii?Q?caf=E9?=" << u"café"_qs;
        QTest::newRow("US-ASCII, 7-bit") << "=?US-ASCII?Q?cafe?=" << u"cafe"_qs;
        // Raw 8-bit headers (each byte one character, as the parser gives them): valid UTF-8 was read
        // as Latin-1 ("relevÃ©").
        QTest::newRow("raw UTF-8") << QString::fromLatin1("Votre relev\xc3\xa9") << u"Votre relevé"_qs;
        // Bytes that are not valid UTF-8 are read as Latin-1, so a lone \xe9 gives é.
        QTest::newRow("raw Latin-1") << QString::fromLatin1("Votre relev\xe9") << u"Votre relevé"_qs;
        QTest::newRow("raw Latin-1 after a Latin-1 word")
            << QString::fromLatin1("=?ISO-8859-1?Q?caf=E9?= cr\xe8me") << u"café crème"_qs;
        // The language part after '*' is ignored and the charset before it is used.
        QTest::newRow("charset with language") << "=?UTF-8*fr?Q?caf=C3=A9?=" << u"café"_qs;
        QTest::newRow("Windows-1252 euro") << "=?windows-1252?Q?=80_5?=" << u"€ 5"_qs;

        // Malformed words stay as written.
        QTest::newRow("truncated B word") << "=?UTF-8?B?SGk"
                                          << "=?UTF-8?B?SGk";
        // The good word is decoded and the blank after it kept, because the unfinished word that
        // follows is left as text.
        QTest::newRow("truncated after a good word") << "=?UTF-8?Q?ok?= =?UTF-8?Q?cut"
                                                     << "ok =?UTF-8?Q?cut";
        QTest::newRow("no encoding letter") << "=?UTF-8?abc?="
                                            << "=?UTF-8?abc?=";
        QTest::newRow("unknown letter") << "=?UTF-8?X?abc?="
                                        << "=?UTF-8?X?abc?=";
        QTest::newRow("empty charset") << "=??Q?abc?="
                                       << "=??Q?abc?=";
        QTest::newRow("base64 that does not decode") << "=?UTF-8?B?S*Gk?="
                                                     << "=?UTF-8?B?S*Gk?=";
        // The broken opening stays text together with its blank, and the following good word still
        // decodes to "d".
        QTest::newRow("bad word then good word") << "=?UTF-8?abc =?UTF-8?Q?d?="
                                                 << "=?UTF-8?abc d";

        // Plain text: read in its charset, then the character table.
        QTest::newRow("entity in plain text") << "Tom &amp; Jerry"
                                              << "Tom & Jerry";
        QTest::newRow("raw Latin-1 bytes") << brut("caf\xE9") << u"café"_qs;
        QTest::newRow("raw bytes after a UTF-8 word")
            << brut("=?UTF-8?Q?a?= \xC3\xA9t\xC3\xA9") << u"a été"_qs;
        // Units already above Latin-1 are kept as they are, and the encoded word that follows is
        // still decoded.
        QTest::newRow("text already decoded") << u"Привет =?UTF-8?Q?caf=C3=A9?="_qs << u"Привет café"_qs;
    }
    void decodesSubjects() {
        QFETCH(QString, raw);
        QFETCH(QString, attendu);
        QCOMPARE(sujet(raw), attendu);
    }

    void decodesSenders_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("attendu");
        // Unlike a subject, an empty sender gives an empty string and not the no-subject text.
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("plain address") << "a@b.example"
                                       << "a@b.example";
        QTest::newRow("Q name") << "=?UTF-8?Q?Andr=C3=A9?= <a@b.example>" << u"André <a@b.example>"_qs;
        QTest::newRow("B name, not left as base64")
            << "=?UTF-8?B?QW5kcsOp?= <a@b.example>" << u"André <a@b.example>"_qs;
        // The CR LF inside the header is removed and the blank after it is kept, so exactly one
        // blank separates name and address.
        QTest::newRow("line ends removed")
            << "=?UTF-8?B?QW5kcsOp?=\r\n <a@b.example>" << u"André <a@b.example>"_qs;
        // The quotes around the name stay; only the entity inside them is replaced.
        QTest::newRow("quoted name with entity") << "\"Tom &amp; Jerry\" <t@j.example>"
                                                 << "\"Tom & Jerry\" <t@j.example>";
    }
    void decodesSenders() {
        QFETCH(QString, raw);
        QFETCH(QString, attendu);
        QCOMPARE(fetch::TexteExpediteur(raw, m_encod, m_codes), attendu);
    }

    // Encoded words whose charset lets a surrogate through alone: each lone unit becomes U+FFFD, a pair
    // stays a character, in subjects and senders alike.
    void loneSurrogatesBecomeReplacementCharacters_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("attendu");
        // U+FFFD, the character each unpaired surrogate unit must become.
        const QString r(QChar::ReplacementCharacter);
        // U+1F600, stored as a surrogate pair, so it checks that valid pairs survive.
        const QString smiley = u"😀"_qs;
        QTest::newRow("UTF-16BE, lone high first") << "=?UTF-16BE?B?2AAAQQBC?=" << r + "AB";
        QTest::newRow("UTF-16BE, lone low first") << "=?UTF-16BE?B?3AAAQQ==?=" << r + "A";
        QTest::newRow("UTF-16BE, lone high last") << "=?UTF-16BE?B?AEHYPQ==?="
                                                  << "A" + r;
        QTest::newRow("UTF-16BE, pair the wrong way round") << "=?UTF-16BE?B?3gDYPQ==?=" << r + r;
        QTest::newRow("UTF-16BE, Q word") << "=?UTF-16BE?Q?=D8=00=00A?=" << r + "A";
        QTest::newRow("UTF-16BE, pair kept") << "=?UTF-16BE?B?2D3eAA==?=" << smiley;
        QTest::newRow("UTF-16BE, pair split across two words")
            << "=?UTF-16BE?B?2D0=?= =?UTF-16BE?B?3gA=?=" << smiley;
        // A high half in a UTF-16BE word and a low half in a UTF-16LE word are decoded in separate
        // runs, so each becomes its own U+FFFD.
        QTest::newRow("halves in two charsets do not pair")
            << "=?UTF-16BE?B?2D0=?= =?UTF-16LE?B?AN4=?=" << r + r;
        QTest::newRow("UTF-16LE, lone high") << "=?UTF-16LE?B?ANhBAA==?=" << r + "A";
        QTest::newRow("UTF-16LE, pair kept") << "=?utf-16le?B?PdgA3g==?=" << smiley;
        QTest::newRow("UTF-16 with its mark, lone high") << "=?UTF-16?B?/v/YAABB?=" << r + "A";
        QTest::newRow("UTF-32BE, lone high") << "=?UTF-32BE?B?AADYAAAAAEE=?=" << r + "A";
        QTest::newRow("UTF-32LE, lone low") << "=?UTF-32LE?B?ANwAAEEAAAA=?=" << r + "A";
        QTest::newRow("UTF-32 with its mark, lone high") << "=?UTF-32?B?AAD+/wAA2AAAAABB?=" << r + "A";
        QTest::newRow("UTF-32BE, character beyond the BMP kept") << "=?UTF-32BE?B?AAH2AA==?=" << smiley;
    }
    void loneSurrogatesBecomeReplacementCharacters() {
        QFETCH(QString, raw);
        QFETCH(QString, attendu);
        QCOMPARE(sujet(raw), attendu);
        // The sender path must give exactly the same text as the subject path for these inputs.
        QCOMPARE(fetch::TexteExpediteur(raw, m_encod, m_codes), attendu);
    }

    // The shapes a hostile header takes, a few units long: how words, the text between them and the
    // charsets carried from one to the next come out.
    void decodesEveryShapeOfHeader_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("attendu");
        const QString r(QChar::ReplacementCharacter);
        QTest::newRow("B words, blank between, blank after")
            << "=?utf-8?B?Y2Fmw6kgY3LDqG1l?= =?utf-8?B?Y2Fmw6kgY3LDqG1l?= " << u"café crèmecafé crème "_qs;
        QTest::newRow("Q words, Latin-1")
            << "=?iso-8859-1?Q?caf=E9_cr=E8me?= =?iso-8859-1?Q?caf=E9_cr=E8me?= "
            << u"café crèmecafé crème "_qs;
        // "?==?" closes one word and opens the next with nothing between them.
        QTest::newRow("words glued together") << "=?UTF-8?Q?a?==?UTF-8?Q?b?==?UTF-8?Q?c?="
                                              << "abc";
        QTest::newRow("charsets alternating")
            << "=?utf-8?Q?caf=C3=A9?= =?iso-8859-1?Q?caf=E9?= =?utf-8?Q?caf=C3=A9?= =?iso-8859-1?Q?caf=E9?= "
            << u"cafécafécafécafé "_qs;
        // Each unknown charset falls back to Latin-1 on its own, in Q and B words alike.
        QTest::newRow("unknown charsets") << "=?x-inconnu?Q?caf=E9?= =?x-autre?B?6Q==?= " << u"caféé "_qs;
        QTest::newRow("UTF-16 words joined")
            << "=?UTF-16BE?B?2D3eAABB?= =?UTF-16BE?B?2D3eAABB?= " << u"😀A😀A "_qs;
        QTest::newRow("one Q word of many units")
            << "=?iso-8859-1?Q?caf=E9_cr=E8me_caf=E9_cr=E8me_?=" << u"café crème café crème "_qs;
        QTest::newRow("plain text with codes")
            << QString::fromLatin1("Tom &amp; Jerry caf=C3=A9 &#233;t&#233; &#65; relev\xc3\xa9 ")
            << u"Tom & Jerry café été A relevé "_qs;
        // Q-style codes, entities and numeric references are all decoded inside plain text, even
        // with no blanks around them.
        QTest::newRow("plain text without blanks")
            << "caf=C3=A9&amp;=3D41&#65;caf=C3=A9&amp;=3D41&#65;" << u"café&=41Acafé&=41A"_qs;
        // A charset named in plain text is used for the 8-bit bytes of that text, here koi8-r,
        // which gives Cyrillic letters.
        QTest::newRow("plain text naming a charset") << brut("koi8-r \xC1\xC2") << u"koi8-r аб"_qs;
        // With two charset names in the text, the byte reads as Á, the ISO-8859-2 reading and not
        // the koi8-r one of the row before, so the order of names in the text does not choose the
        // charset.
        QTest::newRow("plain text naming two charsets: list order")
            << brut("koi8-r iso-8859-2 \xC1") << u"koi8-r iso-8859-2 Á"_qs;
        // The charset name of a word that never closes still governs the raw byte after it.
        QTest::newRow("plain text, charset of a broken word")
            << brut("=?koi8-r?Q \xC1") << u"=?koi8-r?Q а"_qs;
        // Text between words is the header's own: UTF-8 when its bytes are, else Latin-1, whatever the
        // charset of the words around it.
        QTest::newRow("8-bit text between words")
            << brut("=?ISO-8859-1?Q?a?= \xE9 =?UTF-8?Q?b?= \xC3\xA9") << u"a é b é"_qs;
        // Read as UTF-8, the word's charset, the byte was dropped.
        QTest::newRow("8-bit text after a UTF-8 word") << brut("=?UTF-8?Q?a?= \xE9") << u"a é"_qs;
        // Read in the word's charset, the text after it became CJK characters.
        QTest::newRow("text after a UTF-16 word") << "=?UTF-16LE?B?QQA=?= bc"
                                                  << "A bc";
        // Text on both sides of a UTF-16 word stays single-byte text; only the word's own bytes
        // use the wide charset.
        QTest::newRow("UTF-16 word between two texts") << "a =?UTF-16BE?B?AEI=?= c"
                                                       << "a B c";
        QTest::newRow("8-bit text after a UTF-16 word")
            << brut("=?UTF-16BE?B?AEE=?= caf\xE9") << u"A café"_qs;
        QTest::newRow("text after a UTF-32 word") << "=?UTF-32BE?B?AAAAQQ==?= b"
                                                  << "A b";
        QTest::newRow("8-bit text naming UTF-16") << brut("utf-16 caf\xE9") << u"utf-16 café"_qs;
        QTest::newRow("text naming UTF-16") << "utf-16 bc"
                                            << "utf-16 bc";
        QTest::newRow("text naming UTF-32 after a word") << "=?UTF-8?Q?a?= utf-32 bcde"
                                                         << "a utf-32 bcde";
        QTest::newRow("text between words kept whole") << "=?UTF-8?Q?a?= =?bad =?UTF-8?Q?b?="
                                                       << "a =?bad b";
        QTest::newRow("blank before the first word, after the last") << " =?UTF-8?Q?a?=  =?UTF-8?Q?b?= "
                                                                     << " ab ";
        // Text between the two halves keeps them apart: the result is "caf", then "x", then a
        // single U+FFFD.
        QTest::newRow("character cut by text between") << "=?UTF-8?B?Y2Fmww==?=x=?UTF-8?B?qQ==?="
                                                       << "cafx" + r;
        // The unfinished UTF-8 byte disappears and the following Latin-1 byte is read as ©.
        QTest::newRow("character cut by a charset change")
            << "=?UTF-8?B?Y2Fmww==?= =?ISO-8859-1?Q?=A9?=" << u"caf©"_qs;
        // Each run of words of one charset is read afresh: no shift state nor byte order carried over.
        QTest::newRow("shift state not carried over")
            << "=?ISO-2022-JP?B?GyRCJDM=?= =?UTF-8?Q?x?= =?ISO-2022-JP?Q?$3?=" << u"こx$3"_qs;
        QTest::newRow("byte order not carried over")
            << "=?UTF-16?B?//5BAA==?= =?UTF-8?Q?x?= =?UTF-16?B?AEI=?=" << u"AxB"_qs;
        // Without a mark, UTF-16 and UTF-32 are big-endian; a mark of either order is followed.
        QTest::newRow("UTF-16 without a mark") << "=?UTF-16?B?AEEAQg==?="
                                               << "AB";
        QTest::newRow("UTF-16, big-endian mark") << "=?UTF-16?B?/v8AQQBC?="
                                                 << "AB";
        QTest::newRow("UTF-16, little-endian mark") << "=?UTF-16?B?//5BAEIA?="
                                                    << "AB";
        QTest::newRow("UTF-32 without a mark") << "=?UTF-32?B?AAAAQQAAAEI=?="
                                               << "AB";
        QTest::newRow("UTF-32, big-endian mark") << "=?UTF-32?B?AAD+/wAAAEE=?="
                                                 << "A";
        QTest::newRow("UTF-32, little-endian mark") << "=?UTF-32?B?//4AAEEAAABCAAAA?="
                                                    << "AB";
        // Two one-byte UTF-16 words of the same charset join into one big-endian unit, giving "A".
        QTest::newRow("UTF-16 without a mark, split across words") << "=?UTF-16?B?AA==?= =?UTF-16?B?QQ==?="
                                                                   << "A";
        QTest::newRow("broken words") << "=?utf-8?B?SGk =?utf-8?B?SGk "
                                      << "=?utf-8?B?SGk =?utf-8?B?SGk ";
        QTest::newRow("openings only") << "=?=?=?=?"
                                       << "=?=?=?=?";
        QTest::newRow("no closing") << "=?utf-8?Q?aaaa"
                                    << "=?utf-8?Q?aaaa";
        // A 101-letter charset name makes the word stay as written, with its blank, while a
        // 100-letter name is accepted as an unknown charset and decodes to "b".
        QTest::newRow("charset name too long")
            << "=?" + QString(101, u'a') + "?Q?b?= =?" + QString(100, u'a') + "?Q?b?="
            << "=?" + QString(101, u'a') + "?Q?b?= b";
        QTest::newRow("base64 that does not decode, twice") << "=?UTF-8?B?S*Gk?= =?UTF-8?B?S*Gk?= "
                                                            << "=?UTF-8?B?S*Gk?= =?UTF-8?B?S*Gk?= ";
        // A unit beyond Latin-1 inside a Q word comes out as '?', with the letters around it kept.
        QTest::newRow("Q word with a character beyond Latin-1") << u"=?UTF-8?Q?a€b?="_qs << "a?b";
        QTest::newRow("words around raw UTF-16 text")
            << u"=?UTF-8?Q?a?= мир =?UTF-8?Q?b?="_qs << u"a мир b"_qs;
    }
    void decodesEveryShapeOfHeader() {
        QFETCH(QString, raw);
        QFETCH(QString, attendu);
        QCOMPARE(sujet(raw), attendu);
    }

    // The same shapes thousands of units long come out unit after unit, as a short one does.
    void longHeadersDecodeUnitByUnit_data() {
        QTest::addColumn<QString>("unite");
        QTest::addColumn<QString>("attendu");
        // Each unit is repeated n times, and the expected text is the expected unit repeated n
        // times.
        QTest::newRow("B words") << "=?utf-8?B?Y2Fmw6kgY3LDqG1l?= " << u"café crème"_qs;
        QTest::newRow("glued Q words") << "=?UTF-8?Q?a?="
                                       << "a";
        QTest::newRow("unknown charsets") << "=?x-inconnu?Q?caf=E9?= " << u"café"_qs;
        QTest::newRow("plain text") << "Tom &amp; Jerry "
                                    << "Tom & Jerry ";
        QTest::newRow("broken words") << "=?utf-8?B?SGk "
                                      << "=?utf-8?B?SGk ";
        QTest::newRow("openings") << "=?"
                                  << "=?";
    }
    void longHeadersDecodeUnitByUnit() {
        QFETCH(QString, unite);
        QFETCH(QString, attendu);
        // 5000 copies give headers tens of thousands of units long.
        const int n = 5000;
        const QString raw = unite.repeated(n);
        QString voulu = attendu.repeated(n);
        // A blank after the last word stays.
        if (unite.endsWith(u' ') && !attendu.endsWith(u' ')) voulu += u' ';
        QCOMPARE(sujet(raw), voulu);
        // Senders must come out exactly as subjects for the same long input.
        QCOMPARE(fetch::TexteExpediteur(raw, m_encod, m_codes), voulu);
    }

    // One encoded word as long as a whole message.
    void decodesOneHugeWord() {
        QByteArray texte;
        // The literal breaks after "\xc3\xa9" because a hex escape takes every following hex
        // digit, so "\xa9ciale" would run into the 'c'. The loop stops as soon as the text reaches
        // 300000 bytes.
        while (texte.size() < 300000)
            texte += "Offre sp\xc3\xa9"
                     "ciale, caf\xc3\xa9 et th\xc3\xa9 ";
        const QString raw = "=?UTF-8?B?" + QString::fromLatin1(texte.toBase64()) + "?=";
        // The whole body is one base64 word, so its decoded bytes must equal the UTF-8 text read
        // directly.
        QCOMPARE(sujet(raw), QString::fromUtf8(texte));
    }

    // Any mix of the pieces of encoded words decodes without a fault, and text that holds no "=?",
    // no "=", no "&" and only ASCII comes back as it went in.
    void neverBreaksOnPiecesOfWords() {
        // A fixed seed makes every run draw the same 3000 inputs, so a failing input can be
        // reproduced.
        QRandomGenerator rng(2047);
        // Fragments of encoded words, with one Latin-1 byte and one character beyond Latin-1, so
        // that random mixes produce broken, partial and valid words.
        const QStringList pieces = {"=?", "?=", "?",   "B",  "q",   "utf-8", "x-bad", "=E9",        "=C3",
                                    "_",  " ",  "SGk", "==", "*fr", "\t",    "&amp;", brut("\xE9"), u"€"_qs};
        for (int i = 0; i < 3000; ++i) {
            const QString raw = test::randomText(rng, pieces, 12);
            // DecoderMotsCodes is called directly, with no no-subject replacement, so an empty
            // input must come back empty.
            const QString out = fetch::DecoderMotsCodes(raw, m_encod, m_codes);
            // An input counts as simple when all of its units are ASCII and none is '=' or '&';
            // all_of is true for an empty input.
            const bool simple = std::all_of(raw.begin(), raw.end(), [](QChar c) {
                return c.unicode() < 0x80 && c != QLatin1Char('=') && c != QLatin1Char('&');
            });
            // Other inputs are only required to decode without a fault; their output is not
            // compared.
            if (simple) QCOMPARE(out, raw);
        }
    }
};

QM_TEST_MAIN(TestSujet)
#include "tst_sujet.moc"
