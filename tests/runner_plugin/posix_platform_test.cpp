// The plugin on this machine's stand-in platform, with the stand-in WireGuard tool and a
// temporary service table.
#include "platform/posix/command_line.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/service_table.h"
#include "plugin/tunnel_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace zelvo::platform;
using zelvomesh::TunnelService;

// Reads the file byte for byte; a missing file gives an empty string because the stream simply
// fails.
std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// lstat reports a symlink's own mode rather than its target's; any failure answers 0, which
// matches no expected mode.
unsigned modeOf(const fs::path &path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

class PosixPlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own root, named by process id and test name, wiped first in case an
        // earlier run left it, so reruns and parallel processes share no files.
        root = fs::temp_directory_path() / ("zelvo-runner-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "temp");
        fs::create_directories(root / "appdata");
        // The stand-in tool is a child process: it finds the table through the environment.
        ::setenv("ZELVOMESH_RUNNER_STATE", (root / "state").c_str(), 1);
        ::setenv("TEMP", (root / "temp").c_str(), 1);
        ::setenv("APPDATA", (root / "appdata").c_str(), 1);
        // ZELVO_BUILD_DIR is a string literal joined at compile time, giving the program path
        // inside the build tree.
        platform = std::make_unique<posix::PosixPlatform>(posix::PosixOptions{ZELVO_BUILD_DIR "/zelvomesh", {}});
    }
    // The variables are unset so later tests in the same process do not inherit this root.
    void TearDown() override
    {
        ::unsetenv("ZELVOMESH_RUNNER_STATE");
        ::unsetenv("TEMP");
        ::unsetenv("APPDATA");
        fs::remove_all(root);
    }

    fs::path root;
    std::unique_ptr<posix::PosixPlatform> platform;
};

TEST_F(PosixPlatformTest, ATunnelStartsIsCheckedAndStopsThroughTheStandInTool)
{
    TunnelService service(platform->platform());
    const std::string config = "[Interface]\nPrivateKey = k\nAddress = 10.8.0.2/32\n";
    // Reads the service table that the tool writes under state/services, so the test can check
    // records directly.
    const posix::ServiceTable table(root / "state" / "services");

    ASSERT_TRUE(service.CreateWindowsVPNTunnel(config, "abc"));
    // In the user's own state folder, not in a temporary folder that other users share.
    const fs::path file = root / "state" / "wg" / "zelvo_abc.conf";
    EXPECT_EQ(readAll(file), config);
    // The configuration holds a private key, so the file must be 0600 and its folder 0700.
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(root / "state" / "wg"), 0700u);
    EXPECT_FALSE(fs::exists(root / "temp" / "wg"));
    // The service name is a fixed prefix followed by 'zelvo_' and the id, the same stem as the
    // file name.
    const auto record = table.find("WireGuardTunnel$zelvo_abc");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->state, ServiceState::Running);
    EXPECT_EQ(record->config, file.string());
    EXPECT_TRUE(service.CheckWindowsVPNConnection());

    // Again for the same id: nothing is touched.
    fs::remove(file);
    // A second create for the same id returns true without rewriting the file, which the deleted
    // file staying absent proves; it is then restored for removal to delete.
    EXPECT_TRUE(service.CreateWindowsVPNTunnel(config, "abc"));
    EXPECT_FALSE(fs::exists(file));
    std::ofstream(file) << config;

    // Removal uninstalls the service and deletes the file, after which the connection check
    // reports false.
    EXPECT_TRUE(service.RemoveWindowsVPNTunnel("abc"));
    EXPECT_FALSE(table.find("WireGuardTunnel$zelvo_abc"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(service.CheckWindowsVPNConnection());

    // Refused ids leave no trace.
    for (const char *id : {"a\\b", "a:b", "a b", ""})
        EXPECT_FALSE(service.CreateWindowsVPNTunnel(config, id)) << id;
    // Refused ids must fail before any file or service exists, so both the folder and the table
    // stay empty.
    EXPECT_TRUE(fs::is_empty(root / "state" / "wg"));
    EXPECT_TRUE(table.list().empty());

    // The log lands in the application folder under APPDATA, with each line after its bracketed
    // stamp.
    const std::string log = readAll(root / "appdata" / "Zelvomesh" / "windows_vpn_debug.log");
    EXPECT_NE(log.find("] WindowsVpnPlugin::StartWireGuardService - Service started successfully\n"), std::string::npos);
    // No netsh in the stand-in's system folder: the rules are skipped without lines.
    EXPECT_EQ(log.find("rule added"), std::string::npos);
    // The summary line is written even though every rule was skipped.
    EXPECT_NE(log.find("WindowsVpnPlugin::AddFirewallRules - All firewall rules added for: abc"), std::string::npos);
}

TEST_F(PosixPlatformTest, AnInstallThatFailsLeavesTheFileAndNoService)
{
    TunnelService service(platform->platform());
    // A table folder that cannot be created makes the stand-in tool fail.
    fs::create_directories(root / "state");
    // A plain file where the table folder belongs makes the install fail; the configuration
    // written before it stays, and tunnels() lists nothing.
    std::ofstream(root / "state" / "services") << "not a folder";
    EXPECT_FALSE(service.CreateWindowsVPNTunnel("[Interface]\n", "abc"));
    EXPECT_TRUE(fs::exists(root / "state" / "wg" / "zelvo_abc.conf"));
    EXPECT_TRUE(service.tunnels().empty());
}

TEST_F(PosixPlatformTest, HiddenChildrenAnswerTheirExitCodeOrStillActive)
{
    Processes &processes = platform->platform().processes;
    // The line is split and run without a shell of its own, so /bin/sh's exit 7 comes back as
    // exitCode 7.
    ChildRun run = processes.runHidden("/bin/sh -c \"exit 7\"", 5000);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 7u);

    const auto before = std::chrono::steady_clock::now();
    // Well inside the child's own run, with room for a loaded machine.
    run = processes.runHidden("/bin/sh -c \"exec sleep 3 </dev/null >/dev/null 2>&1\"", 50);
    EXPECT_TRUE(run.started);
    // A 50 ms wait on a child that lives 3 s returns kStillActive instead of blocking, and the
    // 1500 ms bound checks that the wait really ended early.
    EXPECT_EQ(run.exitCode, kStillActive);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));

    // A missing program fails to start with error 2, and that code still has system text.
    run = processes.runHidden("\"" + (root / "missing").string() + "\" /x", 1000);
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.error, 2u);
    EXPECT_FALSE(platform->platform().systemText.errorMessage(run.error).empty());
}

TEST_F(PosixPlatformTest, OwnerOnlyFilesAreNarrowedAndNeverFollowLinks)
{
    Files &files = platform->platform().files;
    const fs::path file = root / "temp" / "private";
    std::ofstream(file) << "old";
    // Starting at 0644 shows that OwnerOnly narrows an existing file too, not only new ones.
    fs::permissions(file, fs::perms(0644));
    ASSERT_TRUE(files.writeText(file, "new", Access::OwnerOnly));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(readAll(file), "new");

    const fs::path link = root / "temp" / "link";
    // The link points at a file that does not exist; the write through it must fail and must not
    // create the target.
    fs::create_symlink(root / "appdata" / "target", link);
    EXPECT_FALSE(files.writeText(link, "secret", Access::OwnerOnly));
    EXPECT_FALSE(fs::exists(root / "appdata" / "target"));

    EXPECT_EQ(files.createFolder((root / "temp" / "wg").string(), Access::OwnerOnly), FolderResult::Created);
    EXPECT_EQ(files.createFolder((root / "temp" / "wg").string(), Access::OwnerOnly), FolderResult::AlreadyExists);
    // A missing parent is created along the way and also gets 0700.
    EXPECT_EQ(files.createFolder((root / "none" / "wg").string(), Access::OwnerOnly), FolderResult::Created);
    EXPECT_EQ(modeOf(root / "none"), 0700u);
    // A path that is a file yields Failed, not AlreadyExists.
    EXPECT_EQ(files.createFolder((root / "temp" / "private").string(), Access::OwnerOnly), FolderResult::Failed);
}

// A tunnel folder that was there before the runner (another user's, open to all, a link) is never
// written into: the configurations hold private keys.
TEST_F(PosixPlatformTest, AnOwnerOnlyFolderThatWasThereIsTheUsersOwnOrRefused)
{
    Files &files = platform->platform().files;
    const fs::path open = root / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms(0777));
    // An existing folder open to all counts as AlreadyExists but is narrowed to 0700.
    EXPECT_EQ(files.createFolder(open.string(), Access::OwnerOnly), FolderResult::AlreadyExists);
    EXPECT_EQ(modeOf(open), 0700u);

    const fs::path link = root / "linked";
    fs::create_directory_symlink(open, link);
    // A symlink to a folder is refused even though its target would be accepted.
    EXPECT_EQ(files.createFolder(link.string(), Access::OwnerOnly), FolderResult::Failed);

    const fs::path others = root / "others";
    fs::create_directories(others);
    // Only root can give a folder to another user, here uid 65534; without root, or if chown
    // fails, the branch is skipped.
    const uid_t otherUser = ::geteuid() == 0 ? 65534 : ::geteuid();
    if (::geteuid() == 0 && ::chown(others.c_str(), otherUser, otherUser) == 0) {
        EXPECT_EQ(files.createFolder(others.string(), Access::OwnerOnly), FolderResult::Failed);
        // The runner's start refuses it too.
        fs::remove_all(root / "state");
        fs::create_directories(root / "state" / "wg");
        ASSERT_EQ(::chown((root / "state" / "wg").c_str(), otherUser, otherUser), 0);
        TunnelService service(platform->platform());
        EXPECT_FALSE(service.CreateWindowsVPNTunnel("[Interface]\n", "abc"));
        EXPECT_FALSE(fs::exists(root / "state" / "wg" / "zelvo_abc.conf"));
    }
}

TEST(PosixCommandLine, SplitsLikeWindowsPrograms)
{
    struct Case {
        const char *line;
        std::vector<std::string> args;
    };
    // Quotes group blanks into one argument. Two backslashes before a quote give one backslash,
    // and the quote toggles quoting. A backslash before a quote makes it literal, and backslashes
    // elsewhere stay as they are. A doubled quote inside quotes gives one quote, and blanks and
    // tabs between arguments are dropped.
    const Case cases[] = {
        {"\"C:\\Program Files\\wg.exe\" /installtunnelservice \"C:\\a b\\zelvo_x.conf\"",
         {"C:\\Program Files\\wg.exe", "/installtunnelservice", "C:\\a b\\zelvo_x.conf"}},
        {"\"/opt/x/wireguard.exe\" /uninstalltunnelservice zelvo_abc", {"/opt/x/wireguard.exe", "/uninstalltunnelservice", "zelvo_abc"}},
        {"prog a\\\\\"b c\" d", {"prog", "a\\b c", "d"}},
        {"prog a\\\"b \\\\x", {"prog", "a\"b", "\\\\x"}},
        {"prog \"\" \"a\"\"b\"", {"prog", "", "a\"b"}},
        {"  prog\t a  ", {"prog", "a"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zelvo::platform::posix::splitCommandLine(c.line), c.args) << c.line;
}

} // namespace
