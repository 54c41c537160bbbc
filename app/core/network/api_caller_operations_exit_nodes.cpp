// Backend operations on exit nodes, and the public address the backend sees.
#include "core/network/api_caller.h"

#include "core/network/api_caller_operations_support.h"
#include "core/state/app_state.h"
#include "models/json_fields.h"

using namespace zelvo::operations;

namespace {

// "useExitNode" and "removeExitNode" for the named device, else this device;
// "broadcastAsExitNode" and "stopBroadcastAsExitNode" always for this device.
QCoro::Task<bool> exitNodeCall(const char *function, QString exitNodeDeviceID, std::optional<QString> deviceID)
{
    // A missing current network or target device returns false before the backend is contacted.
    const auto networkID = AppState::currentNetworkID();
    const std::optional<QString> forDevice = has(deviceID) ? deviceID : AppState::currentDeviceID();
    if (!networkID || !forDevice)
        co_return false;
    Json request = Json{{"deviceID", zelvo::json::write(*forDevice)},
                        {"networkID", zelvo::json::write(*networkID)},
                        {"exitNodeDeviceID", zelvo::json::write(exitNodeDeviceID)}};
    const std::optional<Json> reply = co_await callRemote(function, std::move(request));
    // Success means only that the call produced a reply; the reply's contents are not examined.
    co_return reply.has_value();
}

} // namespace

QCoro::Task<bool> ApiCaller::useExitNode(QString exitNodeDeviceID, std::optional<QString> deviceID)
{
    co_return co_await exitNodeCall("useExitNode", std::move(exitNodeDeviceID), std::move(deviceID));
}

QCoro::Task<bool> ApiCaller::stopExitNode(QString exitNodeDeviceID, std::optional<QString> deviceID)
{
    co_return co_await exitNodeCall("removeExitNode", std::move(exitNodeDeviceID), std::move(deviceID));
}

QCoro::Task<bool> ApiCaller::broadcastExitNode(QString exitNodeDeviceID)
{
    co_return co_await exitNodeCall("broadcastAsExitNode", std::move(exitNodeDeviceID), std::nullopt);
}

QCoro::Task<bool> ApiCaller::stopBroadcastExitNode(QString exitNodeDeviceID)
{
    co_return co_await exitNodeCall("stopBroadcastAsExitNode", std::move(exitNodeDeviceID), std::nullopt);
}

// The request is a fixed one-entry map. The address is returned only when "publicIp" is a string;
// a failed call, a missing field or any other type gives nothing.
QCoro::Task<std::optional<QString>> ApiCaller::getDevicePublicIP()
{
    Json request = Json{{"nothing", "nothing"}};
    const std::optional<Json> reply = co_await callRemote("getDevicePublicIP", std::move(request));
    if (!reply)
        co_return std::nullopt;
    const auto ip = reply->find("publicIp");
    if (ip == reply->end() || !ip->is_string())
        co_return std::nullopt;
    co_return QString::fromStdString(ip->get<std::string>());
}
