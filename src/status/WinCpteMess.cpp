#include "status/WinCpteMess.h"

#include "platform/AnchorLayout.h"
#include "platform/Rectangle.h"
#include "platform/Sound.h"
#include "store/WindowPlaces.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QWindow>
#include <QtMath>
#include <algorithm>

namespace qm {
namespace {
WinCpteMessG* g_global = nullptr;
WinCpteMessN* g_normal = nullptr;
SourceCpteMess* g_source = nullptr;
// Closed variants wait for the event loop to delete them; the end of the program may come first.
QList<QPointer<WinCpteMess>> g_fermees;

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
    void ArretUrgence() override {}
    QWidget* FenetreProgramme() const override { return nullptr; }
};

SourceCpteMess& source() {
    static SansSource none;
    return g_source != nullptr ? *g_source : none;
}

// The marker's clock: only its own ticks matter to the window, this just dates them.
qint64 maintenant() {
    static QElapsedTimer horloge;
    if (!horloge.isValid()) horloge.start();
    return horloge.elapsed();
}

// The window's design.
const QSize kDesign{210, 160};
const QSize kMinFenetre{50, 50};
const QSize kMaxFenetre{32000, 32000};
const QRect kListe{11, 11, 188, 126};
const QRect kBoutonRel{11, 141, 56, 16};
const QRect kBoutonShow{143, 141, 56, 16};
const platform::Anchors kAncresListe{.left = true, .top = true, .right = true, .bottom = true};
const platform::Anchors kAncresRel{.left = true, .bottom = true};
const platform::Anchors kAncresShow{.right = true, .bottom = true};
// The marker at rest: a thin strip at the window's left edge, level with the list's top.
const QSize kMarqueurRepos{10, 28};
const platform::Anchors kAncresRepos{.left = true, .top = true, .bottom = true};
constexpr quint32 kRougeMarqueur = 0xFF0000;
constexpr quint32 kRougeTranslucide = 0x55FF0000; // alpha byte: 0x55 of transparency
constexpr int kPoliceListe = 11;
constexpr int kPoliceBoutons = 10;
constexpr int kColonneCompte = 30;

} // namespace

WinCpteMess::WinCpteMess(const QString& name, bool global)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           (global ? Qt::WindowStaysOnTopHint : Qt::WindowFlags())),
      m_global(global) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Quillmoat"));
    resize(kDesign);
    m_layout = new platform::AnchorLayout(this, kDesign);
    m_layout->setMinimumWindowSize(kMinFenetre);
    setMaximumSize(kMaxFenetre);

    ListBoxCpteMess = new QTreeWidget(this);
    ListBoxCpteMess->setObjectName(QStringLiteral("ListBoxCpteMess"));
    ListBoxCpteMess->setColumnCount(2);
    ListBoxCpteMess->setHeaderHidden(true);
    ListBoxCpteMess->setRootIsDecorated(false);
    ListBoxCpteMess->setItemsExpandable(false);
    ListBoxCpteMess->setSortingEnabled(false);
    ListBoxCpteMess->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBoxCpteMess->setDragDropMode(QAbstractItemView::NoDragDrop);
    ListBoxCpteMess->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBoxCpteMess->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBoxCpteMess->setAttribute(Qt::WA_MacShowFocusRect, false);
    ListBoxCpteMess->header()->setStretchLastSection(true);
    ListBoxCpteMess->header()->setSectionResizeMode(QHeaderView::Fixed);
    QFont policeListe = ListBoxCpteMess->font();
    policeListe.setPointSize(kPoliceListe);
    ListBoxCpteMess->setFont(policeListe);
    // The count column is 30 wide, or as wide as five digits and the cell's margins when the font needs
    // more: a count is never cut to "…". The header's own minimum would widen it.
    ListBoxCpteMess->header()->setMinimumSectionSize(1);
    const int marge =
        ListBoxCpteMess->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListBoxCpteMess) + 1;
    const int chiffres =
        qCeil(QFontMetricsF(policeListe).horizontalAdvance(QStringLiteral("88888"))) + 2 * marge;
    ListBoxCpteMess->setColumnWidth(0,
                                    std::max(kColonneCompte, chiffres)); // the count; the name takes the rest
    m_layout->place(ListBoxCpteMess, kListe, kAncresListe);
    ListBoxCpteMess_Opening();

    TimerList.setInterval(1);
    TimerList.setSingleShot(true);

    QFont policeBoutons = font();
    policeBoutons.setPointSize(kPoliceBoutons);
    PushButtRel = new QPushButton(Localisation::Btn_Relever(), this);
    PushButtRel->setObjectName(QStringLiteral("PushButtRel"));
    PushButtRel->setFont(policeBoutons);
    PushButtRel->setAutoDefault(false);
    m_layout->place(PushButtRel, kBoutonRel, kAncresRel);
    PushButtShow = new QPushButton(Localisation::Btn_Afficher(), this);
    PushButtShow->setObjectName(QStringLiteral("PushButtShow"));
    PushButtShow->setFont(policeBoutons);
    PushButtShow->setAutoDefault(false);
    m_layout->place(PushButtShow, kBoutonShow, kAncresShow);

    RectangleBounce = new platform::Rectangle(this);
    RectangleBounce->setObjectName(QStringLiteral("RectangleBounce"));
    RectangleBounce->setFillColor(platform::CouleurDesign(kRougeMarqueur));
    RectangleBounce->setBorderColor(platform::CouleurDesign(0x000000));
    RectangleBounce->setBorderWidth(0);
    RectangleBounce->setCornerSize(16);
    RectangleBounce->hide();
    m_layout->place(RectangleBounce, QRect(QPoint(0, kListe.top()), kMarqueurRepos), kAncresRepos);

    TimerBounceRect.setInterval(MarqueurCpteMess::kPeriode);

    // Member 0 of the blocking labels, and its partner.
    Fncts::LabBlockUI_Installer(this);

    // Handlers last, so that no initial value runs one.
    connect(&TimerList, &QTimer::timeout, this, &WinCpteMess::TimerList_Action);
    connect(PushButtRel, &QPushButton::clicked, this, &WinCpteMess::PushButtRel_Pressed);
    connect(PushButtShow, &QPushButton::clicked, this, &WinCpteMess::PushButtShow_Pressed);
    connect(&TimerBounceRect, &QTimer::timeout, this, &WinCpteMess::TimerBounceRect_Action);
}

WinCpteMess::~WinCpteMess() {
    if (g_global == this) g_global = nullptr;
    if (g_normal == this) g_normal = nullptr;
}

WinCpteMessG::WinCpteMessG() : WinCpteMess(QStringLiteral("WinCpteMessG"), true) {}

WinCpteMessN::WinCpteMessN() : WinCpteMess(QStringLiteral("WinCpteMessN"), false) {}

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
    for (const QPointer<WinCpteMess>& w : std::as_const(g_fermees))
        delete w.data();
    g_fermees.clear();
}

void WinCpteMess::Fermer(bool global) {
    QPointer<WinCpteMess> w = global ? static_cast<WinCpteMess*>(g_global) : g_normal;
    if (!w) return;
    if (!w->isVisible()) {
        // Made by a request but never opened: nothing to keep of it.
        delete w.data();
        return;
    }
    w->m_parProgramme = true;
    w->close();
    if (w) w->m_parProgramme = false;
}

QLabel* WinCpteMess::LabBlockUI(int index) const {
    return Fncts::LabBlockMembre(this, index);
}

// ---------------------------------------------------------------- opening and closing

void WinCpteMess::setVisible(bool visible) {
    // The normal variant floats above the program's windows: it is transient for the main window.
    if (visible && !m_global) {
        QWidget* main = source().FenetreProgramme();
        if (main != nullptr && main->windowHandle() != nullptr) {
            create();
            if (QWindow* handle = windowHandle()) handle->setTransientParent(main->windowHandle());
        }
    }
    QWidget::setVisible(visible);
}

void WinCpteMess::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_ouverte) {
        m_ouverte = true;
        Event_Opening();
    }
}

Place WinCpteMess::PlaceOuverture(const Place& saved, QSize screen) {
    return store::OnScreenPlace(saved, kMinFenetre, screen, store::CountWindowFallback(screen));
}

void WinCpteMess::Event_Opening() {
    Fncts::DecPosCtrl(this);
    QSize screen(1024, 768);
    if (const QScreen* first = QGuiApplication::screens().value(0)) screen = first->size();
    const Place p = PlaceOuverture(source().PlaceSauvee(), screen);
    // A corrected place is kept at once, as the window's place from now on.
    if (p != source().PlaceSauvee()) source().SauverPlace(p);
    setGeometry(p.rect());
    RectangleBounce->setFillColor(platform::CouleurDesign(kRougeTranslucide));
    // Created enabled, the fetch button would let a fetch start beside a running purge.
    ActiverRelever(Fncts::DrapMenu);
    AjouterMaj(-1, -1);
    m_marqueur.Ouverture(maintenant());
    TimerBounceRect.setSingleShot(true);
    TimerBounceRect.start(MarqueurCpteMess::kPeriode);
    source().Affichee(true);
}

FermetureCpteMess WinCpteMess::DecisionFermeture(bool appQuitte, bool quitAccepte, bool runActive,
                                                 bool drapMenu) {
    if (appQuitte) return quitAccepte ? FermetureCpteMess::Fermer : FermetureCpteMess::RefuserArmerQuit;
    return runActive || drapMenu ? FermetureCpteMess::Fermer : FermetureCpteMess::RefuserBip;
}

bool WinCpteMess::Event_CancelClosing(bool appQuitting) {
    // The program's own close (a switch of variant, the quit) is not the user's: nothing refuses it.
    if (!m_parProgramme) {
        switch (
            DecisionFermeture(appQuitting, source().QuitAccepte(), source().RunActive(), Fncts::DrapMenu)) {
        case FermetureCpteMess::RefuserArmerQuit:
            source().ArmerQuit();
            return true;
        case FermetureCpteMess::RefuserBip:
            platform::beep();
            return true;
        case FermetureCpteMess::Fermer:
            break;
        }
    }
    source().SauverPlace(Place::of(geometry()));
    source().Affichee(false);
    return false;
}

void WinCpteMess::closeEvent(QCloseEvent* event) {
    if (Event_CancelClosing(source().QuitEnCours())) {
        event->ignore();
        return;
    }
    // Its timers end with it; the next use of the accessor makes a new window.
    m_ouverte = false;
    TimerList.stop();
    TimerBounceRect.stop();
    m_marqueur.Fermeture();
    if (g_global == this) g_global = nullptr;
    if (g_normal == this) g_normal = nullptr;
    g_fermees.removeAll(nullptr);
    g_fermees.append(this);
    deleteLater();
    event->accept();
}

void WinCpteMess::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) source().Activee();
}

// ---------------------------------------------------------------- resizing

LargeursCpteMess WinCpteMess::Largeurs(int largeur, bool raccourci) {
    if (largeur >= kLargeurPleine) return {largeur, kLargeurBoutons};
    if (raccourci) return {kLargeurPleine, kLargeurBoutons};
    // Half the window each, less the margin at the left of the fetch button and a gap of 2; cut toward zero.
    const double moitie = largeur / 2.0 - kBoutonRel.left() - 2;
    return {largeur, std::min(kLargeurBoutons, int(moitie))};
}

void WinCpteMess::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Event_Resized();
}

void WinCpteMess::Event_Resized() {
    if (m_layout == nullptr) return;
    const LargeursCpteMess l = Largeurs(width(), Fncts::KbAsyncShCutKey());
    if (l.fenetre != width()) resize(l.fenetre, height());
    QRect rel = m_layout->designRect(PushButtRel);
    rel.setWidth(l.boutons);
    m_layout->place(PushButtRel, rel, kAncresRel);
    // The show button's right edge stays on the list's right edge.
    const QRect liste = m_layout->designRect(ListBoxCpteMess);
    QRect show = m_layout->designRect(PushButtShow);
    show.setLeft(liste.left() + liste.width() - l.boutons);
    show.setWidth(l.boutons);
    m_layout->place(PushButtShow, show, kAncresShow);
    update();
}

// ---------------------------------------------------------------- keys

bool WinCpteMess::Event_KeyDown(int key) {
    if (key == Fncts::kToucheEchap && source().RunActive()) source().ArretUrgence();
    return key != Fncts::kToucheTab;
}

void WinCpteMess::keyPressEvent(QKeyEvent* event) {
    if (Event_KeyDown(Fncts::CodeTouche(event))) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- list

void WinCpteMess::ListBoxCpteMess_Opening() {
    // The count column reads right-aligned; the rows carry it, as a list box's column alignment would.
    ListBoxCpteMess->headerItem()->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
}

void WinCpteMess::AjouterMaj(int ligne, int nbMess) {
    Ligne = ligne;
    NbMessLigne = nbMess;
    if (ligne == -1) {
        // The rebuild reads every count afresh: earlier row updates are in it.
        m_reconstruire = true;
        m_lignes.clear();
    } else {
        m_lignes.insert(ligne, nbMess);
    }
    TimerList.start();
}

void WinCpteMess::ActiverRelever(bool on) {
    PushButtRel->setEnabled(on);
}

QString WinCpteMess::TexteCompte(int nbMess) {
    return nbMess < 0 ? QStringLiteral(" ") : QString::number(nbMess);
}

void WinCpteMess::TimerList_Action() {
    if (m_reconstruire) {
        m_reconstruire = false;
        ++m_reconstructions;
        ListBoxCpteMess->clear();
        const QList<SourceCpteMess::Ligne> lignes = source().Lignes();
        for (const SourceCpteMess::Ligne& l : lignes) {
            auto* row = new QTreeWidgetItem(ListBoxCpteMess);
            row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            row->setText(0, TexteCompte(l.nbMess));
            row->setTextAlignment(0, Qt::Alignment(ListBoxCpteMess->headerItem()->textAlignment(0)));
            row->setText(1, l.compte);
        }
    }
    const QMap<int, int> lignes = std::exchange(m_lignes, {});
    for (auto it = lignes.cbegin(); it != lignes.cend(); ++it) {
        // A row the list does not have (accounts changed since the last rebuild) is left out.
        if (QTreeWidgetItem* row = ListBoxCpteMess->topLevelItem(it.key()))
            row->setText(0, TexteCompte(it.value()));
    }
}

// ---------------------------------------------------------------- marker

bool WinCpteMess::DemandeMarqueur(bool depart) {
    if (!m_marqueur.Demande(depart, maintenant())) return false;
    appliquerMarqueur();
    TimerBounceRect.stop();
    TimerBounceRect.setSingleShot(m_marqueur.mode() == Mode::Single);
    TimerBounceRect.start(MarqueurCpteMess::kPeriode);
    return true;
}

void WinCpteMess::TimerBounceRect_Action() {
    m_marqueur.Tic();
    appliquerMarqueur();
}

void WinCpteMess::appliquerMarqueur() {
    if (!m_marqueur.visible()) RectangleBounce->hide();
    if (m_marqueur.placement() != m_placementMontre) {
        m_placementMontre = m_marqueur.placement();
        const QRect liste = m_layout->designRect(ListBoxCpteMess);
        if (m_placementMontre == MarqueurCpteMess::Placement::SurListe) {
            // Anchored on every edge like the list, it keeps covering the list through resizes.
            m_layout->place(RectangleBounce, liste, kAncresListe);
        } else {
            // Its height is 28 in the window as it is now, and follows the window's height from here.
            const int hauteur = kMarqueurRepos.height() - (height() - m_layout->designSize().height());
            m_layout->place(RectangleBounce, QRect(0, liste.top(), kMarqueurRepos.width(), hauteur),
                            kAncresRepos);
        }
    }
    if (m_marqueur.visible()) {
        RectangleBounce->show();
        RectangleBounce->raise();
    }
}

// ---------------------------------------------------------------- buttons

void WinCpteMess::PushButtRel_Pressed() {
    // Never a fetch beside a running purge: both would share one connection.
    if (!source().PurgeActive()) source().Relever();
}

void WinCpteMess::PushButtShow_Pressed() {
    source().MontrerWinMain();
}

} // namespace qm
