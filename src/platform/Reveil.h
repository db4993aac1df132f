#pragma once
// A single-shot alarm that never rings early and rings on time. Qt's timers under the GLib event loop
// wait in whole milliseconds rounded up, so even a precise QTimer rings up to a millisecond late: over
// thousands of short sleeps that is seconds. On Linux a timerfd watched by the event loop rings within
// microseconds; elsewhere a precise QTimer does the work.

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace qm::platform {

class Reveil : public QObject {
    Q_OBJECT
public:
    explicit Reveil(QObject* parent = nullptr);
    ~Reveil() override;

    // Rings once, ms (at least 0) from now; a start while armed replaces the earlier one.
    void start(int ms);
    void stop();
    bool isActive() const { return m_actif; }

Q_SIGNALS:
    void timeout();

private:
    void sonner();

    int m_fd = -1;
    QSocketNotifier* m_notif = nullptr;
    QTimer m_repli;
    bool m_actif = false;
};

} // namespace qm::platform
