#include "mainwin/WinMain.h"

#include "filter/ListOps.h"
#include "filter/WordLists.h"
#include "platform/Dialogs.h"
#include "store/PrefsValues.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_files.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_state.h"
#include "util/fncts_update.h"
#include "util/fncts_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace qm {
namespace {
WinMain* g_win = nullptr;
ServicesApp* g_services = nullptr;

template <typename T> T* control(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

WinMain::WinMain(ServicesApp& services) : m_app(services) {
    setObjectName(QStringLiteral("WinMain"));
    setWindowTitle(QStringLiteral("Quillmoat"));
    setMinimumSize(500, 300);
    resize(900, 600);
    TimerQuit.setSingleShot(true);
    TimerQuit.setInterval(10);
    connect(&TimerQuit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(0); });
    TimerVerMaJ.setSingleShot(true);
    TimerVerMaJ.setInterval(1);
    connect(&TimerVerMaJ, &QTimer::timeout, this, &WinMain::TimerVerMaJ_Action);
    CreerControles();
    m_app.MenusSur(this);
    State.Hooks = this;
}

void WinMain::CreerControles() {
    auto* c = new QWidget(this);
    c->setObjectName(QStringLiteral("ZoneCentrale"));
    setCentralWidget(c);
    PushButtRelever = control<QPushButton>(c, "PushButtRelever");
    PushButtRelever->setText(Localisation::Btn_Relever());
    LabPopArwRelever = control<QLabel>(c, "LabPopArwRelever");
    PushButtPurger = control<QPushButton>(c, "PushButtPurger");
    PushButtPurger->setText(Localisation::Btn_Purger());
    BevButtTouchEsp = control<QToolButton>(c, "BevButtTouchEsp");
    PushButtTouchV = control<QPushButton>(c, "PushButtTouchV");
    PushButtTouchB = control<QPushButton>(c, "PushButtTouchB");
    PushButtTouchFg = control<QPushButton>(c, "PushButtTouchFg");
    PushButtTouchFd = control<QPushButton>(c, "PushButtTouchFd");
    PushButtRepOutApp = control<QPushButton>(c, "PushButtRepOutApp");
    PushButtRepInApp = control<QPushButton>(c, "PushButtRepInApp");
    PushButtVerifListe = control<QPushButton>(c, "PushButtVerifListe");
    PushButtBloquerInc = control<QPushButton>(c, "PushButtBloquerInc");
    PushButtTtBloquer = control<QPushButton>(c, "PushButtTtBloquer");
    PushButtTtPasser = control<QPushButton>(c, "PushButtTtPasser");
    PushButtSelLapp = control<QPushButton>(c, "PushButtSelLapp");
    TxtAreaSource = control<QPlainTextEdit>(c, "TxtAreaSource");
    TxtAreaSource->setReadOnly(true);
    EditFieldNbLignCharg = control<QLineEdit>(c, "EditFieldNbLignCharg");
    CheckBoxVerifDest = control<QCheckBox>(c, "CheckBoxVerifDest");
    EditFieldBloquer = control<QLineEdit>(c, "EditFieldBloquer");
    EditFieldPasser = control<QLineEdit>(c, "EditFieldPasser");
    PushButtBloquerMoins = control<QPushButton>(c, "PushButtBloquerMoins");
    PushButtBloquerPlus = control<QPushButton>(c, "PushButtBloquerPlus");
    PushButtPasserMoins = control<QPushButton>(c, "PushButtPasserMoins");
    PushButtPasserPlus = control<QPushButton>(c, "PushButtPasserPlus");
    CheckBoxLappApPurge = control<QCheckBox>(c, "CheckBoxLappApPurge");
    CheckBoxRelApPurge = control<QCheckBox>(c, "CheckBoxRelApPurge");
    CheckBoxAutoRel = control<QCheckBox>(c, "CheckBoxAutoRel");
    EdFieldAutoRelDelai = control<QLineEdit>(c, "EdFieldAutoRelDelai");
    CheckBoxAutoPurg = control<QCheckBox>(c, "CheckBoxAutoPurg");
    SegButtCpteMess = control<QPushButton>(c, "SegButtCpteMess");
    SegButtCpteMess->setCheckable(true);
    connect(SegButtCpteMess, &QPushButton::clicked, this, &WinMain::SegButtCpteMess_Pressed);
    SegButtAffLog = control<QPushButton>(c, "SegButtAffLog");
    SegButtAffLog->setCheckable(true);
    ListBoxMessages = control<QTableView>(c, "ListBoxMessages");
    ListBoxMessages->setModel(&State.Liste);
    ListBoxMotsBloquer = control<QListWidget>(c, "ListBoxMotsBloquer");
    ListBoxMotsPasser = control<QListWidget>(c, "ListBoxMotsPasser");
    // Until start-up completes nothing may be used.
    for (QWidget* w : c->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->setEnabled(false);
    SegButtCpteMess->setEnabled(true);
    SegButtAffLog->setEnabled(true);
    ListBoxMessages->setEnabled(true);
    ListBoxMotsBloquer->setEnabled(true);
    ListBoxMotsPasser->setEnabled(true);
}

void WinMain::SetServices(ServicesApp* services) {
    g_services = services;
}

WinMain& WinMain::instance() {
    if (!g_win) {
        Q_ASSERT(g_services);
        g_win = new WinMain(*g_services);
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
    m_app.Etape(QStringLiteral("WinMain.Event_Opening"));
    m_app.FenetreActivee(this);
    AppSettings& settings = m_app.Reglages();
    const WindowSettings& fenetres = m_app.ReglagesFenetres();
    settings.DateDuJour = QDateTime::currentDateTime();
    State.Opening(settings.DateDuJour, QLocale());
    if (!ChoisirDossierPref()) {
        Fncts::MyDialogBox(
            Fncts::TexteErreurInterne({QStringLiteral("Impossible to create the Preferences folder.")}),
            QString(), Localisation::Btn_Quit(), QString(), QString(), Fncts::IconeAttention);
        TimerQuit.start();
        return;
    }
    filter::ResetListe(State, true);
    m_app.ChargerPrefs();
    CheckBoxVerifDest->setChecked(fenetres.VerifDest);
    CheckBoxLappApPurge->setChecked(fenetres.LappApPurge);
    CheckBoxRelApPurge->setChecked(fenetres.RelApPurge);
    CheckBoxAutoRel->setChecked(fenetres.AutoRel);
    CheckBoxAutoPurg->setChecked(fenetres.AutoPurg);
    EdFieldAutoRelDelai->setText(fenetres.DelaiTempo);
    EditFieldNbLignCharg->setText(fenetres.NbLignCharg);
    m_app.HistCharger();
    m_app.DefVolSon();
    setGeometry(fenetres.MainPlace.rect());
    show();
    if (!filter::DicosCharger(State, Fncts::DossierPref)) {
        // Start-up has not completed, so the closing saves nothing and the program quits.
        Fncts::DrapMenu = true;
        close();
        return;
    }
    Fncts::DrapMenu = true;
    m_app.EnableMenuBoutons();
    Fncts::AinitProg = true;
}

void WinMain::SegButtCpteMess_Pressed() {
    const bool now = SegButtCpteMess->isChecked();
    m_app.AffCpteMess({.avant = !now, .apres = now});
}

void WinMain::URLCnctVerMaJ_Send(const QUrl& address, int timeoutSeconds) {
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutSeconds * 1000);
    QNetworkReply* reply = URLCnctVerMaJ.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] {
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError) {
            Fncts::TexteVerMaJ = address.toString() + QLatin1Char('\n') + QString::fromUtf8(reply->readAll());
        } else {
            QString text = QString::number(int(reply->error())) + QLatin1Char(' ') + reply->errorString();
            text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            Fncts::TexteVerMaJ = text;
        }
        TimerVerMaJ.setInterval(1);
        TimerVerMaJ.start();
    });
}

void WinMain::TimerVerMaJ_Action() {
    const bool busy = Fncts::VrfVerMaJ(m_app.VersionCourte(), Localisation::Txt_Ver_a_jour(),
                                       Localisation::Txt_Ver_Nouv(), Localisation::Txt_Ver_MaJ_impo(),
                                       Localisation::Btn_Ok(), Localisation::Btn_Historic(),
                                       Localisation::Btn_SiteWeb(), Localisation::Btn_Fermer());
    if (busy) {
        TimerVerMaJ.setInterval(1000);
        TimerVerMaJ.start();
    } else {
        TimerVerMaJ.setInterval(1);
    }
}

void WinMain::EnableMenuBoutons() {
    m_app.EnableMenuBoutons();
}

void WinMain::SetPurgeEnabled(bool enabled) {
    PushButtPurger->setEnabled(enabled);
}

void WinMain::RefreshCpteMess(int account, int count) {
    m_app.RefreshCpteMessLigne(account, count);
}

void WinMain::SetSpamLabel(const QString& text) {
    Requetes.Poster({run::CodeRequete::LabelSpam, text, {}});
}

void WinMain::SetSpamLabelHelpTag(const QString& text) {
    Requetes.Poster({run::CodeRequete::AideLabelSpam, text, {}});
}

void WinMain::MessageInterne(const QString& text) {
    Requetes.Poster({run::CodeRequete::MessageBox, text, {}});
}

bool WinMain::CountWindowsShown() const {
    return SegButtCpteMess->isChecked();
}

void WinMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (Fncts::CmLabBlockUI(Fncts::kLabBlockActivation, this, nullptr, nullptr))
            m_app.FenetreActivee(this);
    }
}

void WinMain::closeEvent(QCloseEvent* event) {
    // The close itself is always cancelled: the window stays until the application quits.
    event->ignore();
    if (Fncts::AinitProg && !TimerQuit.isActive()) {
        Fncts::AinitProg = false;
        m_app.QuitDecide();
        AppSettings& settings = m_app.Reglages();
        WindowSettings& fenetres = m_app.ReglagesFenetres();
        fenetres.MainPlace = Place::of(geometry());
        // The controls hold these settings while the program runs.
        fenetres.VerifDest = CheckBoxVerifDest->isChecked();
        fenetres.LappApPurge = CheckBoxLappApPurge->isChecked();
        fenetres.RelApPurge = CheckBoxRelApPurge->isChecked();
        fenetres.AutoRel = CheckBoxAutoRel->isChecked();
        fenetres.AutoPurg = CheckBoxAutoPurg->isChecked();
        fenetres.DelaiTempo = EdFieldAutoRelDelai->text();
        fenetres.NbLignCharg = EditFieldNbLignCharg->text();
        const bool cpteAffiche = SegButtCpteMess->isChecked();
        settings.MemParamSauv = {store::TexteBool(cpteAffiche), QString(), QString()};
        filter::DicosSauver(State, Fncts::DossierPref);
        // A shown count window closes first, so its place is in the file.
        m_app.AffCpteMess({.avant = cpteAffiche, .apres = false});
        m_app.HistSauver();
        m_app.PrefsSauver();
    }
    TimerQuit.start();
}

} // namespace qm
