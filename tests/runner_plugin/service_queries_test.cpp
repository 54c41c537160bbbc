/*
 * Tests how TunnelService asks the Windows service manager, through FakePlatform, whether a
 * WireGuard tunnel is connected, whether a driver service exists, and how a service start polls
 * its state. Each test seeds the fake's service table, wraps the fake in a TunnelService and
 * checks the answer, the exact log lines, and that openHandles is back to zero, so every handle
 * that was opened was closed again. holdTunnels fills the plugin's own tunnel map through the
 * normal start path, using a command hook that turns each install command into a running service
 * entry.
 */
#include "fake_platform.h"
#include "plugin/tunnel_service.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::platform;
using zelvo::test::FakePlatform;
using zelvo::test::FakeService;
using zelvomesh::TunnelService;

// Puts ids into the plugin's tunnel map the way a start does.
void holdTunnels(FakePlatform &fake, TunnelService &service, std::initializer_list<const char *> ids)
{
    // The hook sees every child command line. For an install it cuts the name from "zelvo_" up to
    // ".conf" in the config path, so ".../zelvo_b.conf" gives zelvo_b and the entry
    // WireGuardTunnel$zelvo_b, which the start that follows finds running.
    fake.onRun = [&fake](const std::string &line) {
        if (line.find("/installtunnelservice") != std::string::npos) {
            const std::size_t from = line.find("zelvo_");
            const std::string name = line.substr(from, line.rfind(".conf") - from);
            fake.services["WireGuardTunnel$" + name] = {ServiceState::Running, {}, 0};
        }
        // Every command, firewall ones included, is reported as started, with no system error and
        // exit code 0.
        return ChildRun{true, 0, 0};
    };
    for (const char *id : ids)
        ASSERT_TRUE(service.CreateWindowsVPNTunnel("[Interface]\n", id));
    // Clearing the records left by the starts lets each test compare only the lines written by its
    // own query.
    fake.logRecords.clear();
}

TEST(ServiceQueries, TheFirstHeldTunnelThatRunsAnswersTrue)
{
    FakePlatform fake;
    TunnelService service(fake.platform());
    // The ids are given as b then a, yet the log checks a first, so the held tunnels are walked in
    // id order. Tunnel a is then stopped, b is still running, and the first running one ends the
    // check with true.
    holdTunnels(fake, service, {"b", "a"});
    fake.services["WireGuardTunnel$zelvo_a"].state = ServiceState::Stopped;

    EXPECT_TRUE(service.CheckWindowsVPNConnection());
    EXPECT_EQ(fake.logLines(), (std::vector<std::string>{
                                   "WindowsVpnPlugin::CheckWindowsVPNConnection called",
                                   "WindowsVpnPlugin::IsVPNConnected - Service WireGuardTunnel$zelvo_a status: NOT RUNNING",
                                   "WindowsVpnPlugin::IsVPNConnected - Service WireGuardTunnel$zelvo_b status: RUNNING",
                                   "WindowsVpnPlugin::CheckWindowsVPNConnection - WireGuard VPN connected: b",
                               }));
    // A count of zero means each service and manager handle the query opened was closed again.
    EXPECT_EQ(fake.openHandles, 0);
}

TEST(ServiceQueries, AnyRunningTunnelServiceOfTheMachineCounts)
{
    // Each case holds a service table to seed, the expected answer, and one log line that must
    // appear.
    struct Case {
        std::map<std::string, ServiceState> services;
        bool connected;
        const char *line;
    };
    // Both a WireGuardTunnel$ name and a bare zelvo_ name count when Running. A StartPending
    // tunnel does not count, an unrelated running service such as Spooler is ignored, and an empty
    // table ends in the no-connections line.
    const Case cases[] = {
        {{{"WireGuardTunnel$office", ServiceState::Running}}, true,
         "WindowsVpnPlugin::CheckWireGuardServices - Found running WireGuard service: WireGuardTunnel$office"},
        {{{"zelvo_x", ServiceState::Running}}, true,
         "WindowsVpnPlugin::CheckWireGuardServices - Found running WireGuard service: zelvo_x"},
        {{{"WireGuardTunnel$office", ServiceState::StartPending}, {"Spooler", ServiceState::Running}}, false,
         "WindowsVpnPlugin::CheckWindowsVPNConnection - No WireGuard connections found"},
        {{}, false, "WindowsVpnPlugin::CheckWindowsVPNConnection - No WireGuard connections found"},
    };
    // A fresh fake and service per case keeps service tables and handle counts from leaking
    // between cases.
    for (const Case &c : cases) {
        FakePlatform fake;
        for (const auto &[name, state] : c.services)
            fake.services[name] = {state, {}, 0};
        TunnelService service(fake.platform());
        EXPECT_EQ(service.CheckWindowsVPNConnection(), c.connected) << c.line;
        EXPECT_TRUE(fake.logged(c.line)) << c.line;
        EXPECT_EQ(fake.openHandles, 0);
    }
}

TEST(ServiceQueries, AManagerThatCannotOpenMeansNotConnected)
{
    FakePlatform fake;
    TunnelService service(fake.platform());
    holdTunnels(fake, service, {"a"});
    // The manager is closed off only after holdTunnels, so a tunnel is held. Even so, each of the
    // three calls answers false and logs its own open failure.
    fake.managerOpens = false;
    EXPECT_FALSE(service.CheckWindowsVPNConnection());
    EXPECT_FALSE(service.IsWireGuardDriverInstalled());
    EXPECT_FALSE(service.StartWireGuardService("WireGuardTunnel$zelvo_a"));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::IsVPNConnected - Failed to open service manager"));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::CheckWireGuardServices - Failed to open service manager"));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::StartWireGuardService - Failed to open service manager"));
}

TEST(ServiceQueries, DriverServicesAreAllTested)
{
    FakePlatform fake;
    // A default FakeService entry is enough, so the driver check needs only the service to exist,
    // whatever its state.
    fake.services["wintun"] = {};
    TunnelService service(fake.platform());
    EXPECT_TRUE(service.IsWireGuardDriverInstalled());
    EXPECT_EQ(fake.logLines(), (std::vector<std::string>{
                                   "WindowsVpnPlugin::IsWireGuardDriverInstalled - Checking driver status",
                                   "WindowsVpnPlugin::IsWireGuardDriverInstalled - Found driver service: wintun",
                                   "WindowsVpnPlugin::IsWireGuardDriverInstalled - WireGuard driver is already installed",
                               }));
    // With three driver services present there are 5 lines: the checking line, one found line for
    // each of the three services, and the installed line. Each service is therefore tested instead
    // of stopping at the first.
    fake.services["WireGuard"] = {};
    fake.services["wg-nt-driver"] = {};
    fake.logRecords.clear();
    EXPECT_TRUE(service.IsWireGuardDriverInstalled());
    EXPECT_EQ(fake.logLines().size(), 5u);
    EXPECT_EQ(fake.openHandles, 0);
}

TEST(ServiceQueries, StartPollsEveryHalfSecondUntilRunning)
{
    FakePlatform fake;
    // A FakeService is given as its final state, a queue of states reported before it, and the
    // error its start returns.
    fake.services["S"] = {ServiceState::Running, {ServiceState::StartPending, ServiceState::StartPending}, 0};
    TunnelService service(fake.platform());
    EXPECT_TRUE(service.StartWireGuardService("S"));
    // Each wait advances fake.tick by 500 ms, so 2000 means four half-second waits before Running
    // was seen.
    EXPECT_EQ(fake.tick, 2000u);
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::StartWireGuardService - Service started successfully"));
    EXPECT_EQ(fake.openHandles, 0);
}

TEST(ServiceQueries, StartOutcomes)
{
    struct Case {
        FakeService service;
        bool started;
        const char *line;
    };
    // Each case gives a service setup, the expected answer and a log line. In the second case the
    // service reports StartPending once and then Stopped, which is read as a failed start. In the
    // third case the start returns 1058; the fake renders system text as "text of N\r\n", and the
    // plugin logs it with its trailing CR LF.
    const Case cases[] = {
        // Already running: the start answers 1056, the first poll sees it run.
        {{ServiceState::Running, {}, 0}, true, "WindowsVpnPlugin::StartWireGuardService - Service started successfully"},
        {{ServiceState::Stopped, {ServiceState::StartPending}, 0}, false,
         "WindowsVpnPlugin::StartWireGuardService - Service failed to start"},
        {{ServiceState::Stopped, {}, 1058}, false, "WindowsVpnPlugin::StartWireGuardService - Failed to start service: text of 1058\r\n"},
    };
    for (const Case &c : cases) {
        FakePlatform fake;
        fake.services["S"] = c.service;
        TunnelService service(fake.platform());
        EXPECT_EQ(service.StartWireGuardService("S"), c.started) << c.line;
        EXPECT_TRUE(fake.logged(c.line)) << c.line;
        EXPECT_EQ(fake.openHandles, 0);
    }

    FakePlatform fake;
    TunnelService service(fake.platform());
    // A name absent from the table fails at the service open, before any start or poll.
    EXPECT_FALSE(service.StartWireGuardService("missing"));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::StartWireGuardService - Failed to open service: missing"));
    EXPECT_EQ(fake.openHandles, 0);
}

TEST(ServiceQueries, AServiceStuckInStartPendingTimesOutAfterThirtySeconds)
{
    // Also across the wrap of the 32-bit tick count.
    for (const std::uint32_t startTick : {1000u, 0xFFFFF000u}) {
        FakePlatform fake;
        // 0xFFFFF000 is 4096 ms before the 32-bit tick wraps, so the 30.5 s of polling crosses
        // zero. The elapsed time must therefore come from unsigned subtraction, not from comparing
        // raw tick values.
        fake.tick = startTick;
        fake.services["S"] = {ServiceState::StartPending, {}, 0};
        TunnelService service(fake.platform());
        EXPECT_FALSE(service.StartWireGuardService("S"));
        EXPECT_TRUE(fake.logged("WindowsVpnPlugin::StartWireGuardService - Service start timeout"));
        // Polls at 0, 0.5, ... 30 s and the last one past 30 s.
        EXPECT_EQ(static_cast<std::uint32_t>(fake.tick - startTick), 30'500u);
        EXPECT_EQ(fake.openHandles, 0);
    }
}

// The held tunnel's own service is queried even when the machine-wide enumeration fails, so its
// state alone decides the answer, first true and then false once it is stopped.
TEST(ServiceQueries, ARunningHeldTunnelIsFoundEvenWhenTheEnumerationFails)
{
    FakePlatform fake;
    TunnelService service(fake.platform());
    holdTunnels(fake, service, {"a"});
    fake.enumerateFails = true;
    EXPECT_TRUE(service.CheckWindowsVPNConnection());
    fake.services["WireGuardTunnel$zelvo_a"].state = ServiceState::Stopped;
    EXPECT_FALSE(service.CheckWindowsVPNConnection());
}

} // namespace
