/*
 * Tests a process-wide notification centre in which post never calls back at once. Each subscribed
 * observer's callback becomes its own scheduler task, and these tasks run when the test's
 * VirtualScheduler runs due work. The callbacks are fixed at post time and run in
 * first-subscription order; subscribing again replaces an observer's callback in place.
 * Unsubscribing removes an observer from every name, and a destroyed observer's queued callback is
 * skipped. The centre outlives each test, so every test uses fresh names.
 */
#include "core/events/app_notification_center.h"
#include "core/events/app_notifier.h"
#include "core/events/notification_manager.h"
#include "support/virtual_scheduler.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

using zelvo::test::VirtualScheduler;

namespace {

// Each test uses names of its own: the centre lives for the whole process.
QString uniqueName(const char *base)
{
    // Static so names stay distinct across every test in the process: the first call with "order"
    // gives "order-1".
    static int counter = 0;
    return QStringLiteral("%1-%2").arg(QLatin1String(base)).arg(++counter);
}

} // namespace

TEST(AppNotificationCenter, CallbacksRunAfterThePostersStepInSubscriptionOrder)
{
    VirtualScheduler clock;
    const QString name = uniqueName("order");
    QObject first, second;
    std::vector<std::string> calls;
    AppNotificationCenter::subscribe(name, &second, [&](const QVariant &) { calls.push_back("second"); });
    AppNotificationCenter::subscribe(name, &first, [&](const QVariant &) { calls.push_back("first-old"); });
    // Replacing a callback keeps the observer's place.
    AppNotificationCenter::subscribe(name, &second, [&](const QVariant &) { calls.push_back("second-new"); });
    AppNotificationCenter::subscribe(name, &first, [&](const QVariant &) { calls.push_back("first-new"); });

    // Post returns before any callback runs, so the poster's own entry comes first.
    AppNotificationCenter::post(name);
    calls.push_back("poster goes on");
    EXPECT_EQ(calls, std::vector<std::string>{"poster goes on"});
    clock.runDue();
    EXPECT_EQ(calls, (std::vector<std::string>{"poster goes on", "second-new", "first-new"}));
    // Subscribing again added no entries, so the name has two observers.
    EXPECT_EQ(AppNotificationCenter::observerCount(name), 2);
}

TEST(AppNotificationCenter, EachCallbackIsItsOwnTask)
{
    VirtualScheduler clock;
    const QString name = uniqueName("tasks");
    QObject a, b;
    std::vector<std::string> calls;
    // A task posted by the first callback runs after the second callback, which was already queued.
    AppNotificationCenter::subscribe(name, &a, [&](const QVariant &) {
        calls.push_back("a");
        zelvo::scheduler().post([&] { calls.push_back("posted by a"); });
        // The throw shows that one callback's exception does not stop the next queued callback.
        throw std::runtime_error("a failed");
    });
    AppNotificationCenter::subscribe(name, &b, [&](const QVariant &) { calls.push_back("b"); });
    AppNotificationCenter::post(name);
    clock.runDue();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "posted by a"}));
}

TEST(AppNotificationCenter, ValueReachesEveryCallbackAndAbsentValueIsNull)
{
    VirtualScheduler clock;
    const QString name = uniqueName("value");
    QObject a, b;
    std::vector<QVariant> received;
    AppNotificationCenter::subscribe(name, &a, [&](const QVariant &v) { received.push_back(v); });
    AppNotificationCenter::subscribe(name, &b, [&](const QVariant &v) { received.push_back(v); });
    // Both posts are queued before runDue, so each observer gets the text first and then an
    // invalid QVariant for the post without a value.
    AppNotificationCenter::post(name, QStringLiteral("ABCDEF123456"));
    AppNotificationCenter::post(name);
    clock.runDue();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0].toString(), QStringLiteral("ABCDEF123456"));
    EXPECT_EQ(received[1].toString(), QStringLiteral("ABCDEF123456"));
    EXPECT_FALSE(received[2].isValid());
    EXPECT_FALSE(received[3].isValid());
}

TEST(AppNotificationCenter, CallbacksAreFixedWhenThePostHappens)
{
    VirtualScheduler clock;
    const QString name = uniqueName("fixed");
    const QString other = uniqueName("other");
    QObject early, late, multi;
    std::vector<std::string> calls;
    AppNotificationCenter::subscribe(name, &early, [&](const QVariant &) { calls.push_back("early"); });
    AppNotificationCenter::subscribe(name, &multi, [&](const QVariant &) { calls.push_back("multi"); });
    AppNotificationCenter::subscribe(other, &multi, [&](const QVariant &) { calls.push_back("multi-other"); });

    AppNotificationCenter::post(name);
    // Unsubscribing right after the post still gets this post; subscribing after it does not.
    AppNotificationCenter::unsubscribe(&early);
    AppNotificationCenter::subscribe(name, &late, [&](const QVariant &) { calls.push_back("late"); });
    clock.runDue();
    EXPECT_EQ(calls, (std::vector<std::string>{"early", "multi"}));

    calls.clear();
    // multi was subscribed to two names, and one unsubscribe removes it from both. Posting a name
    // nobody uses does nothing.
    AppNotificationCenter::unsubscribe(&multi);
    AppNotificationCenter::post(name);
    AppNotificationCenter::post(other);
    AppNotificationCenter::post(uniqueName("nobody"));
    clock.runDue();
    EXPECT_EQ(calls, std::vector<std::string>{"late"});
    EXPECT_EQ(AppNotificationCenter::observerCount(other), 0);
}

TEST(AppNotificationCenter, DestroyedObserverIsNeverCalled)
{
    VirtualScheduler clock;
    const QString name = uniqueName("destroyed");
    int calls = 0;
    auto observer = std::make_unique<QObject>();
    AppNotificationCenter::subscribe(name, observer.get(), [&](const QVariant &) { ++calls; });
    AppNotificationCenter::post(name);
    // The observer is destroyed after its callback was queued but before it ran, so the queued
    // task must skip it; its entry is also gone.
    observer.reset();
    clock.runDue();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(AppNotificationCenter::observerCount(name), 0);
}

TEST(AppNotifier, PostsDeviceRemovedWithoutValue)
{
    VirtualScheduler clock;
    QObject page;
    std::vector<QVariant> received;
    AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::myDeviceWasRemovedFromNetwork), &page,
                                     [&](const QVariant &v) { received.push_back(v); });
    // The notifier posts under this name and goes through the scheduler, so nothing arrives before
    // runDue, and it carries no value.
    AppNotifier::shared().notifyMyDeviceWasRemovedFromNetwork();
    EXPECT_TRUE(received.empty());
    clock.runDue();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_FALSE(received[0].isValid());
    // Removes this observer so the shared centre holds no entry for it in later tests.
    AppNotificationCenter::unsubscribe(&page);
}

TEST(NotificationManager, DrainsEveryPendingAction)
{
    auto &manager = NotificationManager::shared();
    // pendingActions() gives a writable reference, so the test fills it directly. The entries
    // include one without an "action" key and one that is not a map, and all of them must be
    // drained.
    manager.pendingActions() = {Json{{"action", "open"}}, Json{{"other", 1}}, Json("not a map")};
    manager.executeNotificationsAction();
    EXPECT_TRUE(manager.pendingActions().empty());
}
