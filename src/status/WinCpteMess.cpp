#include "status/WinCpteMess.h"

#include "platform/AnchorLayout.h"
#include "platform/Sound.h"
#include "store/WindowPlaces.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace qm {
namespace {
WinCpteMessG* g_global = nullptr;
WinCpteMessN* g_normal = nullptr;
SourceCpteMess* g_source = nullptr;

// Without a source (tests of the window alone) there is nothing to list and nothing to tell.
class SansSource : public SourceCpteMess {
public:
    QList<Ligne> Lignes() const override { return {}; }
    bool RunActive() const override { return false; }
    bool PurgeActive() const override { return false; }
    Place PlaceSauvee() const override { return {}; }
    void SauverPlace(const Place&) override {}
    void Affichee(bool) override {}
    void Relever() override {}
    void MontrerWinMain() override {}
    void Activee() override {}
    bool QuitEnCours() const override { return false; }
    bool QuitAccepte() const override { return false; }
    void ArmerQuit() override {}
};

SourceCpteMess& source() {
    static SansSource none;
    return g_source != nullptr ? *g_source : none;
}

// The window's design: its size, the list, and the marker's resting strip at the list's top left.
const QSize kDesign{210, 160};
const QSize kMinFenetre{50, 50};
const QRect kListe{11, 11, 188, 126};
const QRect kMarqueurRepos{0, 11, 10, 28};
const platform::Anchors kAncresRepos{.left = true, .top = true, .bottom = true};
// A saved place smaller than this is not taken back.
const QSize kMinCpteMess{150, 100};
} // namespace

WinCpteMess::WinCpteMess(const QString& name, Qt::WindowFlags flags) : QWidget(nullptr, flags) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Quillmoat"));
    resize(kDesign);
    m_layout = new platform::AnchorLayout(this, kDesign);
    m_layout->setMinimumWindowSize(kMinFenetre);
    ListBoxCpteMess = new QTreeWidget(this);
    ListBoxCpteMess->setObjectName(QStringLiteral("ListBoxCpteMess"));
    ListBoxCpteMess->setColumnCount(2);
    ListBoxCpteMess->setHeaderHidden(true);
    ListBoxCpteMess->setRootIsDecorated(false);
    ListBoxCpteMess->header()->setStretchLastSection(true);
    ListBoxCpteMess->setColumnWidth(0, 30); // the count; the name takes the rest
    m_layout->place(ListBoxCpteMess, kListe, {.left = true, .top = true, .right = true, .bottom = true});
    PushButtRel = new QPushButton(Localisation::Btn_Relever(), this);
    PushButtRel->setObjectName(QStringLiteral("PushButtRel"));
    m_layout->place(PushButtRel, QRect(11, 141, 56, 16), {.left = true, .bottom = true});
    PushButtShow = new QPushButton(Localisation::Btn_Afficher(), this);
    PushButtShow->setObjectName(QStringLiteral("PushButtShow"));
    m_layout->place(PushButtShow, QRect(143, 141, 56, 16), {.right = true, .bottom = true});
    connect(PushButtRel, &QPushButton::clicked, this, &WinCpteMess::PushButtRel_Pressed);
    connect(PushButtShow, &QPushButton::clicked, this, &WinCpteMess::PushButtShow_Pressed);

    RectangleBounce = new QFrame(this);
    RectangleBounce->setObjectName(QStringLiteral("RectangleBounce"));
    RectangleBounce->setAutoFillBackground(true);
    RectangleBounce->setAttribute(Qt::WA_TransparentForMouseEvents);
    RectangleBounce->hide();
    m_layout->place(RectangleBounce, kMarqueurRepos, kAncresRepos);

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

void WinCpteMess::SetSource(SourceCpteMess* src) {
    g_source = src;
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
    QSize screen(1024, 768);
    if (const QScreen* first = QGuiApplication::screens().value(0)) screen = first->size();
    const Place p = store::OnScreenPlace(source().PlaceSauvee(), kMinCpteMess, screen,
                                         store::CountWindowFallback(screen));
    setGeometry(p.rect());
    QPalette pal = RectangleBounce->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0x55FF0000));
    RectangleBounce->setPalette(pal);
    // Created enabled, the fetch button would let a fetch start beside a running purge.
    PushButtRel->setEnabled(Fncts::DrapMenu);
    AjouterMaj(-1, -1);
    SetModeBounce(Mode::Single);
    source().Affichee(true);
}

void WinCpteMess::closeEvent(QCloseEvent* event) {
    // An application quit goes through the main window's save first: until then the close waits.
    if (source().QuitEnCours() && !source().QuitAccepte()) {
        event->ignore();
        source().ArmerQuit();
        return;
    }
    if (!source().QuitAccepte() && !source().RunActive() && !Fncts::DrapMenu) {
        platform::beep();
        event->ignore();
        return;
    }
    source().SauverPlace(Place::of(geometry()));
    m_ouverte = false;
    TimerBounceRect.stop();
    MarqueurAuRepos();
    source().Affichee(false);
    event->accept();
}

void WinCpteMess::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) source().Activee();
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
    // Anchored on every edge like the list, it keeps covering the list through resizes.
    m_layout->place(RectangleBounce, m_layout->designRect(ListBoxCpteMess),
                    {.left = true, .top = true, .right = true, .bottom = true});
}

void WinCpteMess::MarqueurAuRepos() {
    m_tick = 0;
    RectangleBounce->hide();
    m_layout->place(RectangleBounce, kMarqueurRepos, kAncresRepos);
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
            for (const SourceCpteMess::Ligne& l : source().Lignes()) {
                auto* row = new QTreeWidgetItem(ListBoxCpteMess);
                row->setText(0, TexteCompte(l.nbMess));
                row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
                row->setText(1, l.compte);
            }
        } else if (QTreeWidgetItem* row = ListBoxCpteMess->topLevelItem(ligne)) {
            row->setText(0, TexteCompte(nb));
        }
    }
}

void WinCpteMess::PushButtRel_Pressed() {
    // Never a fetch beside a running purge: both would share one connection.
    if (!source().PurgeActive()) source().Relever();
}

void WinCpteMess::PushButtShow_Pressed() {
    source().MontrerWinMain();
}

} // namespace qm
