#include "app/App.h"
#include "app/Startup.h"
#include "platform/WindowStack.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmoat"));
    QApplication::setOrganizationDomain(QStringLiteral("quillmoat.net"));
    qm::platform::WindowStack::install();

    std::unique_ptr<qm::App> app = qm::Demarrer();
    const int code = QApplication::exec();
    qm::Terminer(app);
    return code;
}
