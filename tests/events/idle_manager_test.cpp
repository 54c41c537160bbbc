/*
 * Drives UserIdleManager on virtual time: RecordingScreen subclasses UserIdleDetection and appends
 * "<name> idle" or "<name> active" to a shared vector, so each test can assert the exact order in
 * which callbacks ran. Screens join through enableIdleDetection and leave through
 * disableIdleDetection or destruction, while plain callbacks are wrapped by makeCallback and
 * registered directly. The tests check the 90-second timeout, that idle fires once until there is
 * activity, that activity restarts the timer, that removal touches only the caller's own entries,
 * and that a throwing or destroyed callback doesn't stop the rest.
 */
#include "core/events/idle_manager.h"
#include "support/virtual_scheduler.h"

#include <gtest/gtest.h>
#include <memory>

using zelvo::test::VirtualScheduler;

namespace {

class RecordingScreen : public UserIdleDetection {
public:
    RecordingScreen(UserIdleManager &manager, std::string name, std::vector<std::string> *events)
        : UserIdleDetection(manager), m_name(std::move(name)), m_events(events)
    {
    }
    void onUserIdle() override { m_events->push_back(m_name + " idle"); }
    void onUserActive() override { m_events->push_back(m_name + " active"); }

private:
    std::string m_name;
    // Not owned: it points at the fixture's vector, which outlives every screen created in a test
    // body.
    std::vector<std::string> *m_events;
};

class IdleTest : public ::testing::Test {
protected:
    // The clock outlives the manager, whose timer cancels itself on it.
    VirtualScheduler clock;
    UserIdleManager manager;
    std::vector<std::string> events;
};

} // namespace

TEST_F(IdleTest, IdleAfterNinetySecondsThenActiveOnInputAndRearmed)
{
    RecordingScreen home(manager, "home", &events);
    RecordingScreen protection(manager, "protection", &events);
    home.enableIdleDetection();
    clock.advanceBy(30'000);
    protection.enableIdleDetection(); // restarts the 90 s

    // Idle is due 90000 ms after the later enable; 30000 ms, then 89999 ms, leaves it 1 ms short.
    clock.advanceBy(89'999);
    EXPECT_TRUE(events.empty());
    clock.advanceBy(1);
    // Both screens fire together, in registration order, even though home was enabled 30 s
    // earlier.
    EXPECT_EQ(events, (std::vector<std::string>{"home idle", "protection idle"}));
    EXPECT_TRUE(manager.isIdle());

    // Idle runs once, however long the silence.
    clock.advanceBy(600'000);
    EXPECT_EQ(events.size(), 2u);

    events.clear();
    home.reportUserActivity();
    manager.reportActivity();
    // The two reports together give one active callback per screen.
    EXPECT_EQ(events, (std::vector<std::string>{"home active", "protection active"}));
    // Activity restarted the 90 s timer, so idle fires again after a full timeout.
    clock.advanceBy(90'000);
    EXPECT_EQ(events, (std::vector<std::string>{"home active", "protection active", "home idle", "protection idle"}));
}

TEST_F(IdleTest, InputWithinTheTimeoutKeepsActive)
{
    RecordingScreen home(manager, "home", &events);
    home.enableIdleDetection();
    for (int i = 0; i < 20; ++i) {
        // Each report comes 60 s after the last, under the 90 s timeout, so idle never fires
        // across 20 minutes of virtual time.
        clock.advanceBy(60'000);
        manager.reportActivity();
    }
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(manager.isIdle());
    // Back to active without active callbacks.
    clock.advanceBy(90'000);
    manager.startMonitoring();
    // The idle entry shows that the 90 s of silence fired before startMonitoring reset the state.
    EXPECT_EQ(events, std::vector<std::string>{"home idle"});
    EXPECT_FALSE(manager.isIdle());
}

TEST_F(IdleTest, DisableAndUnregisterRemoveOnlyTheirOwnCallbacks)
{
    RecordingScreen never(manager, "never", &events);
    never.disableIdleDetection(); // never enabled: nothing happens

    RecordingScreen home(manager, "home", &events);
    RecordingScreen chat(manager, "chat", &events);
    home.enableIdleDetection();
    chat.enableIdleDetection();
    home.disableIdleDetection();
    clock.advanceBy(90'000);
    EXPECT_EQ(events, std::vector<std::string>{"chat idle"});

    // The same handle is registered twice, and a single unregister leaves one entry behind.
    auto plain = UserIdleManager::makeCallback([&] { events.push_back("plain"); });
    manager.unregisterActiveCallback(plain); // not registered: nothing
    manager.registerActiveCallback(plain);
    manager.registerActiveCallback(plain);
    manager.unregisterActiveCallback(plain); // only the first entry
    events.clear();
    manager.reportActivity();
    // chat still fires, while home, disabled, and never, never enabled, stay silent; plain fires
    // once from its remaining entry.
    EXPECT_EQ(events, (std::vector<std::string>{"chat active", "plain"}));
}

TEST_F(IdleTest, FailingOrDepartingCallbacksDoNotStopTheOthers)
{
    auto second = std::make_unique<RecordingScreen>(manager, "second", &events);
    manager.registerIdleCallback(UserIdleManager::makeCallback([&] {
        events.push_back("first");
        throw std::runtime_error("broken screen");
    }));
    auto third = std::make_unique<RecordingScreen>(manager, "third", &events);
    // The second screen closes the third one when it goes idle.
    manager.registerIdleCallback(UserIdleManager::makeCallback([&] { third.reset(); }));
    second->enableIdleDetection();
    third->enableIdleDetection();
    clock.advanceBy(90'000);
    // The first callback throws after recording, yet second still runs; third is destroyed by
    // another idle callback in the same round and never records.
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second idle"}));

    // A screen that went away is never called again.
    second.reset();
    events.clear();
    manager.reportActivity();
    clock.advanceBy(90'000);
    // Both screens are gone and the reset lambda records nothing, so only the throwing callback is
    // left.
    EXPECT_EQ(events, std::vector<std::string>{"first"});
}
