/*
 * Holds one process-wide table from notification name to an ordered list of observers and their
 * callbacks. subscribe adds an observer to the table and hooks its destroyed signal once, so the
 * observer leaves every name automatically. post copies each current entry into its own scheduler
 * task. Each task checks whether the observer still lives, then calls the callback and contains
 * any exception. Nothing here locks, so all calls are expected on the thread that runs the
 * scheduler.
 */
#include "core/events/app_notification_center.h"

#include "core/events/file_logger.h"
#include "core/base/scheduler.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Entry {
    QObject *observer;
    std::shared_ptr<const AppNotificationCenter::Callback> callback;
};

// The one shared state reached through centre(). Names stay in the map after their last observer
// leaves, holding an empty list.
struct Centre {
    std::map<QString, std::vector<Entry>> names;
    // Observers whose destruction is watched already.
    QSet<QObject *> watched;
};

Centre &centre()
{
    static Centre instance;
    return instance;
}

} // namespace

void AppNotificationCenter::subscribe(const QString &name, QObject *observer, Callback callback)
{
    if (!observer)
        return;
    auto &state = centre();
    // The callback is shared so that a task already queued keeps its own reference when the entry
    // is later replaced or removed.
    auto shared = std::make_shared<const Callback>(std::move(callback));
    auto &entries = state.names[name];
    bool replaced = false;
    for (auto &entry : entries) {
        if (entry.observer == observer) {
            entry.callback = shared;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        entries.push_back(Entry{observer, std::move(shared)});

    // The destroyed signal is connected only once per observer, however many names it subscribes
    // to.
    if (!state.watched.contains(observer)) {
        state.watched.insert(observer);
        // A destroyed observer must not be called, nor a later object at the same address be
        // mistaken for it.
        QObject::connect(observer, &QObject::destroyed, [observer] {
            // Removing the observer from watched lets a new object at the same address be watched
            // again.
            centre().watched.remove(observer);
            unsubscribe(observer);
        });
    }
}

void AppNotificationCenter::unsubscribe(QObject *observer)
{
    // Runs over every name, because an observer may be subscribed under several.
    for (auto &[name, entries] : centre().names)
        std::erase_if(entries, [observer](const Entry &entry) { return entry.observer == observer; });
}

void AppNotificationCenter::post(const QString &name, const QVariant &options)
{
    auto &names = centre().names;
    auto it = names.find(name);
    if (it == names.end())
        return;
    // The list is read at post time: an observer that subscribes after the post is not called for
    // it.
    for (const auto &entry : it->second) {
        // The QPointer turns null if the observer is destroyed before the task runs, and the task
        // then does nothing.
        zelvo::scheduler().post([observer = QPointer<QObject>(entry.observer), callback = entry.callback,
                                 options, name] {
            if (!observer)
                return;
            // An exception is logged and ends only this task; the tasks for the other observers
            // still run.
            try {
                (*callback)(options);
            } catch (const std::exception &error) {
                debugLog(QStringLiteral("Observer of %1 failed: %2").arg(name, QString::fromUtf8(error.what())));
            } catch (...) {
                debugLog(QStringLiteral("Observer of %1 failed").arg(name));
            }
        });
    }
}

int AppNotificationCenter::observerCount(const QString &name)
{
    auto &names = centre().names;
    auto it = names.find(name);
    // A name that once had observers but now has none gives 0, the same as an unknown name.
    return it == names.end() ? 0 : static_cast<int>(it->second.size());
}
