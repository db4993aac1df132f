/*
 * Drives a coroutine body as a cooperative worker on the Qt event loop, with no thread of its own.
 * Each wait suspends the body and keeps its handle. One timer ends sleeps and pause limits, while
 * Stop and Resume wake the body through a zero-delay single shot that is dropped once a newer wait
 * has begun. Run starts the body on a later loop turn; destruction resumes it with Stopped so
 * every later wait returns at once.
 */
#include "platform/CoopThread.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtDebug>
#include <exception>

namespace qm::platform {

bool CoopThread::Wait::await_ready() const noexcept {
    // While the thread is being destroyed every wait ends at once, so the body unwinds.
    return m_thread->m_aborting;
}

void CoopThread::Wait::await_suspend(std::coroutine_handle<> handle) {
    m_thread->suspend(handle, m_kind, m_ms);
}

WaitResult CoopThread::Wait::await_resume() const noexcept {
    m_thread->m_reprise.start();
    return m_thread->m_aborting ? WaitResult::Stopped : m_thread->m_result;
}

CoopThread::CoopThread(QObject* parent) : QObject(parent) {
    // A timeout during a pause means its limit ran out, so the body sees TimedOut; otherwise a
    // sleep ran its course and it sees Done.
    connect(&m_timer, &Reveil::timeout, this, [this] {
        if (m_state == State::Paused) {
            wakeNow(WaitResult::TimedOut);
        } else {
            wakeNow(WaitResult::Done);
        }
    });
}

CoopThread::~CoopThread() {
    Abandonner();
}

void CoopThread::Abandonner() {
    m_aborting = true;
    m_timer.stop();
    if (m_handle) {
        m_result = WaitResult::Stopped;
        // The handle is cleared before the resume, so nothing else can resume the same frame a
        // second time.
        auto h = std::exchange(m_handle, {});
        h.resume(); // the body sees Stopped from every wait and runs to its end
    }
}

void CoopThread::setBody(Body body) {
    if (isRunning()) return;
    m_body = std::move(body);
}

bool CoopThread::Run() {
    if (isRunning() || !m_body) return false;
    m_stop = false;
    m_pauseRequested = false;
    m_state = State::Running;
    // Run returns before the body starts, and started is emitted from the event loop.
    QTimer::singleShot(0, this, &CoopThread::start);
    return true;
}

void CoopThread::start() {
    if (m_aborting) return;
    m_task = runBody();
}

QCoro::Task<> CoopThread::runBody() {
    m_reprise.start();
    Q_EMIT started();
    try {
        co_await m_body();
    } catch (const std::exception& e) {
        qWarning("worker ended on an error: %s", e.what());
    } catch (...) {
        qWarning("worker ended on an unknown error");
    }
    m_state = State::NotRunning;
    // With no handle kept, a later Stop or a queued wake finds nothing to resume.
    m_handle = {};
    m_timer.stop();
    if (!m_aborting) Q_EMIT finished();
}

void CoopThread::Pause() {
    if (isRunning()) m_pauseRequested = true;
}

void CoopThread::Resume() {
    if (m_state != State::Paused) {
        m_pauseRequested = false; // a pause asked but not yet taken is called off
        return;
    }
    m_timer.stop();
    if (m_sleepAfterPauseMs >= 0) {
        // The pause was taken at a sleep: the sleep still runs its course.
        m_state = State::Sleeping;
        // The leftover sleep is used only once: exchange resets it to -1.
        m_timer.start(std::exchange(m_sleepAfterPauseMs, -1));
        return;
    }
    wakeLater(WaitResult::Done);
}

void CoopThread::Stop() {
    if (!isRunning()) return;
    m_stop = true;
    m_pauseRequested = false;
    if (m_handle) {
        m_timer.stop();
        wakeLater(WaitResult::Stopped);
    }
}

void CoopThread::setEchelleSommeilsPourTests(int pourcent) {
    s_echelleSommeils = qBound(1, pourcent, 100);
}

void CoopThread::setEchellePausesPourTests(int pourcent) {
    s_echellePauses = qBound(1, pourcent, 100);
}

void CoopThread::suspend(std::coroutine_handle<> handle, Wait::Kind kind, int ms) {
    m_handle = handle;
    if (kind == Wait::Kind::Sleep) {
        m_sommeilsMs += qMax(0, ms);
        // Example: at a scale of 50, Sleep(200) waits 100 ms, while m_sommeilsMs still counts 200.
        ms = int(qint64(ms) * s_echelleSommeils / 100);
    }
    // A new generation makes any wake queued by wakeLater for an earlier wait do nothing.
    ++m_generation;
    m_sleepAfterPauseMs = -1;
    if (m_stop && (kind == Wait::Kind::Pause || m_pauseRequested)) {
        // Stopped before this pause was taken: nobody would come to resume it.
        m_pauseRequested = false;
        wakeLater(WaitResult::Stopped);
        return;
    }
    if (m_pauseRequested) {
        m_pauseRequested = false;
        // A pause asked while the body ran is taken at this wait, bounded by kWaitLimitMs; a sleep
        // keeps its length for after Resume.
        enterPause(kWaitLimitMs, kind == Wait::Kind::Sleep ? qMax(0, ms) : -1);
    } else if (kind == Wait::Kind::Sleep) {
        m_state = State::Sleeping;
        m_timer.start(qMax(0, ms));
    } else {
        enterPause(ms, -1);
    }
}

void CoopThread::enterPause(int limitMs, int sleepAfterMs) {
    m_state = State::Paused;
    m_sleepAfterPauseMs = sleepAfterMs;
    // Example: a 1000 ms limit with a pause scale of 10 runs the timer for 100 ms.
    m_timer.start(qMax(0, int(qint64(limitMs) * s_echellePauses / 100)));
}

void CoopThread::wakeNow(WaitResult result) {
    if (!m_handle) return;
    m_timer.stop();
    m_result = result;
    m_state = State::Running;
    m_sleepAfterPauseMs = -1;
    auto h = std::exchange(m_handle, {});
    h.resume();
}

void CoopThread::wakeLater(WaitResult result) {
    // The waker (a socket event, the user's stop) finishes its own work before the body goes on.
    m_state = State::Running;
    m_result = result;
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation, result] {
        // Dropped when the body has since entered another wait or ended.
        if (generation == m_generation && m_handle) wakeNow(result);
    });
}

QCoro::Task<WaitResult> CoopThread::WaitUntil(std::function<bool()> cond, int limitMs, int stepMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!cond()) {
        const qint64 left = limitMs - elapsed.elapsed();
        // Example: with a limit of 500 and 480 ms gone, 20 are left, so the next step sleeps at
        // most 20 ms.
        if (left <= 0) co_return WaitResult::TimedOut;
        const WaitResult r = co_await Sleep(int(qMin<qint64>(stepMs, left)));
        if (r == WaitResult::Stopped) co_return WaitResult::Stopped;
    }
    co_return WaitResult::Done;
}

} // namespace qm::platform
