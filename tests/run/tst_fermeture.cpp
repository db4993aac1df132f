// The decisions of the program's start and end taken without a window: the close table, the bounds text,
// the screen check and the once-a-day update check.
#include "run/Fermeture.h"
#include "support/TestSupport.h"

using namespace qm;
using namespace qm::run;

// Registering both types lets QTest::addColumn and QFETCH carry them as cells of the decision
// table.
Q_DECLARE_METATYPE(qm::run::Fermeture)
Q_DECLARE_METATYPE(qm::run::EtatFermeture)

class TestFermeture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decision_data() {
        QTest::addColumn<EtatFermeture>("etat");
        QTest::addColumn<Fermeture>("attendu");
        // e builds an EtatFermeture from its fields in this order: okQuit, appQuit, hideOpt,
        // fromTimer, ainit, idle, so each row below reads left to right in that order.
        const auto e = [](bool okQuit, bool appQuit, bool hideOpt, bool fromTimer, bool ainit, bool idle) {
            return EtatFermeture{okQuit, appQuit, hideOpt, fromTimer, ainit, idle};
        };
        // okQuit comes first. With appQuit also set, the answer is Fermer even though start-up is
        // not completed and the program is busy. Without appQuit (the next row), it is
        // ErreurEtFermer.
        QTest::newRow("final quit") << e(true, true, true, false, false, false) << Fermeture::Fermer;
        QTest::newRow("close after the save")
            << e(true, false, true, false, true, true) << Fermeture::ErreurEtFermer;
        QTest::newRow("application quit") << e(false, true, true, false, true, true) << Fermeture::ArmerQuit;
        QTest::newRow("hide option") << e(false, false, true, false, true, true) << Fermeture::Cacher;
        QTest::newRow("hide option during a run")
            << e(false, false, true, false, true, false) << Fermeture::Cacher;
        // Coming from the quit timer cancels the hide option. The answer then follows idle alone,
        // as in the two rows without the option: idle saves and quits, busy beeps.
        QTest::newRow("hide option, from the quit timer")
            << e(false, false, true, true, true, true) << Fermeture::SauverEtQuitter;
        QTest::newRow("hide option, from the quit timer, busy")
            << e(false, false, true, true, true, false) << Fermeture::Bip;
        // A launch-password prompt or a failed step: start-up not completed, the close always quits.
        QTest::newRow("hide option before start-up completed")
            << e(false, false, true, false, false, true) << Fermeture::SauverEtQuitter;
        // Once start-up is completed and neither quit flag nor the hide option is set, a busy
        // program only beeps instead of closing.
        QTest::newRow("busy") << e(false, false, false, false, true, false) << Fermeture::Bip;
        QTest::newRow("idle") << e(false, false, false, false, true, true) << Fermeture::SauverEtQuitter;
    }
    void decision() {
        QFETCH(EtatFermeture, etat);
        QFETCH(Fermeture, attendu);
        QCOMPARE(DeciderFermeture(etat), attendu);
    }

    void bounds() {
        // The text is x, y, width and height joined by commas, with a negative coordinate kept
        // signed. A default QRect, whose width and height are 0, gives an empty string.
        QCOMPARE(TexteBornes(QRect(812, 40, 292, 134)), QStringLiteral("812,40,292,134"));
        QCOMPARE(TexteBornes(QRect(-5, 0, 10, 7)), QStringLiteral("-5,0,10,7"));
        QCOMPARE(TexteBornes(QRect()), QString());
    }

    void screenCheck_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("tooSmall");
        // With the size passed as 500 x 300, the boundary lies at 560 x 360: each dimension needs
        // 60 pixels more, and one pixel short in either one is reported as too small.
        QTest::newRow("exactly enough") << QSize(560, 360) << false;
        QTest::newRow("one pixel too narrow") << QSize(559, 360) << true;
        QTest::newRow("one pixel too low") << QSize(560, 359) << true;
        QTest::newRow("large") << QSize(1920, 1080) << false;
    }
    void screenCheck() {
        QFETCH(QSize, screen);
        QFETCH(bool, tooSmall);
        QCOMPARE(EcranTropPetit(screen, QSize(500, 300)), tooSmall);
    }

    void updateOncePerDay_data() {
        QTest::addColumn<bool>("autoCheck");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("previous");
        QTest::addColumn<bool>("check");
        // The time 00:01 UTC lets a step back of 120 seconds land at 23:59 on the previous day,
        // while 20 hours forward stays on the same calendar day.
        const QDateTime morning(QDate(2026, 3, 10), QTime(0, 1), Qt::UTC);
        // The check depends on the calendar day changing, not on time elapsed: 20 hours on one day
        // gives false, and two minutes across midnight gives true.
        QTest::newRow("same day, hours apart") << true << morning.addSecs(20 * 3600) << morning << false;
        QTest::newRow("next day, a minute apart") << true << morning << morning.addSecs(-120) << true;
        // A previous start later than now, the option off, or an invalid previous QDateTime each
        // gives no check.
        QTest::newRow("clock set back") << true << morning << morning.addDays(2) << false;
        QTest::newRow("option off") << false << morning.addDays(5) << morning << false;
        QTest::newRow("no previous start") << true << morning << QDateTime() << false;
    }
    void updateOncePerDay() {
        QFETCH(bool, autoCheck);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, previous);
        QFETCH(bool, check);
        QCOMPARE(VerifMaJDuJour(autoCheck, now, previous), check);
    }
};

QM_TEST_MAIN(TestFermeture)
#include "tst_fermeture.moc"
