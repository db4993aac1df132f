#include "about/WinInfos.h"

#include "platform/AnchorLayout.h"
#include "texts/Localisation.h"
#include "util/fncts_windows.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qm::about {

void WinInfos::SetServices(ServicesInfos* services) {
    s_services = services;
}

WinInfos& WinInfos::instance() {
    if (!s_instance) s_instance = new WinInfos(s_services ? s_services->Parent() : nullptr);
    return *s_instance;
}

bool WinInfos::exists() {
    return s_instance != nullptr;
}

void WinInfos::Detruire() {
    delete s_instance;
}

void WinInfos::Afficher() {
    WinInfos& w = instance();
    if (w.isVisible()) {
        w.raise();
        w.activateWindow();
        return;
    }
    w.Event_Opening();
    w.OuvrirModal();
}

bool WinInfos::Sombre(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

QString WinInfos::NoticeFixe() {
    return QStringLiteral("\n \nQuillmoat est distribué sans aucune garantie.");
}

WinInfos::WinInfos(QWidget* parent) : FenetreDialogue(parent) {
    setObjectName(QStringLiteral("WinInfos"));
    setWindowTitle(Localisation::Menu_AppleApropos());
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kTaille);
    setSizeGripEnabled(false);
    auto* layout = new platform::AnchorLayout(this, kTaille);

    CanvIcon = new QLabel(this);
    CanvIcon->setObjectName(QStringLiteral("CanvIcon"));
    CanvIcon->setAlignment(Qt::AlignCenter);
    layout->place(CanvIcon, QRect(20, 20, kCoteIcone, kCoteIcone), {.left = true, .top = true});

    CanvDevLogo = new QLabel(this);
    CanvDevLogo->setObjectName(QStringLiteral("CanvDevLogo"));
    CanvDevLogo->setAlignment(Qt::AlignCenter);
    layout->place(CanvDevLogo, QRect(QPoint(20, 296), kTailleLogo), {.left = true, .bottom = true});

    TexteInfo = new QPlainTextEdit(this);
    TexteInfo->setObjectName(QStringLiteral("TexteInfo"));
    TexteInfo->setReadOnly(true);
    TexteInfo->setPlainText(Localisation::Infos_Texte());
    layout->place(TexteInfo, QRect(166, 20, 274, 340),
                  {.left = true, .top = true, .right = true, .bottom = true});

    StTextCopRight = new QLabel(this);
    StTextCopRight->setObjectName(QStringLiteral("StTextCopRight"));
    StTextCopRight->setTextFormat(Qt::PlainText);
    StTextCopRight->setText(Localisation::Infos_StTextCopRight());
    layout->place(StTextCopRight, QRect(20, 380, 320, 20), {.left = true, .right = true, .bottom = true});

    BoutonOk = new QPushButton(Localisation::Btn_Ok(), this);
    BoutonOk->setObjectName(QStringLiteral("BoutonOk"));
    BoutonOk->setDefault(true);
    layout->place(BoutonOk, QRect(360, 380, 80, 20), {.right = true, .bottom = true});

    Fncts::LabBlockUI_Installer(this);
    connect(BoutonOk, &QPushButton::clicked, this, &WinInfos::BoutonOk_Pressed);
}

WinInfos::~WinInfos() {
    s_instance = nullptr;
}

void WinInfos::Event_Opening() {
    PrendreMenu();
    TexteInfo->setPlainText(Localisation::Infos_Texte() + NoticeFixe());
    const QString tete = s_services ? s_services->LongVersion() : QString();
    StTextCopRight->setText(tete + Localisation::Infos_StTextCopRight());
    DessinerImages();
    AffMasqHelpTag(QString(), QString());
    BoutonOk->setFocus(Qt::OtherFocusReason);
}

void WinInfos::DessinerImages() {
    m_logoSombre = Sombre(palette());
    if (!s_services) return;
    const qreal ratio = devicePixelRatioF();
    CanvIcon->setPixmap(s_services->IconApp().pixmap(QSize(kCoteIcone, kCoteIcone), ratio));
    const QIcon logo = m_logoSombre ? s_services->LogoSombre() : s_services->LogoClair();
    CanvDevLogo->setPixmap(logo.pixmap(kTailleLogo, ratio));
}

void WinInfos::changeEvent(QEvent* event) {
    FenetreDialogue::changeEvent(event);
    // The appearance may change while the box is up; the logo follows it.
    if (event->type() == QEvent::PaletteChange) DessinerImages();
}

void WinInfos::AffMasqHelpTag(const QString& controlName, const QString& helpTag) {
    Fncts::CmAffMasqHelpTag(this, s_helpTags, controlName, helpTag);
}

void WinInfos::BoutonOk_Pressed() {
    DrapMovableModal = false;
    RendreMenu();
    done(Accepted);
    // Like the preferences window, the box is made afresh at each showing: a hidden one would count
    // among the program's windows.
    deleteLater();
}

void WinInfos::reject() {
    if (DrapMovableModal) BoutonOk_Pressed();
}

} // namespace qm::about
