/*
 * Tests the ping helpers through Utils::PingRunner. A FakePingRunner serves recorded outputs by
 * host and logs every host it is asked for. A null runner means the real ping tool is used on
 * loopback. The ChinaCheck fixture points the outside and inside hosts at separate loopback
 * addresses, reloads settings, clears the cached verdict and installs its runner. Its teardown
 * undoes each step. Every test that installs a runner sets it back to nullptr before that runner
 * goes out of scope.
 */
#include "core/state/app_state.h"
#include "core/reachability/reachability.h"
#include "core/base/settings.h"
#include "support/run_task.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

using zelvo::test::runTask;

namespace {

// Answers by host from recorded outputs; a host it does not know gives the time-out output.
class FakePingRunner final : public Utils::PingRunner {
public:
    // Maps a host to a fixture file name. Any host not listed gets the time-out output.
    QMap<QString, QString> outputs;
    // Every host a ping was started for, in order. Tests compare it to prove which pings ran, or
    // that none did.
    QStringList hosts;

    // The host is taken as the last argument, matching pingArguments, which always puts the host
    // last. The program is ignored. An unreadable fixture gives nullopt, as a failed run would.
    QCoro::Task<std::optional<QByteArray>> run(QString program, QStringList arguments) override
    {
        hosts << arguments.last();
        QFile f(QStringLiteral(ZELVO_PING_FIXTURES "/")
                + outputs.value(arguments.last(), QStringLiteral("iputils-timeout.txt")));
        if (!f.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        co_return f.readAll();
    }
};

class ChinaCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before reloadSettings so the settings pick them up. Two different hosts let the fake
        // answer the outside and inside checks separately.
        qputenv("ZELVOMESH_CHINA_CHECK_OUTSIDE_HOST", "127.0.0.2");
        qputenv("ZELVOMESH_CHINA_CHECK_INSIDE_HOST", "127.0.0.3");
        zelvo::reloadSettings();
        // The verdict is cached for the process. Clearing it here and in teardown keeps one test's
        // verdict from sparing the next test its pings.
        Utils::setIsFromChinaCache(std::nullopt);
        Utils::setPingRunner(&runner);
    }
    void TearDown() override
    {
        // The runner is a fixture member, destroyed with the fixture, so it is uninstalled first.
        Utils::setPingRunner(nullptr);
        Utils::setIsFromChinaCache(std::nullopt);
        qputenv("ZELVOMESH_CHINA_CHECK_OUTSIDE_HOST", "127.0.0.1");
        qputenv("ZELVOMESH_CHINA_CHECK_INSIDE_HOST", "127.0.0.1");
        zelvo::reloadSettings();
    }
    FakePingRunner runner;
};

} // namespace

TEST(RealPing, LoopbackAnswers)
{
    // Null runner, so this runs the real tool against loopback.
    const auto result = runTask(Utils::callPing(QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->answered());
    EXPECT_EQ(result->ip, "127.0.0.1");
    EXPECT_GT(result->ttl, 0);
    // The test environment points the internet check at loopback.
    EXPECT_TRUE(runTask(Utils::pingApple()));
}

// Switch-like, whitespace, control-character and empty hosts must be refused before any run. The
// fake would answer "-c", and its empty host log proves nothing ran.
TEST(RealPing, HostsThatCouldBeReadAsSwitchesAreRefusedWithoutRunning)
{
    FakePingRunner runner;
    runner.outputs = {{"-c", "iputils-reply.txt"}};
    Utils::setPingRunner(&runner);
    // "/t" is a switch of the Windows ping as "-t" is of both.
    for (const char *host : {"-c", "--help", "/t", "/?", "127.0.0.1 -c 9", "127.0.0.1\n", "local\thost", "", "a\x7f"})
        EXPECT_FALSE(runTask(Utils::pingAnswered(QString::fromLatin1(host)))) << host;
    EXPECT_TRUE(runner.hosts.isEmpty());
    Utils::setPingRunner(nullptr);
    // With the real tool installed, a host that starts with '-' also gives false.
    EXPECT_FALSE(runTask(Utils::pingAnswered(QStringLiteral("-c1"))));
}

TEST(RealPing, ArgumentsAreOneRequestTwoSecondsTtl255Ipv4HostLast)
{
    const QStringList args = Utils::pingArguments(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(args.last(), "127.0.0.1");
#ifdef Q_OS_WIN
    // The Windows tool takes its wait in milliseconds (-w 2000) and its count as -n 1.
    EXPECT_EQ(args, (QStringList{"-w", "2000", "-i", "255", "-4", "-n", "1", "127.0.0.1"}));
#else
    // Here the wait is in seconds (-W 2). The "--" ends the options, so the host is never read as
    // a switch.
    EXPECT_EQ(args, (QStringList{"-c", "1", "-W", "2", "-t", "255", "-4", "--", "127.0.0.1"}));
#endif
}

TEST_F(ChinaCheck, OutsideHostAnswersGivesFalseAndIsRemembered)
{
    runner.outputs = {{"127.0.0.2", "iputils-reply.txt"}, {"127.0.0.3", "iputils-reply.txt"}};
    // The outside host answers, so the verdict is false without pinging inside. The second call is
    // served from the cache, so the log holds a single host.
    EXPECT_FALSE(runTask(Utils::isFromChina()));
    EXPECT_FALSE(runTask(Utils::isFromChina()));
    EXPECT_EQ(runner.hosts, QStringList{"127.0.0.2"});
    EXPECT_EQ(Utils::isFromChinaCache(), std::optional<bool>(false));
}

TEST_F(ChinaCheck, OnlyInsideHostAnswersGivesTrueForTheRestOfTheProcess)
{
    runner.outputs = {{"127.0.0.3", "iputils-reply.txt"}};
    // The outside host falls back to the time-out output while the inside one answers, so the
    // verdict is true. It is cached, and the second call adds no pings.
    EXPECT_TRUE(runTask(Utils::isFromChina()));
    EXPECT_TRUE(runTask(Utils::isFromChina()));
    EXPECT_EQ(runner.hosts, (QStringList{"127.0.0.2", "127.0.0.3"}));
}

TEST_F(ChinaCheck, NeitherAnswersGivesFalseAndChecksAgainNextTime)
{
    runner.outputs = {{"127.0.0.3", "iputils-unknown-host.txt"}};
    // Neither answers (a time-out, then an unknown host). False is returned but not cached, so the
    // second call pings both again, giving four log entries.
    EXPECT_FALSE(runTask(Utils::isFromChina()));
    EXPECT_FALSE(Utils::isFromChinaCache().has_value());
    EXPECT_FALSE(runTask(Utils::isFromChina()));
    EXPECT_EQ(runner.hosts, (QStringList{"127.0.0.2", "127.0.0.3", "127.0.0.2", "127.0.0.3"}));
}

TEST_F(ChinaCheck, RealToolOnLoopbackIsNotChina)
{
    // Real tool, with the outside host set back to loopback: it answers, so the result is false
    // and is cached.
    Utils::setPingRunner(nullptr);
    qputenv("ZELVOMESH_CHINA_CHECK_OUTSIDE_HOST", "127.0.0.1");
    zelvo::reloadSettings();
    EXPECT_FALSE(runTask(Utils::isFromChina()));
    EXPECT_EQ(Utils::isFromChinaCache(), std::optional<bool>(false));
}

TEST(GatewayPing, NeedsACurrentNetworkWithAGatewayAddress)
{
    FakePingRunner runner;
    runner.outputs = {{"127.0.0.1", "iputils-reply.txt"}};
    Utils::setPingRunner(&runner);
    AppState::userCurrentNetwork = nullptr;
    // No current network: false without any ping.
    EXPECT_FALSE(runTask(Utils::pingProxy()));
    auto network = std::make_shared<ZelvoNetworkModel>();
    AppState::userCurrentNetwork = network;
    EXPECT_FALSE(runTask(Utils::getTunnelConnected()));
    network->networkSetupResponse = std::make_shared<NetworkSetupResponse>();
    // A setup response without a gateway address still gives false. The empty log shows neither
    // call pinged.
    EXPECT_FALSE(runTask(Utils::pingProxy()));
    EXPECT_TRUE(runner.hosts.isEmpty());

    network->networkSetupResponse->ipNetwork = QStringLiteral("127.0.0.1");
    EXPECT_TRUE(runTask(Utils::pingProxy()));
    EXPECT_TRUE(runTask(Utils::getTunnelConnected()));
    // One ping from pingProxy and one from getTunnelConnected, both at the gateway address.
    EXPECT_EQ(runner.hosts, (QStringList{"127.0.0.1", "127.0.0.1"}));
    // A gateway address the server sent is still only a host to ping.
    network->networkSetupResponse->ipNetwork = QStringLiteral("-f");
    // A server-sent "-f" is refused like any switch-like host, so the log stays at two.
    EXPECT_FALSE(runTask(Utils::pingProxy()));
    EXPECT_EQ(runner.hosts.size(), 2);

    Utils::setPingRunner(nullptr);
    network->networkSetupResponse->ipNetwork = QStringLiteral("127.0.0.1");
    EXPECT_TRUE(runTask(Utils::pingProxy()));
    // The current network is global state, so it is reset for later tests.
    AppState::userCurrentNetwork = nullptr;
}
