// Backend operations of the account: notifications, enrolment keys, warnings and the FAQ.
#include "core/network/api_caller.h"

#include "core/base/log_excerpt.h"
#include "core/state/app_state.h"
#include "core/network/api_caller_operations_support.h"
#include "core/events/app_notification_center.h"
#include "models/json_fields.h"

using namespace zelvo::operations;

// The request is an empty map. A failed call returns nothing, and so does a reply whose
// "notifications" is absent or null. Each entry's key and value go to NotificationModel::fromJson,
// and the entries are read into a local list first. If any entry throws, or the field is not a
// map, the result is nothing and AppState::userNotifications keeps its old contents. Only a fully
// read list is stored, and only then is syncAll posted.
QCoro::Task<std::optional<QList<NotificationModelPtr>>> ApiCaller::getUserNotifications()
{
    Json request = Json::object();
    const std::optional<Json> reply = co_await callRemote("getUserNotifications", std::move(request));
    if (!reply)
        co_return std::nullopt;
    const auto entries = reply->find("notifications");
    if (entries == reply->end() || entries->is_null())
        co_return std::nullopt;
    try {
        if (!entries->is_object())
            throw ModelReadError("notifications is not a map");
        QList<NotificationModelPtr> list;
        for (auto it = entries->begin(); it != entries->end(); ++it)
            list.append(NotificationModel::fromJson(QString::fromStdString(it.key()), it.value()));
        AppState::userNotifications = list;
        AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::syncAll));
        co_return list;
    } catch (const std::exception &e) {
        qCDebug(lcOperations) << "getUserNotifications: unreadable reply:" << zelvo::logExcerpt(std::string_view(e.what()));
        co_return std::nullopt;
    }
}

// The count is returned only when "markedAsRead" is an integer. A missing field, a string or a
// fractional number gives nothing, the same as a failed call.
QCoro::Task<std::optional<qint64>> ApiCaller::markNotificationsAsRead()
{
    Json request = Json::object();
    const std::optional<Json> reply = co_await callRemote("markNotificationsAsRead", std::move(request));
    if (!reply)
        co_return std::nullopt;
    const auto marked = reply->find("markedAsRead");
    if (marked == reply->end() || !marked->is_number_integer())
        co_return std::nullopt;
    co_return marked->get<qint64>();
}

// Returns an empty list when there is no current network, the call fails or the reply cannot be
// read. The network id is captured before the await so that it can be compared with the current
// one once the reply arrives.
QCoro::Task<QList<ZelvoCertificatePtr>> ApiCaller::listZelvoCertificates()
{
    const auto networkID = AppState::currentNetworkID();
    if (!networkID)
        co_return {};
    Json request = Json{{"networkID", zelvo::json::write(*networkID)}};
    const std::optional<Json> reply = co_await callRemote("listCertificates", std::move(request));
    if (!reply)
        co_return {};
    try {
        const auto entries = reply->find("certificates");
        QList<ZelvoCertificatePtr> list;
        // An absent, null or empty "certificates" still yields an empty list, and that list
        // replaces the cache below. An empty value skips the map check, so an empty array is
        // accepted here too.
        if (entries != reply->end() && !entries->is_null() && !entries->empty()) {
            if (!entries->is_object())
                throw ModelReadError("certificates is not a map");
            for (auto it = entries->begin(); it != entries->end(); ++it) {
                ZelvoCertificatePtr cert = ZelvoCertificate::fromJson(it.value());
                // The map key becomes the certificate's id and overwrites whatever fromJson set.
                cert->certificateID = QString::fromStdString(it.key());
                list.append(std::move(cert));
            }
        }
        // A listing that ends after the user switched networks belongs to the old one.
        if (AppState::currentNetworkID() != networkID)
            co_return {};
        // Both fields are set together, so allCertsNetworkID always names the network that
        // allCerts was listed for.
        AppState::allCerts = list;
        AppState::allCertsNetworkID = networkID;
        co_return list;
    } catch (const std::exception &e) {
        qCDebug(lcOperations) << "listCertificates: unreadable reply:" << zelvo::logExcerpt(std::string_view(e.what()));
        co_return {};
    }
}

namespace {

// Save and delete count as successful only when a reply arrived and it carries a non-null
// "certificateID"; the value itself is not checked.
bool holdsCertificateID(const std::optional<Json> &reply)
{
    if (!reply)
        return false;
    const auto id = reply->find("certificateID");
    return id != reply->end() && !id->is_null();
}

} // namespace

QCoro::Task<bool> ApiCaller::saveZelvoCertificate(ZelvoCertificatePtr certificate)
{
    if (!certificate)
        co_return false;
    // The certificate's own toJson is the whole request; a null certificate returns false without
    // any call.
    co_return holdsCertificateID(co_await callRemote("saveCertificate", certificate->toJson()));
}

QCoro::Task<bool> ApiCaller::removeZelvoCertificate(ZelvoCertificatePtr certificate)
{
    if (!certificate)
        co_return false;
    Json request = Json{{"certificateID", zelvo::json::write(certificate->certificateID)},
                        {"deviceID", zelvo::json::write(certificate->deviceID)},
                        {"networkID", zelvo::json::write(certificate->networkID)}};
    co_return holdsCertificateID(co_await callRemote("deleteCertificate", std::move(request)));
}

// Unlike notifications, a missing or non-map "warnings" gives an empty map instead of nothing.
// Nothing is returned only on a failed call or when WarningModel::fromJson throws. Each key serves
// both as the map key and as the first argument to fromJson.
QCoro::Task<std::optional<OrderedMap<WarningModelPtr>>> ApiCaller::getWarnings()
{
    Json request = Json::object();
    const std::optional<Json> reply = co_await callRemote("getWarnings", std::move(request));
    if (!reply)
        co_return std::nullopt;
    try {
        OrderedMap<WarningModelPtr> warnings;
        const auto entries = reply->find("warnings");
        if (entries != reply->end() && entries->is_object())
            for (auto it = entries->begin(); it != entries->end(); ++it) {
                const QString id = QString::fromStdString(it.key());
                warnings.insert(id, WarningModel::fromJson(id, it.value()));
            }
        co_return warnings;
    } catch (const std::exception &e) {
        qCDebug(lcOperations) << "getWarnings: unreadable reply:" << zelvo::logExcerpt(std::string_view(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<FaqConversationsConfigPtr> ApiCaller::getLatestFAQ(std::optional<qint64> since)
{
    // "since" is sent only when given; otherwise the request is an empty map.
    Json request = since ? Json{{"since", *since}} : Json::object();
    const std::optional<Json> reply = co_await callRemote("listFaqConversations", std::move(request));
    if (!reply)
        co_return FaqConversationsConfigPtr();
    try {
        // The whole reply map is parsed as the configuration; a failure yields a null pointer.
        co_return FaqConversationsConfig::fromJson(*reply);
    } catch (const std::exception &e) {
        qCDebug(lcOperations) << "listFaqConversations: unreadable reply:" << zelvo::logExcerpt(std::string_view(e.what()));
        co_return FaqConversationsConfigPtr();
    }
}
