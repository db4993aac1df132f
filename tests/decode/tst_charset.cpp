/*
 * Tests how the encoding of a mail text is detected, using the list of encodings that
 * `CreerEncodTab` builds. `ChercheEncod` finds the charset parameter of the plain or the HTML part
 * in a text. It reads a fallback text only when the main text gives that part no answer.
 * `ChercheEncodOctets` does the same search on raw bytes and must give the same answer as the text
 * search on the Latin-1 reading of those bytes. `CherchEncod2` finds a name in free header text,
 * and `PositionCharset` gives the list index of a name. Every data row names its expected encoding
 * by its display name (`NomAffiche`), and Latin-1 is the answer whenever nothing usable is found.
 */
#include "support/TestSupport.h"

#include "decode/Charset.h"
#include "decode/Encodings.h"

#include <QRandomGenerator>

using namespace qm;
using namespace qm::decode;

namespace {

// Builds the table once, through a function-local static filled by a lambda, so every test and row
// shares one list. The indexes in `positionCharset` are positions in this list. Tests that need
// another list copy it (`mid`, prepending) and never change it.
const QList<Encodage>& liste() {
    static const QList<Encodage> l = [] {
        QList<Encodage> x;
        CreerEncodTab(x);
        return x;
    }();
    return l;
}

// A two-part message: the plain part, then the HTML part, each with its own content type.
QString deuxParties(const QString& typePlain, const QString& typeHtml) {
    // Declares the boundary "b", then writes the plain part and the HTML part. Each part is its
    // content-type line, a blank line and a short body, and "--b--" closes the message. The plain
    // part always comes first here.
    return QStringLiteral("Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n--b\r\n") + typePlain +
           QStringLiteral("\r\n\r\nbonjour\r\n--b\r\n") + typeHtml +
           QStringLiteral("\r\n\r\n<p>bonjour</p>\r\n--b--\r\n");
}

} // namespace

// Each data row of this class names the expected encoding by its display name.
class TestCharset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // `wantHtml` picks which part's parameter is wanted. `fallback` is searched only when `text`
    // gives no answer for that part, and `attendu` is the expected `NomAffiche`.
    void chercheEncod_data() {
        QTest::addColumn<bool>("wantHtml");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("attendu");

        // An empty string, used for "no fallback" and for "empty text".
        const QString none;
        const QString plainPuisHtml =
            deuxParties(QStringLiteral("Content-Type: text/plain; charset=iso-8859-15"),
                        QStringLiteral("Content-Type: text/html; charset=\"utf-8\""));
        // With the plain part first, the plain part takes the first parameter (iso-8859-15, so
        // "ISOLatin9") and the HTML part takes the second (utf-8).
        QTest::newRow("plain then HTML: plain part") << false << plainPuisHtml << none << "ISOLatin9";
        QTest::newRow("plain then HTML: HTML part") << true << plainPuisHtml << none << "UTF8";

        const QString htmlPuisPlain = QStringLiteral("Content-Type: text/html; charset=windows-1252\r\n\r\n"
                                                     "<p>x</p>\r\n--b\r\n"
                                                     "Content-Type: text/plain; charset=koi8-r\r\n\r\nx\r\n");
        // The part's type decides which parameter is taken, not its place. Here the HTML part is
        // first, so the plain part reads koi8-r, which comes second.
        QTest::newRow("HTML then plain: plain part") << false << htmlPuisPlain << none << "KOI8_R";
        QTest::newRow("HTML then plain: HTML part") << true << htmlPuisPlain << none << "WindowsLatin1";

        // A part without its own parameter does not borrow the next part's.
        const QString htmlSansCharset =
            QStringLiteral("Content-Type: text/html\r\n\r\n<p>x</p>\r\n--b\r\n"
                           "Content-Type: text/plain; charset=koi8-r\r\n\r\nx\r\n");
        // The HTML part has no charset, and the row expects Latin-1, not the plain part's koi8-r.
        QTest::newRow("HTML part without parameter, plain after it")
            << true << htmlSansCharset << none << "ISOLatin1";
        // The same text, now with a fallback: the fallback's windows-1251 is used for the part
        // that found nothing.
        QTest::newRow("HTML part without parameter, fallback read")
            << true << htmlSansCharset << QStringLiteral("charset=windows-1251") << "WindowsCyrillic";
        const QString plainSansCharset =
            deuxParties(QStringLiteral("Content-Type: text/plain"),
                        QStringLiteral("Content-Type: text/html; charset=utf-8"));
        QTest::newRow("plain part without parameter, HTML after it")
            << false << plainSansCharset << none << "ISOLatin1";

        // With no Content-Type lines, the parameters are taken by order: the HTML part takes the
        // second (utf-8) and the plain part the first (us-ascii, "ASCII").
        const QString deuxSansMarque = QStringLiteral("charset=us-ascii\r\n\r\nx\r\ncharset=utf-8\r\n");
        QTest::newRow("no markers, two parameters: HTML takes the second")
            << true << deuxSansMarque << none << "UTF8";
        QTest::newRow("no markers, two parameters: plain takes the first")
            << false << deuxSansMarque << none << "ASCII";
        // A single parameter with no markers goes to the HTML part as well.
        QTest::newRow("no markers, one parameter: HTML takes it")
            << true << QStringLiteral("; charset=koi8-r") << none << "KOI8_R";

        const QString htmlSeul = QStringLiteral("Content-Type: text/html; charset=utf-8\r\n\r\n<p>x</p>");
        // Only the HTML part declares a charset. The plain part does not borrow it, so the answer
        // is Latin-1 until a fallback supplies koi8-r.
        QTest::newRow("only an HTML parameter: plain part, empty fallback")
            << false << htmlSeul << none << "ISOLatin1";
        QTest::newRow("only an HTML parameter: plain part reads the fallback")
            << false << htmlSeul << QStringLiteral("Content-Type: text/plain; charset=koi8-r") << "KOI8_R";
        // The text already answers koi8-r, so the fallback's utf-8 is never read.
        QTest::newRow("fallback unread when the text answers")
            << false << QStringLiteral("Content-Type: text/plain; charset=koi8-r")
            << QStringLiteral("charset=utf-8") << "KOI8_R";

        // How the name is written.
        const QString p = QStringLiteral("Content-Type: text/plain; ");
        // These rows write the same name in different ways. Quotes, a following parameter, a
        // comment or the end of the text all end the name cleanly.
        QTest::newRow("unquoted") << false << p + "charset=koi8-r\r\n" << none << "KOI8_R";
        QTest::newRow("quoted") << false << p + "charset=\"koi8-r\"\r\n" << none << "KOI8_R";
        QTest::newRow("single quotes") << false << p + "charset='koi8-r'\r\n" << none << "KOI8_R";
        QTest::newRow("parameter after, unquoted") << false << p + "charset=koi8-r; format=flowed\r\n"
                                                   << none << "KOI8_R";
        QTest::newRow("parameter after, no blank")
            << false << p + "charset=koi8-r;delsp=yes" << none << "KOI8_R";
        QTest::newRow("parameter after, quoted") << false << p + "charset=\"koi8-r\"; format=flowed\r\n"
                                                 << none << "KOI8_R";
        QTest::newRow("comment after") << false << p + "charset=koi8-r (Russian)\r\n" << none << "KOI8_R";
        QTest::newRow("ends the text") << false << p + "charset=koi8-r" << none << "KOI8_R";
        QTest::newRow("upper case everywhere")
            << false << QStringLiteral("CONTENT-TYPE: TEXT/PLAIN; CHARSET=ISO-8859-15\r\n") << none
            << "ISOLatin9";
        // The parameter sits on a continuation line that begins with a tab, and it still belongs
        // to the field.
        QTest::newRow("parameter on a folded line")
            << false << QStringLiteral("Content-Type: text/plain;\r\n\tcharset=\"iso-8859-2\"\r\n") << none
            << "ISOLatin2";
        // The HTML part comes first; if its field went unrecognised, the second parameter would be taken.
        QTest::newRow("HTML field folded after the colon")
            << true
            << QStringLiteral("Content-Type:\r\n text/html; charset=windows-1251\r\n\r\n<p>x</p>\r\n--b\r\n"
                              "Content-Type: text/plain; charset=koi8-r\r\n")
            << none << "WindowsCyrillic";
        // The HTML field is still recognised with no blank after the colon. Otherwise the HTML
        // part would take the plain part's koi8-r.
        QTest::newRow("HTML field without a blank after the colon")
            << true
            << QStringLiteral("Content-Type:text/html;charset=windows-1251\r\n\r\n<p>x</p>\r\n--b\r\n"
                              "Content-Type: text/plain; charset=koi8-r\r\n")
            << none << "WindowsCyrillic";

        // Quoted-printable bodies write the equals sign as =3D.
        QTest::newRow("3D and quote") << false << p + "charset=3D\"koi8-r\"" << none << "KOI8_R";
        // "=3D" is read as an encoded equals sign whether or not a real "=" comes before it. The
        // "3D"/"3d" rows show the bare hex form is skipped too, in either case.
        QTest::newRow("=3D and quote") << false << p + "charset==3D\"koi8-r\"" << none << "KOI8_R";
        QTest::newRow("=3D") << false << p + "charset==3Dkoi8-r" << none << "KOI8_R";
        QTest::newRow("3D") << false << p + "charset=3Dkoi8-r" << none << "KOI8_R";
        QTest::newRow("lower-case 3d") << false << p + "charset=3dkoi8-r" << none << "KOI8_R";

        // The whole name counts, never a part of it.
        QTest::newRow("iso-8859-15 is not iso-8859-1")
            << false << p + "charset=iso-8859-15" << none << "ISOLatin9";
        // Matching needs the whole name, so a longer name never falls back to its prefix. "utf-8x"
        // and "koi8-ru" give Latin-1 rather than UTF8 or KOI8_R.
        QTest::newRow("iso-8859-13 is not iso-8859-1")
            << false << p + "charset=iso-8859-13" << none << "ISOLatin7";
        QTest::newRow("utf-16be is not utf-16") << false << p + "charset=utf-16be" << none << "UTF16BE";
        QTest::newRow("UTF-32LE is not UTF-32") << false << p + "charset=UTF-32LE" << none << "UTF32LE";
        QTest::newRow("utf-8x is unknown") << false << p + "charset=utf-8x" << none << "ISOLatin1";
        QTest::newRow("koi8-ru is unknown") << false << p + "charset=koi8-ru" << none << "ISOLatin1";
        QTest::newRow("unregistered name") << false << p + "charset=x-user-defined" << none << "ISOLatin1";
        // Other registered names reach the same entry: cp1252 → WindowsLatin1, utf8 → UTF8. The
        // next rows show names that map to Korean, Mac Chinese and Mac Japanese entries.
        QTest::newRow("other known names of an encoding")
            << false << p + "charset=cp1252" << none << "WindowsLatin1";
        QTest::newRow("utf8 without hyphen") << false << p + "charset=utf8" << none << "UTF8";
        QTest::newRow("Outlook's Korean") << false << p + "charset=ks_c_5601-1987" << none << "KSC_5601_87";
        QTest::newRow("gb2312") << false << p + "charset=gb2312" << none << "MacChineseSimp";
        QTest::newRow("shift_jis") << false << p + "charset=shift_jis" << none << "MacJapanese";

        // Nothing usable.
        QTest::newRow("no parameter at all")
            << false << QStringLiteral("Content-Type: text/plain\r\n") << none << "ISOLatin1";
        // Empty text and fallback give Latin-1 even when the HTML part is wanted.
        QTest::newRow("empty texts") << true << none << none << "ISOLatin1";
        // A parameter cut short after "charset=", a quote or "=3D" yields no name, and the search
        // must stop at the end of the text.
        QTest::newRow("charset= ends the text") << false << p + "charset=" << none << "ISOLatin1";
        QTest::newRow("charset= and a quote end the text")
            << false << p + "charset=\"" << none << "ISOLatin1";
        QTest::newRow("charset= and =3D end the text") << false << p + "charset==3D" << none << "ISOLatin1";
        // An empty quoted name followed by another parameter does not match anything.
        QTest::newRow("empty quoted name")
            << false << p + "charset=\"\"; format=flowed" << none << "ISOLatin1";
    }
    // Each row is checked twice, in text and in bytes. `toLatin1` loses nothing here because all
    // rows above are ASCII.
    void chercheEncod() {
        QFETCH(bool, wantHtml);
        QFETCH(QString, text);
        QFETCH(QString, fallback);
        QFETCH(QString, attendu);
        QCOMPARE(ChercheEncod(liste(), wantHtml, text, fallback).NomAffiche, attendu);
        // A message's bytes get the answer of their text.
        QCOMPARE(ChercheEncodOctets(liste(), wantHtml, text.toLatin1(), fallback.toLatin1()).NomAffiche,
                 attendu);
    }

    // Bytes over 127 are the Latin-1 characters of the text: the search in bytes answers as the one in text.
    void octetsCommeTexte_data() {
        // The bytes go raw to the byte search and through `fromLatin1` to the text search. Both
        // must return `attendu`.
        QTest::addColumn<bool>("wantHtml");
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QByteArray>("repli");
        QTest::addColumn<QString>("attendu");

        const QByteArray p = "Content-Type: text/plain; ";
        // Bytes over 127 in an earlier header and in the body neither hide nor shift the charset
        // field.
        QTest::newRow("8-bit header text before the field")
            << false
            << "Subject: caf\xe9 cr\xe8me \xb5\xff\r\n" + p + "charset=koi8-r\r\n\r\nprix 10 \x80\r\n"
            << QByteArray() << "KOI8_R";
        // A byte over 127 standing in for a letter breaks the word "charset", so no parameter is
        // found and Latin-1 results.
        QTest::newRow("a Latin-1 capital inside the word is not the word")
            << false << p + "ch\xc1rset=koi8-r\r\n"
            << QByteArray() << "ISOLatin1";
        // A byte over 127 right after the name ends the name, and "koi8-r" is still recognised.
        QTest::newRow("a Latin-1 letter ends the name") << false << p + "charset=koi8-r\xe9\r\n"
                                                        << QByteArray() << "KOI8_R";
        // "text/ht\xcdml" is not text/html. The HTML part is therefore the second field, and its
        // windows-1251 wins over the first field's koi8-r.
        QTest::newRow("a Latin-1 letter in the type is another type")
            << true
            << QByteArray("Content-Type: text/ht\xcdml; charset=koi8-r\r\n\r\nx\r\n--b\r\n"
                          "Content-Type: text/html; charset=windows-1251\r\n")
            << QByteArray() << "WindowsCyrillic";
        // The HTML part comes first: a field not read as its own makes the plain part's parameter the one.
        const auto htmlPlie = [](const QByteArray& pli) {
            // Puts `pli` between "Content-Type:" and the type, so each row tests one way of
            // folding the field.
            return "Content-Type:" + pli +
                   "text/html; charset=windows-1251\r\n\r\n<p>\xe9</p>\r\n--b\r\n"
                   "Content-Type: text/plain; charset=koi8-r\r\n";
        };
        // A line end followed by a blank continues the field. CR LF, LF alone and CR alone each
        // count as a line end.
        QTest::newRow("HTML field folded with CR LF")
            << true << htmlPlie("\r\n\t") << QByteArray() << "WindowsCyrillic";
        QTest::newRow("HTML field folded with LF alone")
            << true << htmlPlie("\n ") << QByteArray() << "WindowsCyrillic";
        QTest::newRow("HTML field folded with CR alone")
            << true << htmlPlie(" \r ") << QByteArray() << "WindowsCyrillic";
        // A line end with no blank after it ends the field before "text/html". The HTML part is
        // then unrecognised and the answer is the plain part's koi8-r.
        QTest::newRow("a line end without a blank after it ends the field")
            << true << htmlPlie("\r\n") << QByteArray() << "KOI8_R";
        QTest::newRow("two line ends end the field")
            << true << htmlPlie("\r\n\r\n ") << QByteArray() << "KOI8_R";
        // The main bytes declare only an HTML charset. The plain part therefore reads the
        // fallback, which has 8-bit bytes before and after its field.
        QTest::newRow("fallback with 8-bit bytes")
            << false << QByteArray("Content-Type: text/html; charset=utf-8\r\n\r\n<p>\xe9</p>")
            << QByteArray("caf\xe9\r\nContent-Type: text/plain; charset=windows-1252\r\n\r\nprix 10 \x80")
            << "WindowsLatin1";
        // Only 8-bit bytes and line ends, with nothing to match, give Latin-1.
        QTest::newRow("none, 8-bit bytes only")
            << false << QByteArray("\x80\xff\xe9\r\n\r\n\xc9") << QByteArray("\xb5") << "ISOLatin1";
        QTest::newRow("none, empty") << true << QByteArray() << QByteArray() << "ISOLatin1";
    }
    // Both searches are compared against the same expected name.
    void octetsCommeTexte() {
        QFETCH(bool, wantHtml);
        QFETCH(QByteArray, octets);
        QFETCH(QByteArray, repli);
        QFETCH(QString, attendu);
        QCOMPARE(ChercheEncod(liste(), wantHtml, QString::fromLatin1(octets), QString::fromLatin1(repli))
                     .NomAffiche,
                 attendu);
        QCOMPARE(ChercheEncodOctets(liste(), wantHtml, octets, repli).NomAffiche, attendu);
    }

    // Jumbles of what both searches look for, with Latin-1 letters among them: the same answer each time.
    void octetsCommeTexteAuHasard() {
        // The pieces cover both cases of the markers, "=3D"/"3d", quotes, every kind of line end
        // and fold, and bytes over 127, so that random joins produce edge cases.
        const QList<QByteArray> morceaux{"charset=",
                                         "CHARSET=",
                                         "=3D",
                                         "3d",
                                         "\"",
                                         "'",
                                         "\r\n",
                                         "\r",
                                         "\n",
                                         " ",
                                         "\t",
                                         "Content-Type:",
                                         "content-TYPE:",
                                         "text/html",
                                         "TEXT/Plain",
                                         "text/plain",
                                         "koi8-r",
                                         "utf-8",
                                         ".",
                                         ";",
                                         "\xe9",
                                         "\xc9",
                                         "\xff",
                                         "\xb5",
                                         "\x80",
                                         "\r\n ",
                                         "\r ",
                                         "\n\t",
                                         "\r\n\t"};
        // A fixed seed makes every run draw the same texts, so a failure can be repeated.
        QRandomGenerator alea(20250311);
        // Each trial joins 0 to 13 pieces for the text and 0 to 3 for the fallback, because
        // `bounded(n)` returns 0 to n−1.
        for (int essai = 0; essai < 20000; ++essai) {
            QByteArray t, r;
            for (int k = alea.bounded(14); k > 0; --k)
                t += morceaux[alea.bounded(int(morceaux.size()))];
            for (int k = alea.bounded(4); k > 0; --k)
                r += morceaux[alea.bounded(int(morceaux.size()))];
            const bool html = alea.bounded(2);
            // The text search on the Latin-1 reading sets the expected answer. On a mismatch the
            // message shows the text and the fallback, separated by " | ".
            const QString attendu =
                ChercheEncod(liste(), html, QString::fromLatin1(t), QString::fromLatin1(r)).NomAffiche;
            QVERIFY2(ChercheEncodOctets(liste(), html, t, r).NomAffiche == attendu,
                     qPrintable(QString::fromLatin1(t + " | " + r)));
        }
    }

    // `CherchEncod2` reads names in free text, such as encoded words or bare names, without a
    // charset field.
    void cherchEncod2_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("attendu");
        // Inside an encoded word, the name between "=?" and the next "?" decides, in either case
        // and under any known alias.
        QTest::newRow("encoded word, Q") << "=?iso-8859-15?Q?Caf=E9?="
                                         << "ISOLatin9";
        QTest::newRow("encoded word, B, upper case") << "=?UTF-8?B?w6k=?="
                                                     << "UTF8";
        QTest::newRow("encoded word with another known name") << "=?utf8?B?w6k=?="
                                                              << "UTF8";
        // A language suffix after "*" is not part of the name.
        QTest::newRow("encoded word with a language") << "=?iso-8859-2*pl?Q?x?="
                                                      << "ISOLatin2";
        QTest::newRow("encoded word inside a sender") << "Jean =?koi8-r?B?5MXE?= <jean@example.org>"
                                                      << "KOI8_R";
        // Of several encoded words, the first one that names a known encoding decides.
        QTest::newRow("first encoded word decides") << "=?windows-1251?Q?a?= =?utf-8?Q?b?="
                                                    << "WindowsCyrillic";
        // An encoded word with an unknown name is skipped, and a bare name later in the text is
        // used instead.
        QTest::newRow("unknown encoded word, name elsewhere") << "=?x-unknown?Q?x?= utf-8"
                                                              << "UTF8";
        QTest::newRow("bare name") << "utf-8"
                                   << "UTF8";
        QTest::newRow("iso-8859-15 is not iso-8859-1") << "iso-8859-15"
                                                       << "ISOLatin9";
        QTest::newRow("iso-8859-1") << "iso-8859-1"
                                    << "ISOLatin1";
        // A longer word that contains a name does not match, but a full stop after a name does end
        // it.
        QTest::newRow("a longer word is not the name") << "koi8-rx"
                                                       << "ISOLatin1";
        QTest::newRow("full stop after the name") << "Written in x-mac-ce."
                                                  << "MacCentralEurRoman";
        // Both names are present, and the one earlier in the list wins. UTF-8 is at index 0 (see
        // `positionCharset`), so it comes before windows-1251.
        QTest::newRow("list order decides between two names") << "windows-1251 and utf-8"
                                                              << "UTF8";
        // Other names of encodings are common words; outside a charset field they are only words.
        QTest::newRow("an alias in plain words") << "greek salad"
                                                 << "ISOLatin1";
        // Aliases that are ordinary words or numbers match nothing in plain text, and the answer
        // is Latin-1.
        QTest::newRow("a number in plain words") << "Team 850"
                                                 << "ISOLatin1";
        QTest::newRow("empty") << ""
                               << "ISOLatin1";
        // Encoded-word delimiters with no name inside yield no match.
        QTest::newRow("only punctuation") << "=? ?= =="
                                          << "ISOLatin1";
    }
    // Only the display name is compared.
    void cherchEncod2() {
        QFETCH(QString, text);
        QFETCH(QString, attendu);
        QCOMPARE(CherchEncod2(liste(), text).NomAffiche, attendu);
    }

    // `position` is the index in `liste()`, or −1 when the name is not found.
    void positionCharset_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<int>("position");
        QTest::newRow("internet name") << "UTF-8" << 0;
        QTest::newRow("any case") << "utf-8" << 0;
        // Aliases find the same entry as the internet name: ISO-8859-1, ISO_8859-1:1987 and latin1
        // all give 25.
        QTest::newRow("Latin-1") << "ISO-8859-1" << 25;
        QTest::newRow("Latin-9") << "iso-8859-15" << 33;
        QTest::newRow("registered long name") << "ISO_8859-1:1987" << 25;
        QTest::newRow("latin1") << "latin1" << 25;
        QTest::newRow("cp1252") << "cp1252" << 84;
        QTest::newRow("long Mac name") << "x-mac-centraleurroman" << 44;
        // Several entries share one converter. An entry's own internet name finds that entry (89),
        // while a shared alias finds the first of them (1).
        QTest::newRow("own internet name before a shared converter") << "ISO-10646-UCS-2" << 89;
        QTest::newRow("alias of a shared converter: first entry") << "ucs-2" << 1;
        // Matching is exact. Empty names, extra characters, a leading blank or converter options
        // give −1, as do names with no entry in this list.
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("utf-8x") << "utf-8x" << -1;
        QTest::newRow("iso-8859-1x") << "iso-8859-1x" << -1;
        QTest::newRow("unregistered") << "x-user-defined" << -1;
        QTest::newRow("leading blank") << " utf-8" << -1;
        QTest::newRow("converter options") << "UTF-8,version=1" << -1;
        QTest::newRow("known elsewhere, not in the list") << "UTF-7" << -1;
        QTest::newRow("no converter here") << "x-mac-arabic" << -1;
        // A 200-character name is simply not found.
        QTest::newRow("very long") << QString(200, QLatin1Char('a')) << -1;
    }
    // `PositionCharset` returns `qsizetype`, so the expected int is converted before comparing.
    void positionCharset() {
        QFETCH(QString, nom);
        QFETCH(int, position);
        QCOMPARE(PositionCharset(liste(), nom), qsizetype(position));
    }

    // Latin-1 is found by name, not by standing at a fixed place in the list.
    void fallbackIsLatin1WhereverItStands() {
        // Dropping three entries puts the one from index 28 at index 25. The test then shows that
        // Latin-1 is not looked up by index.
        const QList<Encodage> decalee = liste().mid(3);
        QCOMPARE(decalee[25].NomAffiche, QStringLiteral("ISOLatin4"));
        // A missing parameter and an unknown name both still give `EncodageLatin1()`.
        QCOMPARE(ChercheEncod(decalee, false, QStringLiteral("no parameter"), {}), EncodageLatin1());
        QCOMPARE(ChercheEncod(decalee, false, QStringLiteral("charset=nothing"), {}), EncodageLatin1());
        QCOMPARE(CherchEncod2(decalee, QStringLiteral("nothing")), EncodageLatin1());
        // Known names are still found in the shifted list.
        QCOMPARE(ChercheEncod(decalee, true, QStringLiteral("charset=koi8-r"), {}).NomAffiche,
                 QStringLiteral("KOI8_R"));

        // Even an empty list returns Latin-1, so the fallback does not depend on the list.
        QCOMPARE(ChercheEncod({}, true, QStringLiteral("charset=utf-8"), {}), EncodageLatin1());
        QCOMPARE(CherchEncod2({}, QStringLiteral("utf-8")), EncodageLatin1());
    }

    // An entry without a name must not match every text, not even an empty one.
    void entryWithoutNameMatchesNothing() {
        // A first entry with a display name and every other field empty. A match on an empty name
        // would return it for any text.
        QList<Encodage> l{Encodage{QStringLiteral("Blank"), {}, {}, {}}};
        l += liste();
        QCOMPARE(CherchEncod2(l, QStringLiteral("anything")), EncodageLatin1());
        QCOMPARE(CherchEncod2(l, QString()), EncodageLatin1());
        // An empty parameter must not match the blank entry, while a real name is still found in
        // the entries after it.
        QCOMPARE(ChercheEncod(l, false, QStringLiteral("charset="), {}), EncodageLatin1());
        QCOMPARE(ChercheEncod(l, false, QStringLiteral("charset=utf-8"), {}).NomAffiche,
                 QStringLiteral("UTF8"));
    }

    // Every cut of a message and jumbles of the pieces detection looks for: an answer, never a crash.
    void malformedTextsAlwaysGetAnAnswer() {
        // A message with "=3D" before a quote, a folded HTML field and single quotes. It is cut at
        // every length below.
        const QString message = deuxParties(QStringLiteral("Content-Type: text/plain; charset=3D\"koi8-r\""),
                                            QStringLiteral("Content-Type:\r\n text/html; charset='utf-8'"));
        // An answer counts only if it is usable and has an internet name.
        auto verifier = [](const Encodage& e) { return e.utilisable() && !e.InternetName.isEmpty(); };
        // Every prefix is tested, from empty to whole. The plain search uses the same cut as its
        // fallback, and the HTML search has no fallback.
        for (qsizetype n = 0; n <= message.size(); ++n) {
            const QString cut = message.left(n);
            QVERIFY(verifier(ChercheEncod(liste(), false, cut, cut)));
            QVERIFY(verifier(ChercheEncod(liste(), true, cut, {})));
            QVERIFY(verifier(CherchEncod2(liste(), cut)));
        }

        // Besides the markers, the pieces include a lone surrogate, a NUL character and a
        // non-ASCII letter.
        const QStringList morceaux{QStringLiteral("charset="),  QStringLiteral("=3D"),
                                   QStringLiteral("3D"),        QStringLiteral("\""),
                                   QStringLiteral("'"),         QStringLiteral("\r\n"),
                                   QStringLiteral(" "),         QStringLiteral("Content-Type:"),
                                   QStringLiteral("text/html"), QStringLiteral("text/plain"),
                                   QStringLiteral("utf-8"),     QStringLiteral("=?"),
                                   QStringLiteral("?Q?"),       QString(QChar(0xD800)),
                                   QString(QChar(0)),           QStringLiteral("\u00E9")};
        // A fixed seed makes the drawn texts repeatable.
        QRandomGenerator alea(20240607);
        for (int essai = 0; essai < 2000; ++essai) {
            QString t;
            // Each text has 0 to 11 pieces.
            const int nb = alea.bounded(12);
            for (int k = 0; k < nb; ++k)
                t += morceaux[alea.bounded(int(morceaux.size()))];
            // Odd trials ask for the HTML part and even trials for the plain part, with the text
            // reused as its own fallback.
            QVERIFY2(verifier(ChercheEncod(liste(), essai % 2, t, t)), qPrintable(t));
            QVERIFY2(verifier(CherchEncod2(liste(), t)), qPrintable(t));
        }
    }
};

QM_TEST_MAIN(TestCharset)
#include "tst_charset.moc"
