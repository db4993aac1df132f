/*
 * Checks the table of time-zone offsets. CreerTabDecHor reads tab-separated lines of abbreviation
 * and hours into the parallel lists DecHorTexte and DecHorNbre of a MainState, and the data rows
 * pin how each line shape becomes seconds. HeuresDecalage must read its number the same way
 * whatever the default QLocale is. The installed table must hold known zones, a second build
 * appends to the lists, and Date_fd must use the built table when it reads a named zone in a date.
 * Each test builds its own MainState, so no state passes from one test to another.
 */
#include "support/TestSupport.h"

#include "app/InstalledResources.h"
#include "fetch/DatesMessages.h"
#include "fetch/TabDecHor.h"
#include "store/MainState.h"

using namespace qm;

namespace {

// One row of the table as the tests compare it: the abbreviation and its offset in seconds. The
// defaulted operator== lets QCOMPARE compare whole QList<Entree> values.
struct Entree {
    QString abr;
    double secondes;
    bool operator==(const Entree&) const = default;
};

// Zips the two parallel lists by index. A missing DecHorNbre entry shows as -1e9, a value no row
// expects, so lists of unequal length fail the comparison instead of reading out of range.
QList<Entree> entrees(const MainState& s) {
    QList<Entree> out;
    for (qsizetype i = 0; i < s.DecHorTexte.size(); ++i)
        out.append({s.DecHorTexte[i], s.DecHorNbre.value(i, -1e9)});
    return out;
}

// Named for Qt Test, which finds it by argument lookup when a comparison fails.
char* toString(const Entree& e) {
    // qstrdup gives a new[] buffer, which Qt Test frees after printing it; {"IST", 19800} prints
    // as [IST|19800].
    return qstrdup(QStringLiteral("[%1|%2]").arg(e.abr).arg(e.secondes).toUtf8().constData());
}

} // namespace

// Registers the list type so that it can be a QTest column, as addColumn<QList<Entree>> needs.
Q_DECLARE_METATYPE(QList<Entree>)

class TestDecalages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Hours are multiplied by 3600: "5.5" gives 19800 and "-3,5" gives -12600. Only the first
    // comma counts as a point, so "1,5,5" reads 1.5 h = 5400. A line without a TAB, or with no
    // leading number, gets 0, and fields after the second are dropped. CR, LF and CR LF each end a
    // line and empty lines are skipped, but a line of spaces is kept as an entry.
    void parsesTheTableText_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QList<Entree>>("attendu");
        QTest::newRow("negative whole hours") << "EST\t-5" << QList<Entree>{{"EST", -18000}};
        QTest::newRow("decimal point") << "IST\t5.5" << QList<Entree>{{"IST", 19800}};
        QTest::newRow("decimal comma") << "IST\t5,5" << QList<Entree>{{"IST", 19800}};
        QTest::newRow("only the first comma is a point") << "X\t1,5,5" << QList<Entree>{{"X", 5400}};
        QTest::newRow("explicit plus, half hour west")
            << "A\t+1\nNST\t-3,5" << QList<Entree>{{"A", 3600}, {"NST", -12600}};
        QTest::newRow("no TAB: offset 0") << "GMT" << QList<Entree>{{"GMT", 0}};
        QTest::newRow("offset not a number") << "X\tabc" << QList<Entree>{{"X", 0}};
        QTest::newRow("number then text") << "X\t2h" << QList<Entree>{{"X", 7200}};
        QTest::newRow("further fields ignored")
            << "CET\t1\tCentral European\t9" << QList<Entree>{{"CET", 3600}};
        QTest::newRow("CR LF, final line end, empty lines") << "CEST\t2\r\n\r\nEST\t-5\r\n\r\n"
                                                            << QList<Entree>{{"CEST", 7200}, {"EST", -18000}};
        QTest::newRow("CR alone and LF alone")
            << "A\t1\rB\t2\nC\t3" << QList<Entree>{{"A", 3600}, {"B", 7200}, {"C", 10800}};
        QTest::newRow("blank line is an entry")
            << "A\t1\n  \nB\t2" << QList<Entree>{{"A", 3600}, {"  ", 0}, {"B", 7200}};
        QTest::newRow("abbreviation kept as written")
            << "est \t-5\nPst\t-8" << QList<Entree>{{"est ", -18000}, {"Pst", -28800}};
        QTest::newRow("duplicates all kept, in order")
            << "IST\t5.5\nIST\t1" << QList<Entree>{{"IST", 19800}, {"IST", 3600}};
        QTest::newRow("empty text") << "" << QList<Entree>{};
        // Leading spaces and a sign are accepted, and a bare point or comma reads as 0: "+.5" and
        // ",5" both give 0.5 h = 1800, "5." gives 18000, and "." or "-" alone give 0.
        QTest::newRow("number shapes: spaces, signs, bare point or comma")
            << "A\t  -2\nB\t+.5\nC\t,5\nD\t5.\nE\t.\nF\t-\nG\t.5,5"
            << QList<Entree>{{"A", -7200}, {"B", 1800}, {"C", 1800}, {"D", 18000},
                             {"E", 0},     {"F", 0},    {"G", 1800}};
    }
    void parsesTheTableText() {
        QFETCH(QString, texte);
        QFETCH(QList<Entree>, attendu);
        MainState s;
        fetch::CreerTabDecHor(s, texte);
        // Each line must add exactly one entry to each list, so the sizes are compared before the
        // contents.
        QCOMPARE(s.DecHorNbre.size(), s.DecHorTexte.size());
        QCOMPARE(entrees(s), attendu);
    }

    // The number is read the same under a locale whose decimal separator is a comma.
    void offsetsIgnoreTheUserLocale() {
        // The default locale is saved and put back before any check, because a failing QCOMPARE
        // returns at once and would otherwise leave the French default set for the later tests.
        const QLocale avant;
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const double h1 = fetch::HeuresDecalage(QStringLiteral("5.5"));
        const double h2 = fetch::HeuresDecalage(QStringLiteral("5,5"));
        QLocale::setDefault(avant);
        QCOMPARE(h1, 5.5);
        QCOMPARE(h2, 5.5);
    }

    // Parses the table shipped with the program. More than 20 entries, and known zones that
    // include the half-hour offsets of IST (19800) and ACST (34200), show that it follows the line
    // shapes the rows above describe.
    void installedTableParses() {
        MainState s;
        fetch::CreerTabDecHor(s, Ressources::Z_Tab_Dec_Hor());
        QVERIFY(s.DecHorTexte.size() > 20);
        QCOMPARE(s.DecHorNbre.size(), s.DecHorTexte.size());
        const QList<Entree> all = entrees(s);
        for (const Entree& known : {Entree{"GMT", 0}, Entree{"EST", -18000}, Entree{"CEST", 7200},
                                    Entree{"PDT", -25200}, Entree{"IST", 19800}, Entree{"ACST", 34200}})
            QVERIFY2(all.contains(known), qPrintable(known.abr));
    }

    // The table is appended to, never replaced: a second build doubles it (the program builds it once).
    void buildingAppends() {
        MainState s;
        fetch::CreerTabDecHor(s, QStringLiteral("A\t1"));
        fetch::CreerTabDecHor(s, QStringLiteral("B\t2"));
        // Had the second call cleared the lists first, only "B" would be left.
        QCOMPARE(s.DecHorTexte, (QStringList{"A", "B"}));
    }

    // With the installed table, a longer name is never read as a shorter one inside it, and a
    // numeric zone wins over a name.
    void installedTableServesTheDateReader_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QDateTime>("utc");
        // CEST is +2 h, so 10:00 becomes 08:00 UTC. AEDT is +11 h, so 10:00 on the 12th becomes
        // 23:00 on the 11th. AKST is -9 h, which gives 19:00, and the lower-case "akst" is still
        // found. The -0500 offset gives 15:00, so the name in parentheses is not used.
        QTest::newRow("CEST, not EST")
            << "Tue, 12 Mar 2024 10:00:00 CEST" << QDateTime(QDate(2024, 3, 12), QTime(8, 0), Qt::UTC);
        QTest::newRow("AEDT, not EDT")
            << "Tue, 12 Mar 2024 10:00:00 AEDT" << QDateTime(QDate(2024, 3, 11), QTime(23, 0), Qt::UTC);
        QTest::newRow("AKST, not KST or AST")
            << "Tue, 12 Mar 2024 10:00:00 akst" << QDateTime(QDate(2024, 3, 12), QTime(19, 0), Qt::UTC);
        QTest::newRow("numeric wins") << "Tue, 12 Mar 2024 10:00:00 -0500 (CEST)"
                                      << QDateTime(QDate(2024, 3, 12), QTime(15, 0), Qt::UTC);
    }
    void installedTableServesTheDateReader() {
        QFETCH(QString, date);
        QFETCH(QDateTime, utc);
        MainState s;
        // The state is opened with the C locale and then given the installed table, which Date_fd
        // reads zone names from.
        s.Opening(QDateTime::currentDateTime(), QLocale::c());
        fetch::CreerTabDecHor(s, Ressources::Z_Tab_Dec_Hor());
        QCOMPARE(fetch::Date_fd(s, date).toUTC(), utc);
    }
};

QM_TEST_MAIN(TestDecalages)
#include "tst_decalages.moc"
