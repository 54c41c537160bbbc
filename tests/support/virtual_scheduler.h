#pragma once
// Virtual time for tests: timers fire only when the test advances the clock, in deadline order
// (equal deadlines in the order they were started), so long sequences run in microseconds.
//
// Real I/O (a loopback reply, a child process, a worker) takes real time, and a loaded machine
// makes it arbitrarily slow. So the clock never moves past the current instant while such a wait
// is under way: advancing first runs the event loop until every real wait has ended, and a reply
// is handled at the virtual instant it was asked for, however long it took.

#include "core/base/real_wait.h"
#include "core/base/scheduler.h"

#include <QMetaObject>
#include <QObject>
#include <map>
#include <memory>
#include <set>

class QEventLoop;

namespace zelvo::test {

class VirtualScheduler final : public Scheduler, private RealWaitListener {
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
    // to now + ms. Zero-delay tasks started by callbacks run too. Before the clock moves, every
    // real wait under way ends (see holdsForRealWaits).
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

    // Runs what is due now and the event loop until no real wait is under way, the clock
    // standing still: what the answers under way bring is then in place.
    void settle();
    // Real waits (begun while this scheduler stands) not ended yet.
    int realWaitsUnderWay() const { return m_realWaits; }
    // On by default. Off for a test that holds an answer back on purpose and lets virtual time
    // pass meanwhile.
    void setHoldsForRealWaits(bool on) { m_holdsForRealWaits = on; }
    bool holdsForRealWaits() const { return m_holdsForRealWaits; }
    // The most real time one hold lasts before the clock moves anyway.
    static constexpr qint64 realWaitCapMs = 90'000;

private:
    struct Entry {
        TimerId id;
        qint64 intervalMs;
        std::function<void()> callback;
    };
    using Key = std::pair<qint64, std::uint64_t>; // deadline, sequence
    bool runOneDueBy(qint64 limit);
    void runDueNow();
    bool waitsForRealAnswers() const { return m_holdsForRealWaits && m_realWaits > 0; }
    void letRealWaitsEnd();
    void realWaitBegun() override;
    void realWaitEnded() override;

    QDateTime m_start;
    qint64 m_nowMs = 0;
    std::uint64_t m_sequence = 0;
    std::map<Key, Entry> m_queue;
    std::map<TimerId, Key> m_keys;
    std::set<TimerId> m_cancelledWhileRunning;
    TimerId m_running = 0;
    QMetaObject::Connection m_autoAdvance;
    bool m_autoPosted = false;
    // The auto-advance's real timer fires only while this scheduler stands.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    int m_realWaits = 0;
    bool m_holdsForRealWaits = true;
    bool m_letting = false;
    QEventLoop *m_waitLoop = nullptr;
};

} // namespace zelvo::test
