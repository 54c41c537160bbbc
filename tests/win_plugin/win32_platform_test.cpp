// The win32 platform's child processes, system texts and administrator test under Wine.
#include "platform/platform.h"
#include "owner_only_security.h"
#include "plugin/tunnel_service.h"
#include "wine_support.h"

#include <gtest/gtest.h>
#include <sddl.h>

namespace {

using namespace zelvo::platform;
using namespace zelvo::wintest;

// The quotes keep a program path holding spaces as one argument.
std::string child() { return "\"" + programFolder() + "\\win_child.exe\""; }

TEST(Win32Platform, HiddenChildrenAnswerTheirExitCodeOrStillActiveAndGoOn)
{
    Processes &processes = systemPlatform().processes;
    // Sleep 0 ms and exit with 7; the 10 s wait lets it finish, so the real exit code comes back.
    ChildRun run = processes.runHidden(child() + " 0 7", 10000);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 7u);

    const std::string folder = freshFolder("child");
    const std::string marker = folder + "\\done";
    // The child sleeps 600 ms but is waited on for only 50 ms, so runHidden returns kStillActive
    // and the marker is not yet written.
    run = processes.runHidden(child() + " 600 0 \"" + marker + "\"", 50);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, kStillActive);
    EXPECT_FALSE(exists(marker));
    // Not ended by the time-out: it finishes on its own.
    for (int i = 0; i < 300 && !exists(marker); ++i)
        Sleep(20);
    // The loop allows up to 300 × 20 ms = 6 s for the marker to appear.
    EXPECT_TRUE(exists(marker));
    removeFolder(folder);

    run = processes.runHidden("\"" + programFolder() + "\\missing.exe\" /x", 1000);
    EXPECT_FALSE(run.started);
    // A program that cannot be started reports the creation error, here ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(run.error, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

TEST(Win32Platform, SystemErrorTextIsTheWholeText)
{
    zelvomesh::TunnelService service(systemPlatform());
    // The text must come back whole, trailing line end included, not trimmed.
    const std::string text = service.GetSystemErrorMessage(ERROR_FILE_NOT_FOUND);
    EXPECT_GT(text.size(), 5u) << text;
    EXPECT_TRUE(text.ends_with("\r\n") || text.ends_with("\n")) << text;
    // A code with no system text gives an empty string.
    EXPECT_EQ(service.GetSystemErrorMessage(0xDEADu), "");
}

TEST(Win32Platform, WineRunsUsAsAdministrator) { EXPECT_TRUE(zelvomesh::TunnelService(systemPlatform()).IsRunningAsAdmin()); }

TEST(Win32Platform, APlantedNetshBesideTheProgramOrInTheWorkingFolderIsNeverRun)
{
    // A copy of win_child named netsh.exe leaves a "netsh.exe.ran" marker beside itself if it is
    // ever run.
    const std::string planted = programFolder() + "\\netsh.exe";
    ASSERT_TRUE(CopyFileA((programFolder() + "\\win_child.exe").c_str(), planted.c_str(), FALSE));
    DeleteFileA((planted + ".ran").c_str());
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    // The program folder also becomes the working folder, so both search places hold the planted
    // copy.
    SetCurrentDirectoryA(programFolder().c_str());

    // The first command runs for real, the others are only recorded.
    NetshRecorder netsh(1);
    zelvomesh::TunnelService service(netsh.platform());
    // RemoveFirewallRules issues 9 netsh commands: the first really runs and the other 8 are
    // recorded.
    EXPECT_TRUE(service.RemoveFirewallRules("abc"));
    EXPECT_EQ(netsh.recorded.size(), 8u);
    // No marker means the real run used the system folder's netsh rather than one found beside the
    // program or in the working folder.
    EXPECT_FALSE(exists(planted + ".ran"));
    EXPECT_TRUE(exists(systemPlatform().environment.systemFolder() + "\\netsh.exe"));

    // The working folder is restored before the plant is deleted, so later tests start from their
    // own folder.
    SetCurrentDirectoryA(cwd);
    DeleteFileA(planted.c_str());
    DeleteFileA((planted + ".ran").c_str());
}

TEST(Win32Platform, TextModeWritesAndAppendsStoreCarriageReturnLineFeed)
{
    const std::string folder = freshFolder("text");
    Files &files = systemPlatform().files;
    EXPECT_EQ(files.createFolder(folder + "\\wg", Access::OwnerOnly), FolderResult::Created);
    EXPECT_EQ(files.createFolder(folder + "\\wg", Access::OwnerOnly), FolderResult::AlreadyExists);
    // A missing parent folder makes the create fail; intermediate folders are not made.
    EXPECT_EQ(files.createFolder(folder + "\\none\\wg", Access::OwnerOnly), FolderResult::Failed);
    // Text mode turns LF into CR LF, so "A\nB" is stored as "A\r\nB".
    ASSERT_TRUE(files.writeText(folder + "\\wg\\a.conf", "A\nB", Access::OwnerOnly));
    EXPECT_EQ(readBytes(folder + "\\wg\\a.conf"), "A\r\nB");
    // A second write replaces the file, so only "C" remains.
    ASSERT_TRUE(files.writeText(folder + "\\wg\\a.conf", "C", Access::OwnerOnly));
    EXPECT_EQ(readBytes(folder + "\\wg\\a.conf"), "C");
    ASSERT_TRUE(files.appendText(folder + "\\log", "one\n"));
    ASSERT_TRUE(files.appendText(folder + "\\log", "two\n"));
    EXPECT_EQ(readBytes(folder + "\\log"), "one\r\ntwo\r\n");
    EXPECT_TRUE(files.remove(folder + "\\wg\\a.conf"));
    // Removing a file that is already gone reports false.
    EXPECT_FALSE(files.remove(folder + "\\wg\\a.conf"));
    removeFolder(folder);
}

TEST(Win32Platform, PrivateFilesGetAProtectedListForTheUserAndTheAdministratorsOnly)
{
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    BYTE buffer[256];
    DWORD size = 0;
    // The 256-byte buffer receives the TOKEN_USER record together with the SID it points to.
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    CloseHandle(token);
    LPSTR user = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid, &user));

    // The folder form and the file form of the descriptor are both checked.
    for (const bool folder : {true, false}) {
        zelvo::platform::win32::OwnerOnlySecurity security(folder);
        ASSERT_TRUE(security.valid());
        LPSTR text = nullptr;
        ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(
            security.attributes()->lpSecurityDescriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
        const std::string inherit = folder ? "OICI" : "";
        // Expected list: protected (P), full access (FA) for the current user and for built-in
        // administrators (BA); folders add object and container inheritance (OICI) so new children
        // get the same entries.
        EXPECT_EQ(std::string(text), "D:P(A;" + inherit + ";FA;;;" + user + ")(A;" + inherit + ";FA;;;BA)");
        LocalFree(text);
    }
    LocalFree(user);
}

// Wine keeps no access lists on this file system, so only the refusals can be seen here.
TEST(Win32Platform, AnExistingFolderIsProtectedAgainAndAFileInItsPlaceRefused)
{
    const std::string folder = freshFolder("acl");
    Files &files = systemPlatform().files;
    ASSERT_EQ(files.createFolder(folder + "\\wg", Access::Shared), FolderResult::Created);
    // An existing folder counts as AlreadyExists even when it was made shared.
    EXPECT_EQ(files.createFolder(folder + "\\wg", Access::OwnerOnly), FolderResult::AlreadyExists);
    ASSERT_TRUE(files.writeText(folder + "\\file", "x", Access::Shared));
    // Owner-only creation over a plain file fails, while the shared form below still answers
    // AlreadyExists.
    EXPECT_EQ(files.createFolder(folder + "\\file", Access::OwnerOnly), FolderResult::Failed);
    EXPECT_EQ(files.createFolder(folder + "\\file", Access::Shared), FolderResult::AlreadyExists)
        << "shared folders keep the old answer";
    files.remove(folder + "\\file");
    removeFolder(folder);
}

} // namespace
