// The stand-in backend on its own: TLS for every listener, the handshake, sealed replies, the
// signature check, injected faults and its lifecycle.
#include "backend_process.h"

#include "core/crypto/crypto.h"
#include "core/crypto/crypto_envelope.h"
#include "core/crypto/crypto_utils.h"
#include "support/run_task.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <gtest/gtest.h>
#include <qcoro/qcoronetworkreply.h>
#include <signal.h>

using zelvo::test::BackendProcess;
using zelvo::test::RawReply;
using zelvo::test::postRaw;
using zelvo::test::runTask;

namespace {

// Posts every body at once on one connection pool; gives how many were answered with status 200.
QCoro::Task<int> postAll(QString url, QList<QByteArray> bodies, QByteArray userHeader, QString caFile)
{
    // The manager lives in this coroutine's frame, so every reply is awaited below before
    // co_return.
    QNetworkAccessManager nam;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(caFile));
    QList<QNetworkReply *> replies;
    for (const QByteArray &body : bodies) {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("x-zelvo-userid", userHeader);
        // A stalled request ends with an error after 20 s, so it shows up as a missing 200 instead
        // of a hang.
        request.setTransferTimeout(20000);
        request.setSslConfiguration(tls);
        // Every post is issued before the first await, so the requests are in flight together.
        replies << nam.post(request, body);
    }
    int ok = 0;
    for (QNetworkReply *reply : replies) {
        // Awaiting in send order does not force the answer order, because a reply that has already
        // finished resumes at once. A reply with no HTTP status gives toInt() 0 and is not
        // counted.
        co_await reply;
        ok += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 ? 1 : 0;
        reply->deleteLater();
    }
    co_return ok;
}

// Lets a test choose the state folder, for example to restart on the same keys; port stays at its
// default.
BackendProcess::Options inFolder(const QString &stateDir, int relays, const QString &seedFile = {})
{
    BackendProcess::Options options;
    options.stateDir = stateDir;
    options.relays = relays;
    options.seedFile = seedFile;
    return options;
}

// A device identity made the way the client makes it: one seed for both key pairs.
struct TestDevice {
    // The 32 random bytes are clamped for X25519 and also serve as the Ed25519 seed. wgPub and
    // edPub are derived from it, which works because members are initialized in declaration order.
    QByteArray privateKey = zelvo::crypto::clampX25519(zelvo::crypto::randomBytes(32));
    QByteArray wgPub = zelvo::crypto::x25519PublicKey(privateKey);
    QByteArray edPub = zelvo::crypto::ed25519PublicKey(privateKey);
    // Each TestDevice gets its own id, built by hashing two random codes joined by "|||".
    QString userID = Utils::hashText(Utils::generateRandomCode(48) + QStringLiteral("|||") + Utils::generateRandomCode(32));

    // The header is the base64 of "nonce|||userID|||wgPub|||edPub", with both keys in base64. A
    // test can pass a nonce of the wrong form, such as "abc".
    QByteArray handshakeHeader(QString nonce = Utils::hashText(Utils::generateRandomCode(4))) const
    {
        return (nonce + "|||" + userID + "|||" + QString::fromLatin1(wgPub.toBase64()) + "|||"
                + QString::fromLatin1(edPub.toBase64()))
            .toUtf8()
            .toBase64();
    }
    // A request map given as its JSON text, sealed and signed by this device.
    QByteArray sealText(const QString &mapText, const BackendProcess &backend) const
    {
        // Takes the map as text, so a test can send a map such as the deeply nested one below. The
        // device key both encrypts and signs.
        return QByteArray::fromStdString(
            zelvo::envelope::sealText(mapText, privateKey, privateKey, serverX25519(backend))->dump());
    }
    QByteArray seal(const Json &map, const BackendProcess &backend, const QByteArray &signingSeed = {}) const
    {
        // An empty signingSeed signs with the device's own key; any other seed signs with a key
        // the backend never registered for this device. A failed seal gives an empty body.
        const auto sealed = zelvo::envelope::seal(map, privateKey, signingSeed.isEmpty() ? privateKey : signingSeed,
                                                  serverX25519(backend));
        return QByteArray::fromStdString(sealed ? sealed->dump() : std::string());
    }
    // The key is read from the backend passed in, so a body is sealed for that process's keys.
    static QByteArray serverX25519(const BackendProcess &b) { return zelvo::crypto::keyFromBase64(b.x25519PublicKey()); }
    Json deviceRecord() const
    {
        // The deviceID is fixed; tests look the device up by userID.
        return Json{{"deviceID", "dev-standin-test"},
                    {"wgPubKey", wgPub.toBase64().toStdString()},
                    {"edPubKey", edPub.toBase64().toStdString()}};
    }
    zelvo::envelope::OpenResult open(const Json &data, const BackendProcess &b) const
    {
        // Decrypts with this device's private key and the server's X25519 key, and verifies with
        // the server's Ed25519 key; the result tells opened from failed.
        return zelvo::envelope::open(data, privateKey, serverX25519(b), zelvo::crypto::keyFromBase64(b.ed25519PublicKey()));
    }
};

class Standin : public ::testing::Test {
protected:
    RawReply call(const QString &endpoint, const QString &function, const QByteArray &body, const QByteArray &user)
    {
        // Runs the POST to its end through runTask, at endpoint + "/" + function, for example
        // mainEndpoint() + "/getWarnings".
        return runTask(postRaw(endpoint + "/" + function, body, user, backend.caFile()));
    }
    RawReply handshake(const TestDevice &d, const QString &endpoint)
    {
        // The user id travels inside the handshake header rather than as the plain user header.
        return call(endpoint, "handShakeEnc", d.seal(Json{{"device", d.deviceRecord()}}, backend), d.handshakeHeader());
    }
    RawReply warnings(const TestDevice &d, const QString &endpoint, const QByteArray &signingSeed = {})
    {
        // signingSeed lets a test sign with a foreign key while the body is still sealed with the
        // device's key.
        return call(endpoint, "getWarnings", d.seal(Json::object(), backend, signingSeed), d.userID.toUtf8());
    }

    // Each test gets a fresh backend with the default Options: four relays and a temporary state
    // folder.
    BackendProcess backend;
};

} // namespace

TEST_F(Standin, EveryListenerPresentsACertificateForItsNameFromItsCa)
{
    ASSERT_TRUE(backend.isRunning());
    // Five origins: the main listener plus the default four relays.
    ASSERT_EQ(backend.origins().size(), 5);
    EXPECT_TRUE(backend.origins().first().startsWith("https://localhost:"));
    EXPECT_TRUE(backend.origins().last().startsWith("https://127.0.0.1:"));
    QStringList endpoints{backend.mainEndpoint()};
    endpoints << backend.relayEndpoints();
    for (const QString &endpoint : endpoints) {
        // "nobody" is not registered, so each listener gives the same JSON error. That is enough
        // to show TLS and routing work.
        const RawReply r = call(endpoint, "getWarnings", "{}", "nobody");
        EXPECT_EQ(r.error, QNetworkReply::NoError) << endpoint.toStdString();
        EXPECT_EQ(r.json(), (Json{{"data", nullptr}, {"error", "user not found"}})) << endpoint.toStdString();
    }
    // Without the stand-in's CA nothing validates.
    const RawReply untrusted = runTask(postRaw(backend.mainEndpoint() + "/getWarnings", "{}", "nobody", QString()));
    EXPECT_EQ(untrusted.error, QNetworkReply::SslHandshakeFailedError);
    // A name the certificate was not made for does not validate either.
    QString byIp = backend.mainEndpoint();
    byIp.replace("localhost", "127.0.0.1");
    EXPECT_EQ(runTask(postRaw(byIp + "/getWarnings", "{}", "nobody", backend.caFile())).error,
              QNetworkReply::SslHandshakeFailedError);
}

TEST_F(Standin, HandshakeRegistersTheDeviceAndRepliesAreSealedForIt)
{
    TestDevice device;
    // The device registers through the last relay, but the loop below is answered by main and the
    // first relay, so registration is shared by all listeners.
    const RawReply hs = handshake(device, backend.relayEndpoints().last());
    EXPECT_EQ(hs.status, 200);
    EXPECT_EQ(hs.json(), (Json{{"data", {{"status", "success"}}}, {"error", nullptr}}));

    for (const QString &endpoint : {backend.mainEndpoint(), backend.relayEndpoints().first()}) {
        const Json reply = warnings(device, endpoint).json();
        ASSERT_TRUE(reply.is_object() && reply["data"].is_object()) << reply.dump();
        const auto opened = device.open(reply["data"], backend);
        ASSERT_TRUE(opened.opened()) << opened.reason.toStdString();
        EXPECT_TRUE(opened.map.contains("warnings"));
    }
    // The "users" control command answers with the registered users keyed by userID.
    const Json users = backend.control(Json{{"cmd", "users"}})["users"];
    ASSERT_TRUE(users.contains(device.userID.toStdString()));
    EXPECT_EQ(users[device.userID.toStdString()]["device"]["deviceID"], "dev-standin-test");
}

TEST_F(Standin, RequestsNotSignedByTheRegisteredKeyGetAnErrorNeverData)
{
    TestDevice device;
    ASSERT_EQ(handshake(device, backend.mainEndpoint()).status, 200);
    // A seed unrelated to the device, so the request is signed by a key other than the registered
    // edPub.
    const QByteArray otherSeed = zelvo::crypto::randomBytes(32);
    EXPECT_EQ(warnings(device, backend.mainEndpoint(), otherSeed).json(),
              (Json{{"data", nullptr}, {"error", "error while decrypting data for userID"}}));

    // A handshake whose header is not well formed registers nothing.
    TestDevice other;
    // One body for every attempt, so only the header differs.
    const QByteArray body = other.seal(Json{{"device", other.deviceRecord()}}, backend);
    // Nonces of the wrong form, text that is not base64, and the bare userID without the other
    // fields.
    for (const QByteArray &header : {other.handshakeHeader("abc"), other.handshakeHeader(QString(64, 'G')),
                                     QByteArray("not base64!"), other.userID.toUtf8()}) {
        const Json r = call(backend.mainEndpoint(), "handShakeEnc", body, header).json();
        EXPECT_TRUE(r["data"].is_null()) << r.dump();
        EXPECT_TRUE(r["error"].is_string());
    }
    EXPECT_FALSE(backend.control(Json{{"cmd", "users"}})["users"].contains(other.userID.toStdString()));
}

TEST_F(Standin, InjectedFaultsAnswerAsAskedOnTheirListenerAndFunctionOnly)
{
    TestDevice device;
    ASSERT_EQ(handshake(device, backend.mainEndpoint()).status, 200);
    const QString main = backend.mainEndpoint();

    // Listener 0 is main; "function" limits the fault to getWarnings. Each fault without a count
    // is spent by the request that follows it, which is why the call after the setupNetwork fault
    // gets data.
    backend.fault({{"kind", "status403"}, {"listener", 0}, {"function", "getWarnings"}});
    EXPECT_EQ(warnings(device, main).status, 403);

    backend.fault({{"kind", "json500"}, {"text", "x"}});
    RawReply r = warnings(device, main);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.json(), (Json{{"data", nullptr}, {"error", "x"}}));

    backend.fault({{"kind", "html500"}});
    r = warnings(device, main);
    EXPECT_EQ(r.status, 500);
    EXPECT_TRUE(r.contentType.startsWith("text/html"));
    // The HTML body is not JSON, so json() gives nlohmann's discarded value instead of throwing.
    EXPECT_TRUE(r.json().is_discarded());

    backend.fault({{"kind", "nullData"}});
    EXPECT_EQ(warnings(device, main).json(), (Json{{"data", nullptr}, {"error", nullptr}}));

    backend.fault({{"kind", "error"}, {"text", "user not found"}, {"function", "setupNetwork"}});
    r = warnings(device, main); // another function: not affected
    EXPECT_TRUE(r.json()["data"].is_object());

    backend.fault({{"kind", "badSignature"}});
    // The reply still arrives, but its signature does not check against the server's Ed25519 key.
    const auto forged = device.open(warnings(device, main).json()["data"], backend);
    EXPECT_TRUE(forged.failed());

    // A fault for the main listener leaves the relays alone; count -1 lasts until cleared.
    backend.fault({{"kind", "html500"}, {"listener", 0}, {"count", -1}});
    EXPECT_EQ(warnings(device, main).status, 500);
    // A second 500 shows that count -1 outlives a single use.
    EXPECT_EQ(warnings(device, main).status, 500);
    EXPECT_EQ(warnings(device, backend.relayEndpoints()[0]).status, 200);
    backend.control({{"cmd", "clearFaults"}});
    EXPECT_EQ(warnings(device, main).status, 200);

    const Json log = backend.requests();
    ASSERT_FALSE(log.empty());
    // The newest entry comes last; here it is the 200 call on main after clearFaults.
    EXPECT_EQ(log.back()["function"], "getWarnings");
    EXPECT_EQ(log.back()["listener"], 0);
    EXPECT_EQ(log.back()["origin"], main.toStdString());
}

TEST_F(Standin, TheRequestLogsKeepTheNewestThousandEntries)
{
    TestDevice device;
    ASSERT_EQ(handshake(device, backend.mainEndpoint()).status, 200);
    QList<QByteArray> bodies;
    // Each body carries its index n, so surviving old entries can be told from the final empty
    // map.
    for (int i = 0; i < 1010; ++i)
        bodies << device.seal(Json{{"n", i}}, backend);
    const QString url = backend.mainEndpoint() + "/getWarnings";
    // Every one of the 1010 must get 200, so that all of them reach the log.
    ASSERT_EQ(runTask(postAll(url, bodies, device.userID.toUtf8(), backend.caFile())), bodies.size());
    ASSERT_EQ(warnings(device, backend.mainEndpoint()).status, 200); // the newest, after all the others

    const Json log = backend.requests();
    // The handshake and 1011 getWarnings calls went in; only the 1000 newest remain.
    ASSERT_EQ(log.size(), 1000u);
    EXPECT_EQ(log.back()["request"], Json::object());
    // The model's log is asked with "op" rather than "cmd" and filtered to getWarnings. Of its
    // 1011 calls, the oldest 11 are dropped, so the front still holds a numbered body.
    const Json model = backend.control({{"op", "requests"}, {"function", "getWarnings"}})["requests"];
    ASSERT_EQ(model.size(), 1000u);
    EXPECT_EQ(model.back()["request"], Json::object());
    EXPECT_TRUE(model.front()["request"].contains("n"));
}

TEST_F(Standin, ModelCommandsReachTheModel)
{
    const Json answer = backend.control({{"op", "functions"}});
    EXPECT_TRUE(answer.value("ok", false));
    const auto functions = answer["functions"];
    EXPECT_NE(std::find(functions.begin(), functions.end(), "setupNetwork"), functions.end());
    // An unknown command answers with ok false rather than failing the call.
    EXPECT_FALSE(backend.control({{"cmd", "noSuchCommand"}}).value("ok", true));
}

TEST_F(Standin, DeeplyNestedJsonIsRefusedWithAnErrorAndTheServerGoesOn)
{
    TestDevice device;
    ASSERT_EQ(handshake(device, backend.mainEndpoint()).status, 200);
    // 50000 levels of nesting.
    const QString deep = QString(50000, '[') + QString(50000, ']');
    const QString deepMap = "{\"device\":" + deep + "}";
    const QString main = backend.mainEndpoint();
    // The nesting is tried four ways: sealed in a handshake from fresh devices, sealed in a
    // registered device's request, and as raw unsealed text to both functions.
    const RawReply replies[] = {
        call(main, "handShakeEnc", TestDevice().sealText(deepMap, backend), TestDevice().handshakeHeader()),
        call(main, "getWarnings", device.sealText(deepMap, backend), device.userID.toUtf8()),
        call(main, "getWarnings", deep.toUtf8(), device.userID.toUtf8()),
        call(main, "handShakeEnc", deep.toUtf8(), device.handshakeHeader()),
    };
    for (const RawReply &r : replies) {
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.json(), (Json{{"data", nullptr}, {"error", "error while decrypting data for userID"}}));
    }
    // The process is still running and still serves a normal request afterwards.
    ASSERT_EQ(backend.process().state(), QProcess::Running);
    EXPECT_EQ(warnings(device, main).status, 200);
}

namespace {

// A TLS connection that sends a POST's headers and the first bytes of its body, then holds the
// rest back until told.
class SlowSender {
public:
    // Works synchronously with waitFor calls, so no event loop is needed.
    SlowSender(const QString &origin, const QString &caFile, const QByteArray &user, const QByteArray &body)
        : m_body(body)
    {
        const QUrl url(origin);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromPath(caFile));
        m_socket.setSslConfiguration(tls);
        m_socket.connectToHostEncrypted(url.host(), static_cast<quint16>(url.port()));
        // On a failed TLS setup, m_started stays false.
        if (!m_socket.waitForEncrypted(5000))
            return;
        // Content-Length announces the whole body, but only its first 10 bytes are sent, so the
        // server must wait for the rest.
        m_socket.write("POST /getWarnings HTTP/1.1\r\nHost: " + url.host().toUtf8() + "\r\nx-zelvo-userid: " + user
                       + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                       + "\r\n\r\n" + body.left(10));
        m_started = m_socket.waitForBytesWritten(5000);
    }
    bool started() const { return m_started; }
    // Nothing answered yet, and the connection still open.
    bool waiting() { return m_socket.state() == QAbstractSocket::ConnectedState && !m_socket.waitForReadyRead(50); }
    // Sends the rest; gives the status line of the answer.
    QByteArray finish()
    {
        // The bytes from offset 10 on complete the announced Content-Length.
        m_socket.write(m_body.mid(10));
        m_socket.waitForBytesWritten(5000);
        QByteArray answer;
        // Reads until the first CRLF arrives, or until 5 s pass without data.
        while (!answer.contains("\r\n") && m_socket.waitForReadyRead(5000))
            answer += m_socket.readAll();
        return answer.left(answer.indexOf("\r\n"));
    }

private:
    QSslSocket m_socket;
    QByteArray m_body;
    bool m_started = false;
};

} // namespace

TEST_F(Standin, ASlowSenderHoldsUpNoOtherClientAndALargeBodyIsRefused)
{
    TestDevice device;
    ASSERT_EQ(handshake(device, backend.mainEndpoint()).status, 200);
    const QByteArray body = device.seal(Json::object(), backend);
    // The slow request stays open on main while the requests below are made.
    SlowSender slow(backend.mainEndpoint(), backend.caFile(), device.userID.toUtf8(), body);
    ASSERT_TRUE(slow.started());
    for (const QString &endpoint : {backend.mainEndpoint(), backend.relayEndpoints().last()}) {
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(warnings(device, endpoint).status, 200) << endpoint.toStdString();
        // Each request must finish within 3 s while the slow one is still held back.
        EXPECT_LT(took.elapsed(), 3000) << endpoint.toStdString();
    }
    EXPECT_TRUE(slow.waiting());
    // Once the rest of the body is sent, the held request is answered as usual.
    EXPECT_EQ(slow.finish(), "HTTP/1.1 200 OK");

    // A body above 1 MB is refused without being opened; one just below is answered as usual.
    const QByteArray large = device.seal(Json{{"pad", std::string(700000, 'x')}}, backend);
    ASSERT_GT(large.size(), 1 << 20);
    EXPECT_EQ(call(backend.mainEndpoint(), "getWarnings", large, device.userID.toUtf8()).status, 413);
    const QByteArray below = device.seal(Json{{"pad", std::string(500000, 'x')}}, backend);
    ASSERT_LT(below.size(), 1 << 20);
    const RawReply answered = call(backend.mainEndpoint(), "getWarnings", below, device.userID.toUtf8());
    EXPECT_EQ(answered.status, 200);
    EXPECT_TRUE(answered.json()["data"].is_object());
}

TEST(StandinLifecycle, StopsOnInputCloseAndOnSigtermAndKeepsItsKeys)
{
    QTemporaryDir dir;
    QByteArray keys, ca;
    {
        // The same folder is used by both instances, so the second one finds the first one's
        // files.
        BackendProcess first(inFolder(dir.path(), 4));
        ASSERT_TRUE(first.isRunning());
        first.stop(); // closes standard input
        EXPECT_EQ(first.exitCode(), 0);
        // The public key file and the CA are read to compare them after the restart.
        QFile k(dir.path() + "/server-keys.json"), c(dir.path() + "/ca.pem");
        ASSERT_TRUE(k.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
        keys = k.readAll();
        ca = c.readAll();
        for (const char *secret : {"/server-private-keys.json", "/ca-key.pem"})
            EXPECT_EQ(QFile::permissions(dir.path() + secret) & 0x0077, 0) << secret; // group and others: nothing
    }
    BackendProcess second(inFolder(dir.path(), 1));
    ASSERT_TRUE(second.isRunning());
    // One relay gives two origins: main plus that relay.
    EXPECT_EQ(second.origins().size(), 2);
    QFile k(dir.path() + "/server-keys.json"), c(dir.path() + "/ca.pem");
    ASSERT_TRUE(k.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
    // Identical bytes show the keys and CA were reused, not made again.
    EXPECT_EQ(k.readAll(), keys);
    EXPECT_EQ(c.readAll(), ca);
    ::kill(static_cast<pid_t>(second.process().processId()), SIGTERM);
    // SIGTERM also ends the process normally with exit code 0.
    ASSERT_TRUE(second.process().waitForFinished(5000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
}

TEST(StandinLifecycle, ARunThatKeepsItsModelKeepsTheDevicesHandshakesAcrossARestart)
{
    QTemporaryDir dir;
    // Set before the first start so the child process inherits it.
    qputenv("ZELVO_BACKEND_STATE_FILE", (dir.path() + "/model.json").toUtf8());
    TestDevice device;
    {
        BackendProcess first(inFolder(dir.path(), 1));
        ASSERT_TRUE(first.isRunning());
        // Sealed with the first instance's keys.
        const QByteArray body = device.seal(Json{{"device", device.deviceRecord()}}, first);
        ASSERT_EQ(runTask(postRaw(first.mainEndpoint() + "/handShakeEnc", body, device.handshakeHeader(), first.caFile())).status, 200);
        first.stop();
    }
    // The devices are stored next to the model file, under its name with ".devices.json" added.
    EXPECT_EQ(QFile::permissions(dir.path() + "/model.json.devices.json") & 0x0077, 0);
    BackendProcess second(inFolder(dir.path(), 1));
    // Unset only after the second instance has started, so it gets the same setting.
    qunsetenv("ZELVO_BACKEND_STATE_FILE");
    ASSERT_TRUE(second.isRunning());
    // The device never shook hands with this process. It is known only through the stored devices,
    // and the persisted keys let it seal for this instance.
    const Json reply = runTask(postRaw(second.mainEndpoint() + "/getWarnings", device.seal(Json::object(), second),
                                    device.userID.toUtf8(), second.caFile())).json();
    ASSERT_TRUE(reply.is_object() && reply["data"].is_object()) << reply.dump();
    EXPECT_TRUE(device.open(reply["data"], second).opened());
}

TEST(StandinSeed, ASeedFileRunsItsCommandsInOrderBeforeTheFirstRequest)
{
    QTemporaryDir dir;
    QFile seed(dir.filePath("seed.json"));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    const Json warning = {{"message", "Maintenance tonight"}, {"block", false}, {"startsAt", 0},
                          {"expiresAt", 4102444800000}, {"createdAt", 0}, {"updatedAt", 1}};
    Json commands = Json::array();
    // Both seed commands set PASS-1; the second one gives maxDevices 3.
    commands.push_back({{"op", "seed"}, {"passes", Json::array({{{"code", "PASS-1"}, {"maxDevices", 2}}})}});
    commands.push_back({{"op", "seed"}, {"warnings", {{"w1", warning}}},
                        {"passes", Json::array({{{"code", "PASS-1"}, {"maxDevices", 3}}})}});
    // A server command ("cmd") may sit in the same list as model commands ("op").
    commands.push_back({{"cmd", "fault"}, {"kind", "nullData"}, {"function", "getWarnings"}});
    seed.write(QByteArray::fromStdString(commands.dump()));
    seed.close();
    // The state folder is a subfolder, kept apart from the seed file.
    BackendProcess backend(inFolder(dir.filePath("state"), 1, seed.fileName()));
    ASSERT_TRUE(backend.isRunning());
    const Json state = backend.control({{"op", "state"}});
    ASSERT_EQ(state["passes"].size(), 1u) << state.dump();
    EXPECT_EQ(state["passes"][0]["code"], "PASS-1");
    // "remaining" equals the later command's maxDevices.
    EXPECT_EQ(state["passes"][0]["remaining"], 3) << "the later command replaces the pass";
    EXPECT_EQ(state["warnings"], (Json{{"w1", warning}}));
    // Server commands too: the fault answers the first call.
    EXPECT_EQ(runTask(postRaw(backend.mainEndpoint() + "/getWarnings", "{}", "nobody", backend.caFile())).json(),
              (Json{{"data", nullptr}, {"error", nullptr}}));
}

TEST(StandinSeed, ABadSeedFileStopsTheStartWithItsReason)
{
    QTemporaryDir dir;
    // Writes the text and returns the file's path for the case table.
    auto write = [&](const char *name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const struct {
        QString file;
        const char *reason;
    } cases[] = {
        {dir.filePath("missing.json"), "cannot be read"},
        {write("text.json", "op: seed"), "is not JSON"},
        {write("object.json", R"({"op": "seed"})"), "is not a JSON array of commands"},
        {write("refused.json", R"([{"cmd": "ping"}, {"op": "noSuchOp"}])"), "command 2 refused: unknown op noSuchOp"},
    };
    for (const auto &c : cases) {
        QProcess backend;
        // Started directly, so the test can read its exit code and standard error.
        backend.start(BackendProcess::program(), {"--state-dir", dir.filePath("state"), "--relays", "1", "--seed", c.file});
        // The process must end by itself within 10 s.
        ASSERT_TRUE(backend.waitForFinished(10000)) << c.reason;
        EXPECT_EQ(backend.exitCode(), 1) << c.reason;
        EXPECT_FALSE(backend.readAllStandardOutput().contains("listening")) << c.reason;
        const QString error = QString::fromUtf8(backend.readAllStandardError());
        // Each error has the form "seed file <path>: <reason>".
        EXPECT_TRUE(error.contains("seed file " + c.file + ": " + c.reason)) << error.toStdString();
    }
}
