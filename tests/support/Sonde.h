#pragma once
// The longest time between two ticks of a 1 ms timer: how long the interface thread was held. For the
// benchmarks that bound a stall of the window.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace qm::test {

class Sonde : public QObject {
public:
    Sonde() {
        m_t.setTimerType(Qt::PreciseTimer);
        m_t.setInterval(1);
        connect(&m_t, &QTimer::timeout, this, [this] {
            const qint64 n = m_h.nsecsElapsed();
            m_max = std::max(m_max, n - m_dernier);
            m_dernier = n;
        });
    }
    void demarrer() {
        m_max = 0;
        m_h.start();
        m_dernier = 0;
        m_t.start();
    }
    // The longest stall since demarrer, in ms, counted up to now.
    double arreter() {
        m_max = std::max(m_max, m_h.nsecsElapsed() - m_dernier);
        m_t.stop();
        return double(m_max) / 1e6;
    }

private:
    QTimer m_t;
    QElapsedTimer m_h;
    qint64 m_dernier = 0;
    qint64 m_max = 0;
};

} // namespace qm::test
