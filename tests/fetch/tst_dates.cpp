/*
 * Tests for reading a mail date header into a local date and time. Each case builds a MainState
 * through Opening and a small table of zone names, calls Date_fd, and checks the instant, the
 * local clock, or the fallback DateRepli returned for unreadable text. FuseauOrdi switches the
 * process time zone through TZ for the cases whose local clock depends on it, and it is declared
 * before the MainState so that Opening already runs under that zone. Most instants are compared in
 * UTC, so those cases hold on any computer; only the zone-bound cases fix the zone.
 */
#include "support/TestSupport.h"

#include "fetch/DatesMessages.h"
#include "fetch/TabDecHor.h"
#include "store/MainState.h"

#include <ctime>

using namespace qm;

namespace {

// The computer's time zone for one test; the previous one comes back at the end.
class FuseauOrdi {
public:
    // Both whether TZ was set and its value are kept, because an unset TZ and an empty one are
    // different environments; tzset makes the C library reread TZ at once.
    explicit FuseauOrdi(const char* tz) : m_avait(qEnvironmentVariableIsSet("TZ")), m_avant(qgetenv("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    // Puts back the earlier TZ, or removes it when there was none, then calls tzset again so later
    // tests run under the zone that was in force before.
    ~FuseauOrdi() {
        if (m_avait)
            qputenv("TZ", m_avant);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Whether TZ existed when the constructor ran; this decides between restoring and unsetting.
    bool m_avait;
    QByteArray m_avant;
};

// A small table in the installed order: longer names that hold shorter ones first.
const char* const kTable = "CEST\t2\nWEST\t1\nEST\t-5\nCET\t1\nGMT\t0\nIST\t5,5\n";

// Gives a MainState opened now in the C locale, then builds the zone table from kTable. A state
// opened without that second call knows no names, as emptyTableReadsNamesAsUtc shows.
void ouvrir(MainState& s) {
    s.Opening(QDateTime::currentDateTime(), QLocale::c());
    fetch::CreerTabDecHor(s, QString::fromLatin1(kTable));
}

// An instant in UTC; seconds default to zero for headers that give none.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

class TestDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The instant each header gives, compared in UTC so the computer's zone plays no part.
    void readsTheInstant_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QDateTime>("attendu");
        QTest::newRow("full, east offset")
            << "Tue, 12 Mar 2024 10:11:12 +0100" << utc(2024, 3, 12, 9, 11, 12);
        QTest::newRow("west offset") << "12 Mar 2024 10:11:12 -0500" << utc(2024, 3, 12, 15, 11, 12);
        // +0530 is taken as five and a half hours: 10:11:12 less 5:30 gives 04:41:12 UTC.
        QTest::newRow("offset with minutes") << "12 Mar 2024 10:11:12 +0530" << utc(2024, 3, 12, 4, 41, 12);
        QTest::newRow("-0000 is UTC") << "12 Mar 2024 10:11:12 -0000" << utc(2024, 3, 12, 10, 11, 12);
        QTest::newRow("sign wins over the comment")
            << "12 Mar 2024 10:11:12 -0500 (CEST)" << utc(2024, 3, 12, 15, 11, 12);
        // The colon form gives the same instant as +0100 in the first row.
        QTest::newRow("offset with a colon") << "12 Mar 2024 10:11:12 +01:00" << utc(2024, 3, 12, 9, 11, 12);
        QTest::newRow("offset glued to the time")
            << "12 Mar 2024 10:11:12+0100" << utc(2024, 3, 12, 9, 11, 12);

        // Times without seconds were read as the fallback date.
        QTest::newRow("no seconds") << "12 Mar 2024 10:11 +0100" << utc(2024, 3, 12, 9, 11);
        QTest::newRow("no seconds, named zone") << "Tue, 12 Mar 2024 10:11 EST" << utc(2024, 3, 12, 15, 11);
        QTest::newRow("no seconds, no zone") << "12 Mar 2024 10:11" << utc(2024, 3, 12, 10, 11);

        // Two-digit years: 00-49 in this century, 50-99 in the last (99 was read as 2099).
        QTest::newRow("year 24") << "Tue, 5 Mar 24 10:11:12 GMT" << utc(2024, 3, 5, 10, 11, 12);
        QTest::newRow("year 49") << "5 Mar 49 10:11:12 +0000" << utc(2049, 3, 5, 10, 11, 12);
        // Year 50 falls in the last century: 1950, not 2050.
        QTest::newRow("year 50") << "5 Mar 50 10:11:12 +0000" << utc(1950, 3, 5, 10, 11, 12);
        QTest::newRow("year 99") << "5 Mar 99 10:11:12 +0000" << utc(1999, 3, 5, 10, 11, 12);
        QTest::newRow("year 00") << "5 Mar 00 10:11:12 +0000" << utc(2000, 3, 5, 10, 11, 12);
        // A three-digit year is counted from 1900: 124 gives 2024.
        QTest::newRow("three-digit year") << "5 Mar 124 10:11:12 +0000" << utc(2024, 3, 5, 10, 11, 12);

        // Named zones, first whole-word entry of the table; unknown names are UTC.
        QTest::newRow("GMT") << "12 Mar 2024 10:11:12 GMT" << utc(2024, 3, 12, 10, 11, 12);
        QTest::newRow("EST") << "12 Mar 2024 10:11:12 EST" << utc(2024, 3, 12, 15, 11, 12);
        // The table lists CEST before EST, and a name only matches as a whole word, so CEST gives
        // +2: 10:11 less two hours is 08:11 UTC.
        QTest::newRow("CEST, not EST inside it")
            << "12 Jul 2024 10:11:12 CEST" << utc(2024, 7, 12, 8, 11, 12);
        QTest::newRow("lower case name") << "12 Jul 2024 10:11:12 west" << utc(2024, 7, 12, 9, 11, 12);
        QTest::newRow("name in a comment") << "12 Mar 2024 10:11:12 (EST)" << utc(2024, 3, 12, 15, 11, 12);
        // The IST row holds 5,5, read as five and a half hours, which gives the same instant as
        // +0530 above.
        QTest::newRow("half-hour zone from the table")
            << "12 Mar 2024 10:11:12 IST" << utc(2024, 3, 12, 4, 41, 12);
        QTest::newRow("unknown name") << "12 Mar 2024 10:11:12 XYZ" << utc(2024, 3, 12, 10, 11, 12);
        QTest::newRow("name inside a longer word")
            << "12 Mar 2024 10:11:12 ESTONIA" << utc(2024, 3, 12, 10, 11, 12);
        QTest::newRow("no zone") << "12 Mar 2024 10:11:12" << utc(2024, 3, 12, 10, 11, 12);

        // Obsolete and loose forms.
        QTest::newRow("no day name") << "12 Mar 2024 10:11:12 +0000" << utc(2024, 3, 12, 10, 11, 12);
        QTest::newRow("day name without comma")
            << "Tue 12 Mar 2024 10:11:12 +0000" << utc(2024, 3, 12, 10, 11, 12);
        QTest::newRow("blanks everywhere")
            << "  Tue ,  12  Mar  2024  10 : 11 : 12  +0000 " << utc(2024, 3, 12, 10, 11, 12);
        QTest::newRow("one-digit day and hour") << "5 Mar 2024 9:01:02 +0000" << utc(2024, 3, 5, 9, 1, 2);
        QTest::newRow("lower-case month") << "12 mar 2024 10:11:12 +0000" << utc(2024, 3, 12, 10, 11, 12);
        QTest::newRow("full names") << "Tuesday, 12 March 2024 10:11:12 +0000"
                                    << utc(2024, 3, 12, 10, 11, 12);
        QTest::newRow("dashes") << "12-Mar-2024 10:11:12 +0000" << utc(2024, 3, 12, 10, 11, 12);
        QTest::newRow("asctime order") << "Tue Mar 12 10:11:12 2024" << utc(2024, 3, 12, 10, 11, 12);
        QTest::newRow("fraction of a second")
            << "12 Mar 2024 10:11:12.345 +0000" << utc(2024, 3, 12, 10, 11, 12);
        // Second 60 is read as 59, so the date stays on 31 December.
        QTest::newRow("leap second") << "31 Dec 2016 23:59:60 +0000" << utc(2016, 12, 31, 23, 59, 59);
        // -0100 adds an hour: 23:30 on 1 March becomes 00:30 on 2 March UTC.
        QTest::newRow("crosses a day") << "1 Mar 2024 23:30:00 -0100" << utc(2024, 3, 2, 0, 30);
        QTest::newRow("impossible offset read as UTC")
            << "12 Mar 2024 10:11:12 +9999" << utc(2024, 3, 12, 10, 11, 12);
        // A stranger's value of megabytes is read from its start: the date and its zone come first.
        QTest::newRow("a named zone, then megabytes of comment")
            << "12 Mar 2024 10:11:12 EST (" + QString(3 * 1024 * 1024, QLatin1Char('x')) + ")"
            << utc(2024, 3, 12, 15, 11, 12);
        QTest::newRow("a date, then megabytes of words")
            << "12 Mar 2024 10:11:12 +0100" + QStringLiteral(" lorem").repeated(500000)
            << utc(2024, 3, 12, 9, 11, 12);
    }
    void readsTheInstant() {
        QFETCH(QString, texte);
        QFETCH(QDateTime, attendu);
        MainState s;
        ouvrir(s);
        const QDateTime d = fetch::Date_fd(s, texte);
        QVERIFY(d.isValid());
        // Every readable header yields a local-time value, whatever zone it was written in.
        QCOMPARE(d.timeSpec(), Qt::LocalTime);
        QCOMPARE(d.toUTC(), attendu);
    }

    void garbageGivesTheFallback_data() {
        QTest::addColumn<QString>("texte");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("words") << "not a date at all";
        QTest::newRow("punctuation") << ", , : ( ) + -";
        QTest::newRow("no month") << "12 Foo 2024 10:11:12 +0000";
        QTest::newRow("no time") << "Tue, 12 Mar 2024";
        QTest::newRow("no year") << "12 Mar 10:11:12 +0000";
        QTest::newRow("no day") << "Mar 2024 10:11:12 +0000";
        QTest::newRow("day 32") << "32 Mar 2024 10:11:12 +0000";
        // 2024 is a leap year, so 29 February exists but the 30th does not: the day is checked
        // against its month.
        QTest::newRow("30 February") << "30 Feb 2024 10:11:12 +0000";
        QTest::newRow("hour 25") << "12 Mar 2024 25:11:12 +0000";
        QTest::newRow("minute 61") << "12 Mar 2024 10:61:12 +0000";
        QTest::newRow("five-digit year") << "12 Mar 12345 10:11:12 +0000";
        QTest::newRow("one-digit year") << "12 Mar 5 10:11:12 +0000";
        QTest::newRow("year 0") << "12 Mar 0000 10:11:12 +0000";
        QTest::newRow("numeric date") << "2024-03-12 10:11:12";
        QTest::newRow("control characters") << QString(QChar(0)) + QChar(1) + QChar(0xff) + QChar(0xffff);
        // The date starts exactly at index kDateLue, so it lies past what Date_fd reads and only
        // blanks are seen.
        QTest::newRow("the date past the first thousand characters")
            << QString(fetch::kDateLue, QLatin1Char(' ')) + "12 Mar 2024 10:11:12 +0000";
    }
    void garbageGivesTheFallback() {
        QFETCH(QString, texte);
        MainState s;
        ouvrir(s);
        // Unreadable text must give exactly DateRepli, not merely an invalid value.
        QCOMPARE(fetch::Date_fd(s, texte), fetch::DateRepli());
    }

    void fallbackIsNoonFirstJanuary1600LocalTime() {
        const QDateTime d = fetch::DateRepli();
        QCOMPARE(d.date(), QDate(1600, 1, 1));
        QCOMPARE(d.time(), QTime(12, 0));
        QCOMPARE(d.timeSpec(), Qt::LocalTime);
        MainState s;
        ouvrir(s);
        // 1 Jan 1970 00:00 +1400 is 31 Dec 1969 10:00 UTC, and the fallback still sorts before
        // even this early instant.
        QVERIFY(d < fetch::Date_fd(s, QStringLiteral("1 Jan 1970 00:00:00 +1400")));
    }

    // The local clock of a date is that of the computer's zone at that date, not the offset it has
    // today: a winter and a summer date read in one run each get their own offset.
    void convertsThroughTheRealTimeZone_data() {
        QTest::addColumn<QByteArray>("fuseau");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<int>("decalage");
        // Local clock values. They are compared field by field with the date read, and decalage is
        // the expected offset from UTC in seconds.
        const auto loc = [](int y, int mo, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
        };
        QTest::newRow("Paris winter, from UTC")
            << QByteArray("Europe/Paris") << "Tue, 12 Mar 2024 10:11:12 +0000" << loc(2024, 3, 12, 11, 11, 12)
            << 3600;
        QTest::newRow("Paris summer, from UTC")
            << QByteArray("Europe/Paris") << "Fri, 12 Jul 2024 10:11:12 +0000" << loc(2024, 7, 12, 12, 11, 12)
            << 7200;
        QTest::newRow("Paris winter, same offset")
            << QByteArray("Europe/Paris") << "12 Mar 2024 10:11:12 +0100" << loc(2024, 3, 12, 10, 11, 12)
            << 3600;
        // 10:11 EST is 15:11 UTC, and July in Paris adds two hours: 17:11 local.
        QTest::newRow("Paris summer, named zone")
            << QByteArray("Europe/Paris") << "12 Jul 2024 10:11 EST" << loc(2024, 7, 12, 17, 11, 0) << 7200;
        // Summer time begins at 01:00 UTC that night, so 01:30 UTC already has the two-hour offset
        // and reads 03:30.
        QTest::newRow("Paris, the night of the change")
            << QByteArray("Europe/Paris") << "Sun, 31 Mar 2024 01:30:00 +0000" << loc(2024, 3, 31, 3, 30, 0)
            << 7200;
        QTest::newRow("New York winter") << QByteArray("America/New_York") << "12 Jan 2024 12:00:00 +0000"
                                         << loc(2024, 1, 12, 7, 0, 0) << -18000;
        QTest::newRow("New York summer") << QByteArray("America/New_York") << "12 Jul 2024 12:00:00 +0000"
                                         << loc(2024, 7, 12, 8, 0, 0) << -14400;
        QTest::newRow("UTC computer")
            << QByteArray("UTC") << "12 Jul 2024 12:00:00 +0200" << loc(2024, 7, 12, 10, 0, 0) << 0;
    }
    void convertsThroughTheRealTimeZone() {
        QFETCH(QByteArray, fuseau);
        QFETCH(QString, texte);
        QFETCH(QDateTime, local);
        QFETCH(int, decalage);
        // Set before the MainState so that Opening and Date_fd both run under this zone; it is
        // restored when the test returns.
        const FuseauOrdi tz(fuseau.constData());
        MainState s;
        ouvrir(s);
        const QDateTime d = fetch::Date_fd(s, texte);
        QCOMPARE(d.date(), local.date());
        QCOMPARE(d.time(), local.time());
        // Date, time and offset are checked apart, because QDateTime equality would accept any two
        // values naming the same instant.
        QCOMPARE(d.offsetFromUtc(), decalage);
    }

    // Without a table every name is read as UTC, and the offset taken at the opening plays no part.
    void emptyTableReadsNamesAsUtc() {
        const FuseauOrdi tz("Europe/Paris");
        MainState s;
        // Opened in January, the Paris offset taken at opening is one hour.
        s.Opening(QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::LocalTime), QLocale::c());
        QCOMPARE(s.OrdiGMTdec, 3600.0);
        const QDateTime d = fetch::Date_fd(s, QStringLiteral("12 Jul 2024 10:00:00 EST"));
        // EST has no row here, so 10:00 is taken as UTC.
        QCOMPARE(d.toUTC(), utc(2024, 7, 12, 10, 0));
        // In July Paris is two hours ahead, so the local clock reads 12:00, not the 11:00 that the
        // opening's one-hour offset would give.
        QCOMPARE(d.time(), QTime(12, 0));
    }
};

QM_TEST_MAIN(TestDates)
#include "tst_dates.moc"
