/*
 * Runs timers, posted tasks and coroutine sleeps in virtual time through VirtualScheduler, and
 * checks that zelvo::sleep, zelvo::Timer and the zelvo clock functions follow it once one is
 * constructed. Without one, the sleep runs on the real Qt event loop. RealWait objects mark real
 * operations under way; unless told otherwise, the virtual clock holds still until they end.
 * Settle and auto-advance let such answers land at the current instant, and waits or ids left from
 * one scheduler have no effect on the next.
 */
#include "core/base/real_wait.h"
#include "core/base/scheduler.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using zelvo::test::VirtualScheduler;

namespace {

QCoro::Task<> sleepThreeTimes(std::vector<qint64> *wakeups)
{
    for (int i = 0; i < 3; ++i) {
        // Each sleep is 7000 ms of virtual time; the wakeup records the virtual monotonic clock.
        co_await zelvo::sleep(7000);
        wakeups->push_back(zelvo::monotonicMs());
    }
}

QCoro::Task<> sleepOnce(QElapsedTimer *real, std::vector<qint64> *wakeups)
{
    co_await zelvo::sleep(30);
    // Real elapsed time is recorded to show a real wait took place.
    wakeups->push_back(real->elapsed());
}

} // namespace

TEST(VirtualScheduler, EqualDeadlinesRunInStartOrderAndEarlierFirst)
{
    VirtualScheduler clock;
    std::vector<std::string> order;
    clock.singleShot(500, [&] { order.push_back("b1"); });
    clock.singleShot(100, [&] { order.push_back("a"); });
    // b1 and b2 share the 500 deadline and run in the order they were started.
    clock.singleShot(500, [&] { order.push_back("b2"); });
    // A posted task is due now, so it runs before a, which is due at 100.
    clock.post([&] { order.push_back("now"); });
    clock.advanceBy(499);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "a"}));
    clock.advanceBy(1);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "a", "b1", "b2"}));
    EXPECT_EQ(clock.elapsedMs(), 500);
}

TEST(VirtualScheduler, CallbackRunsAtItsOwnDeadlineAndSeesTasksItPosts)
{
    VirtualScheduler clock;
    std::vector<qint64> seen;
    clock.singleShot(300, [&] {
        seen.push_back(clock.elapsedMs());
        // The task posted from the callback runs at the same instant, 300, before the clock moves
        // on.
        clock.post([&] { seen.push_back(clock.elapsedMs()); });
    });
    clock.advanceBy(1000);
    EXPECT_EQ(seen, (std::vector<qint64>{300, 300}));
    EXPECT_EQ(clock.elapsedMs(), 1000);
}

TEST(VirtualScheduler, PeriodicTimerCancelledFromItsOwnCallback)
{
    VirtualScheduler clock;
    int fired = 0;
    zelvo::TimerId id = 0;
    // id is assigned before the first firing, because callbacks run only inside advanceBy.
    id = clock.periodic(1000, [&] {
        if (++fired == 3)
            clock.cancel(id);
    });
    // Ten seconds would allow ten firings; the cancel at the third stops the rest.
    clock.advanceBy(10000);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(clock.hasPending());
}

TEST(VirtualScheduler, CoroutineSleepingThreeTimesEndsAtTwentyOneSecondsWithoutRealWaiting)
{
    VirtualScheduler clock;
    std::vector<qint64> wakeups;
    QElapsedTimer real;
    real.start();
    auto task = sleepThreeTimes(&wakeups);
    // runUntilIdle advances through each pending deadline in turn; each wakeup schedules the next
    // sleep.
    clock.runUntilIdle();
    EXPECT_EQ(wakeups, (std::vector<qint64>{7000, 14000, 21000}));
    EXPECT_TRUE(task.isReady());
    // All 21 s of virtual time pass in under one real second.
    EXPECT_LT(real.elapsed(), 1000);
}

TEST(VirtualScheduler, ClocksFollowVirtualTime)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    VirtualScheduler clock(start);
    // 90 s of virtual time; all three clocks report the start plus 90 s.
    clock.advanceBy(90'000);
    EXPECT_EQ(zelvo::utcNow(), start.addSecs(90));
    EXPECT_EQ(zelvo::localNow().toUTC(), start.addSecs(90));
    EXPECT_EQ(zelvo::nowMsSinceEpoch(), start.toMSecsSinceEpoch() + 90'000);
}

TEST(Timer, OwnedTimerStopsWhenItsOwnerGoesAndCanRestartFromItsCallback)
{
    VirtualScheduler clock;
    int fired = 0;
    {
        zelvo::Timer timer;
        timer.startPeriodic(100, [&] { ++fired; });
        // Fires at 100 and 200; the timer is destroyed at 250, and the later advance adds nothing.
        clock.advanceBy(250);
    }
    clock.advanceBy(1000);
    EXPECT_EQ(fired, 2);

    zelvo::Timer rearming;
    int count = 0;
    // tick restarts the same timer from its own callback, at 50, 100 and 150, and stops after the
    // fourth firing at 200.
    std::function<void()> tick = [&] {
        if (++count < 4)
            rearming.startSingleShot(50, tick);
    };
    rearming.startSingleShot(50, tick);
    clock.advanceBy(1000);
    EXPECT_EQ(count, 4);
    EXPECT_FALSE(rearming.isActive());
}

TEST(QtScheduler, SleepsOnTheRealEventLoop)
{
    QElapsedTimer real;
    real.start();
    std::vector<qint64> wakeups;
    zelvo::test::runTask(sleepOnce(&real, &wakeups));
    ASSERT_EQ(wakeups.size(), 1u);
    EXPECT_GE(wakeups[0], 25);
}

namespace {

QCoro::Task<int> failAfterSleep()
{
    co_await zelvo::sleep(5);
    // The throw comes after resuming from the sleep, so runTask must pass on an exception that
    // happens inside the event loop.
    throw std::runtime_error("broken");
}

} // namespace

TEST(RunTask, RethrowsWhatTheTaskThrewInsteadOfHanging)
{
    EXPECT_THROW(zelvo::test::runTask(failAfterSleep()), std::runtime_error);
}

TEST(VirtualScheduler, AStaleIdFromAnEarlierSchedulerCancelsNothingInTheNextOne)
{
    zelvo::TimerId stale = 0;
    {
        VirtualScheduler first;
        stale = first.singleShot(100, [] {});
    }
    VirtualScheduler second;
    bool fired = false;
    second.singleShot(100, [&] { fired = true; });
    // The id comes from a scheduler that no longer exists, and it must not cancel the new timer.
    second.cancel(stale);
    second.advanceBy(100);
    EXPECT_TRUE(fired);
}

namespace {

// A real wait that ends after `realMs` of real time, as a loopback reply would.
struct SlowReply {
    explicit SlowReply(int realMs, std::function<void()> onEnd = {}) : wait(std::make_unique<zelvo::RealWait>())
    {
        // The timer belongs to context, so it cannot fire after this SlowReply is gone. Resetting
        // wait marks the real operation as ended before onEnd runs.
        QTimer::singleShot(realMs, &context, [this, onEnd] {
            wait.reset();
            if (onEnd)
                onEnd();
        });
    }
    QObject context;
    std::unique_ptr<zelvo::RealWait> wait;
};

struct Marks {
    VirtualScheduler &clock;
    std::vector<std::string> seen;
    std::function<void()> operator()(const char *what)
    {
        // Entries look like "timer@1000", with the virtual time at which the callback ran.
        return [this, what] { seen.push_back(what + ("@" + std::to_string(clock.elapsedMs()))); };
    }
};

using Seen = std::vector<std::string>;

} // namespace

TEST(VirtualScheduler, TheClockMovesOnlyOnceEveryRealWaitHasEndedUnlessTheTestHoldsAnAnswerBack)
{
    struct Case {
        const char *name;
        bool holds;
        Seen seen;
    };
    const Case cases[] = {
        // Each answer is handled at the instant it was asked for, and so is the one it asks next.
        {"held", true, {"reply@0", "second@0", "after@500", "timer@1000"}},
        {"not held", false, {"timer@1000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VirtualScheduler clock;
        clock.setHoldsForRealWaits(c.holds);
        Marks mark{clock, {}};
        clock.singleShot(1000, mark("timer"));
        std::unique_ptr<SlowReply> second;
        SlowReply first(40, [&] {
            mark("reply")();
            clock.post([&] {
                second = std::make_unique<SlowReply>(40, [&] {
                    mark("second")();
                    clock.singleShot(500, mark("after"));
                });
            });
        });
        // The first SlowReply has begun one real wait.
        EXPECT_EQ(clock.realWaitsUnderWay(), 1);
        clock.advanceBy(2000);
        EXPECT_EQ(mark.seen, c.seen);
        EXPECT_EQ(clock.elapsedMs(), 2000);
    }
}

TEST(VirtualScheduler, SettleAndAutoAdvanceLetTheAnswerArriveAtTheCurrentInstant)
{
    VirtualScheduler clock;
    Marks mark{clock, {}};
    clock.singleShot(10, mark("timer"));
    SlowReply settled(40, mark("settled"));
    // settle waits for the real wait without moving the clock, so the 10 ms timer has not fired.
    clock.settle();
    EXPECT_EQ(mark.seen, (Seen{"settled@0"}));
    EXPECT_EQ(clock.realWaitsUnderWay(), 0);

    // The event loop idles while the answer is on its way: virtual time waits for it still.
    QEventLoop loop;
    SlowReply slow(60, mark("slow"));
    clock.singleShot(5000, [&] { loop.quit(); });
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    // Auto-advance moves virtual time while the loop idles, but holds it for slow. The 5000 ms
    // timer quits the loop, and the 10 s real timer is a bound in case it does not.
    clock.setAutoAdvance(true);
    loop.exec();
    EXPECT_EQ(mark.seen, (Seen{"settled@0", "slow@0", "timer@10"}));
    EXPECT_EQ(clock.elapsedMs(), 5000);
}

TEST(VirtualScheduler, AWaitBegunUnderAnEarlierSchedulerHoldsNoLaterOne)
{
    std::unique_ptr<zelvo::RealWait> leftOver;
    {
        VirtualScheduler first;
        leftOver = std::make_unique<zelvo::RealWait>();
        // The wait counts under the scheduler that existed when it began.
        EXPECT_EQ(first.realWaitsUnderWay(), 1);
    }
    VirtualScheduler second;
    EXPECT_EQ(second.realWaitsUnderWay(), 0);
    QElapsedTimer real;
    real.start();
    second.advanceBy(1000);
    // The leftover wait does not hold the second scheduler's clock.
    EXPECT_LT(real.elapsed(), 1000);
    leftOver.reset();
    zelvo::RealWait now;
    // A wait begun now counts under the second scheduler.
    EXPECT_EQ(second.realWaitsUnderWay(), 1);
}
