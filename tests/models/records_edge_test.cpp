/*
 * Checks record readers and writers at their edges: defaults for absent keys, fields that are read
 * but never written or written but never read, the server's key order kept in maps, times held as
 * text, counts taken from text or integers, role text, certificate decoding and notification
 * status. Three helpers feed the tests: a base certificate with the keys a read needs, a copy of
 * it with one key changed, and a signed object whose data field carries any JSON as base64. The
 * signed-object helper drives both Utils::getZelvoCertificateFromCert and
 * NetworkSetupResponse::zelvoCertificate, so the throwing path and the null-returning path read
 * the same input.
 */
#include "models/device.h"
#include "models/group_model.h"
#include "models/model_error.h"
#include "models/network_setup_response.h"
#include "models/notification_model.h"
#include "models/zelvo_certificate.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// Uses the library's own parser, not zelvo::json::parse, so each input reaches the record reader
// exactly as written.
Json parse(const char *text)
{
    return Json::parse(text);
}

// expireAt is text here while the other tests feed times as integers; the certificate reader keeps
// it as the text "1800000000000".
const char *const kCertificateBase = R"({"certificateID": "c", "networkID": "n", "ownerID": "u",
    "role": "Owner", "expireAt": "1800000000000"})";

// Changes a single field of the base so each check varies one thing; for example,
// certificateWith("numberOfDevices", "5") is the base plus "numberOfDevices":"5".
Json certificateWith(const char *key, Json value)
{
    Json j = parse(kCertificateBase);
    j[key] = std::move(value);
    return j;
}

// The content is dumped to JSON text, then base64-encoded and stored as Latin-1 text in data,
// which is the form the decoding reads. The decoding tests pass with one-letter hash and signature
// values, so decoding does not check them against data.
SignedZelvoObjectPtr signedObjectCarrying(const Json &content)
{
    auto cert = std::make_shared<SignedZelvoObject>();
    cert->data = QString::fromLatin1(QByteArray::fromStdString(content.dump()).toBase64());
    cert->dataHash = "h";
    cert->signature = "s";
    return cert;
}

} // namespace

TEST(DeviceRecord, AbsentKeysTakeTheirDefaults)
{
    // Only nickname is given, so every other field must come out at its default: an empty ID,
    // false flags, no group map and no deviceInfo.
    const auto device = Device::fromJson(parse(R"({"nickname": "n"})"));
    EXPECT_EQ(device->deviceID, "");
    EXPECT_FALSE(device->isUser);
    EXPECT_FALSE(device->broadcastedAsExitNode);
    EXPECT_FALSE(device->isVPN);
    EXPECT_FALSE(device->isNetworkAdmin);
    EXPECT_FALSE(device->groupIDs.has_value());
    EXPECT_EQ(device->deviceInfo, nullptr);

    // The writer still emits keys for absent values: decryptedNickname and exitNode appear as JSON
    // null rather than being left out, and isVPN appears as false.
    const Json written = device->toJson();
    ASSERT_TRUE(written.contains("decryptedNickname"));
    EXPECT_TRUE(written["decryptedNickname"].is_null());
    EXPECT_TRUE(written["exitNode"].is_null());
    EXPECT_EQ(written["isVPN"], false);
}

TEST(DeviceRecord, DecryptedNicknameIsNeverRead)
{
    // The input carries a decryptedNickname, yet the reader leaves the field empty even though the
    // writer emits the key.
    const auto device = Device::fromJson(parse(R"({"deviceID": "d", "decryptedNickname": "x"})"));
    EXPECT_FALSE(device->decryptedNickname.has_value());
}

TEST(ExitNodeRecord, PeersAreReadInOrderAndNeverWritten)
{
    const auto without = ExitNode::fromJson(parse(R"({"listenPort": "51821"})"));
    EXPECT_FALSE(without->peers.has_value());
    // With no peers in the input the optional stays empty, and the writer leaves the key out
    // rather than writing null.
    EXPECT_FALSE(without->toJson().contains("peers"));

    const auto with = ExitNode::fromJson(parse(R"({"isInUse": true, "peers": {
        "d-9": {"publicKey": "k9", "allowedIPs": "10.7.0.9/32"},
        "d-1": {"publicKey": "k1", "allowedIPs": "10.7.0.1/32"}}})"));
    ASSERT_TRUE(with->peers.has_value());
    // The keys come back as d-9 then d-1, the input order rather than sorted order, so the peers
    // map keeps insertion order.
    EXPECT_EQ(with->peers->keys(), (QStringList{"d-9", "d-1"}));
    EXPECT_EQ(with->peers->value("d-1")->publicKey, "k1");
    EXPECT_FALSE(with->toJson().contains("peers"));
}

TEST(GroupRecord, KeepsTheServersOrderAndTheTimesAsText)
{
    const auto group = GroupModel::fromJson(parse(R"({"groupID": "h", "networkID": "n",
        "groupName": "g", "createdAt": 1700000000000, "updatedAt": "1700000000001",
        "admins": {"u-9": true, "u-1": true},
        "devices": {"d-z": {"deviceID": "d-z"}, "d-a": {"deviceID": "d-a"}, "d-m": {}}})"));
    // createdAt arrives as an integer and updatedAt as text, and both are held as the same digit
    // text.
    EXPECT_EQ(group->createdAt, "1700000000000");
    EXPECT_EQ(group->updatedAt, "1700000000001");
    EXPECT_EQ(group->admins.keys(), (QStringList{"u-9", "u-1"}));
    // d-m's empty object still reads as a device, so a Device needs no key to be present.
    EXPECT_EQ(group->devices->keys(), (QStringList{"d-z", "d-a", "d-m"}));
    const Json written = group->toJson();
    // The writer turns the held text back into the integer 1700000000001, not a string.
    EXPECT_EQ(written["updatedAt"], 1700000000001);
    EXPECT_EQ(written["devices"].begin().key(), "d-z");
}

TEST(GroupRecord, AbsentTimesAreTheTextNullAndWrittenAsNull)
{
    const auto group =
        GroupModel::fromJson(parse(R"({"groupID": "h", "networkID": "n", "groupName": "g"})"));
    // An absent time becomes the four-letter text "null", and the writer gives back JSON null for
    // it rather than that string.
    EXPECT_EQ(group->createdAt, "null");
    EXPECT_TRUE(group->admins.isEmpty());
    // An absent admins map reads as empty, but absent devices stays unset, and the writer writes
    // devices as null.
    EXPECT_FALSE(group->devices.has_value());
    const Json written = group->toJson();
    EXPECT_TRUE(written["createdAt"].is_null());
    EXPECT_TRUE(written["devices"].is_null());
}

TEST(CertificateRecord, CountsDefaultAndReadFromTextOrInteger)
{
    const auto plain = ZelvoCertificate::fromJson(parse(kCertificateBase));
    // The defaults are numberOfDevices 1, devicesInUse 0, an empty friendlyName and the text
    // "null" for notBeforeAt.
    EXPECT_EQ(plain->numberOfDevices, 1);
    EXPECT_EQ(plain->devicesInUse, 0);
    EXPECT_EQ(plain->friendlyName, "");
    EXPECT_EQ(plain->notBeforeAt, "null");

    // A count reads the same from digit text or from a JSON integer: both "5" and 5 give 5.
    EXPECT_EQ(ZelvoCertificate::fromJson(certificateWith("numberOfDevices", "5"))->numberOfDevices, 5);
    EXPECT_EQ(ZelvoCertificate::fromJson(certificateWith("numberOfDevices", 5))->numberOfDevices, 5);
    EXPECT_EQ(ZelvoCertificate::fromJson(certificateWith("devicesInUse", "3"))->devicesInUse, 3);
}

TEST(CertificateRecord, HubAdminIsWrittenAsDisplayTextAndReadBackAsDevice)
{
    auto certificate = ZelvoCertificate::fromJson(parse(kCertificateBase));
    certificate->role = ZelvomeshRole::hubAdmin;
    const Json written = certificate->toJson();
    // hubAdmin is written with a space, but the reader maps only "HubAdmin" to hubAdmin, so this
    // role reads back as device; this record's round trip loses the role.
    EXPECT_EQ(written["role"], "Hub Admin");
    EXPECT_EQ(ZelvoCertificate::fromJson(written)->role, ZelvomeshRole::device);
    EXPECT_EQ(ZelvoCertificate::fromJson(certificateWith("role", "HubAdmin"))->role,
              ZelvomeshRole::hubAdmin);
}

TEST(CertificateRecord, DecodedFromASignedObject)
{
    const Json content = certificateWith("role", "admin");
    // The lower-case role "admin" reads as admin, and expireAt is taken from the decoded content.
    const auto certificate = Utils::getZelvoCertificateFromCert(*signedObjectCarrying(content));
    EXPECT_EQ(certificate->role, ZelvomeshRole::admin);
    EXPECT_EQ(certificate->expireAt, "1800000000000");

    // Each of the three inputs must raise ModelReadError: data that is not base64, base64 whose
    // bytes are not JSON, and JSON that lacks the keys a certificate needs.
    SignedZelvoObject notBase64{};
    notBase64.data = "%%%";
    EXPECT_THROW(Utils::getZelvoCertificateFromCert(notBase64), ModelReadError);
    SignedZelvoObject notJson{};
    notJson.data = "bm90IGpzb24=";
    EXPECT_THROW(Utils::getZelvoCertificateFromCert(notJson), ModelReadError);
    EXPECT_THROW(Utils::getZelvoCertificateFromCert(*signedObjectCarrying(parse(R"({"role": "Owner"})"))),
                 ModelReadError);
}

TEST(SetupResponseRecord, ErrorIsHeldAsItsText)
{
    const auto none = NetworkSetupResponse::fromJson(parse(R"({"deviceID": "d"})"));
    EXPECT_FALSE(none->error.has_value());
    EXPECT_TRUE(none->toJson()["error"].is_null());

    // A numeric error code is held as the text "42" and written back as that text, not as an
    // integer.
    const auto coded = NetworkSetupResponse::fromJson(parse(R"({"deviceID": "d", "error": 42})"));
    EXPECT_EQ(coded->error, "42");
    EXPECT_EQ(coded->toJson()["error"], "42");
}

TEST(SetupResponseRecord, CertificateIsDecodedOnceAndKept)
{
    auto response = NetworkSetupResponse::fromJson(parse(R"({"deviceID": "d"})"));
    // This null result is not remembered: after cert is set, the next call decodes.
    EXPECT_EQ(response->zelvoCertificate(), nullptr);

    response->cert = signedObjectCarrying(certificateWith("role", "Owner"));
    const auto first = response->zelvoCertificate();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role, ZelvomeshRole::owner);
    // The second call returns the same pointer, so the certificate is decoded once and cached; the
    // writer never emits it.
    EXPECT_EQ(response->zelvoCertificate(), first);
    EXPECT_FALSE(response->toJson().contains("zelvoCertificate"));

    auto broken = NetworkSetupResponse::fromJson(parse(R"({"deviceID": "d"})"));
    broken->cert = std::make_shared<SignedZelvoObject>();
    broken->cert->data = "e30="; // {}: no certificate fields
    // A certificate that cannot be read yields nullptr here instead of the ModelReadError that
    // getZelvoCertificateFromCert throws.
    EXPECT_EQ(broken->zelvoCertificate(), nullptr);
}

TEST(NotificationRecord, UnreadOnlyForTheExactText)
{
    // Only the exact lower-case text "unread" gives unread. Upper case, an absent status and a
    // number all read as read, and the writer then emits "read".
    const struct {
        const char *json;
        NotificationStatus status;
    } table[] = {
        {R"({"title": "t", "createdAt": 1, "status": "unread"})", NotificationStatus::unread},
        {R"({"title": "t", "createdAt": 1, "status": "UNREAD"})", NotificationStatus::read},
        {R"({"title": "t", "createdAt": 1})", NotificationStatus::read},
        {R"({"title": "t", "createdAt": 1, "status": 0})", NotificationStatus::read},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.json);
        const auto n = NotificationModel::fromJson("id", parse(row.json));
        EXPECT_EQ(n->status, row.status);
        EXPECT_EQ(n->toJson()["status"], row.status == NotificationStatus::unread ? "unread" : "read");
    }
}
