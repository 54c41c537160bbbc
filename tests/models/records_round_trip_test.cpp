// Every record with a writer: what it reads, it writes back key for key, in the writer's order.
#include "models/country_region_model.h"
#include "models/curve_key_model.h"
#include "models/device.h"
#include "models/encrypted_object.h"
#include "models/group_model.h"
#include "models/network_data_model.h"
#include "models/network_setup_response.h"
#include "models/notification_model.h"
#include "models/pending_response.h"
#include "models/signed_zelvo_object.h"
#include "models/virtual_machine.h"
#include "models/warning_model.h"
#include "models/wg_config_model.h"
#include "models/zelvo_certificate.h"
#include "models/zelvo_network_model.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Used wherever a record nests a signed object. Its three fields are text the writer gives back
// unchanged.
const char *const kCert = R"({"data": "eyJjZXJ0aWZpY2F0ZUlEIjoiY2VydF8xIn0=",
    "dataHash": "5d41402abc4b2a76b9719d911017c592", "signature": "c2lnbmF0dXJl"})";

// optional fields such as privateKey, endpoint and preSharedKey are null here, so the round trip
// checks that nulls are written as null rather than left out, and that the peers list keeps its
// order.
const char *const kWgConfig = R"({
    "interface": {"privateKey": null, "address": "10.7.0.5/32", "listenPort": 51820,
                  "dns": "10.7.0.1,1.1.1.1"},
    "peers": [
      {"publicKey": "cGVlcjE=", "endpoint": "203.0.113.7:51820",
       "allowedIPs": "10.7.0.0/24,0.0.0.0/0", "preSharedKey": null},
      {"publicKey": "cGVlcjI=", "endpoint": null, "allowedIPs": "10.7.0.9/32",
       "preSharedKey": "cHNr"}
    ]})";

std::string deviceJson(const std::string &id)
{
    // Holds every key the device writer emits, in the writer's order, so the dump comparison
    // matches key for key. decryptedNickname is null because the reader never reads it and the
    // writer writes null; exitNode has no peers because they are never written. Splicing the id in
    // lets one group hold two distinct devices.
    return R"({"deviceID": ")" + id + R"(",
      "deviceInfo": {"name": "Ana's laptop", "model": "Windows 11"},
      "nickname": "bG9jYWw=", "decryptedNickname": null, "isUser": true,
      "edPubKey": "ZWQ=", "wgPubKey": "d2c=", "ipDevice": "10.7.0.5",
      "cert": )" + std::string(kCert) + R"(,
      "exitNode": {"listenPort": "51821", "publicIp": "198.51.100.2", "isInUse": true},
      "broadcastedAsExitNode": true, "isVPN": false, "vmID": null, "vmRegion": "fra1",
      "wgConfig": )" + std::string(kWgConfig) + R"(,
      "groupIDs": {"hub-z": true, "hub-a": false},
      "groupAdminIDs": {"hub-z": {"since": 1700000000000}},
      "isNetworkAdmin": true})";
}

// Holds every key the setup writer emits. error is null, which the writer gives back as null, and
// port is text.
const std::string kSetupResponse = R"({"deviceID": "d-1", "error": null, "networkID": "n-1",
    "ipDevice": "10.7.0.5", "ipNetwork": "10.7.0.1", "msg": "ok", "ownerID": "u-1",
    "networkMask": "10.7", "networkName": "myZelvoNetwork", "edPubKey": "ZWQ=",
    "wgPubKey": "d2c=", "dnsName": "d-1.zelvo", "port": "51820",
    "wgConfig": )" + std::string(kWgConfig) + R"(, "cert": )" + std::string(kCert) + R"(,
    "admins": {"u-1": true, "u-0": false}})";

// A row holds the input text, a function that reads and then writes, and the text to expect when
// the writer's output differs from the input.
struct RoundTrip {
    const char *name;
    std::string input;
    std::function<Json(const Json &)> readWrite;
    std::string expected = {}; // empty: the input itself
};

template <typename T>
std::function<Json(const Json &)> through()
{
    // The output is compared as dump text, so key order, null versus absent, and integer versus
    // text all count.
    return [](const Json &j) { return T::fromJson(j)->toJson(); };
}

template <typename T>
std::function<Json(const Json &)> throughWithId(const char *id)
{
    // id points at a string literal, so capturing the pointer stays valid for the whole test.
    // These readers take the ID separately, and their writers put it first, so their rows carry an
    // expected text.
    return [id](const Json &j) { return T::fromJson(QString::fromLatin1(id), j)->toJson(); };
}

} // namespace

TEST(RecordRoundTrip, WriterGivesBackWhatTheReaderRead)
{
    // Note the mixed number forms the writers must keep: a certificate's expireAt stays text while
    // notBeforeAt and numberOfDevices stay integers; a virtual machine's createdAt stays text. The
    // notification's data object is kept whole, nested list included.
    const std::vector<RoundTrip> table = {
        {"DeviceInfo", R"({"name": null, "model": "Windows 11"})", through<DeviceInfo>()},
        {"ExitNode", R"({"listenPort": "51821", "publicIp": null, "isInUse": false})",
         through<ExitNode>()},
        {"Device", deviceJson("0123456789abcdef0123456789abcdef"), through<Device>()},
        {"WgConfigModel", kWgConfig, through<WgConfigModel>()},
        {"WgConfigModel without peers", R"({"interface": {"privateKey": "cHJpdg==",
            "address": "10.7.0.2/32", "listenPort": 0, "dns": null}, "peers": []})",
         through<WgConfigModel>()},
        {"GroupModel",
         R"({"groupID": "hub-z", "networkID": "n-1", "groupName": "Office",
             "createdAt": 1700000000000, "updatedAt": 1700000000999,
             "admins": {"u-9": true, "u-1": true},
             "devices": {"d-zeta": )" + deviceJson("d-zeta") + R"(,
                         "d-alpha": )" + deviceJson("d-alpha") + "}}",
         through<GroupModel>()},
        {"NetworkSetupResponse", kSetupResponse, through<NetworkSetupResponse>()},
        {"ZelvoNetworkModel",
         R"({"networkID": "n-1", "deviceID": "d-1", "friendlyName": "Home",
             "networkSetupResponse": )" + kSetupResponse + R"(, "deviceIDExitNode": "d-7"})",
         through<ZelvoNetworkModel>()},
        {"ZelvoCertificate",
         R"({"certificateID": "cert_Ab3", "deviceID": "d-1", "networkID": "n-1",
             "ownerID": "u-1", "role": "Admin", "notBeforeAt": 1700000000000,
             "expireAt": "1800000000000", "groupIDs": {"hub-z": true, "hub-a": true},
             "numberOfDevices": 5, "friendlyName": "Lab machines", "devicesInUse": 2})",
         through<ZelvoCertificate>()},
        {"ZelvoCertificate of an owner",
         R"({"certificateID": "c", "deviceID": null, "networkID": "n", "ownerID": "u",
             "role": "Owner", "notBeforeAt": 0, "expireAt": "1", "groupIDs": {},
             "numberOfDevices": 1, "friendlyName": "", "devicesInUse": 0})",
         through<ZelvoCertificate>()},
        {"SignedZelvoObject", kCert, through<SignedZelvoObject>()},
        {"EncryptedObject", R"({"password": "c2VhbGVk", "payload": "cGF5bG9hZA=="})",
         through<EncryptedObject>()},
        {"CurveKeyModel", R"({"privateKey": "cHJpdg==", "wgPubKey": "d2c=", "edPubKey": "ZWQ="})",
         through<CurveKeyModel>()},
        {"VirtualMachine",
         R"({"command": "start", "country": "Germany", "createdAt": "1700000000000",
             "deviceID": "vm-d", "networkID": "n-1", "publicIP": "198.51.100.9",
             "region": "fra1", "status": "RUNNING", "updatedAt": null, "vmID": "vm-1",
             "zone": "fra1-a"})",
         through<VirtualMachine>()},
        {"NetworkDataModel",
         R"({"planExpiration": 1800000000000, "networkID": "n-1", "vpnStartedAt": 1700000000000})",
         through<NetworkDataModel>()},
        {"NotificationModel",
         R"({"title": "Welcome", "body": null, "data": {"link": "zelvomesh://x", "n": [1, 2]},
             "createdAt": 1700000000000, "status": "unread"})",
         throughWithId<NotificationModel>("notif-1"),
         R"({"notificationID": "notif-1", "title": "Welcome", "body": null,
             "data": {"link": "zelvomesh://x", "n": [1, 2]}, "createdAt": 1700000000000,
             "status": "unread"})"},
        {"WarningModel",
         R"j({"message": "Maintenance [tonight](https://example.org)", "block": true,
             "expiresAt": 1800000000000, "startsAt": 1700000000000,
             "createdAt": 1690000000000, "updatedAt": 1695000000000})j",
         throughWithId<WarningModel>("warn-1"),
         R"j({"warningID": "warn-1", "message": "Maintenance [tonight](https://example.org)",
             "block": true, "expiresAt": 1800000000000, "startsAt": 1700000000000,
             "createdAt": 1690000000000, "updatedAt": 1695000000000})j"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        const Json input = Json::parse(row.input);
        const Json written = row.readWrite(input);
        // An empty expected text means the writer must give back the input itself. Parsing the
        // expected text first removes the effect of its whitespace on the comparison.
        const Json expected = row.expected.empty() ? input : Json::parse(row.expected);
        EXPECT_EQ(written.dump(), expected.dump());
    }
}

TEST(RecordRoundTrip, ReadOnlyRecordsKeepWhatTheyRead)
{
    // PendingResponse and CountryRegionModel have no writer of their own, so they are checked
    // field by field. Their nested wgConfig and cert must still write back exactly what was read.
    const auto pending = PendingResponse::fromJson(Json::parse(
        R"({"pendingID": "p-1", "networkID": "n-1", "deviceID": "d-1", "networkMask": "10.7",
            "status": "processed", "wgConfig": )" + std::string(kWgConfig) + R"(,
            "cert": )" + kCert + "}"));
    EXPECT_EQ(pending->pendingID, "p-1");
    EXPECT_EQ(pending->status, "processed");
    EXPECT_EQ(pending->wgConfig->toJson().dump(), Json::parse(kWgConfig).dump());
    EXPECT_EQ(pending->cert->toJson().dump(), Json::parse(kCert).dump());

    const auto region = CountryRegionModel::fromJson(Json::parse(
        R"({"country": "Germany", "city": "Frankfurt", "isoCode": "DE", "regionName": "do-fra1"})"));
    EXPECT_EQ(region->country, "Germany");
    // The single city text becomes a one-element cities list.
    EXPECT_EQ(region->cities, QStringList{"Frankfurt"});
    EXPECT_EQ(region->isoCode, "DE");
    EXPECT_EQ(region->regionName, "do-fra1");
}

TEST(RecordRoundTrip, WriteOnlyRecords)
{
    // DeviceList and NetworkSetupRequest are only written. A full device inside the list writes
    // out the same as its input, and a device read from deviceID alone still writes that ID.
    DeviceList list;
    list.devices = {Device::fromJson(Json::parse(deviceJson("d-2"))),
                    Device::fromJson(Json::parse(R"({"deviceID": "d-1"})"))};
    const Json written = list.toJson();
    ASSERT_EQ(written["devices"].size(), 2u);
    EXPECT_EQ(written["devices"][0].dump(), Json::parse(deviceJson("d-2")).dump());
    EXPECT_EQ(written["devices"][1]["deviceID"], "d-1");

    // The writer emits the fields in declaration order as compact JSON with no spaces, so the
    // whole text can be compared as one string.
    NetworkSetupRequest request{"d-1", "ZWQ=", "d2c=", "myZelvoNetwork"};
    EXPECT_EQ(request.toJson().dump(),
              R"({"deviceID":"d-1","edPubKey":"ZWQ=","wgPubKey":"d2c=","networkName":"myZelvoNetwork"})");
}
