/*
 * Table-driven checks of three address-list helpers. SepEmailsVirg tidies commas and blanks;
 * SupLabelEmail reduces each "label <address>" item to its address; ValidEmails accepts a
 * comma-separated list only when it holds at least one address and every non-empty item is valid.
 * The last test chains them as a reply does: strip the labels, validate, then respace.
 */
#include "support/TestSupport.h"

#include "util/fncts_email.h"

using namespace qm;

class TestEmail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sepEmailsVirg_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("spaced");
        QTest::addColumn<QString>("expected");

        // One input feeds two rows, so the spaced and unspaced joins are compared on the same
        // text. Empty items and the blanks around every comma are dropped either way.
        const QString messy = QStringLiteral(", a@x.org , , b@y.org , ");
        QTest::newRow("leading, doubled and trailing commas") << messy << false << "a@x.org,b@y.org";
        // spaced joins with " , " and unspaced with ",". A single address gets no separator at
        // all.
        QTest::newRow("same, spaced") << messy << true << "a@x.org , b@y.org";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("empty, spaced") << "" << true << "";
        QTest::newRow("one address") << "a@x.org" << true << "a@x.org";
        QTest::newRow("two blanks on each side go") << "a@x.org  ,  b@y.org" << false << "a@x.org,b@y.org";
        QTest::newRow("runs of commas") << ",,,a@x.org,,,,b@y.org,,," << false << "a@x.org,b@y.org";
        QTest::newRow("only blanks and commas") << " , ,, , " << false << "";
        QTest::newRow("white space trimmed at the ends") << "\t a@x.org,b@y.org \r\n"
                                                         << false << "a@x.org,b@y.org";
        // Only commas separate items. Blanks inside an item stay, even runs of two, as the last
        // row shows with "Jo  Doe".
        QTest::newRow("blank-separated items are left alone")
            << "a@x.org b@y.org" << false << "a@x.org b@y.org";

        // Every run of blanks and tabs beside a comma goes, whatever its length and side.
        QTest::newRow("two blanks before") << "a@b.fr  ,c@d.fr" << false << "a@b.fr,c@d.fr";
        QTest::newRow("two blanks after") << "a@b.fr,  c@d.fr" << false << "a@b.fr,c@d.fr";
        QTest::newRow("three before, one after") << "a@b.fr   , c@d.fr" << false << "a@b.fr,c@d.fr";
        QTest::newRow("one before, three after") << "a@b.fr ,   c@d.fr" << false << "a@b.fr,c@d.fr";
        QTest::newRow("tab before") << "a@b.fr\t,c@d.fr" << false << "a@b.fr,c@d.fr";
        // Tabs and blanks count alike on either side of a comma.
        QTest::newRow("tabs and blanks mixed") << "a@b.fr \t ,\t  c@d.fr" << false << "a@b.fr,c@d.fr";
        QTest::newRow("long runs around a doubled comma")
            << "a@b.fr    ,   ,    c@d.fr" << false << "a@b.fr,c@d.fr";
        QTest::newRow("two blanks before, spaced") << "a@b.fr  ,c@d.fr" << true << "a@b.fr , c@d.fr";
        QTest::newRow("two blanks after, spaced") << "a@b.fr,  c@d.fr" << true << "a@b.fr , c@d.fr";
        QTest::newRow("blanks between words of an item stay")
            << "Jo  Doe ,  c@d.fr" << false << "Jo  Doe,c@d.fr";
    }
    void sepEmailsVirg() {
        QFETCH(QString, list);
        QFETCH(bool, spaced);
        QFETCH(QString, expected);
        QCOMPARE(Fncts::SepEmailsVirg(list, spaced), expected);
    }

    void supLabelEmail_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected");

        // Only the text between "<" and ">" is kept. Anything before "<" in the same item is
        // dropped.
        QTest::newRow("label and address") << "John Doe <j@x.org>"
                                           << "j@x.org";
        QTest::newRow("bare address in brackets") << "<j@x.org>"
                                                  << "j@x.org";
        // The separator after an item is kept as written: ", " stays ", " and "," stays ",".
        QTest::newRow("plain, then labelled") << "a@x.org, Jo <b@y.org>"
                                              << "a@x.org, b@y.org";
        QTest::newRow("no blank after the comma") << "a@x.org,Jo <b@y.org>"
                                                  << "a@x.org,b@y.org";
        QTest::newRow("several plain items before a label") << "a@x.org, b@y.org, Jo <c@z.org>, d@w.org"
                                                            << "a@x.org, b@y.org, c@z.org, d@w.org";
        QTest::newRow("two labelled items") << "Jo <j@x.org>, Ann <a@y.org>"
                                            << "j@x.org, a@y.org";
        // A list with no brackets comes back exactly as given, blanks included. Here it differs
        // from SepEmailsVirg, which would close the gaps.
        QTest::newRow("plain list unchanged") << "a@x.org , b@y.org"
                                              << "a@x.org , b@y.org";
        // A "<" never closed by ">" leaves its item whole.
        QTest::newRow("'<' without '>' unchanged") << "Jo <j@x.org"
                                                   << "Jo <j@x.org";
        // Only the item lacking ">" is kept as it is; the item before it is still reduced to its
        // address.
        QTest::newRow("second item without '>' kept as is") << "Jo <j@x.org>, Ann <a@y.org"
                                                            << "j@x.org, Ann <a@y.org";
        // A blank before the label survives, since only the label itself is removed.
        QTest::newRow("leading blank kept") << " Jo <j@x.org>"
                                            << " j@x.org";
        QTest::newRow("empty") << ""
                               << "";

        // Quoted labels may hold separators and brackets.
        QTest::newRow("comma inside a quoted label") << "\"Doe, John\" <j@x.org>"
                                                     << "j@x.org";
        QTest::newRow("two quoted labels with commas") << "\"Doe, John\" <j@x.org>, \"Roe, Jane\" <r@y.org>"
                                                       << "j@x.org, r@y.org";
        QTest::newRow("plain item, then a quoted label with a comma") << "a@x.org, \"Doe, John\" <j@x.org>"
                                                                      << "a@x.org, j@x.org";
        QTest::newRow("angle brackets inside a quoted label")
            << "\"John <boss> Doe\" <j@x.org>, Ann <a@y.org>"
            << "j@x.org, a@y.org";
        // A backslash before a quote keeps the quoted label open, so "hi, there" stays part of the
        // label.
        QTest::newRow("escaped quote inside a quoted label") << "\"Say \\\"hi, there\\\"\" <j@x.org>, b@y.org"
                                                             << "j@x.org, b@y.org";
        // A quote that is never closed counts as an ordinary character, so the bracketed address
        // after it is still found.
        QTest::newRow("unclosed quote is an ordinary character") << "a@x.org, \"Doe <j@x.org>"
                                                                 << "a@x.org, j@x.org";
        // With no comma between them, both items are still reduced, and the blank between them
        // stays.
        QTest::newRow("items without a comma between them keep both addresses")
            << "Jo <j@x.org> Ann <a@y.org>"
            << "j@x.org a@y.org";
    }
    void supLabelEmail() {
        QFETCH(QString, list);
        QFETCH(QString, expected);
        QCOMPARE(Fncts::SupLabelEmail(list), expected);
    }

    void validEmails_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("valid");

        QTest::newRow("five characters") << "a@b.c" << true;
        QTest::newRow("four characters") << "a@b." << false;
        // The domain needs a dot that is not its last character. A dot may not touch "@" or follow
        // another dot, yet a dot may start the local part (row "dot first in the local part").
        QTest::newRow("domain without a dot") << "ab@cd" << false;
        QTest::newRow("domain ends with its only dot") << "ab@cd." << false;
        QTest::newRow("domain ends with a dot") << "ab@c.d." << false;
        QTest::newRow("dot only in the local part") << "a.b@cd" << false;
        QTest::newRow("dot just before '@'") << "ab.@cd.ef" << false;
        QTest::newRow("dot just after '@'") << "ab@.cd.ef" << false;
        QTest::newRow("two dots in the local part") << "a..b@cd.ef" << false;
        QTest::newRow("two dots in the domain") << "ab@cd..ef" << false;
        QTest::newRow("second '@'") << "ab@c@d.ef" << false;
        QTest::newRow("'@' first") << "@abcd.ef" << false;
        QTest::newRow("no '@'") << "abcd.ef" << false;
        QTest::newRow("blank inside") << "a b@cd.ef" << false;
        QTest::newRow("angle brackets") << "<ab@cd.ef>" << false;
        QTest::newRow("quote mark") << "\"ab\"@cd.ef" << false;
        QTest::newRow("dot first in the local part") << ".ab@cd.ef" << true;
        // Every mark in this row is accepted in the local part. An underscore is refused in the
        // domain, while hyphens may stand at either end of a domain part.
        QTest::newRow("every mark of the local part") << "a!#$%&'*/=?^`{|}~+-_.z@cd.ef" << true;
        QTest::newRow("underscore in the domain") << "ab@c_d.ef" << false;
        QTest::newRow("hyphens at the ends of domain parts") << "ab@-cd-.e" << true;
        // Only ASCII letters count. The Kelvin sign and the long s fold to ASCII letters under
        // case-insensitive matching, and these rows check that they are refused all the same.
        QTest::newRow("accented letter in the local part") << QStringLiteral("j\u00E9@cd.ef") << false;
        QTest::newRow("accented letter in the domain") << QStringLiteral("ab@c\u00E9.ef") << false;
        QTest::newRow("capitals") << "John.Doe@Example.COM" << true;
        QTest::newRow("all capitals, shortest") << "A@B.C" << true;
        QTest::newRow("Kelvin sign folds to k but is no letter") << QStringLiteral("\u212A@cd.ef") << false;
        QTest::newRow("long s folds to s but is no letter") << QStringLiteral("ab@\u017Fd.ef") << false;
        // The local part may hold up to 64 characters and the domain up to 255: 251 b's plus
        // ".org" make 255, and 252 plus ".org" make 256.
        QTest::newRow("local part of 64") << QString(64, u'a') + "@x.org" << true;
        QTest::newRow("local part of 65") << QString(65, u'a') + "@x.org" << false;
        QTest::newRow("domain of 255") << "a@" + QString(251, u'b') + ".org" << true;
        QTest::newRow("domain of 256") << "a@" + QString(252, u'b') + ".org" << false;
        // Blanks around the whole text are ignored.
        QTest::newRow("blanks around one address") << "  a@x.org  " << true;

        // Items are split at commas. Blanks around a comma and empty items are ignored, so a
        // trailing comma is accepted.
        QTest::newRow("two addresses") << "a@x.org,b@y.org" << true;
        QTest::newRow("doubled comma with blanks") << "a@x.org , , b@y.org" << true;
        QTest::newRow("trailing comma") << "a@x.org," << true;
        // One bad item fails the whole list: a lone "c" here, a doubled "@" below.
        QTest::newRow("third item of one character") << "a@x.org,b@y.org,c" << false;
        QTest::newRow("one bad item among good ones") << "a@x.org,b@@y.org,c@z.org" << false;
        // Without a comma, two addresses form a single item holding a blank, which is not valid.
        QTest::newRow("blank-separated addresses") << "a@x.org b@y.org" << false;
        QTest::newRow("two blanks before a comma") << "a@b.fr  ,c@d.fr" << true;
        QTest::newRow("two blanks after a comma") << "a@b.fr,  c@d.fr" << true;
        QTest::newRow("tabs around a comma") << "a@b.fr\t,\tc@d.fr" << true;
        QTest::newRow("a blank run inside an item") << "a@b.fr  c@d.fr,e@f.fr" << false;
        // An empty list or one of separators only holds no address and is refused.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks and commas only") << " , ,, , " << false;
    }
    void validEmails() {
        QFETCH(QString, list);
        QFETCH(bool, valid);
        QCOMPARE(Fncts::ValidEmails(list), valid);
    }

    // The reply action strips the labels of the original recipients and the composer then checks them.
    void repliedRecipientsWithQuotedLabelsPassValidation() {
        // Labels that hold commas and capitals in an address, both of which every helper in the
        // chain must handle.
        const QString header =
            QStringLiteral("\"Doe, John\" <John.Doe@Example.org>, ann@y.org, \"Roe, Jane\" <r@z.net>");
        const QString stripped = Fncts::SupLabelEmail(header);
        QCOMPARE(stripped, QStringLiteral("John.Doe@Example.org, ann@y.org, r@z.net"));
        QVERIFY(Fncts::ValidEmails(stripped));
        // The spaced form adds " , " between items that SupLabelEmail had left with ", ".
        QCOMPARE(Fncts::SepEmailsVirg(stripped, true),
                 QStringLiteral("John.Doe@Example.org , ann@y.org , r@z.net"));
    }
};

QM_TEST_MAIN(TestEmail)
#include "tst_email.moc"
