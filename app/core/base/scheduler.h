#pragma once
// The one seam for time: every wait, timer and clock read of the application goes through here,
// so tests can swap in virtual time (tests/support/virtual_scheduler.h).

#include "core/base/seam.h"

#include <QDateTime>
#include <coroutine>
#include <cstdint>
#include <functional>

namespace zelvo {

using TimerId = std::uint64_t;

// The process-wide scheduler: Qt timers unless a test installed another one (not owned).
class Scheduler : public Seam<Scheduler> {
public:
    virtual ~Scheduler() = default;

    virtual QDateTime utcNow() const = 0;
    virtual QDateTime localNow() const = 0;
    // Milliseconds on a clock that never goes back; only differences mean anything.
    virtual qint64 monotonicMs() const = 0;

    // intervalMs == 0 makes a single-shot timer. Ids are never reused; cancelling an id that
    // has fired or was cancelled already is harmless.
    virtual TimerId start(qint64 delayMs, qint64 intervalMs, std::function<void()> callback) = 0;
    virtual void cancel(TimerId id) = 0;

    TimerId singleShot(qint64 delayMs, std::function<void()> callback)
    {
        return start(delayMs, 0, std::move(callback));
    }
    TimerId periodic(qint64 intervalMs, std::function<void()> callback)
    {
        return start(intervalMs, intervalMs, std::move(callback));
    }
    // Runs the callback as its own task after the current step.
    TimerId post(std::function<void()> callback) { return start(0, 0, std::move(callback)); }

protected:
    // Ids are unique across every scheduler of the process, so a stale id kept from one
    // scheduler can never cancel another scheduler's timer.
    static TimerId nextTimerId();
};

template <>
Scheduler &Seam<Scheduler>::fallback();

// Production scheduler on Qt timers and the system clocks.
class QtScheduler final : public Scheduler {
public:
    QDateTime utcNow() const override;
    QDateTime localNow() const override;
    qint64 monotonicMs() const override;
    TimerId start(qint64 delayMs, qint64 intervalMs, std::function<void()> callback) override;
    void cancel(TimerId id) override;
};

inline Scheduler &scheduler() { return Scheduler::instance(); }
inline QDateTime utcNow() { return Scheduler::instance().utcNow(); }
inline QDateTime localNow() { return Scheduler::instance().localNow(); }
inline qint64 monotonicMs() { return Scheduler::instance().monotonicMs(); }
// Milliseconds since 1970 (UTC) on the scheduler's clock.
inline qint64 nowMsSinceEpoch() { return Scheduler::instance().utcNow().toMSecsSinceEpoch(); }

// `co_await zelvo::sleep(ms)` inside any QCoro::Task: resumes on the event loop after `ms`.
class SleepAwaitable {
public:
    explicit SleepAwaitable(qint64 ms) : m_ms(ms < 0 ? 0 : ms) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        Scheduler::instance().singleShot(m_ms, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}

private:
    qint64 m_ms;
};

inline SleepAwaitable sleep(qint64 ms) { return SleepAwaitable(ms); }

// A timer owned by an object: stopped when the owner goes, so a callback never runs on a dead
// owner. Neither copied nor moved: callbacks refer to it by address.
class Timer {
public:
    Timer() = default;
    ~Timer() { stop(); }
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    // Starting an active timer replaces it.
    void startSingleShot(qint64 delayMs, std::function<void()> callback);
    void startPeriodic(qint64 intervalMs, std::function<void()> callback);
    void stop();
    bool isActive() const { return m_id != 0; }

private:
    TimerId m_id = 0;
};

} // namespace zelvo
