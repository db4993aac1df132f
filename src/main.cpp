#include "app/App.h"
#include "app/Startup.h"
#include "mainwin/WinMain.h"
#include "platform/SignalFenetre.h"
#include "platform/SignauxArret.h"
#include "platform/WindowStack.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmoat"));
    QApplication::setOrganizationDomain(QStringLiteral("quillmoat.net"));
    // Lets the desktop tie the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.quillmoat.Quillmoat"));
    qm::platform::WindowStack::install();
    // The end of the session or a shutdown quits as the user's quit does, saving the files.
    qm::platform::SignauxArret signaux;
    QObject::connect(&signaux, &qm::platform::SignauxArret::arret, [](int) { qm::ArretSysteme(); });

    std::unique_ptr<qm::App> app = qm::Demarrer();
    qm::platform::signalerFenetreMontree(&qm::WinMain::instance());
    const int code = QApplication::exec();
    qm::Terminer(app);
    return code;
}
