// The link registration in the user's registry, and the hand-over of a second start's link
// through the running instance's named pipe, under Wine.
#include "engine/deep_link_endpoint.h"
#include "host/link_handoff.h"
#include "host/win32/link_registration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

std::wstring readText(const std::wstring &key, const wchar_t *name)
{
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer;
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return buffer;
}

void removeRegistration()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, zelvomesh::kLinkSchemeKey);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, zelvomesh::kJoinPassProgIdKey);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Zelvomesh");
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, zelvomesh::kRegisteredApplicationsKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        ::RegDeleteValueW(key, L"zelvomesh");
        ::RegCloseKey(key);
    }
}

// A pipe server that takes one writer and keeps all it writes.
std::thread readEverything(HANDLE server, std::string &received)
{
    return std::thread([server, &received] {
        // The writer may have come, written and gone before the server asks: its bytes wait.
        if (!::ConnectNamedPipe(server, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED
            && ::GetLastError() != ERROR_NO_DATA)
            return;
        char buffer[8192];
        DWORD read = 0;
        while (::ReadFile(server, buffer, sizeof buffer, &read, nullptr) && read > 0)
            received.append(buffer, read);
    });
}

} // namespace

TEST(LinkRegistration, TheSchemeOpensTheProgramWithTheLinkAndHttpsIsOnlyOffered)
{
    removeRegistration();
    const std::wstring program = L"C:\\Program Files\\Zelvomesh\\zelvomesh.exe";
    ASSERT_TRUE(zelvomesh::RegisterLinkHandlers(program));
    const std::wstring scheme = zelvomesh::kLinkSchemeKey;
    EXPECT_EQ(readText(scheme, nullptr), L"URL:zelvomesh");
    EXPECT_EQ(readText(scheme, L"URL Protocol"), L"");
    EXPECT_EQ(readText(scheme + L"\\shell\\open\\command", nullptr),
              L"\"C:\\Program Files\\Zelvomesh\\zelvomesh.exe\" \"%1\"");
    EXPECT_EQ(readText(std::wstring(zelvomesh::kJoinPassProgIdKey) + L"\\shell\\open\\command", nullptr),
              L"\"C:\\Program Files\\Zelvomesh\\zelvomesh.exe\" \"%1\"");
    EXPECT_EQ(readText(std::wstring(zelvomesh::kCapabilitiesKey) + L"\\URLAssociations", L"https"),
              L"Zelvomesh.JoinPassLink");
    EXPECT_EQ(readText(zelvomesh::kRegisteredApplicationsKey, L"zelvomesh"), zelvomesh::kCapabilitiesKey);
    // The user's own choice for https links stays untouched.
    EXPECT_EQ(readText(L"Software\\Classes\\https\\shell\\open\\command", nullptr), L"<missing>");

    // A second start rewrites the entries for the program's new place.
    ASSERT_TRUE(zelvomesh::RegisterLinkHandlers(L"D:\\zelvomesh.exe"));
    EXPECT_EQ(readText(scheme + L"\\shell\\open\\command", nullptr), L"\"D:\\zelvomesh.exe\" \"%1\"");
    // A path that would break the quoting is refused.
    EXPECT_FALSE(zelvomesh::RegisterLinkHandlers(L"C:\\a\" \"b.exe"));
    EXPECT_FALSE(zelvomesh::RegisterLinkHandlers(L""));
    removeRegistration();
}

TEST(LinkHandoff, ASecondStartsLinkArrivesThroughThePipeOfTheRunningInstance)
{
    const std::string endpoint = engine::deepLinkEndpoint();
    const std::wstring pipe(endpoint.begin(), endpoint.end());
    const std::string link = "zelvomesh://add/ABCDEFGHJKLM";
    // Nobody listens yet.
    EXPECT_FALSE(zelvomesh::HandDeepLinkToRunningInstance(link));

    HANDLE server = ::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 8192, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::string received;
    std::thread reader = readEverything(server, received);
    EXPECT_TRUE(zelvomesh::HandDeepLinkToRunningInstance(link));
    reader.join();
    ::CloseHandle(server);
    EXPECT_EQ(received, link + "\n");

    EXPECT_FALSE(zelvomesh::HandDeepLinkToRunningInstance(std::string(engine::kMaxDeepLinkBytes + 1, 'a')));
}

// The pipe's name is every account's: it names this logon session, its server must be a process of
// this user there before the link is written, and a server that never reads cannot hold the start.
TEST(LinkHandoff, ThePipeNamesTheSessionAndOnlyOurOwnServerThatReadsGetsTheLink)
{
    DWORD session = 0;
    ASSERT_TRUE(::ProcessIdToSessionId(::GetCurrentProcessId(), &session));
    const std::string endpoint = engine::deepLinkEndpoint();
    EXPECT_NE(endpoint.find("ZelvomeshDeepLinks-" + std::to_string(session) + "-"), std::string::npos) << endpoint;
    EXPECT_TRUE(zelvomesh::IsProcessOfThisUserAndSession(::GetCurrentProcessId()));
    EXPECT_FALSE(zelvomesh::IsProcessOfThisUserAndSession(0xFFFFFFF0));

    const std::wstring pipe(endpoint.begin(), endpoint.end());
    const std::string link = "zelvomesh://add/" + std::string(4000, 'A');
    // A server that takes the connection and never reads, with no room to hold the link.
    HANDLE server = ::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 1, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::thread acceptor([&] { ::ConnectNamedPipe(server, nullptr); });
    // On a thread of its own that may be left behind: a hand-over that hangs must fail the test,
    // not hold it.
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> handing = result->get_future();
    std::thread([result, link] { result->set_value(zelvomesh::HandDeepLinkToRunningInstance(link)); }).detach();
    ASSERT_EQ(handing.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the second start hangs";
    EXPECT_FALSE(handing.get());
    acceptor.join();
    ::DisconnectNamedPipe(server);
    ::CloseHandle(server);

    // A server the check does not take as ours gets nothing.
    server = ::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 8192, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::string received;
    std::thread reader = readEverything(server, received);
    EXPECT_FALSE(zelvomesh::HandDeepLinkToRunningInstance("zelvomesh://add/ABCDEFGHJKLM", [](HANDLE) { return false; }));
    reader.join();
    ::CloseHandle(server);
    EXPECT_EQ(received, "");
}

TEST(LinkHandoff, OnlyTheAppSchemeAndHttpsCountAsLinksOfAStart)
{
    EXPECT_EQ(zelvomesh::FindDeepLink({"--flag", "ZELVOMESH://user/add/x", "https://a"}), "ZELVOMESH://user/add/x");
    EXPECT_EQ(zelvomesh::FindDeepLink({"https://zelvo.example/bp/CODE"}), "https://zelvo.example/bp/CODE");
    EXPECT_EQ(zelvomesh::FindDeepLink({"http://a", "file:///c", "zelvo://x"}), std::nullopt);
    EXPECT_EQ(zelvomesh::FindDeepLink({}), std::nullopt);
}
