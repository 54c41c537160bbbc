// Per-account notifications, and what every client reads alike: warnings and the FAQ.
#include "model/backend_model.h"
#include "model/request_fields.h"

namespace zelvo::backend {

Reply BackendModel::getUserNotifications(const Json &, const Caller &c)
{
    auto it = m_notifications.find(c.userID);
    return Reply::ok(Json{{"notifications", it != m_notifications.end() ? *it : Json::object()}});
}

Reply BackendModel::markNotificationsAsRead(const Json &, const Caller &c)
{
    std::int64_t marked = 0;
    auto it = m_notifications.find(c.userID);
    if (it != m_notifications.end())
        for (auto &[_, n] : it->items())
            if (n.is_object() && n.value("status", Json(nullptr)) == Json("unread")) {
                n["status"] = "read";
                ++marked;
            }
    return Reply::ok(Json{{"markedAsRead", marked}});
}

Reply BackendModel::getWarnings(const Json &, const Caller &) { return Reply::ok(Json{{"warnings", m_warnings}}); }

Reply BackendModel::listFaqConversations(const Json &, const Caller &) { return Reply::ok(m_faq); }

} // namespace zelvo::backend
