// The stand-in backend's model on its own: the flows a person goes through in the application must
// hold together (addresses, mesh configurations, pairing, exit nodes, servers, refusals).
#include "model/backend_model.h"

#include <gtest/gtest.h>

using namespace zelvo::backend;

namespace {

// One simulated device: the caller passed to every handle call, its X25519 key pair and its random
// 32-character device id.
struct Identity {
    Caller caller;
    X25519KeyPair keys;
    std::string deviceID;
};

// The userID is the SHA-256 hex of the name, so two identities made with the same name share a
// user but get fresh keys and device ids. The remote address is loopback, which getDevicePublicIP
// reports while no exit node is in use.
Identity identity(const std::string &user)
{
    Identity id;
    id.keys = generateX25519KeyPair();
    id.deviceID = randomAlnum(32);
    id.caller.userID = sha256Hex(user);
    id.caller.wgPubKey = id.keys.publicKey;
    // The signer is a temporary. Only its public key is kept.
    id.caller.edPubKey = Ed25519Signer().publicKey();
    id.caller.device = Json{{"deviceID", id.deviceID}, {"deviceInfo", {{"name", "Windows"}, {"model", "windows - " + user}}}};
    id.caller.remoteAddress = "127.0.0.1";
    return id;
}

// Each test gets a fresh model whose time is read from clockMs, so tests move time by adding to
// that field.
class ModelTest : public ::testing::Test {
protected:
    ModelTest()
    {
        ModelOptions o;
        // The lambda captures this, so every time the model asks for the time it reads the current
        // clockMs.
        o.clock = [this] { return clockMs; };
        // A started server appears in listings only once 20000 ms of this clock have passed, as
        // the private server test checks.
        o.serverReadyDelayMs = 20000;
        model = std::make_unique<BackendModel>(o);
    }

    // Runs one call as who. A failure is recorded without stopping the test, and its data is
    // returned anyway.
    Json ok(const std::string &fn, const Json &rq, const Identity &who)
    {
        Reply r = model->handle(fn, rq, who.caller);
        EXPECT_FALSE(r.failed()) << fn << ": " << r.error.dump();
        return r.data;
    }
    Json create(const Identity &owner)
    {
        return ok("setupNetwork", {{"deviceID", owner.deviceID}, {"edPubKey", owner.caller.edPubKey},
                                   {"wgPubKey", owner.keys.publicKey}, {"networkName", "myZelvoNetwork"}}, owner);
    }
    // The full pairing sequence. The joiner registers under the hash of code, the admin adds it
    // with the plain code and the nickname laptop, and the joiner's check returns the outcome.
    Json pair(const Json &setup, const Identity &admin, const Identity &joiner, const std::string &code)
    {
        Json pending = ok("devicePending", {{"codeHash", sha256Hex(code)}, {"deviceID", joiner.deviceID}}, joiner);
        ok("addDevice", {{"deviceID", setup["deviceID"]}, {"ownerID", setup["ownerID"]}, {"networkID", setup["networkID"]},
                         {"codeToAdd", code}, {"nickname", "laptop"}}, admin);
        return ok("devicePendingCheck", {{"pendingID", pending["pendingID"]}}, joiner);
    }
    Json list(const Json &setup, const std::string &deviceID, const Identity &who)
    {
        return ok("listNetworkGroups", {{"networkID", setup["networkID"]}, {"deviceID", deviceID}}, who);
    }
    // Searches every hub of a listing and returns the first match. It returns null when no hub
    // holds the id, which the server-delay checks rely on.
    static Json deviceIn(const Json &listing, const std::string &id)
    {
        for (const auto &[_, hub] : listing["groups"].items())
            if (hub["devices"].contains(id))
                return hub["devices"][id];
        return nullptr;
    }

    // Start time in milliseconds. Tests only ever add to it.
    std::int64_t clockMs = 1767603600000;
    std::unique_ptr<BackendModel> model;
};

TEST_F(ModelTest, NetworkCreationGivesAnOwnerDeviceWithCertificateAndRange)
{
    Identity owner = identity("owner");
    Json setup = create(owner);
    EXPECT_EQ(setup["networkMask"], "10.1");
    EXPECT_EQ(setup["ipNetwork"], "10.1.0.1");
    EXPECT_EQ(setup["ipDevice"], "10.1.0.2");
    EXPECT_EQ(setup["ownerID"], owner.caller.userID);
    EXPECT_EQ(setup["networkName"], "myZelvoNetwork");
    EXPECT_EQ(setup["wgConfig"]["interface"]["address"], "10.1.0.2/32");
    EXPECT_TRUE(setup["wgConfig"]["peers"].empty());
    // The certificate data is base64 of JSON. dataHash is the SHA-256 of the still-encoded text.
    Json cert = Json::parse(base64Decode(setup["cert"]["data"]));
    EXPECT_EQ(cert["role"], "Owner");
    EXPECT_EQ(cert["deviceID"], owner.deviceID);
    EXPECT_EQ(setup["cert"]["dataHash"], sha256Hex(setup["cert"]["data"]));
    // A second network, made by another user, gets the next mask, 10.2.
    EXPECT_EQ(create(identity("other"))["networkMask"], "10.2");
}

TEST_F(ModelTest, PairingCompletesWithMeshConfigurationsBothWays)
{
    Identity owner = identity("owner"), joiner = identity("joiner");
    Json setup = create(owner);
    Json done = pair(setup, owner, joiner, "abcd-EFGH-1234");
    ASSERT_EQ(done["status"], "processed");
    EXPECT_EQ(done["networkID"], setup["networkID"]);
    EXPECT_EQ(done["networkMask"], "10.1");
    EXPECT_EQ(done["deviceID"], joiner.deviceID);
    EXPECT_EQ(done["wgConfig"]["interface"]["address"], "10.1.0.3/32");
    ASSERT_EQ(done["wgConfig"]["peers"].size(), 1u);
    EXPECT_EQ(done["wgConfig"]["peers"][0]["publicKey"], owner.keys.publicKey);
    EXPECT_EQ(done["wgConfig"]["peers"][0]["allowedIPs"], "10.1.0.2/32");
    EXPECT_EQ(done["wgConfig"]["peers"][0]["endpoint"], "127.0.0.1:51820");

    Json listing = list(setup, owner.deviceID, owner);
    Json ownerRec = deviceIn(listing, owner.deviceID);
    // The owner's own configuration now has the joiner as its peer.
    EXPECT_EQ(ownerRec["wgConfig"]["peers"][0]["publicKey"], joiner.keys.publicKey);
    EXPECT_TRUE(deviceIn(listing, joiner.deviceID)["wgConfig"].is_null()) << "only the caller's own configuration is listed";
    EXPECT_EQ(deviceIn(listing, joiner.deviceID)["nickname"], "laptop");
    EXPECT_TRUE(listing["isNetworkAdmin"]);
    // Only the owner's view reports admin rights; the joiner's does not.
    EXPECT_FALSE(list(setup, joiner.deviceID, joiner)["isNetworkAdmin"]);
}

TEST_F(ModelTest, PairingCodeIsCaseSensitiveAndExpires)
{
    Identity owner = identity("owner"), joiner = identity("joiner");
    Json setup = create(owner);
    // Registered under the hash of the lowercase code, so the mixed-case code below does not
    // match.
    ok("devicePending", {{"codeHash", sha256Hex("abcd-efgh-ijkl")}, {"deviceID", joiner.deviceID}}, joiner);
    Json add = {{"deviceID", owner.deviceID}, {"ownerID", owner.caller.userID}, {"networkID", setup["networkID"]},
                {"codeToAdd", "ABCD-efgh-ijkl"}, {"nickname", ""}};
    EXPECT_TRUE(model->handle("addDevice", add, owner.caller).failed());
    // After 600000 ms even the correct code is refused, so a pending request does not outlive that
    // span.
    clockMs += 600000;
    add["codeToAdd"] = "abcd-efgh-ijkl";
    EXPECT_TRUE(model->handle("addDevice", add, owner.caller).failed());
}

TEST_F(ModelTest, AdminOperationsAreRefusedForOrdinaryDevices)
{
    Identity owner = identity("owner"), joiner = identity("joiner");
    Json setup = create(owner);
    pair(setup, owner, joiner, "aaaa-bbbb-cccc");
    const Json net = setup["networkID"];
    // Each call needs admin rights in the network. The newly paired joiner is a plain device, so
    // all seven must fail.
    const std::vector<std::pair<std::string, Json>> adminCalls = {
        {"createGroupForNetwork", {{"networkID", net}, {"groupName", "x"}, {"admins", {{joiner.caller.userID, true}}}, {"devices", nullptr}}},
        {"editDevice", {{"deviceID", owner.deviceID}, {"networkID", net}, {"deviceName", "x"}, {"groupIDs", Json::object()}, {"shouldBeAdmin", false}, {"groupAdminIDs", Json::object()}}},
        {"deviceRemove", {{"networkID", net}, {"deviceID", owner.deviceID}}},
        {"listCertificates", {{"networkID", net}}},
        {"startZelvoVPNServer", {{"cert", {{"password", "p"}, {"payload", "q"}}}, {"deviceID", joiner.deviceID}, {"region", "us-east1"}, {"networkID", net}}},
        {"broadcastAsExitNode", {{"deviceID", joiner.deviceID}, {"networkID", net}, {"exitNodeDeviceID", owner.deviceID}}},
        {"addDevice", {{"deviceID", joiner.deviceID}, {"ownerID", owner.caller.userID}, {"networkID", net}, {"codeToAdd", "x"}, {"nickname", ""}}},
    };
    for (const auto &[fn, rq] : adminCalls) {
        Reply r = model->handle(fn, rq, joiner.caller);
        EXPECT_TRUE(r.failed()) << fn;
    }
    // A device may still leave by itself.
    Reply leave = model->handle("deviceRemove", {{"networkID", net}, {"deviceID", joiner.deviceID}}, joiner.caller);
    // Removing itself succeeds. A listing for that device afterwards holds only found false and
    // the device id.
    EXPECT_EQ(leave.data["removed"], true);
    Json gone = list(setup, joiner.deviceID, joiner);
    EXPECT_EQ(gone, (Json{{"found", false}, {"deviceID", joiner.deviceID}}));
}

TEST_F(ModelTest, PrivateServerIsListedAfterItsDelayAndServesAsExitNode)
{
    Identity owner = identity("owner");
    Json setup = create(owner);
    // The reply comes at once with country Germany for europe-west3 and status creating, and the
    // network's vpnStartedAt is set to the current clock.
    Json vm = ok("startZelvoVPNServer", {{"cert", {{"password", "p"}, {"payload", "q"}}}, {"deviceID", owner.deviceID},
                                         {"region", "europe-west3"}, {"networkID", setup["networkID"]}}, owner);
    EXPECT_EQ(vm["country"], "Germany");
    EXPECT_EQ(vm["status"], "creating");
    const std::string vmDevice = vm["deviceID"];
    EXPECT_TRUE(deviceIn(list(setup, owner.deviceID, owner), vmDevice).is_null());
    EXPECT_EQ(list(setup, owner.deviceID, owner)["networkData"]["vpnStartedAt"], clockMs);

    // At 19999 ms the server is still absent; at exactly 20000 ms it is listed, so the delay is
    // inclusive.
    clockMs += 19999;
    EXPECT_TRUE(deviceIn(list(setup, owner.deviceID, owner), vmDevice).is_null());
    clockMs += 1;
    Json server = deviceIn(list(setup, owner.deviceID, owner), vmDevice);
    ASSERT_TRUE(server.is_object());
    EXPECT_TRUE(server["isVPN"]);
    EXPECT_EQ(server["vmRegion"], "europe-west3");
    EXPECT_EQ(server["exitNode"]["publicIp"], vm["publicIP"]);
    EXPECT_FALSE(server["exitNode"]["isInUse"]);
    // The server's public key is base64 of 32 bytes.
    EXPECT_EQ(base64Decode(server["wgPubKey"].get<std::string>()).size(), 32u);

    EXPECT_EQ(ok("getDevicePublicIP", {{"nothing", "nothing"}}, owner)["publicIp"], "127.0.0.1");
    // Using the server as exit node marks it in use and adds the owner as its peer. The owner's
    // reported IP becomes the server's, and removing the exit node brings back loopback.
    ok("useExitNode", {{"deviceID", owner.deviceID}, {"networkID", setup["networkID"]}, {"exitNodeDeviceID", vmDevice}}, owner);
    Json listing = list(setup, owner.deviceID, owner);
    EXPECT_TRUE(deviceIn(listing, vmDevice)["exitNode"]["isInUse"]);
    EXPECT_TRUE(deviceIn(listing, vmDevice)["exitNode"]["peers"].contains(owner.deviceID));
    EXPECT_EQ(ok("getDevicePublicIP", {{"nothing", "nothing"}}, owner)["publicIp"], vm["publicIP"]);
    ok("removeExitNode", {{"deviceID", owner.deviceID}, {"networkID", setup["networkID"]}, {"exitNodeDeviceID", vmDevice}}, owner);
    EXPECT_EQ(ok("getDevicePublicIP", {{"nothing", "nothing"}}, owner)["publicIp"], "127.0.0.1");

    // Removing the server's device also clears vpnStartedAt.
    EXPECT_EQ(ok("deviceRemove", {{"networkID", setup["networkID"]}, {"deviceID", vmDevice}}, owner)["removed"], true);
    EXPECT_TRUE(list(setup, owner.deviceID, owner)["networkData"]["vpnStartedAt"].is_null());
}

TEST_F(ModelTest, HubsKeepMembershipsInStep)
{
    Identity owner = identity("owner"), joiner = identity("joiner");
    Json setup = create(owner);
    pair(setup, owner, joiner, "aaaa-bbbb-cccc");
    const Json net = setup["networkID"];
    // The joiner ends up in two hubs, the network's first hub and this one. A hub that still holds
    // devices cannot be removed.
    Json hub = ok("createGroupForNetwork", {{"networkID", net}, {"groupName", "Servers"}, {"admins", {{owner.caller.userID, true}}},
                                            {"devices", {{joiner.deviceID, Json::object()}}}}, owner);
    Json listing = list(setup, owner.deviceID, owner);
    ASSERT_EQ(listing["groups"].size(), 2u);
    EXPECT_TRUE(listing["groups"][hub["groupID"].get<std::string>()]["devices"].contains(joiner.deviceID));
    EXPECT_EQ(deviceIn(listing, joiner.deviceID)["groupIDs"].size(), 2u);
    EXPECT_TRUE(model->handle("removeGroupFromNetwork", {{"networkID", net}, {"groupID", hub["groupID"]}}, owner.caller).failed());

    // The hub map is the device's hubs, whole: a move names only the hub it goes to.
    std::string mainHub;
    // setup does not return the first hub's id, so it is found as the hub that is not the new one.
    for (const auto &[id, _] : listing["groups"].items())
        if (id != hub["groupID"])
            mainHub = id;
    // Naming only the new hub takes the joiner out of the first one: groupIDs replaces the
    // device's memberships as a whole.
    ok("editDevice", {{"deviceID", joiner.deviceID}, {"networkID", net}, {"deviceName", ""},
                      {"groupIDs", {{hub["groupID"].get<std::string>(), true}}}, {"shouldBeAdmin", false},
                      {"groupAdminIDs", Json::object()}}, owner);
    listing = list(setup, owner.deviceID, owner);
    EXPECT_FALSE(listing["groups"][mainHub]["devices"].contains(joiner.deviceID));
    EXPECT_TRUE(listing["groups"][hub["groupID"].get<std::string>()]["devices"].contains(joiner.deviceID));
    EXPECT_EQ(deviceIn(listing, joiner.deviceID)["groupIDs"], (Json{{hub["groupID"].get<std::string>(), true}}));
    // Puts the joiner back in both hubs before the next edit.
    ok("editDevice", {{"deviceID", joiner.deviceID}, {"networkID", net}, {"deviceName", ""},
                      {"groupIDs", {{mainHub, true}, {hub["groupID"].get<std::string>(), true}}}, {"shouldBeAdmin", false},
                      {"groupAdminIDs", Json::object()}}, owner);

    // This edit sets the joiner's membership of the new hub to false, which lets that hub be
    // removed. It also renames the device and makes it an administrator.
    ok("editDevice", {{"deviceID", joiner.deviceID}, {"networkID", net}, {"deviceName", "laptop 2"},
                      {"groupIDs", {{hub["groupID"].get<std::string>(), false}}}, {"shouldBeAdmin", true},
                      {"groupAdminIDs", Json::object()}}, owner);
    EXPECT_EQ(ok("removeGroupFromNetwork", {{"networkID", net}, {"groupID", hub["groupID"]}}, owner)["removed"], true);
    Json joinerView = list(setup, joiner.deviceID, joiner);
    EXPECT_TRUE(joinerView["isNetworkAdmin"]);
    EXPECT_EQ(deviceIn(joinerView, joiner.deviceID)["nickname"], "laptop 2");
    // Now an administrator, the joiner may create hubs.
    EXPECT_FALSE(model->handle("createGroupForNetwork", {{"networkID", net}, {"groupName", "Mine"}, {"admins", Json::object()}, {"devices", nullptr}}, joiner.caller).failed());
}

TEST_F(ModelTest, AFrozenClockMovesOnlyWhenAdvanced)
{
    // Advancing by 0 reads the current time without moving it.
    const std::int64_t at = model->control({{"op", "advanceClock"}, {"ms", 0}})["now"];
    model->control({{"op", "set"}, {"clockFrozen", true}});
    clockMs += 5000; // real time passing
    EXPECT_EQ(model->control({{"op", "advanceClock"}, {"ms", 1000}})["now"], at + 1000);
    model->control({{"op", "set"}, {"clockFrozen", false}});
    // While frozen, the 5000 ms added to clockMs were ignored and only the 1000 advanced counted.
    // After unfreezing the model reports at + 6000, so the time that passed while frozen is
    // counted again.
    EXPECT_EQ(model->control({{"op", "advanceClock"}, {"ms", 0}})["now"], at + 6000);
}

TEST_F(ModelTest, OverridesRecordsAndSnapshotsServeTests)
{
    Identity owner = identity("owner");
    Json setup = create(owner);
    // The override answers only the next getWarnings call. The call after it is answered from the
    // model's state, which holds no warnings.
    EXPECT_TRUE(model->control({{"op", "override"}, {"function", "getWarnings"}, {"data", {{"warnings", {{"w", 1}}}}}})["ok"]);
    EXPECT_EQ(ok("getWarnings", Json::object(), owner)["warnings"]["w"], 1);
    EXPECT_EQ(ok("getWarnings", Json::object(), owner)["warnings"], Json::object()) << "an override answers once";
    // Both calls are recorded with the caller's userID, the overridden one as well.
    Json requests = model->control({{"op", "requests"}, {"function", "getWarnings"}})["requests"];
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["userID"], owner.caller.userID);

    // A default-constructed model, restored from the snapshot, answers for the network created in
    // the first model.
    BackendModel copy;
    copy.restore(model->snapshot());
    Reply listing = copy.handle("listNetworkGroups", {{"networkID", setup["networkID"]}, {"deviceID", owner.deviceID}}, owner.caller);
    EXPECT_EQ(listing.data["found"], true);
}

} // namespace
