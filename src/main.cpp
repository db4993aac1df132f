#include "app/App.h"
#include "app/Startup.h"
#include "mainwin/WinMain.h"
#include "platform/SignalFenetre.h"
#include "platform/SignauxArret.h"
#include "platform/WindowStack.h"

#include <QApplication>

int main(int argc, char** argv) {
    qm::platform::IgnorerDepassementTaille();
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
    // A quit decided during the opening (a session's end under a start-up box) ended only the box's own
    // loop: the main loop must not start after it.
    const int code = app->DrapOkQuit ? 0 : QApplication::exec();
    qm::Terminer(app);
    return code;
}
