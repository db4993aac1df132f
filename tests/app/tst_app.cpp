#include "app/App.h"
#include "mainwin/WinMain.h"
#include "support/TestSupport.h"
#include "util/fncts_state.h"

#include <QTimer>

using namespace qm;

class TestApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openingSetsTheEncodingsBeforeTheMainWindow() {
        App app;
        QVERIFY(Fncts::DefAppEncod.isEmpty());
        app.Event_Opening();
        QCOMPARE(Fncts::DefAppEncod, QByteArray("UTF-8"));
        QCOMPARE(app.DefMailEncod, QByteArray("UTF-16"));
        QCOMPARE(app.ShortVersion, QStringLiteral("3.2.3"));
        QCOMPARE(&App::instance(), &app);
    }

    void theMainWindowOpensAndItsCloseQuitsCleanly() {
        App app;
        app.Event_Opening();
        WinMain& w = WinMain::instance();
        QCOMPARE(&WinMain::instance(), &w);
        QVERIFY(w.isVisible());
        QCOMPARE(w.objectName(), QStringLiteral("WinMain"));
        QCOMPARE(app.Fnct_NbFenetrs(), 1);
        QCOMPARE(app.Fnct_FenetrNo(0), &w);
        QTimer::singleShot(0, &w, [&w] { w.close(); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(WinMain::exists()); // hidden or not, it lives until the program releases it
        WinMain::release();
        QVERIFY(!WinMain::exists());
    }
};

QM_TEST_MAIN(TestApp)
#include "tst_app.moc"
