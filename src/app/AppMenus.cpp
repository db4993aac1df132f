// The menu commands and the enabling of menus and controls.
#include "app/App.h"
#include "app/MenuBar1.h"
#include "mainwin/WinMain.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "platform/WindowStack.h"
#include "status/WinCpteMess.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"
#include "util/fncts_text.h"
#include "util/fncts_update.h"
#include "util/fncts_windows.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qm {

// Binds the menu items to the application's command handlers and decides which items and
// main-window controls are enabled. AjouterMenuHandlers connects each named item of MenuBar1 to a
// handler, and each handler acts only if its item is enabled when it runs. EtatActuel copies flags
// from the Fncts globals, the settings and the main window into one EtatInterface snapshot.
// EtatItems and EtatControles turn that snapshot into name-to-enabled lists. Event_MenuBarSelected
// applies the item list each time a menu opens, and EnableMenuBoutons applies both lists.
// CheckWinMenu sets the Window menu's check marks.
void App::AjouterMenuHandlers() {
    using Handler = bool (App::*)();
    // Each name must be an item built by MenuBar1, which the assertion below checks in debug
    // builds only; the bool each handler returns is dropped by the connecting lambda.
    static const QList<std::pair<const char*, Handler>> bindings{
        {"AideAide", &App::_AideAide_Action},
        {"AppleAPropos", &App::_AppleAPropos_Action},
        {"AppleVMaJ", &App::_AppleVMaJ_Action},
        {"ApplePrefs", &App::_ApplePrefs_Action},
        {"FichierStop", &App::_FichierStop_Action},
        {"Fich_Purger", &App::_Fich_Purger_Action},
        {"Fich_Relever", &App::_Fich_Relever_Action},
        {"WinProgMenu", &App::_WinProgMenu_Action},
        {"FichierFermer", &App::_FichierFermer_Action},
        {"WinLogMenu", &App::_WinLogMenu_Action},
        {"WinTteFenPplan", &App::_WinTteFenPplan_Action}};
    MenuBar1& bar = MenuBar1::instance();
    for (const auto& [name, handler] : bindings) {
        QAction* item = bar.Item(QLatin1String(name));
        Q_ASSERT(item);
        // The member pointer is copied into the lambda, and with this as the context object the
        // connection ends when the App is destroyed.
        connect(item, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
    }
    // The application quit: every window is asked, and the main window decides (see QuitterAppli).
    connect(bar.Item(QStringLiteral("FichierQuitter")), &QAction::triggered, this, &App::QuitterAppli);
    // MenuBar1 emits this from each menu's aboutToShow, so the enabled states are worked out again
    // just before a menu is drawn.
    connect(&bar, &MenuBar1::MenuBarSelected, this, &App::Event_MenuBarSelected);
}

// --- menu commands ---

bool App::_AideAide_Action() {
    if (!MenuBar1::AideAide()->isEnabled()) return true;
    const QString message = Localisation::Compose(
        &Localisation::Txt_AideNonDispo,
        {QStringLiteral("Quillmoat"), Localisation::Menu_AppleApropos(), Fncts::TypeCompil()});
    // The action button opens the info window and the third button opens the FAQ address; closing,
    // or any other answer, does nothing.
    switch (Fncts::MyDialogBox(message, QString(), Localisation::Btn_LireAbout(), Localisation::Btn_Fermer(),
                               Localisation::Btn_FAQ(), Fncts::IconeNote)) {
    case Fncts::ReponseAction:
        AfficherWinInfos();
        break;
    case Fncts::ReponseAutre:
        platform::Desktop::openUrl(QUrl(Fncts::kUrlFaq));
        break;
    default:
        break;
    }
    return true;
}

bool App::_AppleAPropos_Action() {
    if (MenuBar1::AppleAPropos()->isEnabled()) AfficherWinInfos();
    return true;
}

bool App::_AppleVMaJ_Action() {
    if (MenuBar1::AppleVMaJ()->isEnabled())
        WinMain::instance().URLCnctVerMaJ_Send(QUrl(Fncts::kUrlNoticeMaJ), 10);
    return true;
}

bool App::_ApplePrefs_Action() {
    if (MenuBar1::ApplePrefs()->isEnabled()) AfficherWinPrefs();
    return true;
}

bool App::_FichierStop_Action() {
    if (MenuBar1::FichierStop()->isEnabled()) WinMain::instance().TraitArretUrg();
    return true;
}

bool App::_Fich_Purger_Action() {
    if (MenuBar1::Fich_Purger()->isEnabled()) WinMain::instance().CommandePurger();
    return true;
}

bool App::_Fich_Relever_Action() {
    if (MenuBar1::Fich_Relever()->isEnabled())
        WinMain::instance().CommandeRelever(WinMain::kRelComptesInclus);
    return true;
}

bool App::_WinProgMenu_Action() {
    if (MenuBar1::WinProgMenu()->isEnabled()) platform::WindowStack::bringToFront(&WinMain::instance());
    return true;
}

bool App::_FichierFermer_Action() {
    if (!MenuBar1::FichierFermer()->isEnabled()) return true;
    // With no window in front nothing is closed: the user hears a beep and an internal error is
    // reported.
    if (!FenetrFront) {
        platform::beep();
        Fncts::ErreurInterne({QStringLiteral("FicherFermer, Close which window?")});
        return true;
    }
    FenetrFront->close();
    return true;
}

bool App::_WinLogMenu_Action() {
    if (MenuBar1::WinLogMenu()->isEnabled()) AfficherWinLog();
    return true;
}

bool App::_WinTteFenPplan_Action() {
    if (MenuBar1::WinTteFenPplan()->isEnabled()) Fncts::TteFenPplan(FenetrFront);
    return true;
}

// --- enabling ---

namespace {
// The base of every rule below: true while Fncts::DrapMenu is set.
bool idle(const EtatInterface& e) {
    return e.DrapMenu;
}
// True while either of the main window's two run buttons, Relever or Suppr, is on.
bool runActive(const EtatInterface& e) {
    return e.BtnReleverMessOn || e.BtnSupprMessOn;
}
// The window items stay usable when idle or while a run goes on, but never while a dialog box is
// up.
bool windowAccess(const EtatInterface& e) {
    return (idle(e) || runActive(e)) && !e.DrapDiagBox;
}
} // namespace

// Example: idle, NbSpam 0, no box: Fich_Purger and FichierStop are off, and the three window items
// are on. During a Relever run (DrapMenu off, BtnReleverMessOn on), FichierStop and the window
// items are on, and FichierFermer is on only with PasQuitQdClose set and the main or log window
// showing.
Etats App::EtatItems(const EtatInterface& e) {
    const bool acces = windowAccess(e);
    return {
        {QStringLiteral("Fich_Relever"), idle(e)},
        {QStringLiteral("Fich_Purger"), idle(e) && e.NbSpam > 0},
        {QStringLiteral("FichierStop"), runActive(e) && !e.DrapDiagBox},
        {QStringLiteral("FichierFermer"), (idle(e) || (e.PasQuitQdClose && runActive(e))) &&
                                              (e.WinMainVisible || e.LogAffiche) && !e.DrapDiagBox},
        {QStringLiteral("ApplePrefs"), idle(e)},
        {QStringLiteral("WinTteFenPplan"), acces},
        {QStringLiteral("WinProgMenu"), acces},
        {QStringLiteral("WinLogMenu"), acces},
        {QStringLiteral("AideAide"), idle(e)},
        {QStringLiteral("AppleAPropos"), idle(e)},
        {QStringLiteral("AppleVMaJ"), idle(e)},
    };
}

// listed needs the idle state and at least one message, so with NbTousMess 0 every list button is
// off. The Relever and Purger buttons also stay on while their own run is active, and
// CheckBoxAutoPurg further needs the auto-relever box checked.
Etats App::EtatControles(const EtatInterface& e) {
    const bool i = idle(e);
    const bool listed = i && e.NbTousMess > 0;
    return {
        {QStringLiteral("PushButtRelever"), i || e.BtnReleverMessOn},
        {QStringLiteral("LabPopArwRelever"), i},
        {QStringLiteral("PushButtPurger"), (i && e.NbSpam > 0) || e.BtnSupprMessOn},
        {QStringLiteral("BevButtTouchEsp"), listed},
        {QStringLiteral("PushButtTouchV"), listed},
        {QStringLiteral("PushButtTouchB"), listed},
        {QStringLiteral("PushButtTouchFg"), listed},
        {QStringLiteral("PushButtTouchFd"), listed},
        {QStringLiteral("PushButtRepOutApp"), listed},
        {QStringLiteral("PushButtRepInApp"), i},
        {QStringLiteral("PushButtVerifListe"), listed},
        {QStringLiteral("PushButtBloquerInc"), listed},
        {QStringLiteral("PushButtTtBloquer"), listed},
        {QStringLiteral("PushButtTtPasser"), listed},
        {QStringLiteral("PushButtSelLapp"), i},
        {QStringLiteral("TxtAreaSource"), i},
        {QStringLiteral("EditFieldNbLignCharg"), i},
        {QStringLiteral("CheckBoxVerifDest"), i},
        {QStringLiteral("EditFieldBloquer"), i},
        {QStringLiteral("EditFieldPasser"), i},
        {QStringLiteral("PushButtBloquerMoins"), i},
        {QStringLiteral("PushButtBloquerPlus"), i},
        {QStringLiteral("PushButtPasserMoins"), i},
        {QStringLiteral("PushButtPasserPlus"), i},
        {QStringLiteral("CheckBoxLappApPurge"), i},
        {QStringLiteral("CheckBoxRelApPurge"), i},
        {QStringLiteral("CheckBoxAutoRel"), i},
        {QStringLiteral("EdFieldAutoRelDelai"), i},
        {QStringLiteral("CheckBoxAutoPurg"), i && e.AutoRelCoche},
    };
}

// Fields not set here keep their EtatInterface defaults, which is the case for every main-window
// field before that window exists.
EtatInterface App::EtatActuel() const {
    EtatInterface e;
    e.DrapMenu = Fncts::DrapMenu;
    e.DrapDiagBox = Fncts::DrapDiagBox;
    e.AinitProg = Fncts::AinitProg;
    e.PasQuitQdClose = Settings.PasQuitQdClose;
    // Tested first, so a snapshot can be taken before the main window is made.
    if (WinMain::exists()) {
        const WinMain& w = WinMain::instance();
        e.BtnReleverMessOn = w.State.BtnReleverMessOn;
        e.BtnSupprMessOn = w.State.BtnSupprMessOn;
        e.NbSpam = w.State.NbSpam();
        e.NbTousMess = w.State.NbTousMess();
        e.WinMainVisible = w.isVisible();
        e.LogAffiche = w.LogAffiche();
        e.AutoRelCoche = w.AutoRelCoche();
    }
    return e;
}

void App::Event_MenuBarSelected() {
    const EtatInterface e = EtatActuel();
    MenuBar1& bar = MenuBar1::instance();
    // Each name from EtatItems must be an item of the bar, because the result of Item is used
    // without a check.
    for (const auto& [name, enabled] : EtatItems(e)) {
        bar.Item(name)->setEnabled(enabled);
        // The check marks are refreshed once per pass, when the WinLogMenu entry is reached, and
        // only when the window items are accessible.
        if (name == QLatin1String("WinLogMenu") && windowAccess(e)) CheckWinMenu();
    }
}

// Besides the menus, the count window's Relever control follows DrapMenu directly, though only
// while that window is shown.
void App::SuivreDrapMenu() {
    if (MenuBar1::exists()) Event_MenuBarSelected();
    if (WinMain::exists() && WinMain::instance().CpteMessAffiche())
        WinCpteMessEnUsage().ActiverRelever(Fncts::DrapMenu);
}

void App::CheckWinMenu() {
    // Before the program's start-up is done, the check marks are left as they are.
    if (!Fncts::AinitProg) return;
    const bool logFront = FenetrFront && FenetrFront->objectName() == QLatin1String("WinLog");
    const bool mainFront = WinMain::exists() && FenetrFront == &WinMain::instance();
    const bool logChoisi = WinMain::exists() && WinMain::instance().LogAffiche() && logFront;
    // The log window wins: the main item is checked only when the log item is not. Example: log
    // shown and in front gives WinLogMenu checked and WinProgMenu unchecked, and any other window
    // in front clears both.
    const bool mainChoisi = !logChoisi && mainFront && WinMain::instance().isVisible();
    MenuBar1::WinProgMenu()->setChecked(mainChoisi);
    MenuBar1::WinLogMenu()->setChecked(logChoisi);
}

void App::EnableMenuBoutons() {
    const EtatInterface e = EtatActuel();
    if (WinMain::exists()) {
        WinMain& w = WinMain::instance();
        // The controls follow the same snapshot as the menu items, so buttons and menu items agree
        // on the state.
        w.ActiverControles(EtatControles(e));
        if (w.CpteMessAffiche()) WinCpteMessEnUsage().ActiverRelever(idle(e));
    }
    // Qt raises no menu event for shortcuts: the items follow the state here.
    Event_MenuBarSelected();
}

} // namespace qm
