// Real mail through the whole fetch run against a real Dovecot: encoded and folded headers, attachments,
// odd charsets, dates, cut bodies and the verdicts of a mixed mailbox, read where the user reads them
// (the list's cells and the message records). One mailbox of varied messages, fetched twice: the
// recipient check off, then on.
#include "support/BancReleve.h"
#include "support/Dovecot.h"

#include "app/InstalledResources.h"
#include "fetch/EnregistrementMessage.h"
#include "fetch/TabDecHor.h"
#include "filter/WordLists.h"
#include "platform/Dialogs.h"
#include "platform/EmailMessage.h"
#include "store/MainState.h"
#include "texts/Localisation.h"

#include <QSet>
#include <QTest>
#include <memory>

using namespace qm;

namespace {

// The account's own addresses, as the user types them.
constexpr const char* kMoi = "alice@example.com  Alias@Example.ORG";

// One message of the mailbox and what the user must see of it: by default a subject, the usual sender,
// no attachment, "inco" whether the recipient check is on or off; the rest is looked at when given.
struct Cas {
    // Becomes the row name of the data-driven message() test, so a failure names the case.
    const char* nom;
    // tailleNonCoupee turns each LF into CRLF before comparing sizes with what the list shows.
    QByteArray brut; // as stored, LF line ends
    QString objet;
    // Compared as written with the list's sender cell, so a case whose From differs must call
    // expediteur.
    QString de = QStringLiteral("Sender <sender@example.net>");
    // Always compared with TextePJ of the record, so the empty default asserts that no attachment
    // was found.
    QString pj;                   // the attachments' names
    int nbPJ = 0;                 // the count the list shows
    Verdict sans = Verdict::Inco; // the verdict with the recipient check off
    Verdict avec = Verdict::Inco; // and on
    // Left empty, message() skips the presence check; the same holds for absent just below.
    QString corps;                // a text the shown body holds
    QString absent;               // a text the shown body must not hold
    // Left invalid, message() skips the date check.
    QDateTime date;               // the instant of the date, in UTC
    // Left at -1, message() does not look at the size cell at all.
    int coupe = -1;               // the size marked as cut (1) or not (0)

    // Each setter below changes one expectation and returns the same object, so a case is written
    // as one chained expression such as Cas(...).jointes(...).montre(...).
    Cas(const char* n, QByteArray b, QString o) : nom(n), brut(std::move(b)), objet(std::move(o)) {}
    Cas& expediteur(QString t) {
        de = std::move(t);
        return *this;
    }
    Cas& jointes(QString noms, int n) {
        pj = std::move(noms);
        nbPJ = n;
        return *this;
    }
    Cas& verdicts(Verdict sansVerif, Verdict avecVerif) {
        sans = sansVerif;
        avec = avecVerif;
        return *this;
    }
    // The second argument defaults to empty, which turns off the absence check.
    Cas& montre(QString present, QString pas = {}) {
        corps = std::move(present);
        absent = std::move(pas);
        return *this;
    }
    Cas& dateUtc(QDateTime instant) {
        date = std::move(instant);
        return *this;
    }
    // Stored as an int so that -1 can mean unchecked; coupee(false) gives 0, not -1.
    Cas& coupee(bool c) {
        coupe = c ? 1 : 0;
        return *this;
    }
};

// Gives padded base64 on one line, used both inside B encoded words and as whole base64 bodies.
QByteArray b64(const QByteArray& octets) {
    return octets.toBase64();
}

// A message with the usual headers; extra holds headers of its own, which come first.
QByteArray courrier(const QByteArray& sujet, const QByteArray& corps, const QByteArray& extra = {},
                    const QByteArray& de = "Sender <sender@example.net>",
                    const QByteArray& a = "To: alice@example.com\n",
                    const QByteArray& date = "Mon, 1 Jan 2024 10:00:00 +0000") {
    // Extra headers come before From, so MIME headers passed here open the message; a must carry
    // its own header name and line end, which lets a case write several headers or none.
    QByteArray m = extra + "From: " + de + "\n" + a;
    // Only a null subject drops the header: the "empty subject" case passes "", which is empty but
    // not null, so it still writes "Subject: " with nothing after it.
    if (!sujet.isNull()) m += "Subject: " + sujet + "\n";
    // The "no date" case passes QByteArray(), which is null, so its message has no Date header at
    // all.
    if (!date.isNull()) m += "Date: " + date + "\n";
    // The blank line ends the headers; corps is added as given, with no trailing line end.
    return m + "\n" + corps;
}

// Numbers lines from 1 and puts mot in place of line motA. For example, lignes(3, "ligne", 2, "X")
// gives "ligne 1\nX\nligne 3\n". With motA left at 0 no line is replaced, since the count starts
// at 1.
QByteArray lignes(int n, const QByteArray& texte = "ligne", int motA = 0, const QByteArray& mot = {}) {
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += (i == motA ? mot : texte + ' ' + QByteArray::number(i)) + "\n";
    return out;
}

// The zone is set to UTC explicitly, so the expected instants do not depend on the machine's local
// zone.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// typeTexte("utf-8", "base64") gives "MIME-Version: 1.0\nContent-Type: text/plain;
// charset=utf-8\nContent-Transfer-Encoding: base64\n". An empty charset drops the parameter, and
// the "8-bit without a charset" case relies on that.
QByteArray typeTexte(const QByteArray& charset, const QByteArray& transfert = "8bit") {
    QByteArray t = "MIME-Version: 1.0\nContent-Type: text/plain";
    if (!charset.isEmpty()) t += "; charset=" + charset;
    return t + "\nContent-Transfer-Encoding: " + transfert + "\n";
}

// The list's order is the order the messages are added to the mailbox, so case i is expected to be
// the message with ID i + 1 in both runs.
const QList<Cas>& lesCas() {
    // A function-local static, built once on first call and then shared by initTestCase and every
    // test.
    static const QList<Cas> cas = [] {
        // Short names so each verdicts() call stays on one line.
        const Verdict I = Verdict::Inco, S = Verdict::Spam, C = Verdict::Connu;
        QList<Cas> l;
        // ---- encoded subjects
        l << Cas("B word", courrier("=?UTF-8?B?" + b64("Caf\xc3\xa9 cr\xc3\xa8me") + "?=", "x\n"),
                 u"Café crème"_qs);
        // Underscores must become spaces and =XX bytes must be read as Latin-1.
        l << Cas("Q word, _ as a space", courrier("=?iso-8859-1?q?Caf=E9_cr=E8me_br=FBl=E9e?=", "x\n"),
                 u"Café crème brûlée"_qs);
        // As the name says, one character's bytes are split across two encoded words, so decoding
        // has to join the bytes of both words before converting them to text.
        l << Cas("UTF-8 character cut between two Q words",
                 courrier("=?UTF-8?Q?Caf=C3?= =?UTF-8?Q?=A9_au_lait?=", "x\n"), u"Café au lait"_qs);
        // The same split as above, but with B words and a header folded between them.
        l << Cas("UTF-8 character cut between two B words on folded lines",
                 courrier("=?UTF-8?B?" + b64("Caf\xc3") + "?=\n =?UTF-8?B?" + b64("\xa9 noir") + "?=", "x\n"),
                 u"Café noir"_qs);
        // The blank between two adjacent encoded words is dropped, while the space encoded inside
        // the second word is kept; that is how the expected text gets a single space.
        l << Cas("adjacent words of two charsets joined",
                 courrier("=?ISO-8859-1?Q?d=E9j=E0?=  =?UTF-8?B?" + b64(" vu") + "?=", "x\n"), u"déjà vu"_qs);
        // Plain text and its spaces stay as they are around the decoded words.
        l << Cas("encoded words amid plain text",
                 courrier("Re: =?utf-8?q?r=C3=A9union?= demain =?utf-8?q?=C3=A0?= 10h", "x\n"),
                 u"Re: réunion demain à 10h"_qs);
        // The "=" padding is stripped, so the decoder must accept base64 whose length is not a
        // multiple of four.
        l << Cas("B word without its padding",
                 courrier("=?UTF-8?B?" + b64("Caf\xc3\xa9").replace("=", "") + "?=", "x\n"), u"Café"_qs);
        // The charset carries a language suffix after "*", which must be ignored when looking up
        // the charset.
        l << Cas("charset with a language", courrier("=?utf-8*fr?q?=C3=A9t=C3=A9?=", "x\n"), u"été"_qs);
        // The word has no closing "?=", and the expected subject is the raw text unchanged.
        l << Cas("malformed word left as written", courrier("prix =?UTF-8?Q?sans fin", "x\n"),
                 u"prix =?UTF-8?Q?sans fin"_qs);
        // Covers three things: "=3F" decodes to a question mark, a word directly after "Re:" with
        // no blank, and the charset name "UTF8" without its hyphen.
        l << Cas("encoded question marks, word stuck to plain text",
                 courrier("Re:=?UTF-8?Q?Quoi=3F_Vraiment=3F?= - =?UTF8?Q?s=C3=BBr?=", "x\n"),
                 u"Re:Quoi? Vraiment? - sûr"_qs);
        // Expects the localised no-subject text rather than an empty cell.
        l << Cas("empty subject", courrier("", "x\n"), Localisation::Txt_AucunObj());
        // An unknown charset name is expected to fall back to Latin-1.
        l << Cas("unknown charset read as Latin-1", courrier("=?x-inconnu?Q?caf=E9?=", "x\n"), u"café"_qs);
        // A raw 8-bit byte in a header with no encoded word; the expected subject reads it as
        // Latin-1.
        l << Cas("8-bit subject without encoded word", courrier("Gar\xe7on", "x\n"), u"Garçon"_qs);
        // ---- folded headers
        l << Cas("folded subject", courrier("Une ligne\n qui continue\n\tet finit", "x\n"),
                 u"Une ligne qui continue et finit"_qs);
        // The From header is folded between the encoded name and the address, and the sender cell
        // expects them joined by a single space.
        l << Cas("folded From with an encoded name",
                 courrier("de", "x\n", {}, "=?UTF-8?Q?J=C3=A9r=C3=B4me?=\n <jerome@example.net>"), u"de"_qs)
                 .expediteur(u"Jérôme <jerome@example.net>"_qs);
        l << Cas("8-bit sender name", courrier("de 8 bits", "x\n", {}, "Andr\xe9 <andre@example.net>"),
                 u"de 8 bits"_qs)
                 .expediteur(u"André <andre@example.net>"_qs);
        // Verdict stays Inco with the check on, so the recipient check has to read continuation
        // lines of To.
        l << Cas("folded To, the account on the second line",
                 courrier("to plie", "x\n", {}, "Sender <sender@example.net>",
                          "To: Bob <bob@example.org>,\n alice@example.com\n"),
                 u"to plie"_qs);
        l << Cas(
            "folded Cc, the account on the second line",
            courrier("cc plie", "x\n", {}, "Sender <sender@example.net>",
                     "To: bob@example.org\nCc: Carol <carol@example.org>,\n\tAlice <alice@example.com>\n"),
            u"cc plie"_qs);
        // The header name and the address differ in case from kMoi, and there is no blank after
        // the colon.
        l << Cas(
            "compact to: in another case",
            courrier("compact", "x\n", {}, "Sender <sender@example.net>", "to:Alice <ALICE@Example.COM>\n"),
            u"compact"_qs);
        // ---- attachments
        l << Cas("plain body and a base64 attachment",
                 courrier("rapport",
                          "--b1\n"
                          "Content-Type: text/plain; charset=utf-8\n"
                          "Content-Transfer-Encoding: 8bit\n\n"
                          "Voici le rapport, bonne lecture.\n"
                          "--b1\n"
                          "Content-Type: application/pdf; name=\"rapport.pdf\"\n"
                          "Content-Disposition: attachment; filename=\"rapport.pdf\"\n"
                          "Content-Transfer-Encoding: base64\n\n"
                          "JVBERi0xLjQKJcOkw7zDtsOfCjIgMCBvYmoKPDwvTGVuZ3RoIDMgMCBSL0ZpbHRl\n"
                          "--b1--\n",
                          "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b1\"\n"),
                 u"rapport"_qs)
                 .jointes(u"rapport.pdf"_qs, 1)
                 .montre(u"Voici le rapport, bonne lecture."_qs, u"JVBER"_qs);
        // The first attachment's name uses the RFC 2231 filename* form, the second an encoded word
        // inside a quoted name parameter. The list joins names with ", ". The absent "=C3" shows
        // the body must come out quoted-printable decoded, with the soft break joined.
        l << Cas("quoted-printable body and two attachments with encoded names",
                 courrier("photos",
                          "--b2\n"
                          "Content-Type: text/plain; charset=utf-8\n"
                          "Content-Transfer-Encoding: quoted-printable\n\n"
                          "Bonjour =C3=A0 tous, ci-joint le r=C3=A9sum=C3=A9 et une tr=C3=A8s longue=\n"
                          " phrase.\n"
                          "--b2\n"
                          "Content-Type: text/plain; charset=utf-8\n"
                          "Content-Disposition: attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.txt\n"
                          "Content-Transfer-Encoding: base64\n\n" +
                              b64("r\xc3\xa9sum\xc3\xa9\n") +
                              "\n--b2\n"
                              "Content-Type: image/jpeg; name=\"=?UTF-8?Q?photo_=C3=A9t=C3=A9.jpg?=\"\n"
                              "Content-Disposition: attachment\n"
                              "Content-Transfer-Encoding: base64\n\n"
                              "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkS\n"
                              "--b2--\n",
                          "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b2\n"),
                 u"photos"_qs)
                 .jointes(u"résumé.txt, photo été.jpg"_qs, 2)
                 .montre(u"Bonjour à tous, ci-joint le résumé et une très longue phrase."_qs, u"=C3"_qs);
        // The text part is nested in a multipart/alternative; the plain variant is the one
        // expected. The attachment has only a name in Content-Type, no Content-Disposition, and
        // the expected name text is "a,b.bin".
        l << Cas("nested alternative body beside an attachment",
                 courrier("imbrique",
                          "--ext\n"
                          "Content-Type: multipart/alternative; boundary=int\n\n"
                          "--int\n"
                          "Content-Type: text/plain; charset=iso-8859-1\n"
                          "Content-Transfer-Encoding: quoted-printable\n\n"
                          "Texte brut =E9t=E9\n"
                          "--int\n"
                          "Content-Type: text/html; charset=utf-8\n\n"
                          "<p>Texte <b>html</b></p>\n"
                          "--int--\n"
                          "--ext\n"
                          "Content-Type: application/octet-stream; name=\"a, b.bin\"\n"
                          "Content-Transfer-Encoding: base64\n\n"
                          "AAEC\n"
                          "--ext--\n",
                          "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=ext\n"),
                 u"imbrique"_qs)
                 .jointes(u"a,b.bin"_qs, 1)
                 .montre(u"Texte brut été"_qs);
        // The name is split over RFC 2231 continuations *0* and *1*, which must be joined in order
        // and then percent-decoded.
        l << Cas("attachment name over continued parameters",
                 courrier("suite",
                          "--b3\n"
                          "Content-Type: text/plain\n\n"
                          "corps\n"
                          "--b3\n"
                          "Content-Type: application/pdf\n"
                          "Content-Disposition: attachment;\n"
                          " filename*0*=UTF-8''tr%C3%A8s%20long;\n"
                          " filename*1*=%20nom.pdf\n"
                          "Content-Transfer-Encoding: base64\n\n"
                          "JVBERi0xLjQK\n"
                          "--b3--\n",
                          "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b3\n"),
                 u"suite"_qs)
                 .jointes(u"très long nom.pdf"_qs, 1)
                 .montre(u"corps"_qs);
        // Lines starting with a dot must come back exactly as written after the POP3 transfer.
        l << Cas("lines that begin with a dot", courrier("points", "avant\n.\n..deux\n.trois\napres\n"),
                 u"points"_qs)
                 .montre(u"avant\n.\n..deux\n.trois\napres"_qs);
        // A text/plain part marked as an attachment comes first; the shown body must be the later
        // part, not the first text part.
        l << Cas("text attachment before the body",
                 courrier("avant",
                          "--b4\n"
                          "Content-Type: text/plain; charset=utf-8; name=notes.txt\n"
                          "Content-Disposition: attachment; filename=notes.txt\n\n"
                          "pas le corps\n"
                          "--b4\n"
                          "Content-Type: text/plain; charset=utf-8\n\n"
                          "le vrai corps\n"
                          "--b4--\n",
                          "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b4\n"),
                 u"avant"_qs)
                 .jointes(u"notes.txt"_qs, 1)
                 .montre(u"le vrai corps"_qs, u"pas le corps"_qs);
        // 60 base64 lines run past the 30 lines asked, yet the attachment's name and count are
        // still expected.
        l << Cas("attachment cut by the lines asked",
                 courrier("coupee",
                          "--b5\n"
                          "Content-Type: text/plain\n\n"
                          "voir l'archive\n"
                          "--b5\n"
                          "Content-Type: application/zip; name=\"gros.zip\"\n"
                          "Content-Disposition: attachment; filename=\"gros.zip\"\n"
                          "Content-Transfer-Encoding: base64\n\n" +
                              lignes(60, "UEsDBBQAAAAIAAAAIQBhYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5") + "--b5--\n",
                          "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b5\n"),
                 u"coupee"_qs)
                 .jointes(u"gros.zip"_qs, 1)
                 .montre(u"voir l'archive"_qs);
        // There is no plain part, so message() checks the HTML text. The charset comes only from
        // the meta tag, and &amp; is expected as "&".
        l << Cas("HTML only, charset in its meta",
                 courrier("html seul",
                          "<html><head><meta charset=\"windows-1252\"></head>"
                          "<body><p>Caf\xe9 &amp; th\xe9 \x80</p></body></html>\n",
                          "MIME-Version: 1.0\nContent-Type: text/html\nContent-Transfer-Encoding: 8bit\n"),
                 u"html seul"_qs)
                 .montre(u"Café & thé €"_qs);
        // A message/rfc822 part without a name: the attachment text expected is its type, and the
        // inner body must not be in the shown text.
        l << Cas("forwarded message attached",
                 courrier("transfert",
                          "--b6\n"
                          "Content-Type: text/plain\n\n"
                          "voir ci-dessous\n"
                          "--b6\n"
                          "Content-Type: message/rfc822\n"
                          "Content-Disposition: attachment\n\n"
                          "From: x@example.org\n"
                          "Subject: ancien\n\n"
                          "ancien corps\n"
                          "--b6--\n",
                          "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b6\n"),
                 u"transfert"_qs)
                 .jointes(u"message/rfc822"_qs, 1)
                 .montre(u"voir ci-dessous"_qs, u"ancien corps"_qs);
        // ---- odd charsets
        l << Cas("windows-1252",
                 courrier("=?windows-1252?Q?=80_et_=93guillemets=94?=",
                          "Prix : 10 \x80, \x93"
                          "cit\xe9\x94 \x85\n",
                          typeTexte("windows-1252")),
                 u"€ et “guillemets”"_qs)
                 .montre(u"Prix : 10 €, “cité” …"_qs);
        // This case and those down to ks_c_5601-1987 each pair an encoded subject and a raw body
        // in the named charset; the expected texts are given beside them.
        l << Cas("iso-8859-15",
                 courrier("=?iso-8859-15?q?=A4uro?=", "\xa4 \xbd\xbe \xa6\n", typeTexte("iso-8859-15")),
                 u"€uro"_qs)
                 .montre(u"€ œŸ Š"_qs);
        l << Cas("koi8-r",
                 courrier("=?koi8-r?B?" + b64("\xf0\xd2\xc9\xd7\xc5\xd4") + "?=",
                          "\xf0\xd2\xc9\xd7\xc5\xd4, \xcd\xc9\xd2\n", typeTexte("koi8-r")),
                 u"Привет"_qs)
                 .montre(u"Привет, мир"_qs);
        l << Cas("iso-2022-jp",
                 courrier("=?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=", "\x1b$B%F%9%H\x1b(B\n",
                          typeTexte("iso-2022-jp", "7bit")),
                 u"テスト"_qs)
                 .montre(u"テスト"_qs);
        l << Cas("shift_jis",
                 courrier("=?shift_jis?B?g2WDWINn?=", "\x83\x65\x83\x58\x83\x67\n", typeTexte("Shift_JIS")),
                 u"テスト"_qs)
                 .montre(u"テスト"_qs);
        l << Cas("gb2312", courrier("=?gb2312?B?1tDOxA==?=", "\xd6\xd0\xce\xc4\n", typeTexte("gb2312")),
                 u"中文"_qs)
                 .montre(u"中文"_qs);
        l << Cas("big5", courrier("=?big5?B?pKSk5Q==?=", "\xa4\xa4\xa4\xe5\n", typeTexte("big5")), u"中文"_qs)
                 .montre(u"中文"_qs);
        l << Cas("ks_c_5601-1987",
                 courrier("=?ks_c_5601-1987?B?x9Gxub7u?=", "\xc7\xd1\xb1\xb9\xbe\xee\n",
                          typeTexte("ks_c_5601-1987")),
                 u"한국어"_qs)
                 .montre(u"한국어"_qs);
        // The label says us-ascii but the bytes are 8-bit, and the expected texts read them as
        // Latin-1.
        l << Cas("8-bit text labelled us-ascii",
                 courrier("=?us-ascii?Q?na=EFf?=", "caf\xe9\n", typeTexte("us-ascii")), u"naïf"_qs)
                 .montre(u"café"_qs);
        // Uses the charset aliases "UTF8" and "latin1" in the subject, and a charset parameter
        // given in quotes for the body.
        l << Cas("utf-8 with aliases",
                 courrier("=?UTF8?Q?=C3=A9?= =?latin1?Q?=E9?=", "\xc3\xa9t\xc3\xa9\n",
                          typeTexte("\"UTF-8\"")),
                 u"éé"_qs)
                 .montre(u"été"_qs);
        // Like the unknown charset in a subject, an unknown body charset is expected to read as
        // Latin-1.
        l << Cas("unknown charset name in the body",
                 courrier("inconnu", "caf\xe9 cr\xe8me\n", typeTexte("x-inconnu")), u"inconnu"_qs)
                 .montre(u"café crème"_qs);
        // typeTexte({}) writes text/plain with no charset parameter.
        l << Cas("8-bit without a charset", courrier("sans charset", "na\xefve\n", typeTexte({})),
                 u"sans charset"_qs)
                 .montre(u"naïve"_qs);
        // No MIME headers at all, since extra is left empty.
        l << Cas("8-bit without a content type", courrier("sans type", "d\xe9j\xe0\n"), u"sans type"_qs)
                 .montre(u"déjà"_qs);
        // ---- dates
        const auto date = [&](const char* nom, const QByteArray& texte, const QDateTime& instant) {
            // The recipient line has to be passed again because the date is the next positional
            // argument of courrier.
            l << Cas(nom,
                     courrier("date", "x\n", {}, "Sender <sender@example.net>", "To: alice@example.com\n",
                              texte),
                     u"date"_qs)
                     .dateUtc(instant);
        };
        // The offset is subtracted: 10:11:12 at +0100 is 09:11:12 UTC.
        date("date, east offset", "Tue, 12 Mar 2024 10:11:12 +0100", utc(2024, 3, 12, 9, 11, 12));
        // "24" is read as 2024, and with the -0500 offset, 10:11 local becomes 15:11 UTC; missing
        // seconds count as 0.
        date("date, two-digit year, no seconds, west offset", "12 Mar 24 10:11 -0500",
             utc(2024, 3, 12, 15, 11));
        // CET is expected to act as +0100.
        date("date, zone name", "Tue, 12 Mar 2024 10:11:12 CET", utc(2024, 3, 12, 9, 11, 12));
        date("date, comment after the offset", "Tue, 12 Mar 2024 10:11:12 +0000 (UTC)",
             utc(2024, 3, 12, 10, 11, 12));
        // Also covers the form without a day name.
        date("date with dashes", "12-Mar-2024 10:11:12 +0200", utc(2024, 3, 12, 8, 11, 12));
        // asctime form has no zone, and the expected instant treats the time as UTC.
        date("asctime form", "Tue Mar 12 10:11:12 2024", utc(2024, 3, 12, 10, 11, 12));
        date("lower-case month, one-digit hour, GMT", "12 mar 2024 9:05 GMT", utc(2024, 3, 12, 9, 5));
        date("no blank after the day name", "Tue,12 Mar 2024 10:11:12 +0100", utc(2024, 3, 12, 9, 11, 12));
        // EDT is expected as -0400, so 10:11 becomes 14:11 UTC.
        date("summer zone name", "Tue, 12 Mar 2024 10:11:12 EDT", utc(2024, 3, 12, 14, 11, 12));
        // The Date header is folded, and a comment follows the offset.
        date("folded date", "Tue, 12 Mar 2024\n 10:11:12 +0100 (CET)", utc(2024, 3, 12, 9, 11, 12));
        // CEST contains the letters of CET but must be read as +0200, which gives 08:11 UTC.
        date("zone name holding another", "Tue, 12 Mar 2024 10:11:12 CEST", utc(2024, 3, 12, 8, 11, 12));
        // PST is expected as -0800, so 10:11 becomes 18:11 UTC.
        date("Pacific zone name", "Tue, 12 Mar 2024 10:11:12 PST", utc(2024, 3, 12, 18, 11, 12));
        // Subtracting two hours from 00:30 on 1 October moves the date back to 30 September.
        date("offset across midnight", "Tue, 1 Oct 2024 00:30:00 +0200", utc(2024, 9, 30, 22, 30));
        // Two-digit years are expected to split between centuries: 99 gives 1999 here, and 49
        // gives 2049 in the next case.
        date("two-digit year 99", "Fri, 31 Dec 99 23:59:59 +0000", utc(1999, 12, 31, 23, 59, 59));
        date("two-digit year 49", "1 Jan 49 00:00:00 +0000", utc(2049, 1, 1, 0, 0));
        // The offset is written with a colon and must still give +0100.
        date("offset with a colon", "Tue, 12 Mar 2024 10:11:12 +01:00", utc(2024, 3, 12, 9, 11, 12));
        // Unreadable and missing dates expect the same fallback: noon on 1 January 1600 in local
        // time, converted to UTC. message() compares in UTC.
        date("unreadable date", "someday soon", QDateTime(QDate(1600, 1, 1), QTime(12, 0)).toUTC());
        date("no date", QByteArray(), QDateTime(QDate(1600, 1, 1), QTime(12, 0)).toUTC());
        // ---- cut bodies and verdicts
        l << Cas("short body", courrier("court", lignes(12, QByteArray(80, 'z'))), u"court"_qs)
                 .montre(QString(80, u'z') + u" 12"_qs)
                 .coupee(false);
        // The server may have cut it there.
        l << Cas("body of exactly the lines asked", courrier("juste", lignes(30)), u"juste"_qs)
                 .montre(u"ligne 30"_qs)
                 .coupee(true);
        // 29 lines is less than the 30 asked, so the size cell must not start with '>'.
        l << Cas("body one line short of the lines asked", courrier("presque", lignes(29)), u"presque"_qs)
                 .montre(u"ligne 29"_qs)
                 .coupee(false);
        l << Cas("block word past the lines asked", courrier("long", lignes(40, "ligne", 34, "casino ici")),
                 u"long"_qs)
                 .montre(u"ligne 30"_qs, u"ligne 31"_qs)
                 .coupee(true);
        // The sender is on the pass list set in relever, and its Connu verdict is expected to win
        // over the block word in the subject.
        l << Cas("known sender, block word in the subject",
                 courrier("casino ce soir ?", "x\n", {}, "Ami <ami@connu.example>"), u"casino ce soir ?"_qs)
                 .expediteur(u"Ami <ami@connu.example>"_qs)
                 .verdicts(C, C);
        // The block word is set in lower case, so matching must ignore case.
        l << Cas("block word in the subject", courrier("Gagnez au CASINO", "x\n"), u"Gagnez au CASINO"_qs)
                 .verdicts(S, S);
        l << Cas("block word in an encoded subject",
                 courrier("=?UTF-8?B?" + b64("CASINO gratuit") + "?=", "x\n"), u"CASINO gratuit"_qs)
                 .verdicts(S, S);
        // The quoted-printable soft break splits the word, which only matches once the lines are
        // joined.
        l << Cas("block word cut by a soft line break",
                 courrier("cesure", "le cas=\nino du port\n", typeTexte("us-ascii", "quoted-printable")),
                 u"cesure"_qs)
                 .verdicts(S, S)
                 .montre(u"le casino du port"_qs);
        // The word is found only after the body is decoded from base64.
        l << Cas("block word in a base64 body",
                 courrier("b64", b64("Venez au casino.\n") + "\n", typeTexte("utf-8", "base64")), u"b64"_qs)
                 .verdicts(S, S)
                 .montre(u"Venez au casino."_qs);
        // The block word "offre spéciale" is in lower case with an accent; the subject writes it
        // in capitals inside a Q word.
        l << Cas("accented block word in capitals, encoded",
                 courrier("=?UTF-8?Q?OFFRE_SP=C3=89CIALE?=", "x\n"), u"OFFRE SPÉCIALE"_qs)
                 .verdicts(S, S);
        // The word is split by a numeric entity and an empty tag, so it matches only in the text
        // after entities are decoded and tags removed.
        l << Cas("block word in HTML, written with an entity and cut by a tag",
                 courrier("html", "<p>Le c&#97;si<b></b>no et le <i>port</i> &eacute;t&eacute;</p>\n",
                          "MIME-Version: 1.0\nContent-Type: text/html; charset=utf-8\n"),
                 u"html"_qs)
                 .verdicts(S, S)
                 .montre(u"Le casino et le port été"_qs);
        // The encoded word sits inside quotes and is still decoded, and the quotes are kept in the
        // sender cell.
        l << Cas("encoded word inside a quoted sender name",
                 courrier("guillemets", "x\n", {}, "\"=?UTF-8?Q?Jos=C3=A9?=\" <jose@example.net>"),
                 u"guillemets"_qs)
                 .expediteur(u"\"José\" <jose@example.net>"_qs);
        // The pass-list match goes by address, so an encoded display name still gives Connu.
        l << Cas("known sender with an encoded name",
                 courrier("salut", "x\n", {}, "=?UTF-8?Q?Ami_=C3=A9tranger?= <ami@connu.example>"),
                 u"salut"_qs)
                 .expediteur(u"Ami étranger <ami@connu.example>"_qs)
                 .verdicts(C, C);
        l << Cas("block word in the first body lines",
                 courrier("bonne affaire", lignes(6, "ligne", 3, "Le Casino vous attend")),
                 u"bonne affaire"_qs)
                 .verdicts(S, S)
                 .montre(u"Le Casino vous attend"_qs);
        // The verdicts differ only by the check: with it on, mail that does not name the account
        // becomes Spam.
        l << Cas("not addressed to the account",
                 courrier("pour Bob", "x\n", {}, "Sender <sender@example.net>", "To: bob@example.org\n"),
                 u"pour Bob"_qs)
                 .verdicts(I, S);
        // A blank before the colon is still read as a To header, since the verdict stays Inco with
        // the check on.
        l << Cas("To with a blank before its colon",
                 courrier("blanc", "x\n", {}, "Sender <sender@example.net>", "To : alice@example.com\n"),
                 u"blanc"_qs);
        // Delivered-To alone is not counted as naming the account, which the Spam verdict with the
        // check on shows.
        l << Cas("account only in Bcc-like header",
                 courrier("cache", "x\n", {}, "Sender <sender@example.net>",
                          "Delivered-To: alice@example.com\nTo: undisclosed-recipients:;\n"),
                 u"cache"_qs)
                 .verdicts(I, S);
        l << Cas("no To, compact upper-case Cc",
                 courrier("cc seul", "x\n", {}, "Sender <sender@example.net>", "CC:alice@example.com\n"),
                 u"cc seul"_qs);
        // The address matches the second entry of kMoi only if case is ignored; the empty To must
        // not stop the Cc from being read.
        l << Cas("the account's second address, in capitals, empty To",
                 courrier("alias", "x\n", {}, "Sender <sender@example.net>", "To:\nCc: ALIAS@EXAMPLE.ORG\n"),
                 u"alias"_qs);
        // The continuation lines are indented with a tab and with spaces.
        l << Cas(
            "folded To, the account on the third line",
            courrier("trois lignes", "x\n", {}, "Sender <sender@example.net>",
                     "To: Bob <bob@example.org>,\n\tCarol <carol@example.org>,\n    alice@example.com\n"),
            u"trois lignes"_qs);
        // Baseline case: no special header, no known sender and no block word.
        l << Cas("unknown sender, no word", courrier("bonjour", "Rien de neuf.\n"), u"bonjour"_qs);
        return l;
    }();
    return cas;
}

} // namespace

// One Dovecot server and two finished fetch runs of the same mailbox; every test slot reads these
// results and none fetches again.
class TestReleveCourrier : public QObject {
    Q_OBJECT
    test::Dovecot m_server;
    std::unique_ptr<test::Banc> m_sans; // recipient check off
    std::unique_ptr<test::Banc> m_avec; // on

    // Builds a bench, sets the words, the sender list, 30 lines and the account, runs one fetch
    // and waits for it to end. Returns nullptr if the wait runs out, so initTestCase can report
    // which run did not finish.
    std::unique_ptr<test::Banc> relever(bool verifDest) {
        auto b = std::make_unique<test::Banc>();
        // Opens the state with the current time and the C locale before the table and the lists
        // below are set on it.
        b->State.Opening(QDateTime::currentDateTime(), QLocale::c());
        fetch::CreerTabDecHor(b->State, Ressources::Z_Tab_Dec_Hor());
        // The words are given in lower case; the cases in capitals expect them to match anyway.
        filter::SetMotsBloquer(b->State, {QStringLiteral("casino"), QStringLiteral("offre spéciale")});
        // Holds an address, and both Connu cases send from it.
        filter::SetMotsPasser(b->State, {QStringLiteral("ami@connu.example")});
        // Set as the text "30"; the cut-body cases are written around this count.
        b->cible.nbLignes = QStringLiteral("30");
        // The lambda keeps its own copy of verifDest, so the flag stays valid after relever
        // returns.
        b->releve.VerifDest = [verifDest] { return verifDest; };
        // compte returns the account's index, used just below to reach it in State.Comptes.
        const int a = b->compte(QStringLiteral("Alice"), m_server.host(), m_server.pop3Port(),
                                QString::fromLatin1(test::Dovecot::kAlice),
                                m_server.password(QString::fromLatin1(test::Dovecot::kAlice)));
        // Replaces the account's address with kMoi's two addresses, written with two blanks
        // between them and in mixed case.
        b->State.Comptes[a].UserEmail = QString::fromLatin1(kMoi);
        // Starts the fetch, which the next line waits for.
        b->relever(1);
        // The wait is 120000 ms, two minutes, and the bench is dropped if the run has not settled
        // by then.
        if (!b->attendreRepos(120000)) return nullptr;
        return b;
    }

    // Scans the list row by row for the record with this ID. It writes the row to *ligne only on a
    // match; otherwise it returns nullptr and leaves *ligne as it was.
    const MessageRecord* trouver(const test::Banc& b, int id, int* ligne) {
        for (int r = 0; r < b.State.Liste.rowCount(); ++r) {
            if (b.State.Liste.record(r)->ID == id) {
                *ligne = r;
                return b.State.Liste.record(r);
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    // Runs once before the tests: it fills an emptied mailbox with the cases in order, then
    // fetches it twice, first with the check off and then with it on.
    void initTestCase() {
        // Set before any fetch, so no run stops on a dialog.
        platform::Dialogs::enableTestMode();
        QM_START_DOVECOT(m_server);
        const QString alice = QString::fromLatin1(test::Dovecot::kAlice);
        // Emptied first, so the mailbox holds only these cases and their numbers start at 1.
        m_server.clear(alice);
        // An empty return from addMessage fails the setup for that case.
        for (const Cas& c : lesCas())
            QVERIFY(!m_server.addMessage(alice, c.brut).isEmpty());
        // The second run fetches the same mailbox; lesDeuxReleves expects it to see the same
        // messages and UIDLs.
        m_sans = relever(false);
        QVERIFY2(m_sans, "the run with the recipient check off did not end");
        m_avec = relever(true);
        QVERIFY2(m_avec, "the run with the recipient check on did not end");
    }
    // Frees both benches here, while m_server, a member destroyed after this slot, still exists.
    void cleanupTestCase() {
        m_sans.reset();
        m_avec.reset();
    }

    // Both runs took every message, asked nothing and counted the verdicts they gave.
    void lesDeuxReleves() {
        // The number of messages expected in each run, one per case.
        const int n = int(lesCas().size());
        for (const test::Banc* b : {m_sans.get(), m_avec.get()}) {
            // The joined questions are printed if a run asked anything.
            QVERIFY2(b->creq.questions.isEmpty(), qPrintable(b->creq.questions.join(QLatin1Char('\n'))));
            QVERIFY(b->creq.boites.isEmpty());
            // Index 0 is the only account that relever creates.
            QCOMPARE(b->State.Comptes[0].NbMessage, n);
            QCOMPARE(b->State.Liste.rowCount(), n);
        }
        // Each row holds its own server number and UIDL, the same in both runs.
        QSet<QString> uidls;
        // The check below on the ID column, r + 1, holds only if the rows follow the order the
        // messages were added.
        for (int r = 0; r < n; ++r) {
            const MessageRecord* e = m_sans->State.Liste.record(r);
            QCOMPARE(m_sans->State.Liste.cell(r, ColID), QString::number(r + 1));
            QCOMPARE(m_sans->State.Liste.cell(r, ColCpte), QStringLiteral("Alice"));
            // Rows are compared by position across the two runs, so both lists must be in the same
            // order.
            QCOMPARE(m_avec->State.Liste.record(r)->Uidl, e->Uidl);
            uidls.insert(e->Uidl);
        }
        // Equal to n only if no two messages share a UIDL.
        QCOMPARE(uidls.size(), n);
        // Counts the expected verdicts of each kind from the cases. With the check off that is 7
        // Spam and 2 Connu; with it on it is 9 Spam, the two recipient cases added, and still 2
        // Connu. The rest are Inco.
        for (const Verdict v : {Verdict::Spam, Verdict::Inco, Verdict::Connu}) {
            // champ picks the column, Cas::sans or Cas::avec, so one lambda counts both runs.
            const auto compter = [&](Verdict Cas::*champ) {
                return int(std::count_if(lesCas().begin(), lesCas().end(),
                                         [&](const Cas& c) { return c.*champ == v; }));
            };
            QCOMPARE(m_sans->State.Liste.count(v), compter(&Cas::sans));
            QCOMPARE(m_avec->State.Liste.count(v), compter(&Cas::avec));
        }
    }

    // One data row per case, named by nom, carrying the case's index.
    void message_data() {
        QTest::addColumn<int>("indice");
        for (int i = 0; i < lesCas().size(); ++i)
            QTest::newRow(lesCas()[i].nom) << i;
    }
    // Checks one case in both runs: the cells, attachments, verdicts, shown text, date, cut mark
    // and UIDL.
    void message() {
        QFETCH(int, indice);
        const Cas& c = lesCas()[indice];
        for (const test::Banc* b : {m_sans.get(), m_avec.get()}) {
            // Tells which run this is, to pick the expected verdict.
            const bool verif = b == m_avec.get();
            int ligne = -1;
            // Finds the record by ID indice + 1, which follows from the order of lesCas in the
            // mailbox.
            const MessageRecord* r = trouver(*b, indice + 1, &ligne);
            QVERIFY(r);
            const MessageListModel& liste = b->State.Liste;
            QCOMPARE(liste.cell(ligne, ColObjet), c.objet);
            QCOMPARE(liste.cell(ligne, ColDe), c.de);
            QCOMPARE(TextePJ(r->EmailPJ), c.pj);
            // With attachments, the cell is a fixed character, a space and the count, for example
            // that character followed by " 2" for two. Without attachments it is empty.
            QCOMPARE(liste.cell(ligne, ColPJ),
                     c.nbPJ ? QString(QChar(0x050E)) + QLatin1Char(' ') + QString::number(c.nbPJ)
                            : QString());
            const Verdict attendu = verif ? c.avec : c.sans;
            // The decision cell and the test cell must both show the expected verdict.
            QCOMPARE(liste.cell(ligne, ColDecision), TexteVerdict(attendu));
            QCOMPARE(liste.cell(ligne, ColTest), TexteVerdict(attendu));
            // The pane shows the plain body, or the HTML one when there is no plain one.
            const QString montre = r->EmailPText.isEmpty() ? r->EmailTHtml : r->EmailPText;
            // Failure messages print the whole shown text.
            if (!c.corps.isEmpty()) QVERIFY2(montre.contains(c.corps), qPrintable(montre));
            if (!c.absent.isEmpty()) QVERIFY2(!montre.contains(c.absent), qPrintable(montre));
            // Compared in UTC, so the offset the record's date carries does not matter.
            if (c.date.isValid()) QCOMPARE(r->EmailDate.toUTC(), c.date);
            // A cut size is marked by a leading '>'.
            if (c.coupe != -1)
                QCOMPARE(liste.cell(ligne, ColTaille).startsWith(QLatin1Char('>')), c.coupe == 1);
            QVERIFY(!r->Uidl.isEmpty());
        }
    }

    // The size of an uncut message is the size of what the server sent, in groups of three digits.
    void tailleNonCoupee() {
        // Takes the first case marked uncut, "short body". The index becomes the message ID below.
        const qsizetype i =
            std::find_if(lesCas().begin(), lesCas().end(), [](const Cas& c) { return c.coupe == 0; }) -
            lesCas().begin();
        int ligne = -1;
        const MessageRecord* r = trouver(*m_sans, int(i) + 1, &ligne);
        QVERIFY(r);
        // The list's size is expected to match the message with CRLF line ends, so each LF adds
        // one byte before the size is formatted.
        QByteArray crlf = lesCas()[i].brut;
        crlf.replace("\n", "\r\n");
        QCOMPARE(m_sans->State.Liste.cell(ligne, ColTaille), TexteTaille(crlf.size(), false));
    }
};

// Creates the application and runs every private slot of the class in order.
QTEST_MAIN(TestReleveCourrier)
#include "tst_relevecourrier.moc"
