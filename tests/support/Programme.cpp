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
    // The automatic fetch of start-up (placeholder servers that do not exist: an automatic run asks
    // nothing) keeps the interface busy until it ends.
    QTRY_VERIFY_WITH_TIMEOUT(Fncts::DrapMenu && !w.State.BtnReleverMessOn && !w.ThreadRelMess.isRunning(),
                             30000);
    change(app, w);
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    QCOMPARE(QCoreApplication::exec(), 0);
    WinMain::release();
}

} // namespace qm::test
