/*
 * Connects the three channel calls to tunnel work. Registration builds a method channel, a plugin
 * that owns a TunnelWork, and a handler that forwards each call by its method name. StartTunnel
 * and StopTunnel read an optional "networkId", falling back to kDefaultNetworkId; StartTunnel also
 * needs a "config", while IsConnected reads no arguments. Each call answers success with the
 * work's boolean, and an exception thrown while reading arguments or doing the work becomes a
 * channel error whose message carries the exception text. The default work is the tunnel service
 * on the running system's platform, and the second RegisterWithRegistrar overload accepts any
 * other TunnelWork.
 */
#include "windows_vpn_plugin.h"

#include "engine/desktop_embedding.h"
#include "platform/platform.h"
#include "plugin/tunnel_service.h"

#include <exception>

namespace zelvomesh {

namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using engine::native::MethodResult;

// Used as the network id whenever a start or stop call carries no "networkId" entry.
const char *const kDefaultNetworkId = "zelvo_default";

// Adapts TunnelService to TunnelWork by forwarding each of the four calls unchanged; the service
// is a member, so it lives exactly as long as this adapter.
class TunnelServiceWork final : public TunnelWork {
public:
    // The service gets the engine's assets folder name rather than the header's default
    // "app_assets".
    explicit TunnelServiceWork(zelvo::platform::Platform &platform) : service_(platform, engine::kAssetsFolderName) {}
    bool CreateWindowsVPNTunnel(const std::string &config, const std::string &networkId) override
    {
        return service_.CreateWindowsVPNTunnel(config, networkId);
    }
    bool RemoveWindowsVPNTunnel(const std::string &networkId) override
    {
        return service_.RemoveWindowsVPNTunnel(networkId);
    }
    bool CheckWindowsVPNConnection() override { return service_.CheckWindowsVPNConnection(); }
    void LogDebug(const std::string &message) override { service_.LogDebug(message); }

private:
    TunnelService service_;
};

// The text of a value the caller promised to be a text; anything else throws.
const std::string &textOf(const EncodableValue &value) { return std::get<std::string>(value); }

// Called only inside catch (...) with std::current_exception(), so there is always an exception to
// rethrow; anything not derived from std::exception gets the fixed phrase.
std::string describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

} // namespace

std::unique_ptr<TunnelWork> makeTunnelWork(zelvo::platform::Platform &platform)
{
    return std::make_unique<TunnelServiceWork>(platform);
}

// The same work as makeTunnelWork, bound to the running system's platform.
std::unique_ptr<TunnelWork> makeSystemTunnelWork() { return makeTunnelWork(zelvo::platform::systemPlatform()); }

void WindowsVpnPlugin::RegisterWithRegistrar(engine::native::PluginRegistrar *registrar)
{
    RegisterWithRegistrar(registrar, makeSystemTunnelWork());
}

void WindowsVpnPlugin::RegisterWithRegistrar(engine::native::PluginRegistrar *registrar,
                                             std::unique_ptr<TunnelWork> work)
{
    auto channel = std::make_unique<engine::native::MethodChannel>(registrar->messenger(), kWindowsVpnChannel);
    auto plugin = std::make_unique<WindowsVpnPlugin>(std::move(work));
    // The handler keeps a raw pointer because the plugin owns the channel (see below), so the
    // channel and its handler cannot outlive the plugin they call into.
    WindowsVpnPlugin *handler = plugin.get();
    channel->setMethodCallHandler([handler](const MethodCall &call, std::unique_ptr<MethodResult> result) {
        handler->HandleMethodCall(call, std::move(result));
    });
    plugin->channel_ = std::move(channel);
    // The registrar takes ownership of the plugin, which in turn owns both the channel and the
    // work.
    registrar->addPlugin(std::move(plugin));
}

WindowsVpnPlugin::WindowsVpnPlugin(std::unique_ptr<TunnelWork> work) : work_(std::move(work)) {}

WindowsVpnPlugin::~WindowsVpnPlugin() = default;

// Plugin messages go through the work, so they land in the same debug log as the service's own
// steps.
void WindowsVpnPlugin::log(const std::string &message) { work_->LogDebug(message); }

void WindowsVpnPlugin::HandleMethodCall(const MethodCall &call, std::unique_ptr<MethodResult> result)
{
    // Every call is logged before dispatch, including unknown methods that are answered with
    // notImplemented.
    log("WindowsVpnPlugin::HandleMethodCall called: " + call.method);
    if (call.method == "startTunnel")
        StartTunnel(call, std::move(result));
    else if (call.method == "stopTunnel")
        StopTunnel(call, std::move(result));
    else if (call.method == "isConnected")
        IsConnected(call, std::move(result));
    else
        result->notImplemented();
}

void WindowsVpnPlugin::StartTunnel(const MethodCall &call, std::unique_ptr<MethodResult> result)
{
    const std::string prefix = "WindowsVpnPlugin::StartTunnel";
    log(prefix + " called");
    // getIf yields null when the arguments are absent or are not a map, and such a call is refused
    // before any work runs.
    const auto *arguments = call.arguments.getIf<EncodableMap>();
    if (!arguments) {
        log(prefix + " - Invalid arguments");
        result->error("INVALID_ARGUMENTS", "Invalid arguments for startTunnel");
        return;
    }
    try {
        std::string networkId = kDefaultNetworkId;
        // A "networkId" that is not text makes textOf throw; the catch below reports it as
        // START_TUNNEL_ERROR, not INVALID_ARGUMENTS.
        if (const auto *value = arguments->find("networkId"))
            networkId = textOf(*value);
        const auto *configValue = arguments->find("config");
        // Only a missing "config" key is refused here; an empty config text is passed on to the
        // work.
        if (!configValue) {
            log(prefix + " - No config provided");
            result->error("INVALID_CONFIG", "No config provided");
            return;
        }
        const std::string config = textOf(*configValue);
        log(prefix + " - Creating tunnel with networkId: " + networkId);
        const bool created = work_->CreateWindowsVPNTunnel(config, networkId);
        log(prefix + (created ? " - Tunnel created successfully" : " - Failed to create tunnel"));
        // A failed creation is still answered with success(false); only exceptions become channel
        // errors.
        result->success(created);
    } catch (...) {
        const std::string description = describe(std::current_exception());
        log(prefix + " - Exception: " + description);
        result->error("START_TUNNEL_ERROR", "Failed to start tunnel: " + description);
    }
}

void WindowsVpnPlugin::StopTunnel(const MethodCall &call, std::unique_ptr<MethodResult> result)
{
    const std::string prefix = "WindowsVpnPlugin::StopTunnel";
    log(prefix + " called");
    const auto *arguments = call.arguments.getIf<EncodableMap>();
    // Unlike StartTunnel, this refusal is not written to the debug log.
    if (!arguments) {
        result->error("INVALID_ARGUMENTS", "Invalid arguments for stopTunnel");
        return;
    }
    try {
        std::string networkId = kDefaultNetworkId;
        if (const auto *value = arguments->find("networkId"))
            networkId = textOf(*value);
        log(prefix + " - Removing tunnel with networkId: " + networkId);
        const bool removed = work_->RemoveWindowsVPNTunnel(networkId);
        log(prefix + (removed ? " - Tunnel removed successfully" : " - Failed to remove tunnel"));
        result->success(removed);
    } catch (...) {
        const std::string description = describe(std::current_exception());
        log(prefix + " - Exception: " + description);
        result->error("STOP_TUNNEL_ERROR", "Failed to stop tunnel: " + description);
    }
}

// The call's arguments are ignored; the work reports on the connection without any network id.
void WindowsVpnPlugin::IsConnected(const MethodCall &, std::unique_ptr<MethodResult> result)
{
    const std::string prefix = "WindowsVpnPlugin::IsConnected";
    log(prefix + " called");
    try {
        const bool connected = work_->CheckWindowsVPNConnection();
        log(prefix + " - Connection status: " + (connected ? "true" : "false"));
        result->success(connected);
    } catch (...) {
        const std::string description = describe(std::current_exception());
        log(prefix + " - Exception: " + description);
        result->error("CHECK_CONNECTION_ERROR", "Failed to check connection: " + description);
    }
}

} // namespace zelvomesh
