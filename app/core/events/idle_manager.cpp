/*
 * Tracks whether the user is idle with one timer that restarts on each reported activity. When the
 * timer fires, the manager marks itself idle and runs the idle callbacks. The next activity marks
 * it active again and runs the active callbacks. Callbacks are shared pointers compared by
 * identity. A UserIdleDetection makes its two callbacks once in its constructor and registers them
 * on enable. It removes one entry of each on disable and every entry on destruction.
 */
#include "core/events/idle_manager.h"

#include "core/events/file_logger.h"

#include <algorithm>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

UserIdleManager::Callback UserIdleManager::makeCallback(std::function<void()> function)
{
    // Wrapping the callback in a shared pointer gives it an identity, which unregistering needs
    // because std::function cannot be compared.
    return std::make_shared<const std::function<void()>>(std::move(function));
}

UserIdleManager &UserIdleManager::shared()
{
    static UserIdleManager instance;
    return instance;
}

void UserIdleManager::startMonitoring()
{
    m_idle = false;
    restartTimer();
}

void UserIdleManager::reportActivity()
{
    // Active callbacks run only on the change from idle to active, not on every activity.
    if (m_idle) {
        m_idle = false;
        runAll(m_activeCallbacks, "active");
    }
    // Every activity restarts the timer, whether or not the state changed.
    restartTimer();
}

void UserIdleManager::registerIdleCallback(Callback callback)
{
    if (callback)
        m_idleCallbacks.push_back(std::move(callback));
}

void UserIdleManager::registerActiveCallback(Callback callback)
{
    if (callback)
        m_activeCallbacks.push_back(std::move(callback));
}

namespace {

void removeFirst(std::vector<UserIdleManager::Callback> &list, const UserIdleManager::Callback &callback)
{
    // Matching is by pointer identity, so two callbacks wrapping the same lambda are still
    // different entries.
    auto it = std::find(list.begin(), list.end(), callback);
    if (it != list.end())
        list.erase(it);
}

} // namespace

void UserIdleManager::unregisterIdleCallback(const Callback &callback) { removeFirst(m_idleCallbacks, callback); }

void UserIdleManager::unregisterActiveCallback(const Callback &callback)
{
    removeFirst(m_activeCallbacks, callback);
}

void UserIdleManager::forget(const Callback &callback)
{
    // Unlike unregistering, this removes every duplicate, which covers a screen that enabled
    // detection several times.
    std::erase(m_idleCallbacks, callback);
    std::erase(m_activeCallbacks, callback);
}

void UserIdleManager::restartTimer()
{
    m_timer.startSingleShot(idleTimeoutMs, [this] { triggerIdle(); });
}

void UserIdleManager::triggerIdle()
{
    // A repeated firing while already idle does not run the idle callbacks again.
    if (m_idle)
        return;
    m_idle = true;
    runAll(m_idleCallbacks, "idle");
}

void UserIdleManager::runAll(const std::vector<Callback> &list, const char *kind)
{
    // The copy keeps the walk valid while callbacks register or unregister entries in the live
    // list.
    const std::vector<Callback> snapshot = list;
    for (const auto &callback : snapshot) {
        // A callback may unregister others (a screen that goes away); those are not called.
        if (std::find(list.begin(), list.end(), callback) == list.end())
            continue;
        // Exceptions are logged and the walk continues with the next callback.
        try {
            (*callback)();
        } catch (const std::exception &error) {
            debugLog(QStringLiteral("An %1 callback failed: %2").arg(QLatin1String(kind), QString::fromUtf8(error.what())));
        } catch (...) {
            debugLog(QStringLiteral("An %1 callback failed").arg(QLatin1String(kind)));
        }
    }
}

// The two callbacks are made once, so enabling twice registers the same callbacks twice.
UserIdleDetection::UserIdleDetection(UserIdleManager &manager)
    : m_manager(manager)
    , _idleCallback(UserIdleManager::makeCallback([this] { onUserIdle(); }))
    , _activeCallback(UserIdleManager::makeCallback([this] { onUserActive(); }))
{
}

// A screen that goes away must not be called back, however often it enabled detection.
UserIdleDetection::~UserIdleDetection()
{
    // Both callbacks capture this, so every entry must be gone before the object dies.
    m_manager.forget(_idleCallback);
    m_manager.forget(_activeCallback);
}

void UserIdleDetection::enableIdleDetection()
{
    m_manager.registerIdleCallback(_idleCallback);
    m_manager.registerActiveCallback(_activeCallback);
    // Enabling resets the shared idle state and restarts the timer for every registered screen,
    // not only this one.
    m_manager.startMonitoring();
}

void UserIdleDetection::disableIdleDetection()
{
    // Removes one entry of each, matching one earlier enable.
    m_manager.unregisterIdleCallback(_idleCallback);
    m_manager.unregisterActiveCallback(_activeCallback);
}

void UserIdleDetection::reportUserActivity() { m_manager.reportActivity(); }

void UserIdleDetection::onUserIdle()
{
    debugLog(QStringLiteral("💤 %1: User became idle").arg(screenTypeName()));
}

void UserIdleDetection::onUserActive()
{
    debugLog(QStringLiteral("🏃 %1: User became active").arg(screenTypeName()));
}

QString UserIdleDetection::screenTypeName() const
{
    // Because the class is polymorphic, typeid on *this gives the most-derived type, so each
    // screen prints its own name.
    const char *raw = typeid(*this).name();
#if defined(__GNUG__)
    int status = 0;
    // The compiler's type name is mangled under GCC and Clang. The demangled copy is allocated
    // with malloc and so is freed with std::free.
    char *demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    if (status == 0 && demangled) {
        const QString name = QString::fromUtf8(demangled);
        std::free(demangled);
        return name;
    }
#endif
    // This raw name is returned on other compilers or when demangling fails.
    return QString::fromUtf8(raw);
}
