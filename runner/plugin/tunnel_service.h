#pragma once
// The work behind the tunnel plugin's channel calls: tunnel services of the WireGuard tool, their
// firewall rules, the elevation fallback and the plugin's debug log. Every step answers false (or
// the empty text) on failure and throws nothing.

#include "platform/platform.h"

#include <cstdint>
#include <exception>
#include <map>
#include <string>

namespace zelvomesh {

class TunnelService {
public:
    // assetsFolder: the engine's assets folder under "data", which may carry the tool.
    explicit TunnelService(zelvo::platform::Platform &platform, std::string assetsFolder = "app_assets");

    // Tunnel lifecycle.
    bool CreateWindowsVPNTunnel(const std::string &config, const std::string &networkId);
    bool RemoveWindowsVPNTunnel(const std::string &networkId);
    bool CreateWireGuardTunnel(const std::string &config, const std::string &networkId);
    bool InstallWireGuardTunnel(const std::string &configPath, const std::string &networkId,
                                const std::string &config);
    bool TryInstallTunnel(const std::string &toolPath, const std::string &configPath);
    bool UninstallWireGuardTunnel(const std::string &tunnelName);
    std::string FindWireGuardExecutable();

    // Service queries.
    bool CheckWindowsVPNConnection();
    bool CheckWireGuardServices();
    bool IsVPNConnected(const std::string &networkId);
    bool IsWireGuardDriverInstalled();
    bool StartWireGuardService(const std::string &serviceName);

    // Firewall rules and configuration text.
    bool AddFirewallRules(const std::string &baseName, const std::string &config);
    bool RemoveFirewallRules(const std::string &baseName);
    std::string ExtractEndpointPort(const std::string &config);
    static std::string ExtractConfigValue(const std::string &config, const std::string &key);

    // Elevation, administrator test, debug log, system error text.
    bool IsRunningAsAdmin();
    bool RunElevatedCommand(const std::string &program, const std::string &parameters);
    void LogDebug(const std::string &message) noexcept;
    std::string GetSystemErrorMessage(std::uint32_t code);

    // The networks whose tunnels this process created and has not removed since.
    const std::map<std::string, bool> &tunnels() const { return tunnels_; }

    // Paths of a network's tunnel, as the steps above use them.
    std::string configFolder();
    std::string configPath(const std::string &networkId);
    static std::string tunnelName(const std::string &networkId) { return "zelvo_" + networkId; }
    static std::string serviceName(const std::string &networkId)
    {
        return "WireGuardTunnel$" + tunnelName(networkId);
    }

private:
    // How a step words an exception that escapes its body.
    struct ExceptionTexts {
        const char *what;
        const char *unknown;
    };
    static constexpr ExceptionTexts kExceptionTexts{" - Exception: ", " - Exception: unknown"};
    static constexpr ExceptionTexts kErrorTexts{" - error: ", " - Unknown exception"};

    // Runs a step's body; an exception is logged for the step and answers false (or the empty text).
    template <typename Body>
    auto guarded(const char *method, Body &&body, ExceptionTexts texts = kExceptionTexts) -> decltype(body())
    {
        try {
            return body();
        } catch (const std::exception &e) {
            log(method, texts.what + std::string(e.what()));
        } catch (...) {
            log(method, texts.unknown);
        }
        return {};
    }

    // Runs a hidden child for a step and waits for it; a child that could not start is logged.
    zelvo::platform::ChildRun runHiddenChild(const char *method, const std::string &commandLine,
                                             std::uint32_t waitMs);

    void log(const char *method, const std::string &text);
    std::string programFolder();
    bool runFirewallCommand(const std::string &arguments);

    zelvo::platform::Platform &platform_;
    std::string assetsFolder_;
    std::map<std::string, bool> tunnels_;
};

} // namespace zelvomesh
