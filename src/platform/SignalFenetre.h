#pragma once
// A timing aid for start-up benchmarks: when QM_SIGNALER_FENETRE is set, the first frame of a window on
// screen prints one line (the count of shared libraries then loaded and the processor time spent, in ms)
// and ends the process at once.
// Header-only and Qt-only, so a bare reference program measures itself the same way.

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <link.h>
#include <sys/resource.h>

namespace qm::platform {

inline constexpr char kLigneFenetreMontree[] = "fenetre montree";

inline bool signalerFenetreDemande() {
    return qEnvironmentVariableIsSet("QM_SIGNALER_FENETRE");
}

namespace detail {
class SignalFenetre : public QObject {
public:
    explicit SignalFenetre(QWidget* fenetre) : QObject(qApp), m_fenetre(fenetre) {}

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::Expose && m_fenetre && obj == m_fenetre->windowHandle() &&
            static_cast<QWindow*>(obj)->isExposed()) {
            qApp->removeEventFilter(this);
            // Queued, so the line follows the frame the expose paints.
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    int n = 0;
                    dl_iterate_phdr(
                        [](dl_phdr_info* info, size_t, void* data) {
                            if (info->dlpi_name && *info->dlpi_name) ++*static_cast<int*>(data);
                            return 0;
                        },
                        &n);
                    rusage r{};
                    getrusage(RUSAGE_SELF, &r);
                    const double cpuMs = (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 +
                                         (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
                    std::printf("%s %d %.1f\n", kLigneFenetreMontree, n, cpuMs);
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> m_fenetre;
};
} // namespace detail

// Watches fenetre's first frame when the variable is set; does nothing otherwise.
inline void signalerFenetreMontree(QWidget* fenetre) {
    if (signalerFenetreDemande()) qApp->installEventFilter(new detail::SignalFenetre(fenetre));
}

} // namespace qm::platform
