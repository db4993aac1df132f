/*
 * Builds the details panel as a fixed-size tool window of labels, read-only fields, a guard
 * checkbox and a pause slider, then routes display calls, the guard question, docking and closing
 * through the ServicesDetails pointer given to SetServices. The single instance sits in a
 * QPointer, so deleting it by any route clears it and exists() turns false. Docking asks
 * platform::Ancrer for a place and remembers it, so the move event that follows is not taken for
 * the user's. A close request is settled by DeciderFermetureDetails: an accepted quit closes, a
 * quitting application arms the quit, anything else only hides.
 */
#include "status/WinDetails.h"

#include "platform/AnchorLayout.h"
#include "platform/Sound.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QWindow>

namespace qm {
namespace {

const QColor kNoir(0, 0, 0);
const QColor kBlanc(255, 255, 255);
const QColor kVert(0x00, 0xC8, 0x00);
const QColor kRouge(0xFF, 0x00, 0x00);

void couleurTexte(QWidget* w, const QColor& couleur) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, couleur);
    w->setPalette(p);
}

// The leading number of a text, as the platform reads one: blanks, a sign, digits with a fraction and an
// exponent; a text without one is 0.
double nombreEnTete(const QString& text) {
    // Captured blanks are trimmed before conversion. Examples: " -3.5e2x" gives -350, "007" gives
    // 7, ".5" gives 0.5, and "abc" has no match and gives 0.
    static const QRegularExpression nombre(
        QStringLiteral("^\\s*[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = nombre.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

} // namespace

FermetureDetails DeciderFermetureDetails(bool appQuitting, bool quitAccepte) {
    // The accepted quit is tested first, so (true, true) closes, (true, false) arms the quit and
    // (false, false) hides.
    if (quitAccepte) return FermetureDetails::Fermer;
    if (appQuitting) return FermetureDetails::ArmerQuit;
    // The panel has no close button, but the window manager can close any window (Alt+F4): that is the
    // user hiding it, not a quit.
    return FermetureDetails::Masquer;
}

std::optional<bool> MemesIDs(const QString& sent, const QString& received) {
    // Either side empty leaves the sign untouched. Otherwise "007" against "7.0" compares 7 with 7
    // and is equal, and "abc" against "0" compares 0 with 0 and is also equal.
    if (sent.isEmpty() || received.isEmpty()) return std::nullopt;
    return nombreEnTete(sent) == nombreEnTete(received);
}

void WinDetails::SetServices(ServicesDetails* services) {
    s_services = services;
}

WinDetails& WinDetails::instance() {
    // Made lazily and never shown here; the main window's toggle shows it.
    if (!s_instance) s_instance = new WinDetails();
    return *s_instance;
}

bool WinDetails::exists() {
    // A QPointer nulls itself when the widget is deleted, so this is false after Detruire or any
    // other deletion.
    return !s_instance.isNull();
}

void WinDetails::Detruire() {
    // Deleting through data() also nulls s_instance; with no panel this deletes null and does
    // nothing.
    delete s_instance.data();
}

QRect WinDetails::Bornes() {
    return s_instance ? s_instance->geometry() : QRect();
}

void WinDetails::SuivreWinMain() {
    if (s_instance) s_instance->RePosFenetr(true, false);
}

void WinDetails::PlacerAuChargement(bool placeLue, QPoint place) {
    WinDetails& w = instance();
    if (placeLue) {
        // Remembered before setGeometry, so the move event that setGeometry causes is not treated
        // as the user's move.
        w.m_placePosee = place;
        w.setGeometry(QRect(place, w.size()));
    }
    // With no saved place, under is true and the panel snaps under the main window; with one, it
    // is docked from where it was put.
    w.RePosFenetr(false, !placeLue);
}

// A tool window whose customized hints keep a title bar without close or minimize buttons.
WinDetails::WinDetails() : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    Layout();
    CreateControls();
    Event_Opening();
    // Last, so that no initial value runs a handler.
    connect(CheckBoxPasSupp, &QCheckBox::toggled, this, &WinDetails::CheckBoxPasSupp_ValueChanged);
    connect(SliderPause, &QSlider::valueChanged, this, &WinDetails::SliderPause_ValueChanged);
}

void WinDetails::Layout() {
    setObjectName(QStringLiteral("WinDetails"));
    setWindowTitle(QStringLiteral("✓"));
    // A fixed size means the anchors below never stretch anything; they keep the design geometry.
    setFixedSize(kTaille);
}

void WinDetails::CreateControls() {
    // Places controls in design coordinates of a kTaille area, each with its anchors.
    auto* layout = new platform::AnchorLayout(this, kTaille);
    auto libelle = [&](const char* nom, const QString& texte, const QRect& place, platform::Anchors ancres,
                       int taille, Qt::Alignment alignement) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(nom));
        l->setTextFormat(Qt::PlainText);
        l->setText(texte);
        couleurTexte(l, kNoir);
        Fncts::TaillePolicePixels(l, taille);
        l->setAlignment(alignement | Qt::AlignVCenter);
        layout->place(l, place, ancres);
        return l;
    };
    auto champ = [&](const char* nom, const QRect& place, platform::Anchors ancres,
                     Qt::Alignment alignement) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nom));
        QPalette p = e->palette();
        p.setColor(QPalette::Base, kBlanc);
        p.setColor(QPalette::Text, kNoir);
        e->setPalette(p);
        e->setReadOnly(true);
        e->setFrame(true);
        e->setAlignment(alignement | Qt::AlignVCenter);
        e->setAttribute(Qt::WA_MacShowFocusRect, false);
        // The run's texts are set whole, whatever their length.
        e->setMaxLength(32767);
        Fncts::TaillePolicePixels(e, 11);
        layout->place(e, place, ancres);
        return e;
    };
    // Top-right anchored controls follow the right edge, top-left ones stay put, and the
    // full-width ones span both edges.
    const platform::Anchors hautDroite{.top = true, .right = true};
    const platform::Anchors hautGauche{.left = true, .top = true};
    const platform::Anchors largeur{.left = true, .top = true, .right = true};

    StaticTextIDenv = libelle("StaticTextIDenv", Localisation::StText_IDenv(), QRect(143, 67, 60, 18),
                              hautDroite, 9, Qt::AlignHCenter);
    EditFieldCpte = champ("EditFieldCpte", QRect(59, 16, 221, 22), largeur, Qt::AlignLeft);
    StaticTextIDrecu = libelle("StaticTextIDrecu", Localisation::StText_IDrecu(), QRect(225, 67, 60, 18),
                               hautDroite, 9, Qt::AlignHCenter);
    EditFieldIDenv = champ("EditFieldIDenv", QRect(148, 45, 50, 22), hautDroite, Qt::AlignRight);
    EditFieldIDrecu = champ("EditFieldIDrecu", QRect(230, 45, 50, 22), hautDroite, Qt::AlignRight);
    StaticTextCpte = libelle("StaticTextCpte", Localisation::StText_Cpte(), QRect(12, 17, 43, 20), hautGauche,
                             11, Qt::AlignLeft);
    StaticTextTest = libelle("StaticTextTest", Localisation::Txt_Attente(), QRect(198, 46, 32, 17),
                             hautDroite, 16, Qt::AlignHCenter);

    CheckBoxPasSupp = new QCheckBox(Localisation::ChBoxPasSupp(), this);
    CheckBoxPasSupp->setObjectName(QStringLiteral("CheckBoxPasSupp"));
    Fncts::TaillePolicePixels(CheckBoxPasSupp, 11);
    // Checked matches m_garde's initial true; the toggled signal is not connected yet, so no
    // question is asked.
    CheckBoxPasSupp->setChecked(true);
    layout->place(CheckBoxPasSupp, QRect(12, 88, 268, 20), largeur);

    StaticTextFin = libelle("StaticTextFin", Localisation::StText_Fin(), QRect(12, 44, 112, 20), hautGauche,
                            11, Qt::AlignLeft);
    StaticTextNbSpam = libelle("StaticTextNbSpam", Localisation::Txt_spam(), QRect(12, 62, 90, 20),
                               hautGauche, 11, Qt::AlignLeft);

    SliderPause = new QSlider(Qt::Horizontal, this);
    SliderPause->setObjectName(QStringLiteral("SliderPause"));
    // Pause ticks run from 0 to kPauseMax (138), moving 1 per arrow step and 20 per page step.
    SliderPause->setRange(0, kPauseMax);
    SliderPause->setValue(0);
    SliderPause->setSingleStep(1);
    SliderPause->setPageStep(20);
    SliderPause->setTickPosition(QSlider::NoTicks);
    // The value is taken when the thumb is let go, not while it is dragged.
    SliderPause->setTracking(false);
    layout->place(SliderPause, QRect(122, 109, 158, 23), largeur);

    StaticTextPause = libelle("StaticTextPause", Localisation::StText_Pause(), QRect(12, 109, 108, 16),
                              hautGauche, 11, Qt::AlignLeft);

    // Installs the hidden blocking-label pair that LabBlockUI returns by index.
    Fncts::LabBlockUI_Installer(this);
}

void WinDetails::Event_Opening() {
    // The shared offsets move the slider 2 down; the panel keeps it at its design place.
    Fncts::DecPosCtrl(this);
    // When the layout is not an AnchorLayout the cast gives null and the correction is skipped.
    if (auto* layout = qobject_cast<platform::AnchorLayout*>(this->layout()))
        layout->moveDesign(SliderPause, 0, -2);
    AffMasqHelpTag(QString(), QString());
    // Runs before the slider's handler is connected, so m_valSlidPause is applied to the slider
    // without being written back.
    SliderPause->setValue(m_valSlidPause);
}

QLabel* WinDetails::LabBlockUI(int index) const {
    return Fncts::LabBlockMembre(this, index);
}

// ---------------------------------------------------------------- what the program shows here

void WinDetails::AffIDs(const QString& sent, const QString& received) {
    EditFieldIDenv->setText(sent);
    EditFieldIDrecu->setText(received);
    // The sign changes only when both numbers are present; otherwise it shows the previous run's
    // result.
    if (const std::optional<bool> egal = MemesIDs(sent, received)) AffTest(*egal);
}

void WinDetails::AffTest(bool egal) {
    // Colour is set with the text; AffAttente later resets the text to "=" but leaves this colour.
    couleurTexte(StaticTextTest, egal ? kVert : kRouge);
    StaticTextTest->setText(egal ? QStringLiteral("=") : QStringLiteral("≠"));
}

void WinDetails::AffMasqHelpTag(const QString& controlName, const QString& helpTag) {
    Fncts::CmAffMasqHelpTag(this, m_helpTags, controlName, helpTag);
}

void WinDetails::AffNbSpam(const QString& label, const QString& helpTag) {
    StaticTextNbSpam->setText(label);
    AffMasqHelpTag(StaticTextNbSpam->objectName(), helpTag);
}

void WinDetails::AffFin(const QString& text) {
    StaticTextFin->setText(text);
}

void WinDetails::AffRaisons(const QString& raisons) {
    AffMasqHelpTag(StaticTextFin->objectName(), raisons);
}

void WinDetails::AffCompte(const QString& text) {
    EditFieldCpte->setText(text);
    // A failure's reason may be longer than the field: its start, naming the error, is what shows.
    EditFieldCpte->setCursorPosition(0);
}

void WinDetails::AffAttente(const QString& fin, const QString& nbSpam, const QString& aideNbSpam) {
    AffFin(fin);
    AffNbSpam(nbSpam, aideNbSpam);
    StaticTextTest->setText(QStringLiteral("="));
}

// ---------------------------------------------------------------- guard and pause

void WinDetails::SetGarde(bool on) {
    // Blocking signals keeps the toggled handler, and so the question and GardeChangee, from
    // running for a loaded value.
    const QSignalBlocker muet(CheckBoxPasSupp);
    CheckBoxPasSupp->setChecked(on);
    m_garde = on;
}

void WinDetails::CheckBoxPasSupp_ValueChanged() {
    const bool on = CheckBoxPasSupp->isChecked();
    // Checking it, or the stored state restored during start-up, asks nothing.
    if (on || !Fncts::AinitProg) {
        // Only a real change is reported, so repeated toggles to the same state send nothing.
        if (m_garde != on) {
            m_garde = on;
            if (s_services) s_services->GardeChangee(on);
        }
        return;
    }
    // While the modal question is open, a nested toggle returns here instead of asking again.
    if (m_questionEnCours) return;
    platform::beep();
    // While the question is up a purge goes on: the guard stays in force until the user confirms.
    m_questionEnCours = true;
    const qint16 reponse =
        Fncts::MyDialogBox(Localisation::Txt_LaissezCochee(), QString(), Localisation::Btn_Uncheck(),
                           Localisation::Btn_Annuler(), QString(), Fncts::IconeAttention);
    m_questionEnCours = false;
    // Any answer but the action button re-checks the box. That re-entry takes the checked branch,
    // where m_garde is still true, so nothing is reported.
    if (reponse != Fncts::ReponseAction) {
        CheckBoxPasSupp->setChecked(true);
        return;
    }
    // The guard drops only now, after confirmation, and is reported once.
    if (m_garde) {
        m_garde = false;
        if (s_services) s_services->GardeChangee(false);
    }
}

void WinDetails::SliderPause_ValueChanged() {
    // With tracking off this fires on release of the thumb and on arrow or page steps, not during
    // a drag.
    m_valSlidPause = SliderPause->value();
}

// ---------------------------------------------------------------- docking

void WinDetails::RePosFenetr(bool follow, bool under) {
    QWidget* main = s_services ? s_services->WinMain() : nullptr;
    // Without services or a main window the panel stays where it is.
    if (main == nullptr) return;
    // The screen the main window is on, so the panel stays beside it on a second screen.
    const QScreen* ecran = main->screen();
    if (ecran == nullptr) ecran = QGuiApplication::primaryScreen();
    if (ecran == nullptr) return;
    const std::optional<QPoint> place =
        platform::Ancrer(s_ancrage, main->geometry(), geometry(), ecran->geometry(), follow, under,
                         platform::AlignementDessous::Gauche);
    // When Ancrer gives no place, both the geometry and the remembered place stay as they were.
    if (!place) return;
    // Stored before the move so moveEvent can recognise this move as the docking's own.
    m_placePosee = *place;
    setGeometry(QRect(*place, size()));
}

void WinDetails::Event_Moved() {
    // Before start-up completed nothing is docked; Alt is read from the keyboard, not from the event.
    if (Fncts::AinitProg) RePosFenetr(false, Fncts::AltAsync());
}

void WinDetails::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The docking's own move is no move of the user's: it would take a snapshot the following never takes.
    if (m_placePosee && geometry().topLeft() == *m_placePosee) return;
    // Any other position is the user's move: the remembered place is dropped, and docking, once
    // start-up has completed, sets a new one.
    m_placePosee.reset();
    Event_Moved();
}

// ---------------------------------------------------------------- keys, activation, closing

bool WinDetails::Event_KeyDown(int key) {
    // Escape stops a run only while one is active; every key except Tab counts as taken.
    if (key == Fncts::kToucheEchap && s_services && s_services->RunActive()) s_services->ArretUrgence();
    return key != Fncts::kToucheTab;
}

void WinDetails::keyPressEvent(QKeyEvent* event) {
    const int key = Fncts::CodeTouche(event);
    // Since Event_KeyDown refuses only Tab, only Tab reaches the default handling that moves
    // focus; every other key is accepted here.
    if (key == Fncts::kToucheTab || !Event_KeyDown(key)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void WinDetails::Event_Activated() {
    // Once a quit is accepted, activation does nothing.
    if (s_services == nullptr || s_services->QuitAccepte()) return;
    // Another window blocking the interface is brought forward instead; this panel is never the one a
    // Close command would close.
    if (Fncts::CmLabBlockUI(Fncts::kLabBlockActivation, this, nullptr, nullptr))
        s_services->OublierFenetrFront();
}

void WinDetails::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Floating above the main window, not above the other applications' windows.
    QWidget* main = s_services ? s_services->WinMain() : nullptr;
    // The transient parent needs both native windows, so it is set again on each show, once they
    // exist.
    if (main != nullptr && main->windowHandle() != nullptr && windowHandle() != nullptr)
        windowHandle()->setTransientParent(main->windowHandle());
}

void WinDetails::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only gaining activation counts; losing it calls nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activated();
}

bool WinDetails::Event_CancelClosing(bool appQuitting) {
    const bool quitAccepte = s_services && s_services->QuitAccepte();
    switch (DeciderFermetureDetails(appQuitting, quitAccepte)) {
    case FermetureDetails::Fermer:
        // On the final close the slider and the stored pause must agree; a mismatch is reported as
        // an internal error, but the close still goes on.
        if (SliderPause->value() != m_valSlidPause)
            Fncts::ErreurInterne({QStringLiteral("SliderPause.Value and App.ValSlidPause should be equal."),
                                  QString::number(SliderPause->value()) + QStringLiteral(" ≠ ") +
                                      QString::number(m_valSlidPause)},
                                 QStringLiteral("WinDetails.Close"));
        Fncts::WAcrashWinClose(this);
        // False lets the close proceed.
        return false;
    case FermetureDetails::ArmerQuit:
        if (s_services) s_services->ArmerQuit();
        // The panel stays while the main window's quit timer decides.
        return true;
    case FermetureDetails::Masquer:
        // Hidden, not closed: the instance and its state survive, and the main window's toggle is
        // cleared through Masquee.
        hide();
        if (s_services) s_services->Masquee();
        return true;
    }
    // Not reached for a valid decision; the close is refused.
    return true;
}

void WinDetails::closeEvent(QCloseEvent* event) {
    // The quitting flag is read at the moment of the close request.
    if (Event_CancelClosing(s_services && s_services->AppQuitte()))
        event->ignore();
    else
        event->accept();
}

} // namespace qm
