#pragma once
// Virtual time for tests: timers fire only when the test advances the clock, in deadline order
// (equal deadlines in the order they were started), so long sequences run in microseconds.

#include "core/base/scheduler.h"

#include <QMetaObject>
#include <map>
#include <set>

namespace zelvo::test {

class VirtualScheduler final : public Scheduler {
public:
    // Installs itself as the process scheduler for its lifetime.
    explicit VirtualScheduler(QDateTime startUtc = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));
    ~VirtualScheduler() override;

    QDateTime utcNow() const override;
    QDateTime localNow() const override;
    qint64 monotonicMs() const override { return m_nowMs; }
    TimerId start(qint64 delayMs, qint64 intervalMs, std::function<void()> callback) override;
    void cancel(TimerId id) override;

    // Milliseconds of virtual time since the scheduler was made.
    qint64 elapsedMs() const { return m_nowMs; }
    // Runs every timer due within the next `ms`, each at its own deadline, then sets the clock
    // to now + ms. Zero-delay tasks started by callbacks run too.
    void advanceBy(qint64 ms);
    // Runs what is due now (zero-delay tasks included) without moving the clock.
    void runDue() { advanceBy(0); }
    // Advances to the next deadline and runs what is due there; false when nothing is pending.
    bool advanceToNext();
    // Advances timer by timer until nothing is pending or `limitMs` of virtual time has passed.
    void runUntilIdle(qint64 limitMs = 24LL * 3600 * 1000);
    bool hasPending() const { return !m_queue.empty(); }
    // The deadline of the next timer, in virtual ms since the start; -1 when nothing is pending.
    qint64 nextDeadlineMs() const { return m_queue.empty() ? -1 : m_queue.begin()->first.first; }
    std::size_t pendingCount() const { return m_queue.size(); }

    // When on, the Qt event loop advances virtual time to the next deadline whenever it has
    // nothing else to do; for tests that mix real I/O (loopback HTTPS, child processes) with
    // virtual waits. Real I/O still takes real time; only the scheduler's waits are skipped.
    void setAutoAdvance(bool on);

private:
    struct Entry {
        TimerId id;
        qint64 intervalMs;
        std::function<void()> callback;
    };
    using Key = std::pair<qint64, std::uint64_t>; // deadline, sequence
    bool runOneDueBy(qint64 limit);

    QDateTime m_start;
    qint64 m_nowMs = 0;
    std::uint64_t m_sequence = 0;
    std::map<Key, Entry> m_queue;
    std::map<TimerId, Key> m_keys;
    std::set<TimerId> m_cancelledWhileRunning;
    TimerId m_running = 0;
    QMetaObject::Connection m_autoAdvance;
    bool m_autoPosted = false;
};

} // namespace zelvo::test
