#include "accounts/WinNomCpte.h"

#include "platform/AnchorLayout.h"
#include "platform/Sound.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"
#include "util/fncts_text.h"
#include "util/fncts_windows.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace qm::accounts {
namespace {} // namespace

QString WinNomCpte::NomNettoye(const QString& text) {
    return Fncts::PurgeTexte(text, kLongueurMax, QStringLiteral("\t"), QString(), false, true);
}

WinNomCpte::WinNomCpte(QWidget* parent) : FenetreDialogue(parent) {
    setObjectName(QStringLiteral("WinNomCpte"));
    setWindowTitle(QString());
    setModal(true);
    setFixedSize(kTaille);
    setSizeGripEnabled(false);
    auto* layout = new platform::AnchorLayout(this, kTaille);
    namespace L = Localisation;

    PushButtonOk = new QPushButton(L::Btn_Renomm_Cpte(), this);
    PushButtonOk->setObjectName(QStringLiteral("PushButtonOk"));
    PushButtonOk->setDefault(true);
    layout->place(PushButtonOk, QRect(127, 83, 160, 20), {.right = true, .bottom = true});

    PushButtonAnnul = new QPushButton(L::Btn_Annuler(), this);
    PushButtonAnnul->setObjectName(QStringLiteral("PushButtonAnnul"));
    PushButtonAnnul->setAutoDefault(false);
    layout->place(PushButtonAnnul, QRect(20, 83, 95, 20), {.right = true, .bottom = true});

    StaticTextSaisirNomCpte = new QLabel(L::StText_SaisirNomCpte(), this);
    StaticTextSaisirNomCpte->setObjectName(QStringLiteral("StaticTextSaisirNomCpte"));
    StaticTextSaisirNomCpte->setTextFormat(Qt::PlainText);
    StaticTextSaisirNomCpte->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StaticTextSaisirNomCpte->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette pl = StaticTextSaisirNomCpte->palette();
    pl.setColor(QPalette::WindowText, Qt::black);
    StaticTextSaisirNomCpte->setPalette(pl);
    Fncts::TaillePolicePixels(StaticTextSaisirNomCpte, 11);
    layout->place(StaticTextSaisirNomCpte, QRect(20, 14, 260, 14),
                  {.left = true, .top = true, .right = true});

    EditFieldUserCpte = new QLineEdit(this);
    EditFieldUserCpte->setObjectName(QStringLiteral("EditFieldUserCpte"));
    QPalette pe = EditFieldUserCpte->palette();
    pe.setColor(QPalette::Base, Qt::white);
    pe.setColor(QPalette::Text, Qt::black);
    EditFieldUserCpte->setPalette(pe);
    EditFieldUserCpte->setFrame(true);
    // The limit is the filter's: a longer paste is cut with a beep rather than refused.
    EditFieldUserCpte->setMaxLength(32767);
    Fncts::TaillePolicePixels(EditFieldUserCpte, 12);
    layout->place(EditFieldUserCpte, QRect(20, 40, 260, 22), {.left = true, .top = true, .right = true});

    Fncts::LabBlockUI_Installer(this);
    setTabOrder(PushButtonOk, PushButtonAnnul);
    setTabOrder(PushButtonAnnul, EditFieldUserCpte);

    // Handlers last, so that nothing runs while the sheet is built.
    connect(PushButtonOk, &QPushButton::clicked, this, &WinNomCpte::PushButtonOk_Pressed);
    connect(PushButtonAnnul, &QPushButton::clicked, this, &WinNomCpte::PushButtonAnnul_Pressed);
    connect(EditFieldUserCpte, &QLineEdit::textChanged, this, &WinNomCpte::EditFieldUserCpte_TextChanged);
}

WinNomCpte::~WinNomCpte() {
    // A sheet discarded while open gives the menus back too.
    if (DrapMovableModal) Fncts::DrapMenu = DrapMenuTemp;
}

QLabel* WinNomCpte::LabBlockUI(int index) const {
    if (index != 0 && index != 1) return nullptr;
    for (QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->objectName().startsWith(QLatin1String("LabBlockUI")) &&
            l->property(Fncts::ControlIndexProperty).toInt() == index)
            return l;
    return nullptr;
}

QString WinNomCpte::Demander(QWidget* parent, const QString& proposition, const QString& legendeOk) {
    WinNomCpte w(parent);
    w.PushButtonOk->setText(legendeOk);
    w.Event_Opening(proposition);
    s_instance = &w;
    w.exec();
    s_instance = nullptr;
    return w.m_reponse;
}

void WinNomCpte::Event_Opening(const QString& proposition) {
    Fncts::DecPosCtrl(this);
    PrendreMenu();
    // A proposal goes through the filter like a typed text; an empty one leaves OK as designed.
    EditFieldUserCpte->setText(proposition);
    EditFieldUserCpte->selectAll();
    EditFieldUserCpte->setFocus(Qt::OtherFocusReason);
}

void WinNomCpte::EditFieldUserCpte_TextChanged() {
    const QString texte = EditFieldUserCpte->text();
    const QString propre = NomNettoye(texte);
    if (propre != texte) {
        platform::beep();
        const int curseur = std::min<int>(EditFieldUserCpte->cursorPosition(), int(propre.size()));
        // The put-back raises this handler again, which then finds nothing to change.
        EditFieldUserCpte->setText(propre);
        EditFieldUserCpte->setCursorPosition(curseur);
    }
    PushButtonOk->setEnabled(!propre.isEmpty());
}

void WinNomCpte::PushButtonOk_Pressed() {
    const QString nom = EditFieldUserCpte->text();
    if (!nom.isEmpty()) {
        Fermer(nom);
        return;
    }
    // Reached only with an empty proposal left as it was: "" would read as a cancel, so the user says which.
    platform::beep();
    namespace L = Localisation;
    const qint16 reponse =
        Fncts::MyDialogBox(L::Txt_Vous_avez_entre_aucun_nom(), QString(), L::Btn_Recommencer(),
                           L::Btn_Annuler(), QString(), Fncts::IconeNote, nullptr);
    if (reponse == Fncts::ReponseAnnuler) Fermer(QString());
}

void WinNomCpte::PushButtonAnnul_Pressed() {
    Fermer(QString());
}

void WinNomCpte::Fermer(const QString& reponse) {
    m_reponse = reponse;
    DrapMovableModal = false;
    if (Event_CancelClosing()) return;
    done(reponse.isEmpty() ? Rejected : Accepted);
}

bool WinNomCpte::Event_CancelClosing() {
    // Even an application quit waits for OK or Cancel here.
    if (RefusFermeture()) return true;
    RendreMenu();
    return false;
}

void WinNomCpte::reject() {
    if (DrapMovableModal) PushButtonAnnul_Pressed();
}

} // namespace qm::accounts
