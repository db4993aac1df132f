#include "mainwin/WinMain.h"

#include "app/App.h"
#include "filter/ListOps.h"
#include "filter/WordLists.h"
#include "platform/Dialogs.h"
#include "store/PrefsValues.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_files.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLocale>

namespace qm {
namespace {
WinMain* g_win = nullptr;
}

WinMain::WinMain() {
    setObjectName(QStringLiteral("WinMain"));
    setWindowTitle(QStringLiteral("Quillmoat"));
    setMinimumSize(500, 300);
    resize(900, 600);
    TimerQuit.setSingleShot(true);
    TimerQuit.setInterval(10);
    connect(&TimerQuit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(0); });
}

WinMain& WinMain::instance() {
    if (!g_win) {
        g_win = new WinMain;
        g_win->Event_Opening();
    }
    return *g_win;
}

bool WinMain::exists() {
    return g_win != nullptr;
}

void WinMain::release() {
    delete g_win;
    g_win = nullptr;
}

bool WinMain::ChoisirDossierPref() {
    const QString portable = QDir(Fncts::RetDossCetApp()).filePath(Fncts::kNomDossPortable);
    if (Fncts::PasNil_Existe_Alias(portable, true) && QFileInfo(portable).isDir()) {
        Fncts::DossierPref = portable;
        return true;
    }
    return Fncts::DefDossAppDataPref();
}

void WinMain::Event_Opening() {
    App& app = App::instance();
    app.Settings.DateDuJour = QDateTime::currentDateTime();
    State.Opening(app.Settings.DateDuJour, QLocale());
    if (!ChoisirDossierPref()) {
        Fncts::MyDialogBox(
            QStringLiteral("Error ! Please contact the authors.\nImpossible to create the Preferences "
                           "folder."),
            QString(), Localisation::Btn_Quit(), QString(), QString(), 1);
        TimerQuit.start();
        return;
    }
    filter::ResetListe(State, true);
    app.PrefsCharger();
    app.HistCharger(app.FichierHistorique(), Fncts::DefAppEncod);
    const Place& p = app.Fenetres.MainPlace;
    setGeometry(p.L, p.T, p.W, p.H);
    show();
    if (!filter::DicosCharger(State, Fncts::DossierPref)) {
        // Start-up has not completed, so the closing saves nothing and the program quits.
        Fncts::DrapMenu = true;
        close();
        return;
    }
    Fncts::AinitProg = true;
}

void WinMain::closeEvent(QCloseEvent* event) {
    // The close itself is always cancelled: the window stays until the application quits.
    event->ignore();
    if (Fncts::AinitProg && !TimerQuit.isActive()) {
        Fncts::AinitProg = false;
        App& app = App::instance();
        app.Fenetres.MainPlace =
            Place{geometry().x(), geometry().y(), geometry().width(), geometry().height()};
        app.Settings.MemParamSauv = {store::TexteBool(false), QString(), QString()};
        filter::DicosSauver(State, Fncts::DossierPref);
        app.HistSauver(app.FichierHistorique(), Fncts::DefAppEncod);
        app.PrefsSauver(true);
    }
    TimerQuit.start();
}

} // namespace qm
