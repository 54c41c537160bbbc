#pragma once
// The native end of the channel "zelvomesh/windows_vpn": checks each call's arguments, hands the
// work to the tunnel service and answers with the channel's results and error codes.

#include "engine/native_method_channel.h"
#include "engine/plugin_registrar.h"

#include <memory>
#include <string>

namespace zelvo::platform {
struct Platform;
}

namespace zelvomesh {

inline constexpr const char *kWindowsVpnChannel = "zelvomesh/windows_vpn";

// The work behind the three calls; the runner's is the tunnel service (TunnelService), which
// also keeps the networks whose tunnels this process created.
class TunnelWork {
public:
    virtual ~TunnelWork() = default;
    virtual bool CreateWindowsVPNTunnel(const std::string &config, const std::string &networkId) = 0;
    virtual bool RemoveWindowsVPNTunnel(const std::string &networkId) = 0;
    virtual bool CheckWindowsVPNConnection() = 0;
    virtual void LogDebug(const std::string &message) = 0;
};

// The tunnel service on a platform (the running system's by default).
std::unique_ptr<TunnelWork> makeTunnelWork(zelvo::platform::Platform &platform);
std::unique_ptr<TunnelWork> makeSystemTunnelWork();

class WindowsVpnPlugin : public engine::native::Plugin {
public:
    static void RegisterWithRegistrar(engine::native::PluginRegistrar *registrar);
    static void RegisterWithRegistrar(engine::native::PluginRegistrar *registrar, std::unique_ptr<TunnelWork> work);

    explicit WindowsVpnPlugin(std::unique_ptr<TunnelWork> work);
    ~WindowsVpnPlugin() override;

    void HandleMethodCall(const engine::MethodCall &call, std::unique_ptr<engine::native::MethodResult> result);

private:
    void StartTunnel(const engine::MethodCall &call, std::unique_ptr<engine::native::MethodResult> result);
    void StopTunnel(const engine::MethodCall &call, std::unique_ptr<engine::native::MethodResult> result);
    void IsConnected(const engine::MethodCall &call, std::unique_ptr<engine::native::MethodResult> result);
    void log(const std::string &message);

    std::unique_ptr<engine::native::MethodChannel> channel_;
    std::unique_ptr<TunnelWork> work_;
};

} // namespace zelvomesh
