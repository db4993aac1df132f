/*
 * Tests pure helpers of the mainwin code: moving a splitter between a list and a source text,
 * finding the word around a click and turning it into a link, column widths from a width text and
 * back, rescaling a text position when the text size changes, reading the automatic fetch's
 * period, and checking a program path to start after a purge. Each helper takes values and returns
 * values, so every test compares inputs with outputs directly, mostly through data rows.
 * initTestCase builds, once for the whole run, a folder of scripts, plain files, links, a
 * directory and a named pipe that the ProgrammeLancable rows point into.
 */
#include "support/TestSupport.h"

#include "mainwin/AideFenetre.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>
#include <sys/stat.h>

using namespace qm;
using mainwin::Separ;

namespace {

// The window's design: the splitter at 249, the list 40..255, the source text 266..592, the button at 268.
constexpr int kListeSousSep = 255 - 249;
constexpr int kSourceSousSep = 266 - 249;
constexpr int kBoutonSousSep = 268 - 249;
constexpr int kSourceBas = 592;

// Builds the design layout for a splitter at sepTop. The list keeps its top at 40 and ends
// kListeSousSep below the splitter; the source starts kSourceSousSep below it and ends at
// kSourceBas. For 249, the list has height 215 (40 + 215 = 255) and the source starts at 266 with
// height 326.
Separ dessin(int sepTop) {
    Separ s;
    s.sepTop = sepTop;
    s.liste = QRect(10, 40, 740, sepTop + kListeSousSep - 40);
    s.source = QRect(10, sepTop + kSourceSousSep, 740, kSourceBas - (sepTop + kSourceSousSep));
    s.boutonTop = sepTop + kBoutonSousSep;
    return s;
}

// Plain numbers are fixed pixel widths, n* is a share of what the fixed columns leave, and 0 is a
// hidden column.
const QString kDesignLargeurs = QStringLiteral("20,30,30,*,2*,2*,120,70,40,0,0,0,0");
// The fixed columns add up to 310 pixels; the three share columns split whatever window width is
// left.
constexpr int kDesignFixes = 20 + 30 + 30 + 120 + 70 + 40;

} // namespace

class TestAideFenetre : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Path in one folder that serves every test function, built once by initTestCase.
    QString at(const QString& name) const { return m_dir.filePath(name); }
    // Writes the same small shell script whatever the name and then sets the mode, so the files
    // differ only in permissions, name and type.
    void ecrire(const QString& name, QFile::Permissions permissions) {
        QFile f(at(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        QVERIFY(QFile::setPermissions(at(name), permissions));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QFile::Permissions lecture = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        // Executable by owner and group; the mode alone is meant to make it runnable.
        ecrire("script.sh", lecture | QFile::ExeOwner | QFile::ExeGroup);
        ecrire("plain.txt", lecture);
        // A .desktop file without execute bits, which the rows expect to be accepted because of
        // its name.
        ecrire("app.desktop", lecture);
        QVERIFY(QDir(m_dir.path()).mkdir("dossier"));
        QVERIFY(QFile::link(at("script.sh"), at("lien")));
        QVERIFY(QFile::link(at("lien"), at("lien de lien")));
        // The target is never created, so this link dangles.
        QVERIFY(QFile::link(at("absent"), at("lien mort")));
        QVERIFY(QFile::link(at("dossier"), at("lien dossier")));
        // A link named .desktop whose target is the non-executable text file.
        QVERIFY(QFile::link(at("plain.txt"), at("faux.desktop")));
        // A named pipe created with execute bits requested, which the rows expect to be refused.
        QVERIFY(::mkfifo(QFile::encodeName(at("tube")).constData(), 0755) == 0);
    }

    // --- splitter ---

    void separFenetres_data() {
        QTest::addColumn<int>("hauteur");
        QTest::addColumn<int>("depart");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("attendu");
        // For a window 660 high the splitter is held between 100 and 500, that is 160 above the
        // window's height; y is clamped into that range.
        QTest::newRow("too high") << 660 << 249 << 50 << 100;
        QTest::newRow("above the window") << 660 << 249 << -30 << 100;
        QTest::newRow("top bound") << 660 << 249 << 100 << 100;
        QTest::newRow("too low") << 660 << 249 << 600 << 500;
        QTest::newRow("bottom bound") << 660 << 249 << 500 << 500;
        QTest::newRow("one below the bottom bound") << 660 << 249 << 501 << 500;
        QTest::newRow("down within bounds") << 660 << 249 << 380 << 380;
        QTest::newRow("up within bounds") << 660 << 249 << 150 << 150;
        // At height 400 the lower bound is 400 - 160 = 240, so a splitter that started at 450, out
        // of range, can be dragged back to 240.
        QTest::newRow("window shrunk under the splitter") << 400 << 450 << 240 << 240;
        // 390 is past 240, so the result is clamped to 240.
        QTest::newRow("shrunk window, dragged past its bottom") << 400 << 450 << 390 << 240;
    }
    void separFenetres() {
        QFETCH(int, hauteur);
        QFETCH(int, depart);
        QFETCH(int, y);
        QFETCH(int, attendu);
        const Separ avant = dessin(depart);
        const Separ apres = mainwin::SeparFenetres(avant, y, hauteur);
        QCOMPARE(apres.sepTop, attendu);
        // The list's top and the source's bottom stay; all else keeps its place relative to the splitter.
        QCOMPARE(apres.liste.top(), avant.liste.top());
        // top plus height is where dessin ends the list, so the list keeps ending 6 below the new
        // splitter.
        QCOMPARE(apres.liste.top() + apres.liste.height() - apres.sepTop, kListeSousSep);
        QCOMPARE(apres.source.top() - apres.sepTop, kSourceSousSep);
        // The source grows or shrinks at its top edge; its bottom stays where the design put it.
        QCOMPARE(apres.source.bottom(), avant.source.bottom());
        QCOMPARE(apres.boutonTop - apres.sepTop, kBoutonSousSep);
        QCOMPARE(apres.liste.left(), avant.liste.left());
        QCOMPARE(apres.liste.width(), avant.liste.width());
        QCOMPARE(apres.source.left(), avant.source.left());
        QCOMPARE(apres.source.width(), avant.source.width());
    }

    void separFenetresUnmovedChangesNothing() {
        const Separ avant = dessin(249);
        // y equal to the current splitter returns every rectangle and the button position
        // unchanged.
        const Separ apres = mainwin::SeparFenetres(avant, 249, 660);
        QCOMPARE(apres.sepTop, avant.sepTop);
        QCOMPARE(apres.liste, avant.liste);
        QCOMPARE(apres.source, avant.source);
        QCOMPARE(apres.boutonTop, avant.boutonTop);
    }

    // --- the word under a click ---

    void motAutour_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("mot");
        const QString phrase = QStringLiteral("voir https://ex.com/a?b=1 ici");
        const QString url = QStringLiteral("https://ex.com/a?b=1");
        // debut is the index of the address's first character, fin the index just past its last
        // one.
        const int debut = int(phrase.indexOf(url));
        const int fin = debut + int(url.size());
        // pos lies between characters, and the character just before it decides: at debut that is
        // the blank, so no word; from debut + 1 up to fin it lies in the address.
        QTest::newRow("inside the address") << phrase << debut + 10 << url;
        QTest::newRow("after its first character") << phrase << debut + 1 << url;
        QTest::newRow("just after its last character") << phrase << fin << url;
        QTest::newRow("right after the blank before it") << phrase << debut << QString();
        QTest::newRow("right after the blank after it") << phrase << fin + 1 << QString();
        QTest::newRow("position 0") << phrase << 0 << QString();
        // A negative position gives nothing, while a position past the end acts as the end and
        // gives the last word.
        QTest::newRow("negative position") << phrase << -4 << QString();
        QTest::newRow("beyond the text: its last word") << phrase << 500 << QStringLiteral("ici");
        QTest::newRow("the whole text is the word") << url << int(url.size()) << url;
        QTest::newRow("empty text") << QString() << 0 << QString();
        QTest::newRow("empty text, beyond") << QString() << 3 << QString();
        QTest::newRow("line ends bound the word")
            << QStringLiteral("a\r\nhttps://x.org\r\nb") << 8 << QStringLiteral("https://x.org");
        QTest::newRow("a tab bounds the word")
            << QStringLiteral("x\thttps://x.org\ty") << 5 << QStringLiteral("https://x.org");
        // Brackets are counted as address characters and end up in the word; LienAOuvrir then
        // refuses that word.
        QTest::newRow("brackets are address characters")
            << QStringLiteral("see (https://x.org) now") << 10 << QStringLiteral("(https://x.org)");
        QTest::newRow("quotes are not")
            << QStringLiteral("\"https://x.org\"") << 5 << QStringLiteral("https://x.org");
        QTest::newRow("a letter outside ASCII bounds the word")
            << QString::fromUtf8("caf\u00e9@x.org") << 8 << QStringLiteral("@x.org");
        // At position 4 the character before is the é, so no word.
        QTest::newRow("on the letter outside ASCII")
            << QString::fromUtf8("caf\u00e9@x.org") << 4 << QString();
    }
    void motAutour() {
        QFETCH(QString, texte);
        QFETCH(int, pos);
        QFETCH(QString, mot);
        QCOMPARE(mainwin::MotAutour(texte, pos), mot);
    }

    void lienAOuvrir_data() {
        QTest::addColumn<QString>("mot");
        QTest::addColumn<QString>("lien"); // fully encoded; empty when the caller beeps
        QTest::newRow("https with a query") << "https://ex.com/a?b=1"
                                            << "https://ex.com/a?b=1";
        QTest::newRow("http") << "http://ex.com"
                              << "http://ex.com";
        // Scheme and host come out in lower case; the path keeps its case.
        QTest::newRow("capitals") << "HTTPS://EX.COM/Path"
                                  << "https://ex.com/Path";
        QTest::newRow("IPv6 host and port") << "http://[::1]:8080/x"
                                            << "http://[::1]:8080/x";
        // A bare address gets the mailto scheme, while a word that already starts with mailto: is
        // refused.
        QTest::newRow("address") << "bob@example.com"
                                 << "mailto:bob@example.com";
        QTest::newRow("address with a final dot") << "bob@example.com."
                                                  << "";
        QTest::newRow("bracketed URL") << "(https://x.org)"
                                       << "";
        // Other schemes, a single slash, a missing or empty host and a broken percent escape all
        // give no link.
        QTest::newRow("one slash") << "http:/x"
                                   << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("no host") << "https://"
                                 << "";
        QTest::newRow("empty host before a path") << "https:///etc/passwd"
                                                  << "";
        QTest::newRow("broken percent escape") << "https://ex.com/a%zz"
                                               << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("ftp") << "ftp://ex.com"
                             << "";
        QTest::newRow("mailto written out") << "mailto:bob@example.com"
                                            << "";
        // The word must be exactly one address: commas, surrounding blanks or line ends get it
        // refused.
        QTest::newRow("two addresses") << "a@x.org,b@y.org"
                                       << "";
        QTest::newRow("address and a comma") << "a@x.org,"
                                             << "";
        QTest::newRow("address between blanks") << " a@x.org "
                                                << "";
        QTest::newRow("address and a line end") << "a@x.org\r\n"
                                                << "";
        QTest::newRow("empty") << ""
                               << "";
        // The local part may hold "?", "&", "#" and "%": they must stay inside the address.
        QTest::newRow("question mark") << "bob?subject=hi@ex.com"
                                       << "mailto:bob%3Fsubject%3Dhi@ex.com";
        QTest::newRow("ampersand") << "bob&cc=eve@ex.com"
                                   << "mailto:bob%26cc%3Deve@ex.com";
        QTest::newRow("hash") << "bob#x@ex.com"
                              << "mailto:bob%23x@ex.com";
        // The percent sign is itself escaped as %25, so escapes typed in the word stay literal
        // text instead of being decoded.
        QTest::newRow("encoded line end stays literal") << "a%0D%0Abcc=e@x.com"
                                                        << "mailto:a%250D%250Abcc%3De@x.com";
    }
    void lienAOuvrir() {
        QFETCH(QString, mot);
        QFETCH(QString, lien);
        const std::optional<QUrl> url = mainwin::LienAOuvrir(mot);
        if (lien.isEmpty()) {
            // Puts the unexpected link, if any, into the failure message.
            QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
            return;
        }
        QVERIFY(url);
        QVERIFY(url->isValid());
        // toEncoded gives the percent-encoded form, which holds only ASCII, so reading it as
        // Latin-1 loses nothing.
        QCOMPARE(QString::fromLatin1(url->toEncoded()), lien);
        // For mailto the whole word must sit in the path: no part may be taken as a query or
        // fragment, and decoding the path must give the word back.
        if (url->scheme() == QLatin1String("mailto")) {
            QVERIFY(!url->hasQuery());
            QVERIFY(!url->hasFragment());
            QCOMPARE(url->path(QUrl::FullyDecoded), mot);
        }
    }

    // --- column widths ---

    void largeursDesign() {
        const QList<int> l = mainwin::LargeursColonnes(kDesignLargeurs, 756);
        QCOMPARE(l.size(), 13);
        // 756 - 310 leaves 446 for shares 1:2:2, exactly 89.2, 178.4 and 178.4; the expected 89,
        // 179 and 178 match rounding the running totals 89.2, 267.6 and 446, and still add up to
        // 446.
        QCOMPARE(l, (QList<int>{20, 30, 30, 89, 179, 178, 120, 70, 40, 0, 0, 0, 0}));
    }

    // At every width the share columns fill exactly what is left, each within a pixel of its share.
    void largeursSharesFillTheRest() {
        // Covers every width from 0 to 1200, including widths under 310, where nothing is left for
        // the shares.
        for (int w = 0; w <= 1200; ++w) {
            const QList<int> l = mainwin::LargeursColonnes(kDesignLargeurs, w);
            QCOMPARE(l.size(), 13);
            const int reste = std::max(0, w - kDesignFixes);
            QCOMPARE(l[3] + l[4] + l[5], reste);
            const double part = reste / 5.0;
            // Each share column is within a pixel of its exact part while the three add up exactly
            // to the rest, so rounding never loses or gains a pixel.
            QVERIFY2(std::abs(l[3] - part) < 1.0, qPrintable(QString::number(w)));
            QVERIFY2(std::abs(l[4] - 2 * part) < 1.0, qPrintable(QString::number(w)));
            QVERIFY2(std::abs(l[5] - 2 * part) < 1.0, qPrintable(QString::number(w)));
            QCOMPARE(l.mid(6), (QList<int>{120, 70, 40, 0, 0, 0, 0}));
        }
    }

    void largeursColonnes_data() {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<int>("largeur");
        QTest::addColumn<QList<int>>("attendu");
        QTest::newRow("fixed columns wider than the window")
            << kDesignLargeurs << 200 << QList<int>{20, 30, 30, 0, 0, 0, 120, 70, 40, 0, 0, 0, 0};
        QTest::newRow("one share takes all") << "*" << 300 << QList<int>{300};
        QTest::newRow("blanks around entries") << " 20 , * " << 300 << QList<int>{20, 280};
        QTest::newRow("zero shares") << "0*,*" << 300 << QList<int>{0, 300};
        // When every share is zero, every share column gets 0 and the rest stays unused.
        QTest::newRow("only zero shares") << "0*,0*" << 300 << QList<int>{0, 0};
        // A negative width acts like 0: the fixed column keeps 20 and the share gets nothing.
        QTest::newRow("negative width") << "20,*" << -50 << QList<int>{20, 0};
        // 100 / 3 matches the rounded running totals 33.3, 66.7 and 100, giving 33, 34 and 33.
        QTest::newRow("thirds") << "*,*,*" << 100 << QList<int>{33, 34, 33};
        QTest::newRow("large share counts")
            << "2147483647*,2147483647*,2147483647*" << 90 << QList<int>{30, 30, 30};
        // An empty result means the whole text is refused; one bad entry is enough to refuse it.
        const QList<int> refuse;
        QTest::newRow("empty") << "" << 300 << refuse;
        QTest::newRow("empty entry") << "20,,30" << 300 << refuse;
        QTest::newRow("trailing comma") << "20,30," << 300 << refuse;
        QTest::newRow("word") << "20,abc" << 300 << refuse;
        QTest::newRow("negative") << "-5,*" << 300 << refuse;
        QTest::newRow("plus sign") << "+5,*" << 300 << refuse;
        QTest::newRow("decimal share") << "2.5*" << 300 << refuse;
        QTest::newRow("star first") << "*2" << 300 << refuse;
        QTest::newRow("two stars") << "**" << 300 << refuse;
        QTest::newRow("blank inside a share") << "2 *" << 300 << refuse;
        QTest::newRow("hexadecimal") << "0x10" << 300 << refuse;
        QTest::newRow("exponent") << "1e3" << 300 << refuse;
        // A number past the int range is refused rather than cut down.
        QTest::newRow("too large") << "99999999999,*" << 300 << refuse;
        QTest::newRow("digit outside ASCII") << QString::fromUtf8("\u0663,*") << 300 << refuse;
    }
    void largeursColonnes() {
        QFETCH(QString, spec);
        QFETCH(int, largeur);
        QFETCH(QList<int>, attendu);
        QCOMPARE(mainwin::LargeursColonnes(spec, largeur), attendu);
    }

    // A pixel column narrower than its floor takes the floor, out of the shares; a hidden one stays hidden,
    // and shares and wider columns keep their widths.
    void largeursColonnesPlanchers_data() {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QList<int>>("planchers");
        QTest::addColumn<QList<int>>("attendu");
        QTest::newRow("raised, shares take less")
            << "20,30,*,2*" << QList<int>{26, 54} << QList<int>{26, 54, 73, 147};
        QTest::newRow("already wider") << "40,60,*" << QList<int>{26, 54} << QList<int>{40, 60, 200};
        // The 0 column stays hidden in spite of its floor of 26; the second column is raised to
        // 54, which leaves 246 for the share.
        QTest::newRow("hidden stays hidden") << "0,30,*" << QList<int>{26, 54} << QList<int>{0, 54, 246};
        // Floors apply only to pixel columns; the share columns keep their even split of 300.
        QTest::newRow("floors on shares ignored") << "*,*" << QList<int>{200, 200} << QList<int>{150, 150};
        // Columns beyond the end of the floor list keep their widths.
        QTest::newRow("fewer floors than columns") << "20,30" << QList<int>{26} << QList<int>{26, 30};
    }
    void largeursColonnesPlanchers() {
        QFETCH(QString, spec);
        QFETCH(QList<int>, planchers);
        QFETCH(QList<int>, attendu);
        QCOMPARE(mainwin::LargeursColonnes(spec, 300, planchers), attendu);
    }

    void largeursRoundTrip() {
        const QList<int> design = mainwin::LargeursColonnes(kDesignLargeurs, 756);
        // The computed layout is stored as plain pixel widths joined by commas, with no shares
        // left.
        const QString texte = mainwin::TexteLargeurs(design);
        QCOMPARE(texte, QStringLiteral("20,30,30,89,179,178,120,70,40,0,0,0,0"));
        // Pixel widths read back the same at any window width.
        QCOMPARE(mainwin::LargeursColonnes(texte, 756), design);
        // 50 is far narrower than the columns, yet pixel widths are never shrunk, so the layout
        // reads back unchanged.
        QCOMPARE(mainwin::LargeursColonnes(texte, 50), design);
        QCOMPARE(mainwin::NbChamps(texte), 13);
        QCOMPARE(mainwin::TexteLargeurs({}), QString());
        QCOMPARE(mainwin::TexteLargeurs({7}), QStringLiteral("7"));
    }

    void nbChamps_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("nb");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one") << "20" << 1;
        QTest::newRow("design") << kDesignLargeurs << 13;
        // Fields are counted without checking them: n commas give n + 1 fields, while the empty
        // text gives 0.
        QTest::newRow("empty fields count") << "a,,b" << 3;
        QTest::newRow("lone comma") << "," << 2;
    }
    void nbChamps() {
        QFETCH(QString, texte);
        QFETCH(int, nb);
        QCOMPARE(mainwin::NbChamps(texte), nb);
    }

    // --- text size ---

    void reechelle_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("nouvelle");
        QTest::addColumn<int>("ancienne");
        QTest::addColumn<qint64>("attendu");
        // The position is multiplied by new over old size and rounded to nearest: 100 * 19 / 11 is
        // 172.7, giving 173.
        QTest::newRow("larger") << qint64(100) << 19 << 11 << qint64(173);
        // 10 * 9 / 11 is 8.18, giving 8.
        QTest::newRow("smaller") << qint64(10) << 9 << 11 << qint64(8);
        // 173 * 11 / 19 is 100.16, which brings the position back to 100.
        QTest::newRow("back again") << qint64(173) << 11 << 19 << qint64(100);
        QTest::newRow("start") << qint64(0) << 19 << 11 << qint64(0);
        QTest::newRow("same size") << qint64(12345) << 11 << 11 << qint64(12345);
        // An old size of 0 leaves the position unchanged.
        QTest::newRow("no old size") << qint64(100) << 19 << 0 << qint64(100);
        // 25 * 23 / 10 is 57.5, but 25 * (23 / 10.0) falls just short of it.
        QTest::newRow("ratio first") << qint64(25) << 23 << 10 << qint64(57);
        QTest::newRow("far beyond 64 bits")
            << std::numeric_limits<qint64>::max() << 19 << 11 << std::numeric_limits<qint64>::max();
    }
    void reechelle() {
        QFETCH(qint64, position);
        QFETCH(int, nouvelle);
        QFETCH(int, ancienne);
        QFETCH(qint64, attendu);
        QCOMPARE(mainwin::Reechelle(position, nouvelle, ancienne), attendu);
    }

    // --- the automatic fetch's period ---

    void minutesDe_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("minutes");
        // Leading blanks, an optional sign and ASCII digits are read and anything after them
        // ignored; no number gives 0.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("number") << "15" << 15;
        QTest::newRow("leading blanks, then words") << "  12 min" << 12;
        QTest::newRow("leading tab") << "\t7" << 7;
        QTest::newRow("plus") << "+8" << 8;
        QTest::newRow("minus") << "-3" << -3;
        // A blank between the sign and the digits stops the reading, so the result is 0.
        QTest::newRow("blank after the sign") << "- 3" << 0;
        QTest::newRow("word") << "abc" << 0;
        // Reading stops at the dot, so 1.9 gives 1, not 2.
        QTest::newRow("decimal") << "1.9" << 1;
        QTest::newRow("digit outside ASCII") << QString::fromUtf8("\u0663") << 0;
        // The value is cut to 16 signed bits: 65535 gives -1, 32768 gives -32768, and 65537 gives
        // 1.
        QTest::newRow("16 bits, all set") << "65535" << -1;
        QTest::newRow("16-bit sign") << "32768" << -32768;
        QTest::newRow("past 16 bits") << "65537" << 1;
        QTest::newRow("past 32 bits") << "4294967297" << 1;
        // This number modulo 65536 is 2770, which is below 32768 and so stays positive.
        QTest::newRow("long run of digits") << "123456789012345678901234567890" << 2770;
    }
    void minutesDe() {
        QFETCH(QString, texte);
        QFETCH(int, minutes);
        QCOMPARE(mainwin::MinutesDe(texte), minutes);
    }

    void periodeAuto_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("actuelMs");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("bip");
        // Accepted periods run from 1 to 999 minutes. Otherwise the current period is kept, 600000
        // ms giving 10 minutes, with a beep.
        QTest::newRow("empty") << "" << 600000 << 10 << true;
        QTest::newRow("zero") << "0" << 600000 << 10 << true;
        QTest::newRow("one") << "1" << 600000 << 1 << false;
        QTest::newRow("999") << "999" << 600000 << 999 << false;
        QTest::newRow("1000") << "1000" << 600000 << 10 << true;
        QTest::newRow("negative") << "-5" << 600000 << 10 << true;
        QTest::newRow("words after the number") << " 30 min" << 600000 << 30 << false;
        // The current period is rounded to whole minutes, half up. If it is below 1 or above 999,
        // the fallback is 5 minutes.
        QTest::newRow("no current period") << "" << 0 << 5 << true;
        QTest::newRow("current period 999 minutes") << "x" << 999 * 60000 << 999 << true;
        QTest::newRow("current period 1000 minutes") << "x" << 1000 * 60000 << 5 << true;
        // 89999 ms is 1.49998 minutes, which rounds to 1; 90000 ms is exactly 1.5, which rounds to
        // 2.
        QTest::newRow("current period rounds down to 1") << "x" << 89999 << 1 << true;
        QTest::newRow("current period rounds up to 2") << "x" << 90000 << 2 << true;
        QTest::newRow("current period rounds to 0") << "x" << 29999 << 5 << true;
        QTest::newRow("current period negative") << "x" << -60000 << 5 << true;
        // The int maximum in ms is 35791 minutes; cut to 16 signed bits that is negative, so it is
        // also out of range.
        QTest::newRow("current period wraps in 16 bits")
            << "x" << std::numeric_limits<int>::max() << 5 << true;
        // Numbers that land in range only once cut to 16 bits are still out of range.
        QTest::newRow("65537") << "65537" << 600000 << 10 << true;
        // 65536 + 999, which MinutesDe alone reduces to 999.
        QTest::newRow("65536 + 999") << "66535" << 600000 << 10 << true;
        QTest::newRow("2^32 + 1") << "4294967297" << 600000 << 10 << true;
    }
    void periodeAuto() {
        QFETCH(QString, texte);
        QFETCH(int, actuelMs);
        QFETCH(int, minutes);
        QFETCH(bool, bip);
        const mainwin::Periode p = mainwin::PeriodeAuto(texte, actuelMs);
        QCOMPARE(p.minutes, minutes);
        QCOMPARE(p.bip, bip);
        // A refused text is replaced in the field by the period kept.
        QCOMPARE(p.corrige, bip);
    }

    // --- the program started after a purge ---

    void programmeLancable_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("cible"); // empty: refused
        QTest::newRow("executable script") << "script.sh"
                                           << "script.sh";
        QTest::newRow("not executable") << "plain.txt"
                                        << "";
        // Accepted on its .desktop name, even without execute bits.
        QTest::newRow("desktop file") << "app.desktop"
                                      << "app.desktop";
        QTest::newRow("directory") << "dossier"
                                   << "";
        QTest::newRow("missing") << "absent"
                                 << "";
        // Links are followed to the end, through a link to a link too, and the result is the
        // target's canonical path, not the link's.
        QTest::newRow("link to the script") << "lien"
                                            << "script.sh";
        QTest::newRow("link to a link") << "lien de lien"
                                        << "script.sh";
        QTest::newRow("dangling link") << "lien mort"
                                       << "";
        QTest::newRow("link to a directory") << "lien dossier"
                                             << "";
        // The .desktop name on the link is not enough: its target is plain.txt, which is neither
        // executable nor named .desktop.
        QTest::newRow("link named .desktop to a text") << "faux.desktop"
                                                       << "";
        // Execute bits on a named pipe do not make it accepted.
        QTest::newRow("executable named pipe") << "tube"
                                               << "";
        // dossier/../script.sh resolves to the script's canonical path.
        QTest::newRow("roundabout path") << "dossier/../script.sh"
                                         << "script.sh";
    }
    void programmeLancable() {
        QFETCH(QString, nom);
        QFETCH(QString, cible);
        const std::optional<QString> programme = mainwin::ProgrammeLancable(at(nom));
        if (cible.isEmpty()) {
            QVERIFY2(!programme, qPrintable(programme.value_or(QString())));
            return;
        }
        QVERIFY(programme);
        // The expected value is the canonical path, so the returned path has links and ".."
        // resolved.
        QCOMPARE(*programme, QFileInfo(at(cible)).canonicalFilePath());
    }

    // An empty path gives no program.
    void programmeLancableEmptyPath() { QVERIFY(!mainwin::ProgrammeLancable(QString())); }
};

QM_TEST_MAIN(TestAideFenetre)
#include "tst_aidefenetre.moc"
