// A record whose JSON breaks its rules fails to read as a whole, nested records included.
#include "models/country_region_model.h"
#include "models/device.h"
#include "models/group_model.h"
#include "models/model_error.h"
#include "models/network_data_model.h"
#include "models/network_setup_response.h"
#include "models/notification_model.h"
#include "models/pending_response.h"
#include "models/signed_zelvo_object.h"
#include "models/warning_model.h"
#include "models/wg_config_model.h"
#include "models/zelvo_certificate.h"
#include "models/zelvo_network_model.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One table row: a name for the trace, a reader that hides the record's type, the JSON text, and
// the message to expect.
struct Failure {
    const char *name;
    std::function<void(const Json &)> read;
    const char *json;
    const char *message; // expected message, or nullptr for any
};

// Wraps T::fromJson so that records of different types fit one vector. The result is dropped
// because only whether the read throws matters.
template <typename T>
std::function<void(const Json &)> reader()
{
    return [](const Json &j) { T::fromJson(j); };
}

template <typename T>
std::function<void(const Json &)> readerWithId()
{
    // The ID is fixed because the failures tested come from the JSON body, not from the ID.
    return [](const Json &j) { T::fromJson(QStringLiteral("id-1"), j); };
}

} // namespace

TEST(RecordReadFailure, FailsAsAWhole)
{
    // Only the region rows check a message. The region reader reports this one fixed text when
    // city is null or when isoCode or regionName is absent.
    const char *const kInvalidRegion = "Invalid JSON data for CountryRegionModel";
    // A null value counts as absent for a required key. listenPort takes only a JSON integer,
    // while certificate counts also take digit text, which must be all digits ("5x" fails).
    // WgConfigModel peers must be a list, whereas ExitNode peers is a map. A failure deep inside a
    // group's device or a stored network's interface fails the outer read.
    const std::vector<Failure> table = {
        // missing required key (null counts as missing)
        {"hub without id", reader<GroupModel>(), R"({"networkID": "n", "groupName": "g"})",
         nullptr},
        {"hub name null", reader<GroupModel>(), R"({"groupID": "h", "networkID": "n", "groupName": null})",
         nullptr},
        {"config without peers", reader<WgConfigModel>(),
         R"({"interface": {"address": "10.7.0.2/32", "listenPort": 1}})", nullptr},
        {"peer without allowedIPs", reader<WgPeerModel>(), R"({"publicKey": "k"})", nullptr},
        {"setup without deviceID", reader<NetworkSetupResponse>(), R"({"networkID": "n"})",
         nullptr},
        {"network without setup", reader<ZelvoNetworkModel>(), R"({"networkID": "n"})", nullptr},
        {"certificate without expireAt", reader<ZelvoCertificate>(),
         R"({"certificateID": "c", "networkID": "n", "ownerID": "u", "role": "Owner"})", nullptr},
        {"signed object without signature", reader<SignedZelvoObject>(),
         R"({"data": "e30=", "dataHash": "h"})", nullptr},
        {"pairing without id", reader<PendingResponse>(), R"({"status": "processed"})", nullptr},
        {"notification without createdAt", readerWithId<NotificationModel>(),
         R"({"title": "t"})", nullptr},
        {"warning without startsAt", readerWithId<WarningModel>(),
         R"({"message": "m", "block": false, "expiresAt": 2, "createdAt": 0, "updatedAt": 0})",
         nullptr},
        // wrong kind
        {"record that is a list", reader<Device>(), R"([{"deviceID": "d"}])", nullptr},
        {"device flag as text", reader<Device>(), R"({"deviceID": "d", "isVPN": "true"})", nullptr},
        {"device id as integer", reader<Device>(), R"({"deviceID": 7})", nullptr},
        {"listenPort as digits text", reader<WgInterfaceModel>(),
         R"({"address": "10.7.0.2/32", "listenPort": "51820"})", nullptr},
        {"listenPort as real number", reader<WgInterfaceModel>(),
         R"({"address": "10.7.0.2/32", "listenPort": 1.5})", nullptr},
        {"peers as map", reader<WgConfigModel>(),
         R"({"interface": {"address": "a", "listenPort": 1}, "peers": {}})", nullptr},
        {"hub membership flag as text", reader<Device>(),
         R"({"deviceID": "d", "groupIDs": {"h": "yes"}})", nullptr},
        {"warning block as integer", readerWithId<WarningModel>(),
         R"({"message": "m", "block": 1, "expiresAt": 2, "startsAt": 1, "createdAt": 0,
             "updatedAt": 0})", nullptr},
        {"notification createdAt as text", readerWithId<NotificationModel>(),
         R"({"title": "t", "createdAt": "1700000000000"})", nullptr},
        {"notification data as list", readerWithId<NotificationModel>(),
         R"({"title": "t", "createdAt": 1, "data": []})", nullptr},
        {"planExpiration as text", reader<NetworkDataModel>(), R"({"planExpiration": "1"})",
         nullptr},
        // nested wrong kind or nested failure
        {"deviceInfo as text", reader<Device>(), R"({"deviceID": "d", "deviceInfo": "laptop"})",
         nullptr},
        {"device cert without hash", reader<Device>(),
         R"({"deviceID": "d", "cert": {"data": "e30=", "signature": "s"}})", nullptr},
        {"exit-node peer that is not a map", reader<Device>(),
         R"({"deviceID": "d", "exitNode": {"peers": {"d-2": "x"}}})", nullptr},
        {"hub with a broken device", reader<GroupModel>(),
         R"({"groupID": "h", "networkID": "n", "groupName": "g",
             "devices": {"d-1": {"deviceID": "d-1"}, "d-2": {"isUser": "no"}}})", nullptr},
        {"stored network with a broken interface", reader<ZelvoNetworkModel>(),
         R"({"networkSetupResponse": {"deviceID": "d",
             "wgConfig": {"interface": {"listenPort": 1}, "peers": []}}})", nullptr},
        {"pairing cert as list", reader<PendingResponse>(), R"({"pendingID": "p", "cert": []})",
         nullptr},
        // unparsable integer text
        {"numberOfDevices not digits", reader<ZelvoCertificate>(),
         R"({"certificateID": "c", "networkID": "n", "ownerID": "u", "role": "Owner",
             "expireAt": "1", "numberOfDevices": "five"})", nullptr},
        {"devicesInUse with trailing letters", reader<ZelvoCertificate>(),
         R"({"certificateID": "c", "networkID": "n", "ownerID": "u", "role": "Owner",
             "expireAt": "1", "devicesInUse": "5x"})", nullptr},
        {"vpnStartedAt not digits", reader<NetworkDataModel>(), R"({"vpnStartedAt": "soon"})",
         nullptr},
        {"vpnStartedAt a boolean", reader<NetworkDataModel>(), R"({"vpnStartedAt": true})",
         nullptr},
        // regions
        {"region with city null", reader<CountryRegionModel>(),
         R"({"country": "Germany", "city": null, "isoCode": "DE", "regionName": "fra1"})",
         kInvalidRegion},
        {"region without isoCode", reader<CountryRegionModel>(),
         R"({"country": "Germany", "city": "Frankfurt", "regionName": "fra1"})", kInvalidRegion},
        {"region without regionName", reader<CountryRegionModel>(),
         R"({"country": "Germany", "city": "Frankfurt", "isoCode": "DE"})", kInvalidRegion},
    };
    // Each row is parsed with the library parser and then read, and the read must throw
    // ModelReadError. Any other exception escapes the catch, and gtest reports it as a failure.
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        const Json json = Json::parse(row.json);
        try {
            row.read(json);
            // Reached only when the read returns normally.
            ADD_FAILURE() << "read did not fail";
        } catch (const ModelReadError &e) {
            // A null message accepts any ModelReadError text.
            if (row.message)
                EXPECT_STREQ(e.what(), row.message);
        }
    }
}

TEST(RecordReadFailure, RegionWithoutCountryIsAKindErrorNotTheRegionMessage)
{
    try {
        // country is checked by the shared required-key rule before the region's own check, so its
        // absence gives a message naming the key rather than the fixed region text.
        CountryRegionModel::fromJson(
            Json::parse(R"({"city": "Frankfurt", "isoCode": "DE", "regionName": "fra1"})"));
        FAIL() << "read did not fail";
    } catch (const ModelReadError &e) {
        EXPECT_STRNE(e.what(), "Invalid JSON data for CountryRegionModel");
        EXPECT_NE(std::string(e.what()).find("country"), std::string::npos) << e.what();
    }
}

// The kinds and the required rule are shared by every record's table: each fault names the
// record that holds the key, the key and the fault.
TEST(RecordReadFailure, MessageNamesTheRecordTheKeyAndTheFault)
{
    // Messages take the form Record: "key" fault. A null required key reads as "is missing", digit
    // text that does not parse gives the same "is not an integer" as a wrong kind, and a nested
    // fault names the inner record (ExitNode, not Device).
    const std::vector<Failure> table = {
        {"record that is a list", reader<Device>(), R"([])", "Device: not a map"},
        {"required key absent", reader<WgPeerModel>(), R"({"publicKey": "k"})",
         R"(WgPeerModel: "allowedIPs" is missing)"},
        {"required key null", reader<GroupModel>(), R"({"groupID": "h", "networkID": "n", "groupName": null})",
         R"(GroupModel: "groupName" is missing)"},
        {"text", reader<Device>(), R"({"deviceID": 7})", R"(Device: "deviceID" is not a text)"},
        {"boolean", reader<Device>(), R"({"isVPN": "true"})", R"(Device: "isVPN" is not a boolean)"},
        {"integer", reader<WgInterfaceModel>(), R"({"address": "a", "listenPort": "1"})",
         R"(WgInterfaceModel: "listenPort" is not an integer)"},
        {"integer text", reader<NetworkDataModel>(), R"({"vpnStartedAt": "soon"})",
         R"(NetworkDataModel: "vpnStartedAt" is not an integer)"},
        {"list", reader<WgConfigModel>(), R"({"interface": {"address": "a", "listenPort": 1}, "peers": {}})",
         R"(WgConfigModel: "peers" is not a list)"},
        {"map of flags", reader<Device>(), R"({"groupIDs": {"h": "yes"}})",
         R"(Device: "groupIDs" holds a value that is not a boolean)"},
        {"nested record", reader<Device>(), R"({"exitNode": {"peers": {"d-2": "x"}}})",
         R"(ExitNode: "peers" holds a value that is not a map)"},
    };
    // Unlike the first table, every row here checks the exact message.
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        try {
            row.read(Json::parse(row.json));
            ADD_FAILURE() << "read did not fail";
        } catch (const ModelReadError &e) {
            EXPECT_STREQ(e.what(), row.message);
        }
    }
}
