// Exit nodes, the public address, regions and the private server against the stand-in.
#include "operations_fixture.h"

#include "core/state/app_state.h"

using namespace zelvo::test;

namespace {

class ExitNodeAndServerOperations : public OperationsTest {
protected:
    // A device of the current network that can serve as exit node, run by the stand-in.
    QString addExitNode(const char *publicIp)
    {
        // The backend model adds a device to the current network, flagged as exit node and given
        // this public address; the new device's id is read from the reply's device object.
        const Json added = model("addDevice", {{"networkID", networkID().toStdString()}, {"exitNode", true},
                                               {"publicIp", publicIp}, {"nickname", "gateway"}});
        return QString::fromStdString(added["device"]["deviceID"].get<std::string>());
    }
    // Runs a full group listing first so AppState::userDevices is fresh, then scans it for the id,
    // returning nullptr when the listing does not include it; each call costs one listGroups
    // request.
    DevicePtr listed(const QString &id)
    {
        runTask(api().listGroups());
        for (const auto &d : AppState::userDevices->devices)
            if (d->deviceID == id)
                return d;
        return nullptr;
    }
};

// Comparing serialized text means both sides must serialize identically, and a mismatch prints as
// readable JSON.
std::string dump(const Json &j) { return j.dump(); }

TEST_F(ExitNodeAndServerOperations, UsingAnExitNodeMovesThePublicAddressAndStoppingMovesItBack)
{
    joinNewNetwork();
    const QString exit = addExitNode("127.0.0.9");
    EXPECT_EQ(runTask(api().getDevicePublicIP()), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dump(lastRequest("getDevicePublicIP")), dump(Json{{"nothing", "nothing"}}));

    ASSERT_TRUE(runTask(api().useExitNode(exit)));
    const Json use = {{"deviceID", myDeviceID().toStdString()}, {"networkID", networkID().toStdString()},
                      {"exitNodeDeviceID", exit.toStdString()}};
    // The request names this device as the user and the exit node by exitNodeDeviceID; the same
    // body is reused below to check the stop request.
    EXPECT_EQ(dump(lastRequest("useExitNode")), dump(use));
    const DevicePtr gateway = listed(exit);
    // ASSERT rather than EXPECT because the next lines dereference exitNode.
    ASSERT_TRUE(gateway && gateway->exitNode);
    EXPECT_TRUE(gateway->exitNode->isInUse);
    EXPECT_TRUE(gateway->exitNode->peers && gateway->exitNode->peers->contains(myDeviceID()));
    // While the exit node is in use, the reported public address is the one it was created with,
    // 127.0.0.9.
    EXPECT_EQ(runTask(api().getDevicePublicIP()), QStringLiteral("127.0.0.9"));

    ASSERT_TRUE(runTask(api().stopExitNode(exit)));
    // Stopping goes out as removeExitNode with exactly the body that started it.
    EXPECT_EQ(dump(lastRequest("removeExitNode")), dump(use));
    EXPECT_EQ(runTask(api().getDevicePublicIP()), QStringLiteral("127.0.0.1"));
    // listed runs a fresh listing, so this reads the state after the stop rather than the record
    // fetched above.
    EXPECT_FALSE(listed(exit)->exitNode->isInUse);

    // For another device, named explicitly.
    const Json other = model("addDevice", {{"networkID", networkID().toStdString()}})["device"];
    // The second argument names the device to route through the exit node instead of this one;
    // that device's id then appears among the exit node's peers.
    ASSERT_TRUE(runTask(api().useExitNode(exit, QString::fromStdString(other["deviceID"]))));
    EXPECT_EQ(lastRequest("useExitNode")["deviceID"], other["deviceID"]);
    EXPECT_TRUE(listed(exit)->exitNode->peers->contains(QString::fromStdString(other["deviceID"])));
    // The stand-in refuses a device that cannot serve.
    EXPECT_FALSE(runTask(api().useExitNode(QString::fromStdString(other["deviceID"]))));
}

TEST_F(ExitNodeAndServerOperations, BroadcastingIsSentByThisDeviceForTheNamedOne)
{
    joinNewNetwork();
    const QString exit = addExitNode("127.0.0.9");
    ASSERT_TRUE(runTask(api().broadcastExitNode(exit)));
    const Json sent = {{"deviceID", myDeviceID().toStdString()}, {"networkID", networkID().toStdString()},
                       {"exitNodeDeviceID", exit.toStdString()}};
    // The request carries this device as deviceID and the named device as exitNodeDeviceID, and
    // the listed record's broadcastedAsExitNode follows each call.
    EXPECT_EQ(dump(lastRequest("broadcastAsExitNode")), dump(sent));
    EXPECT_TRUE(listed(exit)->broadcastedAsExitNode);
    ASSERT_TRUE(runTask(api().stopBroadcastExitNode(exit)));
    EXPECT_EQ(dump(lastRequest("stopBroadcastAsExitNode")), dump(sent));
    EXPECT_FALSE(listed(exit)->broadcastedAsExitNode);
    EXPECT_FALSE(runTask(api().broadcastExitNode(myDeviceID()))); // no exit-node part
}

TEST_F(ExitNodeAndServerOperations, RegionsReplaceTheListInReplyOrderAndAFailureKeepsIt)
{
    const auto regions = runTask(api().getGCPRegions());
    ASSERT_TRUE(regions);
    EXPECT_EQ(dump(lastRequest("getAllVMRegions")), dump(Json{{"nothing", "nothing"}}));
    // The returned list is the same object now held in AppState::allVMRegions.
    EXPECT_EQ(regions.get(), AppState::allVMRegions.get());
    ASSERT_GE(regions->size(), 2);
    EXPECT_EQ(regions->at(0)->regionName, QStringLiteral("us-east1"));
    // A region's single city text becomes a one-entry cities list.
    EXPECT_EQ(regions->at(0)->cities, QStringList{"South Carolina"});

    // Keys z and a are out of alphabetical order, so sa-1 coming first shows the list keeps reply
    // order; getAllVMPRegions reads the same backend function.
    overrideReply("getAllVMRegions", {{"z", {{"country", "Chile"}, {"city", "Santiago"}, {"isoCode", "CL"}, {"regionName", "sa-1"}}},
                                      {"a", {{"country", "Peru"}, {"city", "Lima"}, {"isoCode", "PE"}, {"regionName", "sa-2"}}}});
    const auto seeded = runTask(api().getAllVMPRegions());
    ASSERT_EQ(seeded->size(), 2);
    EXPECT_EQ(seeded->at(0)->regionName, QStringLiteral("sa-1"));

    // A null city makes the reply unreadable, so the call fails.
    overrideReply("getAllVMRegions", {{"x", {{"country", "Chile"}, {"city", nullptr}, {"isoCode", "CL"}, {"regionName", "r"}}}});
    EXPECT_FALSE(runTask(api().getGCPRegions()));
    backend.fault({{"kind", "error"}, {"function", "getAllVMRegions"}, {"text", "boom"}});
    EXPECT_FALSE(runTask(api().getGCPRegions()));
    // Neither the unreadable reply nor the backend error replaced the list; AppState still holds
    // the one read by getAllVMPRegions.
    EXPECT_EQ(AppState::allVMRegions.get(), seeded.get());
}

TEST_F(ExitNodeAndServerOperations, ServerStartSealsTheNetworkOwnerAndExpiryAndTheServerJoinsAsExitNode)
{
    joinNewNetwork();
    ASSERT_TRUE(runTask(api().listGroups()));
    // Read after listGroups has filled currentNetworkData; the sealed certificate must carry this
    // value as expireAt.
    const qint64 expiry = *AppState::currentNetworkData->planExpiration;
    const VirtualMachinePtr vm = runTask(api().startZelvoVPNServer("europe-west3"));
    ASSERT_TRUE(vm);
    EXPECT_EQ(vm->country, QStringLiteral("Germany"));
    EXPECT_EQ(vm->region, QStringLiteral("europe-west3"));

    // Each recorded call holds the request as sent and, under openedCert, what the backend read
    // out of the sealed certificate.
    const Json sent = requests("startZelvoVPNServer").back();
    std::vector<std::string> keys;
    for (const auto &[k, _] : sent["request"].items())
        keys.push_back(k);
    // The expected order is not alphabetical, so this checks the order the request's fields were
    // written in, not only their presence.
    EXPECT_EQ(keys, (std::vector<std::string>{"cert", "deviceID", "region", "networkID"}));
    // Only the presence of the sealed parts is checked here; their contents are checked through
    // openedCert below.
    EXPECT_TRUE(sent["request"]["cert"].contains("password") && sent["request"]["cert"].contains("payload"));
    EXPECT_EQ(sent["request"]["deviceID"], myDeviceID().toStdString());
    EXPECT_EQ(dump(sent["openedCert"]), dump(Json{{"networkID", networkID().toStdString()},
                                                  {"ownerID", AppState::userID->toStdString()},
                                                  {"expireAt", expiry}}));

    // The started server shows up in the next listing as a device of its own, found by the
    // deviceID the start call returned.
    const DevicePtr server = listed(*vm->deviceID);
    ASSERT_TRUE(server);
    EXPECT_TRUE(server->isVPN);
    EXPECT_EQ(server->vmID, vm->vmID);
    ASSERT_TRUE(server->exitNode);
    // The server's exit node uses the VM's public address, and its record is linked to the VM by
    // vmID.
    EXPECT_EQ(server->exitNode->publicIp, vm->publicIP);
    // Starting the server also sets the network's vpnStartedAt, as read by the fresh listing.
    EXPECT_TRUE(AppState::currentNetworkData->vpnStartedAt);
}

TEST_F(ExitNodeAndServerOperations, ServerStartWithoutNetworkDataSealsANullExpiry)
{
    joinNewNetwork();
    // Without network data the expiry is unknown; the certificate is still sealed, with expireAt
    // null, rather than the call failing.
    AppState::currentNetworkData = nullptr;
    ASSERT_TRUE(runTask(api().startZelvoVPNServer("us-east1")));
    EXPECT_TRUE(requests("startZelvoVPNServer").back()["openedCert"]["expireAt"].is_null());
    // An unknown region is refused.
    EXPECT_FALSE(runTask(api().startZelvoVPNServer("nowhere")));
}

} // namespace
