/*
 * Tests MainState: its defaults on construction, and what Opening derives from a launch time and a
 * locale (month tables, sound extensions, date and time separators, offset from UTC, button
 * flags). It also tests the helpers HeureMoyenne, FirstNonDigit, CpteAreleverPour and
 * LignesAcharger, and the message list with its counters and sorting. Each data-driven test pairs
 * a _data slot, which adds rows, with a slot of the same name that fetches the columns and
 * compares. The sorting test sets the global Fncts::DrapMenu and sets it back to false at its end.
 */
#include "support/TestSupport.h"

#include "store/MainState.h"
#include "util/fncts_state.h"

#include <QSignalSpy>
#include <QTimeZone>

using namespace qm;

namespace {

// Appends one default account per entry, named acct0, acct1 and so on in order, with Include taken
// from the entry, so tests can refer to accounts by index and by name; an empty list adds none.
void addAccounts(Accounts& accounts, const QList<bool>& includes) {
    for (int i = 0; i < includes.size(); ++i) {
        AccountRecord a = DefaultAccount();
        a.UserCpte = QStringLiteral("acct%1").arg(i);
        a.Include = includes[i];
        accounts.append(a);
    }
}

} // namespace

// Lets QTimeZone be held in a QVariant, the form in which QTest data rows carry values.
Q_DECLARE_METATYPE(QTimeZone)

class TestMainState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QStringList(12) is twelve empty strings, so the month tables start at their full size but
    // blank until Opening fills them.
    void creation() {
        const MainState s;
        QCOMPARE(s.MoisTexte, QStringList(12));
        QCOMPARE(s.MoisNbreT, QStringList(12));
        QVERIFY(s.DecHorTexte.isEmpty());
        QVERIFY(s.DecHorNbre.isEmpty());
        QVERIFY(s.SonExt.isEmpty());
        QCOMPARE(s.Liste.rowCount(), 0);
        QCOMPARE(s.NbTousMess(), 0);
        QVERIFY(s.Comptes.empty());
        QCOMPARE(s.ShortDateSep, QString());
        QCOMPARE(s.ShortTimeSep, QString());
        QCOMPARE(s.OrdiGMTdec, 0.0);
        QVERIFY(!s.BtnReleverMessOn && !s.BtnSupprMessOn);
        QCOMPARE(s.LBmessSortCol, 1);
        QVERIFY(s.LBmessSortDirAsc);
    }

    void openingTables() {
        MainState s;
        // The buttons are turned on and MoisNbreT is made stale first, so the checks below prove
        // that Opening turns the buttons off and replaces the table rather than adding to it.
        s.BtnReleverMessOn = s.BtnSupprMessOn = true;
        s.MoisNbreT = QStringList{"stale"};

        s.Opening(QDateTime(QDate(2024, 3, 14), QTime(9, 5), QTimeZone::utc()), QLocale(QLocale::C));

        QCOMPARE(s.MoisTexte, (QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
                                           "Oct", "Nov", "Dec"}));
        QCOMPARE(s.MoisNbreT,
                 (QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"}));
        // QCOMPARE on lists compares element by element, so the order of the extensions is checked
        // as well.
        QCOMPARE(s.SonExt, (QStringList{".aif", ".aiff", ".sfil", ".wav", ".mp3", ".aac"}));
        QVERIFY(!s.BtnReleverMessOn);
        QVERIFY(!s.BtnSupprMessOn);
    }

    // Each row gives a locale and the separators Opening should pick up: the first non-digit mark
    // of the short date, and of the medium time after its first character; German "14.03.24" gives
    // ".".
    void openingSeparators_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("dateSep");
        QTest::addColumn<QString>("timeSep");
        QTest::newRow("German: dots and colon") << QLocale("de_DE") << "."
                                                << ":";
        QTest::newRow("US: slash and colon") << QLocale("en_US") << "/"
                                             << ":";
        QTest::newRow("Finnish: dot in the time too") << QLocale("fi_FI") << "."
                                                      << ".";
        QTest::newRow("Swedish: dash") << QLocale("sv_SE") << "-"
                                       << ":";
        // The C short date spells the month, as in "14 Mar 2024", so the first mark after the day
        // is the blank.
        QTest::newRow("C: month name after a blank") << QLocale(QLocale::C) << " "
                                                     << ":";
        // Locale digits are digits too: the separator is the first mark after them.
        QTest::newRow("Egyptian Arabic: native digits skipped")
            << QLocale("ar_EG") << QStringLiteral("\u200F") << ":";
        // The time is scanned from its second character on: a leading mark before the hour is never taken.
        QTest::newRow("Korean: the day-half word's first letter skipped")
            << QLocale("ko_KR") << "." << QStringLiteral("\uC804");
        QTest::newRow("Traditional Chinese: the mark before the hour skipped") << QLocale("zh_TW") << "/"
                                                                               << ":";
    }
    void openingSeparators() {
        QFETCH(QLocale, locale);
        QFETCH(QString, dateSep);
        QFETCH(QString, timeSep);
        MainState s;
        // The launch time has seconds, so the medium time it is read from holds more than one time
        // mark.
        s.Opening(QDateTime(QDate(2024, 3, 14), QTime(9, 5, 7)), locale);
        QCOMPARE(s.ShortDateSep, dateSep);
        QCOMPARE(s.ShortTimeSep, timeSep);
    }

    // The time as the separators are read from it: with its seconds, without the time zone.
    void mediumTime_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("French") << QLocale("fr_FR") << "09:05:07";
        QTest::newRow("US") << QLocale("en_US") << "9:05:07 AM";
        QTest::newRow("Finnish") << QLocale("fi_FI") << "9.05.07";
        QTest::newRow("Simplified Chinese: zone in front") << QLocale("zh_CN") << "09:05:07";
        QTest::newRow("Albanian: zone after a comma") << QLocale("sq_AL") << "9:05:07 E PARADITES";
        QTest::newRow("Bulgarian: quoted text kept") << QLocale("bg_BG") << QStringLiteral("9:05:07 \u0447.");
    }
    void mediumTime() {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        // HeureMoyenne is static and is called without a MainState.
        QCOMPARE(MainState::HeureMoyenne(QTime(9, 5, 7), locale), expected);
    }

    // Digits of any script are skipped; when no other character is found, including on empty text,
    // the given fallback comes back.
    void firstNonDigit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("digits only: fallback") << "20240314"
                                               << "#";
        QTest::newRow("empty: fallback") << ""
                                         << "#";
        QTest::newRow("native digits only: fallback") << QStringLiteral("\u0661\u0664") << "#";
        QTest::newRow("first of several") << "14.03/24"
                                          << ".";
        // FirstNonDigit itself starts at the first character, so a leading letter is returned.
        QTest::newRow("leading non-digit") << "AM 9:05"
                                           << "A";
    }
    void firstNonDigit() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(MainState::FirstNonDigit(text, QStringLiteral("#")), expected);
    }

    // OrdiGMTdec is the launch time's offset from UTC in seconds; the New York rows show daylight
    // saving: -18000 is five hours west in January, -14400 is four in July.
    void openingOffset_data() {
        QTest::addColumn<QDateTime>("launch");
        QTest::addColumn<double>("offset");
        QTest::newRow("UTC") << QDateTime(QDate(2024, 1, 10), QTime(12, 0), QTimeZone::utc()) << 0.0;
        QTest::newRow("one hour east")
            << QDateTime(QDate(2024, 1, 10), QTime(12, 0), QTimeZone(3600)) << 3600.0;
        QTest::newRow("half-hour zone east")
            << QDateTime(QDate(2024, 1, 10), QTime(12, 0), QTimeZone(19800)) << 19800.0;
        QTest::newRow("New York, winter")
            << QDateTime(QDate(2024, 1, 10), QTime(12, 0), QTimeZone("America/New_York")) << -18000.0;
        QTest::newRow("New York, summer")
            << QDateTime(QDate(2024, 7, 10), QTime(12, 0), QTimeZone("America/New_York")) << -14400.0;
    }
    void openingOffset() {
        QFETCH(QDateTime, launch);
        QFETCH(double, offset);
        // Checks that the row built a valid date-time before its offset is compared.
        QVERIFY(launch.isValid());
        MainState s;
        s.Opening(launch, QLocale(QLocale::C));
        QCOMPARE(s.OrdiGMTdec, offset);
    }

    // Code -1 gives -3 when any account is included and -2 otherwise; 0 always gives -3; 1 gives
    // -2; codes from 3 up give the account index code - 3, whatever its Include flag.
    void cpteAreleverPour_data() {
        QTest::addColumn<QList<bool>>("includes");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("expected");
        QTest::newRow("-1, none included: every account") << QList<bool>{false, false} << -1 << -2;
        QTest::newRow("-1, last one included") << QList<bool>{false, true} << -1 << -3;
        QTest::newRow("-1, all included") << QList<bool>{true, true} << -1 << -3;
        QTest::newRow("-1, no accounts") << QList<bool>{} << -1 << -2;
        QTest::newRow("0, none included: still the included ones") << QList<bool>{false} << 0 << -3;
        QTest::newRow("1: every account") << QList<bool>{true} << 1 << -2;
        QTest::newRow("3: first account") << QList<bool>{false, false} << 3 << 0;
        QTest::newRow("4: second account") << QList<bool>{true, false} << 4 << 1;
    }
    void cpteAreleverPour() {
        QFETCH(QList<bool>, includes);
        QFETCH(int, code);
        QFETCH(int, expected);
        MainState s;
        addAccounts(s.Comptes, includes);
        QCOMPARE(s.CpteAreleverPour(code), expected);
    }

    // The field's leading integer is read after blanks and the rest is ignored; anything under 20,
    // unreadable or negative becomes 20, and anything over 999999 is held at 999999; for example
    // "19" gives 20, "75.9" gives 75, "1000000" gives 999999.
    void lignesAcharger_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        QTest::newRow("5 raised") << "5" << 20;
        QTest::newRow("200 kept") << "200" << 200;
        QTest::newRow("empty") << "" << 20;
        QTest::newRow("letters") << "abc" << 20;
        QTest::newRow("19 raised") << "19" << 20;
        QTest::newRow("20 kept") << "20" << 20;
        QTest::newRow("21 kept") << "21" << 21;
        QTest::newRow("leading blanks") << "  50" << 50;
        QTest::newRow("number then text") << "50 lines" << 50;
        QTest::newRow("decimal part dropped") << "75.9" << 75;
        QTest::newRow("negative") << "-300" << 20;
        QTest::newRow("text then number") << "x300" << 20;
        // Counts past 16 bits are taken as typed, up to the field's six digits.
        QTest::newRow("40000 kept") << "40000" << 40000;
        QTest::newRow("70000 kept") << "70000" << 70000;
        QTest::newRow("999999 kept") << "999999" << 999999;
        // Too large for the field: held at its top, never wrapped to a small or negative count.
        QTest::newRow("huge") << "99999999999999999999999" << 999999;
        QTest::newRow("just over the field") << "1000000" << 999999;
    }
    void lignesAcharger() {
        QFETCH(QString, field);
        QFETCH(int, expected);
        // A const MainState is enough, since LignesAcharger is called through a const object.
        const MainState s;
        QCOMPARE(s.LignesAcharger(field), expected);
    }

    // The list shows its accounts by identity and its dates in the short form with the time; the counters
    // come from the records.
    void listOfTheState() {
        MainState s;
        // Opening runs first so the list's date cell and Date_ft work from the same opened state.
        s.Opening(QDateTime(QDate(2024, 3, 14), QTime(9, 5)), QLocale(QLocale::C));
        addAccounts(s.Comptes, {true, true});
        MessageRecord r;
        // The record points at the second account by its Id, so the account cell reading "acct1"
        // shows the lookup goes by identity.
        r.CompteId = s.Comptes[1].Id;
        r.EmailDate = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
        r.Decision = Verdict::Spam;
        s.Liste.append(r);
        QCOMPARE(s.Liste.cell(0, ColCpte), QStringLiteral("acct1"));
        // The expected text comes from Date_ft itself, so the check holds whatever the short form
        // looks like.
        QCOMPARE(s.Liste.cell(0, ColDate), s.Date_ft(r.EmailDate, MainState::FormeDate::CourteHeure));
        QCOMPARE(s.NbTousMess(), 1);
        QCOMPARE(s.NbSpam(), 1);
        // A Spam verdict counts only toward the spam counter.
        QCOMPARE(s.NbInconnu() + s.NbConnu(), 0);
        s.TrierListe(ColDate, false);
        QCOMPARE(s.ListSortCol, int(ColDate));
        QVERIFY(!s.ListSortAsc);
        s.TrierListe(kMessageColumns, true); // no such column: the kept sort stays
        QCOMPARE(s.ListSortCol, int(ColDate));
    }

    // The list sorts by its column only while the interface is idle; a sort asked while busy puts the
    // rows in fetch order and the asked sort is kept for the next one.
    void sortFollowsTheIdleFlag() {
        // Records are appended in the order b, c, a, which is the fetch order the list falls back
        // to.
        MainState s;
        for (const char* subject : {"b", "c", "a"}) {
            MessageRecord r;
            r.Objet = QString::fromLatin1(subject);
            s.Liste.append(r);
        }
        const auto subjects = [&s] {
            QString out;
            for (int r = 0; r < s.Liste.rowCount(); ++r)
                out += s.Liste.record(r)->Objet;
            return out;
        };
        // With DrapMenu set, the sort is applied: descending by subject gives "cba".
        Fncts::DrapMenu = true;
        s.TrierListe(ColObjet, false);
        QCOMPARE(subjects(), QStringLiteral("cba"));

        // With DrapMenu clear, the rows go back to fetch order, yet the asked column and direction
        // are still stored.
        Fncts::DrapMenu = false;
        s.TrierListe(ColObjet, true);
        QCOMPARE(subjects(), QStringLiteral("bca"));
        QCOMPARE(s.ListSortCol, int(ColObjet));
        QVERIFY(s.ListSortAsc);

        Fncts::DrapMenu = true;
        // RetrierListe applies the stored ascending sort by subject once DrapMenu is set again,
        // giving "abc".
        s.RetrierListe();
        QCOMPARE(subjects(), QStringLiteral("abc"));
        // Resets the global so it does not stay set after this test.
        Fncts::DrapMenu = false;
    }
};

// The moc output included after this line is needed because the Q_OBJECT test class is declared in
// this .cpp file.
QM_TEST_MAIN(TestMainState)
#include "tst_mainstate.moc"
