// Backend operations of joining: the pairing request and its poll, and join passes.
#include "core/network/api_caller.h"

#include "core/base/log_excerpt.h"
#include "core/network/api_caller_operations_support.h"
#include "models/json_fields.h"
#include "models/device.h"

using namespace zelvo::operations;

// This device's record is loaded first. If that fails, it is logged and null is returned without a
// remote call.
QCoro::Task<PendingResponsePtr> ApiCaller::sendPendingRequest(QString codeHash)
{
    Json request;
    try {
        const DevicePtr me = co_await Device::loadThisDeviceAsync();
        request = Json{{"codeHash", zelvo::json::write(codeHash)}, {"deviceID", zelvo::json::write(me->deviceID)}};
    } catch (const std::exception &e) {
        qCDebug(lcOperations) << "devicePending failed:" << zelvo::logExcerpt(std::string_view(e.what()));
        co_return PendingResponsePtr();
    }
    co_return co_await callForRecord<PendingResponse>("devicePending", std::move(request));
}

QCoro::Task<PendingResponsePtr> ApiCaller::callCheckPending(PendingResponsePtr pending)
{
    if (!pending)
        co_return PendingResponsePtr();
    Json request = Json{{"pendingID", zelvo::json::write(pending->pendingID)}};
    const std::optional<Json> reply = co_await callRemote("devicePendingCheck", std::move(request));
    if (!reply)
        co_return PendingResponsePtr();
    // An unreadable reply is the pairing screen's to handle.
    PendingResponsePtr answer = PendingResponse::fromJson(*reply);
    // Only a "processed" status is returned. Any other status gives null, just as a failed call
    // does.
    if (answer->status != QStringLiteral("processed"))
        co_return PendingResponsePtr();
    co_return answer;
}

// Returns the raw reply map, unread, or nothing on a transport failure.
QCoro::Task<std::optional<Json>> ApiCaller::validateOrvellaPass(QString code)
{
    Json request = Json{{"code", zelvo::json::write(code)}};
    co_return co_await callRemote("v1/orvella/validate", std::move(request));
}

// The devices JSON is sent exactly as the caller built it.
QCoro::Task<std::optional<Json>> ApiCaller::redeemOrvellaPass(QString code, Json devices, QString networkID)
{
    Json request = Json{{"code", zelvo::json::write(code)},
                        {"networkID", zelvo::json::write(networkID)},
                        {"devices", std::move(devices)}};
    co_return co_await callRemote("v1/orvella/redeem", std::move(request));
}
