/*
 * Runs the operations tests against a local backend process. OtherDevice makes a second identity,
 * introduces it with an encrypted handshake, and then sends sealed calls whose replies it opens
 * with the backend's public keys. OperationsTest::SetUp must run before any helper. It clears the
 * process-wide application state, authenticates, saves curve keys, performs this installation's
 * handshake and subscribes an observer. The helpers send {"op": ...} control commands to the
 * backend's model and read back the requests it logged. countPosts reads the observer's counts
 * only after the virtual clock has run its due tasks.
 */
#include "operations_fixture.h"

#include "core/state/app_state.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/events/app_notification_center.h"
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_envelope.h"
#include "core/crypto/crypto_utils.h"

namespace zelvo::test {

OtherDevice::OtherDevice(BackendProcess &backend) : m_backend(backend)
{
    // One random 32-byte secret, clamped for X25519, is the only private key: both public keys are
    // derived from it, and it is passed in both key positions of every seal call below.
    m_privateKey = zelvo::crypto::clampX25519(zelvo::crypto::randomBytes(32));
    m_wgPub = zelvo::crypto::x25519PublicKey(m_privateKey);
    m_edPub = zelvo::crypto::ed25519PublicKey(m_privateKey);
    // The user ID is the hash of two random codes joined by "|||", so each OtherDevice gets a
    // different one.
    userID = Utils::hashText(Utils::generateRandomCode(48) + QStringLiteral("|||") + Utils::generateRandomCode(32));
    deviceID = Utils::generateRandomCode(32);

    // The record is wrapped as {"device": record} and sealed to the backend's X25519 public key
    // before it is posted.
    const Json record = {{"deviceID", deviceID.toStdString()},
                         {"deviceInfo", {{"name", "Windows"}, {"model", "windows - other"}}},
                         {"wgPubKey", m_wgPub.toBase64().toStdString()},
                         {"edPubKey", m_edPub.toBase64().toStdString()}};
    const auto sealed = zelvo::envelope::seal(Json{{"device", record}}, m_privateKey, m_privateKey,
                                              zelvo::crypto::keyFromBase64(backend.x25519PublicKey()));
    // The handshake header is the base64 of four "|||"-separated fields: a hash of a random
    // 4-character code, the user ID, and the two public keys in base64.
    const QByteArray header = (Utils::hashText(Utils::generateRandomCode(4)) + "|||" + userID + "|||"
                               + QString::fromLatin1(m_wgPub.toBase64()) + "|||" + QString::fromLatin1(m_edPub.toBase64()))
                                  .toUtf8()
                                  .toBase64();
    // runTask blocks until the POST completes and only the body is kept; the handshake counts as
    // accepted when "success" appears anywhere in it, and a failed EXPECT does not stop
    // construction.
    const QByteArray answer = runTask(postRaw(backend.mainEndpoint() + "/handShakeEnc",
                                              QByteArray::fromStdString(sealed->dump()), header, backend.caFile()))
                                  .body;
    EXPECT_NE(answer.indexOf("success"), -1) << answer.toStdString();
}

// Later calls send the plain user ID as the header instead of the handshake header, seal the
// request the same way, and open the reply's "data" object with this key and both of the backend's
// public keys.
Json OtherDevice::call(const QString &function, const Json &request)
{
    const QByteArray serverKey = zelvo::crypto::keyFromBase64(m_backend.x25519PublicKey());
    const auto sealed = zelvo::envelope::seal(request, m_privateKey, m_privateKey, serverKey);
    const QByteArray body = runTask(postRaw(m_backend.mainEndpoint() + "/" + function,
                                            QByteArray::fromStdString(sealed->dump()), userID.toUtf8(), m_backend.caFile()))
                                .body;
    // Parsing without exceptions turns a body that is not JSON into a discarded value, which fails
    // is_object, so the call gives null instead of throwing.
    const Json reply = Json::parse(body.toStdString(), nullptr, false);
    if (!reply.is_object() || !reply["data"].is_object())
        return nullptr;
    const auto opened = zelvo::envelope::open(reply["data"], m_privateKey, serverKey,
                                              zelvo::crypto::keyFromBase64(m_backend.ed25519PublicKey()));
    // A data object that fails to open also gives null, so callers only need to test is_object.
    return opened.opened() ? opened.map : Json(nullptr);
}

Json OtherDevice::createNetwork()
{
    // The request carries this device's ID and both public keys; the result is call's opened map,
    // or null on any failure.
    return call(QStringLiteral("setupNetwork"), Json{{"deviceID", deviceID.toStdString()},
                                                     {"edPubKey", m_edPub.toBase64().toStdString()},
                                                     {"wgPubKey", m_wgPub.toBase64().toStdString()},
                                                     {"networkName", "otherNetwork"}});
}

void OperationsTest::SetUp()
{
    ASSERT_TRUE(backend.isRunning());
    backend.applyToSettings();
    // Tests of one process share the process-wide state; each starts from scratch.
    AppState::resetAllFields();
    AppState::userNotifications.clear();
    AppState::allCerts.clear();
    AppState::allCertsNetworkID.reset();
    AppState::dismissedWarningIds.clear();
    AppState::lastFailedProxyIndex = -1;
    // Clears the endpoint remembered from an earlier test in the same process.
    ApiCaller::setLastUsedEndpoint(std::nullopt);

    // Each step is asserted before the next runs: authentication must yield a userID, and the
    // handshake only runs after the curve keys have been generated and saved.
    AuthService::checkAuthentication();
    ASSERT_TRUE(AppState::userID);
    ASSERT_TRUE(Utils::generateAndSaveCurveKeys());
    ASSERT_TRUE(runTask(api().processHandShake()));
    // model fails the test if the backend refuses the setting.
    model("set", Json{{"serverReadyDelayMs", 0}});
    // Each callback captures the name pointer and counts posts under its text; TearDown
    // unsubscribes m_observer so no callback outlives the fixture.
    for (const char *name : {AppNotificationName::syncAll, AppNotificationName::myDeviceWasRemovedFromNetwork}) {
        AppNotificationCenter::subscribe(QString::fromLatin1(name), &m_observer,
                                         [this, name](const QVariant &) { ++m_posts[name]; });
    }
}

void OperationsTest::TearDown() { AppNotificationCenter::unsubscribe(&m_observer); }

// Adds "op" to the arguments; a reply without "ok": true is a non-fatal failure, and the reply is
// returned either way.
Json OperationsTest::model(const std::string &op, Json arguments)
{
    arguments["op"] = op;
    const Json answer = backend.control(arguments);
    EXPECT_EQ(answer.value("ok", false), true) << op << ": " << answer.dump();
    return answer;
}

void OperationsTest::overrideReply(const std::string &function, Json data)
{
    model("override", Json{{"function", function}, {"data", std::move(data)}});
}

Json OperationsTest::requests(const std::string &function)
{
    // A reply without a "requests" field gives an empty array.
    return model("requests", Json{{"function", function}}).value("requests", Json::array());
}

Json OperationsTest::lastRequest(const std::string &function)
{
    const Json all = requests(function);
    // Each entry holds its request under "request", and the newest entry is last; with no entries
    // the result is null.
    return all.empty() ? Json(nullptr) : all.back()["request"];
}

NetworkSetupResponsePtr OperationsTest::joinNewNetwork()
{
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // on failure null is returned and nothing is saved.
    NetworkSetupResponsePtr setup = runTask(api().createNetwork());
    EXPECT_TRUE(setup);
    if (setup)
        Utils::saveCurrentNetworkWithNetworkSetupResponse(setup);
    return setup;
}

QString OperationsTest::myDeviceID() const
{
    // Gives an empty string when no network is current or the current one has no deviceID.
    return AppState::userCurrentNetwork ? AppState::userCurrentNetwork->deviceID.value_or(QString()) : QString();
}

QString OperationsTest::networkID() const
{
    return AppState::userCurrentNetwork ? AppState::userCurrentNetwork->networkID.value_or(QString()) : QString();
}

// Notifications still queued are delivered by runDue before the map is read; a name never posted
// is inserted with a count of zero.
int OperationsTest::countPosts(const char *name)
{
    clock.runDue(); // posted callbacks run as their own zero-delay tasks
    return m_posts[name];
}

} // namespace zelvo::test
