// Per-account notifications, and what every client reads alike: warnings and the FAQ.
#include "model/backend_model.h"
#include "model/request_fields.h"

namespace zelvo::backend {

namespace {

// The user's notifications. Those seeded under "*" reach every user: a user without a box of
// its own starts with a copy of them, so that its read marks are its own.
Json *notificationsOf(Json &all, const std::string &userID)
{
    auto it = all.find(userID);
    if (it == all.end()) {
        const auto everyone = all.find("*");
        if (everyone == all.end() || userID == "*")
            return nullptr;
        Json copy = *everyone; // taken before the insertion moves the entries
        all[userID] = std::move(copy);
        it = all.find(userID);
    }
    return &*it;
}

} // namespace

Reply BackendModel::getUserNotifications(const Json &, const Caller &c)
{
    const Json *box = notificationsOf(m_notifications, c.userID);
    return Reply::ok(Json{{"notifications", box ? *box : Json::object()}});
}

Reply BackendModel::markNotificationsAsRead(const Json &, const Caller &c)
{
    std::int64_t marked = 0;
    if (Json *box = notificationsOf(m_notifications, c.userID); box && box->is_object())
        for (auto &[_, n] : box->items())
            if (n.is_object() && n.value("status", Json(nullptr)) == Json("unread")) {
                n["status"] = "read";
                ++marked;
            }
    return Reply::ok(Json{{"markedAsRead", marked}});
}

Reply BackendModel::getWarnings(const Json &, const Caller &) { return Reply::ok(Json{{"warnings", m_warnings}}); }

Reply BackendModel::listFaqConversations(const Json &, const Caller &) { return Reply::ok(m_faq); }

} // namespace zelvo::backend
