// GoogleTest main for tests of what the window system itself shows: a private Xvfb server for
// the run (ended with the process), and one QGuiApplication on it. Without Xvfb the tests skip.
#include "support/test_environment.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t g_server = -1;

// Starts Xvfb on a free display number, which it tells through a pipe once it accepts clients.
bool startXvfb()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    g_server = ::fork();
    if (g_server == 0) {
        ::close(fds[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24",
                 static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (g_server < 0) {
        ::close(fds[0]);
        return false;
    }
    std::string display;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        display += c;
    ::close(fds[0]);
    if (display.empty())
        return false;
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zelvo::test::setUpTestEnvironment();
    // Listing the tests (as the build's test discovery does) needs no server.
    const bool x11 = !GTEST_FLAG_GET(list_tests) && startXvfb();
    if (!x11 && !GTEST_FLAG_GET(list_tests))
        std::fprintf(stderr, "no Xvfb: the X11 tests skip\n");
    qputenv("QT_QPA_PLATFORM", x11 ? "xcb" : "offscreen");
    int result;
    {
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (g_server > 0) {
        ::kill(g_server, SIGTERM);
        ::waitpid(g_server, nullptr, 0);
    }
    return result;
}
