/*
 * Builds and runs the program's main window. The constructor creates the content area and its
 * anchor layout, then makes every control with its design rectangle and anchors and wires it to
 * the window's handlers. A single instance is made on the first instance() call, from the services
 * given to SetServices, and it opens with Event_Opening. Event_Opening checks the screen size and
 * the preferences folder, then defers the rest of start-up through Requetes and TimerThr.
 * AppliquerReglages pushes the saved window settings into the controls and LireReglages reads them
 * back. Several calls post requests or start timers instead of acting at once, which carries the
 * work to the event loop.
 */
#include "mainwin/WinMain.h"

#include "fetch/TabDecHor.h"
#include "filter/ListOps.h"
#include "filter/WordLists.h"
#include "mainwin/AideFenetre.h"
#include "mainwin/TabPanel.h"
#include "mainwin/Vues.h"
#include "platform/AnchorLayout.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "run/Fermeture.h"
#include "run/PtitRond.h"
#include "run/VerMaJ.h"
#include "store/PrefsValues.h"
#include "texts/Localisation.h"
#include "util/Fabrique.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_files.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_state.h"
#include "util/fncts_update.h"
#include "util/fncts_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

namespace qm {
namespace {
// The one window: created by instance(), deleted and cleared by release().
WinMain* g_win = nullptr;
// Must be set by SetServices before the first instance(), which asserts it.
ServicesApp* g_services = nullptr;

// The tab panel's place in the window: controls on its pages keep the window's design coordinates.
constexpr QPoint kOrigineOnglets{9, 4};

// Every control here is made through this helper, so each gets a parent and an object name.
template <typename T> T* control(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Only the point size changes; the family and other attributes of the widget's current font stay.
void taillePolice(QWidget* w, int points) {
    QFont f = w->font();
    f.setPointSize(points);
    w->setFont(f);
}

// Both WindowText and Text are set, so labels and editors alike take the colour. The default
// QColor() is invalid, so the base colour is changed only when a background is actually given.
void couleurTexte(QWidget* w, const QColor& colour, const QColor& background = QColor()) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    if (background.isValid()) p.setColor(QPalette::Base, background);
    w->setPalette(p);
}

// Plain-text format shows any markup in a caption literally. The template parameter lets the
// status line, a LigneStatut, be built the same way.
template <typename T = QLabel> T* etiquette(QWidget* parent, const char* name, const QString& text) {
    auto* l = control<T>(parent, name);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    couleurTexte(l, QColor(0, 0, 0));
    return l;
}

// The tip passes through Fncts::AideAffichee even when empty, since it defaults to an empty text.
QPushButton* bouton(QWidget* parent, const char* name, const QString& caption, const QString& tip = {}) {
    auto* b = control<QPushButton>(parent, name);
    b->setText(caption);
    b->setToolTip(Fncts::AideAffichee(tip));
    b->setAutoDefault(false);
    return b;
}

// A checkable tool button that never takes focus, so clicking it leaves the keyboard focus where
// it was.
QToolButton* bascule(QWidget* parent, const char* name, const QString& caption, const QString& tip) {
    auto* b = control<QToolButton>(parent, name);
    b->setText(caption);
    b->setToolTip(Fncts::AideAffichee(tip));
    b->setCheckable(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// With digits above 0, the validator accepts from none up to that many decimal digits. Example:
// with 3, "", "5" and "120" are accepted, while "1200" or "a5" are refused as typed.
QLineEdit* champ(QWidget* parent, const char* name, const QString& text, int digits = 0) {
    auto* e = control<QLineEdit>(parent, name);
    e->setText(text);
    // Black on white while on; a field turned off during a run keeps the platform's greyed look.
    e->setPalette(Fncts::NoirSurBlanc(e->palette(), true));
    if (digits > 0)
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), e));
    return e;
}

// The verdict dot of column 0, centred, from the same pictures as the status dot.
class DelegueRond : public QStyledItemDelegate {
public:
    // The view that owns the delegate passes itself as parent; m_app is only referenced, so it
    // must outlive the delegate.
    DelegueRond(ServicesApp& app, QObject* parent) : QStyledItemDelegate(parent), m_app(app) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell as the style draws it (selection, focus), without the model's colour square.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* view = option.widget;
        QStyle* style = view != nullptr ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);
        // The decision is read from the ColDot column of the same row, whichever column is being
        // painted. A row with no decision keeps the style's cell and gets no dot.
        const QVariant v = index.siblingAtColumn(ColDot).data(RoleDecision);
        if (!v.isValid()) return;
        // Centred on the cell. Example: for a cell at (0,0) 100 by 20, center() is (49,9), so the
        // dot covers x 45 to 54 and y 5 to 14.
        const QRect dot(option.rect.center() - QPoint(4, 4), QSize(10, 10));
        m_app.PtitPoint(Verdict(v.toInt())).paint(painter, dot);
    }

private:
    ServicesApp& m_app;
};

} // namespace

// State.Hooks points here before any control exists. Layout must come before CreateControls,
// because CreateControls places every control through m_layoutFenetre, made in Layout.
WinMain::WinMain(ServicesApp& services) : m_app(services) {
    setObjectName(QStringLiteral("WinMain"));
    State.Hooks = this;
    Layout();
    CreateControls();
    BrancherReleve();
}

void WinMain::Layout() {
    m_app.MenusSur(this);
    setWindowTitle(QStringLiteral("Quillmoat"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    m_contenu = new QWidget(this);
    m_contenu->setObjectName(QStringLiteral("qt_contenu"));
    setCentralWidget(m_contenu);
    // Controls are given rectangles in the kTailleDesign frame, and the layout moves or stretches
    // them by their anchors as the content area resizes.
    m_layoutFenetre = new platform::AnchorLayout(m_contenu, kTailleDesign);
    m_layoutFenetre->setMinimumWindowSize(kTailleMini);
    m_contenu->setMaximumSize(32000, 32000);
    // Events of the content area go through this window's eventFilter.
    m_contenu->installEventFilter(this);
    // The designed size is the content area's; a menu bar that sits inside the window adds its
    // height on top.
    resize(kTailleDesign + QSize(0, HauteurMenu()));
}

int WinMain::HauteurMenu() const {
    const QMenuBar* bar = menuBar();
    // A native menu bar takes no room in the window, so it counts as 0, and so does a missing one.
    return bar != nullptr && !bar->isNativeMenuBar() ? bar->sizeHint().height() : 0;
}

QSize WinMain::TailleContenu() const {
    return m_contenu->size();
}

void WinMain::PlacerFenetre(QWidget* c, const QRect& r, bool l, bool t, bool rt, bool b) {
    // The four flags tie each edge of the control to the matching edge of the content area.
    m_layoutFenetre->place(c, r, {.left = l, .top = t, .right = rt, .bottom = b});
}

void WinMain::PlacerMessages(QWidget* c, const QRect& r, bool l, bool t, bool rt, bool b) {
    // Controls are given in window design coordinates and moved onto the page. Example: the
    // message list at (22,40) lands at (13,36) on the Messages page.
    m_layoutPages[0]->place(c, r.translated(-kOrigineOnglets),
                            {.left = l, .top = t, .right = rt, .bottom = b});
}

// Same shift as PlacerMessages, but onto the Filters page's layout (index 1).
void WinMain::PlacerFiltres(QWidget* c, const QRect& r, bool l, bool t, bool rt, bool b) {
    m_layoutPages[1]->place(c, r.translated(-kOrigineOnglets),
                            {.left = l, .top = t, .right = rt, .bottom = b});
}

void WinMain::CreateControls() {
    using namespace Localisation;
    QWidget* w = m_contenu;

    // 1 the tab panel, whose two pages carry the Messages and Filters controls.
    TabPanelMessFiltr = new mainwin::TabPanel(Panel_Messages() + QStringLiteral("\r\n") + Panel_Filtres(), w);
    TabPanelMessFiltr->setObjectName(QStringLiteral("TabPanelMessFiltr"));
    taillePolice(TabPanelMessFiltr->tabBar(), 12);
    // This rectangle's top-left equals kOrigineOnglets, which is why the page helpers subtract it.
    PlacerFenetre(TabPanelMessFiltr, QRect(9, 4, 782, 620), true, true, true, true);
    const QSize page(782, 620);
    // Each page gets its own anchor layout with the panel's design size, so page controls follow
    // the panel as it grows.
    for (int i = 0; i < 2; ++i)
        m_layoutPages[size_t(i)] = new platform::AnchorLayout(TabPanelMessFiltr->page(i), page);
    QWidget* pm = TabPanelMessFiltr->page(0);
    QWidget* pf = TabPanelMessFiltr->page(1);

    StaticTextSep = etiquette(pm, "StaticTextSep", QStringLiteral("•"));
    StaticTextSep->setAlignment(Qt::AlignCenter);
    couleurTexte(StaticTextSep, QColor(0x77, 0x77, 0x77));
    StaticTextSep->installEventFilter(this);
    PlacerMessages(StaticTextSep, QRect(20, 249, 760, 20), true, true, true, false);

    PushButtRepOutApp = bouton(pm, "PushButtRepOutApp", QStringLiteral("@"), BevBtn_RepOutApp_HT());
    PlacerMessages(PushButtRepOutApp, QRect(723, 597, 26, 20), false, false, true, true);
    connect(PushButtRepOutApp, &QPushButton::clicked, this, &WinMain::PushButtRepOutApp_Pressed);

    PopupTailleTextEdField = control<QComboBox>(pm, "PopupTailleTextEdField");
    for (int s = 9; s <= 19; ++s)
        PopupTailleTextEdField->addItem(QString::number(s));
    // Index 2 is "11" among 9 to 19, the same point size the list and the source text are given
    // below.
    PopupTailleTextEdField->setCurrentIndex(2);
    PopupTailleTextEdField->setToolTip(PopupTtEdF_HT());
    PlacerMessages(PopupTailleTextEdField, QRect(22, 596, 60, 20), true, false, false, true);
    connect(PopupTailleTextEdField, &QComboBox::currentIndexChanged, this,
            &WinMain::PopupTailleTextEdField_SelectionChanged);

    PopupTailleTextListes = control<QComboBox>(pm, "PopupTailleTextListes");
    for (int s = 9; s <= 16; ++s)
        PopupTailleTextListes->addItem(QString::number(s));
    // Index 2 is again "11", here among 9 to 16.
    PopupTailleTextListes->setCurrentIndex(2);
    PopupTailleTextListes->setToolTip(PopupTtList_HT());
    PlacerMessages(PopupTailleTextListes, QRect(88, 596, 60, 20), true, false, false, true);
    connect(PopupTailleTextListes, &QComboBox::currentIndexChanged, this,
            &WinMain::PopupTailleTextListes_SelectionChanged);

    ListBoxMessages = control<mainwin::ListeMessagesVue>(pm, "ListBoxMessages");
    // Font and header first, then the model: the header measures its titles once, in the final font.
    taillePolice(ListBoxMessages, 11);
    ListBoxMessages->setRootIsDecorated(false);
    ListBoxMessages->setItemsExpandable(false);
    ListBoxMessages->setUniformRowHeights(true);
    ListBoxMessages->setAllColumnsShowFocus(true);
    ListBoxMessages->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListBoxMessages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBoxMessages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBoxMessages->setDragEnabled(false);
    ListBoxMessages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListBoxMessages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Column ColDot is painted by DelegueRond; parented to the view, the delegate goes with it.
    ListBoxMessages->setItemDelegateForColumn(ColDot, new DelegueRond(m_app, ListBoxMessages));
    ListBoxMessages->header()->setStretchLastSection(false);
    ListBoxMessages->header()->setSectionsClickable(true);
    ListBoxMessages->header()->setSortIndicatorShown(false);
    ListBoxMessages->header()->setSectionsMovable(false);
    // The model is State.Liste, which the view does not own.
    ListBoxMessages->setModel(&State.Liste);
    ListBoxMessages_Opening();
    PlacerMessages(ListBoxMessages, QRect(22, 40, 756, 215), true, true, true, false);
    // AvantTouche runs before the view's own key handling, and ApresTouche after it.
    ListBoxMessages->AvantTouche = [this](int key) { ListBoxMessages_KeyDown(key); };
    // Only the up and down arrows reach Qt's selection move in ListeMessagesVue, so only they need
    // handling after the row has changed.
    ListBoxMessages->ApresTouche = [this](int key) {
        if (key == Fncts::kFlecheHaut || key == Fncts::kFlecheBas) ListBoxMessages_ApresFleche();
    };
    // The row of the pressed cell, and whether the right button was used, reach the window before
    // Qt changes the selection.
    ListBoxMessages->AvantClic = [this](int row, bool contextuel) {
        ListBoxMessages_CellPressed(row, contextuel);
    };
    ListBoxMessages->DoubleClic = [this] { ListBoxMessages_DoublePressed(); };
    connect(ListBoxMessages->header(), &QHeaderView::sectionClicked, this,
            &WinMain::ListBoxMessages_HeaderPressed);
    // The header's mark follows every sort of the list, the run control's included.
    connect(&State.Liste, &MessageListModel::sortChanged, this, &WinMain::SuivreTri);
    connect(ListBoxMessages->header(), &QHeaderView::sectionResized, this, [this] {
        // A column dragged by the user fixes every width in pixels from then on.
        if (!m_largeursParCode) m_largeurs = LargeursColonnes();
    });
    // The selection is mirrored both ways: changes in the view go to the model, and the model's
    // own selection changes go back to the view.
    connect(ListBoxMessages->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WinMain::SynchroniserSelectionModele);
    connect(&State.Liste, &MessageListModel::selectionChanged, this, &WinMain::SynchroniserSelectionVue);
    // Presses on the list's viewport also pass through this window's eventFilter.
    ListBoxMessages->viewport()->installEventFilter(this);

    TxtAreaSource = control<QPlainTextEdit>(pm, "TxtAreaSource");
    TxtAreaSource->setReadOnly(true);
    // Tab moves the focus on rather than reaching the read-only text.
    TxtAreaSource->setTabChangesFocus(true);
    TxtAreaSource->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtAreaSource->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TxtAreaSource->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    taillePolice(TxtAreaSource, 11);
    couleurTexte(TxtAreaSource, QColor(0, 0, 0), QColor(255, 255, 255));
    TxtAreaSource->viewport()->installEventFilter(this);
    PlacerMessages(TxtAreaSource, QRect(22, 266, 756, 326), true, true, true, true);

    // 8.. the Filters tab: word lists and their editors.
    ListBoxMotsPasser = control<mainwin::ListeMotsVue>(pf, "ListBoxMotsPasser");
    ListBoxMotsBloquer = control<mainwin::ListeMotsVue>(pf, "ListBoxMotsBloquer");
    // Both word lists share one setup. Each lambda captures its own list, so the shared handlers
    // know which list the key or click came from.
    for (mainwin::ListeMotsVue* l : {ListBoxMotsPasser, ListBoxMotsBloquer}) {
        taillePolice(l, 11);
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        l->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        l->AvantTouche = [this, l](int key) { ListBoxMots_KeyDown(l, key); };
        l->AvantClic = [this, l](int row) { ListBoxMots_CellPressed(l, row); };
    }
    // The let-pass list is placed right of the block list, though it is created first.
    PlacerFiltres(ListBoxMotsPasser, QRect(255, 60, 212, 520), true, true, false, true);
    PlacerFiltres(ListBoxMotsBloquer, QRect(29, 60, 212, 520), true, true, false, true);
    StaticTextWordBlock = etiquette(pf, "StaticTextWordBlock", StText_WordBlock());
    taillePolice(StaticTextWordBlock, 11);
    PlacerFiltres(StaticTextWordBlock, QRect(32, 39, 205, 18), true, true, false, false);
    StaticTextWordPass = etiquette(pf, "StaticTextWordPass", StText_WordPass());
    taillePolice(StaticTextWordPass, 11);
    PlacerFiltres(StaticTextWordPass, QRect(258, 39, 205, 18), true, true, false, false);
    EditFieldBloquer = champ(pf, "EditFieldBloquer", QString());
    taillePolice(EditFieldBloquer, 11);
    EditFieldBloquer->installEventFilter(this);
    PlacerFiltres(EditFieldBloquer, QRect(29, 590, 154, 22), true, false, false, true);
    EditFieldPasser = champ(pf, "EditFieldPasser", QString());
    taillePolice(EditFieldPasser, 11);
    EditFieldPasser->installEventFilter(this);
    PlacerFiltres(EditFieldPasser, QRect(255, 590, 154, 22), true, false, false, true);

    // The options column.
    StTextChargLes = etiquette(pf, "StTextChargLes", StText_ChargLes());
    StTextChargLes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Options are anchored to the right and top of the page, so they follow its right edge as it
    // widens.
    PlacerFiltres(StTextChargLes, QRect(580, 55, 132, 20), false, true, true, false);
    StTextPremLignes = etiquette(pf, "StTextPremLignes", StText_PremLignes());
    StTextPremLignes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlacerFiltres(StTextPremLignes, QRect(580, 77, 190, 20), false, true, true, false);
    // Starts at "200" and accepts up to six digits.
    EditFieldNbLignCharg = champ(pf, "EditFieldNbLignCharg", QStringLiteral("200"), 6);
    PlacerFiltres(EditFieldNbLignCharg, QRect(715, 54, 55, 22), false, true, true, false);
    CheckBoxVerifDest = control<QCheckBox>(pf, "CheckBoxVerifDest");
    CheckBoxVerifDest->setText(ChBoxVerifDest());
    CheckBoxVerifDest->setToolTip(ChBoxVerifDest_HT());
    CheckBoxVerifDest->setChecked(true);
    taillePolice(CheckBoxVerifDest, 12);
    PlacerFiltres(CheckBoxVerifDest, QRect(580, 109, 190, 20), false, true, true, false);
    connect(CheckBoxVerifDest, &QCheckBox::toggled, this, &WinMain::CheckBoxVerifDest_ValueChanged);
    PushButtBloquerInc = bouton(pf, "PushButtBloquerInc", Btn_Bloquer_Inc(), Btn_Bloquer_Inc_HT());
    PlacerFiltres(PushButtBloquerInc, QRect(580, 210, 190, 20), false, true, true, false);
    // These four buttons call Marquer for every line (filter::kToutesLignes), each with a
    // different mark.
    connect(PushButtBloquerInc, &QPushButton::clicked, this,
            [this] { Marquer(filter::kToutesLignes, filter::Marque::Insp); });
    PushButtTtPasser = bouton(pf, "PushButtTtPasser", Btn_Tt_Laiss_Pass(), Btn_Tt_Laiss_Pass_HT());
    PlacerFiltres(PushButtTtPasser, QRect(580, 240, 190, 22), false, true, true, false);
    connect(PushButtTtPasser, &QPushButton::clicked, this,
            [this] { Marquer(filter::kToutesLignes, filter::Marque::Connu); });
    PushButtTtBloquer = bouton(pf, "PushButtTtBloquer", Btn_Tt_Bloquer(), Btn_Tt_Bloquer_HT());
    PlacerFiltres(PushButtTtBloquer, QRect(580, 270, 190, 22), false, true, true, false);
    connect(PushButtTtBloquer, &QPushButton::clicked, this,
            [this] { Marquer(filter::kToutesLignes, filter::Marque::Spam); });
    PushButtVerifListe = bouton(pf, "PushButtVerifListe", Btn_Verif_liste(), Btn_Verif_liste_HT());
    PlacerFiltres(PushButtVerifListe, QRect(580, 180, 190, 20), false, true, true, false);
    connect(PushButtVerifListe, &QPushButton::clicked, this,
            [this] { Marquer(filter::kToutesLignes, filter::Marque::Vrif); });
    CheckBoxAutoRel = control<QCheckBox>(pf, "CheckBoxAutoRel");
    CheckBoxAutoRel->setText(ChBoxAutoRel());
    CheckBoxAutoRel->setToolTip(ChBoxAutoRel_HT());
    // The automatic-fetch group is anchored to the bottom right and keeps its distance from the
    // page's bottom.
    PlacerFiltres(CheckBoxAutoRel, QRect(580, 536, 190, 20), false, false, true, true);
    connect(CheckBoxAutoRel, &QCheckBox::toggled, this, &WinMain::CheckBoxAutoRel_ValueChanged);
    // Starts at "5" and accepts up to three digits, so at most 999.
    EdFieldAutoRelDelai = champ(pf, "EdFieldAutoRelDelai", QStringLiteral("5"), 3);
    PlacerFiltres(EdFieldAutoRelDelai, QRect(681, 557, 41, 22), false, false, true, true);
    connect(EdFieldAutoRelDelai, &QLineEdit::textChanged, this, &WinMain::EdFieldAutoRelDelai_TextChanged);
    StTextAutoRelB = etiquette(pf, "StTextAutoRelB", StText_Mn());
    PlacerFiltres(StTextAutoRelB, QRect(725, 558, 45, 20), false, false, true, true);
    CheckBoxAutoPurg = control<QCheckBox>(pf, "CheckBoxAutoPurg");
    CheckBoxAutoPurg->setText(ChBoxAutoPurg());
    CheckBoxAutoPurg->setToolTip(ChBoxAutoPurg_HT());
    PlacerFiltres(CheckBoxAutoPurg, QRect(580, 580, 190, 20), false, false, true, true);
    StTextAutoRelA = etiquette(pf, "StTextAutoRelA", StText_PeriodRelAuto());
    StTextAutoRelA->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlacerFiltres(StTextAutoRelA, QRect(580, 558, 98, 20), false, false, true, true);
    CheckBoxRelApPurge = control<QCheckBox>(pf, "CheckBoxRelApPurge");
    CheckBoxRelApPurge->setText(ChBoxRelApPurge());
    CheckBoxRelApPurge->setToolTip(ChBoxRelApPurge_HT());
    PlacerFiltres(CheckBoxRelApPurge, QRect(580, 422, 188, 20), false, true, true, false);

    // 28.. marking buttons of the Messages tab.
    PushButtTouchFd = bouton(pm, "PushButtTouchFd", QStringLiteral("→"), BevBtn_Touch_HT());
    PlacerMessages(PushButtTouchFd, QRect(694, 597, 26, 20), false, false, true, true);
    connect(PushButtTouchFd, &QPushButton::clicked, this, &WinMain::PushButtTouchFd_Pressed);
    PushButtTouchFg = bouton(pm, "PushButtTouchFg", QStringLiteral("←"), BevBtn_Touch_HT());
    PlacerMessages(PushButtTouchFg, QRect(665, 597, 26, 20), false, false, true, true);
    connect(PushButtTouchFg, &QPushButton::clicked, this, &WinMain::PushButtTouchFg_Pressed);
    PushButtTouchV = bouton(pm, "PushButtTouchV", QStringLiteral("V"), BevBtn_Touch_HT());
    PlacerMessages(PushButtTouchV, QRect(607, 597, 26, 20), false, false, true, true);
    connect(PushButtTouchV, &QPushButton::clicked, this, &WinMain::PushButtTouchV_Pressed);
    PushButtTouchB = bouton(pm, "PushButtTouchB", QStringLiteral("B"), BevBtn_Touch_HT());
    PlacerMessages(PushButtTouchB, QRect(636, 597, 26, 20), false, false, true, true);
    connect(PushButtTouchB, &QPushButton::clicked, this, &WinMain::PushButtTouchB_Pressed);

    CheckBoxLappApPurge = control<QCheckBox>(pf, "CheckBoxLappApPurge");
    CheckBoxLappApPurge->setText(ChBoxLappApPurge());
    PlacerFiltres(CheckBoxLappApPurge, QRect(580, 320, 190, 20), false, true, true, false);
    PushButtSelLapp = bouton(pf, "PushButtSelLapp", Btn_SelectApp());
    PlacerFiltres(PushButtSelLapp, QRect(580, 344, 190, 22), false, true, true, false);
    connect(PushButtSelLapp, &QPushButton::clicked, this, &WinMain::PushButtSelLapp_Pressed);
    // Read-only: its text starts as Txt_Attente and is not typed by the user.
    EditFieldLapp = champ(pf, "EditFieldLapp", Txt_Attente());
    EditFieldLapp->setReadOnly(true);
    EditFieldLapp->setAlignment(Qt::AlignRight);
    PlacerFiltres(EditFieldLapp, QRect(580, 372, 190, 22), false, true, true, false);
    // The same body as the period field's: a new program restarts the automatic-fetch countdown.
    connect(EditFieldLapp, &QLineEdit::textChanged, this, &WinMain::EdFieldAutoRelDelai_TextChanged);

    PushButtRepInApp = bouton(pm, "PushButtRepInApp", QStringLiteral("✎"), BevBtn_RepInApp_HT());
    PlacerMessages(PushButtRepInApp, QRect(752, 597, 26, 20), false, false, true, true);
    connect(PushButtRepInApp, &QPushButton::clicked, this, &WinMain::PushButtRepInApp_Pressed);

    StTextCtrlFiltInv = etiquette(pf, "StTextCtrlFiltInv", StText_CtrlFiltInv());
    StTextCtrlFiltInv->setAlignment(Qt::AlignCenter);
    StTextCtrlFiltInv->setWordWrap(true);
    // Hidden at start, this label is placed over the word lists' area.
    StTextCtrlFiltInv->hide();
    PlacerFiltres(StTextCtrlFiltInv, QRect(120, 80, 560, 200), true, true, true, false);

    PushButtPasserPlus = bouton(pf, "PushButtPasserPlus", QStringLiteral("+"), BevButtPassBloqPlus_HT());
    PlacerFiltres(PushButtPasserPlus, QRect(441, 589, 26, 20), true, false, false, true);
    connect(PushButtPasserPlus, &QPushButton::clicked, this, &WinMain::PushButtPasserPlus_Pressed);
    PushButtPasserMoins = bouton(pf, "PushButtPasserMoins", QStringLiteral("-"), BevButtPassBloqMoins_HT());
    PlacerFiltres(PushButtPasserMoins, QRect(412, 589, 26, 20), true, false, false, true);
    connect(PushButtPasserMoins, &QPushButton::clicked, this, &WinMain::PushButtPasserMoins_Pressed);
    PushButtBloquerPlus = bouton(pf, "PushButtBloquerPlus", QStringLiteral("+"), BevButtPassBloqPlus_HT());
    PlacerFiltres(PushButtBloquerPlus, QRect(215, 589, 26, 20), true, false, false, true);
    connect(PushButtBloquerPlus, &QPushButton::clicked, this, &WinMain::PushButtBloquerPlus_Pressed);
    PushButtBloquerMoins = bouton(pf, "PushButtBloquerMoins", QStringLiteral("-"), BevButtPassBloqMoins_HT());
    PlacerFiltres(PushButtBloquerMoins, QRect(186, 589, 26, 20), true, false, false, true);
    connect(PushButtBloquerMoins, &QPushButton::clicked, this, &WinMain::PushButtBloquerMoins_Pressed);
    // A click on "+" or "-" leaves the focus in the entry field, for the next word; Tab still reaches them.
    for (QPushButton* b :
         {PushButtPasserPlus, PushButtPasserMoins, PushButtBloquerPlus, PushButtBloquerMoins})
        b->setFocusPolicy(Qt::TabFocus);

    BevButtTouchEsp = control<QToolButton>(pm, "BevButtTouchEsp");
    BevButtTouchEsp->setText(QStringLiteral(" "));
    BevButtTouchEsp->setToolTip(BevBtn_Touch_HT());
    BevButtTouchEsp->setFocusPolicy(Qt::NoFocus);
    taillePolice(BevButtTouchEsp, 10);
    BevButtTouchEsp->installEventFilter(this);
    // A 10 by 10 button in the source pane's margin. Its left edge, shifted by kOrigineOnglets,
    // gives x 21 in the window, which Event_Opening uses for the status dot.
    PlacerMessages(BevButtTouchEsp, QRect(12, 268, 10, 10), true, true, false, false);
    connect(BevButtTouchEsp, &QToolButton::clicked, this, &WinMain::BevButtTouchEsp_Pressed);

    // 42.. the run bar, directly on the window.
    PushButtRelever = bouton(w, "PushButtRelever", Btn_Relever(), Btn_Relever_HT());
    // Mouse tracking delivers moves over the button to the event filter even with no button held.
    PushButtRelever->setMouseTracking(true);
    PushButtRelever->installEventFilter(this);
    PlacerFenetre(PushButtRelever, QRect(635, 632, 90, 20), false, false, true, true);
    connect(PushButtRelever, &QPushButton::clicked, this, &WinMain::PushButtRelever_Pressed);
    PushButtPurger = bouton(w, "PushButtPurger", Btn_Purger(), Btn_Purger_HT());
    // Starts disabled; SetPurgeEnabled turns it on and off later.
    PushButtPurger->setEnabled(false);
    PlacerFenetre(PushButtPurger, QRect(538, 632, 85, 20), false, false, true, true);
    connect(PushButtPurger, &QPushButton::clicked, this, &WinMain::PushButtPurger_Pressed);
    TimerRelAuto.setSingleShot(false);
    // 300000 ms is 5 minutes, the same as the period field's starting "5".
    TimerRelAuto.setInterval(300000);
    connect(&TimerRelAuto, &QTimer::timeout, this, &WinMain::TimerRelAuto_Action);
    Infos = etiquette<mainwin::LigneStatut>(w, "Infos", Txt_Deconnecte());
    // A line too long keeps the time of the next fetch whole.
    Infos->Queue = Txt_TiretEsp() + Txt_Prochain_releve_a();
    PlacerFenetre(Infos, QRect(76, 632, 425, 20), true, false, true, true);
    ProgWheelCpte = control<QProgressBar>(w, "ProgWheelCpte");
    // A range of 0 to 0 turns the bar into a busy indicator; it stays hidden until shown.
    ProgWheelCpte->setRange(0, 0);
    ProgWheelCpte->setTextVisible(false);
    ProgWheelCpte->setFocusPolicy(Qt::NoFocus);
    ProgWheelCpte->hide();
    PlacerFenetre(ProgWheelCpte, QRect(510, 634, 16, 16), false, false, true, true);
    TimerFinSuppMess.setSingleShot(true);
    // These two 100 ms single-shot timers are set up here but not connected in this file.
    TimerFinSuppMess.setInterval(100);
    TimerFinRelMess.setSingleShot(true);
    TimerFinRelMess.setInterval(100);
    // TimerThr performs the workers' requests: run control connects it to its dispatcher.
    TimerThr.setSingleShot(true);
    // Event_Opening raises this to 50 for its deferred end of start-up.
    TimerThr.setInterval(1);
    TimerPtitRond.setSingleShot(true);
    // RefreshPtitRond repaints the dot at once and again through this 1 ms timer, after the event
    // loop has had a turn.
    TimerPtitRond.setInterval(1);
    // CanvPtitRond is read when the timer fires, not now, so it being created just below does no
    // harm.
    connect(&TimerPtitRond, &QTimer::timeout, this, [this] { CanvPtitRond->update(); });

    CanvPtitRond = control<mainwin::PtitRondCanvas>(w, "CanvPtitRond");
    CanvPtitRond->Peindre = [this](QPainter& painter) {
        // Only the Messages tab shows the dot; on the other the canvas stays see-through.
        const run::PeintureRond p =
            run::PeindrePtitRond(TabPanelMessFiltr->SelectedPanelIndex(), int(State.PtitRond));
        // The picture is drawn into the canvas's own 10 by 10 square.
        if (p.image) m_app.PtitPoint(*p.image).paint(&painter, QRect(0, 0, 10, 10));
        // Told after the paint: a box must not open inside one.
        if (!p.erreur.isEmpty())
            QMetaObject::invokeMethod(
                this, [text = p.erreur] { platform::Dialogs::messageBox(text); }, Qt::QueuedConnection);
    };
    // A temporary place: Event_Opening moves the canvas over the space button.
    PlacerFenetre(CanvPtitRond, QRect(0, 268, 10, 10), true, true, false, false);
    // Switching tabs repaints the dot, which the painter shows only on the Messages tab.
    connect(TabPanelMessFiltr, &mainwin::TabPanel::PanelChange, this, [this] { RefreshPtitRond(); });

    TimerVerMaJ.setSingleShot(true);
    TimerVerMaJ.setInterval(1);
    connect(&TimerVerMaJ, &QTimer::timeout, this, &WinMain::TimerVerMaJ_Action);
    TimerQuit.setSingleShot(true);
    // Single-shot timers only start when called for; TimerQuit waits 10 ms before
    // TimerQuit_Action.
    TimerQuit.setInterval(10);
    connect(&TimerQuit, &QTimer::timeout, this, &WinMain::TimerQuit_Action);

    // 56 the blocking-label pair.
    Fncts::LabBlockUI_Installer(w);

    // 57.. the satellite-window toggles.
    SegButtDetails = bascule(w, "SegButtDetails", QStringLiteral("✓"), BevBtn_Details_HT());
    // The four toggles sit on the window's bottom row, two at each end, anchored to the near side.
    PlacerFenetre(SegButtDetails, QRect(15, 631, 24, 24), true, false, false, true);
    connect(SegButtDetails, &QToolButton::clicked, this, &WinMain::SegButtDetails_Pressed);
    SegButtCpteMess = bascule(w, "SegButtCpteMess", QStringLiteral("☰"), BevBtn_CpteMess_HT());
    PlacerFenetre(SegButtCpteMess, QRect(44, 631, 24, 24), true, false, false, true);
    connect(SegButtCpteMess, &QToolButton::clicked, this, &WinMain::SegButtCpteMess_Pressed);
    SegButtAffLog = bascule(w, "SegButtAffLog", QStringLiteral("✍"), Btn_AffLog_HT());
    PlacerFenetre(SegButtAffLog, QRect(729, 631, 24, 24), false, false, true, true);
    connect(SegButtAffLog, &QToolButton::clicked, this, &WinMain::SegButtAffLog_Pressed);
    SegButtConnect = bascule(w, "SegButtConnect", QStringLiteral("✆"), BevBtn_Connect_HT());
    PlacerFenetre(SegButtConnect, QRect(758, 631, 24, 24), false, false, true, true);
    connect(SegButtConnect, &QToolButton::clicked, this, &WinMain::SegButtConnect_Pressed);

    LabPopArwRelever = etiquette(w, "LabPopArwRelever", QStringLiteral("▼"));
    taillePolice(LabPopArwRelever, 8);
    // The fetch button under it takes the presses; the label only hides while the pointer is over it.
    LabPopArwRelever->setAttribute(Qt::WA_TransparentForMouseEvents);
    PlacerFenetre(LabPopArwRelever, QRect(716, 641, 8, 12), false, false, true, true);

    // Keyboard focus in the design's order, within each tab and on the window.
    const auto ordre = [](std::initializer_list<QWidget*> chain) {
        QWidget* previous = nullptr;
        for (QWidget* next : chain) {
            if (previous != nullptr) setTabOrder(previous, next);
            previous = next;
        }
    };
    ordre({ListBoxMessages, TxtAreaSource, PushButtTouchV, PushButtTouchB, PushButtTouchFg, PushButtTouchFd,
           PushButtRepOutApp, PopupTailleTextEdField, PopupTailleTextListes, PushButtRepInApp});
    ordre({EditFieldBloquer,   EditFieldPasser,     PushButtVerifListe,  EditFieldNbLignCharg,
           PushButtBloquerInc, EdFieldAutoRelDelai, PushButtTtPasser,    PushButtTtBloquer,
           CheckBoxRelApPurge, CheckBoxAutoRel,     CheckBoxAutoPurg,    CheckBoxVerifDest,
           ListBoxMotsBloquer, ListBoxMotsPasser,   CheckBoxLappApPurge, PushButtSelLapp,
           PushButtPasserPlus, PushButtPasserMoins, PushButtBloquerPlus, PushButtBloquerMoins});
    ordre({PushButtRelever, PushButtPurger});
}

// First looks among the content area's direct children named LabBlockUI for one whose
// ControlIndexProperty equals index. Failing that, a child named LabBlockUI1 answers only for
// index 1. Otherwise the result is null; labels deeper down, on the pages, are never found.
QLabel* WinMain::LabBlockUI(int index) const {
    for (QLabel* l :
         m_contenu->findChildren<QLabel*>(QStringLiteral("LabBlockUI"), Qt::FindDirectChildrenOnly))
        if (l->property(Fncts::ControlIndexProperty).toInt() == index) return l;
    for (QLabel* l :
         m_contenu->findChildren<QLabel*>(QStringLiteral("LabBlockUI1"), Qt::FindDirectChildrenOnly))
        if (index == 1) return l;
    return nullptr;
}

void WinMain::SetServices(ServicesApp* services) {
    g_services = services;
}

// g_win is assigned before Event_Opening runs, so calls to instance() or exists() during opening
// see this same window instead of making another.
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

// After release, the next instance() builds and opens a fresh window.
void WinMain::release() {
    delete g_win;
    g_win = nullptr;
}

bool WinMain::ChoisirDossierPref() {
    // The portable folder beside the program wins when it exists as a directory; otherwise the
    // usual application-data folder is set up.
    const QString portable = QDir(Fncts::RetDossCetApp()).filePath(Fncts::kNomDossPortable);
    if (Fncts::PasNil_Existe_Alias(portable, true) && QFileInfo(portable).isDir()) {
        Fncts::DossierPref = portable;
        return true;
    }
    QString erreur;
    if (Fncts::DefDossAppDataPref(erreur)) return true;
    // An empty error text means no report, but the result is still false, and Event_Opening then
    // fails start-up.
    if (!erreur.isEmpty()) Fncts::SignalerEchecFichier(erreur);
    return false;
}

void WinMain::Event_Opening() {
    m_app.Etape(QStringLiteral("WinMain.Event_Opening"));
    m_app.FenetreActivee(this);
    AppSettings& settings = m_app.Reglages();
    settings.DateDuJour = QDateTime::currentDateTime();
    // State is opened with the date just stored in the settings and the system locale.
    State.Opening(settings.DateDuJour, QLocale());
    fetch::CreerTabDecHor(State, m_app.TableDecalages());
    State.BtnReleverMessOn = false;
    State.BtnSupprMessOn = false;
    ClicX = -1;
    ClicY = -1;
    // The designed widths, before the preferences replace them.
    DefLargeColListMessages = kLargColDesign;
    // The status dot lies over the space button.
    const QRect dot = m_layoutFenetre->designRect(CanvPtitRond);
    // The button's rectangle is in page coordinates, so it is shifted by kOrigineOnglets into the
    // window's. Example: (12,268) becomes (21,272); the dot keeps its own top, 268, and its
    // anchors.
    const QRect esp = m_layoutPages[0]->designRect(BevButtTouchEsp).translated(kOrigineOnglets);
    m_layoutFenetre->place(CanvPtitRond, QRect(QPoint(esp.left(), dot.top()), dot.size()),
                           m_layoutFenetre->anchors(CanvPtitRond));
    filter::ResetListe(State, true);
    AffInfos(Localisation::Txt_Deconnecte());
    settings.HistMessSupp.clear();
    // Only the first listed screen is checked; with no screen at all the check is skipped.
    const QScreen* screen = QGuiApplication::screens().value(0);
    if (screen != nullptr && run::EcranTropPetit(screen->size(), kTailleMini)) {
        EchecDemarrage(QStringLiteral("The screen size is too small."));
        // Each failure stops opening here, before the preferences are loaded or applied.
        return;
    }
    if (!ChoisirDossierPref()) {
        EchecDemarrage(QStringLiteral("Impossible to create the Preferences folder."));
        return;
    }
    // The result of loading the preferences becomes PremierLancement, which decides the
    // first-image preparation and the deferred request below.
    PremierLancement = m_app.ChargerPrefs();
    // Applied only after the preferences are loaded, so the controls take the saved values.
    AppliquerReglages();
    m_app.HistCharger();
    Connecte = false;
    Fncts::ArretUrg = false;
    m_app.DefVolSon();
    // The end of start-up runs from the event loop, once this opening has returned.
    TimerThr.setInterval(50);
    // The request is queued first and TimerThr started after, so it is waiting when the timer
    // fires.
    Requetes.Differer(run::req::FinWMopen{PremierLancement});
    TimerThr.start();
    // The wait is spent drawing the first frame once, unseen.
    QTimer::singleShot(0, this, [this] { PreparerPremiereImage(); });
}

void WinMain::PreparerPremiereImage() {
    // Only for a window the end of start-up shows.
    if (isVisible() || !(m_app.Reglages().WMvisible || PremierLancement)) return;
    (void)winId();
    // The pixmap is in device pixels. Example: 800 by 650 at a ratio of 2 gives 1600 by 1300; the
    // image is dropped on return.
    QPixmap image(size() * devicePixelRatioF());
    image.setDevicePixelRatio(devicePixelRatioF());
    render(&image);
}

void WinMain::EchecDemarrage(const QString& message) {
    // An empty message closes quietly, with no beep and no box.
    if (!message.isEmpty()) {
        platform::beep();
        Fncts::MyDialogBox(Fncts::TexteErreurInterne({QStringLiteral(" "), message}), QString(),
                           Localisation::Btn_Quit(), QString(), QString(), Fncts::IconeStop);
    }
    // An idle interface lets the close through; start-up not completed, it saves nothing.
    Fncts::DrapMenu = true;
    // Only a start-up failure with a message clears DossierPref; the quiet path keeps it.
    if (!message.isEmpty()) Fncts::DossierPref.clear();
    close();
}

void WinMain::AppliquerReglages() {
    const WindowSettings& f = m_app.ReglagesFenetres();
    // A place is the content area's: the menu bar, inside the window here, comes on top of it.
    setGeometry(f.MainPlace.rect().adjusted(0, 0, 0, HauteurMenu()));
    // The content area takes its size now, so the splitter is held within the restored height.
    if (layout() != nullptr) layout()->activate();
    TabPanelMessFiltr->setSelectedPanelIndex(f.TabPanel);
    SeparFenetres(f.Separator);
    // Saved widths are used only when they hold exactly kMessageColumns fields; one field too many
    // or too few falls back to kLargColDesign.
    AppliquerLargeurs(mainwin::NbChamps(f.ColumnWidths) == kMessageColumns ? f.ColumnWidths : kLargColDesign);
    // Out-of-range saved rows are ignored, and the popups keep their starting index 2.
    if (f.PopupListRow >= 0 && f.PopupListRow < PopupTailleTextListes->count())
        PopupTailleTextListes->setCurrentIndex(f.PopupListRow);
    if (f.PopupFieldRow >= 0 && f.PopupFieldRow < PopupTailleTextEdField->count())
        PopupTailleTextEdField->setCurrentIndex(f.PopupFieldRow);
    CheckBoxVerifDest->setChecked(f.VerifDest);
    CheckBoxAutoRel->setChecked(f.AutoRel);
    CheckBoxAutoPurg->setChecked(f.AutoPurg);
    CheckBoxRelApPurge->setChecked(f.RelApPurge);
    CheckBoxLappApPurge->setChecked(f.LappApPurge);
    // Setting this text fires textChanged, which runs EdFieldAutoRelDelai_TextChanged.
    EdFieldAutoRelDelai->setText(f.DelaiTempo);
    EditFieldNbLignCharg->setText(f.NbLignCharg);
    SegButtDetails->setChecked(f.SegDetails);
    SegButtConnect->setChecked(f.SegSocket);
    // They dock to this window's restored place.
    m_app.SatellitesAuChargement();
}

void WinMain::LireReglages() {
    WindowSettings& f = m_app.ReglagesFenetres();
    // The menu bar's height is taken off, the reverse of AppliquerReglages, so the saved place
    // stays the content area's.
    f.MainPlace = Place::of(QRect(geometry().topLeft(), geometry().size() - QSize(0, HauteurMenu())));
    f.TabPanel = TabPanelMessFiltr->SelectedPanelIndex();
    f.Separator = SeparTop();
    // This saves m_largeurs as last recorded, not the header's widths measured at this moment.
    f.ColumnWidths = m_largeurs;
    f.PopupListRow = PopupTailleTextListes->currentIndex();
    f.PopupFieldRow = PopupTailleTextEdField->currentIndex();
    // The controls hold these settings while the program runs.
    f.VerifDest = CheckBoxVerifDest->isChecked();
    f.LappApPurge = CheckBoxLappApPurge->isChecked();
    f.RelApPurge = CheckBoxRelApPurge->isChecked();
    f.AutoRel = CheckBoxAutoRel->isChecked();
    f.AutoPurg = CheckBoxAutoPurg->isChecked();
    f.DelaiTempo = EdFieldAutoRelDelai->text();
    f.NbLignCharg = EditFieldNbLignCharg->text();
    f.SegDetails = SegButtDetails->isChecked();
    f.SegSocket = SegButtConnect->isChecked();
}

void WinMain::URLCnctVerMaJ_Send(const QUrl& address, int timeoutSeconds) {
    // When the send calls back, the check runs from TimerVerMaJ 1 ms later, in the event loop.
    run::EnvoyerVerMaJ(URLCnctVerMaJ, address, timeoutSeconds, [this] {
        TimerVerMaJ.setInterval(1);
        TimerVerMaJ.start();
    });
}

void WinMain::TimerVerMaJ_Action() {
    const bool busy = Fncts::VrfVerMaJ(m_app.VersionCourte(), Localisation::Txt_Ver_a_jour(),
                                       Localisation::Txt_Ver_Nouv(), Localisation::Txt_Ver_MaJ_impo(),
                                       Localisation::Btn_Ok(), Localisation::Btn_Historic(),
                                       Localisation::Btn_SiteWeb(), Localisation::Btn_Fermer());
    // While VrfVerMaJ reports busy, it is tried again every second. Otherwise the interval returns
    // to 1 ms and the timer stops until the next send.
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

void WinMain::AfficherNbSpam(int spam, int inconnus, int connus) {
    // These requests go onto Requetes, to be carried out later, instead of acting at once.
    Requetes.Poster(run::req::NbSpam{spam, inconnus, connus});
}

void WinMain::MessageInterne(const QString& text) {
    Requetes.Poster(run::req::MessageBox{text});
}

// Whether the message-count windows show is read from the state of their toggle.
bool WinMain::CountWindowsShown() const {
    return SegButtCpteMess->isChecked();
}

void WinMain::RefreshPtitRond() {
    // Repaints at once, and again after TimerPtitRond's 1 ms.
    CanvPtitRond->update();
    TimerPtitRond.start();
}

void WinMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Only a change that leaves the window active counts, and only a state change that leaves it
    // minimized.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activated();
    if (event->type() == QEvent::WindowStateChange && isMinimized()) Event_Minimized();
}

void WinMain::closeEvent(QCloseEvent* event) {
    // Event_CancelClosing receives whether the application is quitting; a true answer keeps the
    // window open.
    if (Event_CancelClosing(m_app.AppQuitte()))
        event->ignore();
    else
        event->accept();
}

} // namespace qm
