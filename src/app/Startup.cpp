#include "app/Startup.h"

#include "app/App.h"
#include "app/InstalledResources.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/Fond.h"
#include "platform/LocalizedStrings.h"
#include "status/WinCpteMess.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QApplication>
#include <utility>

namespace qm {
namespace Demarrage {
namespace {
Observateur g_observateur;
}

void SetObservateur(Observateur observateur) {
    g_observateur = std::move(observateur);
}

void Etape(const QString& etape) {
    if (g_observateur) g_observateur(etape);
}

void TraductionQt() {
    // Where Qt lacks the texts' language, French, as the texts fall back to their French defaults.
    platform::installQtTranslation({Localisation::Langue(), QStringLiteral("fr")});
}
} // namespace Demarrage

namespace {
// The session ended before the main window was made: it quits as soon as it is.
bool g_arretAvantFenetre = false;
} // namespace

std::unique_ptr<App> Demarrer() {
    g_arretAvantFenetre = false;
    Fncts::InitModule();
    Demarrage::Etape(QStringLiteral("InitModule"));
    Demarrage::TraductionQt();
    Demarrage::Etape(QStringLiteral("TraductionQt"));
    FileTypes::pAllFileTypes();
    Demarrage::Etape(QStringLiteral("FileTypes"));
    // The main window's quit timer alone ends the program; a hidden main window is no reason to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    auto app = std::make_unique<App>();
    app->InstallerVersionEtMenus();
    Demarrage::Etape(QStringLiteral("App"));
    app->AjouterMenuHandlers();
    Demarrage::Etape(QStringLiteral("MenuHandlers"));
    app->Event_Opening();
    WinMain::instance();
    Demarrage::Etape(QStringLiteral("WinMain"));
    if (std::exchange(g_arretAvantFenetre, false)) WinMain::instance().ArretSysteme();
    return app;
}

void ArretSysteme() {
    // A logout or a shutdown waits on the program: no box from now on may hold it.
    platform::Dialogs::stopShowing();
    if (WinMain::exists()) {
        WinMain::instance().ArretSysteme();
        return;
    }
    // A box of the opening holds the start: closed, the start goes on to the main window, which then
    // quits in order. Ending the event loop instead would be lost: the main loop has not begun yet.
    g_arretAvantFenetre = true;
    platform::Dialogs::closeAll();
}

void Terminer(std::unique_ptr<App>& app) {
    // Work ahead of need never holds up the end (a logout waits on it).
    platform::abandonnerFond();
    WinCpteMess::ReleaseAll();
    WinMain::release();
    app.reset();
}

} // namespace qm
