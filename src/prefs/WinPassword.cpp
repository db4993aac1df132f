/*
 * Builds the password prompt on a fixed-size anchor layout, places it, and runs it modally from
 * Demander. Each OK press hands the typed text to the store's Unlock and counts wrong entries in
 * EssNo. Fermer records the outcome in m_issue and ends the modal run, and Demander returns that
 * outcome. Escape is routed to Quit while the prompt is up.
 */
#include "prefs/WinPassword.h"

#include "platform/AnchorLayout.h"
#include "platform/Sound.h"
#include "store/PasswordStore.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QValidator>
#include <algorithm>
#include <cmath>

namespace qm::prefs {
namespace {

// The design size is used three ways: as the fixed window size, by Place, and for centring on a
// screen.
const QSize kTaille(320, 116);

// A password is taken as typed, whatever its length or characters; only a line end, which a one-line
// field cannot hold, is refused.
class SansFinDeLigne : public QValidator {
public:
    using QValidator::QValidator;
    // Pasted text that holds a line end is refused whole rather than trimmed.
    State validate(QString& input, int&) const override {
        return input.contains(QLatin1Char('\n')) || input.contains(QLatin1Char('\r')) ? Invalid : Acceptable;
    }
};

} // namespace

QPoint WinPassword::Place(const QRect& winMain, int screenWidth) {
    double left = winMain.left() + (winMain.width() - kTaille.width()) / 2.0;
    left = std::max(left, 0.0);
    // The right bound is applied last, so it wins on a screen narrower than 320. Example: winMain
    // left 100 and width 800 gives 100 + 480/2 = 340; on a 1440-wide screen min(340, 1120) keeps
    // 340.
    left = std::min(left, double(screenWidth - kTaille.width()));
    return {int(std::trunc(left)), winMain.top() + 30};
}

WinPassword::WinPassword(store::PasswordStore& store, Accounts& accounts)
    : FenetreDialogue(nullptr, true), m_store(store), m_accounts(accounts) {
    setObjectName(QStringLiteral("WinPassword"));
    setWindowTitle(QString());
    setModal(true);
    setFixedSize(kTaille);
    auto* layout = new platform::AnchorLayout(this, kTaille);

    // Created in the focus order of the design: OK, Quit, label, field.
    PushButtOk = new QPushButton(Localisation::Btn_Ok(), this);
    PushButtOk->setObjectName(QStringLiteral("PushButtOk"));
    // Return presses OK; it does nothing while OK is disabled.
    PushButtOk->setDefault(true);
    // OK stays disabled until the field holds text.
    PushButtOk->setEnabled(false);
    layout->place(PushButtOk, QRect(220, 76, 80, 20), {.right = true, .bottom = true});

    PushButtQuit = new QPushButton(Localisation::Btn_Quit(), this);
    PushButtQuit->setObjectName(QStringLiteral("PushButtQuit"));
    // Without this, Quit would become the default button while it has focus, and Return would
    // quit.
    PushButtQuit->setAutoDefault(false);
    layout->place(PushButtQuit, QRect(88, 76, 120, 20), {.right = true, .bottom = true});

    LabelPass = new QLabel(Localisation::StText_AppPass(), this);
    LabelPass->setObjectName(QStringLiteral("LabelPass"));
    LabelPass->setTextFormat(Qt::PlainText);
    LabelPass->setStyleSheet(QStringLiteral("color: black;"));
    layout->place(LabelPass, QRect(20, 14, 280, 20), {.left = true, .top = true, .right = true});

    EditFieldAppPassW = new QLineEdit(this);
    EditFieldAppPassW->setObjectName(QStringLiteral("EditFieldAppPassW"));
    EditFieldAppPassW->setEchoMode(QLineEdit::Password);
    EditFieldAppPassW->setMaxLength(32767);
    EditFieldAppPassW->setValidator(new SansFinDeLigne(EditFieldAppPassW));
    EditFieldAppPassW->setAlignment(Qt::AlignLeft);
    EditFieldAppPassW->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; }"));
    layout->place(EditFieldAppPassW, QRect(80, 37, 220, 22), {.top = true, .right = true});

    // The keyboard goes to the field: typed on a button, a password would be lost and a blank would
    // press it.
    EditFieldAppPassW->setFocus();

    connect(PushButtOk, &QPushButton::clicked, this, &WinPassword::PushButtOk_Pressed);
    connect(PushButtQuit, &QPushButton::clicked, this, &WinPassword::PushButtQuit_Pressed);
    connect(EditFieldAppPassW, &QLineEdit::textChanged, this, &WinPassword::EditFieldAppPassW_TextChanged);

    Fncts::LabBlockUI_Installer(this);
    Fncts::DecPosCtrl(this);
    // s_instance is a QPointer, so instance() goes null once the window, which lives on Demander's
    // stack, is destroyed.
    s_instance = this;
}

WinPassword::~WinPassword() = default;

WinPassword::Issue WinPassword::Demander(store::PasswordStore& store, Accounts& accounts, QWidget* over) {
    WinPassword w(store, accounts);
    const QScreen* screen = over != nullptr ? over->screen() : QGuiApplication::primaryScreen();
    if (over != nullptr && screen != nullptr) {
        // right() is left + width - 1, so adding 1 gives the screen's right edge; for a screen
        // starting at 0, that is its width.
        w.move(Place(over->geometry(), screen->geometry().right() + 1));
    } else if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // Example: an area centred at (960, 540) puts the top-left at (800, 482).
        w.move(area.center() - QPoint(kTaille.width() / 2, kTaille.height() / 2));
    }
    // The guard is held across exec, so DrapMenu stays cleared while the prompt is up and is
    // restored on the way out.
    const Fncts::DrapMenuGuard drapMenu;
    w.exec();
    return w.m_issue;
}

void WinPassword::EditFieldAppPassW_TextChanged() {
    PushButtOk->setEnabled(!EditFieldAppPassW->text().isEmpty());
}

void WinPassword::PushButtOk_Pressed() {
    // An empty field never counts as an entry (Return with OK disabled does nothing either).
    if (EditFieldAppPassW->text().isEmpty()) return;
    QStringList problems;
    const bool juste = m_store.Unlock(EditFieldAppPassW->text(), m_accounts, &problems);
    // The field is cleared after every check, right or wrong; clearing fires textChanged, which
    // disables OK again.
    EditFieldAppPassW->clear();
    if (juste) {
        // The outcome is recorded and the prompt closed before any problems reported by Unlock are
        // shown.
        Fermer(Issue::Ouvert);
        if (!problems.isEmpty())
            Fncts::MyDialogBox(problems.join(QLatin1Char('\n')), QString(), Localisation::Btn_Ok(), QString(),
                               QString(), Fncts::IconeAttention);
        return;
    }
    // EssNo starts at 1 and rises after each wrong entry, so the third wrong entry finds it at 3
    // and ends the prompt.
    if (EssNo >= 3) {
        m_store.Abandon(m_accounts);
        Fermer(Issue::TroisEchecs);
        Fncts::MyDialogBox(Localisation::Txt_AppPassW3Echecs(), QString(), Localisation::Btn_Ok(), QString(),
                           QString(), Fncts::IconeAttention);
        return;
    }
    ++EssNo;
    platform::beep();
    // The message carries the number of the next entry: 2 after the first wrong one, 3 after the
    // second.
    Fncts::MyDialogBox(Localisation::Txt_AppPassWpasBon() + QString::number(EssNo), QString(),
                       Localisation::Btn_Ok(), QString(), QString(), Fncts::IconeAttention);
}

void WinPassword::PushButtQuit_Pressed() {
    Fermer(Issue::Quitter);
}

void WinPassword::Fermer(Issue issue) {
    m_issue = issue;
    // With the flag cleared, a later reject goes straight to QDialog::reject instead of back into
    // Quit.
    DrapMovableModal = false;
    done(issue == Issue::Ouvert ? Accepted : Rejected);
}

bool WinPassword::Event_CancelClosing(bool) {
    // Even an application quit waits for the user's answer here.
    return RefusFermeture();
}

void WinPassword::reject() {
    if (DrapMovableModal) {
        PushButtQuit_Pressed();
        return;
    }
    QDialog::reject();
}

} // namespace qm::prefs
