/*
 * Builds and runs the preferences window. There is one instance at a time: instance() creates it
 * on demand, and Afficher discards it once it has closed. The constructor places every control at
 * a fixed design rectangle through a Fabrique, sets the tab order, and connects the handlers last.
 * Event_Opening then fills the window from ServicesPrefs: its placement over the main window, the
 * sort-column and account popups, account 0 through ChargerCompte, and the global options.
 * TampIndex records which account the fields show; it is held at -1 while the account popup
 * changes, so that the popup's selection handler stays silent. OK checks the shown account, writes
 * the global options back and closes; Event_CancelClosing then saves the preferences when the
 * accounts or the launch password changed.
 */
#include "prefs/WinPrefs.h"

#include "platform/AnchorLayout.h"
#include "platform/Sound.h"
#include "prefs/DeplDossPref.h"
#include "store/AccountRecord.h"
#include "store/Settings.h"
#include "texts/Localisation.h"
#include "util/Fabrique.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QUrl>
#include <QValidator>
#include <algorithm>
#include <cmath>

namespace qm::prefs {
namespace {

// The sort-direction glyphs: ascending, descending.
const QString kTriMontant = QStringLiteral("\u2227");
const QString kTriDescendant = QStringLiteral("\u2228");

// A password is taken as typed, whatever its length or characters; only a line end, which a one-line
// field cannot hold, is refused.
class SansFinDeLigne : public QValidator {
public:
    using QValidator::QValidator;
    // Text holding a CR or LF anywhere, for example pasted from several lines, is refused as a
    // whole, so the field keeps its previous text.
    State validate(QString& input, int&) const override {
        return input.contains(QLatin1Char('\n')) || input.contains(QLatin1Char('\r')) ? Invalid : Acceptable;
    }
};

// Up to five digits, at most 65535. Leading zeros and 0 itself are taken as typed: the port rule drops
// the zeros, and the edit check refuses port 0.
class ValidateurPort : public QValidator {
public:
    using QValidator::QValidator;
    // An empty field is Intermediate rather than Invalid, so the user can clear it before typing a
    // new port. For example, "070" is Acceptable and read as 70, "65536" fails the range test, and
    // "123456" fails on its length before any conversion.
    State validate(QString& input, int&) const override {
        if (input.isEmpty()) return Intermediate;
        if (input.size() > 5) return Invalid;
        for (const QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
        return input.toInt() <= 65535 ? Acceptable : Invalid;
    }
};

// One digit.
class ValidateurChiffre : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        if (input.isEmpty()) return Intermediate;
        // QChar::isDigit is also true for non-Latin digits, such as Arabic-Indic ones; the test
        // below 128 keeps only '0' to '9'.
        return input.size() == 1 && input.front().isDigit() && input.front().unicode() < 128 ? Acceptable
                                                                                             : Invalid;
    }
};

// The focus holder: draws nothing, takes the keyboard focus when no field has it.
class CanevasFocus : public QWidget {
public:
    using QWidget::QWidget;
};

} // namespace

void WinPrefs::SetServices(ServicesPrefs* services) {
    // The services are read each time they are needed, not copied. With none set, the window opens
    // with its design defaults and OK writes nothing back.
    s_services = services;
}

WinPrefs& WinPrefs::instance() {
    // s_instance is set before Event_Opening runs. Any call to instance() made during the opening
    // therefore gets this window instead of building a second one.
    if (s_instance.isNull()) {
        auto* w = new WinPrefs();
        s_instance = w;
        w->Event_Opening();
    }
    return *s_instance;
}

void WinPrefs::Afficher() {
    // A second request while the window is open only brings it to the front; it never adds another
    // finished handler.
    if (exists()) {
        s_instance->raise();
        s_instance->activateWindow();
        return;
    }
    // Modal without a nested event loop: the window blocks the others, and is discarded once closed.
    WinPrefs& w = instance();
    // The handler clears s_instance only if it still points at this window, since Detruire or a
    // later opening may already have replaced it. deleteLater defers the deletion until control is
    // back in the event loop, after the finished signal has been delivered.
    connect(&w, &QDialog::finished, &w, [&w] {
        if (s_instance.data() == &w) s_instance = nullptr;
        w.deleteLater();
    });
    w.OuvrirModal();
}

void WinPrefs::Detruire() {
    if (WinPrefs* w = s_instance.data()) {
        // s_instance is cleared before the delete, so exists() is already false while the
        // destructor runs.
        s_instance = nullptr;
        delete w;
    }
}

QPoint WinPrefs::Place(const QRect& winMain, int screenWidth) {
    // The window is centred on the main window, then clamped to x = 0, then to the right screen
    // edge. Example: main left 100, width 800: left = 100 + (800 − 560) / 2 = 220; with a screen
    // width of 1920 the right limit is 1360, so the result is (220, top + 30). With main left 700,
    // width 800 and a screen width of 1000, left is 820, which is clamped to 440.
    double left = winMain.left() + (winMain.width() - kTaille.width()) / 2.0;
    left = std::max(left, 0.0);
    // This clamp comes last, so on a screen narrower than 560 it wins and gives a negative left.
    left = std::min(left, double(screenWidth - kTaille.width()));
    return {int(std::trunc(left)), winMain.top() + 30};
}

WinPrefs::WinPrefs() : FenetreDialogue(nullptr) {
    Layout();
    CreateControls();
}

WinPrefs::~WinPrefs() = default;

void WinPrefs::Layout() {
    setObjectName(QStringLiteral("WinPrefs"));
    setWindowTitle(Localisation::Prefs_Title());
    setModal(true);
    setFixedSize(kTaille);
    setSizeGripEnabled(false);
}

void WinPrefs::CreateControls() {
    // The layout must exist before the Fabrique is made, because each _CreateControls step gets it
    // back through layout(). The controls must exist before OrdreTabulation and Connecter use
    // their pointers.
    new platform::AnchorLayout(this, kTaille);
    _CreateControls0();
    _CreateControls1();
    OrdreTabulation();
    Connecter();
}

namespace {

// A masked field: a password is taken as typed, whatever its length; only a line end is refused.
QLineEdit* champMasque(Fncts::Fabrique& f, const char* nom, const QRect& place, platform::Anchors ancres) {
    // The echo mode hides the typed text, and the validator refuses only line ends, so any
    // password characters are accepted.
    QLineEdit* e = f.champ(nom, place, ancres);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(32767);
    e->setValidator(new SansFinDeLigne(e));
    return e;
}

// The anchor sets for placing controls. Left+top keeps a control at its design place; adding right
// lets it stretch with the width; top+right follows the right edge; bottom anchors follow the
// lower edge.
constexpr platform::Anchors kLT{.left = true, .top = true};
constexpr platform::Anchors kLTR{.left = true, .top = true, .right = true};
constexpr platform::Anchors kTR{.top = true, .right = true};
constexpr platform::Anchors kLB{.left = true, .bottom = true};
constexpr platform::Anchors kRB{.right = true, .bottom = true};

} // namespace

void WinPrefs::_CreateControls0() {
    // Fields turned off (the SSL type without SSL) show greyed, as the platform draws them.
    Fncts::Fabrique f{this, qobject_cast<platform::AnchorLayout*>(layout()), true};
    namespace L = Localisation;

    StaticTextNomUser = f.libelle("StaticTextNomUser", L::StText_NomUser(), L::StText_UserName_HT(),
                                  QRect(20, 113, 121, 20), kLT);
    StaticTextMotPass =
        f.libelle("StaticTextMotPass", L::StText_MotPass(), QString(), QRect(20, 145, 121, 20), kLT);
    StaticTextServer =
        f.libelle("StaticTextServer", L::StText_ServerIn(), QString(), QRect(20, 177, 121, 20), kLT);
    StaticTextPort = f.libelle("StaticTextPort", L::StText_Port(), QString(), QRect(20, 209, 121, 20), kLT);
    EditFieldUserNameIn = f.champ("EditFieldUserNameIn", QRect(148, 112, 392, 22), kLTR);
    EditFieldUserPassIn = champMasque(f, "EditFieldUserPassIn", QRect(146, 144, 329, 22), kLTR);
    EditFieldServerPOP = f.champ("EditFieldServerPOP", QRect(148, 176, 392, 22), kLTR);
    EditFieldPortIn = f.champ("EditFieldPortIn", QRect(148, 208, 70, 22), kLT, Qt::AlignRight);
    EditFieldPortIn->setValidator(new ValidateurPort(EditFieldPortIn));
    // The port field starts at 110, the default shown before any account is loaded; ChargerCompte
    // overwrites it.
    EditFieldPortIn->setText(QStringLiteral("110"));
    CheckBoxSSLin = f.caseACocher("CheckBoxSSLin", L::ChBoxSSL(), QString(), QRect(435, 209, 60, 21), kTR);
    EditFieldSSLTypeIn = f.champ("EditFieldSSLTypeIn", QRect(500, 208, 40, 22), kTR, Qt::AlignRight);
    EditFieldSSLTypeIn->setValidator(new ValidateurChiffre(EditFieldSSLTypeIn));
    // The SSL type starts at 1 and disabled, matching an unticked SSL box;
    // CheckBoxSSLin_ValueChanged restores the same pair whenever the box is unticked.
    EditFieldSSLTypeIn->setText(QStringLiteral("1"));
    EditFieldSSLTypeIn->setEnabled(false);
    CheckBoxBounceDock = f.caseACocher("CheckBoxBounceDock", L::ChBoxBounceDock(), L::ChBoxBounceDock_HT(),
                                       QRect(20, 452, 295, 20), kLT);

    SliderVol = new QSlider(Qt::Horizontal, this);
    // The volume runs from 0 to 100, starting at 80 until Event_Opening sets the stored value.
    // Tracking emits a value change on every drag step, not only on release.
    SliderVol->setRange(0, 100);
    SliderVol->setValue(80);
    SliderVol->setSingleStep(1);
    SliderVol->setPageStep(20);
    SliderVol->setTickPosition(QSlider::NoTicks);
    SliderVol->setTracking(true);
    f.placer(SliderVol, "SliderVol", QRect(400, 516, 140, 23), kTR, 0);

    CheckBoxMobPref = f.caseACocher("CheckBoxMobPref", L::ChBoxMobPref(), L::ChBoxMobPref_HT(),
                                    QRect(20, 592, 224, 20), kLB);
    PushButtonOk = f.bouton("PushButtonOk", L::Btn_Ok(), QString(), QRect(460, 592, 80, 20), kRB, 0);
    // As the default button, the OK button is what Return and Enter press, through QDialog's key
    // handling; Event_KeyDown lets exactly those keys through.
    PushButtonOk->setDefault(true);
    StaticTextParamMessag = f.libelle("StaticTextParamMessag", L::StText_ParamMessag(), QString(),
                                      QRect(20, 14, 520, 14), kLTR, 11, Qt::AlignLeft);
    StaticTextCompte = f.libelle("StaticTextCompte", L::StText_Compte(), L::StText_Mcpte_HT(),
                                 QRect(72, 40, 69, 20), kLT, 0);

    PopupMenuCompte = new QComboBox(this);
    // A single placeholder row exists until Event_Opening rebuilds the popup from the account
    // list.
    PopupMenuCompte->addItem(L::Txt_Compte_par_defaut());
    PopupMenuCompte->setCurrentIndex(0);
    f.placer(PopupMenuCompte, "PopupMenuCompte", QRect(148, 40, 333, 20), kLTR, 0);

    CheckBoxInclude =
        f.caseACocher("CheckBoxInclude", L::ChBoxInclude(), QString(), QRect(148, 242, 242, 21), kLT);
    PushButtAdd =
        f.bouton("PushButtAdd", QStringLiteral("+"), L::BevBtn_Add_HT(), QRect(20, 40, 26, 20), kLT, 10);
    PushButtSupp =
        f.bouton("PushButtSupp", QStringLiteral("-"), L::BevBtn_Supp_HT(), QRect(49, 40, 26, 20), kLT, 10);
    PushButtRenom =
        f.bouton("PushButtRenom", QStringLiteral("\\"), L::BevBtn_Renom_HT(), QRect(485, 40, 26, 20), kTR);
    StaticTextVolume =
        f.libelle("StaticTextVolume", L::StText_Volume(), QString(), QRect(310, 516, 80, 20), kTR);
    PushButtReord =
        f.bouton("PushButtReord", QStringLiteral("⇅"), L::BevBtn_Reord_HT(), QRect(514, 40, 26, 20), kTR, 0);
    CheckBoxPassCrypt = f.caseACocher("CheckBoxPassCrypt", L::ChBoxPassCrypt(), L::ChBoxPassCrypt_HT(),
                                      QRect(506, 145, 34, 20), kTR);
    EditFieldUserEmail = f.champ("EditFieldUserEmail", QRect(148, 80, 392, 22), kLTR);
    StaticTextEmailAdr = f.libelle("StaticTextEmailAdr", L::StText_EmailAdr(), L::StText_UserEmail_HT(),
                                   QRect(20, 81, 121, 20), kLT);
    CheckBoxMotsGras =
        f.caseACocher("CheckBoxMotsGras", L::ChBoxMotsGras(), QString(), QRect(20, 276, 365, 20), kLT);
    CheckBoxMessCpteG =
        f.caseACocher("CheckBoxMessCpteG", L::ChBoxMessCpteG(), QString(), QRect(20, 420, 295, 20), kLT);
    CheckBoxPasQuitQdClose = f.caseACocher("CheckBoxPasQuitQdClose", L::ChBoxPasQuitQdClose(), QString(),
                                           QRect(20, 308, 456, 20), kLT);
    CheckBoxAutoActivWin = f.caseACocher("CheckBoxAutoActivWin", L::ChBoxAutoActivWin(), QString(),
                                         QRect(40, 332, 345, 20), kLT);
}

void WinPrefs::_CreateControls1() {
    Fncts::Fabrique f{this, qobject_cast<platform::AnchorLayout*>(layout()), true};
    namespace L = Localisation;

    CheckBoxAutoHideWin =
        f.caseACocher("CheckBoxAutoHideWin", L::ChBoxAutoHideWin(), QString(), QRect(40, 356, 345, 20), kLT);
    CheckBoxQueSiNouvMess = f.caseACocher("CheckBoxQueSiNouvMess", L::ChBoxQueSiNouvMess(),
                                          L::ChBoxQueSiNouvMess_HT(), QRect(320, 452, 220, 20), kTR);
    CheckBoxAutoUpdt =
        f.caseACocher("CheckBoxAutoUpdt", L::ChBoxAutoUpdt(), QString(), QRect(20, 548, 286, 20), kLT);
    StaticTextTriCol =
        f.libelle("StaticTextTriCol", L::StTextTriCol(), QString(), QRect(20, 483, 295, 20), kLTR, 0);

    PopupMenuTriCol = new QComboBox(this);
    // These two rows are cleared in Event_Opening and replaced by one row per message-list column.
    PopupMenuTriCol->addItems({QStringLiteral("Col1"), QStringLiteral("Col2")});
    PopupMenuTriCol->setCurrentIndex(1);
    f.placer(PopupMenuTriCol, "PopupMenuTriCol", QRect(320, 483, 190, 20), kTR, 0);

    CheckBoxAffHlpTg =
        f.caseACocher("CheckBoxAffHlpTg", L::ChBoxAffHlpTg(), QString(), QRect(20, 516, 286, 20), kLT);
    PushButtIntKey =
        f.bouton("PushButtIntKey", QStringLiteral("§"), L::BevBtn_IntKey_HT(), QRect(479, 144, 26, 20), kTR);
    StTextAppPassW = f.libelle("StTextAppPassW", L::StText_AppPassW(), L::StText_AppPassW_HT(),
                               QRect(20, 388, 293, 20), kLTR);
    EditFieldAppPassW = champMasque(f, "EditFieldAppPassW", QRect(320, 387, 220, 22), kTR);

    CanvFocus = new CanevasFocus(this);
    // StrongFocus lets the canvas hold the focus by Tab or click. The macOS focus ring is turned
    // off because the canvas draws nothing.
    CanvFocus->setFocusPolicy(Qt::StrongFocus);
    CanvFocus->setAttribute(Qt::WA_MacShowFocusRect, false);
    f.placer(CanvFocus, "CanvFocus", QRect(530, 0, 30, 20), kTR, 0);

    PushButtLBsortDir = f.bouton("PushButtLBsortDir", QStringLiteral("∧"), L::BevBtn_LBsortDir_HT(),
                                 QRect(514, 483, 26, 20), kTR);

    TimerFocus = new QTimer(this);
    TimerFocus->setObjectName(QStringLiteral("TimerFocus"));
    // The timer is single-shot at 10 ms and started at the end of Event_Opening. The canvas takes
    // the focus only once the event loop runs, so no field starts with the focus.
    TimerFocus->setInterval(10);
    TimerFocus->setSingleShot(true);

    PushButtWsmtp = f.bouton("PushButtWsmtp", L::BevBtn_Smtp(), QString(), QRect(422, 242, 118, 20), kTR);
    CheckBoxBadgeIcon =
        f.caseACocher("CheckBoxBadgeIcon", L::ChBoxBadgeIcon(), QString(), QRect(320, 420, 220, 20), kLTR);

    // Installed after every control exists, since it acts on the window as built.
    Fncts::LabBlockUI_Installer(this);
}

void WinPrefs::OrdreTabulation() {
    // The design's focus order, 0 first; the labels take no focus.
    const QList<QWidget*> ordre{CanvFocus,
                                EditFieldUserEmail,
                                EditFieldUserNameIn,
                                EditFieldUserPassIn,
                                PushButtIntKey,
                                CheckBoxPassCrypt,
                                EditFieldServerPOP,
                                EditFieldPortIn,
                                CheckBoxSSLin,
                                EditFieldSSLTypeIn,
                                CheckBoxInclude,
                                CheckBoxMotsGras,
                                CheckBoxPasQuitQdClose,
                                CheckBoxAutoActivWin,
                                CheckBoxAutoHideWin,
                                EditFieldAppPassW,
                                CheckBoxMessCpteG,
                                CheckBoxBounceDock,
                                CheckBoxQueSiNouvMess,
                                PopupMenuTriCol,
                                CheckBoxAffHlpTg,
                                SliderVol,
                                CheckBoxAutoUpdt,
                                CheckBoxMobPref,
                                PushButtAdd,
                                PushButtSupp,
                                PopupMenuCompte,
                                PushButtRenom,
                                PushButtReord,
                                PushButtonOk,
                                PushButtLBsortDir,
                                PushButtWsmtp,
                                CheckBoxBadgeIcon};
    // Each call links a pair of neighbours in the list; 33 widgets give 32 calls, running from
    // CanvFocus to CheckBoxBadgeIcon.
    for (qsizetype i = 1; i < ordre.size(); ++i)
        setTabOrder(ordre[i - 1], ordre[i]);
}

void WinPrefs::Connecter() {
    // Connected last, so that the values set at creation run no handler.
    connect(PushButtonOk, &QPushButton::clicked, this, &WinPrefs::PushButtonOk_Pressed);
    connect(CheckBoxSSLin, &QCheckBox::toggled, this, &WinPrefs::CheckBoxSSLin_ValueChanged);
    connect(CheckBoxPasQuitQdClose, &QCheckBox::toggled, this,
            &WinPrefs::CheckBoxPasQuitQdClose_ValueChanged);
    connect(CheckBoxAffHlpTg, &QCheckBox::toggled, this, &WinPrefs::CheckBoxAffHlpTg_ValueChanged);
    connect(PushButtIntKey, &QPushButton::clicked, this, &WinPrefs::PushButtIntKey_Pressed);
    connect(PushButtLBsortDir, &QPushButton::clicked, this, &WinPrefs::PushButtLBsortDir_Pressed);
    // Tab, clicks and toggles reach their handlers only from here on.
    connect(TimerFocus, &QTimer::timeout, this, &WinPrefs::TimerFocus_Action);
    ConnecterSelectionCompte();
    ConnecterAjoutCompte();
    ConnecterRenomReord();
    ConnecterFiltresChamps();
    ConnecterSuppCompte();
    ConnecterWinSMTP();
}

// ---------------------------------------------------------------- opening

void WinPrefs::Event_Opening() {
    // The shared offsets move the slider 2 down; this window keeps it 1 below its design place.
    Fncts::DecPosCtrl(this);
    // The AnchorLayout casts can only fail if another layout replaced it; the placement steps are
    // then skipped.
    if (auto* l = qobject_cast<platform::AnchorLayout*>(layout())) l->moveDesign(SliderVol, 0, -1);
    // A Dock badge means nothing here; its room goes to the box beside it, whose caption is longer than
    // its design width in this toolkit's font.
    CheckBoxBadgeIcon->setVisible(false);
    if (auto* l = qobject_cast<platform::AnchorLayout*>(layout())) {
        const QRect badge = l->designRect(CheckBoxBadgeIcon);
        QRect voisin = l->designRect(CheckBoxMessCpteG);
        // Only the right edge moves. Example: the neighbour spans x 20 to 314 (x 20, width 295)
        // and the badge spans 320 to 539, so the neighbour now spans 20 to 539.
        voisin.setRight(badge.right());
        l->place(CheckBoxMessCpteG, voisin, l->anchors(CheckBoxMessCpteG));
    }

    QWidget* main = s_services ? s_services->WinMain() : nullptr;
    if (main != nullptr) {
        // The main window's own screen: on several monitors the window opens where the main window is.
        const QScreen* ecran = main->screen();
        // The right edge of the main window's screen in desktop coordinates, for example 1920 +
        // 1920 = 3840 on a second monitor to the right. Without a screen, the main window's own
        // right edge is used instead.
        const int largeur =
            ecran ? ecran->geometry().x() + ecran->geometry().width() : main->geometry().right();
        move(Place(main->geometry(), largeur));
    }

    PrendreMenu();
    AlertLireIntKey = false;
    TampIndex = -1;

    // One row per column of the message list, hidden columns included.
    const QStringList titres = Localisation::Messages_Liste_TitreCol().split(QLatin1Char('\t'));
    PopupMenuTriCol->clear();
    // Columns without a title get an empty row, so row i always stands for column i.
    for (int i = 0; i < kNbColonnesListe; ++i)
        PopupMenuTriCol->addItem(i < titres.size() ? titres[i] : QString());

    PopupMenuCompte->clear();
    if (s_services) {
        const ComptesPrefs& comptes = s_services->Comptes();
        for (int i = 0; i < comptes.NbComptes(); ++i)
            PopupMenuCompte->addItem(comptes.Compte(i).UserCpte);
    }
    // With no services, or no accounts, the popup still gets one row so that index 0 exists. In
    // that case ChargerCompte(0) returns without changing the fields.
    if (PopupMenuCompte->count() == 0) PopupMenuCompte->addItem(Localisation::Txt_Compte_par_defaut());
    PopupMenuCompte->setCurrentIndex(0);
    ChargerCompte(0);

    if (s_services) {
        const AppSettings& r = s_services->Reglages();
        CheckBoxMotsGras->setChecked(r.MotsGras);
        CheckBoxPasQuitQdClose->setChecked(r.PasQuitQdClose);
        CheckBoxAutoActivWin->setChecked(r.AutoActivWin);
        CheckBoxAutoHideWin->setChecked(r.AutoHideWin);
        EditFieldAppPassW->setText(s_services->AppPassW());
        CheckBoxMessCpteG->setChecked(r.WinCptMessGlobal);
        CheckBoxBadgeIcon->setChecked(r.DrBadgeIcon);
        CheckBoxBounceDock->setChecked(r.BounceDock);
        CheckBoxQueSiNouvMess->setChecked(r.QueSiNouvMess);
        const int col = s_services->LBmessSortCol();
        // A stored column outside the popup's rows leaves the current row unchanged.
        if (col >= 0 && col < PopupMenuTriCol->count()) PopupMenuTriCol->setCurrentIndex(col);
        PushButtLBsortDir->setText(s_services->LBmessSortDirAsc() ? kTriMontant : kTriDescendant);
        CheckBoxAffHlpTg->setChecked(Fncts::AffHelpTag);
        SliderVol->setValue(r.VolSon);
        CheckBoxAutoUpdt->setChecked(r.AutoCheckUpdt);
        TampUtilTroussAcces = r.UtilTroussAcces;
    }
    // Ticked when the folder in use is the portable one beside the program, existing or not.
    const QString portable = QDir(Fncts::RetDossCetApp()).filePath(Fncts::kNomDossPortable);
    // cleanPath makes "dir/" and "dir/./" compare equal to "dir". An empty preference folder is
    // never taken as the portable one.
    CheckBoxMobPref->setChecked(!Fncts::DossierPref.isEmpty() &&
                                QDir::cleanPath(Fncts::DossierPref) == QDir::cleanPath(portable));
    // The dependent boxes follow their box even when the value set equals the designed one.
    CheckBoxPasQuitQdClose_ValueChanged();

    // Both flags start clear for this opening; only OK and the account handlers raise them, and
    // the closing saves only when DrapCptesChgt is set.
    DrapCptesChgt = false;
    DrapPassChgt = false;
    // Empty names apply the program-wide help-tag option to the whole window at once.
    AffMasqHelpTag(QString(), QString());
    TampIndex = 0;
    TimerFocus->start();
}

void WinPrefs::ChargerCompte(int index) {
    if (s_services == nullptr) return;
    const ComptesPrefs& comptes = s_services->Comptes();
    // An out-of-range index, or no services, leaves every field as it was.
    if (index < 0 || index >= comptes.NbComptes()) return;
    const AccountRecord& a = comptes.Compte(index);
    EditFieldUserEmail->setText(a.UserEmail);
    EditFieldUserNameIn->setText(a.UserNameIn);
    EditFieldUserPassIn->setText(a.UserPassIn);
    CheckBoxPassCrypt->setChecked(a.PassCrypt);
    EditFieldServerPOP->setText(a.ServerPOP);
    EditFieldPortIn->setText(QString::number(a.PortIn));
    // setChecked fires CheckBoxSSLin_ValueChanged when the state changes, and unticking resets the
    // type to 1. The type text is set after the box so the stored type wins.
    CheckBoxSSLin->setChecked(a.SecureSLin);
    EditFieldSSLTypeIn->setText(QString::number(a.SSLTypeIn));
    // Set directly because toggled does not fire when the box already had the loaded state.
    EditFieldSSLTypeIn->setEnabled(a.SecureSLin);
    CheckBoxInclude->setChecked(a.Include);
    // The outgoing settings have no fields on this window; they are kept here for the
    // outgoing-mail window and the account checks.
    WsmtpUserName = a.UserNameOut;
    WsmtpUserPass = a.UserPassOut;
    WsmtpServer = a.ServerSMTP;
    WsmtpPort = a.PortOut;
    WsmtpSecureSL = a.SecureSLout;
    WsmtpSSLType = a.SSLTypeOut;
    WsmtpMode = a.ModeSMTP;
    WsmtpAuthentif = a.AuthentifOut;
    WsmtpSignatur = a.SignaturEm;
}

void WinPrefs::AffMasqHelpTag(const QString& controlName, const QString& helpTag) {
    Fncts::CmAffMasqHelpTag(this, s_helpTags, controlName, helpTag);
}

// ---------------------------------------------------------------- handlers

void WinPrefs::CheckBoxSSLin_ValueChanged() {
    const bool ssl = CheckBoxSSLin->isChecked();
    EditFieldSSLTypeIn->setEnabled(ssl);
    // An unticked box always leaves the type at 1, as at creation.
    if (!ssl) EditFieldSSLTypeIn->setText(QStringLiteral("1"));
}

void WinPrefs::CheckBoxPasQuitQdClose_ValueChanged() {
    const bool on = CheckBoxPasQuitQdClose->isChecked();
    // The two dependent boxes can only be changed while the not-quit-on-close box is ticked; their
    // checked state is kept either way.
    CheckBoxAutoActivWin->setEnabled(on);
    CheckBoxAutoHideWin->setEnabled(on);
}

void WinPrefs::TimerFocus_Action() {
    CanvFocus->setFocus(Qt::OtherFocusReason);
}

void WinPrefs::CheckBoxAffHlpTg_ValueChanged() {
    // A preview on this window only: the program-wide option changes at OK.
    const bool avant = Fncts::AffHelpTag;
    // The global option is swapped only for the duration of this call, so other windows keep their
    // tags until OK.
    Fncts::AffHelpTag = CheckBoxAffHlpTg->isChecked();
    AffMasqHelpTag(QString(), QString());
    Fncts::AffHelpTag = avant;
}

void WinPrefs::PushButtIntKey_Pressed() {
    // The button only warns the user with a note; no setting changes.
    platform::beep();
    Fncts::MyDialogBox(Localisation::Txt_ImposSsWin(), QString(), Localisation::Btn_Ok(), QString(),
                       QString(), Fncts::IconeNote);
}

void WinPrefs::PushButtLBsortDir_Pressed() {
    const QString texte = PushButtLBsortDir->text();
    if (texte == kTriMontant)
        PushButtLBsortDir->setText(kTriDescendant);
    else if (texte == kTriDescendant)
        PushButtLBsortDir->setText(kTriMontant);
    else
        Fncts::ErreurInterne({QStringLiteral("PushButtLBsortDir = ") + texte});
}

void WinPrefs::PushButtonOk_Pressed() {
    const int ligne = PopupMenuCompte->currentIndex();
    if (TampIndex != ligne) {
        // The fields show another account than the popup: checking them as the popup's account would
        // write one account's fields into another. The popup goes back to the account shown, and the
        // user presses OK again.
        Fncts::ErreurInterne(
            {QStringLiteral("Should be ="), QStringLiteral("TampIndex = ") + QString::number(TampIndex),
             QStringLiteral("PopupMenuCompte.SelectedRowIndex = ") + QString::number(ligne)});
        // The popup is put back only when TampIndex is a valid row. When it is -1, the popup is
        // left alone and the press is just refused.
        if (TampIndex >= 0 && TampIndex < PopupMenuCompte->count()) {
            const int garde = TampIndex;
            TampIndex = -1; // a silent selection
            PopupMenuCompte->setCurrentIndex(garde);
            TampIndex = garde;
        }
        return;
    }
    // False from the account check keeps the window open with the edits unsaved.
    if (!DiagSiModif(qint16(ligne))) return;
    if (s_services == nullptr) return;
    ServicesPrefs& s = *s_services;
    AppSettings& r = s.Reglages();

    // Computed before r.PasQuitQdClose is overwritten below, because it needs the old value. For
    // example, with the option on before, unticked now, and the main window hidden, the main
    // window is shown after OK.
    const bool montrerMain = r.PasQuitQdClose && !CheckBoxPasQuitQdClose->isChecked() && !s.MainVisible();

    // Letter case counts: a launch password differing only by case is another password.
    const QString passLancement = EditFieldAppPassW->text();
    if (passLancement != s.AppPassW()) {
        // A failed change returns before any global option is written, so the window stays open
        // with nothing changed.
        if (!s.ChangerAppPassW(passLancement)) {
            Fncts::ErreurInterne({QStringLiteral("The launch password could not be changed.")},
                                 QStringLiteral("WinPrefs.PushButtonOk"));
            return;
        }
        // A changed launch password marks the accounts as changed too, so the closing saves them
        // under the new password.
        DrapCptesChgt = true;
        DrapPassChgt = true;
    }

    r.MotsGras = CheckBoxMotsGras->isChecked();
    r.PasQuitQdClose = CheckBoxPasQuitQdClose->isChecked();
    r.AutoActivWin = CheckBoxAutoActivWin->isChecked();
    r.AutoHideWin = CheckBoxAutoHideWin->isChecked();
    r.DrBadgeIcon = CheckBoxBadgeIcon->isChecked();
    r.BounceDock = CheckBoxBounceDock->isChecked();
    r.QueSiNouvMess = CheckBoxQueSiNouvMess->isChecked();
    // The sort is stored as ascending only when the button shows the ascending glyph.
    s.SetLBmessSort(qint16(PopupMenuTriCol->currentIndex()), PushButtLBsortDir->text() == kTriMontant);

    // The other windows' tags are re-applied only when the option actually changed.
    if (CheckBoxAffHlpTg->isChecked() != Fncts::AffHelpTag) {
        Fncts::AffHelpTag = CheckBoxAffHlpTg->isChecked();
        s.AffMasqHelpTagAutres();
    }
    // The slider's 0 to 100 range fits qint16; DefVolSon reads the value just stored.
    r.VolSon = qint16(SliderVol->value());
    s.DefVolSon();
    r.AutoCheckUpdt = CheckBoxAutoUpdt->isChecked();

    if (montrerMain) s.AfficherMain();
    // reject() returns without closing while this flag is set; clearing it lets the close below
    // through.
    DrapMovableModal = false;
    close();
}

QString WinPrefs::TexteBornes(const QRect& b) {
    // For example, QRect(10, 20, 300, 400) gives "10,20,300,400": left and top, then width and
    // height, not the right and bottom edges.
    return QStringLiteral("%1,%2,%3,%4").arg(b.left()).arg(b.top()).arg(b.width()).arg(b.height());
}

// ---------------------------------------------------------------- window events

bool WinPrefs::Event_CancelClosing(bool) {
    // Even an application quit waits for OK here.
    if (RefusFermeture()) return true;
    // Without services, the closing does no saving at all and only gives the menu back.
    if (s_services != nullptr) {
        ServicesPrefs& s = *s_services;
        // The count window may be replaced by the other kind: its close goes through while the
        // interface counts as idle.
        Fncts::DrapMenu = true;
        // The count window is refreshed or swapped with its current visibility kept; only its kind
        // follows the box.
        s.AffCpteMess(CheckBoxMessCpteG->isChecked(), s.CpteMessAffiche());
        Fncts::DrapMenu = false;

        const bool portable = CheckBoxMobPref->isChecked();
        // The folder is moved only when the box differs from the folder now in use, so an
        // unchanged box never asks the user.
        if (portable != DossierPortableEnUsage()) s.ChangerDossierPref(portable);

        AppSettings& r = s.Reglages();
        r.MemParamSauv = {s.CpteMessAffiche() ? QStringLiteral("True") : QStringLiteral("False"),
                          TexteBornes(s.BornesDetails()), TexteBornes(s.BornesSocket())};

        // A launch password change always requires an account save. The flag mismatch is reported
        // and then repaired, so the save below still runs.
        if (DrapPassChgt && !DrapCptesChgt) {
            Fncts::ErreurInterne(
                {QStringLiteral("WinPref.CancelClose, DrapPassChgt is True and DrapCptesChgt is False!")});
            DrapCptesChgt = true;
        }
        if (DrapCptesChgt) s.PrefsSauver();
    }
    // Gives back the menu taken by PrendreMenu in Event_Opening; false lets the close go on.
    RendreMenu();
    return false;
}

bool WinPrefs::Event_KeyDown(int key) {
    // Only the focus and default-button keys reach the window itself.
    return !(key == Fncts::kToucheTab || key == Fncts::kToucheRetour || key == Fncts::kToucheEntree);
}

void WinPrefs::reject() {
    if (DrapMovableModal) return;
    // Escape and close() on a QDialog both come through here.
    QDialog::reject();
}

bool WinPrefs::FermetureRefusee() {
    // Every close runs the window's closing steps.
    return Event_CancelClosing(false);
}

void WinPrefs::keyPressEvent(QKeyEvent* event) {
    // A swallowed key is accepted so it does not propagate to a parent; the others go through
    // QDialog's own handling.
    if (Event_KeyDown(Fncts::CodeTouche(event))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qm::prefs
