/*
 * Tests the start and stop paths of TunnelService against FakePlatform. A start finds
 * wireguard.exe, writes the config under TEMP\wg with owner-only access, removes any older
 * service, installs directly or through an elevation prompt, adds firewall rules and starts the
 * service; a stop undoes this. FakeTool plays the tool by hooking fake.onRun, so install and
 * uninstall commands add and delete the service entry. Tests check the answers, the recorded
 * commands with their timeouts, the ordered events, the written files, the log lines and the
 * tunnels() map.
 */
#include "fake_platform.h"
#include "plugin/tunnel_service.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::platform;
using zelvo::test::FakePlatform;
using zelvomesh::TunnelService;

// The quoted bundled tool path as it begins each command line; kFile and kService are the config
// path and service name that id "abc" yields under the fake's TEMP folder.
const std::string kTool = "\"C:\\Apps\\Zelvomesh\\bin\\wireguard.exe\"";
const std::string kFile = "C:\\Users\\u\\AppData\\Local\\Temp\\wg\\zelvo_abc.conf";
const std::string kService = "WireGuardTunnel$zelvo_abc";
// Passed through untouched, so the test can compare it byte for byte with the written file.
const std::string kConfig = "[Interface]\nPrivateKey = k\nAddress = 10.8.0.2/32\n[Peer]\nEndpoint = 203.0.113.5:51820\n";

// The WireGuard tool as the plugin sees it: install creates the running service, uninstall
// deletes it; `installExit` is what an install answers.
struct FakeTool {
    explicit FakeTool(FakePlatform &fake) : fake(fake)
    {
        // The lambda captures this, so the FakeTool must outlive every command the fake runs; each
        // test keeps both objects on its stack for the whole test.
        fake.onRun = [this](const std::string &line) {
            // Only an install answering 0 creates the Running service, so any other installExit
            // leaves nothing for the start to find.
            if (line.starts_with(kTool + " /installtunnelservice ")) {
                if (installExit == 0)
                    this->fake.services[kService] = {ServiceState::Running, {}, 0};
                return ChildRun{true, 0, installExit};
            }
            // The tunnel name is the last space-separated word, so "... /uninstalltunnelservice
            // zelvo_abc" erases WireGuardTunnel$zelvo_abc.
            if (line.starts_with(kTool + " /uninstalltunnelservice "))
                this->fake.services.erase("WireGuardTunnel$" + line.substr(line.rfind(' ') + 1));
            return ChildRun{true, 0, 0};
        };
    }
    std::size_t toolRuns() const
    {
        std::size_t runs = 0;
        for (const std::string &line : fake.commandLines())
            runs += line.starts_with(kTool);
        return runs;
    }
    FakePlatform &fake;
    // 0 means a successful install; tests set another value before the service runs any command.
    std::uint32_t installExit = 0;
};

TEST(TunnelLifecycle, StartWritesThePrivateFileInstallsAddsRulesAndStartsTheService)
{
    FakePlatform fake;
    FakeTool tool(fake);
    TunnelService service(fake.platform());

    ASSERT_TRUE(service.CreateWindowsVPNTunnel(kConfig, "abc"));
    EXPECT_EQ(fake.written.at(kFile), kConfig);
    EXPECT_TRUE(fake.ownerOnly.contains("C:\\Users\\u\\AppData\\Local\\Temp\\wg"));
    EXPECT_TRUE(fake.ownerOnly.contains(kFile));
    // Once the start succeeds, the id is held in the map with the value true.
    EXPECT_EQ(service.tunnels(), (std::map<std::string, bool>{{"abc", true}}));

    // No older service: the uninstall runs no tool; then the install, 18 netsh commands.
    ASSERT_EQ(fake.commands.size(), 19u);
    EXPECT_EQ(fake.commands[0].first, kTool + " /installtunnelservice \"" + kFile + "\"");
    // 10000 ms is the timeout of a direct install; an uninstall gets 5000 ms and an elevated
    // install 30000 ms.
    EXPECT_EQ(fake.commands[0].second, 10000u);
    // Starting the service is the last event, after the file, the install and the firewall
    // commands.
    EXPECT_EQ(fake.events.back(), "start " + kService);
    EXPECT_EQ(fake.openHandles, 0);

    for (const char *line : {
             "WindowsVpnPlugin::CreateWindowsVPNTunnel - networkId: abc",
             "WindowsVpnPlugin::CreateWireGuardTunnel - Creating WireGuard tunnel for: abc",
             "WindowsVpnPlugin::FindWireGuardExecutable - Found bundled at: C:\\Apps\\Zelvomesh\\bin\\wireguard.exe",
             "WindowsVpnPlugin::CreateWireGuardTunnel - WireGuard found at: C:\\Apps\\Zelvomesh\\bin\\wireguard.exe",
             "WindowsVpnPlugin::CreateWireGuardTunnel - Using bundled WireGuard executable",
             "WindowsVpnPlugin::IsWireGuardDriverInstalled - WireGuard driver not found",
             "WindowsVpnPlugin::CreateWireGuardTunnel - Config saved to: C:\\Users\\u\\AppData\\Local\\Temp\\wg\\zelvo_abc.conf",
             "WindowsVpnPlugin::InstallWireGuardTunnel - Installing tunnel: abc",
             "WindowsVpnPlugin::UninstallWireGuardTunnel - Removing tunnel: zelvo_abc",
             "WindowsVpnPlugin::UninstallWireGuardTunnel - Service WireGuardTunnel$zelvo_abc does not exist, skipping",
             "WindowsVpnPlugin::TryInstallTunnel - Attempting installation without elevation",
             "WindowsVpnPlugin::TryInstallTunnel - Installation successful without elevation",
             "WindowsVpnPlugin::InstallWireGuardTunnel - Tunnel service installed successfully",
             "WindowsVpnPlugin::AddFirewallRules - All firewall rules added for: abc",
             "WindowsVpnPlugin::StartWireGuardService - Starting service: WireGuardTunnel$zelvo_abc",
             "WindowsVpnPlugin::StartWireGuardService - Service started successfully",
             "WindowsVpnPlugin::InstallWireGuardTunnel - Service started and tunnel is active",
             "WindowsVpnPlugin::CreateWireGuardTunnel - WireGuard tunnel created successfully",
             "WindowsVpnPlugin::CreateWindowsVPNTunnel - WireGuard tunnel created successfully for: abc",
         })
        EXPECT_TRUE(fake.logged(line)) << line;
}

TEST(TunnelLifecycle, ASecondStartOfTheSameIdTouchesNothing)
{
    FakePlatform fake;
    FakeTool tool(fake);
    TunnelService service(fake.platform());
    ASSERT_TRUE(service.CreateWindowsVPNTunnel(kConfig, "abc"));
    // The events are snapshotted so the second start can be shown to add none: no write, command
    // or start. The file also keeps the first config.
    const auto events = fake.events;

    EXPECT_TRUE(service.CreateWindowsVPNTunnel("[Interface]\nPrivateKey = other\n", "abc"));
    EXPECT_EQ(fake.events, events);
    EXPECT_EQ(fake.written.at(kFile), kConfig);
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::CreateWindowsVPNTunnel - VPN already exists for networkId: abc"));
}

TEST(TunnelLifecycle, AnOlderServiceIsRemovedBeforeTheInstall)
{
    FakePlatform fake;
    FakeTool tool(fake);
    // With an older service present, the uninstall comes first with its 5000 ms timeout, followed
    // by nine more commands, which puts the install at index 10.
    fake.services[kService] = {ServiceState::Running, {}, 0};
    TunnelService service(fake.platform());
    ASSERT_TRUE(service.CreateWindowsVPNTunnel(kConfig, "abc"));
    ASSERT_GE(fake.commands.size(), 11u);
    EXPECT_EQ(fake.commands[0].first, kTool + " /uninstalltunnelservice zelvo_abc");
    EXPECT_EQ(fake.commands[0].second, 5000u);
    EXPECT_EQ(fake.commands[10].first, kTool + " /installtunnelservice \"" + kFile + "\"");
}

TEST(TunnelLifecycle, RefusedIdsWriteRunAndRemoveNothing)
{
    // Each id holds a path or command-line separator, a quote, a space, a newline, or is empty.
    // Both start and remove refuse it before any event, and the pre-seeded service survives.
    for (const char *id : {"a\\b", "a:b", "a b", "", "a/b", "a\"b", "a|b", "a\nb"}) {
        FakePlatform fake;
        FakeTool tool(fake);
        fake.services["WireGuardTunnel$zelvo_" + std::string(id)] = {ServiceState::Running, {}, 0};
        TunnelService service(fake.platform());
        EXPECT_FALSE(service.CreateWindowsVPNTunnel(kConfig, id)) << id;
        EXPECT_FALSE(service.RemoveWindowsVPNTunnel(id)) << id;
        EXPECT_TRUE(fake.events.empty()) << id;
        EXPECT_EQ(fake.openHandles, 0);
        EXPECT_TRUE(service.tunnels().empty());
    }
}

TEST(TunnelLifecycle, FailuresBeforeTheFileWriteNothing)
{
    // setUp is a plain function pointer, so the cases use captureless lambdas that change the fake
    // before the service is built.
    struct Case {
        const char *name;
        void (*setUp)(FakePlatform &);
        std::string config;
        std::string line;
    };
    // Each case fails before any file exists: an empty config, no tool anywhere, TEMP unset with
    // no C:\Temp folder to fall back on, or a fake that refuses writes.
    const Case cases[] = {
        {"empty config", [](FakePlatform &) {}, "", "WindowsVpnPlugin::CreateWireGuardTunnel - Config is empty"},
        {"no tool", [](FakePlatform &f) { f.existing.clear(); }, kConfig,
         "WindowsVpnPlugin::CreateWireGuardTunnel - Please ensure wireguard.exe is in the bin/ directory"},
        {"TEMP unset, no C:\\Temp", [](FakePlatform &f) { f.env.erase("TEMP"); }, kConfig,
         "WindowsVpnPlugin::CreateWireGuardTunnel - Failed to create wg directory: C:\\Temp\\wg"},
        {"file not creatable", [](FakePlatform &f) { f.failWrites = true; }, kConfig,
         "WindowsVpnPlugin::CreateWireGuardTunnel - Failed to create config file: " + kFile},
    };
    for (const Case &c : cases) {
        FakePlatform fake;
        FakeTool tool(fake);
        c.setUp(fake);
        TunnelService service(fake.platform());
        EXPECT_FALSE(service.CreateWindowsVPNTunnel(c.config, "abc")) << c.name;
        // Neither a file nor a command may follow a failure at these steps, and no id is held.
        EXPECT_TRUE(fake.written.empty()) << c.name;
        EXPECT_TRUE(fake.commands.empty()) << c.name;
        EXPECT_TRUE(fake.logged(c.line)) << c.name;
        EXPECT_TRUE(fake.logged("WindowsVpnPlugin::CreateWindowsVPNTunnel - Failed to create WireGuard tunnel")) << c.name;
        EXPECT_TRUE(service.tunnels().empty());
    }
}

TEST(TunnelLifecycle, TempUnsetUsesTheWgFolderOfCTemp)
{
    FakePlatform fake;
    FakeTool tool(fake);
    fake.env.erase("TEMP");
    // With TEMP unset, the fallback C:\Temp must already exist; wg is then created under it.
    fake.folders.insert("C:\\Temp");
    TunnelService service(fake.platform());
    ASSERT_TRUE(service.CreateWindowsVPNTunnel(kConfig, "abc"));
    EXPECT_TRUE(fake.written.contains("C:\\Temp\\wg\\zelvo_abc.conf"));
}

TEST(TunnelLifecycle, AFailedInstallAsAdministratorAsksNothingAndKeepsTheFile)
{
    // Exit code 1, and a tool still running at the end of its 10 s (read as 259).
    for (const std::uint32_t exit : {1u, kStillActive}) {
        FakePlatform fake;
        FakeTool tool(fake);
        tool.installExit = exit;
        TunnelService service(fake.platform());
        // The fake is an administrator by default, so a failed install is not retried with
        // elevation: no box or runas event, no start, no held id, and the config file stays.
        EXPECT_FALSE(service.CreateWindowsVPNTunnel(kConfig, "abc"));
        EXPECT_TRUE(fake.logged("WindowsVpnPlugin::TryInstallTunnel - wireguard.exe failed with exit code: " +
                                std::to_string(exit)));
        EXPECT_TRUE(fake.logged("WindowsVpnPlugin::InstallWireGuardTunnel - Already running as admin but installation failed"));
        for (const std::string &event : fake.events)
            EXPECT_FALSE(event.starts_with("box") || event.starts_with("runas")) << event;
        EXPECT_TRUE(fake.written.contains(kFile));
        EXPECT_TRUE(service.tunnels().empty());
        EXPECT_EQ(fake.starts, 0);
    }
}

TEST(TunnelLifecycle, DeclinedElevationShowsBothBoxesAroundThePromptAndFails)
{
    FakePlatform fake;
    FakeTool tool(fake);
    tool.installExit = 1;
    fake.admin = false;
    // The prompt is declined; the plugin logs the error as 1223 and reads it as a cancel.
    fake.elevatedResult = {false, kErrorCancelled};
    TunnelService service(fake.platform());
    EXPECT_FALSE(service.CreateWindowsVPNTunnel(kConfig, "abc"));

    std::vector<std::string> elevation;
    for (const std::string &event : fake.events) {
        if (event.starts_with("box") || event.starts_with("runas"))
            elevation.push_back(event);
    }
    // The information box comes before the prompt and the warning box after the cancel. The runas
    // event carries the unquoted tool path, the install arguments with the quoted file, and the
    // 30000 ms timeout.
    EXPECT_EQ(elevation, (std::vector<std::string>{
                             "box information Instalação do Driver WireGuard|Zelvomesh precisa instalar o driver de rede "
                             "do WireGuard.\n\nIsso requer privilégios de administrador apenas uma vez para:\n• Instalar o "
                             "driver de rede necessário\n• Configurar o serviço VPN\n\nApós esta instalação inicial, o app "
                             "funcionará normalmente sem pedir admin novamente.",
                             "runas C:\\Apps\\Zelvomesh\\bin\\wireguard.exe /installtunnelservice \"" + kFile + "\" 30000",
                             "box warning Instalação Cancelada|A instalação foi cancelada pelo usuário.\n\nPara usar a VPN, "
                             "será necessário aceitar a elevação quando solicitado.",
                         }));
    for (const char *line : {
             "WindowsVpnPlugin::CreateWireGuardTunnel - Driver not installed, elevation will be requested",
             "WindowsVpnPlugin::InstallWireGuardTunnel - Installation failed, trying with elevation",
             "WindowsVpnPlugin::RunElevatedCommand - ShellExecuteEx failed: text of 1223\r\n",
             "WindowsVpnPlugin::RunElevatedCommand - User cancelled elevation",
             "WindowsVpnPlugin::InstallWireGuardTunnel - Elevated installation also failed",
         })
        EXPECT_TRUE(fake.logged(line)) << line;
    EXPECT_EQ(fake.starts, 0);
}

TEST(TunnelLifecycle, AnElevatedInstallGoesOnToRulesAndStart)
{
    FakePlatform fake;
    FakeTool tool(fake);
    tool.installExit = 1;
    fake.admin = false;
    fake.elevatedResult = {true, 0};
    fake.services[kService] = {ServiceState::Running, {}, 0};
    // The old service is removed first; the elevated tool then makes a new one, which starts.
    fake.onRun = [&fake, run = fake.onRun](const std::string &line) {
        const ChildRun result = run(line);
        if (line.find("/uninstalltunnelservice") != std::string::npos)
            fake.services[kService] = {ServiceState::Running, {ServiceState::StartPending}, 0};
        return result;
    };
    TunnelService service(fake.platform());
    EXPECT_TRUE(service.CreateWindowsVPNTunnel(kConfig, "abc"));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::RunElevatedCommand - Elevated command completed"));
    EXPECT_FALSE(fake.logged("WindowsVpnPlugin::RunElevatedCommand - User cancelled elevation"));
    // One start call, made only after the elevated install reports completion.
    EXPECT_EQ(fake.starts, 1);
}

TEST(TunnelLifecycle, AToolThatCannotStartFailsWithTheSystemText)
{
    FakePlatform fake;
    // The tool never starts (system error 5), so the install fails before any exit code exists.
    fake.onRun = [](const std::string &) { return ChildRun{false, 5, 0}; };
    TunnelService service(fake.platform());
    EXPECT_FALSE(service.CreateWindowsVPNTunnel(kConfig, "abc"));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::TryInstallTunnel - CreateProcess failed: text of 5\r\n"));
}

TEST(TunnelLifecycle, StopRemovesServiceRulesIdAndFile)
{
    FakePlatform fake;
    FakeTool tool(fake);
    TunnelService service(fake.platform());
    ASSERT_TRUE(service.CreateWindowsVPNTunnel(kConfig, "abc"));
    // Only the stop's own commands are counted.
    fake.commands.clear();

    EXPECT_TRUE(service.RemoveWindowsVPNTunnel("abc"));
    // A stop runs ten commands: the uninstall first, then nine more, the first of which deletes
    // the "In" rule named after the id.
    ASSERT_EQ(fake.commands.size(), 10u);
    EXPECT_EQ(fake.commands[0].first, kTool + " /uninstalltunnelservice zelvo_abc");
    EXPECT_EQ(fake.commands[1].first,
              "\"C:\\Windows\\system32\\netsh.exe\" advfirewall firewall delete rule name=\"Zelvomesh VPN - abc In\"");
    EXPECT_FALSE(fake.services.contains(kService));
    EXPECT_FALSE(fake.written.contains(kFile));
    EXPECT_TRUE(service.tunnels().empty());
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::RemoveWindowsVPNTunnel - Config file cleaned up: " + kFile));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::RemoveWindowsVPNTunnel - WireGuard tunnel removed successfully for: abc"));
}

TEST(TunnelLifecycle, StopWithoutAServiceRunsNothingAndStillDeletesTheFile)
{
    FakePlatform fake;
    FakeTool tool(fake);
    // Only a leftover folder and file are seeded, with no service and no held id. The stop runs no
    // command yet deletes the file and answers true.
    fake.folders.insert("C:\\Users\\u\\AppData\\Local\\Temp\\wg");
    fake.written[kFile] = "left over";
    TunnelService service(fake.platform());
    EXPECT_TRUE(service.RemoveWindowsVPNTunnel("abc"));
    EXPECT_TRUE(fake.commands.empty());
    EXPECT_FALSE(fake.written.contains(kFile));

    // Never started and no file: still true, no clean-up line.
    FakePlatform bare;
    TunnelService fresh(bare.platform());
    EXPECT_TRUE(fresh.RemoveWindowsVPNTunnel("abc"));
    EXPECT_FALSE(bare.logged("WindowsVpnPlugin::RemoveWindowsVPNTunnel - Config file cleaned up: " + kFile));
}

TEST(TunnelLifecycle, StopWithoutTheToolForgetsTheTunnelAndAnswersTrue)
{
    FakePlatform fake;
    FakeTool tool(fake);
    TunnelService service(fake.platform());
    ASSERT_TRUE(service.CreateWindowsVPNTunnel(kConfig, "abc"));
    // With the tool gone after the start, the uninstall cannot run and the service stays. The stop
    // still answers true, forgets the id, deletes the file and logs the failure.
    fake.existing.erase(FakePlatform::toolPath());
    fake.commands.clear();

    EXPECT_TRUE(service.RemoveWindowsVPNTunnel("abc"));
    EXPECT_TRUE(fake.commands.empty());
    EXPECT_TRUE(fake.services.contains(kService));
    EXPECT_TRUE(service.tunnels().empty());
    EXPECT_FALSE(fake.written.contains(kFile));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::UninstallWireGuardTunnel - wireguard.exe not found"));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::RemoveWindowsVPNTunnel - Failed to uninstall WireGuard tunnel"));
}

TEST(TunnelLifecycle, TheToolIsLookedForInFourPlacesInOrder)
{
    struct Case {
        std::vector<std::string> present;
        const char *found;
        const char *use;
    };
    // Together with the default bundled bin folder, the cases show the search order: bin beside
    // the program, then the assets bin, then Program Files, then Program Files (x86). Each case
    // lists the file that should win first.
    const Case cases[] = {
        {{"C:\\Program Files (x86)\\WireGuard\\wireguard.exe"},
         "Found system-installed at: C:\\Program Files (x86)\\WireGuard\\wireguard.exe", "Using system-installed"},
        {{"C:\\Program Files\\WireGuard\\wireguard.exe", "C:\\Program Files (x86)\\WireGuard\\wireguard.exe"},
         "Found system-installed at: C:\\Program Files\\WireGuard\\wireguard.exe", "Using system-installed"},
        {{"C:\\Apps\\Zelvomesh\\data\\app_assets\\assets\\bin\\wireguard.exe", "C:\\Program Files\\WireGuard\\wireguard.exe"},
         "Found in assets at: C:\\Apps\\Zelvomesh\\data\\app_assets\\assets\\bin\\wireguard.exe", "Using bundled"},
    };
    for (const Case &c : cases) {
        FakePlatform fake;
        fake.existing = {c.present.begin(), c.present.end()};
        // Every install exits with 1, so the run stops after the install command, and commands[0]
        // shows which quoted path was used.
        fake.onRun = [](const std::string &) { return ChildRun{true, 0, 1}; };
        TunnelService service(fake.platform());
        EXPECT_FALSE(service.CreateWindowsVPNTunnel(kConfig, "abc"));
        EXPECT_TRUE(fake.logged(std::string("WindowsVpnPlugin::FindWireGuardExecutable - ") + c.found)) << c.found;
        EXPECT_TRUE(fake.logged(std::string("WindowsVpnPlugin::CreateWireGuardTunnel - ") + c.use + " WireGuard executable"));
        EXPECT_TRUE(fake.commands.at(0).first.starts_with("\"" + c.present[0] + "\" /installtunnelservice "));
    }

    // A program path without a separator is kept whole.
    FakePlatform fake;
    // With no backslash in the program value, the whole string is taken as its folder and
    // \bin\wireguard.exe is appended to it.
    fake.program = "zelvomesh.exe";
    fake.existing = {"zelvomesh.exe\\bin\\wireguard.exe"};
    TunnelService service(fake.platform());
    EXPECT_EQ(service.FindWireGuardExecutable(), "zelvomesh.exe\\bin\\wireguard.exe");
    fake.existing.clear();
    // Without any candidate file, the search returns an empty string and logs that nothing was
    // found.
    EXPECT_EQ(service.FindWireGuardExecutable(), "");
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::FindWireGuardExecutable - WireGuard executable not found in bundle or system"));
}

TEST(TunnelLifecycle, AnExceptionInsideAStepIsLoggedAndAnsweredFalse)
{
    FakePlatform fake;
    FakeTool tool(fake);
    // The fake's write throws with the text "disk on fire"; the step logs it after "error:", and
    // the outer call answers false with its usual failure line.
    fake.throwOnWrite = true;
    TunnelService service(fake.platform());
    EXPECT_FALSE(service.CreateWindowsVPNTunnel(kConfig, "abc"));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::CreateWireGuardTunnel - error: disk on fire"));
    EXPECT_TRUE(fake.logged("WindowsVpnPlugin::CreateWindowsVPNTunnel - Failed to create WireGuard tunnel"));
}

} // namespace
