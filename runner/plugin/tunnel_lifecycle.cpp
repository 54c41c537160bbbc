// Tunnel services of the WireGuard tool: configuration file, install (plain, then elevated),
// firewall rules, service start, removal.
#include "plugin/tunnel_service.h"

#include "plugin/byte_text.h"
#include "tunnel_id.h"

#include <vector>

namespace zelvomesh {

using namespace zelvo::platform;

namespace {

// Wait limits for the hidden install and uninstall runs of the tool.
constexpr std::uint32_t kInstallWaitMs = 10'000;
constexpr std::uint32_t kUninstallWaitMs = 5'000;

// Paths are quoted so that spaces in folder names stay inside one argument.
std::string quoted(const std::string &text) { return "\"" + text + "\""; }

} // namespace

TunnelService::TunnelService(Platform &platform, std::string assetsFolder)
    : platform_(platform), assetsFolder_(std::move(assetsFolder))
{
}

void TunnelService::log(const char *method, const std::string &text)
{
    // Every log line carries the "WindowsVpnPlugin::" prefix and the method name, e.g.
    // "WindowsVpnPlugin::TryInstallTunnel - ...".
    LogDebug(std::string("WindowsVpnPlugin::") + method + text);
}

ChildRun TunnelService::runHiddenChild(const char *method, const std::string &commandLine, std::uint32_t waitMs)
{
    const ChildRun run = platform_.processes.runHidden(commandLine, waitMs);
    // Only a failure to start is logged here; the exit code is left to the caller.
    if (!run.started)
        log(method, " - CreateProcess failed: " + GetSystemErrorMessage(run.error));
    return run;
}

std::string TunnelService::programFolder()
{
    std::string path = platform_.environment.programPath();
    // Cuts at the last separator to drop the file name; a path with no separator is returned
    // whole.
    const std::size_t cut = path.rfind(platform_.environment.layout().separator);
    if (cut != std::string::npos)
        path.resize(cut);
    return path;
}

std::string TunnelService::configFolder()
{
    const auto &layout = platform_.environment.layout();
    // A folder set in the layout wins. Otherwise the folder is TEMP, or layout.tempFallback when
    // TEMP is unset, with "wg" appended.
    if (!layout.tunnelConfigFolder.empty())
        return layout.tunnelConfigFolder;
    const std::string temp = platform_.environment.variable("TEMP").value_or(layout.tempFallback);
    return temp + layout.separator + "wg";
}

std::string TunnelService::configPath(const std::string &networkId)
{
    // Create and remove both build the path here, so a tunnel's file can be found again from
    // networkId alone.
    return configFolder() + platform_.environment.layout().separator + tunnelName(networkId) + ".conf";
}

bool TunnelService::CreateWindowsVPNTunnel(const std::string &config, const std::string &networkId)
{
    constexpr const char *M = "CreateWindowsVPNTunnel";
    return guarded(M, [&]() -> bool {
        log(M, " - networkId: " + networkId);
        // The id is checked before any name, path or command line is built from it.
        if (!isAcceptedTunnelId(networkId)) {
            log(M, " - Refused networkId: not usable as a tunnel name");
            return false;
        }
        // An id that is already tracked returns true without touching the service or writing the
        // new config.
        if (tunnels_.contains(networkId)) {
            log(M, " - VPN already exists for networkId: " + networkId);
            return true;
        }
        if (CreateWireGuardTunnel(config, networkId)) {
            // The id is tracked only after the whole chain succeeds, so a failed create can be
            // tried again.
            tunnels_[networkId] = true;
            log(M, " - WireGuard tunnel created successfully for: " + networkId);
            return true;
        }
        log(M, " - Failed to create WireGuard tunnel");
        return false;
    }, kErrorTexts);
}

bool TunnelService::CreateWireGuardTunnel(const std::string &config, const std::string &networkId)
{
    constexpr const char *M = "CreateWireGuardTunnel";
    return guarded(M, [&]() -> bool {
        log(M, " - Creating WireGuard tunnel for: " + networkId);
        // An empty config or id stops the method before any file is written.
        if (config.empty()) {
            log(M, " - Config is empty");
            return false;
        }
        if (networkId.empty()) {
            log(M, " - Network ID is empty");
            return false;
        }
        // InstallWireGuardTunnel looks the tool up again; here the lookup only stops early and
        // reports which copy will be used.
        const std::string tool = FindWireGuardExecutable();
        if (tool.empty()) {
            log(M, " - WireGuard executable not found in bundle or system");
            log(M, " - Please ensure wireguard.exe is in the bin/ directory");
            return false;
        }
        const char sep = platform_.environment.layout().separator;
        log(M, " - WireGuard found at: " + tool);
        const std::string bundled = std::string(1, sep) + "bin" + sep + "wireguard.exe";
        // A path that contains the separator, "bin" and "wireguard.exe" in that order counts as
        // the bundled copy.
        if (tool.find(bundled) != std::string::npos)
            log(M, " - Using bundled WireGuard executable");
        else
            log(M, " - Using system-installed WireGuard executable");

        // These checks only log. The install takes the same path either way, and elevation is
        // decided later by TryInstallTunnel's result.
        if (IsWireGuardDriverInstalled())
            log(M, " - WireGuard driver already installed, no elevation needed");
        else if (!IsRunningAsAdmin())
            log(M, " - Driver not installed, elevation will be requested");

        // The file holds the tunnel's private key: folder and file for the user and the
        // administrators only.
        const std::string folder = configFolder();
        // An existing folder is accepted; only FolderResult::Failed stops the method here.
        if (platform_.files.createFolder(folder, Access::OwnerOnly) == FolderResult::Failed) {
            log(M, " - Failed to create wg directory: " + folder);
            return false;
        }
        const std::string path = configPath(networkId);
        if (!platform_.files.writeText(path, config, Access::OwnerOnly)) {
            log(M, " - Failed to create config file: " + path);
            return false;
        }
        log(M, " - Config saved to: " + path);

        // configPath is the file just written; the raw config is passed on so the firewall rules
        // can read their values from it.
        if (InstallWireGuardTunnel(path, networkId, config)) {
            log(M, " - WireGuard tunnel created successfully");
            return true;
        }
        log(M, " - Failed to install WireGuard tunnel");
        return false;
    }, kErrorTexts);
}

bool TunnelService::InstallWireGuardTunnel(const std::string &configPath, const std::string &networkId,
                                           const std::string &config)
{
    constexpr const char *M = "InstallWireGuardTunnel";
    return guarded(M, [&]() -> bool {
        log(M, " - Installing tunnel: " + networkId);
        const std::string tool = FindWireGuardExecutable();
        if (tool.empty()) {
            log(M, " - wireguard.exe not found");
            return false;
        }
        log(M, " - Found wireguard.exe at: " + tool);

        // Any older service of this tunnel is removed first, so the install does not meet an
        // existing one; that result is not checked.
        UninstallWireGuardTunnel(tunnelName(networkId));

        if (!TryInstallTunnel(tool, configPath)) {
            log(M, " - Installation failed, trying with elevation");
            // A plain install that failed while already administrator is not retried elevated, so
            // no prompt is shown.
            if (IsRunningAsAdmin()) {
                log(M, " - Already running as admin but installation failed");
                return false;
            }
            // The elevated run gets the program and its parameters separately, with only the
            // config path quoted.
            if (!RunElevatedCommand(tool, "/installtunnelservice " + quoted(configPath))) {
                log(M, " - Elevated installation also failed");
                return false;
            }
        }
        log(M, " - Tunnel service installed successfully");

        // A firewall failure does not stop the start. Rules are named by networkId, not by the
        // tunnel name.
        AddFirewallRules(networkId, config);

        // The tunnel counts as installed only when its service reaches Running.
        if (StartWireGuardService(serviceName(networkId))) {
            log(M, " - Service started and tunnel is active");
            return true;
        }
        log(M, " - Failed to start service after installation");
        return false;
    });
}

bool TunnelService::TryInstallTunnel(const std::string &toolPath, const std::string &configPath)
{
    constexpr const char *M = "TryInstallTunnel";
    return guarded(M, [&]() -> bool {
        log(M, " - Attempting installation without elevation");
        const std::string commandLine = quoted(toolPath) + " /installtunnelservice " + quoted(configPath);
        const ChildRun run = runHiddenChild(M, commandLine, kInstallWaitMs);
        if (!run.started)
            return false;
        // A tool still running after the wait reads as kStillActive and counts as failed.
        if (run.exitCode == 0) {
            log(M, " - Installation successful without elevation");
            return true;
        }
        log(M, " - wireguard.exe failed with exit code: " + std::to_string(run.exitCode));
        return false;
    });
}

bool TunnelService::UninstallWireGuardTunnel(const std::string &tunnel)
{
    constexpr const char *M = "UninstallWireGuardTunnel";
    return guarded(M, [&]() -> bool {
        log(M, " - Removing tunnel: " + tunnel);
        const std::string service = "WireGuardTunnel$" + tunnel;
        {
            ServiceHandle manager = platform_.services.openManager(ManagerAccess::Connect);
            // If the manager cannot be opened, whether the service exists is unknown and the tool
            // is run anyway.
            if (manager) {
                ServiceHandle handle =
                    platform_.services.openService(manager, widenBytes(service), ServiceAccess::QueryStatus);
                if (!handle) {
                    manager.reset();
                    log(M, " - Service " + service + " does not exist, skipping");
                    // A missing service counts as success, and its firewall rules are left in
                    // place.
                    return true;
                }
            }
        }
        const std::string tool = FindWireGuardExecutable();
        if (tool.empty()) {
            log(M, " - wireguard.exe not found");
            return false;
        }
        const std::string commandLine = quoted(tool) + " /uninstalltunnelservice " + tunnel;
        const ChildRun run = runHiddenChild(M, commandLine, kUninstallWaitMs);
        // Only a failed start counts as failure; the tool's exit code is not read.
        if (!run.started)
            return false;
        const std::string prefix = "zelvo_";
        // Rule names use the name without "zelvo_": tunnel "zelvo_abc" deletes the "Zelvomesh VPN
        // - abc ..." rules.
        RemoveFirewallRules(tunnel.starts_with(prefix) ? tunnel.substr(prefix.size()) : tunnel);
        log(M, " - Tunnel service removed");
        return true;
    });
}

bool TunnelService::RemoveWindowsVPNTunnel(const std::string &networkId)
{
    constexpr const char *M = "RemoveWindowsVPNTunnel";
    return guarded(M, [&]() -> bool {
        log(M, " - networkId: " + networkId);
        if (!isAcceptedTunnelId(networkId)) {
            log(M, " - Refused networkId: not usable as a tunnel name");
            return false;
        }
        // Removal goes on even when the uninstall fails: the id is untracked, the file is deleted
        // and true is returned.
        if (!UninstallWireGuardTunnel(tunnelName(networkId)))
            log(M, " - Failed to uninstall WireGuard tunnel");
        tunnels_.erase(networkId);
        const std::string path = configPath(networkId);
        // The file holds the tunnel's private key, so it goes with the tunnel. A file that cannot
        // be removed only skips the log line.
        if (platform_.files.remove(path))
            log(M, " - Config file cleaned up: " + path);
        log(M, " - WireGuard tunnel removed successfully for: " + networkId);
        return true;
    });
}

std::string TunnelService::FindWireGuardExecutable()
{
    constexpr const char *M = "FindWireGuardExecutable";
    return guarded(M, [&]() -> std::string {
        const auto &layout = platform_.environment.layout();
        const char sep = layout.separator;
        const std::string folder = programFolder();
        const std::string tool = std::string(1, sep) + "wireguard.exe";
        struct Candidate {
            std::string path;
            const char *found;
        };
        // The search order is the bin folder beside the program, then the assets bin under data,
        // then each system program folder. The first path that exists wins.
        std::vector<Candidate> candidates{
            {folder + sep + "bin" + tool, " - Found bundled at: "},
            {folder + sep + "data" + sep + assetsFolder_ + sep + "assets" + sep + "bin" + tool,
             " - Found in assets at: "},
        };
        for (const std::string &programs : layout.programFolders)
            candidates.push_back({programs + sep + "WireGuard" + tool, " - Found system-installed at: "});
        for (const Candidate &candidate : candidates) {
            if (platform_.files.exists(candidate.path)) {
                log(M, candidate.found + candidate.path);
                return candidate.path;
            }
        }
        log(M, " - WireGuard executable not found in bundle or system");
        // An empty result means not found; each caller in this document tests for empty.
        return {};
    });
}

} // namespace zelvomesh
