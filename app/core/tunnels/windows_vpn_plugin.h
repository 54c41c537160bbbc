#pragma once
// The application's end of the tunnel channel "zelvomesh/windows_vpn": sends "startTunnel",
// "stopTunnel" and "isConnected" to the runner's plugin and answers the calls that come from
// the native side. The channel sits behind VpnChannel so tests can put in their own.

#include "engine/standard_codec.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class BinaryMessenger;
}

// One method channel as the tunnel calls use it.
class VpnChannel {
public:
    using Handler = std::function<engine::MethodReply(const engine::MethodCall &call)>;

    virtual ~VpnChannel() = default;
    virtual QCoro::Task<engine::MethodReply> invokeMethod(QString method, engine::EncodableValue arguments) = 0;
    virtual void setMethodCallHandler(Handler handler) = 0;
};

class WindowsVpnPlugin {
public:
    WindowsVpnPlugin() = delete;

    static constexpr const char *channelName = "zelvomesh/windows_vpn";

    // The channel on the engine's messenger (at start-up), or one a test made. Without one every
    // call fails as a channel without handler.
    static void useMessenger(engine::BinaryMessenger &messenger);
    static void setChannel(std::shared_ptr<VpnChannel> channel);
    static std::shared_ptr<VpnChannel> channel();

    // Installs the answers to calls from the native side.
    static void initialize();

    // True only when the plugin answers the boolean true; a channel error gives false.
    static QCoro::Task<bool> startTunnel(engine::EncodableMap arguments);
    static QCoro::Task<bool> stopTunnel(QString networkId);
    // The plugin's true or false; nothing on a channel error.
    static QCoro::Task<std::optional<bool>> isConnected();

    // A channel error as it goes into the log.
    static QString describe(const engine::MethodReply &reply, const QString &method);
};
