/*
 * Tests that TunnelService manages firewall rules by running netsh as hidden child processes, and
 * compares the exact command lines the fake records. Adding rules for a tunnel first runs the nine
 * deletions of removal, then up to nine additions. These cover the tool and the application by
 * path, UDP traffic on the endpoint port and traffic on the interface address. A rule that needs a
 * port or address is left out when the value is missing or fails the command-line checks. A
 * command that cannot start is skipped without its success line, yet the call still returns true.
 */
#include "fake_platform.h"
#include "plugin/tunnel_service.h"

#include <gtest/gtest.h>

namespace {

using zelvomesh::TunnelService;

// Built from the fake's system folder; every expected command starts with this quoted program and
// the firewall subcommand.
const std::string kNetsh = "\"C:\\Windows\\system32\\netsh.exe\" advfirewall firewall ";
const char *kConfig = "[Interface]\nPrivateKey = k\nAddress = 10.8.0.2/32\n\n[Peer]\nEndpoint = 203.0.113.5:51820\n";

// The nine removal commands in the fixed order the plugin issues them, one per rule suffix, each
// quoting the full rule name.
std::vector<std::string> deletions(const std::string &base)
{
    std::vector<std::string> lines;
    for (const char *suffix : {" In", " Out", " App In", " App Out", " UDP", " UDP In", " VPN In", " VPN Out", " ICMP"})
        lines.push_back(kNetsh + "delete rule name=\"Zelvomesh VPN - " + base + suffix + "\"");
    return lines;
}

TEST(FirewallRules, AddRunsNineDeletionsThenNineAdditionsByFullPath)
{
    zelvo::test::FakePlatform fake;
    TunnelService service(fake.platform());
    // ASSERT stops the test here, since the command checks below mean nothing after a failed add.
    ASSERT_TRUE(service.AddFirewallRules("abc", kConfig));

    std::vector<std::string> expected = deletions("abc");
    const std::string add = kNetsh + "add rule name=\"Zelvomesh VPN - abc";
    const std::string tail = " enable=yes profile=any";
    const std::string tool = "program=\"C:\\Apps\\Zelvomesh\\bin\\wireguard.exe\"";
    const std::string app = "program=\"C:\\Apps\\Zelvomesh\\zelvomesh.exe\"";
    for (const std::string &line : {
             add + " In\" dir=in action=allow protocol=any " + tool + tail,
             add + " Out\" dir=out action=allow protocol=any " + tool + tail,
             add + " App In\" dir=in action=allow protocol=any " + app + tail,
             add + " App Out\" dir=out action=allow protocol=any " + app + tail,
             add + " UDP\" dir=out action=allow protocol=udp remoteport=51820" + tail,
             add + " UDP In\" dir=in action=allow protocol=udp localport=51820" + tail,
             add + " VPN In\" dir=in action=allow protocol=any localip=10.8.0.2" + tail,
             add + " VPN Out\" dir=out action=allow protocol=any localip=10.8.0.2" + tail,
             add + " ICMP\" dir=in action=allow protocol=icmpv4 localip=10.8.0.2" + tail,
         })
        expected.push_back(line);
    // Order is checked exactly: all nine deletions come before the first addition, so a repeated
    // add for the same id does not stack rules of the same name.
    EXPECT_EQ(fake.commandLines(), expected);
    // Every netsh run, deletion or addition, gets the same 5000 ms timeout.
    for (const auto &[line, timeout] : fake.commands)
        EXPECT_EQ(timeout, 5000u);

    // The log order shows AddFirewallRules calling RemoveFirewallRules, then ExtractEndpointPort,
    // then one line per rule added and a final summary.
    EXPECT_EQ(fake.logLines(), (std::vector<std::string>{
                                   "WindowsVpnPlugin::AddFirewallRules - Adding rules for: abc",
                                   "WindowsVpnPlugin::RemoveFirewallRules - Removing rules for: abc",
                                   "WindowsVpnPlugin::RemoveFirewallRules - Firewall rules removed for: abc",
                                   "WindowsVpnPlugin::ExtractEndpointPort - Found port: 51820",
                                   "WindowsVpnPlugin::AddFirewallRules - Inbound WireGuard rule added",
                                   "WindowsVpnPlugin::AddFirewallRules - Outbound WireGuard rule added",
                                   "WindowsVpnPlugin::AddFirewallRules - App inbound rule added",
                                   "WindowsVpnPlugin::AddFirewallRules - App outbound rule added",
                                   "WindowsVpnPlugin::AddFirewallRules - UDP outbound port 51820 rule added",
                                   "WindowsVpnPlugin::AddFirewallRules - UDP inbound port 51820 rule added",
                                   "WindowsVpnPlugin::AddFirewallRules - VPN inbound rule added for IP: 10.8.0.2",
                                   "WindowsVpnPlugin::AddFirewallRules - VPN outbound rule added for IP: 10.8.0.2",
                                   "WindowsVpnPlugin::AddFirewallRules - ICMP ping rule added for IP: 10.8.0.2",
                                   "WindowsVpnPlugin::AddFirewallRules - All firewall rules added for: abc",
                               }));
}

TEST(FirewallRules, RulesNeedingAPortOrAnAddressAreLeftOutWithoutOne)
{
    // additions counts the add commands expected after the nine deletions; lastMatch must appear
    // in the last command run.
    struct Case {
        const char *config;
        std::size_t additions;
        const char *lastMatch;
    };
    // With an address but an empty port, the two UDP rules drop: 4 program rules + 3 address rules
    // = 7 additions. With only a port, 4 + 2 = 6, and with neither, the 4 program rules remain.
    const Case cases[] = {
        {"Address = 10.8.0.2\nEndpoint = 203.0.113.5:", 7, "localip=10.8.0.2"},
        {"Endpoint = 203.0.113.5:51820", 6, "localport=51820"},
        {"PrivateKey = k", 4, "program="},
        // Values that would change the command are dropped.
        {"Address = 10.8.0.2 action=block\nEndpoint = h:51820 dir=in", 4, "program="},
        {"Address = 10.8.0.2/32\" dir=out\nEndpoint = h:1\"", 7, "localip=10.8.0.2 enable"},
        {"Address = 10.8.0.2 dir=in/24\nEndpoint = h:x", 4, "program="},
    };
    for (const Case &c : cases) {
        zelvo::test::FakePlatform fake;
        TunnelService service(fake.platform());
        EXPECT_TRUE(service.AddFirewallRules("abc", c.config));
        // Removal always runs in full, hence 9 + additions. In the fifth row the address is cut at
        // '/', so the text after it vanishes and 7 rules remain, while the quoted port is refused.
        // In the sixth row the text before '/' holds a blank, and both values are refused.
        ASSERT_EQ(fake.commands.size(), 9 + c.additions) << c.config;
        EXPECT_NE(fake.commands.back().first.find(c.lastMatch), std::string::npos) << fake.commands.back().first;
        for (const auto &[line, timeout] : fake.commands) {
            // Whichever rules were dropped, no command line may carry arguments taken from the
            // configuration.
            EXPECT_EQ(line.find("dir=in dir"), std::string::npos);
            EXPECT_EQ(line.find("action=block"), std::string::npos);
        }
    }
}

TEST(FirewallRules, CommandsThatCannotStartAreSkippedWithoutALine)
{
    zelvo::test::FakePlatform fake;
    // Runs containing ' App ' report not started with error 2, while the others start, so only the
    // two application rules miss their lines.
    fake.onRun = [](const std::string &line) {
        return zelvo::platform::ChildRun{line.find(" App ") == std::string::npos, 2, 0};
    };
    TunnelService service(fake.platform());
    EXPECT_TRUE(service.AddFirewallRules("abc", kConfig));
    // All 18 commands are still attempted: a run that fails to start does not stop the sequence,
    // and the summary line is still written.
    EXPECT_EQ(fake.commands.size(), 18u);
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::AddFirewallRules - Inbound WireGuard rule added"));
    EXPECT_FALSE(fake.logged("WindowsVpnPlugin::AddFirewallRules - App inbound rule added"));
    EXPECT_FALSE(fake.logged("WindowsVpnPlugin::AddFirewallRules - App outbound rule added"));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::AddFirewallRules - All firewall rules added for: abc"));
}

TEST(FirewallRules, RemoveRunsAllNineDeletionsEvenWhenNoRuleExists)
{
    zelvo::test::FakePlatform fake;
    // Every run reports started but with a non-zero result in its last field; removal still
    // returns true and issues all nine deletions.
    fake.onRun = [](const std::string &) { return zelvo::platform::ChildRun{true, 0, 1}; };
    TunnelService service(fake.platform());
    EXPECT_TRUE(service.RemoveFirewallRules("office"));
    EXPECT_EQ(fake.commandLines(), deletions("office"));
}

} // namespace
