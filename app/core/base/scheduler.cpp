/*
 * Production scheduler on Qt. Clock reads come from the system clocks and from one QElapsedTimer
 * started on first use. Timers are heap QTimers kept in a function-static map from id to timer, so
 * cancel can find them. Timer holds only an id and goes through whichever scheduler is installed
 * when it starts or stops. The seam's fallback is a static QtScheduler.
 */
#include "core/base/scheduler.h"

#include <QElapsedTimer>
#include <QTimer>
#include <unordered_map>

namespace zelvo {

namespace {

QtScheduler &qtScheduler()
{
    static QtScheduler scheduler;
    return scheduler;
}

struct QtTimers {
    std::unordered_map<TimerId, QTimer *> timers;
};

QtTimers &qtTimers()
{
    static QtTimers timers;
    return timers;
}

} // namespace

template <>
Scheduler &Seam<Scheduler>::fallback()
{
    return qtScheduler();
}

TimerId Scheduler::nextTimerId()
{
    // One counter for all schedulers. It starts at 1, so 0 stays free for Timer to mean inactive.
    static TimerId next = 1;
    return next++;
}

QDateTime QtScheduler::utcNow() const { return QDateTime::currentDateTimeUtc(); }

QDateTime QtScheduler::localNow() const { return QDateTime::currentDateTime(); }

qint64 QtScheduler::monotonicMs() const
{
    // Started on the first call, so readings count from then.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

TimerId QtScheduler::start(qint64 delayMs, qint64 intervalMs, std::function<void()> callback)
{
    auto &state = qtTimers();
    const TimerId id = nextTimerId();
    auto *timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(intervalMs <= 0);
    // The first firing comes after delayMs, with a negative value clamped to 0. A periodic timer
    // then switches to intervalMs below. Example: start(100, 1000) fires at 100, then every 1000.
    timer->setInterval(static_cast<int>(std::max<qint64>(0, delayMs)));
    state.timers.emplace(id, timer);
    QObject::connect(timer, &QTimer::timeout, timer, [id, intervalMs, timer, cb = std::move(callback)] {
        auto &timers = qtTimers().timers;
        if (intervalMs <= 0) {
            // The entry goes before the callback runs, so cancelling a fired single-shot id finds
            // nothing. deleteLater is used because this runs inside the timer's own signal.
            timers.erase(id);
            timer->deleteLater();
            // The callback is owned by the connection; keep a copy alive while it runs.
            auto run = cb;
            run();
            return;
        }
        timer->setInterval(static_cast<int>(intervalMs));
        auto run = cb;
        run();
    });
    timer->start();
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    auto &timers = qtTimers().timers;
    auto it = timers.find(id);
    if (it == timers.end())
        return;
    // Stopped before deleteLater, so no queued timeout fires in between.
    it->second->stop();
    it->second->deleteLater();
    timers.erase(it);
}

void Timer::startSingleShot(qint64 delayMs, std::function<void()> callback)
{
    stop();
    // The id is cleared before the callback runs, so the callback may start the timer again.
    auto *self = this;
    // A raw self pointer is enough: Timer can't be moved, and its destructor cancels the timer.
    m_id = scheduler().singleShot(delayMs, [self, cb = std::move(callback)] {
        self->m_id = 0;
        cb();
    });
}

void Timer::startPeriodic(qint64 intervalMs, std::function<void()> callback)
{
    stop();
    // A periodic timer keeps m_id between firings, so isActive stays true until stop.
    m_id = scheduler().periodic(intervalMs, std::move(callback));
}

void Timer::stop()
{
    if (m_id != 0) {
        scheduler().cancel(m_id);
        m_id = 0;
    }
}

} // namespace zelvo
