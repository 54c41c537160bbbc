#pragma once
// Tells the assistant screens when the user has not touched the application for 90 seconds and
// when the user comes back.

#include "core/base/scheduler.h"

#include <functional>
#include <memory>
#include <vector>

class UserIdleManager {
public:
    static constexpr qint64 idleTimeoutMs = 90'000;

    // Registered callbacks are compared by identity: keep the pointer to unregister it.
    using Callback = std::shared_ptr<const std::function<void()>>;
    static Callback makeCallback(std::function<void()> function);

    static UserIdleManager &shared();
    UserIdleManager() = default;
    UserIdleManager(const UserIdleManager &) = delete;
    UserIdleManager &operator=(const UserIdleManager &) = delete;

    // Back to active without running the active callbacks; the 90-s timer starts again.
    void startMonitoring();
    // Runs the active callbacks when idle, then starts the 90-s timer again.
    void reportActivity();

    void registerIdleCallback(Callback callback);
    void registerActiveCallback(Callback callback);
    // Removes the first entry that is this callback; nothing when it is not registered.
    void unregisterIdleCallback(const Callback &callback);
    void unregisterActiveCallback(const Callback &callback);
    // Removes every entry of the callback from both lists.
    void forget(const Callback &callback);

    bool isIdle() const { return m_idle; }

private:
    void restartTimer();
    void triggerIdle();
    // Walks the list as it was when the walk began, skipping entries removed meanwhile.
    static void runAll(const std::vector<Callback> &list, const char *kind);

    zelvo::Timer m_timer;
    bool m_idle = false;
    std::vector<Callback> m_idleCallbacks;
    std::vector<Callback> m_activeCallbacks;
};

// Connects a screen to the idle manager: the screen overrides onUserIdle and onUserActive.
class UserIdleDetection {
public:
    explicit UserIdleDetection(UserIdleManager &manager = UserIdleManager::shared());
    virtual ~UserIdleDetection();
    UserIdleDetection(const UserIdleDetection &) = delete;
    UserIdleDetection &operator=(const UserIdleDetection &) = delete;

    void enableIdleDetection();
    // Unregisters the screen's callbacks; the manager's timer keeps running.
    void disableIdleDetection();
    void reportUserActivity();

    virtual void onUserIdle();
    virtual void onUserActive();

protected:
    // The name the default hooks print; the dynamic type's name unless overridden.
    virtual QString screenTypeName() const;

private:
    UserIdleManager &m_manager;
    UserIdleManager::Callback _idleCallback;
    UserIdleManager::Callback _activeCallback;
};
