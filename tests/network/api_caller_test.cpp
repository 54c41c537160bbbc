// The real client's transport and handshake against the stand-in backend over HTTPS on loopback.
#include "backend_process.h"

#include "core/state/app_state.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/reachability/reachability.h"
#include "core/security/secure_store.h"
#include "core/base/settings.h"
#include "core/network/api_caller.h"
#include "core/security/crypto_device.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"

#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <thread>
#include <QFile>
#include <QTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>

using zelvo::test::BackendProcess;
using zelvo::test::runTask;

namespace {

// Only the second China-check host answers: the device sits behind the filter.
class FilteredPingRunner final : public Utils::PingRunner {
public:
    QCoro::Task<std::optional<QByteArray>> run(QString, QStringList arguments) override
    {
        if (arguments.last() == zelvo::settings().chinaCheckInsideHost)
            co_return QByteArray("64 bytes from 127.0.0.3: icmp_seq=1 ttl=64 time=0.040 ms\n");
        co_return QByteArray("1 packets transmitted, 0 received, 100% packet loss, time 0ms\n");
    }
};

Json setupRequest()
{
    const auto keys = Utils::getUserCurveKeys();
    return Json{{"deviceID", Utils::getDeviceID().toStdString()},
                {"edPubKey", keys->edPubKey.toStdString()},
                {"wgPubKey", keys->wgPubKey.toStdString()},
                {"networkName", "myZelvoNetwork"}};
}

class Transport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning());
        backend.applyToSettings();
        ApiCaller::setLastUsedEndpoint(std::nullopt);
        AppState::lastFailedProxyIndex = -1;
        Utils::setIsFromChinaCache(false);
        Utils::generateAndSaveUserKeys();
        AuthService::clearEmailAndPassword();
        AuthService::checkAuthentication();
        ASSERT_TRUE(AppState::userID.has_value());
        ASSERT_TRUE(runTask(ApiCaller::shared().processHandShake()));
        backend.clearLog();
    }
    void TearDown() override
    {
        Utils::setPingRunner(nullptr);
        Utils::setIsFromChinaCache(std::nullopt);
        for (const char *name : {"ZELVOMESH_CONNECT_TIMEOUT_MS", "ZELVOMESH_REQUEST_TIMEOUT_MS", "ZELVOMESH_MAX_REPLY_BYTES"})
            qunsetenv(name);
        qputenv("ZELVOMESH_CHINA_CHECK_OUTSIDE_HOST", "127.0.0.1");
        qputenv("ZELVOMESH_CHINA_CHECK_INSIDE_HOST", "127.0.0.1");
        zelvo::reloadSettings();
    }

    std::optional<Json> warnings()
    {
        return runTask(ApiCaller::shared().callFunctionsReturningDecryptedMap("getWarnings", Json::object()));
    }
    // The listener of each request the backend saw, in order.
    std::vector<int> listeners()
    {
        std::vector<int> out;
        for (const auto &r : backend.requests())
            out.push_back(r["listener"].get<int>());
        return out;
    }

    BackendProcess backend;
};

} // namespace

TEST_F(Transport, FreshStartUsesTheMainEndpoint)
{
    const auto reply = warnings();
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->contains("warnings"));
    const Json log = backend.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["origin"], backend.mainEndpoint().toStdString());
    EXPECT_EQ(log[0]["function"], "getWarnings");
    EXPECT_EQ(log[0]["header"], AppState::userID->toStdString());
    EXPECT_EQ(ApiCaller::lastUsedEndpoint(), backend.mainEndpoint());
    EXPECT_EQ(AppState::lastFailedProxyIndex, -1);
}

TEST_F(Transport, AFailingMainEndpointMovesToTheFirstRelayWhichStaysInUse)
{
    backend.fault({{"kind", "html500"}, {"listener", 0}, {"count", -1}});
    EXPECT_FALSE(warnings().has_value());
    EXPECT_EQ(AppState::lastFailedProxyIndex, 0);
    EXPECT_TRUE(warnings().has_value());
    EXPECT_EQ(ApiCaller::lastUsedEndpoint(), backend.relayEndpoints()[0]);
    EXPECT_EQ(AppState::lastFailedProxyIndex, -1);
    backend.control({{"cmd", "clearFaults"}});
    EXPECT_TRUE(warnings().has_value());
    // The first relay only serves "<origin>/app/<name>".
    EXPECT_EQ(listeners(), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(backend.requests()[1]["origin"], backend.origins()[1].toStdString());
}

TEST_F(Transport, AfterTheLastRelayFailsTheNextCallWrapsToTheFirstEntry)
{
    for (int listener = 0; listener <= 4; ++listener)
        backend.fault({{"kind", "html500"}, {"listener", listener}});
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(warnings().has_value());
    EXPECT_EQ(AppState::lastFailedProxyIndex, 4);
    EXPECT_TRUE(warnings().has_value());
    EXPECT_EQ(listeners(), (std::vector<int>{0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(ApiCaller::lastUsedEndpoint(), backend.mainEndpoint());
}

TEST_F(Transport, ChinaModeNeverUsesTheMainEndpoint)
{
    FilteredPingRunner filtered;
    Utils::setPingRunner(&filtered);
    Utils::setIsFromChinaCache(std::nullopt);
    qputenv("ZELVOMESH_CHINA_CHECK_OUTSIDE_HOST", "127.0.0.2");
    qputenv("ZELVOMESH_CHINA_CHECK_INSIDE_HOST", "127.0.0.3");
    zelvo::reloadSettings();

    for (int listener = 1; listener <= 4; ++listener)
        backend.fault({{"kind", "html500"}, {"listener", listener}});
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(warnings().has_value());
    EXPECT_TRUE(warnings().has_value());
    EXPECT_TRUE(warnings().has_value());
    EXPECT_TRUE(runTask(ApiCaller::shared().processHandShake()));
    EXPECT_EQ(Utils::isFromChinaCache(), std::optional<bool>(true));
    // Wrapped to the first relay, which is the first entry of the relays-only list.
    EXPECT_EQ(listeners(), (std::vector<int>{1, 2, 3, 4, 1, 1, 1}));
}

TEST_F(Transport, RepliesThatArriveButCannotBeUsedKeepTheEndpointBrokenOnesMoveOn)
{
    const std::string kLargeText(300 * 1024, 'x');
    struct Case {
        Json fault;
        bool moves;
    };
    const std::vector<Case> cases = {
        {{{"kind", "json500"}, {"text", "x"}}, false},
        {{{"kind", "status403"}}, false},
        {{{"kind", "nullData"}}, false},
        {{{"kind", "error"}, {"text", "user not found"}}, false}, // not an account operation
        {{{"kind", "html500"}}, true},
        {{{"kind", "badSignature"}}, true},
        {{{"kind", "reply"}, {"body", {{"data", {{"password", "x"}, {"payload", "y"}}}, {"error", nullptr}}}}, false},
        // Bodies this large are kept parsed and their envelope opened in place.
        {{{"kind", "reply"}, {"body", {{"data", {{"password", "x"}, {"payload", "y"}}}, {"pad", kLargeText}}}}, false},
        {{{"kind", "reply"}, {"body", {{"data", nullptr}, {"error", "user not found"}, {"pad", kLargeText}}}}, false},
        {{{"kind", "reply"}, {"status", 500}, {"body", {{"error", "x"}, {"pad", kLargeText}}}}, false},
        // Without a Content-Length, larger than the read buffer: still read whole.
        {{{"kind", "reply"}, {"chunked", true}, {"body", {{"data", nullptr}, {"error", "user not found"}, {"pad", kLargeText}}}}, false},
    };
    for (const Case &c : cases) {
        ApiCaller::setLastUsedEndpoint(std::nullopt);
        AppState::lastFailedProxyIndex = -1;
        backend.clearLog();
        Json fault = c.fault;
        fault["listener"] = 0;
        backend.fault(fault);
        EXPECT_FALSE(warnings().has_value()) << c.fault.dump();
        EXPECT_TRUE(warnings().has_value()) << c.fault.dump();
        EXPECT_EQ(listeners(), (std::vector<int>{0, c.moves ? 1 : 0})) << c.fault.dump();
    }
}

namespace {

// Every log line written while it lives.
class CapturedLog {
public:
    CapturedLog() { s_lines = &m_lines; m_previous = qInstallMessageHandler(&CapturedLog::handle); }
    ~CapturedLog()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    qsizetype longest() const
    {
        qsizetype n = 0;
        for (const QString &line : m_lines)
            n = std::max(n, line.size());
        return n;
    }
    const QStringList &lines() const { return m_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_lines)
            s_lines->append(message);
    }
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// A reply larger than the limit is refused before it is read whole and the call moves on; no log
// line carries more than an excerpt of what a reply brought.
TEST_F(Transport, HugeRepliesAreRefusedAndLogsCarryOnlyExcerpts)
{
    qputenv("ZELVOMESH_MAX_REPLY_BYTES", "262144");
    zelvo::reloadSettings();
    const std::string kHuge(400 * 1024, 'x');
    backend.fault({{"kind", "reply"}, {"listener", 0}, {"body", {{"data", {{"password", "x"}, {"payload", "y"}}}, {"pad", kHuge}}}});
    CapturedLog log;
    EXPECT_FALSE(warnings().has_value());
    EXPECT_EQ(AppState::lastFailedProxyIndex, 0);
    EXPECT_TRUE(log.lines().join('\n').contains("is larger than 262144 bytes")) << log.lines().join('\n').left(2000).toStdString();
    EXPECT_TRUE(warnings().has_value());
    qunsetenv("ZELVOMESH_MAX_REPLY_BYTES");
    zelvo::reloadSettings();

    // Within the limit, texts of a reply that cannot be used reach the log only as excerpts.
    const std::string kLong(200 * 1024, 'y');
    for (const Json &body : {Json{{"data", nullptr}, {"error", kLong}},
                             Json{{"data", {{"password", kLong}, {"payload", "y"}}}, {"error", nullptr}},
                             Json{{"data", {{"password", "x"}, {"payload", kLong}}}, {"error", kLong}}}) {
        ApiCaller::setLastUsedEndpoint(std::nullopt);
        AppState::lastFailedProxyIndex = -1;
        backend.fault({{"kind", "reply"}, {"listener", 0}, {"body", body}});
        EXPECT_FALSE(warnings().has_value());
    }
    backend.fault({{"kind", "reply"}, {"function", "handShakeEnc"}, {"body", {{"data", nullptr}, {"error", kLong}}}});
    EXPECT_FALSE(runTask(ApiCaller::shared().processHandShake()));
    EXPECT_FALSE(log.lines().isEmpty());
    EXPECT_LT(log.longest(), 1000);
}

namespace {

// What this process has read through system calls so far, sockets included.
qint64 bytesReadByThisProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

// A reply without a Content-Length is refused at the first read past the limit, and the network
// thread reads no further ahead than a bounded buffer while the event loop is busy (as a window's
// is while it draws): a huge body never reaches the memory.
TEST_F(Transport, AReplyWithoutALengthIsRefusedOnceItPassesTheLimitWhileTheLoopIsBusy)
{
    constexpr qint64 kLimit = 4 * 1024 * 1024;
    qputenv("ZELVOMESH_MAX_REPLY_BYTES", QByteArray::number(kLimit));
    zelvo::reloadSettings();
    const std::string kHuge(32 * 1024 * 1024, 'x');
    backend.fault({{"kind", "reply"}, {"listener", 0}, {"chunked", true},
                   {"body", {{"data", {{"password", "x"}, {"payload", "y"}}}, {"pad", kHuge}}}});

    // Once the stand-in has taken the request, the loop is held for a second of real time. The
    // thread sleeps rather than spins: the loop is as busy for the transport, and the core stays
    // free for the network thread and the stand-in.
    std::function<void()> holdOnceServed = [&] {
        if (backend.requests().empty()) {
            QTimer::singleShot(0, holdOnceServed);
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    };
    QTimer::singleShot(0, holdOnceServed);
    CapturedLog log;
    const qint64 readBefore = bytesReadByThisProcess();
    EXPECT_FALSE(warnings().has_value());
    const qint64 read = bytesReadByThisProcess() - readBefore;
    ASSERT_GE(readBefore, 0);
    EXPECT_LT(read, kLimit + 1024 * 1024) << "read " << read << " bytes of a refused reply";
    EXPECT_EQ(AppState::lastFailedProxyIndex, 0);
    EXPECT_TRUE(log.lines().join('\n').contains("is larger than 4194304 bytes")) << log.lines().join('\n').left(2000).toStdString();
    EXPECT_TRUE(warnings().has_value());
}

TEST_F(Transport, AnswersThatTakeTooLongFailAndMoveOn)
{
    // Margins wide enough for a loaded machine: the connection gets 1.5 s, the reply 1 s after
    // the delay, and the delay that must time out is far beyond the request time-out.
    qputenv("ZELVOMESH_CONNECT_TIMEOUT_MS", "1500");
    qputenv("ZELVOMESH_REQUEST_TIMEOUT_MS", "3000");
    zelvo::reloadSettings();
    // Slower than the connect time-out but within the request time-out: the connection was made.
    backend.fault({{"kind", "delay"}, {"ms", 2000}, {"listener", 0}});
    EXPECT_TRUE(warnings().has_value());

    backend.fault({{"kind", "delay"}, {"ms", 10000}, {"listener", 0}});
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(warnings().has_value());
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_EQ(AppState::lastFailedProxyIndex, 0);
    EXPECT_TRUE(warnings().has_value());
    EXPECT_EQ(listeners(), (std::vector<int>{0, 0, 1}));
}

TEST_F(Transport, AReplyThatLoopbackIsSlowToGiveIsHandledAtTheVirtualInstantItWasAskedFor)
{
    zelvo::test::VirtualScheduler clock;
    backend.fault({{"kind", "delay"}, {"ms", 300}, {"function", "getWarnings"}});
    std::optional<qint64> answeredAt;
    auto call = [&]() -> QCoro::Task<> {
        const bool answered = (co_await ApiCaller::shared().callFunctionsReturningDecryptedMap("getWarnings", Json::object())).has_value();
        if (answered)
            answeredAt = clock.elapsedMs();
    };
    QCoro::Task<> task = call();
    EXPECT_EQ(clock.realWaitsUnderWay(), 1);
    clock.advanceBy(60'000);
    EXPECT_EQ(answeredAt, 0);
    EXPECT_EQ(clock.realWaitsUnderWay(), 0);
}

TEST_F(Transport, AccountErrorOnSetupNetworkReplacesTheAccountHandshakesAndRepeatsOnce)
{
    const QString oldUser = *AppState::userID;
    const auto oldEmail = Utils::getFromSecureStore("userEmail");
    backend.fault({{"kind", "error"}, {"text", "user not found"}, {"function", "setupNetwork"}});

    const auto reply = runTask(ApiCaller::shared().callFunctionsReturningDecryptedMap("setupNetwork", setupRequest()));
    ASSERT_TRUE(reply.has_value());
    ASSERT_TRUE(AppState::userID.has_value());
    const QString newUser = *AppState::userID;
    EXPECT_NE(newUser, oldUser);
    EXPECT_NE(Utils::getFromSecureStore("userEmail"), oldEmail);
    EXPECT_EQ((*reply)["ownerID"], newUser.toStdString());

    const Json log = backend.requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0]["function"], "setupNetwork");
    EXPECT_EQ(log[0]["userID"], oldUser.toStdString());
    EXPECT_EQ(log[1]["function"], "handShakeEnc");
    EXPECT_EQ(log[1]["userID"], newUser.toStdString());
    EXPECT_EQ(log[2]["function"], "setupNetwork");
    EXPECT_EQ(log[2]["userID"], newUser.toStdString());
    EXPECT_EQ(log[2]["request"], log[0]["request"]);
}

TEST_F(Transport, TheHandshakeFlagSaysWhetherTheNewAccountWasAnnounced)
{
    for (const bool handshakeAnswers : {true, false}) {
        ASSERT_TRUE(Utils::saveHandShakeMade());
        backend.fault({{"kind", "error"}, {"text", "user not found"}, {"function", "setupNetwork"}});
        if (!handshakeAnswers)
            backend.fault({{"kind", "json500"}, {"function", "handShakeEnc"}});
        runTask(ApiCaller::shared().callFunctionsReturningDecryptedMap("setupNetwork", setupRequest()));
        EXPECT_EQ(Utils::getHandShakeMade(), handshakeAnswers);
    }
}

TEST_F(Transport, AccountErrorsLogInAgainOnlyForTheTwoAccountOperationsAndOnlyOncePerCall)
{
    // Another operation: nothing but no reply.
    QString user = *AppState::userID;
    backend.fault({{"kind", "error"}, {"text", "user not found"}, {"function", "listNetworkGroups"}});
    EXPECT_FALSE(runTask(ApiCaller::shared().callFunctionsReturningDecryptedMap(
                             "listNetworkGroups", Json{{"networkID", "n"}, {"deviceID", "d"}}))
                     .has_value());
    EXPECT_EQ(*AppState::userID, user);

    // A backend that keeps saying so: one new account, one handshake, one repeat.
    backend.clearLog();
    backend.fault({{"kind", "error"}, {"text", "error while decrypting data for userID"},
                   {"function", "devicePending"}, {"count", -1}});
    EXPECT_FALSE(runTask(ApiCaller::shared().callFunctionsReturningDecryptedMap(
                             "devicePending", Json{{"codeHash", "h"}, {"deviceID", "d"}}))
                     .has_value());
    EXPECT_NE(*AppState::userID, user);
    std::vector<std::string> functions;
    for (const auto &r : backend.requests())
        functions.push_back(r["function"]);
    EXPECT_EQ(functions, (std::vector<std::string>{"devicePending", "handShakeEnc", "devicePending"}));
}

TEST_F(Transport, HandshakeHeaderCarriesNonceUserIdAndBothPublicKeys)
{
    ASSERT_TRUE(runTask(ApiCaller::shared().processHandShake()));
    const Json log = backend.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["function"], "handShakeEnc");
    const QString decoded = QString::fromUtf8(
        QByteArray::fromBase64(QByteArray::fromStdString(log[0]["header"].get<std::string>())));
    const QStringList parts = decoded.split("|||");
    ASSERT_EQ(parts.size(), 4);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(parts[0]).hasMatch()) << parts[0].toStdString();
    EXPECT_EQ(parts[1], *AppState::userID);
    const auto keys = Utils::getUserCurveKeys();
    EXPECT_EQ(parts[2], keys->wgPubKey);
    EXPECT_EQ(parts[3], keys->edPubKey);
    EXPECT_EQ(log[0]["request"]["device"]["wgPubKey"], keys->wgPubKey.toStdString());
    EXPECT_TRUE(Utils::getHandShakeMade());
}

TEST_F(Transport, HandshakeAnsweredWithAnythingButSuccessGivesFalseAndNoFlag)
{
    ASSERT_TRUE(Utils::deleteFromSecureStore("handShakeMadeKey"));
    backend.fault({{"kind", "reply"}, {"function", "handShakeEnc"}, {"body", {{"data", {{"status", "ok"}}}}}});
    EXPECT_FALSE(runTask(ApiCaller::shared().processHandShake()));
    EXPECT_FALSE(Utils::getHandShakeMade());
    // A handshake never moves the client to another endpoint.
    backend.fault({{"kind", "html500"}, {"function", "handShakeEnc"}});
    EXPECT_FALSE(runTask(ApiCaller::shared().processHandShake()));
    EXPECT_EQ(AppState::lastFailedProxyIndex, -1);
    EXPECT_EQ(listeners(), (std::vector<int>{0, 0}));
}

TEST(TransportEndpoints, ChoiceFollowsTheLastFailure)
{
    // Names only: nothing is sent.
    const QByteArray mainBefore = qgetenv("ZELVOMESH_MAIN_ENDPOINT");
    const QByteArray relaysBefore = qgetenv("ZELVOMESH_RELAY_ENDPOINTS");
    qputenv("ZELVOMESH_MAIN_ENDPOINT", "https://m");
    qputenv("ZELVOMESH_RELAY_ENDPOINTS", "https://r1/app,https://r2/app,https://r3/app,https://r4/app");
    zelvo::reloadSettings();
    ApiCaller::setLastUsedEndpoint(std::nullopt);
    AppState::lastFailedProxyIndex = -1;
    EXPECT_EQ(ApiCaller::selectNextProxy(false), "https://m");
    AppState::lastFailedProxyIndex = 0;
    EXPECT_EQ(ApiCaller::selectNextProxy(false), "https://r1/app");
    AppState::lastFailedProxyIndex = -1; // a success through r1
    EXPECT_EQ(ApiCaller::selectNextProxy(false), "https://r1/app");
    // A failure before the endpoint in use does not move it; one at or after it does.
    AppState::lastFailedProxyIndex = 0;
    EXPECT_EQ(ApiCaller::selectNextProxy(false), "https://r1/app");
    AppState::lastFailedProxyIndex = 1;
    EXPECT_EQ(ApiCaller::selectNextProxy(false), "https://r2/app");
    AppState::lastFailedProxyIndex = 4;
    EXPECT_EQ(ApiCaller::selectNextProxy(false), "https://m");
    // China mode: relays only; the endpoint in use is not in that list, so the choice follows
    // the failure index into the relays.
    AppState::lastFailedProxyIndex = -1;
    EXPECT_EQ(ApiCaller::endpointList(true),
              (QStringList{"https://r1/app", "https://r2/app", "https://r3/app", "https://r4/app"}));
    EXPECT_EQ(ApiCaller::selectNextProxy(true), "https://r1/app");
    AppState::lastFailedProxyIndex = 3;
    EXPECT_EQ(ApiCaller::selectNextProxy(true), "https://r1/app");
    ApiCaller::setLastUsedEndpoint(std::nullopt);
    AppState::lastFailedProxyIndex = -1;
    qputenv("ZELVOMESH_MAIN_ENDPOINT", mainBefore);
    qputenv("ZELVOMESH_RELAY_ENDPOINTS", relaysBefore);
    zelvo::reloadSettings();
}

// A large body's envelope is opened in place only in the plain case; whatever else it holds is
// read from its JSON values, as a small body is.
TEST(TransportInPlace, TheEnvelopeIsTakenInPlaceExactlyWhereTheValuesWouldGiveTheSameTexts)
{
    const std::vector<std::string> bodies = {
        R"({"data": {"password": "p", "payload": "q"}})",
        R"({"data": {"password": "p", "payload": "q"}, "error": null})",
        R"({"data": {"password": "old", "payload": "old"}, "data": {"payload": "q", "password": "p", "x": 1}})",
        R"({"data": {"password": "p", "password": "p2", "payload": "q"}})",
        R"({"data": {"password": "p", "payload": "q"}, "error": "user not found"})",
        R"({"data": {"password": "p", "payload": "q"}, "error": {"code": 1}})",
        R"({"data": {"password": "p", "payload": 5}})",
        R"({"data": {"password": "p"}})",
        R"({"data": {"password": "p", "payload": "q"}, "data": null})",
        R"({"data": "text"})",
        R"({"error": null})",
        R"([{"data": {"password": "p", "payload": "q"}}])",
    };
    for (const std::string &text : bodies) {
        const Json values = zelvo::json::parse(text);
        std::optional<std::pair<std::string, std::string>> expected;
        const Json data = values.is_object() && values.contains("data") ? values["data"] : Json();
        const bool noError = !values.is_object() || !values.contains("error") || values["error"].is_null();
        if (values.is_object() && noError && data.is_object() && data.contains("password") && data.contains("payload")
            && data["password"].is_string() && data["payload"].is_string())
            expected = {{data["password"].get<std::string>(), data["payload"].get<std::string>()}};

        const auto document = zelvo::json::Document::parse(QByteArray::fromStdString(text),
                                                           zelvo::json::Document::Form::keptParsed);
        const auto inPlace = Utils::sealedTextsInPlace(document);
        ASSERT_EQ(inPlace.has_value(), expected.has_value()) << text;
        if (inPlace) {
            EXPECT_EQ(inPlace->password.toByteArray().toStdString(), expected->first) << text;
            EXPECT_EQ(inPlace->payload.toByteArray().toStdString(), expected->second) << text;
        }
    }
}

// Without the extra CA only the system's CAs are trusted, looked up as the handshake needs them:
// the stand-in's own CA is not one of them, so its certificate is refused and no request arrives.
// An extra CA that did not issue it changes nothing: the handshake it refuses is tried again with
// the system's CAs added, and refused again.
TEST_F(Transport, WithoutTheExtraCaTheStandInsCertificateIsRefused)
{
    BackendProcess other(BackendProcess::Options{.relays = 0});
    ASSERT_TRUE(other.isRunning());
    const QStringList relays = backend.relayEndpoints();
    const QString caFiles[] = {QString(), other.caFile()};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(caFiles[i].toStdString());
        // A relay not yet connected to, so that the call makes a TLS handshake of its own.
        qputenv("ZELVOMESH_MAIN_ENDPOINT", relays[relays.size() - 1 - i].toUtf8());
        qputenv("ZELVOMESH_RELAY_ENDPOINTS", relays[relays.size() - 1 - i].toUtf8());
        qputenv("ZELVOMESH_CA_FILE", caFiles[i].toUtf8());
        zelvo::reloadSettings();
        EXPECT_FALSE(warnings().has_value());
        EXPECT_TRUE(backend.requests().empty());
    }
}
