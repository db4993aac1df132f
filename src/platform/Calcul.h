#pragma once
// A computation the interface thread need not hold the window for: parsing or decoding a message of
// megabytes is done on a thread of the application's pool, while the interface thread goes on and looks
// in now and then. The function works on its own copies and reads nothing else that changes: it shares
// nothing with the interface thread but its result, handed over once it is done. A caller that goes
// away before the end (a run abandoned) leaves the function nothing of its own to read: it ends alone
// and its result is let go. The application waits for the pool when it ends.

#include "platform/CoopThread.h"

#include <QtGlobal>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace qm::platform {

// Runs travail on the pool. Called from the interface thread.
void lancerCalcul(std::function<void()> travail);

// Lets go of a value of megabytes (a message, a record) on the pool: its memory is given back there, not
// while the window waits. The value must hold alone what it frees, or share it only as Qt's shared texts
// and shared_ptr do (counts that any thread may drop).
template <class T> void lacherAuCalcul(T&& valeur) {
    lancerCalcul([v = std::make_shared<std::decay_t<T>>(std::forward<T>(valeur))] {});
}

// Work on this many bytes or characters, or fewer, is done in place: it takes less time than a wait.
constexpr qsizetype kCalculSurPlace = 128 * 1024;
// How long a step that looks in on a computation waits for it before it gives its caller its turn.
constexpr int kTrancheCalculMs = 2;

template <class T> class Calcul {
public:
    explicit Calcul(std::function<T()> fonction) : m_etat(std::make_shared<Etat>()) {
        lancerCalcul([etat = m_etat, fonction = std::move(fonction)] {
            std::optional<T> r;
            std::exception_ptr e;
            try {
                r.emplace(fonction());
            } catch (...) {
                e = std::current_exception();
            }
            {
                const std::lock_guard garde(etat->verrou);
                etat->resultat = std::move(r);
                etat->erreur = e;
                etat->fini = true;
            }
            etat->signal.notify_all();
        });
    }

    // Waits at most ms for the end; whether it has come.
    bool attendre(int ms) {
        std::unique_lock garde(m_etat->verrou);
        return m_etat->signal.wait_for(garde, std::chrono::milliseconds(qMax(0, ms)),
                                       [this] { return m_etat->fini; });
    }
    // Waits for the end: the result, or what the function threw, thrown again.
    T prendre() {
        std::unique_lock garde(m_etat->verrou);
        m_etat->signal.wait(garde, [this] { return m_etat->fini; });
        if (m_etat->erreur) std::rethrow_exception(m_etat->erreur);
        return std::move(*m_etat->resultat);
    }

private:
    struct Etat {
        std::mutex verrou;
        std::condition_variable signal;
        bool fini = false;
        std::optional<T> resultat;
        std::exception_ptr erreur;
    };
    std::shared_ptr<Etat> m_etat;
};

// Its result, waited for by a cooperative worker that gives way at every turn of the loop (in sleeps of
// 1 ms). A stop does not end the wait: the computation ends on its own, soon, and its result stands, as
// if it had been made where the worker stands. Nothing when the worker is abandoned meanwhile: the
// computation then ends alone.
template <class T> QCoro::Task<std::optional<T>> Attendre(CoopThread& thread, Calcul<T> calcul) {
    // calcul is the frame's own copy (its state is shared): the caller's may be gone when it resumes.
    while (!calcul.attendre(0)) {
        co_await thread.Sleep(1);
        if (thread.abandonne()) co_return std::nullopt;
    }
    co_return calcul.prendre();
}

// travail run on the pool and its result waited for, as Attendre does.
template <class T> QCoro::Task<std::optional<T>> Calculer(CoopThread& thread, std::function<T()> travail) {
    // Named, not made in the co_await: a temporary living across the wait is mishandled by the compiler.
    const Calcul<T> calcul(std::move(travail));
    std::optional<T> r = co_await Attendre(thread, calcul);
    co_return r;
}

} // namespace qm::platform
