#pragma once
// Pending actions of tapped notifications. Nothing queues actions yet; draining only reads them.

#include "models/json.h"

#include <vector>

class NotificationManager {
public:
    static NotificationManager &shared();

    // Takes the pending actions off the end of the list until it is empty.
    void executeNotificationsAction();

    std::vector<Json> &pendingActions() { return m_pending; }

private:
    NotificationManager() = default;
    std::vector<Json> m_pending;
};
