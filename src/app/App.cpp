#include "app/App.h"

#include "mainwin/WinMain.h"
#include "platform/WindowStack.h"
#include "store/HistoryFile.h"
#include "store/PrefsFile.h"
#include "store/PrefsValues.h"
#include "util/fncts_files.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QtGlobal>

namespace qm {
namespace {
App* g_app = nullptr;
}

App::App() {
    Q_ASSERT(!g_app);
    g_app = this;
}

App::~App() {
    g_app = nullptr;
}

App& App::instance() {
    Q_ASSERT(g_app);
    return *g_app;
}

void App::Event_Opening() {
    Fncts::DefAppEncod = QByteArrayLiteral("UTF-8");
    DrapEventEnCours = false;
    DefMailEncod = QByteArrayLiteral("UTF-16");
}

int App::Fnct_NbFenetrs() const {
    return int(platform::WindowStack::windows().size());
}

QWidget* App::Fnct_FenetrNo(int index) const {
    return platform::WindowStack::windows().value(index);
}

namespace {

store::PrefsFile prefsFile(App& app) {
    WinMain& win = WinMain::instance();
    store::PrefsFile file(app.Settings, app.Fenetres, win.State, app.MotsDePasse);
    file.folder = Fncts::DossierPref;
    if (const QScreen* first = QGuiApplication::screens().value(0)) file.screen = first->size();
    file.allowedOpen = {&win};
    return file;
}

// The preferences file could not be read at start: this run never writes it.
bool g_prefsLoadFailed = false;

} // namespace

bool App::PrefsCharger() {
    store::PrefsFile file = prefsFile(*this);
    const bool firstRun = file.Charger();
    g_prefsLoadFailed = file.LoadFailed();
    return firstRun;
}

void App::PrefsSauver(bool quitting) {
    Q_UNUSED(quitting); // both callers write the same thing
    if (g_prefsLoadFailed) return;
    prefsFile(*this).Sauver();
}

QString App::FichierHistorique() const {
    const QString dir = Fncts::GetItemMoT_f(Fncts::DossierPref, true);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(store::kNomFichierHist);
}

void App::HistCharger(const QString& file, const QByteArray& encoding) {
    const store::HistLoad result = store::HistCharger(file, encoding, Settings.HistMessSupp);
    if (file == FichierHistorique()) m_histLoadFailed = result == store::HistLoad::Failed;
}

void App::HistSauver(const QString& file, const QByteArray& encoding) {
    if (m_histLoadFailed && file == FichierHistorique()) return; // keep what could not be read
    store::HistSauver(file, encoding, Settings.HistMessSupp, Settings.HistMaxTaille);
}

QString App::DossierApplications() {
    return QStringLiteral("/usr/bin");
}

QString App::FaireMailAppPath(const QString& path) const {
    return store::FaireMailAppPath(path, Settings.MailAppPath, DossierApplications());
}

} // namespace qm
