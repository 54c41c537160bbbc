/*
 * Stores notification actions as JSON entries and drains them for the shared instance. Draining
 * logs each entry's "action" string and discards the entry.
 */
#include "core/events/notification_manager.h"

#include "core/events/file_logger.h"

NotificationManager &NotificationManager::shared()
{
    static NotificationManager instance;
    return instance;
}

void NotificationManager::executeNotificationsAction()
{
    while (!m_pending.empty()) {
        // Entries are taken from the back, so the most recently added action is handled first.
        const Json entry = std::move(m_pending.back());
        m_pending.pop_back();
        // An entry that is not an object, or whose action is missing or not a string, is dropped
        // without a log line.
        const auto action = entry.is_object() ? entry.find("action") : entry.end();
        if (action != entry.end() && action->is_string())
            debugLog(QStringLiteral("Pending notification action: %1")
                         .arg(QString::fromStdString(action->get<std::string>())));
    }
}
