#include "app/App.h"
#include "about/WinInfos.h"
#include "composer/WinMessage.h"
#include "fetch/WinSocket.h"

#include "app/InstalledResources.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "mainwin/WinMain.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "platform/WindowStack.h"
#include "prefs/ComptesEtat.h"
#include "prefs/DeplDossPref.h"
#include "prefs/WinPassword.h"
#include "prefs/WinPrefs.h"
#include "purge/WinLog.h"
#include "run/Sons.h"
#include "status/WinCpteMess.h"
#include "status/WinDetails.h"
#include "store/HistoryFile.h"
#include "store/PrefsFile.h"
#include "store/PrefsValues.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_files.h"
#include "util/fncts_sound.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScreen>
#include <QUrl>
#include <QtGlobal>

namespace qm {
namespace {
App* g_app = nullptr;

// What the history window asks of the program.
class ServicesLogApp : public purge::ServicesLog {
public:
    explicit ServicesLogApp(App& app) : m_app(app) {}
    AppSettings& Reglages() override { return m_app.Settings; }
    const QList<decode::Encodage>& EncodagesFichiers() const override { return m_app.EncodFich; }
    bool HistEcritureEnCours() const override { return m_app.WlogEcrEnCours; }
    bool HistEntreesARegler() const override { return m_app.HistEntreesARegler(); }
    bool HistIllisible() const override { return m_app.HistIllisible(); }
    void HistSauver(const QString& file, const QByteArray& encoding) override {
        m_app.HistSauver(file, encoding);
    }
    void HistEffacer() override { m_app.HistEffacer(); }
    QString FiltreTexte() const override { return FileTypes::QueText().filter(); }
    int TailleTexte() const override {
        return WinMain::exists() ? WinMain::instance().TailleTexteSource() : 0;
    }
    bool BasculeCochee() const override { return WinMain::exists() && WinMain::instance().LogAffiche(); }
    void Cocher(bool on) override {
        if (WinMain::exists()) WinMain::instance().CocherLog(on);
    }
    bool RunActive() const override { return m_app.RunActive(); }
    void ArretUrgence() override {
        if (WinMain::exists()) WinMain::instance().TraitArretUrg();
    }
    bool QuitEnCours() const override { return m_app.AppQuitte(); }
    bool QuitAccepte() const override { return m_app.DrapOkQuit; }
    void ArmerQuit() override { m_app.ArmerQuit(); }
    void MenusSur(QMainWindow* window) override { m_app.MenusSur(window); }
    void Activee(QWidget* window) override { m_app.FenetreActivee(window); }
    void DecocherMenu() override {
        if (MenuBar1::exists()) MenuBar1::WinLogMenu()->setChecked(false);
    }

private:
    App& m_app;
};

// What the fetch-details window asks of the program.
class ServicesDetailsApp : public ServicesDetails {
public:
    explicit ServicesDetailsApp(App& app) : m_app(app) {}
    QWidget* WinMain() const override { return WinMain::exists() ? &WinMain::instance() : nullptr; }
    bool RunActive() const override { return m_app.RunActive(); }
    void ArretUrgence() override {
        if (WinMain::exists()) WinMain::instance().TraitArretUrg();
    }
    bool AppQuitte() const override { return m_app.AppQuitte(); }
    bool QuitAccepte() const override { return m_app.DrapOkQuit; }
    void ArmerQuit() override { m_app.ArmerQuit(); }
    void Masquee() override {
        if (WinMain::exists()) WinMain::instance().CocherDetails(false);
    }
    void OublierFenetrFront() override { m_app.FenetrFront = nullptr; }
    void GardeChangee(bool on) override { m_app.Fenetres.PasSuppSiIdDiff = on; }

private:
    App& m_app;
};

// What the about box takes from the program.
class ServicesInfosApp : public about::ServicesInfos {
public:
    explicit ServicesInfosApp(App& app) : m_app(app) {}
    QWidget* Parent() const override { return WinMain::exists() ? &WinMain::instance() : nullptr; }
    QIcon IconApp() const override { return Ressources::IconApp_128(); }
    QIcon LogoClair() const override { return Ressources::Zelvo_Logo_Lm(); }
    QIcon LogoSombre() const override { return Ressources::Zelvo_Logo_Dm(); }
    QString LongVersion() const override { return m_app.LongVersion; }
    QString ShortVersion() const override { return m_app.ShortVersion; }

private:
    App& m_app;
};

// What the composer takes from the program.
class ServicesComposeurApp : public composer::ServicesComposeur {
public:
    explicit ServicesComposeurApp(App& app) : m_app(app) {}
    QWidget* Parent() const override { return WinMain::exists() ? &WinMain::instance() : nullptr; }
    int NbComptes() const override { return WinMain::exists() ? comptes().size() : 0; }
    const AccountRecord& Compte(int index) const override { return comptes()[index]; }
    QList<run::EntreeComposeur>& FileComposeur() override { return m_app.FileComposeur; }
    QStringList& WmessPJ() override { return m_app.WmessPJ; }
    Place& WinMessC() override { return m_app.Settings.WinMessC; }
    bool& EmCcMoi() override { return m_app.Settings.EmCcMoi; }
    int DelaiEnvoiMs() const override { return m_app.BatchTmOutEml * 1000; }
    void JouerSon(const QString& nom) override { m_app.JouerSon(nom); }
    bool RunActive() const override { return m_app.RunActive(); }
    QString FiltreFichiers() const override { return FileTypes::Any().filter(); }
    platform::Flux* CreerFlux() override { return nullptr; }

private:
    // Const access only: a run may be reading the same accounts.
    static const Accounts& comptes() { return std::as_const(WinMain::instance()).State.Comptes; }
    App& m_app;
};

// What the preferences window asks of the program.
class ServicesPrefsApp : public prefs::ServicesPrefs {
public:
    explicit ServicesPrefsApp(App& app) : m_app(app) {}
    QWidget* WinMain() const override { return WinMain::exists() ? &WinMain::instance() : nullptr; }
    const AppSettings& Reglages() const override { return m_app.Settings; }
    AppSettings& Reglages() override { return m_app.Settings; }
    int LBmessSortCol() const override {
        return WinMain::exists() ? WinMain::instance().State.LBmessSortCol : 1;
    }
    bool LBmessSortDirAsc() const override {
        return !WinMain::exists() || WinMain::instance().State.LBmessSortDirAsc;
    }
    void SetLBmessSort(int column, bool ascending) override {
        if (!WinMain::exists()) return;
        WinMain::instance().State.LBmessSortCol = qint16(column);
        WinMain::instance().State.LBmessSortDirAsc = ascending;
    }
    QString AppPassW() const override { return m_app.MotsDePasse.LaunchPassword(); }
    bool ChangerAppPassW(const QString& text) override { return m_app.MotsDePasse.SetLaunchPassword(text); }
    prefs::ComptesPrefs& Comptes() override { return m_comptes; }
    void DefVolSon() override { m_app.DefVolSon(); }
    void AffMasqHelpTagAutres() override {
        if (WinMain::exists()) WinMain::instance().AffMasqHelpTag(QString(), QString());
        WinDetails::instance().AffMasqHelpTag(QString(), QString());
        // The history window is neither made nor touched while it is not shown.
        if (WinMain::exists() && WinMain::instance().LogAffiche() && purge::WinLog::exists())
            purge::WinLog::instance().AffMasqHelpTag(QString(), QString());
    }
    bool MainVisible() const override { return WinMain::exists() && WinMain::instance().isVisible(); }
    void AfficherMain() override {
        if (!WinMain::exists()) return;
        WinMain::instance().show();
        m_app.CocherWinProgMenu(true);
    }
    bool CpteMessAffiche() const override {
        return WinMain::exists() && WinMain::instance().CpteMessAffiche();
    }
    void AffCpteMess(bool globale, bool affiche) override {
        m_app.AffCpteMess(globale, {.avant = affiche, .apres = affiche, .rafraichir = true});
    }
    QRect BornesDetails() const override { return m_app.BornesWinDetails(); }
    QRect BornesSocket() const override { return m_app.BornesWinSocket(); }
    void ChangerDossierPref(bool portable) override { prefs::ChangerDossierPref(portable); }
    void PrefsSauver() override { m_app.PrefsSauver(false); }

private:
    App& m_app;
    // The main window's lists, once it exists.
    prefs::ComptesEtat m_comptes{[]() -> prefs::ComptesEtat::Lieux {
        if (!WinMain::exists()) return {};
        MainState& s = WinMain::instance().State;
        return {&s.Comptes, &s.Liste};
    }};
};

} // namespace

App::App() {
    Q_ASSERT(!g_app);
    g_app = this;
    // A dialog or a window that holds the interface came or went: the menus and the count window's fetch
    // button follow at once, so that nothing beside it offers a run.
    Fncts::SuiviDrapMenu = [this] { SuivreDrapMenu(); };
    WinMain::SetServices(this);
    WinCpteMess::SetSource(this);
    run::SetSonsInstalles(&Ressources::SonInstalle);
    // The connection window docks to the main window, closes only with the quit, follows its toggle and
    // is made anew after each session.
    fetch::WinSocket::SetLiens({
        .winMain = []() -> QWidget* { return WinMain::exists() ? &WinMain::instance() : nullptr; },
        .appQuitte = [this] { return m_appQuitte; },
        .quitAccepte = [this] { return DrapOkQuit; },
        .armerQuit = [this] { ArmerQuit(); },
        .oublierFenetrFront = [this] { FenetrFront = nullptr; },
        .imgConnect = &Ressources::ImgConnect,
        .echap =
            [this] {
                if (RunActive()) ArretUrgence();
            },
    });
    // The fetch-details window: shown by its toggle, filled by the runs, docked before the connection window.
    m_servicesDetails = std::make_unique<ServicesDetailsApp>(*this);
    WinDetails::SetServices(m_servicesDetails.get());
    connect(this, &App::WinDetailsAffichage, this,
            [](bool shown) { WinDetails::instance().setVisible(shown); });
    connect(this, &App::WinDetailsInit, this,
            [](const QString& fin, const QString& nbSpam, const QString& aide) {
                WinDetails::instance().AffAttente(fin, nbSpam, aide);
            });
    connect(this, &App::SatellitesRePos, this, [] { WinDetails::SuivreWinMain(); });
    connect(this, &App::WinSocketAffichage, this, [](bool shown) { fetch::WinSocket::Afficher(shown); });
    connect(this, &App::SatellitesRePos, this, [] { fetch::WinSocket::SuivreWinMain(); });
    // The history window: its toggle, the Window menu, the main window's text size and the purge's entries.
    m_servicesLog = std::make_unique<ServicesLogApp>(*this);
    purge::WinLog::SetServices(m_servicesLog.get());
    connect(this, &App::WinLogAffichage, this, [](bool shown) { purge::WinLog::Afficher(shown); });
    connect(this, &App::WinLogDemandee, this, [] { purge::WinLog::Afficher(true); });
    connect(this, &App::TailleTexteLog, this, [](int nouvelle, int ancienne) {
        if (purge::WinLog::exists()) purge::WinLog::instance().TailleTexte(nouvelle, ancienne);
    });
    // The preferences window, the about box (menu and first run), the composer and the launch-password
    // prompt answer their requests.
    m_servicesPrefs = std::make_unique<ServicesPrefsApp>(*this);
    prefs::WinPrefs::SetServices(m_servicesPrefs.get());
    m_servicesInfos = std::make_unique<ServicesInfosApp>(*this);
    about::WinInfos::SetServices(m_servicesInfos.get());
    m_servicesComposeur = std::make_unique<ServicesComposeurApp>(*this);
    composer::WinMessage::SetServices(m_servicesComposeur.get());
    Ouvreurs.prefs = [] {
        if (WinMain::exists()) prefs::WinPrefs::Afficher();
    };
    Ouvreurs.infos = [] { about::WinInfos::Afficher(); };
    Ouvreurs.composeur = [](int compte, int taillePolice) {
        composer::WinMessage::Afficher(compte, taillePolice);
    };
    Ouvreurs.motDePasse = [this] {
        if (!WinMain::exists()) return;
        WinMain& main = WinMain::instance();
        prefs::WinPassword::Demander(MotsDePasse, main.State.Comptes, &main);
    };
}

App::~App() {
    Fncts::SuiviDrapMenu = nullptr;
    composer::WinMessage::Detruire();
    composer::WinMessage::SetServices(nullptr);
    about::WinInfos::Detruire();
    about::WinInfos::SetServices(nullptr);
    prefs::WinPrefs::Detruire();
    prefs::WinPrefs::SetServices(nullptr);
    WinDetails::Detruire();
    WinDetails::SetServices(nullptr);
    purge::WinLog::Detruire();
    purge::WinLog::SetServices(nullptr);
    fetch::WinSocket::Detruire();
    fetch::WinSocket::SetLiens({});
    WinCpteMess::ReleaseAll();
    WinCpteMess::SetSource(nullptr);
    WinMain::SetServices(nullptr);
    g_app = nullptr;
}

void App::Etape(const QString& etape) {
    Demarrage::Etape(etape);
}

void App::MenusSur(QMainWindow* window) {
    MenuBar1::instance().InstallerSur(window);
}

App& App::instance() {
    Q_ASSERT(g_app);
    return *g_app;
}

bool App::exists() {
    return g_app != nullptr;
}

void App::InstallerVersionEtMenus() {
    QCoreApplication::setApplicationVersion(ShortVersion);
    // Where the platform has an application-wide bar, this is it; elsewhere the windows show it.
    MenuBar1::instance();
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            Event_Activated();
        else if (AppIsFront)
            Event_Deactivated();
    });
}

void App::Event_Opening() {
    Fncts::DefAppEncod = QByteArrayLiteral("UTF-8");
    Demarrage::Etape(QStringLiteral("DefAppEncod"));
    m_drapEventEnCours = false;
    DefMailEncod = QByteArrayLiteral("UTF-16");
    Demarrage::Etape(QStringLiteral("DefMailEncod"));
    // The table is read in DefAppEncod, so the encodings come first.
    decode::CreerEncodTab(EncodFich);
    Demarrage::Etape(QStringLiteral("CreerEncodTab"));
    QStringList problemes;
    Codes = decode::CreerTabCodes(&problemes);
    for (const QString& probleme : problemes)
        platform::Dialogs::messageBox(probleme);
    Demarrage::Etape(QStringLiteral("CreerTabCodes"));
}

// --- utilities ---

int App::Fnct_NbFenetrs() const {
    return int(platform::WindowStack::windows().size());
}

QWidget* App::Fnct_FenetrNo(int index) const {
    return platform::WindowStack::windows().value(index);
}

int App::SelLignListe(const std::function<bool(int)>& selected, int nNbre, int dernLigne) {
    int highest = -1;
    int lowest = dernLigne + 1;
    for (int i = 0; i <= dernLigne; ++i) {
        if (selected(i)) {
            highest = std::max(highest, i);
            lowest = std::min(lowest, i);
        }
    }
    int result;
    if (highest == lowest) {
        return std::clamp(highest + nNbre, 0, std::max(dernLigne, 0));
    } else if (nNbre == -1) {
        result = lowest;
    } else if (nNbre == 1) {
        result = highest;
    } else {
        platform::beep();
        Fncts::ErreurInterne(
            {QStringLiteral("SelLignListe"), QStringLiteral("nNbre = ") + QString::number(nNbre)});
        result = nNbre;
    }
    return result < 0 || result > dernLigne ? 0 : result;
}

int App::SelLignListe(const QAbstractItemView* list, int nNbre, int dernLigne) {
    const QItemSelectionModel* sel = list->selectionModel();
    const QModelIndex root = list->rootIndex();
    return SelLignListe([sel, root](int row) { return sel && sel->isRowSelected(row, root); }, nNbre,
                        dernLigne);
}

void App::DefVolSon() {
    // A sound that is missing or cannot play is simply left out: start-up must go on without it.
    for (const auto& son : {Ressources::Bop(), Ressources::Glass_t(), Ressources::Msg(), Ressources::Zoum(),
                            Ressources::Whit(), Ressources::TuutTuut()}) {
        if (son) son->setVolume(Settings.VolSon);
    }
}

bool App::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() && MenuBar1::exists())
        Event_MenuBarSelected();
    return QObject::eventFilter(watched, event);
}

// --- activation ---

void App::Event_Activated() {
    AppIsFront = true;
    if (!WinMain::exists()) return;
    WinMain& w = WinMain::instance();
    if (w.CpteMessAffiche()) RefreshCpteMess(1, -1, false);
    if (Fncts::AinitProg && !w.isVisible() && Settings.AutoActivWin) w.show();
}

void App::Event_Deactivated() {
    AppIsFront = false;
}

// --- message-count windows ---

DecisionCpteMess App::DeciderCpteMess(bool enUsage, bool varGlobale, bool affAvant, bool affApres,
                                      bool rafraich) {
    DecisionCpteMess d;
    if (affAvant && varGlobale != enUsage) {
        d.fermerAncien = true;
        affAvant = false;
    }
    if (affAvant && !affApres)
        d.fermer = true;
    else if (!affAvant && affApres)
        d.montrer = true;
    d.rafraichir = rafraich && affApres && !d.montrer;
    return d;
}

WinCpteMess& App::WinCpteMessEnUsage() const {
    return Settings.WinCptMessGlobal ? static_cast<WinCpteMess&>(WinCpteMessG::instance())
                                     : static_cast<WinCpteMess&>(WinCpteMessN::instance());
}

void App::AffCpteMess(bool varGlobale, CpteMess changement) {
    const bool affAvant = changement.avant;
    const bool affApres = changement.apres;
    const bool rafraich = changement.rafraichir;
    const DecisionCpteMess d =
        DeciderCpteMess(Settings.WinCptMessGlobal, varGlobale, affAvant, affApres, rafraich);
    // The program's closes go through whatever the interface is doing: a refused one would leave the old
    // variant open beside the new one.
    if (d.fermerAncien) WinCpteMess::Fermer(Settings.WinCptMessGlobal);
    Settings.WinCptMessGlobal = varGlobale;
    if (d.fermer) WinCpteMess::Fermer(varGlobale);
    if (d.montrer) WinCpteMessEnUsage().show();
    if (d.rafraichir) RefreshCpteMess(-1, -1, true);
}

void App::RefreshCpteMess(int ligneOuBounc, int nbMessCpte, bool parLigne) {
    if (parLigne) {
        WinCpteMessEnUsage().AjouterMaj(ligneOuBounc, nbMessCpte);
        return;
    }
    if (ligneOuBounc != 1 && ligneOuBounc != 2) {
        Fncts::ErreurInterne({QStringLiteral("Wrong LigneOuBounc = ") + QString::number(ligneOuBounc)},
                             QStringLiteral("RefreshCpteMess"));
        return;
    }
    WinCpteMessEnUsage().DemandeMarqueur(ligneOuBounc == kDepartMarqueur);
}

// --- what the count windows ask ---

QList<SourceCpteMess::Ligne> App::Lignes() const {
    QList<Ligne> lignes;
    if (!WinMain::exists()) return lignes;
    for (const AccountRecord& a : WinMain::instance().State.Comptes.list())
        lignes.append({a.NbMessage, a.UserCpte});
    return lignes;
}

bool App::RunActive() const {
    const EtatInterface e = EtatActuel();
    return e.BtnReleverMessOn || e.BtnSupprMessOn;
}

bool App::PurgeActive() const {
    return EtatActuel().BtnSupprMessOn;
}

Place App::PlaceSauvee() const {
    return Settings.WCpteMess;
}

void App::SauverPlace(const Place& place) {
    Settings.WCpteMess = place;
}

void App::Affichee(bool shown) {
    if (WinMain::exists()) WinMain::instance().CocherCpteMess(shown);
}

void App::Relever() {
    if (WinMain::exists()) WinMain::instance().CommandeRelever(WinMain::kRelComptesInclus);
}

void App::MontrerWinMain() {
    if (!AppIsFront) Fncts::AppliAuPplan();
    platform::WindowStack::bringToFront(&WinMain::instance());
}

void App::Activee() {
    if (DrapOkQuit) return;
    if (Fncts::CmLabBlockUI(Fncts::kLabBlockActivation, nullptr, nullptr, nullptr)) FenetrFront = nullptr;
}

void App::ArretUrgence() {
    if (WinMain::exists()) WinMain::instance().TraitArretUrg();
}

QWidget* App::FenetreProgramme() const {
    return WinMain::exists() ? &WinMain::instance() : nullptr;
}

// --- preferences and history ---

namespace {

// What reading or writing the preferences left for the user, in the order it happened.
void montrerAvis(const store::PrefsFile::Avis& avis) {
    if (!avis.lecture.isEmpty()) Fncts::SignalerEchecFichier(avis.lecture);
    if (!avis.copie.isEmpty())
        Fncts::MyDialogBox(Localisation::Compose(&Localisation::Txt_PrefsCopieEndommages, {avis.copie}),
                           QString(), Localisation::Btn_Ok(), QString(), QString(), Fncts::IconeAttention);
    if (avis.lignesIgnorees)
        Fncts::MyDialogBox(Localisation::Txt_PrefsLignesIgnorees(), QString(), Localisation::Btn_Ok(),
                           QString(), QString(), Fncts::IconeAttention);
    if (avis.beta &&
        Fncts::MyDialogBox(QStringLiteral("Sorry, you used beta version of Quillmoat and you should read "
                                          "this Web page."),
                           QString(), QStringLiteral("Open Web page"), QStringLiteral("I don't care"),
                           QString(), Fncts::IconeAttention) == Fncts::ReponseAction)
        platform::Desktop::openUrl(QUrl(store::kPageNoteBeta));
    if (!avis.motsDePasse.isEmpty())
        Fncts::MyDialogBox(avis.motsDePasse, QString(), Localisation::Btn_Ok(), QString(), QString(),
                           Fncts::IconeAttention);
}

} // namespace

store::PrefsFile& App::FichierPrefs() {
    WinMain& win = WinMain::instance(); // first: a main window that opens now loads the file through here
    if (!m_prefs || m_prefsWin != &win) {
        m_prefs = std::make_unique<store::PrefsFile>(Settings, Fenetres, win.State, MotsDePasse);
        m_prefsWin = &win;
    }
    store::PrefsFile& file = *m_prefs;
    // The folder may have moved since the load.
    file.folder = Fncts::DossierPref;
    if (const QScreen* first = QGuiApplication::screens().value(0)) file.screen = first->size();
    file.allowedOpen = {&win};
    if (!EncodFich.isEmpty()) file.encodingCount = int(EncodFich.size());
    return file;
}

bool App::PrefsCharger() {
    store::PrefsFile& file = FichierPrefs();
    const bool firstRun = file.Charger();
    montrerAvis(file.AvisUtilisateur());
    AffCpteMess(Settings.WinCptMessGlobal,
                {.avant = false, .apres = Fenetres.AffCpteMess, .rafraichir = true});
    return firstRun;
}

bool App::ChargerPrefs() {
    const bool firstRun = PrefsCharger();
    return firstRun && !PrefsIllisibles();
}

void App::SatellitesAuChargement() {
    // The stored guard, silently (start-up has not completed), then the saved place.
    WinDetails::instance().SetGarde(Fenetres.PasSuppSiIdDiff);
    WinDetails::PlacerAuChargement(Fenetres.DetailsPlaceRead, QPoint(Fenetres.DetailsL, Fenetres.DetailsT));
    fetch::WinSocket::PlacerAuChargement(Fenetres.SocketPlaceRead,
                                         QPoint(Fenetres.SocketL, Fenetres.SocketT));
}

QRect App::BornesWinDetails() const {
    return WinDetails::Bornes();
}

int App::ValSlidPause() const {
    return WinDetails::exists() ? WinDetails::instance().ValSlidPause() : 0;
}

bool App::PasSuppSiIdDiff() {
    return WinDetails::exists() ? WinDetails::instance().GardeSuppression() : Fenetres.PasSuppSiIdDiff;
}

void App::DetailsTest(bool erreurID) {
    WinDetails::instance().AffTest(!erreurID);
}

void App::DetailsFin(const QString& text) {
    WinDetails::instance().AffFin(text);
}

void App::DetailsRaisons(const QString& raisons) {
    WinDetails::instance().AffRaisons(raisons);
}

// The spam label and its help tag, from the runs' starts and ends and from the requests after each message.
void App::DetailsNbSpam(const QString& label, const QString& helpTag) {
    WinDetails::instance().AffNbSpam(label, helpTag);
}

void App::DetailsCompte(const QString& text) {
    WinDetails::instance().AffCompte(text);
}

void App::DetailsIDs(const QString& asked, const QString& received) {
    WinDetails::instance().AffIDs(asked, received);
}

void App::RecreerWinSocket() {
    fetch::WinSocket::Recreer();
}

void App::AjoutWinLog(const QString& text) {
    if (purge::WinLog::exists()) purge::WinLog::instance().AjoutHist(text);
}

QRect App::BornesWinSocket() const {
    return fetch::WinSocket::Bornes();
}

bool App::PrefsIllisibles() const {
    return m_prefs && m_prefs->LoadFailed();
}

void App::PrefsSauver(bool quitting) {
    Q_UNUSED(quitting); // both callers write the same thing
    store::PrefsFile& file = FichierPrefs();
    const Fncts::ResultatFichier result = file.Sauver();
    montrerAvis(file.AvisUtilisateur());
    if (!result) Fncts::SignalerEchecFichier(result.erreur);
}

QString App::FichierHistorique() const {
    const QString dir = Fncts::GetItemMoT_f(Fncts::DossierPref, true);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(store::kNomFichierHist);
}

void App::HistCharger(const QString& file, const QByteArray& encoding) {
    const store::ChargementHist result = store::HistCharger(file, encoding, Settings.HistMessSupp);
    const bool historique = file == FichierHistorique();
    // The history of this run: the user learns what follows from it too.
    if (result.etat == store::HistLoad::Failed)
        Fncts::SignalerEchecFichier(
            historique ? result.erreur + u'\n' + Localisation::Txt_HistIllisibleDemarrage() : result.erreur);
    if (historique) m_histLoadFailed = result.etat == store::HistLoad::Failed;
}

Fncts::ResultatFichier App::EcrireHist(const QString& file, const QByteArray& encoding) {
    // The last purge's entries are never cut away, whatever their size.
    return store::HistSauver(file, encoding, Settings.HistMessSupp, Settings.HistMaxTaille,
                             std::min(m_histProtege, Settings.HistMessSupp.size()));
}

void App::HistSauver(const QString& file, const QByteArray& encoding) {
    // After a purge's write still under way (a quit that did not wait for the run): written after it.
    PrendreEcritureHist();
    if (m_histLoadFailed && file == FichierHistorique()) return; // keep what could not be read
    const Fncts::ResultatFichier result = EcrireHist(file, encoding);
    if (!result) Fncts::SignalerEchecFichier(result.erreur);
}

purge::EcritureHist App::HistInscrire(const QString& entrees) {
    PrendreEcritureHist();
    m_histEntreesPurge.clear();
    // A history that could not be read is never written over: no deletion can then have its entry.
    if (m_histLoadFailed || FichierHistorique().isEmpty()) return {};
    m_histAvantPurge = Settings.HistMessSupp;
    return EcrireHistAuCalcul(Settings.HistMessSupp, entrees, false);
}

purge::EcritureHist App::HistConfirmer(const QString& entrees) {
    PrendreEcritureHist();
    return EcrireHistAuCalcul(std::exchange(m_histAvantPurge, {}), entrees, true);
}

purge::EcritureHist App::EcrireHistAuCalcul(QString avant, const QString& entrees, bool confirmation) {
    // The texts are shared with the pool, not copied: the history in memory changes only once the end
    // is taken in, here.
    auto texte = std::make_shared<QString>();
    const quint64 numero = ++m_numeroEcritureHist;
    m_ecritureHist = EcritureHistEnCours{store::HistSauverAuCalcul(FichierHistorique(), Fncts::DefAppEncod,
                                                                   std::move(avant), entrees,
                                                                   Settings.HistMaxTaille, texte),
                                         texte,
                                         entrees,
                                         confirmation,
                                         false,
                                         numero};
    return {m_ecritureHist->calcul, [this, numero](bool) { PrendreEcritureHist(numero); }};
}

void App::PrendreEcritureHist(quint64 numero) {
    if (!m_ecritureHist || (numero != 0 && m_ecritureHist->numero != numero)) return;
    EcritureHistEnCours e = std::move(*m_ecritureHist);
    m_ecritureHist.reset();
    const bool ecrit = e.calcul.prendre();
    if (e.confirmation) m_histEntreesPurge.clear();
    if (ecrit) {
        // Cleared while it was written: of what it wrote, only its own entries stay.
        Settings.HistMessSupp = e.effacee ? e.entrees : std::move(*e.texte);
        m_histProtege = e.entrees.size();
        if (!e.confirmation) m_histEntreesPurge = e.entrees;
    } else if (!e.confirmation) {
        // Not written: no purge's entries wait to be settled.
        m_histAvantPurge.clear();
        m_histProtege = 0;
    }
    // Whatever failed (the disk, the memory to join the texts), the history in memory stays as it was, as
    // the file does: an unwritten confirmation leaves the entries as first written, marked, and the save
    // at the run's end writes them again.
}

void App::HistEffacer() {
    // A purge between its first write and its confirmation keeps its entries: they may be all that tells
    // of deletions done. Its confirmation then settles them after the clear, not after what was cleared.
    Settings.HistMessSupp = m_histEntreesPurge;
    m_histProtege = m_histEntreesPurge.size();
    m_histAvantPurge.clear();
    // A write under way no longer brings back the history it began with.
    if (m_ecritureHist) m_ecritureHist->effacee = true;
}

QString App::DossierApplications() {
    // The base of a stored ":name" path: saved preferences rely on it, so it stays where programs live.
    return QStringLiteral("/usr/bin");
}

QString App::DossierChoixApplications() {
    // Where the desktop keeps the entries of the installed applications.
    return QStringLiteral("/usr/share/applications");
}

QString App::FaireMailAppPath(const QString& path) const {
    return store::FaireMailAppPath(path, Settings.MailAppPath, DossierApplications());
}

void App::JouerSon(const QString& name, bool wait) {
    run::JouerSon(name, wait, WinMain::exists() ? WinMain::instance().State.SonExt : QStringList(),
                  Settings.VolSon);
}

void App::OuvrirComposeur(const run::EntreeComposeur& entree, int compte, int taillePolice) {
    FileComposeur.append(entree);
    Ouvreurs.composeur(compte, taillePolice);
}

QIcon App::PtitPoint(Verdict verdict) const {
    switch (verdict) {
    case Verdict::Spam:
        return Ressources::PtitPointRouge();
    case Verdict::Connu:
        return Ressources::PtitPointVert();
    case Verdict::Inco:
        break;
    }
    return Ressources::PtitPointGris();
}

QString App::TableDecalages() const {
    return Ressources::Z_Tab_Dec_Hor();
}

QString App::FiltreApplications() const {
    // On this desktop an application is a desktop entry or a program file; the chooser lists the
    // executable files itself, as no name says which they are.
    return FileTypes::FileType{FileTypes::QueApp().name, {QStringLiteral(".desktop")}, {}}.filter();
}

// --- start and quit ---

bool App::MotDePasseLancement() {
    if (!MotsDePasse.Locked()) return true;
    Ouvreurs.motDePasse();
    // Left with "Quitter" (or with no prompt to answer): the start ends here. After three wrong entries
    // it goes on without the account passwords.
    return !MotsDePasse.Locked() || MotsDePasse.Abandonne();
}

void App::ApresWinPrefs(QObject* context, std::function<void()> ensuite) {
    if (!prefs::WinPrefs::exists()) {
        ensuite();
        return;
    }
    connect(&prefs::WinPrefs::instance(), &QDialog::finished, context, std::move(ensuite),
            Qt::SingleShotConnection);
}

void App::ApresWinInfos(QObject* context, std::function<void()> ensuite) {
    if (!about::WinInfos::exists() || !about::WinInfos::instance().isVisible()) {
        ensuite();
        return;
    }
    connect(&about::WinInfos::instance(), &QDialog::finished, context, std::move(ensuite),
            Qt::SingleShotConnection);
}

void App::CocherWinProgMenu(bool checked) {
    if (MenuBar1::exists()) MenuBar1::WinProgMenu()->setChecked(checked);
}

void App::QuitterAppli() {
    m_appQuitte = true;
    // Every window is asked; a hidden main window too, since only it can turn the quit into a save.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && (w->isVisible() || w == (WinMain::exists() ? &WinMain::instance() : nullptr)))
            w->close();
    m_appQuitte = false;
    if (DrapOkQuit) QCoreApplication::exit(0);
}

void App::ArmerQuit() {
    if (WinMain::exists()) WinMain::instance().ArmerQuit();
}

} // namespace qm
