#include "status/WinCpteMess.h"

#include "app/App.h"
#include "mainwin/WinMain.h"
#include "platform/Sound.h"
#include "platform/WindowStack.h"
#include "store/WindowPlaces.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {
namespace {
WinCpteMessG* g_global = nullptr;
WinCpteMessN* g_normal = nullptr;

constexpr int kMarqueurL = 10;
constexpr int kMarqueurH = 28;
const QSize kMinCpteMess{150, 100};
} // namespace

WinCpteMess::WinCpteMess(const QString& name, Qt::WindowFlags flags) : QWidget(nullptr, flags) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Quillmoat"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    ListBoxCpteMess = new QTreeWidget(this);
    ListBoxCpteMess->setObjectName(QStringLiteral("ListBoxCpteMess"));
    ListBoxCpteMess->setColumnCount(2);
    ListBoxCpteMess->setHeaderHidden(true);
    ListBoxCpteMess->setRootIsDecorated(false);
    ListBoxCpteMess->header()->setStretchLastSection(true);
    layout->addWidget(ListBoxCpteMess);
    auto* buttons = new QHBoxLayout;
    PushButtRel = new QPushButton(this);
    PushButtRel->setObjectName(QStringLiteral("PushButtRel"));
    PushButtShow = new QPushButton(this);
    PushButtShow->setObjectName(QStringLiteral("PushButtShow"));
    buttons->addWidget(PushButtRel);
    buttons->addWidget(PushButtShow);
    layout->addLayout(buttons);
    connect(PushButtRel, &QPushButton::clicked, this, &WinCpteMess::PushButtRel_Pressed);
    connect(PushButtShow, &QPushButton::clicked, this, &WinCpteMess::PushButtShow_Pressed);

    RectangleBounce = new QFrame(this);
    RectangleBounce->setObjectName(QStringLiteral("RectangleBounce"));
    RectangleBounce->setAutoFillBackground(true);
    RectangleBounce->setAttribute(Qt::WA_TransparentForMouseEvents);
    RectangleBounce->hide();

    TimerList.setInterval(1);
    TimerList.setSingleShot(true);
    connect(&TimerList, &QTimer::timeout, this, &WinCpteMess::TimerList_Action);
    TimerBounceRect.setInterval(250);
    connect(&TimerBounceRect, &QTimer::timeout, this, &WinCpteMess::TimerBounceRect_Action);
}

WinCpteMess::~WinCpteMess() {
    if (g_global == this) g_global = nullptr;
    if (g_normal == this) g_normal = nullptr;
}

WinCpteMessG::WinCpteMessG()
    : WinCpteMess(QStringLiteral("WinCpteMessG"), Qt::Tool | Qt::WindowStaysOnTopHint) {}

WinCpteMessN::WinCpteMessN() : WinCpteMess(QStringLiteral("WinCpteMessN"), Qt::Tool) {}

WinCpteMessG& WinCpteMessG::instance() {
    if (!g_global) g_global = new WinCpteMessG;
    return *g_global;
}

bool WinCpteMessG::exists() {
    return g_global != nullptr;
}

WinCpteMessN& WinCpteMessN::instance() {
    if (!g_normal) g_normal = new WinCpteMessN;
    return *g_normal;
}

bool WinCpteMessN::exists() {
    return g_normal != nullptr;
}

void WinCpteMess::ReleaseAll() {
    delete g_global;
    delete g_normal;
}

void WinCpteMess::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_ouverte) {
        m_ouverte = true;
        Event_Opening();
    }
}

void WinCpteMess::Event_Opening() {
    Fncts::DecPosCtrl(this);
    const AppSettings& s = App::instance().Settings;
    QSize screen(1024, 768);
    if (const QScreen* first = QGuiApplication::screens().value(0)) screen = first->size();
    const Place p = store::OnScreenPlace(Place{s.WCpteMessL, s.WCpteMessT, s.WCpteMessW, s.WCpteMessH},
                                         kMinCpteMess, screen, store::CountWindowFallback(screen));
    setGeometry(p.L, p.T, p.W, p.H);
    QPalette pal = RectangleBounce->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0x55FF0000));
    RectangleBounce->setPalette(pal);
    // Created enabled, the fetch button would let a fetch start beside a running purge.
    PushButtRel->setEnabled(Fncts::DrapMenu);
    App::instance().RefreshCpteMess(-1, -1, true);
    SetModeBounce(Mode::Single);
    if (WinMain::exists() && !WinMain::instance().SegButtCpteMess->isChecked())
        WinMain::instance().SegButtCpteMess->setChecked(true);
}

void WinCpteMess::closeEvent(QCloseEvent* event) {
    const MainState* st = WinMain::exists() ? &WinMain::instance().State : nullptr;
    const bool runActive = st && (st->BtnReleverMessOn || st->BtnSupprMessOn);
    if (!runActive && !Fncts::DrapMenu) {
        platform::beep();
        event->ignore();
        return;
    }
    AppSettings& s = App::instance().Settings;
    s.WCpteMessL = geometry().x();
    s.WCpteMessT = geometry().y();
    s.WCpteMessW = geometry().width();
    s.WCpteMessH = geometry().height();
    m_ouverte = false;
    TimerBounceRect.stop();
    MarqueurAuRepos();
    if (WinMain::exists() && WinMain::instance().SegButtCpteMess->isChecked())
        WinMain::instance().SegButtCpteMess->setChecked(false);
    event->accept();
}

void WinCpteMess::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !App::exists()) return;
    App& app = App::instance();
    if (app.DrapOkQuit) return;
    if (Fncts::CmLabBlockUI(2, this, nullptr, nullptr)) app.FenetrFront = nullptr;
}

void WinCpteMess::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_lockRight) {
        RectangleBounce->resize(width() - m_rightMargin - RectangleBounce->x(), RectangleBounce->height());
    }
}

WinCpteMess::Mode WinCpteMess::ModeBounce() const {
    if (!TimerBounceRect.isActive()) return Mode::Off;
    return TimerBounceRect.isSingleShot() ? Mode::Single : Mode::Multiple;
}

void WinCpteMess::SetModeBounce(Mode mode) {
    TimerBounceRect.stop();
    if (mode == Mode::Off) return;
    TimerBounceRect.setSingleShot(mode == Mode::Single);
    TimerBounceRect.start();
}

void WinCpteMess::MarqueurSurListe() {
    RectangleBounce->setGeometry(ListBoxCpteMess->geometry());
    m_rightMargin = width() - ListBoxCpteMess->geometry().right() - 1;
    m_lockRight = true;
}

void WinCpteMess::MarqueurAuRepos() {
    m_tick = 0;
    RectangleBounce->hide();
    m_lockRight = false;
    RectangleBounce->setGeometry(0, ListBoxCpteMess->y(), kMarqueurL, kMarqueurH);
}

void WinCpteMess::TimerBounceRect_Action() {
    if (TimerBounceRect.isSingleShot()) {
        MarqueurAuRepos();
        return;
    }
    RectangleBounce->setVisible(m_tick == 0 || m_tick == 2);
    if (RectangleBounce->isVisible()) RectangleBounce->raise();
    m_tick = (m_tick + 1) % 6;
}

void WinCpteMess::AjouterMaj(int ligne, int nbMess) {
    m_pending.emplace_back(ligne, nbMess);
    TimerList.start();
}

QString WinCpteMess::TexteCompte(int nbMess) {
    return nbMess < 0 ? QStringLiteral(" ") : QString::number(nbMess);
}

void WinCpteMess::TimerList_Action() {
    while (!m_pending.empty()) {
        const auto [ligne, nb] = m_pending.front();
        m_pending.pop_front();
        if (ligne == -1) {
            ++m_reconstructions;
            ListBoxCpteMess->clear();
            if (!WinMain::exists()) continue;
            const Accounts& comptes = WinMain::instance().State.Comptes;
            for (int i = 0; i < comptes.size(); ++i) {
                auto* row = new QTreeWidgetItem(ListBoxCpteMess);
                row->setText(0, TexteCompte(comptes[i].NbMessage));
                row->setText(1, comptes[i].UserCpte);
            }
        } else if (QTreeWidgetItem* row = ListBoxCpteMess->topLevelItem(ligne)) {
            row->setText(0, TexteCompte(nb));
        }
    }
}

void WinCpteMess::PushButtRel_Pressed() {
    if (!WinMain::exists()) return;
    WinMain& w = WinMain::instance();
    // Never a fetch beside a running purge: both would share one connection.
    if (w.State.BtnSupprMessOn) return;
    w.BevBtnRelAct(0, false);
}

void WinCpteMess::PushButtShow_Pressed() {
    if (!App::instance().AppIsFront) Fncts::AppliAuPplan();
    platform::WindowStack::bringToFront(&WinMain::instance());
}

} // namespace qm
