// Windows Firewall rules of a tunnel through netsh, and the two values they take from the
// configuration text.
#include "plugin/tunnel_service.h"

#include "plugin/config_text.h"

#include <array>

namespace zelvomesh {

namespace {

constexpr std::uint32_t kNetshWaitMs = 5'000;
constexpr const char *kRuleStem = "Zelvomesh VPN - ";
constexpr std::array kRuleSuffixes{" In", " Out", " App In", " App Out", " UDP", " UDP In", " VPN In", " VPN Out", " ICMP"};

} // namespace

bool TunnelService::runFirewallCommand(const std::string &arguments)
{
    // By full path: a netsh.exe beside the program or in the working folder is never run.
    const std::string netsh =
        platform_.environment.systemFolder() + platform_.environment.layout().separator + "netsh.exe";
    // Success means only that netsh started; its exit code is not read, so a rule that netsh
    // refuses still counts as added here.
    return platform_.processes.runHidden("\"" + netsh + "\" " + arguments, kNetshWaitMs).started;
}

bool TunnelService::AddFirewallRules(const std::string &baseName, const std::string &config)
{
    constexpr const char *M = "AddFirewallRules";
    return guarded(M, [&]() -> bool {
        log(M, " - Adding rules for: " + baseName);
        // Rules with the same names are deleted first, so a repeated call leaves one set instead
        // of stacking duplicates under one name.
        RemoveFirewallRules(baseName);

        const std::string stem = kRuleStem + baseName;
        const std::string app = platform_.environment.programPath();
        const char sep = platform_.environment.layout().separator;
        const std::string tool = programFolder() + sep + "bin" + sep + "wireguard.exe";
        std::string port = ExtractEndpointPort(config);
        // Only decimal digits reach the remoteport and localport options. Any other text,
        // including a found but empty port, drops both UDP rules.
        if (!config_text::isPortText(port))
            port.clear();

        // Each rule is named stem plus suffix, e.g. baseName "abc" with " UDP" gives "Zelvomesh
        // VPN - abc UDP". Every suffix used below is in kRuleSuffixes, so RemoveFirewallRules
        // deletes it.
        const auto add = [&](const char *suffix, const char *dir, const char *protocol, const std::string &match) {
            return runFirewallCommand("advfirewall firewall add rule name=\"" + stem + suffix + "\" dir=" + dir +
                                      " action=allow protocol=" + protocol + " " + match + " enable=yes profile=any");
        };
        if (add(" In", "in", "any", "program=\"" + tool + "\""))
            log(M, " - Inbound WireGuard rule added");
        if (add(" Out", "out", "any", "program=\"" + tool + "\""))
            log(M, " - Outbound WireGuard rule added");
        if (add(" App In", "in", "any", "program=\"" + app + "\""))
            log(M, " - App inbound rule added");
        if (add(" App Out", "out", "any", "program=\"" + app + "\""))
            log(M, " - App outbound rule added");

        if (!port.empty()) {
            if (add(" UDP", "out", "udp", "remoteport=" + port))
                log(M, " - UDP outbound port " + port + " rule added");
            if (add(" UDP In", "in", "udp", "localport=" + port))
                log(M, " - UDP inbound port " + port + " rule added");
        }

        std::string address = ExtractConfigValue(config, "Address");
        address = address.substr(0, address.find('/'));
        if (!config_text::isAddressText(address))
            address.clear();
        if (!address.empty()) {
            if (add(" VPN In", "in", "any", "localip=" + address))
                log(M, " - VPN inbound rule added for IP: " + address);
            if (add(" VPN Out", "out", "any", "localip=" + address))
                log(M, " - VPN outbound rule added for IP: " + address);
            if (add(" ICMP", "in", "icmpv4", "localip=" + address))
                log(M, " - ICMP ping rule added for IP: " + address);
        }

        log(M, " - All firewall rules added for: " + baseName);
        // Returns true whatever each netsh run returned; a failed rule shows only as a missing log
        // line.
        return true;
    });
}

bool TunnelService::RemoveFirewallRules(const std::string &baseName)
{
    constexpr const char *M = "RemoveFirewallRules";
    return guarded(M, [&]() -> bool {
        log(M, " - Removing rules for: " + baseName);
        // Every known suffix is deleted whether or not its rule was ever added, and each result is
        // ignored.
        for (const char *suffix : kRuleSuffixes)
            runFirewallCommand("advfirewall firewall delete rule name=\"" + std::string(kRuleStem) + baseName + suffix + "\"");
        log(M, " - Firewall rules removed for: " + baseName);
        return true;
    });
}

std::string TunnelService::ExtractEndpointPort(const std::string &config)
{
    constexpr const char *M = "ExtractEndpointPort";
    return guarded(M, [&]() -> std::string {
        const config_text::PortFind find = config_text::endpointPort(config);
        // A found but empty port is returned as it is, the same empty text as a missing one.
        if (find.found) {
            log(M, " - Found port: " + find.port);
            return find.port;
        }
        log(M, " - No endpoint port found in config");
        return {};
    });
}

std::string TunnelService::ExtractConfigValue(const std::string &config, const std::string &key)
{
    try {
        return config_text::firstValue(config, key);
    } catch (...) {
        return {};
    }
}

} // namespace zelvomesh
