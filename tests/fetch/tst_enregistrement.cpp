/*
 * Tests how a POP3 TOP answer becomes a MessageRecord and how that record is then listed.
 * CreerTabEmail decodes an answer in one call, using the encoding list, code table and MainState
 * gathered in a ContexteMessage. FicheParEtapes builds the same record step by step, and
 * PreparerFiche, run through platform::Calcul and followed by AchieverFiche on the state, builds
 * it in two halves; both are held to the CreerTabEmail result. The tables and a state holding the
 * installed zone table are made once in initTestCase and shared by every test. Tests that list
 * messages make their own MainState, with a Hooks object that counts the interface calls.
 */
#include "support/TestSupport.h"

#include "app/InstalledResources.h"
#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "fetch/DatesMessages.h"
#include "fetch/EnregistrementMessage.h"
#include "fetch/TabDecHor.h"
#include "filter/FilterFixture.h"
#include "platform/Calcul.h"
#include "purge/Historique.h"
#include "store/MainState.h"
#include "texts/Localisation.h"

#include <QRandomGenerator>
#include <tuple>

using namespace qm;

namespace {

// A TOP answer as the POP3 client hands it over: every line ended by CR LF.
QByteArray top(const char* lf) {
    // Each LF becomes CR LF, so the text must not already hold CR LF, or it would turn into CR CR
    // LF.
    QByteArray t(lf);
    t.replace("\n", "\r\n");
    return t;
}

// Goes through the char* overload, so the text is cut at its first NUL byte; answers that hold NUL
// bytes are therefore built without top.
QByteArray top(const QByteArray& lf) {
    return top(lf.constData());
}

// Four header lines with a +0100 date and no empty line after them, so that each use appends
// either more headers or the blank line and a body.
const char* const kEnTetes = "From: sender@example.net\n"
                             "To: me@example.com\n"
                             "Subject: Hello\n"
                             "Date: Tue, 12 Mar 2024 10:11:12 +0100\n";

// A multipart message whose quoted-printable plain body comes before a base64 attachment.
const char* const kMixte = "From: sender@example.net\n"
                           "To: me@example.com\n"
                           "Subject: Invoice\n"
                           "MIME-Version: 1.0\n"
                           "Content-Type: multipart/mixed; boundary=\"XX\"\n"
                           "\n"
                           "--XX\n"
                           "Content-Type: text/plain; charset=utf-8\n"
                           "Content-Transfer-Encoding: quoted-printable\n"
                           "\n"
                           "Caf=C3=A9 cr=C3=A8me, pri=\n"
                           "x 5 &amp; 6\n"
                           "--XX\n"
                           "Content-Type: application/pdf; name=\"f.pdf\"\n"
                           "Content-Disposition: attachment; filename=\"f.pdf\"\n"
                           "Content-Transfer-Encoding: base64\n"
                           "\n"
                           "JVBERi0xLjQK\n"
                           "--XX--\n";

// Body lines "line 1" to "line n".
QByteArray lignes(int n) {
    // Each line ends in LF, which top turns into CR LF, so n lines here are n body lines in the
    // answer.
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += "line " + QByteArray::number(i) + "\n";
    return out;
}

// Records what the listing code sends to the interface: how many times RefreshPtitRond and
// SourceChanged were called, the last spam label and help built through Localisation, and every
// internal message, so that each test can check which calls were made.
struct Hooks : InterfaceHooks {
    int refreshes = 0;
    int sources = 0;
    QString spamLabel;
    QString spamHelp;
    QStringList internes;
    void RefreshPtitRond() override { ++refreshes; }
    void SourceChanged() override { ++sources; }
    void AfficherNbSpam(int spam, int inconnus, int connus) override {
        spamLabel = Localisation::LabelNbSpam(spam);
        spamHelp = Localisation::AideNbSpam(inconnus, connus);
    }
    void MessageInterne(const QString& t) override { internes.append(t); }
};

} // namespace

class TestEnregistrement : public QObject {
    Q_OBJECT

    QList<decode::Encodage> m_encod;
    decode::CodeTable m_codes;
    // Opened and given the installed zone table in initTestCase, then passed in the
    // ContexteMessage of most records, so a date with a named zone is read through its table.
    MainState m_etat;

    // Decodes an answer with the shared tables and state. The defaults ask for 20 body lines, with
    // server number 1 and account 7.
    MessageRecord record(const QByteArray& answer, int lines = 20, int id = 1, quint64 account = 7) {
        return fetch::CreerTabEmail(answer, id, account, lines,
                                    fetch::ContexteMessage{m_encod, m_codes, m_etat});
    }

    // One account, and "viagra" blocked: the state a listed record is tested in.
    static void etatViagra(MainState& etat, Hooks& hooks) {
        etat.Hooks = &hooks;
        test::addAccount(etat);
        etat.MotsBloquer = {QStringLiteral("viagra")};
    }

private Q_SLOTS:
    // Builds the encoding list and the code table once for all tests; a code table of more than
    // 100 rows shows that CreerTabCodes filled it.
    void initTestCase() {
        decode::CreerEncodTab(m_encod);
        m_codes = decode::CreerTabCodes();
        QVERIFY(m_codes.rowCount() > 100);
        m_etat.Opening(QDateTime::currentDateTime(), QLocale::c());
        // The zone names as the main window reads them at its opening: a date with one is read by them.
        fetch::CreerTabDecHor(m_etat, Ressources::Z_Tab_Dec_Hor());
        // EST being present shows the table was read; the "a named zone" row of deuxMoities
        // depends on it.
        QVERIFY(m_etat.DecHorTexte.contains(QStringLiteral("EST")));
    }

    // Each row gives a TOP answer and the plain and HTML texts expected, and a null QString means
    // that text stays empty. Plain text has its codes and entities read, while HTML is turned into
    // text with its tags dropped and each paragraph set off by empty lines.
    void bodies_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("html");

        // No transfer encoding is declared, yet =C3=A9 and the soft break "=" at a line end are
        // decoded, &amp; becomes & and <BR> becomes a line end, even in a plain part.
        QTest::newRow("plain, codes and entities read")
            << top(QByteArray(kEnTetes) +
                   "Content-Type: text/plain; charset=utf-8\n\nCaf=C3=A9 &amp; th=\ne<BR>end\n")
            << u"Café & the\nend\n"_qs << QString();
        // Read as ASCII, every 8-bit byte was lost (U+FFFD).
        QTest::newRow("plain, 8-bit labelled US-ASCII")
            << top(QByteArray(kEnTetes) + "Content-Type: text/plain; charset=us-ascii\n"
                                          "Content-Transfer-Encoding: 8bit\n\ncaf\xe9\n")
            << u"café\n"_qs << QString();
        // Read as Latin-1, undeclared UTF-8 became "cafÃ©".
        QTest::newRow("plain, undeclared UTF-8")
            << top(QByteArray(kEnTetes) + "Content-Transfer-Encoding: 8bit\n\ncaf\xc3\xa9\n") << u"café\n"_qs
            << QString();
        // No charset is declared and the byte is not valid UTF-8, so it is read as Latin-1.
        QTest::newRow("plain, undeclared Latin-1")
            << top(QByteArray(kEnTetes) + "Content-Transfer-Encoding: 8bit\n\ncaf\xe9\n") << u"café\n"_qs
            << QString();
        // A declared 8-bit charset is used as given.
        QTest::newRow("plain, its own 8-bit charset")
            << top(QByteArray(kEnTetes) + "Content-Type: text/plain; charset=iso-8859-1\n"
                                          "Content-Transfer-Encoding: 8bit\n\ncaf\xe9\n")
            << u"café\n"_qs << QString();
        // A base64 attachment once made the plain body be read as base64.
        QTest::newRow("quoted-printable plain body beside a base64 attachment")
            << top(kMixte) << u"Café crème, prix 5 & 6"_qs << QString();
        // Decoded once: "=3D41" in quoted-printable is the text "=41", which stays.
        QTest::newRow("quoted-printable plain body decoded once")
            << top(QByteArray(kEnTetes) + "Content-Type: text/plain; charset=utf-8\n"
                                          "Content-Transfer-Encoding: quoted-printable\n\nx =3D41 &lt;\n")
            << u"x =41 <\n"_qs << QString();
        // "Prix =41 &amp; <b>gras</b>" sent in base64: what the sender wrote, exactly.
        QTest::newRow("base64 plain body kept as sent")
            << top(QByteArray(kEnTetes) +
                   "Content-Type: text/plain; charset=utf-8\n"
                   "Content-Transfer-Encoding: base64\n\n" +
                   QByteArray("Prix =41 &amp; <b>gras</b> \xc3\xa0\n").toBase64() + "\n")
            << u"Prix =41 &amp; <b>gras</b> à\n"_qs << QString();
        // Plain stays null; the HTML text loses its tags, joins the soft break and replaces the
        // entity, keeping the line end found before </body>.
        QTest::newRow("HTML only") << top(QByteArray(kEnTetes) +
                                          "Content-Type: text/html; charset=utf-8\n"
                                          "Content-Transfer-Encoding: quoted-printable\n\n"
                                          "<html><body><b>Bonjour =C3=A0 tous</b> &amp; bienvenue, ami=\n"
                                          "s.\n</body></html>\n")
                                   << QString() << u"Bonjour à tous & bienvenue, amis.\n"_qs;
        // Letters have no row in the character table: "&#97;" once stayed, and hid the word.
        QTest::newRow("HTML, letters written as references")
            << top(QByteArray(kEnTetes) + "Content-Type: text/html; charset=utf-8\n\n"
                                          "<p>c&#97;sin&#x6F; &#233;t&eacute;</p>\n")
            << QString() << u"\n\ncasino été\n\n"_qs;
        // Each <p> puts two line ends before its text and two after it, and the soft break is
        // still joined.
        QTest::newRow("HTML soft breaks without a declared encoding")
            << top(QByteArray(kEnTetes) + "Content-Type: text/html; charset=utf-8\n\n"
                                          "<p>un=\ndeux</p>\ntrois\n")
            << QString() << u"\n\nundeux\n\ntrois"_qs;
        // The base64 text part of a forwarded message ahead of the body once made the body be taken as
        // base64 text, its codes and entities left as they came.
        QTest::newRow("plain body after a forwarded message with a base64 text part")
            << top(QByteArray(kEnTetes) +
                   "MIME-Version: 1.0\n"
                   "Content-Type: multipart/mixed; boundary=o\n\n"
                   "--o\nContent-Type: message/rfc822\n\n"
                   "From: x@example.org\nMIME-Version: 1.0\n"
                   "Content-Type: multipart/alternative; boundary=i\n\n"
                   "--i\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
                   "aGk=\n--i--\n"
                   "--o\nContent-Type: text/plain; charset=utf-8\n\nCaf=C3=A9 &amp; co\n--o--\n")
            << u"Café & co"_qs << QString();
        // Both parts of an alternative are kept: the base64 plain part is taken as sent, so its
        // "=3D" stays, while the quoted-printable HTML part is decoded.
        QTest::newRow("alternative: base64 plain, quoted-printable HTML")
            << top(QByteArray(kEnTetes) +
                   "MIME-Version: 1.0\n"
                   "Content-Type: multipart/alternative; boundary=b1\n\n"
                   "--b1\nContent-Type: text/plain; charset=utf-8\n"
                   "Content-Transfer-Encoding: base64\n\n" +
                   QByteArray("\xc3\xa9t\xc3\xa9 =3D\n").toBase64() +
                   "\n--b1\nContent-Type: text/html; charset=utf-8\n"
                   "Content-Transfer-Encoding: quoted-printable\n\n"
                   "<i>=C3=A9t=C3=A9</i>\n--b1--\n")
            << u"été =3D\n"_qs << u"été"_qs;
        // A plain part that declares no charset is read in the one the message names elsewhere as it came
        // (here the HTML part's, ahead of it): read as Latin-1, the euro sign became U+0080.
        QTest::newRow("plain, undeclared, the charset named elsewhere in the message")
            << top(QByteArray(kEnTetes) + "MIME-Version: 1.0\n"
                                          "Content-Type: multipart/alternative; boundary=b1\n\n"
                                          "--b1\nContent-Type: text/html; charset=windows-1252\n"
                                          "Content-Transfer-Encoding: 8bit\n\n<p>prix 10 \x80</p>\n"
                                          "--b1\nContent-Type: text/plain\nContent-Transfer-Encoding: "
                                          "8bit\n\nprix 10 \x80\n--b1--\n")
            << u"prix 10 €"_qs << u"\n\nprix 10 €\n\n"_qs;
        // Without a byte-order mark, UTF-16 is big-endian: read little-endian, "Zoé" became "婀漀\ue900".
        QTest::newRow("plain, UTF-16 without a mark")
            << top(QByteArray(kEnTetes) + "Content-Type: text/plain; charset=utf-16\n"
                                          "Content-Transfer-Encoding: base64\n\nAFoAbwDp\n")
            << u"Zoé"_qs << QString();
    }

    // One record per row, with the default 20 body lines, more than any of these bodies hold.
    void bodies() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, plain);
        QFETCH(QString, html);
        const MessageRecord r = record(answer);
        QCOMPARE(r.EmailPText, plain);
        QCOMPARE(r.EmailTHtml, html);
    }

    // Each row gives the decoded From, Subject, To and Cc. A missing To or Cc stays a null
    // QString, and a missing Subject becomes the localised no-subject text.
    void headers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("objet");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");

        QTest::newRow("plain") << top(QByteArray(kEnTetes) + "Cc: other@example.org\n\nbody\n")
                               << "sender@example.net"
                               << "Hello"
                               << "me@example.com"
                               << "other@example.org";
        // Encoded words in Q and B forms and in different charsets are decoded. The space between
        // two adjacent encoded words is dropped, so the space in "Café crème" comes from the Q
        // word's underscore.
        QTest::newRow("encoded subject and sender")
            << top("From: =?ISO-8859-1?Q?Andr=E9?= <andre@example.net>\n"
                   "Subject: =?UTF-8?B?Q2Fmw6k=?= =?UTF-8?Q?_cr=C3=A8me?=\n"
                   "To: =?utf-8?q?Z=C3=B6e?= <zoe@example.com>\n\nbody\n")
            << u"André <andre@example.net>"_qs << u"Café crème"_qs << u"Zöe <zoe@example.com>"_qs
            << QString();
        // A folded To once kept only its first line, so the account's address on the second was missed.
        QTest::newRow("folded To and Cc")
            << top("From: a@example.net\nTo: Alice <alice@example.org>,\n\tme@example.com\n"
                   "Cc: Bob <bob@example.org>,\n carol@example.org\nSubject: s\n\nbody\n")
            << "a@example.net"
            << "s"
            << "Alice <alice@example.org>, me@example.com"
            << "Bob <bob@example.org>, carol@example.org";
        // Field names match in any case and need no space after the colon.
        QTest::newRow("compact lower-case to and cc")
            << top("from: a@example.net\nto:me@example.com\ncc:x@example.org\nsubject:s\n\nbody\n")
            << "a@example.net"
            << "s"
            << "me@example.com"
            << "x@example.org";
        // Only a field named To counts: Reply-To, and a "To:" line in the body, leave DestA empty.
        QTest::newRow("Reply-To and a body line are not To")
            << top("From: a@example.net\nReply-To: r@example.org\nSubject: s\n\nTo: body@example.org\n")
            << "a@example.net"
            << "s" << QString() << QString();
        QTest::newRow("no subject") << top("From: a@example.net\n\nbody\n") << "a@example.net"
                                    << Localisation::Txt_AucunObj() << QString() << QString();
    }

    void headers() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, de);
        QFETCH(QString, objet);
        QFETCH(QString, to);
        QFETCH(QString, cc);
        const MessageRecord r = record(answer);
        QCOMPARE(r.De, de);
        QCOMPARE(r.Objet, objet);
        QCOMPARE(r.EmailDestA, to);
        QCOMPARE(r.EmailDestCC, cc);
    }

    // Made in steps, a record is the one CreerTabEmail makes. Given another message's decoded texts, it
    // takes them only when its own From, Subject, To and Cc are that message's byte for byte (its header
    // may differ elsewhere); any other difference is decoded anew. Taking another message's texts would
    // let the purge's re-check read back what it did not read.
    void parEtapes_data() {
        QTest::addColumn<QByteArray>("autre"); // the message whose texts are given
        QTest::addColumn<bool>("repris");
        const QByteArray m = top(QByteArray(kEnTetes) + "Cc: list@example.org\n\nbody\n");
        QTest::newRow("the same message") << m << true;
        // Rows marked true change only fields outside From, Subject, To and Cc, or the body. Rows
        // marked false change one of those four, even when only its encoding or its case differs.
        QTest::newRow("a status line added")
            << QByteArray(m).replace("Subject:", "Status: RO\r\nSubject:") << true;
        QTest::newRow("another body") << QByteArray(m).replace("body", "other") << true;
        QTest::newRow("the subject encoded") << QByteArray(m).replace("Hello", "=?UTF-8?Q?Hello?=") << false;
        QTest::newRow("the subject in capitals") << QByteArray(m).replace("Hello", "HELLO") << false;
        QTest::newRow("a sender's name")
            << QByteArray(m).replace("From: sender@example.net", "From: Ann <sender@example.net>") << false;
        QTest::newRow("another To") << QByteArray(m).replace("To: me@", "To: you@") << false;
        QTest::newRow("no Cc") << QByteArray(m).replace("Cc: list@example.org\r\n", "") << false;
        // Unfolded, the value is the same, and so are its texts.
        QTest::newRow("the subject folded otherwise")
            << QByteArray(m).replace("Subject: Hello", "Subject:\r\n Hello") << true;
    }
    // First, stepping alone must give the CreerTabEmail record for server number 3. Etape returns
    // true while work remains, so more than one step is needed, and it keeps returning false once
    // the record is done.
    void parEtapes() {
        QFETCH(QByteArray, autre);
        QFETCH(bool, repris);
        const QByteArray m = top(QByteArray(kEnTetes) + "Cc: list@example.org\n\nbody\n");
        const platform::EmailMessage message = platform::EmailMessage::parse(m);
        const fetch::ContexteMessage ctx{m_encod, m_codes, m_etat};
        const MessageRecord attendu = record(m, 20, 3);

        fetch::FicheParEtapes seul(message, 3, 7, 20, ctx);
        int etapes = 0;
        while (seul.Etape())
            ++etapes;
        QVERIFY(etapes > 1);
        QVERIFY(!seul.Etape());
        const MessageRecord fait = seul.Fiche();
        QCOMPARE(fait.Entetes().Objet, attendu.Objet);
        QCOMPARE(fait.EmailPText.texte(), attendu.EmailPText.texte());
        QCOMPARE(fait.EmailTaille, attendu.EmailTaille);
        QCOMPARE(fait.EmailDate, attendu.EmailDate);

        // Texts no decoding gives, to see whether they were taken.
        const EntetesJugees marques{QStringLiteral("De?"), QStringLiteral("Objet?"), QStringLiteral("A?"),
                                    QStringLiteral("Cc?")};
        fetch::FicheParEtapes f(message, 3, 7, 20, ctx);
        // EntetesDe is given before any step: another parsed message and texts for its headers.
        // The steps then either take those texts or decode their own.
        f.EntetesDe(platform::EmailMessage::parse(autre), marques);
        while (f.Etape()) {
        }
        const EntetesJugees obtenu = f.Fiche().Entetes();
        const EntetesJugees decode = attendu.Entetes();
        // For each of the four fields, the mark is expected when the headers match and the
        // record's own decoding otherwise. The body is decoded in both cases.
        for (const auto& [a, b, c] : {std::tuple{obtenu.De, marques.De, decode.De},
                                      std::tuple{obtenu.Objet, marques.Objet, decode.Objet},
                                      std::tuple{obtenu.DestA, marques.DestA, decode.DestA},
                                      std::tuple{obtenu.DestCC, marques.DestCC, decode.DestCC}})
            QCOMPARE(a, repris ? b : c);
        QCOMPARE(f.Fiche().EmailPText.texte(), attendu.EmailPText.texte());
    }

    // A subject of megabytes is decoded off the interface thread: the record is the one decoded in place,
    // and a server that writes its words in Q where the fetch read B gives the same texts.
    void enTeteDeMegaoctets() {
        // Builds a subject of 600 folded lines of 35 encoded words each, all in B form or all in Q
        // form, followed by a Message-ID and the body "Viagra".
        const auto lettre = [](bool q) {
            QByteArray t =
                "From: =?utf-8?Q?Andr=C3=A9?= <a@example.net>\r\nTo: me@example.com\r\nSubject: Offre";
            for (int ligne = 0; ligne < 600; ++ligne) {
                for (int mot = 0; mot < 35; ++mot)
                    t += q ? " =?utf-8?Q?caf=C3=A9_cr=C3=A8me?=" : " =?utf-8?B?Y2Fmw6kgY3LDqG1l?=";
                t += "\r\n";
            }
            return t + "Message-ID: <p1@example.org>\r\n\r\nViagra\r\n";
        };
        const fetch::ContexteMessage ctx{m_encod, m_codes, m_etat};
        const platform::EmailMessage b = platform::EmailMessage::parse(lettre(false));
        const platform::EmailMessage q = platform::EmailMessage::parse(lettre(true));
        // DecoderEntetes decodes the headers here, on this thread, and its result is the reference
        // for both stepped records. The words are joined without the spaces between them, as the
        // startsWith check shows.
        const EntetesJugees surPlace = fetch::DecoderEntetes(b, m_encod, m_codes);
        QVERIFY(surPlace.Objet.startsWith(u"Offre café crèmecafé crème"_qs));
        for (const platform::EmailMessage* m : {&b, &q}) {
            fetch::FicheParEtapes f(*m, 3, 7, 20, ctx);
            while (f.Etape()) {
            }
            const EntetesJugees e = f.Fiche().Entetes();
            QCOMPARE(e.Objet, surPlace.Objet);
            QCOMPARE(e.De, surPlace.De);
            QCOMPARE(e.DestA, surPlace.DestA);
            QCOMPARE(f.Fiche().EmailPText.texte(), u"Viagra\n"_qs);
        }
    }

    // Made in two halves, the first on the pool with copies of the tables, a record is the one
    // CreerTabEmail makes, whatever the message.
    void deuxMoities_data() {
        QTest::addColumn<QByteArray>("reponse");
        QTest::addColumn<int>("lignes");
        QTest::newRow("plain") << top(QByteArray(kEnTetes) + "Message-ID: <a@b>\n\nbody\n") << 20;
        QTest::newRow("multipart with an attachment") << top(kMixte) << 20;
        QTest::newRow("HTML, Latin-1")
            << top("From: a@b\nSubject: =?iso-8859-1?Q?caf=E9?=\nContent-Type: text/html; "
                   "charset=iso-8859-1\n\n<p>Caf\xe9 &amp; cr\xe8me</p>\n")
            << 20;
        QTest::newRow("no subject, no date") << top("From: a@b\nTo: me@example.com\n\nbody\n") << 20;
        // Read by the state's table of zone names: without it, the zone is UTC, five hours off.
        QTest::newRow("a named zone")
            << top("From: a@b\nSubject: s\nDate: Tue, 1 Dec 2026 09:30:00 EST\n\nbody\n") << 20;
        QTest::newRow("an unreadable date")
            << top("From: a@b\nSubject: s\nDate: someday\nMessage-ID: <>\n\nbody\n") << 20;
        QTest::newRow("cut at its lines") << top(QByteArray(kEnTetes) + "\n" + lignes(40)) << 20;
        QTest::newRow("no header block") << top("just text\n") << 20;
        // An empty answer, and one whose NUL bytes are kept by building it without top.
        QTest::newRow("nothing") << QByteArray() << 20;
        QTest::newRow("NUL bytes") << ("From: a@b\r\nSubject: v" + QByteArray(1, '\0') + "ia\r\n\r\nb" +
                                       QByteArray(1, '\0') + "ody\r\n")
                                   << 20;
        // 300 lines of 35 encoded words, half the subject of enTeteDeMegaoctets, with "Viagra" as
        // the only body line.
        QByteArray grand =
            "From: =?utf-8?Q?Andr=C3=A9?= <a@example.net>\r\nTo: me@example.com\r\nSubject: Offre";
        for (int ligne = 0; ligne < 300; ++ligne) {
            for (int mot = 0; mot < 35; ++mot)
                grand += " =?utf-8?B?Y2Fmw6kgY3LDqG1l?=";
            grand += "\r\n";
        }
        QTest::newRow("a subject of hundreds of kilobytes") << grand + "\r\nViagra\r\n" << 20;
    }
    void deuxMoities() {
        QFETCH(QByteArray, reponse);
        QFETCH(int, lignes);
        const MessageRecord attendu = record(reponse, lignes, 4, 9);
        // The job captures its own copies of the answer and of both tables, not the test's
        // members, and gets the same server number 4 and account 9 as the expected record.
        std::function<fetch::FicheSansEtat()> travail = [reponse, lignes, encod = m_encod, codes = m_codes] {
            return fetch::PreparerFiche(reponse, 4, 9, lignes, fetch::TablesMessage{encod, codes});
        };
        platform::Calcul<fetch::FicheSansEtat> calcul(std::move(travail));
        // Only AchieverFiche is given m_etat, which supplies what needs the state, such as the
        // zone table used by the "a named zone" row.
        const MessageRecord r = fetch::AchieverFiche(calcul.prendre(), m_etat);
        QCOMPARE(r.ID, attendu.ID);
        QCOMPARE(r.CompteId, attendu.CompteId);
        QCOMPARE(r.NbLignChargees, attendu.NbLignChargees);
        QCOMPARE(r.De, attendu.De);
        QCOMPARE(r.Objet, attendu.Objet);
        QCOMPARE(r.EmailDestA, attendu.EmailDestA);
        QCOMPARE(r.EmailDestCC, attendu.EmailDestCC);
        QCOMPARE(r.EmailPText.texte(), attendu.EmailPText.texte());
        QCOMPARE(r.EmailTHtml.texte(), attendu.EmailTHtml.texte());
        QCOMPARE(r.EmailTaille, attendu.EmailTaille);
        QCOMPARE(r.EmailPJ, attendu.EmailPJ);
        QCOMPARE(r.EmailDate, attendu.EmailDate);
        QCOMPARE(r.IdMessageReel, attendu.IdMessageReel);
        // EmailNo may be null; when it is set on both records, their raw bytes must match as well.
        QCOMPARE(bool(r.EmailNo), bool(attendu.EmailNo));
        if (r.EmailNo) QCOMPARE(r.EmailNo->rawBytes(), attendu.EmailNo->rawBytes());
    }

    void date() {
        const MessageRecord r = record(top(QByteArray(kEnTetes) + "\nbody\n"));
        // The +0100 zone takes 10:11:12 back to 09:11:12 UTC, and a message with no Date gets
        // DateRepli.
        QCOMPARE(r.EmailDate.toUTC(), QDateTime(QDate(2024, 3, 12), QTime(9, 11, 12), Qt::UTC));
        QCOMPARE(record(top("Subject: s\n\nbody\n")).EmailDate, fetch::DateRepli());
    }

    void sizeText_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << false << "0";
        QTest::newRow("512") << qint64(512) << false << "512";
        QTest::newRow("1000") << qint64(1000) << false << "1 000";
        QTest::newRow("123456") << qint64(123456) << false << "123 456";
        QTest::newRow("1234567") << qint64(1234567) << false << "1 234 567";
        QTest::newRow("1234567 cut") << qint64(1234567) << true << ">1 234 567";
        // Digits are grouped by threes with a space, a cut size gets a leading ">", and sizes past
        // 32 bits are written whole.
        QTest::newRow("past 32 bits") << qint64(12345678901) << false << "12 345 678 901";
    }

    void sizeText() {
        QFETCH(qint64, bytes);
        QFETCH(bool, cut);
        QFETCH(QString, text);
        QCOMPARE(TexteTaille(bytes, cut), text);
    }

    // NbLignesCorps counts the lines after the first empty line. An unended last line still
    // counts, an empty first line means the message has no headers, and a text with no empty line
    // has no body.
    void bodyLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("CR LF") << QByteArray("A: 1\r\nB: 2\r\n\r\none\r\ntwo\r\n") << 2;
        QTest::newRow("LF") << QByteArray("A: 1\n\none\ntwo\nthree\n") << 3;
        QTest::newRow("CR") << QByteArray("A: 1\r\rone\rtwo\r") << 2;
        QTest::newRow("last line without its end") << QByteArray("A: 1\n\none\ntwo") << 2;
        QTest::newRow("empty lines in the body count") << QByteArray("A: 1\n\none\n\n\ntwo\n") << 4;
        QTest::newRow("headers only") << QByteArray("A: 1\nB: 2\n") << 0;
        QTest::newRow("empty body") << QByteArray("A: 1\n\n") << 0;
        QTest::newRow("no headers") << QByteArray("\none\n") << 1;
        QTest::newRow("nothing") << QByteArray() << 0;
        // A CR LF is one line end, a CR or an LF alone another.
        QTest::newRow("CR, then CR LF: an empty line") << QByteArray("A: 1\r\r\none\r\n") << 1;
        QTest::newRow("LF, then CR: an empty line") << QByteArray("A: 1\n\rone\rtwo") << 2;
        QTest::newRow("CR LF split by nothing else is not two") << QByteArray("A: 1\r\nB: 2\r\n") << 0;
        // The body "one\rtwo\nthree\r\nfour" has three line ends of three kinds and an unended
        // last line, which gives 4.
        QTest::newRow("mixed ends in the body") << QByteArray("A: 1\r\n\r\none\rtwo\nthree\r\nfour") << 4;
        QTest::newRow("empty line first, CR LF") << QByteArray("\r\none\r\n") << 1;
    }

    void bodyLines() {
        QFETCH(QByteArray, text);
        QFETCH(int, lines);
        QCOMPARE(fetch::NbLignesCorps(text), lines);
    }

    // Texts of letters and line ends of every kind: the count is that of the text with its line ends made
    // LF, its body after the first empty line.
    void bodyLinesAuHasard() {
        // CR LF is replaced first and lone CR after it, so a CR LF counts as one line end. The
        // body starts after the first "\n\n", or after a leading "\n". In "a\n\na\na" the body is
        // "a\na": one LF plus the unended line gives 2.
        const auto reference = [](QByteArray t) {
            t.replace("\r\n", "\n");
            t.replace('\r', '\n');
            qsizetype debut = -1;
            if (t.startsWith('\n'))
                debut = 1;
            else if (const qsizetype vide = t.indexOf("\n\n"); vide != -1)
                debut = vide + 2;
            if (debut == -1 || debut >= t.size()) return 0;
            const QByteArray corps = t.mid(debut);
            return int(corps.count('\n') + (corps.endsWith('\n') ? 0 : 1));
        };
        // The fixed seed makes the 20 000 texts the same on every run. Up to 15 pieces drawn from
        // 'a', ':', CR and LF reach the mixed line-end cases, and a failing text is printed
        // percent-encoded so that its CRs show.
        QRandomGenerator alea(4242);
        const char morceaux[] = {'a', ':', '\r', '\n'};
        for (int essai = 0; essai < 20000; ++essai) {
            QByteArray t;
            for (int k = alea.bounded(16); k > 0; --k)
                t += morceaux[alea.bounded(4)];
            QVERIFY2(fetch::NbLignesCorps(t) == reference(t), t.toPercentEncoding().constData());
        }
    }

    // FinEnTete is the index of the first CR LF CR LF, or -1 when there is none; LF-only ends do
    // not count.
    void finEnTete_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("fin");
        // "A: 1" and its CR LF take 6 bytes and "B: 2" 4 more, so the blank line starts at 10.
        QTest::newRow("after the fields") << QByteArray("A: 1\r\nB: 2\r\n\r\nbody\r\n") << qsizetype(10);
        QTest::newRow("at the start") << QByteArray("\r\n\r\nbody") << qsizetype(0);
        QTest::newRow("the first of two") << QByteArray("A\r\n\r\nB\r\n\r\n") << qsizetype(1);
        QTest::newRow("LF ends are not it") << QByteArray("A: 1\n\nbody\r\n\r") << qsizetype(-1);
        // In "A\r\n\n\r\n\r\n" the lone LF at 3 breaks the first run, and the first CR LF CR LF
        // starts at 4.
        QTest::newRow("CR LF LF CR LF") << QByteArray("A\r\n\n\r\n\r\n") << qsizetype(4);
        QTest::newRow("cut before its end") << QByteArray("A: 1\r\n\r") << qsizetype(-1);
        QTest::newRow("nothing") << QByteArray() << qsizetype(-1);
    }
    void finEnTete() {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, fin);
        QCOMPARE(fetch::FinEnTete(text), fin);
        // Each row is also checked against QByteArray::indexOf, which gives the same index.
        QCOMPARE(fetch::FinEnTete(text), text.indexOf("\r\n\r\n"));
    }

    // The mark counts body lines: long headers with a short body were marked as cut.
    void sizeMark_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("marked");
        QByteArray longues;
        for (int i = 0; i < 40; ++i)
            longues += "Received: from relay" + QByteArray::number(i) + ".example.net\n";
        // The mark is set when the body has as many lines as were asked, as a TOP answer cut at
        // its limit has. With fewer lines, the whole message came.
        QTest::newRow("as many body lines as asked")
            << top(QByteArray(kEnTetes) + "\n" + lignes(20)) << 20 << true;
        QTest::newRow("one line fewer") << top(QByteArray(kEnTetes) + "\n" + lignes(19)) << 20 << false;
        QTest::newRow("long headers, short body")
            << top(longues + kEnTetes + "\n" + lignes(3)) << 20 << false;
        QTest::newRow("more lines asked") << top(QByteArray(kEnTetes) + "\n" + lignes(25)) << 30 << false;
    }

    void sizeMark() {
        QFETCH(QByteArray, answer);
        QFETCH(int, asked);
        QFETCH(bool, marked);
        const MessageRecord r = record(answer, asked);
        QCOMPARE(r.EmailTaille.Coupe, marked);
        // The size of the message text as the message object writes it.
        QCOMPARE(r.EmailTaille.Octets, qint64(r.EmailNo->sourceBytes().size()));
        QVERIFY(r.EmailNo->sourceBytes().size() > 100);
    }

    // Each row gives the names TextePJ lists and the ColPJ cell, which shows the count after a
    // fixed symbol.
    void attachments_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("column");
        // mixed wraps the parts in multipart/mixed after a plain first part, which is not counted
        // as an attachment; part makes one base64 part from the given headers.
        const auto mixed = [](const QByteArray& parts) {
            return top("From: a@example.net\nSubject: s\nMIME-Version: 1.0\n"
                       "Content-Type: multipart/mixed; boundary=\"B\"\n\n--B\n"
                       "Content-Type: text/plain\n\nsee attached\n" +
                       parts + "--B--\n");
        };
        const auto part = [](const char* headers) {
            return QByteArray("--B\n") + headers + "\nContent-Transfer-Encoding: base64\n\nAAAA\n";
        };
        QTest::newRow("none") << top("From: a@example.net\n\nbody\n") << QString() << QString();
        QTest::newRow("two") << mixed(part("Content-Type: application/pdf; name=a.pdf") +
                                      part("Content-Type: application/msword\n"
                                           "Content-Disposition: attachment; filename=b.doc"))
                             << "a.pdf, b.doc" << u"Ԏ 2"_qs;
        QTest::newRow("encoded name")
            << mixed(part("Content-Type: application/pdf; name=\"=?UTF-8?Q?r=C3=A9sum=C3=A9.pdf?=\""))
            << u"résumé.pdf"_qs << u"Ԏ 1"_qs;
        // A nameless attachment once vanished from the count, a ", " in a name added one.
        QTest::newRow("nameless, and a comma in a name")
            << mixed(part("Content-Type: image/png\nContent-Disposition: attachment") +
                     part("Content-Type: application/pdf; name=\"x, y.pdf\"") +
                     part("Content-Type: text/csv; name=z.csv"))
            << "image/png, x,y.pdf, z.csv" << u"Ԏ 3"_qs;
        QTest::newRow("with a base64 attachment") << top(kMixte) << "f.pdf" << u"Ԏ 1"_qs;
    }

    void attachments() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, names);
        QFETCH(QString, column);
        const MessageRecord r = record(answer);
        QCOMPARE(TextePJ(r.EmailPJ), names);
        MainState etat;
        // Listing into a fresh MainState shows the ColPJ cell built from EmailPJ.
        const int row = etat.Liste.append(r);
        QCOMPARE(etat.Liste.cell(row, ColPJ), column);
    }

    // What a server may send that is no good mail still makes a record, with what can be read.
    void brokenAnswers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("pj");
        QTest::newRow("empty") << QByteArray() << QString() << QString();
        // The length is given because the text holds a NUL byte.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01\r\n\x80\x81", 8) << QString() << QString();
        QTest::newRow("multipart without a boundary")
            << top("Subject: s\nContent-Type: multipart/mixed\n\n--x\nContent-Type: text/plain\n\nhi\n")
            << QString() << QString();
        // TOP cuts a message anywhere: here inside its attachment, which never closes.
        QTest::newRow("cut inside an attachment")
            << top("Subject: s\nContent-Type: multipart/mixed; boundary=Q\n\n--Q\n"
                   "Content-Type: text/plain\n\nkept\n--Q\nContent-Type: application/zip; name=a.zip\n"
                   "Content-Transfer-Encoding: base64\n\nUEsDBBQAAAAIA")
            << "kept"
            << "a.zip";
        QTest::newRow("header lines without colons")
            << top("this is not\na header\n\nbody\n") << QString() << QString();
        QTest::newRow("invalid base64 body")
            << top("Content-Type: text/plain\nContent-Transfer-Encoding: base64\n\n!!!*** not base64 ***\n")
            << QString() << QString();
    }

    // A null expected plain text leaves the body unchecked. In every row the record keeps its
    // server and account numbers, De, DestA and HTML stay empty, the date falls back to DateRepli,
    // the raw bytes are kept exactly and the size text is not empty.
    void brokenAnswers() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, plain);
        QFETCH(QString, pj);
        const MessageRecord r = record(answer, 20, 3, 9);
        QCOMPARE(r.ID, 3);
        QCOMPARE(r.CompteId, quint64(9));
        QCOMPARE(r.De, QString());
        QCOMPARE(r.EmailDestA, QString());
        QCOMPARE(r.EmailTHtml, QString());
        if (!plain.isNull()) QCOMPARE(r.EmailPText, plain);
        QCOMPARE(TextePJ(r.EmailPJ), pj);
        QCOMPARE(r.EmailDate, fetch::DateRepli());
        QVERIFY(r.EmailNo);
        QCOMPARE(r.EmailNo->rawBytes(), answer);
        QVERIFY(!TexteTaille(r.EmailTaille).isEmpty());
    }

    // Mailboxes of more than 32767 messages.
    void largeServerNumber() {
        MainState etat;
        test::addAccount(etat);
        // 40000 is past the 16-bit signed range, and the ColID cell must show it whole.
        const MessageRecord r =
            fetch::CreerTabEmail(top(QByteArray(kEnTetes) + "\nbody\n"), 40000, etat.Comptes[0].Id, 20,
                                 fetch::ContexteMessage{m_encod, m_codes, m_etat});
        QCOMPARE(r.ID, 40000);
        const int row = fetch::ListerMessage(etat, r, filter::Vue::Aucune, false);
        QCOMPARE(etat.Liste.cell(row, ColID), QStringLiteral("40000"));
        QCOMPARE(etat.Liste.cell(row, ColCpte), etat.Comptes[0].UserCpte);
    }

    // Each row gives the block and let-pass lists, whether the recipient is checked, and the
    // verdict, label and help expected after one message is listed. The label is the spam count
    // before the localised word, and the help gives the unknown count after "?" and the known
    // count after "•".
    void verdict_data() {
        QTest::addColumn<QStringList>("block");
        QTest::addColumn<QStringList>("pass");
        QTest::addColumn<bool>("verifDest");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("help");
        const QByteArray offre = top(QByteArray(kEnTetes) + "\nCheap pills, best offer\n");
        QTest::newRow("block word in the body")
            << QStringList{"pills"} << QStringList{} << false << offre << int(Verdict::Spam)
            << "1" + Localisation::Txt_spam() << u"? : 0\n• : 0"_qs;
        QTest::newRow("block word in an encoded subject")
            << QStringList{u"crème"_qs} << QStringList{} << false
            << top("From: a@example.net\nTo: me@example.com\nSubject: =?UTF-8?Q?cr=C3=A8me?=\n\nhi\n")
            << int(Verdict::Spam) << "1" + Localisation::Txt_spam() << u"? : 0\n• : 0"_qs;
        // A let-pass word in the same body overrides the block word and makes the message Connu.
        QTest::newRow("let-pass word wins")
            << QStringList{"pills"} << QStringList{"best offer"} << false << offre << int(Verdict::Connu)
            << "0" + Localisation::Txt_spam() << u"? : 0\n• : 1"_qs;
        QTest::newRow("no word") << QStringList{"casino"} << QStringList{} << false << offre
                                 << int(Verdict::Inco) << "0" + Localisation::Txt_spam()
                                 << u"? : 1\n• : 0"_qs;
        // The account's address on the second line of a folded To is found.
        QTest::newRow("recipient on a folded To line")
            << QStringList{} << QStringList{} << true
            << top("From: a@example.net\nTo: Alice <alice@example.org>,\n me@example.com\nSubject: s\n\nhi\n")
            << int(Verdict::Inco) << "0" + Localisation::Txt_spam() << u"? : 1\n• : 0"_qs;
        QTest::newRow("recipient in a compact cc")
            << QStringList{} << QStringList{} << true
            << top("From: a@example.net\nto:alice@example.org\ncc:me@example.com\nSubject: s\n\nhi\n")
            << int(Verdict::Inco) << "0" + Localisation::Txt_spam() << u"? : 1\n• : 0"_qs;
        // With the recipient check on and the account's address in neither To nor Cc, the message
        // is spam even though no word matched.
        QTest::newRow("recipient missing")
            << QStringList{} << QStringList{} << true
            << top("From: a@example.net\nTo: alice@example.org\nSubject: s\n\nhi\n") << int(Verdict::Spam)
            << "1" + Localisation::Txt_spam() << u"? : 0\n• : 0"_qs;
    }

    void verdict() {
        QFETCH(QStringList, block);
        QFETCH(QStringList, pass);
        QFETCH(bool, verifDest);
        QFETCH(QByteArray, answer);
        QFETCH(int, verdict);
        QFETCH(QString, label);
        QFETCH(QString, help);
        MainState etat;
        Hooks hooks;
        etat.Hooks = &hooks;
        test::addAccount(etat, QStringLiteral("me@example.com"));
        etat.MotsBloquer = block;
        etat.MotsPasser = pass;
        // PtitRond starts at a value other than the verdict expected, so its value after listing
        // shows that ListerMessage set it.
        etat.PtitRond = Verdict(verdict) == Verdict::Spam ? Verdict::Connu : Verdict::Spam;
        const MessageRecord r = fetch::CreerTabEmail(answer, 5, etat.Comptes[0].Id, 20,
                                                     fetch::ContexteMessage{m_encod, m_codes, m_etat});

        // Asked with the Resume view, the listing updates the source pane, so SourceChanged is
        // expected once.
        const int row = fetch::ListerMessage(etat, r, filter::Vue::Resume, verifDest);
        QCOMPARE(row, 0);
        QCOMPARE(etat.Liste.rowCount(), 1);
        const MessageRecord* listed = etat.Liste.record(row);
        // No is the list position counted from 1, while the row is 0-based.
        QCOMPARE(listed->No, 1);
        QCOMPARE(int(listed->Decision), verdict);
        QCOMPARE(int(listed->Test), verdict);
        QCOMPARE(etat.Liste.cell(row, ColDecision), etat.Liste.cell(row, ColTest));
        QCOMPARE(int(etat.PtitRond), verdict);
        QCOMPARE(hooks.refreshes, 1);
        QCOMPARE(hooks.spamLabel, label);
        QCOMPARE(hooks.spamHelp, help);
        QVERIFY(hooks.internes.isEmpty());
        // The source pane shows the message fetched last.
        QCOMPARE(hooks.sources, 1);
        QVERIFY(etat.TxtAreaSource.contains(listed->Objet));
    }

    // Words in a charset of two or four bytes a character, and the header text around them. The text
    // after such a word was read in the word's charset: "viagra" became CJK characters and the message
    // passed the block list, and the sender lost its address in the list and the history.
    void wideCharsetHeaders_data() {
        QTest::addColumn<QByteArray>("subject");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QString>("objet");
        QTest::addColumn<QString>("de");
        QTest::newRow("UTF-16LE word, then text") << QByteArray("=?UTF-16LE?B?QQBCAA==?= viagra tail")
                                                  << QByteArray("=?UTF-16BE?B?AEEAQg==?= <spam@example.org>")
                                                  << u"AB viagra tail"_qs << u"AB <spam@example.org>"_qs;
        QTest::newRow("UTF-16 word between two texts")
            << QByteArray("Re: =?UTF-16BE?B?AEI=?= viagra")
            << QByteArray("Bob =?UTF-16LE?B?QQA=?= <spam@example.org>") << u"Re: B viagra"_qs
            << u"Bob A <spam@example.org>"_qs;
        QTest::newRow("UTF-16 with a little-endian mark")
            << QByteArray("=?UTF-16?B?//5BAEIA?= viagra")
            << QByteArray("=?UTF-16?B?/v8AQQBC?= <spam@example.org>") << u"AB viagra"_qs
            << u"AB <spam@example.org>"_qs;
        QTest::newRow("UTF-16 without a mark is big-endian")
            << QByteArray("=?UTF-16?B?AEEAQg==?= viagra")
            << QByteArray("=?utf-16?B?AEEAQg==?= <spam@example.org>") << u"AB viagra"_qs
            << u"AB <spam@example.org>"_qs;
        QTest::newRow("UTF-32 without a mark is big-endian")
            << QByteArray("=?UTF-32?B?AAAAQQAAAEI=?= viagra")
            << QByteArray("=?UTF-32?B?AAAAQQAAAEI=?= <spam@example.org>") << u"AB viagra"_qs
            << u"AB <spam@example.org>"_qs;
        QTest::newRow("UTF-32 with a little-endian mark")
            << QByteArray("=?UTF-32?B?//4AAEEAAABCAAAA?= viagra")
            << QByteArray("=?UTF-32?B?//4AAEEAAABCAAAA?= <spam@example.org>") << u"AB viagra"_qs
            << u"AB <spam@example.org>"_qs;
        // Plain text that names such a charset is still read as header text.
        QTest::newRow("text naming UTF-16")
            << QByteArray("utf-16 viagra") << QByteArray("utf-16 <spam@example.org>") << u"utf-16 viagra"_qs
            << u"utf-16 <spam@example.org>"_qs;
    }

    void wideCharsetHeaders() {
        QFETCH(QByteArray, subject);
        QFETCH(QByteArray, from);
        QFETCH(QString, objet);
        QFETCH(QString, de);
        MainState etat;
        Hooks hooks;
        etatViagra(etat, hooks);
        const QByteArray answer =
            top("From: " + from + "\nTo: me@example.com\nSubject: " + subject + "\n\nA short note.\n");
        const MessageRecord r = record(answer, 20, 1, etat.Comptes[0].Id);
        QCOMPARE(r.Objet, objet);
        QCOMPARE(r.De, de);
        QVERIFY(r.EmailNo);
        // The address is read from the parsed message rather than the decoded text, so it must
        // come through the wide-charset word before it.
        const QList<platform::EmailAddress> expediteurs = r.EmailNo->fromAddresses();
        QCOMPARE(expediteurs.size(), 1);
        QCOMPARE(expediteurs[0].address, u"spam@example.org"_qs);

        const int row = fetch::ListerMessage(etat, r, filter::Vue::Aucune, false);
        QCOMPARE(row, 0);
        QCOMPARE(etat.Liste.cell(row, ColObjet), objet);
        QCOMPARE(etat.Liste.cell(row, ColDe), de);
        QCOMPARE(int(etat.Liste.record(row)->Decision), int(Verdict::Spam));
        // The history entry is built with a French locale and must hold both decoded texts.
        const QString entree = purge::FaireHist(*etat.Liste.record(row), etat, QLocale(QLocale::French));
        QVERIFY2(entree.contains(de), qPrintable(entree));
        QVERIFY2(entree.contains(objet), qPrintable(entree));
    }

    // Subjects no real mail has, scaled down from the 3 MB shapes that took GMime minutes: the record keeps
    // the whole text (a blocked word at the very end makes the verdict), and so do the source pane's text
    // and the history entry.
    void hostileSubjectsKeepTheirText_data() {
        QTest::addColumn<QByteArray>("subject"); // as sent, folds included
        QTest::addColumn<QString>("objet");
        // 5000 encoded words that never close are kept as written, byte for byte.
        const QByteArray casses = QByteArray("=?utf-8?B?SGk ").repeated(5000) + "viagra";
        QTest::newRow("encoded words never closed") << casses << QString::fromLatin1(casses);
        // Unfolding drops each CR LF and keeps the space that follows it, so "\r\n pli" reads "
        // pli".
        QByteArray plie = "Offre";
        QString lu = QStringLiteral("Offre");
        for (int i = 0; i < 20000; ++i) {
            plie += "\r\n pli";
            lu += QStringLiteral(" pli");
        }
        QTest::newRow("folded on 20 000 lines") << plie + "\r\n viagra" << lu + QStringLiteral(" viagra");
        // Closed words are decoded, and the broken ones after them are kept as written.
        QTest::newRow("closed words, then broken ones")
            << "=?UTF-8?Q?caf=C3=A9?= " + QByteArray("=?utf-8?Q?x ").repeated(3000) + "viagra"
            << u"café "_qs + QString(QStringLiteral("=?utf-8?Q?x ").repeated(3000)) +
                   QStringLiteral("viagra");
    }
    void hostileSubjectsKeepTheirText() {
        QFETCH(QByteArray, subject);
        QFETCH(QString, objet);
        MainState etat;
        Hooks hooks;
        etatViagra(etat, hooks);
        const QByteArray answer = "From: a@example.net\r\nTo: me@example.com\r\nSubject: " + subject +
                                  "\r\nDate: Tue, 12 Mar 2024 10:11:12 +0100\r\n\r\nA short note.\r\n";
        const MessageRecord r = record(answer, 20, 1, etat.Comptes[0].Id);
        QCOMPARE(r.Objet, objet);
        QCOMPARE(r.De, u"a@example.net"_qs);
        QCOMPARE(r.EmailDestA, u"me@example.com"_qs);
        QCOMPARE(r.EmailPText, u"A short note.\n"_qs);
        QCOMPARE(r.EmailDate.toUTC(), QDateTime(QDate(2024, 3, 12), QTime(9, 11, 12), Qt::UTC));
        QVERIFY(r.EmailNo);
        // The source text holds the subject exactly as it was sent, folds included.
        QVERIFY(r.EmailNo->Source().contains(QLatin1String("Subject: " + subject + "\r\n")));

        const int row = fetch::ListerMessage(etat, r, filter::Vue::Aucune, false);
        QCOMPARE(row, 0);
        // The blocked word comes last, so a spam verdict shows that the whole subject was read.
        QCOMPARE(int(etat.Liste.record(row)->Decision), int(Verdict::Spam));
        const QString entree = purge::FaireHist(*etat.Liste.record(row), etat, QLocale(QLocale::French));
        QVERIFY(entree.contains(objet));
    }

    // Counters and labels follow each listed message; the pane is left alone when no view is asked.
    void severalMessages() {
        MainState etat;
        Hooks hooks;
        etat.Hooks = &hooks;
        test::addAccount(etat);
        etat.MotsBloquer = {QStringLiteral("pills")};
        const fetch::ContexteMessage ctx{m_encod, m_codes, m_etat};
        const QByteArray spam = top(QByteArray(kEnTetes) + "\npills\n");
        const QByteArray bon = top(QByteArray(kEnTetes) + "\nlunch?\n");
        // Messages 1 and 3 hold the blocked word and message 2 does not; they get server numbers 1
        // to 3.
        for (int i = 1; i <= 3; ++i)
            fetch::ListerMessage(etat,
                                 fetch::CreerTabEmail(i == 2 ? bon : spam, i, etat.Comptes[0].Id, 20, ctx),
                                 filter::Vue::Aucune, false);
        QCOMPARE(etat.Liste.rowCount(), 3);
        QCOMPARE(test::column(etat, ColNo), (QStringList{"1", "2", "3"}));
        QCOMPARE(test::column(etat, ColDecision), (QStringList{"spam", "inco", "spam"}));
        // The label and help hold the totals after the last message, 2 spam, 1 unknown and 0
        // known, and PtitRond is left at Spam.
        QCOMPARE(hooks.spamLabel, "2" + Localisation::Txt_spam());
        QCOMPARE(hooks.spamHelp, u"? : 1\n• : 0"_qs);
        QCOMPARE(etat.PtitRond, Verdict::Spam);
        QCOMPARE(hooks.sources, 0);
        QVERIFY(etat.TxtAreaSource.isEmpty());
    }
};

QM_TEST_MAIN(TestEnregistrement)
#include "tst_enregistrement.moc"
