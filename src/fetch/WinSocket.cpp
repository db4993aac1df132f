#include "fetch/WinSocket.h"

#include "platform/AnchorLayout.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace qm::fetch {
namespace {

const QSize kTaille(64, 64);
const QRect kPlaceCanvas(7, 9, 50, 50);

// The indicator's canvas: see-through, never focused; the window paints it.
class Canvas : public QWidget {
public:
    std::function<void(QPainter&)> Peindre;
    explicit Canvas(QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (Peindre) Peindre(p);
    }
};

} // namespace

void WinSocket::SetLiens(Liens liens) {
    s_liens = std::move(liens);
}

WinSocket::WinSocket()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("WinSocket"));
    setWindowTitle(QStringLiteral("✆"));
    setFixedSize(kTaille);

    auto* layout = new platform::AnchorLayout(this, kTaille);
    auto* canvas = new Canvas(this);
    canvas->setObjectName(QStringLiteral("CanvasConnect"));
    canvas->Peindre = [this](QPainter& p) { PeindreIndicateur(p); };
    layout->place(canvas, kPlaceCanvas, {.left = true, .bottom = true});
    m_canvas = canvas;
    Fncts::LabBlockUI_Installer(this);
    Fncts::DecPosCtrl(this);
}

WinSocket& WinSocket::instance() {
    if (!s_instance) s_instance = new WinSocket();
    return *s_instance;
}

bool WinSocket::exists() {
    return !s_instance.isNull();
}

void WinSocket::Afficher(bool shown) {
    instance().setVisible(shown);
}

void WinSocket::Recreer() {
    std::optional<QPoint> place;
    if (s_instance) {
        WinSocket* ancien = s_instance.data();
        place = ancien->geometry().topLeft();
        // The closing rule lets this close through.
        ResetSocket = true;
        ancien->close();
        s_instance = nullptr;
        delete ancien;
    }
    WinSocket& w = instance();
    if (place) w.setGeometry(QRect(*place, w.size()));
    // Shown later, the window reports this place as a move: it is not the user's.
    w.m_placePosee = w.geometry().topLeft();
    w.RePosFenetr(false, false);
    ResetSocket = false;
}

void WinSocket::Detruire() {
    if (!s_instance) return;
    delete s_instance.data();
}

void WinSocket::PlacerAuChargement(bool placeLue, QPoint place) {
    WinSocket& w = instance();
    if (placeLue) {
        w.m_placePosee = place;
        w.setGeometry(QRect(place, w.size()));
    }
    w.RePosFenetr(false, !placeLue);
}

QRect WinSocket::Bornes() {
    return s_instance ? s_instance->geometry() : QRect();
}

void WinSocket::SuivreWinMain() {
    if (s_instance) s_instance->RePosFenetr(true, false);
}

QLabel* WinSocket::LabBlockUI(int index) const {
    return Fncts::LabBlockMembre(this, index);
}

// ---------------------------------------------------------------- docking

void WinSocket::RePosFenetr(bool suivreWinMain, bool posDefaut) {
    QWidget* main = s_liens.winMain ? s_liens.winMain() : nullptr;
    if (main == nullptr) return;
    // The screen the main window is on, so a window beside it on a second screen stays there.
    const QScreen* ecran = main->screen();
    if (ecran == nullptr) ecran = QGuiApplication::primaryScreen();
    if (ecran == nullptr) return;
    const std::optional<QPoint> place =
        platform::Ancrer(s_ancrage, main->geometry(), geometry(), ecran->geometry(), suivreWinMain, posDefaut,
                         platform::AlignementDessous::Droite);
    if (!place) return;
    m_placePosee = *place;
    setGeometry(QRect(*place, size()));
}

void WinSocket::Event_Moved() {
    // Before start-up completed nothing is docked; Alt is read from the keyboard, not from the event.
    if (Fncts::AinitProg) RePosFenetr(false, Fncts::AltAsync());
}

void WinSocket::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The docking's own move is no move of the user's: it would take a snapshot the following never takes.
    if (m_placePosee && geometry().topLeft() == *m_placePosee) return;
    m_placePosee.reset();
    Event_Moved();
}

// ---------------------------------------------------------------- closing, activation, keys

bool WinSocket::Event_CancelClosing(bool appQuitting) {
    if (ResetSocket) return false;
    // The window has no close button: a close from anywhere but the quit is a fault, and leads into the
    // main window's save-then-quit.
    if (!appQuitting) Fncts::ErreurInterne({QStringLiteral("WinBatch.Close : appQuitting should be True !")});
    if (s_liens.quitAccepte && s_liens.quitAccepte()) return false;
    if (s_liens.armerQuit) s_liens.armerQuit();
    return true;
}

void WinSocket::closeEvent(QCloseEvent* event) {
    if (Event_CancelClosing(s_liens.appQuitte && s_liens.appQuitte())) {
        event->ignore();
        return;
    }
    Fncts::WAcrashWinClose(this);
    event->accept();
}

void WinSocket::Event_Activated() {
    if (s_liens.quitAccepte && s_liens.quitAccepte()) return;
    // Another window blocking the interface is brought forward instead; this window is never the one a
    // Close command would close.
    if (Fncts::CmLabBlockUI(Fncts::kLabBlockActivation, this, nullptr, nullptr) && s_liens.oublierFenetrFront)
        s_liens.oublierFenetrFront();
}

void WinSocket::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activated();
}

void WinSocket::keyPressEvent(QKeyEvent* event) {
    // Every key is taken here; Esc asks for the stop of the run.
    if (event->key() == Qt::Key_Escape && s_liens.echap) s_liens.echap();
    event->accept();
}

// ---------------------------------------------------------------- indicator

void WinSocket::PeindreIndicateur(QPainter& painter) const {
    const QIcon image = s_liens.imgConnect ? s_liens.imgConnect() : QIcon();
    const QList<QSize> tailles = image.availableSizes();
    if (!tailles.isEmpty()) {
        // At the picture's own size (its base resolution), from the canvas's corner; the canvas clips.
        const QSize taille = *std::min_element(tailles.begin(), tailles.end(), [](QSize a, QSize b) {
            return a.width() * a.height() < b.width() * b.height();
        });
        painter.drawPixmap(0, 0, image.pixmap(taille, devicePixelRatioF()));
        return;
    }
    // No installed picture: the title's glyph stands in.
    painter.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setPixelSize(36);
    painter.setFont(f);
    painter.drawText(QRect(QPoint(0, 0), kPlaceCanvas.size()), Qt::AlignCenter, QStringLiteral("✆"));
}

} // namespace qm::fetch
