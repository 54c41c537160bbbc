/*
 * Keeps the process's tunnel channel in a function-static shared_ptr and sends the three tunnel
 * methods over it. useMessenger sets that channel with an engine MethodChannel, or setChannel sets
 * one directly. send turns a missing channel into notImplemented and a thrown exception into a
 * CHANNEL_ERROR reply, so callers only ever inspect replies. sendForTrue and isConnected reduce
 * those replies to booleans, logging failures in the words of describe.
 */
#include "core/tunnels/windows_vpn_plugin.h"

#include "core/tunnels/vpn_debug_log.h"
#include "engine/method_channel.h"
#include "engine/native_call_answers.h"

using zelvo::VpnDebugLog;

namespace {

// Adapts the engine's MethodChannel, named by channelName, to the VpnChannel interface.
class EngineVpnChannel final : public VpnChannel {
public:
    explicit EngineVpnChannel(engine::BinaryMessenger &messenger)
        : m_channel(messenger, QString::fromLatin1(WindowsVpnPlugin::channelName))
    {
    }

    QCoro::Task<engine::MethodReply> invokeMethod(QString method, engine::EncodableValue arguments) override
    {
        return m_channel.invokeMethod(method, std::move(arguments));
    }

    void setMethodCallHandler(Handler handler) override { m_channel.setMethodCallHandler(std::move(handler)); }

private:
    engine::MethodChannel m_channel;
};

std::shared_ptr<VpnChannel> &installedChannel()
{
    // Empty until useMessenger or setChannel runs; send then answers notImplemented.
    static std::shared_ptr<VpnChannel> channel;
    return channel;
}

QCoro::Task<engine::MethodReply> send(QString method, engine::EncodableValue arguments)
{
    // Held for the call: a channel replaced meanwhile stays alive until its reply.
    const std::shared_ptr<VpnChannel> channel = installedChannel();
    // A call with nobody to take it is answered like a channel without handler.
    if (!channel)
        co_return engine::MethodReply::notImplemented();
    try {
        co_return co_await channel->invokeMethod(method, std::move(arguments));
    } catch (const std::exception &e) {
        co_return engine::MethodReply::error("CHANNEL_ERROR", std::string(e.what()));
    }
}

// True only when the plugin answers the boolean true; a channel error goes into the log.
QCoro::Task<bool> sendForTrue(QString method, engine::EncodableValue arguments)
{
    const engine::MethodReply reply = co_await send(method, std::move(arguments));
    if (!reply.isSuccess()) {
        VpnDebugLog::log(QStringLiteral("Windows VPN Plugin ") + method + QStringLiteral(" error: ")
                         + WindowsVpnPlugin::describe(reply, method));
        co_return false;
    }
    // A successful reply holding something other than a bool gives false without a log line.
    const bool *value = reply.value().getIf<bool>();
    co_return value && *value;
}

} // namespace

void WindowsVpnPlugin::useMessenger(engine::BinaryMessenger &messenger)
{
    setChannel(std::make_shared<EngineVpnChannel>(messenger));
}

void WindowsVpnPlugin::setChannel(std::shared_ptr<VpnChannel> channel) { installedChannel() = std::move(channel); }

std::shared_ptr<VpnChannel> WindowsVpnPlugin::channel() { return installedChannel(); }

void WindowsVpnPlugin::initialize()
{
    // Only the channel installed at this call gets the handler; a channel set later gets none
    // until initialize runs again.
    if (const auto channel = installedChannel())
        channel->setMethodCallHandler(&engine::answerNativeCall);
}

QString WindowsVpnPlugin::describe(const engine::MethodReply &reply, const QString &method)
{
    // notImplemented is tested before error. A successful reply reaching describe, as from
    // isConnected without a bool, reads "unexpected answer".
    if (reply.isNotImplemented())
        return QStringLiteral("no handler for %1 on the channel %2").arg(method, QLatin1String(channelName));
    if (reply.isError()) {
        const auto &error = reply.error();
        QString text = QString::fromStdString(error.code);
        if (error.message)
            text += QStringLiteral(": ") + QString::fromStdString(*error.message);
        return text;
    }
    return QStringLiteral("unexpected answer");
}

QCoro::Task<bool> WindowsVpnPlugin::startTunnel(engine::EncodableMap arguments)
{
    return sendForTrue(QStringLiteral("startTunnel"), std::move(arguments));
}

QCoro::Task<bool> WindowsVpnPlugin::stopTunnel(QString networkId)
{
    // The id goes as given, so an empty id is sent as an empty string.
    return sendForTrue(QStringLiteral("stopTunnel"), engine::EncodableMap{{"networkId", networkId.toStdString()}});
}

QCoro::Task<std::optional<bool>> WindowsVpnPlugin::isConnected()
{
    const engine::MethodReply reply = co_await send(QStringLiteral("isConnected"), {});
    // A successful reply without a bool counts as no answer, just like an error.
    const bool *value = reply.isSuccess() ? reply.value().getIf<bool>() : nullptr;
    if (!value) {
        VpnDebugLog::log(QStringLiteral("Windows VPN Plugin isConnected error: ") + describe(reply, QStringLiteral("isConnected")));
        co_return std::nullopt;
    }
    co_return *value;
}
