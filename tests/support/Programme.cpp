#include "support/Programme.h"

#include "app/App.h"
#include "mainwin/WinMain.h"
#include "support/TestSupport.h"
#include "util/fncts_state.h"

#include <QTimer>

namespace qm::test {

void runProgramOnce(const std::function<void(App&, WinMain&)>& change) {
    Fncts::InitModule();
    App app;
    app.Event_Opening();
    WinMain& w = WinMain::instance();
    QVERIFY(waitForStartupEnd());
    QVERIFY(w.isVisible());
    // The automatic fetch of start-up keeps the interface busy until run control ends it; without a run
    // actually going, the interface is made idle as that end would.
    if (!QTest::qWaitFor([] { return Fncts::DrapMenu; }, 1000) && !w.State.BtnReleverMessOn)
        Fncts::DrapMenu = true;
    change(app, w);
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    QCOMPARE(QCoreApplication::exec(), 0);
    WinMain::release();
}

} // namespace qm::test
