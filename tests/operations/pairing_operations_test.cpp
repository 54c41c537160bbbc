// Pairing from the joining side, and join passes, against the stand-in.
#include "operations_fixture.h"

#include "core/state/app_state.h"
#include "core/security/network_records.h"
#include "core/crypto/crypto_utils.h"
#include "models/model_error.h"

using namespace zelvo::test;

namespace {

// Adds nothing to OperationsTest; it only groups these tests under their own name.
class PairingOperations : public OperationsTest {};

// The exception is caught inside a coroutine: one that escapes to the test's nested event loop
// would never end it.
QCoro::Task<std::string> checkFailure(PendingResponsePtr pending)
{
    // The outcome is reduced to a string the test can compare: "read error" for ModelReadError,
    // "other error" for anything else thrown.
    try {
        co_await ApiCaller::shared().callCheckPending(pending);
        co_return "no error";
    } catch (const ModelReadError &) {
        co_return "read error";
    } catch (...) {
        co_return "other error";
    }
}

// Compares JSON through its dump, so a mismatch prints readable text.
std::string dump(const Json &j) { return j.dump(); }

TEST_F(PairingOperations, ARegisteredCodeIsProcessedOnceAnAdministratorEntersIt)
{
    // The administrator is a second identity, and it owns a network before this device registers
    // any code.
    OtherDevice admin(backend);
    const Json network = admin.createNetwork();
    ASSERT_TRUE(network.is_object());

    const QString code = Utils::generateSecureRandomString();
    // The registration sends only hashText(code); the administrator sends the plain code later,
    // and until then the check returns nothing.
    const PendingResponsePtr pending = runTask(api().sendPendingRequest(Utils::hashText(code)));
    ASSERT_TRUE(pending);
    EXPECT_EQ(dump(lastRequest("devicePending")),
              dump(Json{{"codeHash", Utils::hashText(code).toStdString()},
                        {"deviceID", AppState::thisDevice->deviceID.toStdString()}}));
    EXPECT_FALSE(runTask(api().callCheckPending(pending))) << "not processed yet";
    EXPECT_EQ(dump(lastRequest("devicePendingCheck")), dump(Json{{"pendingID", pending->pendingID.toStdString()}}));

    // The administrator names itself as device and owner and adds the code into its own network.
    ASSERT_TRUE(admin.call("addDevice", {{"deviceID", admin.deviceID.toStdString()}, {"ownerID", admin.userID.toStdString()},
                                         {"networkID", network["networkID"]}, {"codeToAdd", code.toStdString()},
                                         {"nickname", "new pc"}}).is_object());
    const PendingResponsePtr done = runTask(api().callCheckPending(pending));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, QStringLiteral("processed"));
    EXPECT_EQ(done->networkID, QString::fromStdString(network["networkID"]));
    EXPECT_EQ(done->networkMask, QString::fromStdString(network["networkMask"]));
    EXPECT_EQ(done->deviceID, AppState::thisDevice->deviceID);
    ASSERT_TRUE(done->wgConfig && done->cert);
    // The single WireGuard peer is the administrator, identified by its public key; the
    // certificate carries this device's ID.
    ASSERT_EQ(done->wgConfig->peers.size(), 1);
    EXPECT_EQ(done->wgConfig->peers[0]->publicKey, QString::fromLatin1(admin.wgPublicKey().toBase64()));
    EXPECT_EQ(Utils::getDeviceIDFromCert(*done->cert), AppState::thisDevice->deviceID);
}

TEST_F(PairingOperations, AnUnreadableCheckReachesTheCallerAndAFailedRegistrationGivesNothing)
{
    // A pending record built by hand, because the check needs only its pendingID.
    auto pending = std::make_shared<PendingResponse>();
    pending->pendingID = "pnd_x";
    // The overridden reply has status "processed" and nothing else; callCheckPending rejects it by
    // throwing ModelReadError. The override covers only the next reply, so the second check
    // reaches the model.
    overrideReply("devicePendingCheck", {{"status", "processed"}});
    EXPECT_EQ(runTask(checkFailure(pending)), "read error");
    // No reply at all is just no answer yet.
    EXPECT_FALSE(runTask(api().callCheckPending(pending)));

    // With the registration's data nulled, sendPendingRequest returns nothing instead of throwing.
    backend.fault({{"kind", "nullData"}, {"function", "devicePending"}});
    EXPECT_FALSE(runTask(api().sendPendingRequest("digest")));
}

TEST_F(PairingOperations, JoinPassRepliesArePassedOnAsTheyCome)
{
    // Joining a network and listing groups first supplies the device and network IDs used in the
    // redeem.
    joinNewNetwork();
    runTask(api().listGroups());
    // The seeded pass has two device slots and one hub, so validation reports 2 remaining.
    model("seed", {{"passes", {{{"code", "PASS-1"}, {"adminNetworkName", "Studio"}, {"maxDevices", 2},
                                 {"hubDevices", {{"srv", {{"deviceName", "Render box"}}}}}}}}});
    const auto info = runTask(api().validateOrvellaPass("PASS-1"));
    ASSERT_TRUE(info);
    EXPECT_EQ(dump(lastRequest("v1/orvella/validate")), dump(Json{{"code", "PASS-1"}}));
    EXPECT_EQ((*info)["remaining"], 2);
    EXPECT_EQ((*info)["adminNetworkName"], "Studio");
    EXPECT_EQ((*info)["hubDevices"]["srv"]["deviceName"], "Render box");

    const Json devices = Json::array({{{"deviceID", myDeviceID().toStdString()}, {"deviceName", "Windows"}}});
    // Redeeming one device takes one slot: remaining goes from 2 to 1.
    const auto redeemed = runTask(api().redeemOrvellaPass("PASS-1", devices, networkID()));
    ASSERT_TRUE(redeemed);
    EXPECT_EQ(dump(lastRequest("v1/orvella/redeem")),
              dump(Json{{"code", "PASS-1"}, {"networkID", networkID().toStdString()}, {"devices", devices}}));
    EXPECT_EQ((*redeemed)["remaining"], 1);
    // An unknown code still produces a reply carrying an "error" field, so the optional has a
    // value.
    EXPECT_EQ((*runTask(api().validateOrvellaPass("nope")))["error"], "invalid_code");
    backend.fault({{"kind", "json500"}, {"function", "v1/orvella/validate"}});
    // A JSON reply with status 500 gives no value.
    EXPECT_FALSE(runTask(api().validateOrvellaPass("PASS-1")));
}

} // namespace
