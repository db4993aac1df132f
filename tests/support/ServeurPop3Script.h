#pragma once
// A scripted POP3 server that every account reaches through the socket window while it lives: a
// mailbox of a few messages ("m1", "m2", ... as subjects, uids "u1", "u2", ..., and their sizes), the
// deletions asked recorded in order, and a chosen fault at the end of the session.

#include "support/Pop3FluxFaux.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace qm::test {

class ServeurPop3Script : public QObject {
public:
    enum class Fin { Normale, CoupeAvantQuit, QuitRefuse, DeleRefuse };

    explicit ServeurPop3Script(int messages);
    ~ServeurPop3Script() override;

    QPointer<Pop3FluxFaux> flux; // the stream of the session under way
    Fin fin = Fin::Normale;      // DeleRefuse refuses the last message's DELE
    QList<QByteArray> dele;      // the DELE lines received

private:
    void tour();
    void repondre(const QByteArray& l);
    // The whole text of message m, as TOP and LIST see it.
    static QByteArray texte(const QByteArray& m);

    int m_messages;
    int m_vus = 0;
    QTimer m_t;
};

} // namespace qm::test
