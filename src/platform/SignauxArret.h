#pragma once
// The end of the session or a shutdown (SIGTERM, SIGHUP) as an event of the interface thread. A signal
// handler may do next to nothing: it writes the signal's number into a socket pair, and a notifier on
// the other end reports it from the event loop, where the program can quit in order.

#include <QObject>

class QSocketNotifier;

namespace qm::platform {

// A file size limit (ulimit -f) would kill the program at its first write over it (SIGXFSZ). Ignored,
// the write fails with EFBIG instead and takes the path of any failed write: the user is told and the
// old file stays.
void IgnorerDepassementTaille();

class SignauxArret : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object at a time. The signals' former handlers come back with its end.
    explicit SignauxArret(QObject* parent = nullptr);
    ~SignauxArret() override;
    SignauxArret(const SignauxArret&) = delete;
    SignauxArret& operator=(const SignauxArret&) = delete;

    // False when the handlers could not be installed: the signals then keep their former effect.
    bool installe() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void arret(int signal);

private:
    void lire();
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace qm::platform
