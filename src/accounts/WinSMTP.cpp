#include "accounts/WinSMTP.h"

#include "accounts/FiltresChamps.h"
#include "platform/AnchorLayout.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "store/PrefsValues.h"
#include "texts/HelpTags.h"
#include "texts/Localisation.h"
#include "util/Fabrique.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <algorithm>

namespace qm::accounts {
namespace {

const QColor kAlerte(176, 0, 0);
const QString kClasse = QStringLiteral("WinSMTP");

constexpr platform::Anchors kLT{.left = true, .top = true};
constexpr platform::Anchors kLTR{.left = true, .top = true, .right = true};
constexpr platform::Anchors kTR{.top = true, .right = true};
constexpr platform::Anchors kRB{.right = true, .bottom = true};
constexpr platform::Anchors kLB{.left = true, .bottom = true};

// The number a numeric field holds, as Close writes it back.
qint64 nombre(const QLineEdit* champ) {
    return store::ValEntier(champ->text());
}

} // namespace

WinSMTP& WinSMTP::instance() {
    if (s_instance.isNull()) {
        auto* w = new WinSMTP(prefs::WinPrefs::instance());
        s_instance = w;
        w->Event_Opening();
    }
    return *s_instance;
}

void WinSMTP::Detruire() {
    if (WinSMTP* w = s_instance.data()) {
        s_instance = nullptr;
        delete w;
    }
}

QString WinSMTP::AideTypeSSL() {
    // Every type is a connection with TLS 1.2 or later; the numbers keep their old names for the user.
    return QStringLiteral(
        "1 : SSLv2.3 (SSLv3, TLSv1, TLSv1.1 and TLSv1.2)\n3 : TLSv1\n4 : TLSv1.1\n5 : TLSv1.2");
}

QString WinSMTP::AideMode() {
    return QStringLiteral("0 : ModeSTARTTLS\n1 : ModeSSLTLS");
}

WinSMTP::WinSMTP(prefs::WinPrefs& prefs) : FenetreDialogue(&prefs), m_prefs(&prefs) {
    Layout();
    CreateControls();
}

WinSMTP::~WinSMTP() {
    // The preferences window, discarded with this one, may have given the menus back already: then they
    // stay so.
    if (Fncts::DrapMenu) DrapMovableModal = false;
}

void WinSMTP::Layout() {
    setObjectName(kClasse);
    setWindowTitle(QString());
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kTaille);
    setSizeGripEnabled(false);
}

void WinSMTP::CreateControls() {
    new platform::AnchorLayout(this, kTaille);
    _CreateControls0();
    OrdreTabulation();
    Connecter();
}

void WinSMTP::_CreateControls0() {
    // Disabled fields keep the platform's greyed look, so that the user name and password read as off while
    // authentication is.
    Fncts::Fabrique f{this, qobject_cast<platform::AnchorLayout*>(layout()), true};
    namespace L = Localisation;

    PushButtonFermer =
        f.bouton("PushButtonFermer", L::Btn_Fermer(), QString(), QRect(387, 222, 100, 20), kRB, 0);
    PushButtonFermer->setDefault(true);
    StaticTextMonSMTP =
        f.libelle("StaticTextMonSMTP", L::StText_ServerOut(), QString(), QRect(20, 21, 110, 20), kLT);
    EditFieldSMTPserver = f.champ("EditFieldSMTPserver", QRect(135, 20, 352, 21), kLTR);
    StaticTextMonPort =
        f.libelle("StaticTextMonPort", L::StText_Port(), QString(), QRect(20, 54, 110, 20), kLT);
    EditFieldPortOut = f.champ("EditFieldPortOut", QRect(135, 53, 60, 21), kLTR);
    StaticTextMonIDem =
        f.libelle("StaticTextMonIDem", L::StText_NomUser(), QString(), QRect(20, 87, 110, 20), kLT);
    EditFieldUserNameOut = f.champ("EditFieldUserNameOut", QRect(135, 86, 352, 21), kLTR);
    EditFieldUserNameOut->setEnabled(false);
    StaticTextMonPasse =
        f.libelle("StaticTextMonPasse", L::StText_MotPass(), QString(), QRect(20, 120, 110, 20), kLT);
    EditFieldUserPassOut = f.champ("EditFieldUserPassOut", QRect(135, 119, 322, 21), kLTR);
    EditFieldUserPassOut->setEchoMode(QLineEdit::Password);
    // A password is never cut: the field takes as much as a line edit holds.
    EditFieldUserPassOut->setMaxLength(32767);
    EditFieldUserPassOut->setEnabled(false);
    CheckBoxSSLout = f.caseACocher("CheckBoxSSLout", L::ChBoxSSL(), QString(), QRect(207, 54, 60, 21), kTR);
    EditFieldSSLTypeOut = f.champ("EditFieldSSLTypeOut", QRect(272, 53, 40, 22), kTR, Qt::AlignRight);
    EditFieldSSLTypeOut->setMaxLength(1);
    EditFieldSSLTypeOut->setText(QStringLiteral("1"));
    EditFieldSSLTypeOut->setToolTip(AideTypeSSL());
    EditFieldSMTPMode = f.champ("EditFieldSMTPMode", QRect(317, 53, 40, 22), kTR, Qt::AlignRight);
    EditFieldSMTPMode->setMaxLength(1);
    EditFieldSMTPMode->setText(QStringLiteral("1"));
    EditFieldSMTPMode->setToolTip(AideMode());
    CheckBoxAuthentif =
        f.caseACocher("CheckBoxAuthentif", L::ChBoxAuthTif(), QString(), QRect(362, 54, 125, 21), kTR);

    TextAreaSignat = new QPlainTextEdit(this);
    TextAreaSignat->setPalette(Fncts::NoirSurBlanc(TextAreaSignat->palette(), true));
    TextAreaSignat->setTabChangesFocus(true);
    TextAreaSignat->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TextAreaSignat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextAreaSignat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextAreaSignat->setPlainText(QStringLiteral("ligne 1\nligne 2\nligne 3"));
    Localisation::VerifOrthographe(TextAreaSignat);
    f.placer(TextAreaSignat, "TextAreaSignat", QRect(135, 152, 352, 52), kLTR, 0);

    StaticTextSignat =
        f.libelle("StaticTextSignat", L::StText_Signat(), QString(), QRect(20, 153, 110, 20), kLT);
    Fncts::LabBlockUI_Installer(this);
    PushButtIntKey = f.bouton("PushButtIntKey", QStringLiteral("§"), QString(), QRect(461, 119, 26, 20), kTR);
    Localisation::SetHelpTags(this, kClasse);

    // A warning in the free room left of Close, shown while the login uses a password and SSL is off: the
    // password may then travel in the clear, and nothing else on the sheet says so. It warns only; the
    // settings stay the user's to choose.
    StaticTextSansTLS = new QLabel(this);
    StaticTextSansTLS->setTextFormat(Qt::PlainText);
    StaticTextSansTLS->setText(L::Txt_MdpSansTLS());
    StaticTextSansTLS->setWordWrap(true);
    {
        QPalette p = StaticTextSansTLS->palette();
        p.setColor(QPalette::WindowText, kAlerte);
        StaticTextSansTLS->setPalette(p);
    }
    StaticTextSansTLS->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StaticTextSansTLS->setVisible(false);
    f.placer(StaticTextSansTLS, "StaticTextSansTLS", QRect(20, 212, 357, 40), kLB, 11);
}

void WinSMTP::OrdreTabulation() {
    const QList<QWidget*> ordre{EditFieldSMTPserver,  EditFieldPortOut,     CheckBoxSSLout,
                                EditFieldSSLTypeOut,  EditFieldSMTPMode,    CheckBoxAuthentif,
                                EditFieldUserNameOut, EditFieldUserPassOut, TextAreaSignat,
                                PushButtIntKey,       PushButtonFermer};
    for (qsizetype i = 1; i < ordre.size(); ++i)
        setTabOrder(ordre[i - 1], ordre[i]);
}

void WinSMTP::Connecter() {
    // Connected last, so that the values set at creation run no handler.
    connect(PushButtonFermer, &QPushButton::clicked, this, &WinSMTP::PushButtonFermer_Pressed);
    connect(EditFieldSMTPserver, &QLineEdit::textChanged, this, &WinSMTP::EditFieldSMTPserver_TextChanged);
    connect(EditFieldPortOut, &QLineEdit::textChanged, this, &WinSMTP::EditFieldPortOut_TextChanged);
    connect(EditFieldUserNameOut, &QLineEdit::textChanged, this, &WinSMTP::EditFieldUserNameOut_TextChanged);
    connect(EditFieldUserPassOut, &QLineEdit::textChanged, this, &WinSMTP::EditFieldUserPassOut_TextChanged);
    connect(EditFieldSSLTypeOut, &QLineEdit::textChanged, this, &WinSMTP::EditFieldSSLTypeOut_TextChanged);
    connect(EditFieldSMTPMode, &QLineEdit::textChanged, this, &WinSMTP::EditFieldSMTPMode_TextChanged);
    connect(CheckBoxAuthentif, &QCheckBox::toggled, this, &WinSMTP::CheckBoxAuthentif_ValueChanged);
    connect(CheckBoxSSLout, &QCheckBox::toggled, this, &WinSMTP::CheckBoxSSLout_ValueChanged);
    connect(TextAreaSignat, &QPlainTextEdit::textChanged, this, &WinSMTP::TextAreaSignat_TextChanged);
    connect(PushButtIntKey, &QPushButton::clicked, this, &WinSMTP::PushButtIntKey_Pressed);
}

// ---------------------------------------------------------------- opening

void WinSMTP::Event_Opening() {
    Fncts::DecPosCtrl(this);
    PrendreMenu();

    if (prefs::WinPrefs* p = m_prefs.data()) {
        EditFieldUserNameOut->setText(p->WsmtpUserName);
        EditFieldUserPassOut->setText(p->WsmtpUserPass);
        EditFieldSMTPserver->setText(p->WsmtpServer);
        EditFieldPortOut->setText(QString::number(p->WsmtpPort));
        CheckBoxSSLout->setChecked(p->WsmtpSecureSL);
        EditFieldSSLTypeOut->setText(QString::number(p->WsmtpSSLType));
        EditFieldSMTPMode->setText(QString::number(p->WsmtpMode));
        CheckBoxAuthentif->setChecked(p->WsmtpAuthentif);
        TextAreaSignat->setPlainText(p->WsmtpSignatur);
    }
    // The boxes' handlers run only on a change; the fields follow the values whatever they were.
    CheckBoxAuthentif_ValueChanged();

    // A preview of the preferences window's help-tag box, which OK has not applied yet.
    const bool garde = Fncts::AffHelpTag;
    Fncts::AffHelpTag = m_prefs && m_prefs->CheckBoxAffHlpTg->isChecked();
    AffMasqHelpTag(QString(), QString());
    Fncts::AffHelpTag = garde;
}

void WinSMTP::AffMasqHelpTag(const QString& controlName, const QString& helpTag) {
    Localisation::AffMasqHelpTag(this, kClasse, controlName, helpTag);
}

// ---------------------------------------------------------------- handlers

void WinSMTP::EditFieldSMTPserver_TextChanged() {
    Corriger(EditFieldSMTPserver, &RegleNom);
}

void WinSMTP::EditFieldUserNameOut_TextChanged() {
    Corriger(EditFieldUserNameOut, &RegleNom);
}

void WinSMTP::EditFieldUserPassOut_TextChanged() {
    Corriger(EditFieldUserPassOut, &RegleMotDePasse);
    MajAlerteSansTLS();
}

void WinSMTP::EditFieldPortOut_TextChanged() {
    Corriger(EditFieldPortOut, [](const QString& t) { return ReglePort(t, kPortSmtpDefaut); });
}

void WinSMTP::EditFieldSSLTypeOut_TextChanged() {
    Corriger(EditFieldSSLTypeOut, [](const QString& t) { return RegleTypeConnexion(t, true); });
}

void WinSMTP::EditFieldSMTPMode_TextChanged() {
    Corriger(EditFieldSMTPMode, [](const QString& t) { return RegleTypeConnexion(t, false); });
}

void WinSMTP::CheckBoxAuthentif_ValueChanged() {
    const bool on = CheckBoxAuthentif->isChecked();
    EditFieldUserNameOut->setEnabled(on);
    EditFieldUserPassOut->setEnabled(on);
    MajAlerteSansTLS();
}

void WinSMTP::CheckBoxSSLout_ValueChanged() {
    MajAlerteSansTLS();
}

void WinSMTP::MajAlerteSansTLS() {
    StaticTextSansTLS->setVisible(CheckBoxAuthentif->isChecked() && !CheckBoxSSLout->isChecked() &&
                                  !EditFieldUserPassOut->text().isEmpty());
}

void WinSMTP::TextAreaSignat_TextChanged() {
    const QString texte = TextAreaSignat->toPlainText();
    const QString corrige = RegleSignature(texte);
    if (corrige == texte) return;
    platform::beep();
    // The caret stays where it was, as near as the shorter text allows.
    const int position = TextAreaSignat->textCursor().position();
    TextAreaSignat->setPlainText(corrige);
    QTextCursor c = TextAreaSignat->textCursor();
    c.setPosition(std::min(position, int(corrige.size())));
    TextAreaSignat->setTextCursor(c);
}

void WinSMTP::PushButtIntKey_Pressed() {
    if (prefs::WinPrefs* p = m_prefs.data()) {
        EditFieldUserNameOut->setText(p->EditFieldUserNameIn->text());
        EditFieldUserPassOut->setText(p->EditFieldUserPassIn->text());
    }
}

void WinSMTP::PushButtonFermer_Pressed() {
    if (prefs::WinPrefs* p = m_prefs.data()) {
        p->WsmtpUserName = EditFieldUserNameOut->text();
        p->WsmtpUserPass = EditFieldUserPassOut->text();
        p->WsmtpServer = EditFieldSMTPserver->text();
        // Through the checks once more: a port left at 0 gives the default, never port 0 or type 0.
        p->WsmtpPort = VrifPort(nombre(EditFieldPortOut), kPortSmtpDefaut);
        p->WsmtpSecureSL = CheckBoxSSLout->isChecked();
        p->WsmtpSSLType = VrifSockType(nombre(EditFieldSSLTypeOut), true);
        p->WsmtpMode = VrifSockType(nombre(EditFieldSMTPMode), false);
        p->WsmtpAuthentif = CheckBoxAuthentif->isChecked();
        p->WsmtpSignatur = TextAreaSignat->toPlainText();
    }
    DrapMovableModal = false;
    if (!Event_CancelClosing(false)) QDialog::done(QDialog::Accepted);
}

// ---------------------------------------------------------------- window events

bool WinSMTP::Event_CancelClosing(bool) {
    // Even an application quit waits for Close here.
    if (RefusFermeture()) return true;
    RendreMenu();
    return false;
}

void WinSMTP::reject() {
    Event_CancelClosing(false);
}

} // namespace qm::accounts

namespace qm::prefs {

void WinPrefs::PushButtWsmtp_Pressed() {
    if (accounts::WinSMTP::exists()) {
        accounts::WinSMTP::instance().raise();
        return;
    }
    // Modal over this window without a nested event loop; the buffer is read back once it has closed.
    accounts::WinSMTP& w = accounts::WinSMTP::instance();
    connect(&w, &QDialog::finished, this, [this, &w] {
        // Line ends as LF, and none at the end.
        WsmtpSignatur.replace(QRegularExpression(QStringLiteral("\r\n|\r")), QStringLiteral("\n"));
        while (WsmtpSignatur.endsWith(QLatin1Char('\n')))
            WsmtpSignatur.chop(1);
        w.deleteLater();
    });
    w.OuvrirModal();
}

void WinPrefs::ConnecterWinSMTP() {
    connect(PushButtWsmtp, &QPushButton::clicked, this, &WinPrefs::PushButtWsmtp_Pressed);
}

} // namespace qm::prefs
