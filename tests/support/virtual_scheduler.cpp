/*
 * Implements the virtual clock: timers sit in m_queue ordered by deadline and start sequence, and
 * m_keys maps each id back to its key so cancel can find it. Advancing runs entries one at a time
 * through runOneDueBy, which repeats interval timers. Before the clock moves, letRealWaitsEnd
 * spins nested event loops until the real-wait count reaches zero. Auto-advance hooks the
 * dispatcher's aboutToBlock to jump to the next deadline when the loop is idle.
 */
#include "virtual_scheduler.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtDebug>

namespace zelvo::test {

VirtualScheduler::VirtualScheduler(QDateTime startUtc) : m_start(std::move(startUtc))
{
    Scheduler::setInstance(this);
    RealWaitListener::install(this);
}

VirtualScheduler::~VirtualScheduler()
{
    // Dropping the hook first means an idle dispatcher never calls into a scheduler being
    // destroyed.
    setAutoAdvance(false);
    if (RealWaitListener::installed() == this)
        RealWaitListener::install(nullptr);
    Scheduler::setInstance(nullptr);
}

QDateTime VirtualScheduler::utcNow() const { return m_start.addMSecs(m_nowMs); }

QDateTime VirtualScheduler::localNow() const { return utcNow().toLocalTime(); }

TimerId VirtualScheduler::start(qint64 delayMs, qint64 intervalMs, std::function<void()> callback)
{
    const TimerId id = nextTimerId();
    // Negative delays clamp to now. The sequence breaks ties, so timers with equal deadlines fire
    // in the order they were started.
    const Key key{m_nowMs + std::max<qint64>(0, delayMs), m_sequence++};
    m_queue.emplace(key, Entry{id, intervalMs, std::move(callback)});
    m_keys.emplace(id, key);
    return id;
}

void VirtualScheduler::cancel(TimerId id)
{
    // The running entry is already out of both maps. Marking it stops the repeat once its callback
    // returns.
    if (id == m_running) {
        m_cancelledWhileRunning.insert(id);
        return;
    }
    auto it = m_keys.find(id);
    if (it == m_keys.end())
        return;
    m_queue.erase(it->second);
    m_keys.erase(it);
}

bool VirtualScheduler::runOneDueBy(qint64 limit)
{
    if (m_queue.empty() || m_queue.begin()->first.first > limit)
        return false;
    // The node is taken out before the callback runs, so a callback that starts or cancels timers
    // never touches it. The max keeps the clock from moving back.
    auto node = m_queue.extract(m_queue.begin());
    Entry entry = std::move(node.mapped());
    m_keys.erase(entry.id);
    m_nowMs = std::max(m_nowMs, node.key().first);

    m_running = entry.id;
    entry.callback();
    m_running = 0;

    const bool cancelled = m_cancelledWhileRunning.erase(entry.id) > 0;
    if (entry.intervalMs > 0 && !cancelled) {
        // An interval repeats from when it ran. For example, a 100 ms timer run at 250 comes due
        // next at 350, after timers already due at that time.
        const Key key{m_nowMs + entry.intervalMs, m_sequence++};
        m_keys.emplace(entry.id, key);
        m_queue.emplace(key, std::move(entry));
    }
    return true;
}

void VirtualScheduler::runDueNow()
{
    while (runOneDueBy(m_nowMs)) {
    }
}

void VirtualScheduler::realWaitBegun() { ++m_realWaits; }

void VirtualScheduler::realWaitEnded()
{
    if (m_realWaits > 0)
        --m_realWaits;
    if (m_realWaits == 0 && m_waitLoop)
        m_waitLoop->quit();
}

void VirtualScheduler::letRealWaitsEnd()
{
    runDueNow();
    // Returns at once when holding is off, when this is a nested call from a callback run below,
    // or when no real wait is under way.
    if (!m_holdsForRealWaits || m_letting || m_realWaits == 0)
        return;
    m_letting = true;
    QElapsedTimer real;
    real.start();
    while (m_realWaits > 0) {
        // The cap counts across all rounds, so one hold lasts at most realWaitCapMs in total.
        const qint64 left = realWaitCapMs - real.elapsed();
        if (left <= 0) {
            qWarning() << "virtual time moves on with" << m_realWaits << "real waits still under way after"
                       << realWaitCapMs << "ms";
            break;
        }
        QEventLoop loop;
        QTimer cap;
        cap.setSingleShot(true);
        QObject::connect(&cap, &QTimer::timeout, &loop, &QEventLoop::quit);
        cap.start(int(left));
        // realWaitEnded quits this loop when the count reaches zero; otherwise the cap timer quits
        // it.
        m_waitLoop = &loop;
        loop.exec();
        m_waitLoop = nullptr;
        // What an answer hands on through posted events or zero-delay tasks runs at this
        // instant too, and may begin the next real wait.
        QCoreApplication::processEvents();
        runDueNow();
    }
    m_letting = false;
}

void VirtualScheduler::settle()
{
    // Posted events first: what they start may be a real wait.
    QCoreApplication::processEvents();
    letRealWaitsEnd();
}

void VirtualScheduler::advanceBy(qint64 ms)
{
    // For example, advanceBy(100) at 0 with timers at 30 and 60 runs each at its own instant, then
    // sets the clock to 100.
    const qint64 target = m_nowMs + std::max<qint64>(0, ms);
    runDueNow();
    while (m_nowMs < target) {
        letRealWaitsEnd();
        // One entry per round, so real waits it starts end before the next deadline is reached.
        if (!runOneDueBy(target))
            break;
        runDueNow();
    }
    m_nowMs = target;
}

bool VirtualScheduler::advanceToNext()
{
    letRealWaitsEnd();
    if (m_queue.empty())
        return false;
    advanceBy(m_queue.begin()->first.first - m_nowMs);
    return true;
}

void VirtualScheduler::runUntilIdle(qint64 limitMs)
{
    const qint64 limit = m_nowMs + limitMs;
    letRealWaitsEnd();
    // A timer due after now plus limitMs stays pending.
    while (!m_queue.empty() && m_queue.begin()->first.first <= limit) {
        advanceToNext();
        letRealWaitsEnd();
    }
}

void VirtualScheduler::setAutoAdvance(bool on)
{
    if (!on) {
        QObject::disconnect(m_autoAdvance);
        m_autoAdvance = {};
        return;
    }
    if (m_autoAdvance)
        return;
    auto *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    m_autoAdvance = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] {
        // m_autoPosted keeps a single jump posted at a time.
        if (m_autoPosted || m_queue.empty() || m_letting || waitsForRealAnswers())
            return;
        // Let the loop take one more look at real events before virtual time jumps.
        m_autoPosted = true;
        // With m_context as the receiver, the posted timer is dropped if the scheduler goes first.
        QTimer::singleShot(1, m_context.get(), [this] {
            m_autoPosted = false;
            // The end of a real wait wakes the loop, and this looks again then.
            if (!m_letting && !waitsForRealAnswers())
                advanceToNext();
        });
    });
}

} // namespace zelvo::test
