#pragma once
// Waits that stand for an order of events, not for a length of time, so that what a test checks after
// them holds however busy the machine is.

#include <QObject>
#include <QTest>
#include <QTimer>

namespace qm::test {

// Lets through every timer due within ms, and every event posted or socket ready when that marker rang:
// it rings once at its time, then once more at a later turn of the event loop. A busy machine only makes
// it ring later, never before them. For a check that something did NOT come meanwhile (a second event, a
// late box).
inline void laisserPasser(int ms = 0) {
    int sonneries = 0;
    QTimer marque;
    marque.setSingleShot(true);
    marque.setTimerType(Qt::PreciseTimer);
    QObject::connect(&marque, &QTimer::timeout, &marque, [&] {
        if (++sonneries == 1) marque.start(0);
    });
    marque.start(ms);
    QTRY_VERIFY_WITH_TIMEOUT(sonneries == 2, ms + 60000);
}

// Tells whether the event loop ran since it was made: made just before a call that must not wait, read
// just after, it shows that the call came back without running any timer or posted event.
class TemoinBoucle {
public:
    TemoinBoucle() {
        QMetaObject::invokeMethod(
            &m_contexte, [this] { m_tourne = true; }, Qt::QueuedConnection);
    }
    bool aTourne() const { return m_tourne; }

private:
    QObject m_contexte;
    bool m_tourne = false;
};

} // namespace qm::test
