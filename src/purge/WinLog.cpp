#include "purge/WinLog.h"

#include "decode/EncodingChoice.h"
#include "platform/AnchorLayout.h"
#include "platform/Sound.h"
#include "store/WindowPlaces.h"
#include "texts/HelpTags.h"
#include "texts/Localisation.h"
#include "util/Fabrique.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"
#include "util/fncts_text.h"
#include "util/fncts_windows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTextCursor>
#include <utility>

namespace qm::purge {
namespace {

ServicesLog* g_services = nullptr;

const QString kClasse = QStringLiteral("WinLog");
const QString kNomSuggere = QStringLiteral("Log Quillmoat.txt");
constexpr int kPollMs = 10;

ServicesLog& services() {
    Q_ASSERT(g_services);
    return *g_services;
}

template <typename T> T* control(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QPushButton* bouton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = control<QPushButton>(parent, name);
    b->setText(caption);
    b->setAutoDefault(false);
    return b;
}

} // namespace

WinLog::WinLog() {
    setObjectName(kClasse);
    Layout();
    CreateControls();
}

WinLog::~WinLog() = default;

void WinLog::SetServices(ServicesLog* s) {
    g_services = s;
}

WinLog& WinLog::instance() {
    if (!s_instance) {
        s_instance = new WinLog;
        s_instance->Event_Opening();
        s_instance->show();
    }
    return *s_instance;
}

bool WinLog::exists() {
    return !s_instance.isNull();
}

void WinLog::Afficher(bool shown) {
    if (shown) {
        WinLog& w = instance();
        if (w.isMinimized()) w.showNormal();
        w.raise();
        w.activateWindow();
        return;
    }
    if (!exists()) return;
    s_instance->close();
    // A refused close leaves the window open: the toggle says so again.
    if (exists() && !services().BasculeCochee()) services().Cocher(true);
}

void WinLog::Detruire() {
    for (const QPointer<WinLog>& w : std::as_const(s_fermees))
        delete w.data();
    s_fermees.clear();
    delete s_instance.data();
}

// ---------------------------------------------------------------- design

int WinLog::HauteurMenu() const {
    const QMenuBar* bar = menuBar();
    return bar != nullptr && !bar->isNativeMenuBar() ? bar->sizeHint().height() : 0;
}

void WinLog::Layout() {
    setWindowTitle(Localisation::WinLog_Title());
    services().MenusSur(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    m_contenu = new QWidget(this);
    m_contenu->setObjectName(QStringLiteral("qt_contenu"));
    setCentralWidget(m_contenu);
    m_layout = new platform::AnchorLayout(m_contenu, kTailleDesign);
    m_layout->setMinimumWindowSize(kTailleMini);
    m_contenu->setMaximumSize(32000, 32000);
    resize(kTailleDesign + QSize(0, HauteurMenu()));
}

void WinLog::CreateControls() {
    using namespace Localisation;
    QWidget* w = m_contenu;
    const auto placer = [this](QWidget* c, const QRect& r, platform::Anchors a) { m_layout->place(c, r, a); };

    BoutonFermer = bouton(w, "BoutonFermer", Btn_Fermer());
    BoutonFermer->setDefault(true);
    placer(BoutonFermer, QRect(650, 465, 100, 20), {.right = true, .bottom = true});
    connect(BoutonFermer, &QPushButton::clicked, this, &WinLog::BoutonFermer_Pressed);

    BoutonEnreg = bouton(w, "BoutonEnreg", Btn_EnregSs());
    placer(BoutonEnreg, QRect(488, 465, 150, 20), {.right = true, .bottom = true});
    connect(BoutonEnreg, &QPushButton::clicked, this, &WinLog::BoutonEnreg_Pressed);

    EditFieldLog = control<QPlainTextEdit>(w, "EditFieldLog");
    EditFieldLog->setReadOnly(true);
    EditFieldLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EditFieldLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditFieldLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    EditFieldLog->setTabChangesFocus(true);
    EditFieldLog->setFrameShape(QFrame::StyledPanel);
    // Read-only, so nothing is marked while it stays so.
    Localisation::VerifOrthographe(EditFieldLog);
    {
        QFont f = EditFieldLog->font();
        f.setPointSize(11);
        EditFieldLog->setFont(f);
        QPalette p = EditFieldLog->palette();
        p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
        p.setColor(QPalette::Text, QColor(0, 0, 0));
        EditFieldLog->setPalette(p);
    }
    placer(EditFieldLog, QRect(20, 14, 730, 439), {.left = true, .top = true, .right = true, .bottom = true});

    BoutonEffacer = bouton(w, "BoutonEffacer", Menu_EditClear());
    placer(BoutonEffacer, QRect(376, 465, 100, 20), {.right = true, .bottom = true});
    connect(BoutonEffacer, &QPushButton::clicked, this, &WinLog::BoutonEffacer_Pressed);

    SliderHistMaxTaille = control<QSlider>(w, "SliderHistMaxTaille");
    SliderHistMaxTaille->setOrientation(Qt::Horizontal);
    SliderHistMaxTaille->setRange(1, 99);
    SliderHistMaxTaille->setValue(1);
    SliderHistMaxTaille->setSingleStep(1);
    SliderHistMaxTaille->setPageStep(1);
    SliderHistMaxTaille->setTracking(true);
    SliderHistMaxTaille->setTickPosition(QSlider::NoTicks);
    placer(SliderHistMaxTaille, QRect(20, 465, 118, 23), {.left = true, .bottom = true});
    connect(SliderHistMaxTaille, &QSlider::valueChanged, this, &WinLog::SliderHistMaxTaille_ValueChanged);

    PopupEncodSrc = control<QComboBox>(w, "PopupEncodSrc");
    PopupEncodSrc->addItem(QStringLiteral("MacRoman"));
    PopupEncodSrc->setCurrentIndex(0);
    placer(PopupEncodSrc, QRect(164, 465, 200, 20), {.right = true, .bottom = true});

    // Takes the focus at opening, so no key lands in a button by chance; paints nothing.
    CanvFocus = control<QWidget>(w, "CanvFocus");
    CanvFocus->setFocusPolicy(Qt::ClickFocus);
    CanvFocus->setAttribute(Qt::WA_NoSystemBackground);
    placer(CanvFocus, QRect(754, 0, 16, 20), {.top = true, .right = true});

    TimerFocus.setSingleShot(true);
    TimerFocus.setInterval(10);
    connect(&TimerFocus, &QTimer::timeout, this, &WinLog::TimerFocus_Action);

    // Last, in front of every other control.
    Fncts::LabBlockUI_Installer(w);

    const QList<QWidget*> ordre{CanvFocus,     EditFieldLog,        BoutonFermer, BoutonEnreg,
                                BoutonEffacer, SliderHistMaxTaille, PopupEncodSrc};
    for (qsizetype i = 1; i < ordre.size(); ++i)
        setTabOrder(ordre[i - 1], ordre[i]);

    m_attente.setInterval(kPollMs);
    connect(&m_attente, &QTimer::timeout, this, &WinLog::ChargerQuandPret);
}

QLabel* WinLog::LabBlockUI(int index) const {
    for (QLabel* l :
         m_contenu->findChildren<QLabel*>(QStringLiteral("LabBlockUI"), Qt::FindDirectChildrenOnly))
        if (l->property(Fncts::ControlIndexProperty).toInt() == index) return l;
    for (QLabel* l :
         m_contenu->findChildren<QLabel*>(QStringLiteral("LabBlockUI1"), Qt::FindDirectChildrenOnly))
        if (index == 1) return l;
    return nullptr;
}

// ---------------------------------------------------------------- opening

void WinLog::Event_Opening() {
    Fncts::DecPosCtrl(m_contenu);
    AppSettings& r = services().Reglages();

    QSize screen(1024, 768);
    if (const QScreen* first = QGuiApplication::screens().value(0)) screen = first->size();
    r.WLog = store::OnScreenPlace(r.WLog, kTailleMini, screen, store::kPlaceWinLog);
    setGeometry(r.WLog.rect().adjusted(0, 0, 0, HauteurMenu()));

    if (const int taille = services().TailleTexte(); taille > 0) {
        QFont f = EditFieldLog->font();
        f.setPointSize(taille);
        EditFieldLog->setFont(f);
    }
    if (!services().BasculeCochee()) services().Cocher(true);

    // A limit beyond the slider's reach (or between its steps) is shown as near as it goes and kept.
    SliderHistMaxTaille->setValue(std::clamp(r.HistMaxTaille / 100, 1, 99));
    const QString aideSlider = Localisation::SliderHistHelpTag(r.HistMaxTaille);
    SliderHistMaxTaille->setToolTip(Fncts::AideAffichee(aideSlider));

    // The rows stand for positions of the encodings list, which is never changed: a stored position
    // means the same encoding whenever the window opens.
    const QList<decode::LigneEncod> lignes = decode::CreerEncodPopup(services().EncodagesFichiers());
    decode::RemplirPopup(*PopupEncodSrc, lignes);
    qsizetype ligne = decode::LigneDePosition(lignes, r.HistEncIndex);
    if (ligne < 0)
        ligne = decode::LigneDePosition(lignes, decode::PositionLatin1(services().EncodagesFichiers()));
    PopupEncodSrc->setCurrentIndex(int(std::max<qsizetype>(ligne, 0)));

    AffMasqHelpTag(QString(), QString());
    // The record outlives the window: it gets the limit as it stands now, not as it stood at the first
    // opening.
    AffMasqHelpTag(SliderHistMaxTaille->objectName(), aideSlider);

    if (services().HistIllisible()) EditFieldLog->setPlaceholderText(Localisation::Txt_HistIllisible());

    ChargerQuandPret();
    InitLog = true;
    TimerFocus.start();
}

void WinLog::ChargerQuandPret() {
    // A purge's entries are in the history already but not yet handed over to the window: loading now
    // would show them twice. The hand-over is served from the event loop, so wait from there, never in
    // a loop of our own that would keep it from being served.
    if (services().HistEcritureEnCours()) {
        if (!m_attente.isActive()) {
            m_depuis.start();
            m_attente.start();
        }
        if (m_depuis.elapsed() < kAttenteMaxMs) return;
    }
    m_attente.stop();
    // The entries a purge wrote ahead of its deletions are loaded with the rest, marked; its hand-over then
    // brings them again, settled.
    m_remiseChargee = services().HistEcritureEnCours() || services().HistEntreesARegler();
    Charger();
}

void WinLog::Charger() {
    // Senders and subjects are shown with their bidirectional controls in sight; the history keeps them.
    EditFieldLog->setPlainText(Fncts::CtrlBidiVisibles(services().Reglages().HistMessSupp));
    m_charge = true;
    DefilerALaFin();
}

void WinLog::DefilerALaFin() {
    EditFieldLog->moveCursor(QTextCursor::End);
    EditFieldLog->ensureCursorVisible();
    QScrollBar* bar = EditFieldLog->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void WinLog::AjoutHist(const QString& text) {
    // Until the history is loaded the entries are part of what will be loaded.
    if (TampClose || !m_charge) return;
    // The entries are in the history already, settled in place of those shown: shown again as it stands,
    // each once.
    if (std::exchange(m_remiseChargee, false)) {
        Charger();
        return;
    }
    QTextCursor c(EditFieldLog->document());
    c.movePosition(QTextCursor::End);
    c.insertText(Fncts::CtrlBidiVisibles(text));
    DefilerALaFin();
}

void WinLog::TailleTexte(int nouvelle, int ancienne) {
    if (nouvelle <= 0) return;
    QScrollBar* bar = EditFieldLog->verticalScrollBar();
    const int position = bar->value();
    QFont f = EditFieldLog->font();
    f.setPointSize(nouvelle);
    EditFieldLog->setFont(f);
    if (ancienne > 0) bar->setValue(qRound(double(position) * nouvelle / ancienne));
}

void WinLog::TimerFocus_Action() {
    CanvFocus->setFocus(Qt::OtherFocusReason);
}

void WinLog::AffMasqHelpTag(const QString& controlName, const QString& text) {
    Localisation::AffMasqHelpTag(this, kClasse, controlName, text);
}

// ---------------------------------------------------------------- controls

void WinLog::BoutonFermer_Pressed() {
    close();
}

qsizetype WinLog::PositionEncodage() const {
    const QVariant v = PopupEncodSrc->currentData();
    return v.isValid() ? qsizetype(v.toLongLong()) : -1;
}

void WinLog::BoutonEnreg_Pressed() {
    using namespace Localisation;
    AppSettings& r = services().Reglages();
    const QString file =
        Fncts::MyDialogSave(r.FichLog, Txt_SelectDossSauv(), services().FiltreTexte(), kNomSuggere);
    if (file.isEmpty()) return;
    // The copy replaces the old file only once it is wholly written, so the old one is never removed
    // first; what cannot be replaced at all (a folder, a locked file) is said at once.
    const QFileInfo cible(file);
    if (cible.exists() && (cible.isDir() || !cible.isWritable())) {
        platform::beep();
        Fncts::MyDialogBox(Txt_Rempl_Imposs(), QString(), Btn_Annuler(), QString(), QString(),
                           Fncts::IconeAttention);
        return;
    }
    const std::optional<decode::Encodage> enc =
        decode::EncodageA(services().EncodagesFichiers(), PositionEncodage());
    const QByteArray encodage =
        enc && enc->utilisable() ? enc->Convertisseur : decode::EncodageLatin1().Convertisseur;
    r.FichLog = file;
    // The text area keeps what it shows: a cut made by the save is seen at the next opening.
    services().HistSauver(file, encodage);
}

void WinLog::BoutonEffacer_Pressed() {
    using namespace Localisation;
    platform::beep();
    const qint16 reponse = Fncts::MyDialogBox(Txt_Etes_vous_sur_supprimer_hist(), QString(), Btn_Supp(),
                                              Btn_Annuler(), QString(), Fncts::IconeNote);
    if (reponse != Fncts::ReponseAction) return;
    services().HistEffacer();
    // Entries a purge has still to settle are not shown: it hands them over once settled.
    EditFieldLog->clear();
}

void WinLog::SliderHistMaxTaille_ValueChanged() {
    if (!InitLog) return;
    AppSettings& r = services().Reglages();
    r.HistMaxTaille = SliderHistMaxTaille->value() * 100;
    AffMasqHelpTag(SliderHistMaxTaille->objectName(), Localisation::SliderHistHelpTag(r.HistMaxTaille));
}

// ---------------------------------------------------------------- window events

bool WinLog::Event_KeyDown(int key) {
    if (services().RunActive() && key == Fncts::kToucheEchap) services().ArretUrgence();
    return key != Fncts::kToucheTab && key != Fncts::kToucheRetour && key != Fncts::kToucheEntree;
}

void WinLog::keyPressEvent(QKeyEvent* event) {
    const int key = Fncts::CodeTouche(event);
    if (Event_KeyDown(key)) {
        event->accept();
        return;
    }
    // Return and Enter press the default button.
    if (key == Fncts::kToucheRetour || key == Fncts::kToucheEntree) {
        BoutonFermer->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool WinLog::Event_CancelClosing(bool appQuitting) {
    ServicesLog& s = services();
    if (appQuitting && !s.QuitAccepte()) {
        // The main window's save comes first; it closes this window again once it is done.
        s.ArmerQuit();
        return true;
    }
    if (!appQuitting && !s.RunActive() && !Fncts::DrapMenu) {
        platform::beep();
        return true;
    }
    AppSettings& r = s.Reglages();
    r.WLog = Place::of(QRect(geometry().topLeft(), geometry().size() - QSize(0, HauteurMenu())));
    if (!s.QuitAccepte()) {
        // No wait for a purge's hand-over: from here on the window takes no entry, and the next
        // opening loads them all from the history.
        TampClose = true;
        m_attente.stop();
        // A limit between the slider's steps (from the preferences file) is a valid limit: it stays.
        const qsizetype position = PositionEncodage();
        if (position >= 0) r.HistEncIndex = int(position);
        if (s.BasculeCochee()) s.Cocher(false);
    }
    Fncts::WAcrashWinClose(this);
    return false;
}

void WinLog::closeEvent(QCloseEvent* event) {
    if (Event_CancelClosing(services().QuitEnCours())) {
        event->ignore();
        return;
    }
    event->accept();
    m_attente.stop();
    TimerFocus.stop();
    // Gone for good: the next use makes a new window with the design values.
    if (s_instance == this) s_instance = nullptr;
    s_fermees.removeIf([](const QPointer<WinLog>& w) { return w.isNull(); });
    s_fermees.append(this);
    deleteLater();
}

void WinLog::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activated();
    if (event->type() == QEvent::WindowStateChange && isMinimized()) Event_Minimized();
}

void WinLog::Event_Activated() {
    if (Fncts::CmLabBlockUI(Fncts::kLabBlockActivation, this, nullptr, nullptr)) services().Activee(this);
}

void WinLog::Event_Minimized() {
    services().DecocherMenu();
}

} // namespace qm::purge
