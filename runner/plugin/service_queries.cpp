// What the service control manager says about tunnel and driver services, and the start of a
// tunnel service.
#include "plugin/tunnel_service.h"

#include "plugin/byte_text.h"

#include <array>

namespace zelvomesh {

using namespace zelvo::platform;

namespace {

// Status is polled every kStartPollMs for up to kStartTimeoutMs, so there are about 60 queries at
// most.
constexpr std::uint32_t kStartTimeoutMs = 30'000;
constexpr std::uint32_t kStartPollMs = 500;

} // namespace

bool TunnelService::CheckWindowsVPNConnection()
{
    constexpr const char *M = "CheckWindowsVPNConnection";
    return guarded(M, [&]() -> bool {
        LogDebug("WindowsVpnPlugin::CheckWindowsVPNConnection called");
        // Tracked tunnels are checked one by one; the first running one returns true before the
        // broad service scan.
        for (const auto &[networkId, held] : tunnels_) {
            if (IsVPNConnected(networkId)) {
                log(M, " - WireGuard VPN connected: " + networkId);
                return true;
            }
        }
        // Falls back to any running tunnel service, including ones that this instance never
        // recorded in tunnels_.
        if (CheckWireGuardServices()) {
            log(M, " - WireGuard service found");
            return true;
        }
        log(M, " - No WireGuard connections found");
        return false;
    });
}

bool TunnelService::CheckWireGuardServices()
{
    constexpr const char *M = "CheckWireGuardServices";
    return guarded(M, [&]() -> bool {
        ServiceHandle manager = platform_.services.openManager(ManagerAccess::Enumerate);
        if (!manager) {
            log(M, " - Failed to open service manager");
            return false;
        }
        const auto entries = platform_.services.enumerate(manager);
        // A failed enumeration counts as no running service, without a log line.
        if (!entries)
            return false;
        for (const ServiceStatusEntry &entry : *entries) {
            // Names are narrowed by keeping the low byte of each unit, which keeps ASCII prefixes
            // exact.
            const std::string name = narrowUnits(entry.name);
            // A name marks a tunnel by either prefix; a tunnel in any state other than Running is
            // passed over.
            const bool tunnel = name.starts_with("WireGuardTunnel$") || name.starts_with("zelvo_");
            if (tunnel && entry.state == ServiceState::Running) {
                manager.reset();
                log(M, " - Found running WireGuard service: " + name);
                return true;
            }
        }
        return false;
    });
}

bool TunnelService::IsVPNConnected(const std::string &networkId)
{
    constexpr const char *M = "IsVPNConnected";
    return guarded(M, [&]() -> bool {
        // The name comes from serviceName(networkId), the same name StartWireGuardService receives
        // after install.
        const std::string service = serviceName(networkId);
        ServiceHandle manager = platform_.services.openManager(ManagerAccess::Enumerate);
        if (!manager) {
            log(M, " - Failed to open service manager");
            return false;
        }
        ServiceHandle handle = platform_.services.openService(manager, widenBytes(service), ServiceAccess::QueryStatus);
        if (!handle) {
            manager.reset();
            log(M, " - Service " + service + " not found");
            return false;
        }
        const auto state = platform_.services.queryState(handle);
        handle.reset();
        manager.reset();
        // A failed query and any state other than Running both give false.
        if (!state) {
            log(M, " - Failed to query service status");
            return false;
        }
        const bool running = *state == ServiceState::Running;
        log(M, " - Service " + service + " status: " + (running ? "RUNNING" : "NOT RUNNING"));
        return running;
    });
}

bool TunnelService::IsWireGuardDriverInstalled()
{
    constexpr const char *M = "IsWireGuardDriverInstalled";
    return guarded(M, [&]() -> bool {
        log(M, " - Checking driver status");
        ServiceHandle manager = platform_.services.openManager(ManagerAccess::Enumerate);
        if (!manager) {
            log(M, " - Failed to open service manager");
            return false;
        }
        bool found = false;
        // All three names are probed without stopping at the first hit, so each driver that is
        // present gets logged.
        for (const char *driver : std::array{"WireGuard", "wintun", "wg-nt-driver"}) {
            ServiceHandle handle = platform_.services.openService(manager, widenBytes(driver), ServiceAccess::QueryStatus);
            // A driver counts when its service opens and its status can be read, in any state,
            // stopped included.
            if (handle && platform_.services.queryState(handle)) {
                log(M, std::string(" - Found driver service: ") + driver);
                found = true;
            }
        }
        manager.reset();
        if (found) {
            log(M, " - WireGuard driver is already installed");
            return true;
        }
        log(M, " - WireGuard driver not found");
        return false;
    });
}

bool TunnelService::StartWireGuardService(const std::string &service)
{
    constexpr const char *M = "StartWireGuardService";
    return guarded(M, [&]() -> bool {
        log(M, " - Starting service: " + service);
        ServiceHandle manager = platform_.services.openManager(ManagerAccess::Connect);
        if (!manager) {
            log(M, " - Failed to open service manager");
            return false;
        }
        ServiceHandle handle =
            platform_.services.openService(manager, widenBytes(service), ServiceAccess::QueryStatusAndStart);
        if (!handle) {
            manager.reset();
            log(M, " - Failed to open service: " + service);
            return false;
        }
        const std::uint32_t error = platform_.services.start(handle);
        // An already running service is not an error: it goes on to the poll, which sees Running
        // and returns true.
        if (error != 0 && error != kErrorServiceAlreadyRunning) {
            handle.reset();
            manager.reset();
            log(M, " - Failed to start service: " + GetSystemErrorMessage(error));
            return false;
        }
        const std::uint32_t started = platform_.clock.tickCountMs();
        for (;;) {
            const auto state = platform_.services.queryState(handle);
            // Running and Stopped end the wait. Any other state, such as start pending, keeps the
            // polling going.
            if (!state || *state == ServiceState::Running || *state == ServiceState::Stopped) {
                handle.reset();
                manager.reset();
                if (!state)
                    log(M, " - Failed to query service status");
                else if (*state == ServiceState::Running)
                    log(M, " - Service started successfully");
                else
                    log(M, " - Service failed to start");
                // Comparing the optional with Running gives false when the query failed, so that
                // ending returns false.
                return state == ServiceState::Running;
            }
            // The unsigned subtraction survives the tick counter wrapping. For example, started
            // 0xFFFFFF00 and now 0x00000100 give 0x200, which is 512 ms.
            if (static_cast<std::uint32_t>(platform_.clock.tickCountMs() - started) > kStartTimeoutMs) {
                handle.reset();
                manager.reset();
                log(M, " - Service start timeout");
                return false;
            }
            platform_.clock.sleepMs(kStartPollMs);
        }
    });
}

} // namespace zelvomesh
