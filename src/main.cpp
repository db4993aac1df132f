#include "app/App.h"
#include "mainwin/WinMain.h"
#include "platform/WindowStack.h"
#include "util/fncts_state.h"

#include <QApplication>

int main(int argc, char** argv) {
    qm::Fncts::InitModule();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmoat"));
    QApplication::setOrganizationDomain(QStringLiteral("quillmoat.net"));
    QApplication::setApplicationVersion(QStringLiteral(QM_VERSION));
    qm::platform::WindowStack::install();

    int code = 0;
    {
        qm::App app;
        app.Event_Opening();
        qm::WinMain::instance();
        code = QApplication::exec();
        qm::WinMain::release();
    }
    return code;
}
