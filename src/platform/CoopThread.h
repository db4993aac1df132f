#pragma once
// A cooperative worker: a coroutine body that runs on the interface thread and gives way at each of
// its waits. Its waits are the only places where it is suspended, so the data it shares with the
// interface thread needs no lock. Every wait has a time limit, and a stop wakes the current wait at once.
//
// A body awaits only the waits of its own thread (Sleep, PauseSelf, WaitUntil).

#include "platform/Reveil.h"

#include <QElapsedTimer>
#include <QObject>
#include <coroutine>
#include <functional>
#include <qcoro/qcorotask.h>

namespace qm::platform {

enum class WaitResult { Done, TimedOut, Stopped };

class CoopThread : public QObject {
    Q_OBJECT
public:
    enum class State { NotRunning, Running, Sleeping, Paused };
    using Body = std::function<QCoro::Task<>()>;
    static constexpr int kWaitLimitMs = 5000; // 300 ticks

    class Wait {
    public:
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        WaitResult await_resume() const noexcept;

    private:
        friend class CoopThread;
        enum class Kind { Sleep, Pause };
        Wait(CoopThread* thread, Kind kind, int ms) : m_thread(thread), m_kind(kind), m_ms(ms) {}
        CoopThread* m_thread;
        Kind m_kind;
        int m_ms;
    };

    explicit CoopThread(QObject* parent = nullptr);
    ~CoopThread() override;

    // Ignored while the thread runs.
    void setBody(Body body);
    // Starts the body at the next turn of the event loop; False when it is already running.
    bool Run();
    // Asks a pause from outside: it takes effect at the body's next wait, until Resume.
    void Pause();
    // Wakes a paused body; a body that sleeps, runs or is not running is left alone.
    void Resume();
    // Wakes the current wait at once with Stopped; stopRequested() stays set until the next Run, and
    // until then every pause the body takes ends at once with Stopped (sleeps still run their course).
    void Stop();

    // Ends the body now, before its owner's data goes: every wait it meets returns Stopped at once,
    // and it never runs again. The destructor does the same.
    void Abandonner();
    bool abandonne() const { return m_aborting; }

    State state() const { return m_state; }
    bool isRunning() const { return m_state != State::NotRunning; }
    bool stopRequested() const { return m_stop; }
    // The milliseconds of sleep the body has asked since the last reset (what a run must spend
    // asleep, whatever the timers make of it).
    qint64 sommeilsDemandesMs() const { return m_sommeilsMs; }
    void remettreSommeils() { m_sommeilsMs = 0; }
    // The milliseconds the body has worked since it last came back from a wait (or started): how long the
    // interface thread has been held.
    qint64 travailDepuisReprise() const { return m_reprise.isValid() ? m_reprise.elapsed() : 0; }

    // Tests: every thread's sleeps last this percentage of what is asked (100 by default), so that many
    // runs fit in one test; what is asked is still counted whole.
    static void setEchelleSommeilsPourTests(int pourcent);
    // Tests: the same for the limits of pauses, which no socket event ended.
    static void setEchellePausesPourTests(int pourcent);
    // A pacing delay outside any thread's sleep, scaled as the sleeps are.
    static int DelaiEchelonne(int ms) { return int(qint64(ms) * s_echelleSommeils / 100); }

    // Waits for the body to co_await.
    [[nodiscard]] Wait Sleep(int ms) { return Wait(this, Wait::Kind::Sleep, ms); }
    [[nodiscard]] Wait PauseSelf(int limitMs = kWaitLimitMs) {
        return Wait(this, Wait::Kind::Pause, limitMs);
    }
    // Polls cond every stepMs until it holds (Done), the limit passes (TimedOut) or a stop (Stopped).
    [[nodiscard]] QCoro::Task<WaitResult> WaitUntil(std::function<bool()> cond, int limitMs = kWaitLimitMs,
                                                    int stepMs = 10);

Q_SIGNALS:
    void started();
    void finished();

private:
    QCoro::Task<> runBody();
    void start();
    void suspend(std::coroutine_handle<> handle, Wait::Kind kind, int ms);
    void enterPause(int limitMs, int sleepAfterMs);
    void wakeNow(WaitResult result);
    void wakeLater(WaitResult result);

    Body m_body;
    QCoro::Task<> m_task;
    State m_state = State::NotRunning;
    bool m_stop = false;
    bool m_pauseRequested = false;
    bool m_aborting = false;
    int m_sleepAfterPauseMs = -1;
    quint64 m_generation = 0; // tells a stale queued wake from the current wait
    qint64 m_sommeilsMs = 0;
    QElapsedTimer m_reprise; // since the body last came back from a wait
    static inline int s_echelleSommeils = 100;
    static inline int s_echellePauses = 100;
    std::coroutine_handle<> m_handle;
    WaitResult m_result = WaitResult::Done;
    Reveil m_timer; // sleeps and pause limits: a sleep ends neither early nor late
};

} // namespace qm::platform
