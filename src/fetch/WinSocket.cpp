#include "fetch/WinSocket.h"

#include <QKeyEvent>
#include <QPainter>

namespace qm::fetch {

void WinSocket::setFabriqueFlux(FabriqueFlux fabrique) {
    s_fabrique = std::move(fabrique);
}

WinSocket::WinSocket()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("WinSocket"));
    setWindowTitle(QStringLiteral("✆"));
    setFixedSize(64, 64);
    setAttribute(Qt::WA_DeleteOnClose);
    platform::Pop3Flux* flux = s_fabrique ? s_fabrique() : nullptr;
    m_socket = flux ? new platform::Pop3Socket(flux, this) : new platform::Pop3Socket(this);
    m_socket->setObjectName(QStringLiteral("TCPSocketPop3"));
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
    QPoint place;
    if (s_instance) {
        place = s_instance->pos();
        // No event of the old socket may reach the next session.
        s_instance->m_socket->Close();
        s_instance->m_socket->disconnect();
        delete s_instance.data();
    }
    instance().move(place);
}

void WinSocket::Detruire() {
    if (!s_instance) return;
    s_instance->m_socket->Close();
    s_instance->m_socket->disconnect();
    delete s_instance.data();
}

void WinSocket::keyPressEvent(QKeyEvent* event) {
    // Every key is taken here; Esc asks for the stop of the run.
    if (event->key() == Qt::Key_Escape) Q_EMIT EchapPresse();
    event->accept();
}

void WinSocket::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setPixelSize(36);
    p.setFont(f);
    p.drawText(QRect(7, 5, 50, 50), Qt::AlignCenter, QStringLiteral("✆"));
}

} // namespace qm::fetch
