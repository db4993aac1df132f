/*
 * Qt Test cases for the store's preference helpers: number parsing, signature and place text,
 * paths relative to an applications folder, on-screen window checks, splitter clamping and panel
 * docking. Rows from each _data slot are fed to the slot of the same name via QFETCH, so Place
 * needs the metatype declaration below.
 */
#include "support/TestSupport.h"

#include "store/PrefsValues.h"
#include "store/WindowPlaces.h"

#include <QDir>
#include <QTemporaryDir>

using namespace qm;
using namespace qm::store;

// Declared before the tests' data tables use it.
Q_DECLARE_METATYPE(qm::Place)

class TestPrefsValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("plain") << "995" << qint64(995);
        QTest::newRow("negative") << "-5" << qint64(-5);
        // Fractions are cut toward zero, so 250.9 gives 250 and -2.7 gives -2.
        QTest::newRow("fraction toward zero") << "250.9" << qint64(250);
        QTest::newRow("negative fraction") << "-2.7" << qint64(-2);
        QTest::newRow("text after") << "12abc" << qint64(12);
        QTest::newRow("leading blank") << " 42" << qint64(42);
        QTest::newRow("exponent") << "1e3" << qint64(1000);
        // Only the leading number is read, so a bare "e" with no digits is ignored and 7 stays 7.
        QTest::newRow("e without digits") << "7e" << qint64(7);
        QTest::newRow("word") << "abc" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("sign only") << "-" << qint64(0);
        // An out-of-range value saturates at the qint64 maximum.
        QTest::newRow("huge") << "1e300" << std::numeric_limits<qint64>::max();
    }
    void numbers() {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(ValEntier(text), expected);
    }

    void signature() {
        // CRLF, CR and LF each become one tab; reading back gives LF, so a CR does not survive the
        // round trip.
        QCOMPARE(SignatureVersFichier("--\r\nA\rB\nC"), QStringLiteral("--\tA\tB\tC"));
        QCOMPARE(SignatureDeFichier("--\tA"), QStringLiteral("--\nA"));
        // A missing fourth field reads as 0.
        QCOMPARE(LirePlace("10,60,800"), (Place{10, 60, 800, 0}));
        QCOMPARE(TextePlace(Place{-1, 2, 3, 4}), QStringLiteral("-1,2,3,4"));
    }

    void mailAppPath() {
        QTemporaryDir dir;
        const QString apps = dir.path();
        const QString inside = apps + "/mail/client";
        // A path inside the applications folder is stored as ":" plus its relative part and
        // restored by the next call.
        QCOMPARE(FaireMailAppPath(inside, QString(), apps), QStringLiteral(":mail/client"));
        QCOMPARE(FaireMailAppPath(QString(), ":mail/client", apps), inside);
        QCOMPARE(FaireMailAppPath("/opt/other", QString(), apps), QStringLiteral("/opt/other"));
        QCOMPARE(FaireMailAppPath(QString(), "/opt/other", apps), QStringLiteral("/opt/other"));
        // The folder itself is stored as ":" and restored with a trailing slash.
        QCOMPARE(FaireMailAppPath(apps, QString(), apps), QStringLiteral(":"));
        QCOMPARE(FaireMailAppPath(QString(), ":", apps), apps + "/");
        // No applications folder: nothing converted, the mark dropped.
        const QString missing = apps + "/missing";
        QCOMPARE(FaireMailAppPath(missing + "/x", QString(), missing), missing + "/x");
        QCOMPARE(FaireMailAppPath(QString(), ":Mail.app", missing), QStringLiteral("Mail.app"));
        QCOMPARE(FaireMailAppPath(QString(), QString(), apps), QString());
    }

    void onScreen_data() {
        QTest::addColumn<Place>("saved");
        QTest::addColumn<Place>("expected");
        const QSize screen(1920, 1080);
        Q_UNUSED(screen);
        // 5+1915 and 30+1050 land exactly on 1920 and 1080, which still counts as fitting.
        QTest::newRow("fits") << Place{5, 30, 1915, 1050} << Place{5, 30, 1915, 1050};
        QTest::newRow("right edge beyond") << Place{2000, 100, 800, 600} << kPlaceWinMain;
        QTest::newRow("bottom beyond") << Place{0, 500, 800, 600} << kPlaceWinMain;
        // x plus this width exceeds the int range; the fallback result means the right edge did
        // not wrap to a negative number.
        QTest::newRow("huge sizes do not wrap") << Place{10, 40, 2147483647, 600} << kPlaceWinMain;
    }
    void onScreen() {
        QFETCH(Place, saved);
        QFETCH(Place, expected);
        QCOMPARE(OnScreenPlace(saved, kMinWinMain, QSize(1920, 1080), kPlaceWinMain), expected);
    }

    void splitterAndPanels() {
        QCOMPARE(SeparClamp(50, 600), 100);
        QCOMPARE(SeparClamp(900, 660), 500);
        QCOMPARE(SeparClamp(249, 600), 249);
        const QSize screen(1920, 1080);
        const Place main = kPlaceWinMain;
        // Not read: under the main window, pulled up into the screen.
        QCOMPARE(DockPanel(false, {}, main, QSize(292, 134), screen), QPoint(10, 686));
        // 580+500 is 1080, so a tall panel is moved up until its bottom meets the screen edge.
        QCOMPARE(DockPanel(false, {}, main, QSize(292, 500), screen), QPoint(10, 580));
        // Read: kept, but a top under 30 goes to 60 and a left under 0 to 0.
        QCOMPARE(DockPanel(true, {0, 0}, main, QSize(292, 134), screen), QPoint(0, 60));
        QCOMPARE(DockPanel(true, {300, 20}, main, QSize(292, 134), screen), QPoint(300, 60));
        // 1628+292 is 1920, so the panel is shifted left until its right edge meets the screen
        // edge.
        QCOMPARE(DockPanel(true, {1800, 100}, main, QSize(292, 134), screen), QPoint(1628, 100));
        QCOMPARE(CountWindowFallback(screen), (Place{1700, 60, 210, 160}));
    }
};

QM_TEST_MAIN(TestPrefsValues)
#include "tst_prefsvalues.moc"
