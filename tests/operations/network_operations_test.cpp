// Group listing, hubs, devices and network creation against the stand-in.
#include "operations_fixture.h"

#include "core/state/app_state.h"
#include "core/security/network_records.h"
#include "core/network/api_caller_operations_hooks.h"
#include "core/network/api_caller_operations_group_listing.h"
#include "core/state/user_role.h"
#include "core/events/app_notification_center.h"
#include "core/crypto/crypto_utils.h"

#include <QSet>

using namespace zelvo::test;

namespace {

class NetworkOperations : public OperationsTest {};

// Returns the serialized text wrapped as a Json string, so EXPECT_EQ compares the two texts and
// shows them on a mismatch.
Json dump(const Json &j) { return j.dump(); }

TEST_F(NetworkOperations, CreatingSendsTheFixedNameAndThisDevicesKeys)
{
    NetworkSetupResponsePtr setup = joinNewNetwork();
    ASSERT_TRUE(setup);
    // The keys cached when the network was created are the ones the request must carry.
    const CurveKeyModelPtr keys = AppState::curveKeysCache;
    ASSERT_TRUE(keys);
    const Json expected = {{"deviceID", AppState::thisDevice->deviceID.toStdString()},
                           {"edPubKey", keys->edPubKey.toStdString()},
                           {"wgPubKey", keys->wgPubKey.toStdString()},
                           {"networkName", "myZelvoNetwork"}};
    // The network name is fixed text; no argument supplies it.
    EXPECT_EQ(dump(lastRequest("setupNetwork")), dump(expected));
    EXPECT_EQ(setup->deviceID, AppState::thisDevice->deviceID);
    EXPECT_EQ(setup->networkName, QStringLiteral("myZelvoNetwork"));
    EXPECT_EQ(setup->ownerID, AppState::userID);
    ASSERT_TRUE(setup->zelvoCertificate());
    // The creating device's certificate grants the owner role.
    EXPECT_EQ(setup->zelvoCertificate()->role, ZelvomeshRole::owner);
}

// A listing this large is read off the event loop's thread (the reply, its envelope and the
// records) and must come out the same as a small one read in place.
TEST_F(NetworkOperations, ALargeListingReadOffTheThreadKeepsEveryHubAndDeviceInOrder)
{
    joinNewNetwork();
    // 400 added devices in 4 hubs plus this device make the 401 records checked below.
    model("populate", {{"networkID", networkID().toStdString()}, {"devices", 400}, {"hubs", 4}});
    const auto hubs = runTask(api().listGroups());
    ASSERT_TRUE(hubs);
    ASSERT_TRUE(AppState::userDevices);
    EXPECT_EQ(AppState::userDevices->devices.size(), 401);
    // The returned hubs are the same object AppState now holds.
    EXPECT_EQ(hubs.get(), AppState::allGroups.get());
    QSet<QString> ids;
    qsizetype listed = 0;
    for (const auto &hub : *hubs) {
        ASSERT_TRUE(hub->devices);
        for (const auto &[id, device] : *hub->devices) {
            ASSERT_TRUE(device);
            // Each hub's map key must equal the id inside its record.
            EXPECT_EQ(id, device->deviceID);
            ids.insert(id);
            ++listed;
        }
    }
    // 401 distinct ids across all hubs shows no device was lost when the listing was read off the
    // thread.
    EXPECT_EQ(ids.size(), 401);
    // The device list takes each device once, in the order the hubs list them.
    QStringList firstSeen;
    // Builds the expected order: walking the hubs in order, each id is taken the first time it
    // appears.
    QSet<QString> seen;
    for (const auto &hub : *hubs)
        for (const auto &[id, _] : *hub->devices)
            if (!seen.contains(id)) {
                seen.insert(id);
                firstSeen << id;
            }
    QStringList inList;
    for (const auto &device : AppState::userDevices->devices)
        inList << device->deviceID;
    EXPECT_EQ(inList, firstSeen);
    // At least 401 entries, since a device may be listed by more than one hub.
    EXPECT_GE(listed, 401);
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::owner);
}

TEST_F(NetworkOperations, ListingReadsHubsDevicesNetworkDataAndRole)
{
    joinNewNetwork();
    // Set to a lower role first, so owner afterwards shows that the listing itself set the role.
    AppState::userRole = ZelvomeshRole::device;
    const auto hubs = runTask(api().listGroups());
    ASSERT_TRUE(hubs);
    // The listing request names only the network and this device.
    EXPECT_EQ(dump(lastRequest("listNetworkGroups")),
              dump(Json{{"networkID", networkID().toStdString()}, {"deviceID", myDeviceID().toStdString()}}));
    // A new network has one hub, holding only this device, which comes with its mesh
    // configuration.
    ASSERT_EQ(hubs->size(), 1);
    EXPECT_EQ(hubs.get(), AppState::allGroups.get());
    ASSERT_TRUE(AppState::userDevices);
    ASSERT_EQ(AppState::userDevices->devices.size(), 1);
    EXPECT_EQ(AppState::userDevices->devices[0]->deviceID, myDeviceID());
    ASSERT_TRUE(AppState::userDevices->devices[0]->wgConfig);
    ASSERT_TRUE(AppState::currentNetworkData && AppState::currentNetworkData->planExpiration);
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::owner);
}

TEST_F(NetworkOperations, OperationsWithoutTheirPreconditionsSendNothing)
{
    // No current network.
    EXPECT_FALSE(runTask(api().listGroups()));
    // With no current network in AppState, each of these calls fails or returns empty.
    EXPECT_FALSE(runTask(api().useExitNode("x")));
    EXPECT_FALSE(runTask(api().stopExitNode("x", QStringLiteral("y"))));
    EXPECT_FALSE(runTask(api().broadcastExitNode("x")));
    EXPECT_FALSE(runTask(api().stopBroadcastExitNode("x")));
    EXPECT_FALSE(runTask(api().editDeviceNameAndGroups("x", "n", {}, {}, false)));
    EXPECT_TRUE(runTask(api().listZelvoCertificates()).isEmpty());
    EXPECT_FALSE(runTask(api().startZelvoVPNServer("us-east1")));
    EXPECT_FALSE(runTask(api().removeDeviceSelf(std::make_shared<ZelvoNetworkModel>())));
    // A hub that still lists a device.
    auto hub = std::make_shared<GroupModel>();
    hub->groupID = "g";
    hub->networkID = "n";
    // removeGroup refuses a hub whose devices map is not empty, without asking the backend.
    hub->devices = OrderedMap<DevicePtr>{{"d", std::make_shared<Device>()}};
    EXPECT_FALSE(runTask(api().removeGroup(hub)));
    // The backend recorded no request at all across these calls, so every refusal happened before
    // sending.
    EXPECT_EQ(model("requests").value("requests", Json::array()).size(), 0u);
}

TEST_F(NetworkOperations, DeviceInTwoHubsIsHeldOnceAsTheFirstHubListsIt)
{
    joinNewNetwork();
    auto hub = std::make_shared<GroupModel>();
    hub->groupID = "xx";
    hub->networkID = networkID();
    hub->groupName = "Servers";
    // The new hub lists this device, which is already in the main hub, so it now belongs to two
    // hubs.
    hub->admins.insert(*AppState::userID, true);
    hub->devices = OrderedMap<DevicePtr>{{myDeviceID(), std::make_shared<Device>()}};
    ASSERT_TRUE(runTask(api().createGroup(hub)));
    ASSERT_EQ(runTask(api().listGroups())->size(), 2);
    // Two hubs but still one device record: devices are held once by id.
    ASSERT_EQ(AppState::userDevices->devices.size(), 1);

    // Two hubs listing one device with different records: the first hub's record is held.
    auto device = [](const char *id, const char *nickname) {
        return Json{{"deviceID", id}, {"nickname", nickname}};
    };
    // d1 appears in both hubs with different nicknames; only h1's record, listed first, is kept,
    // and the list keeps first-seen order d1, d2, d3.
    overrideReply("listNetworkGroups",
                  {{"groups",
                    {{"h1", {{"groupID", "h1"}, {"networkID", "n"}, {"groupName", "A"},
                             {"devices", {{"d1", device("d1", "first")}, {"d2", device("d2", "two")}}}}},
                     {"h2", {{"groupID", "h2"}, {"networkID", "n"}, {"groupName", "B"},
                             {"devices", {{"d1", device("d1", "second")}, {"d3", device("d3", "three")}}}}}}}});
    ASSERT_TRUE(runTask(api().listGroups()));
    QStringList seen;
    for (const auto &d : AppState::userDevices->devices)
        seen << d->deviceID + "=" + d->nickname.value_or("");
    EXPECT_EQ(seen, (QStringList{"d1=first", "d2=two", "d3=three"}));
}

TEST_F(NetworkOperations, EmptyGroupsKeepTheDevicesButStillUpdateRoleAndNetworkData)
{
    joinNewNetwork();
    ASSERT_TRUE(runTask(api().listGroups()));
    // Kept to check that an empty hub map leaves the very same device list object in place.
    const DeviceListPtr before = AppState::userDevices;
    // With this device no longer the owner on record, the role can only come from isNetworkAdmin,
    // which gives admin.
    AppState::userCurrentNetwork->networkSetupResponse->ownerID = "someone else";
    overrideReply("listNetworkGroups", {{"groups", Json::object()}, {"isNetworkAdmin", true},
                                        {"networkData", {{"planExpiration", 123}, {"networkID", "n"}}}});
    const auto hubs = runTask(api().listGroups());
    ASSERT_TRUE(hubs);
    EXPECT_TRUE(hubs->isEmpty());
    // An empty groups map still replaces the hubs, with an empty list.
    EXPECT_TRUE(AppState::allGroups->isEmpty());
    EXPECT_EQ(AppState::userDevices, before);
    EXPECT_EQ(AppState::userDevices->devices.size(), 1);
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::admin);
    EXPECT_EQ(AppState::currentNetworkData->planExpiration, 123);

    // Without a "groups" map nothing changes at all.
    overrideReply("listNetworkGroups", {{"isNetworkAdmin", false}, {"networkData", {{"planExpiration", 7}}}});
    // Without a groups key the call fails, and the role and plan expiration keep their earlier
    // values instead of taking false and 7.
    EXPECT_FALSE(runTask(api().listGroups()));
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::admin);
    EXPECT_EQ(AppState::currentNetworkData->planExpiration, 123);
}

TEST_F(NetworkOperations, RemovedDeviceListingClearsTheDevicesAndAnnouncesItOnce)
{
    joinNewNetwork();
    ASSERT_TRUE(runTask(api().listGroups()));
    // Leaving goes through the network records, which reach the operation by its hook.
    zelvo::installBackendOperationHooks();
    // Leaving sends deviceRemove for this device, and the backend stops listing it from then on.
    ASSERT_TRUE(runTask(Utils::removeDeviceFromCurrentNetwork()));
    EXPECT_EQ(dump(lastRequest("deviceRemove")),
              dump(Json{{"networkID", networkID().toStdString()}, {"deviceID", myDeviceID().toStdString()}}));

    // The backend now reports this device as not found: the listing fails, AppState's device list
    // is dropped and the removal notice is posted.
    EXPECT_FALSE(runTask(api().listGroups()));
    EXPECT_FALSE(AppState::userDevices);
    EXPECT_EQ(countPosts(AppNotificationName::myDeviceWasRemovedFromNetwork), 1);

    // "found": false for another device is an ordinary listing.
    overrideReply("listNetworkGroups",
                  {{"found", false}, {"deviceID", "another"},
                   {"groups", {{"h", {{"groupID", "h"}, {"networkID", "n"}, {"groupName", "A"},
                                      {"devices", {{"d", {{"deviceID", "d"}}}}}}}}}});
    ASSERT_TRUE(runTask(api().listGroups()));
    EXPECT_EQ(AppState::userDevices->devices.size(), 1);
    // found false naming another device is read as an ordinary listing, and the notice is not
    // posted a second time.
    EXPECT_EQ(countPosts(AppNotificationName::myDeviceWasRemovedFromNetwork), 1);
}

TEST_F(NetworkOperations, HubsAreCreatedAndOnlyEmptyOnesRemoved)
{
    joinNewNetwork();
    auto hub = std::make_shared<GroupModel>();
    hub->groupID = "xx";
    hub->networkID = networkID();
    hub->groupName = "Printers";
    hub->admins.insert(*AppState::userID, true);
    // The request sends devices as null because the hub was made without any.
    ASSERT_TRUE(runTask(api().createGroup(hub)));
    EXPECT_EQ(dump(lastRequest("createGroupForNetwork")),
              dump(Json{{"networkID", networkID().toStdString()}, {"groupName", "Printers"},
                        {"admins", {{AppState::userID->toStdString(), true}}}, {"devices", nullptr}}));

    const auto hubs = runTask(api().listGroups());
    ASSERT_EQ(hubs->size(), 2);
    // The main hub, created with the network, is listed first and the new hub second.
    const GroupModelPtr main = hubs->at(0), printers = hubs->at(1);
    EXPECT_EQ(printers->groupName, QStringLiteral("Printers"));
    // Refused before sending because the main hub lists this device, so no removeGroupFromNetwork
    // request is recorded.
    EXPECT_FALSE(runTask(api().removeGroup(main))); // lists this device
    EXPECT_EQ(requests("removeGroupFromNetwork").size(), 0u);
    EXPECT_TRUE(runTask(api().removeGroup(printers)));
    EXPECT_EQ(dump(lastRequest("removeGroupFromNetwork")),
              dump(Json{{"networkID", networkID().toStdString()}, {"groupID", printers->groupID.toStdString()}}));
    EXPECT_EQ(runTask(api().listGroups())->size(), 1);
    // The stand-in refuses a hub it does not know.
    EXPECT_FALSE(runTask(api().removeGroup(printers)));
}

TEST_F(NetworkOperations, EditingSendsTheHubSelection)
{
    joinNewNetwork();
    auto hub = std::make_shared<GroupModel>();
    hub->networkID = networkID();
    hub->groupName = "Lab";
    ASSERT_TRUE(runTask(api().createGroup(hub)));
    const auto hubs = runTask(api().listGroups());
    // Hubs come back in creation order: main first, then Lab.
    const QString mainID = hubs->at(0)->groupID, labID = hubs->at(1)->groupID;

    ASSERT_TRUE(model("addDevice", {{"networkID", networkID().toStdString()}, {"deviceID", "standin-device"}})["ok"]);
    // The arguments are id, name, admin map, membership map and admin flag; the request shows the
    // third as groupAdminIDs and the fourth as groupIDs, where false takes the device out of main.
    ASSERT_TRUE(runTask(api().editDeviceNameAndGroups("standin-device", "Desk", {{labID, true}},
                                                      {{mainID, false}, {labID, true}}, true)));
    EXPECT_EQ(dump(lastRequest("editDevice")),
              dump(Json{{"deviceID", "standin-device"}, {"networkID", networkID().toStdString()}, {"deviceName", "Desk"},
                        {"groupIDs", {{mainID.toStdString(), false}, {labID.toStdString(), true}}},
                        {"shouldBeAdmin", true}, {"groupAdminIDs", {{labID.toStdString(), true}}}}));
    runTask(api().listGroups());
    const auto &lab = AppState::allGroups->at(1);
    ASSERT_TRUE(lab->devices && lab->devices->contains("standin-device"));
    // The new nickname and the admin flag come back from the backend in the next listing.
    const DevicePtr desk = *lab->devices->find("standin-device");
    EXPECT_EQ(desk->nickname, QStringLiteral("Desk"));
    EXPECT_TRUE(desk->isNetworkAdmin);
    // The device left main because its groupIDs entry for main was false.
    EXPECT_FALSE(AppState::allGroups->at(0)->devices->contains("standin-device"));
    // An unknown device is refused by the stand-in.
    EXPECT_FALSE(runTask(api().editDeviceNameAndGroups("nobody", "x", {}, {}, false)));
}

TEST_F(NetworkOperations, AddingACodeCompletesTheOtherDevicesPairingAndRemovalNeedsBooleanTrue)
{
    NetworkSetupResponsePtr setup = joinNewNetwork();
    // Another device registers as pending under the digest of a random code, as a joining device
    // does.
    OtherDevice joiner(backend);
    const QString code = Utils::generateSecureRandomString();
    const Json pending = joiner.call("devicePending", {{"codeHash", Utils::hashText(code).toStdString()},
                                                       {"deviceID", joiner.deviceID.toStdString()}});
    ASSERT_TRUE(pending.is_object());

    // This device sends the plain code; the backend matches its digest to the pending entry and
    // replies with the joiner's setup.
    const NetworkSetupResponsePtr added = runTask(api().addUserOrDevice(code, "laptop", setup));
    ASSERT_TRUE(added);
    EXPECT_EQ(dump(lastRequest("addDevice")),
              dump(Json{{"deviceID", myDeviceID().toStdString()}, {"ownerID", AppState::userID->toStdString()},
                        {"networkID", networkID().toStdString()}, {"codeToAdd", code.toStdString()},
                        {"nickname", "laptop"}}));
    EXPECT_EQ(added->deviceID, joiner.deviceID);
    EXPECT_EQ(added->networkID, networkID());
    // On its next check the joiner finds its pending entry processed.
    const Json done = joiner.call("devicePendingCheck", {{"pendingID", pending["pendingID"]}});
    EXPECT_EQ(done["status"], "processed");
    // The code digest is of the exact text: another letter case does not match.
    EXPECT_FALSE(runTask(api().addUserOrDevice(code.toUpper(), "again", setup)));

    EXPECT_TRUE(runTask(api().removeDevice(joiner.deviceID, setup)));
    EXPECT_EQ(dump(lastRequest("deviceRemove")),
              dump(Json{{"networkID", networkID().toStdString()}, {"deviceID", joiner.deviceID.toStdString()}}));
    // Only a JSON boolean true counts as removed: the string "true", the number 1 and null each
    // make removeDevice fail.
    for (const Json &removed : {Json("true"), Json(1), Json(nullptr)}) {
        overrideReply("deviceRemove", {{"removed", removed}});
        EXPECT_FALSE(runTask(api().removeDevice("whatever", setup))) << removed.dump();
    }
}

TEST_F(NetworkOperations, AddingNamesTheCertificatesOwnerElseTheRecordsElseThisUser)
{
    NetworkSetupResponsePtr setup = joinNewNetwork();
    // A round trip through JSON gives a separate record, so changing it leaves setup untouched.
    auto withoutCert = NetworkSetupResponse::fromJson(setup->toJson());
    withoutCert->cert = nullptr;
    withoutCert->ownerID = "record-owner";
    // Made from withoutCert, so it has no certificate either; its ownerID is then emptied.
    auto bare = NetworkSetupResponse::fromJson(withoutCert->toJson());
    bare->ownerID = "";
    // Expected owners, in turn: the certificate's owner, then the record's ownerID, then
    // AppState's user when both are missing.
    const std::vector<std::pair<NetworkSetupResponsePtr, std::string>> cases = {
        {setup, AppState::userID->toStdString()}, {withoutCert, "record-owner"}, {bare, AppState::userID->toStdString()}};
    // A certificate naming another owner wins over the record.
    setup->ownerID = "stale";
    // The cases hold shared pointers, so the first case sees the stale ownerID set after the list
    // was built; the certificate's owner still wins.
    for (const auto &[s, owner] : cases) {
        // No device waits for this code, so the backend refuses it, but the request is still
        // recorded and its ownerID can be read.
        runTask(api().addUserOrDevice("aaaa-bbbb-cccc", "x", s)); // no device waits: refused
        EXPECT_EQ(lastRequest("addDevice")["ownerID"], owner);
    }
}

TEST_F(NetworkOperations, AnOrdinaryDeviceIsRefusedAdministration)
{
    OtherDevice owner(backend);
    // Another device creates and owns the network; this device joins as an ordinary member through
    // the pending flow below.
    const Json network = owner.createNetwork();
    ASSERT_TRUE(network.is_object());
    const QString code = Utils::generateSecureRandomString();
    // This device registers as pending under the code's digest, and the owner then adds it with
    // the plain code.
    const PendingResponsePtr pending = runTask(api().sendPendingRequest(Utils::hashText(code)));
    ASSERT_TRUE(pending);
    ASSERT_TRUE(owner.call("addDevice", {{"deviceID", owner.deviceID.toStdString()}, {"ownerID", owner.userID.toStdString()},
                                         {"networkID", network["networkID"]}, {"codeToAdd", code.toStdString()},
                                         {"nickname", "guest"}}).is_object());
    const PendingResponsePtr joined = runTask(api().callCheckPending(pending));
    ASSERT_TRUE(joined);
    // The current network is built by hand from the joined reply; setting it through
    // setUserCurrentNetwork gives the device role.
    auto setup = std::make_shared<NetworkSetupResponse>();
    setup->deviceID = *joined->deviceID;
    setup->networkID = joined->networkID;
    setup->cert = joined->cert;
    auto current = std::make_shared<ZelvoNetworkModel>();
    current->networkID = joined->networkID;
    current->deviceID = joined->deviceID;
    current->networkSetupResponse = setup;
    AppState::setUserCurrentNetwork(current);
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::device);

    ASSERT_TRUE(runTask(api().listGroups()));
    // The listing leaves the role at device; both the owner's device and this one are listed.
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::device);
    EXPECT_EQ(AppState::userDevices->devices.size(), 2);
    auto hub = std::make_shared<GroupModel>();
    hub->networkID = networkID();
    hub->groupName = "Mine";
    // Creating a hub, removing the owner's device and starting a server are each refused for this
    // role.
    EXPECT_FALSE(runTask(api().createGroup(hub)));
    EXPECT_FALSE(runTask(api().removeDevice(owner.deviceID, setup)));
    EXPECT_FALSE(runTask(api().startZelvoVPNServer("us-east1")));
    // Leaving is this device's own business.
    EXPECT_TRUE(runTask(api().removeDeviceSelf(current)));
}

} // namespace

namespace {

std::string messageOf(const std::exception_ptr &error)
{
    // A null error reads as "-", so a listing without errors describes itself the same way on both
    // paths.
    if (!error)
        return "-";
    try {
        // Rethrowing is the only way to reach the message inside an exception_ptr.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    }
}

// Everything a listing read gives, as one text.
std::string described(const zelvo::GroupListing &listing)
{
    // Each flag becomes one digit, so removed, hasGroups and isNetworkAdmin all true give "111".
    std::string out = std::to_string(listing.removed) + std::to_string(listing.hasGroups)
        + std::to_string(listing.isNetworkAdmin) + " error: " + messageOf(listing.error)
        + " data error: " + messageOf(listing.networkDataError);
    if (listing.hubs)
        for (const auto &hub : *listing.hubs)
            out += " hub " + hub->toJson().dump();
    if (listing.devices)
        for (const auto &device : listing.devices->devices)
            out += " device " + device->deviceID.toStdString();
    if (listing.networkData)
        out += " data " + listing.networkData->toJson().dump();
    return out;
}

} // namespace

// A listing kept parsed is read straight into its records; whatever it holds, the outcome is
// the one its JSON values give.
TEST(GroupListingFromDocument, GivesWhatTheJsonValuesGive)
{
    // The same device record is placed in both hubs, so every row that uses hubs reads a device
    // listed twice.
    const std::string device = R"({"deviceID": "d1", "ipDevice": "10.8.0.2", "groupIDs": {"h1": true}})";
    // Hub key h1 differs from its groupID x, so the text reveals which of the two each path uses.
    const std::string hubs = R"({"h1": {"groupID": "x", "networkID": "n", "groupName": "One", "devices": {"d1": )"
        + device + R"(}}, "h2": {"groupID": "h2", "networkID": "n", "groupName": "Two", "devices": {"d1": )" + device
        + R"(, "d2": {"deviceID": "d2"}}}})";
    // The rows cover a normal listing, removal reported for this device and for another, duplicate
    // keys, missing or wrongly typed groups, a non-boolean isNetworkAdmin and unreadable network
    // data.
    const std::vector<std::string> table = {
        R"({"groups": )" + hubs + R"(, "isNetworkAdmin": true, "networkData": {"networkID": "n", "vpnStartedAt": "0"}})",
        R"({"found": false, "deviceID": "this-device", "groups": )" + hubs + "}",
        R"({"found": false, "deviceID": "another-device", "groups": )" + hubs + "}",
        R"({"found": true, "found": false, "deviceID": "this-device"})",
        R"({"isNetworkAdmin": true})",
        R"({"groups": [1], "isNetworkAdmin": true})",
        R"({"groups": {}, "isNetworkAdmin": "yes", "networkData": null})",
        R"({"groups": {"h1": {"groupID": "h1", "networkID": "n"}}, "isNetworkAdmin": true})",
        R"({"groups": {"h1": 7}})",
        R"({"groups": )" + hubs + R"(, "networkData": {"vpnStartedAt": "soon"}})",
        R"({"groups": )" + hubs + R"(, "networkData": [1]})",
        // A hub given twice: its last value in its first place.
        R"({"groups": {"h1": 1, "h2": {"groupID": "h2", "networkID": "n", "groupName": "Two"}, "h1": {"groupID": "h1", "networkID": "n", "groupName": "One"}}})",
        R"({"groups": )" + hubs + R"(, "groups": {}})",
    };
    for (const std::string &text : table) {
        // The reference: the text parsed into a Json value, then read.
        const auto values = zelvo::readGroupListing(zelvo::json::parse(text), QStringLiteral("this-device"));
        // The same text parsed into a document kept in parsed form, which is then read directly.
        auto document = zelvo::json::Document::parse(QByteArray::fromStdString(text),
                                                     zelvo::json::Document::Form::keptParsed);
        ASSERT_TRUE(document.root()) << text;
        const auto direct = zelvo::readGroupListing(document, QStringLiteral("this-device"));
        // Every outcome, error messages included, must match the reference for each row.
        EXPECT_EQ(described(direct), described(values)) << text;
    }
}
