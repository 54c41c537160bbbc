/*
 * Tests exporting the user's identity as password-sealed JSON and importing it into another
 * installation. ProfileTest wipes the secure store, its backup and AppState before and after each
 * test. makeInstallation then builds an account, keys and optionally two networks, with netB as
 * the current one. Identity snapshots let two states be compared field by field, and imports run
 * through importOutcome on a virtual clock, so true, false and a thrown runtime_error become
 * imported, refused and failed. The cases cover a round trip, bad passwords or text, profiles
 * sealed by hand, incomplete profiles, the order of tunnel stopping, and store writes that fail.
 */
#include "core/state/app_state.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/identity_hooks.h"
#include "core/security/network_records.h"
#include "core/profile/profile_transfer.h"
#include "core/security/secure_store.h"
#include "core/security/crypto_device.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/encoding.h"
#include "core/events/file_logger.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"

#include <QFile>
#include <gtest/gtest.h>

using zelvo::test::runTask;
using zelvo::test::VirtualScheduler;

namespace {

// The transfer password for every export here and for the imports meant to succeed.
const QString kTransferPassword = QStringLiteral("correct horse battery");

// Builds a network and its setup response with the same network ID and device ID, so a saved
// network points at that device. Its friendly name is "net " plus the ID.
ZelvoNetworkModelPtr network(const QString &id, const QString &deviceID)
{
    auto response = std::make_shared<NetworkSetupResponse>();
    response->deviceID = deviceID;
    response->networkID = id;
    response->networkName = QStringLiteral("net ") + id;
    response->ipNetwork = QStringLiteral("10.8.0.1");
    auto n = std::make_shared<ZelvoNetworkModel>();
    n->networkID = id;
    n->deviceID = deviceID;
    n->friendlyName = response->networkName;
    n->networkSetupResponse = response;
    return n;
}

// refused: importUserProfile returned false. failed: it threw a runtime_error, which importOutcome
// catches.
enum class Import { refused, imported, failed };

// The import's outcome; its error is caught here (a waited task that throws never ends).
QCoro::Task<Import> importOutcome(QString profile, QString password)
{
    try {
        co_return co_await Utils::importUserProfile(profile, password) ? Import::imported : Import::refused;
    } catch (const std::runtime_error &) {
        // Only std::runtime_error is mapped here; any other exception still leaves the coroutine.
        co_return Import::failed;
    }
}

// The parts of the identity an import replaces, gathered from AppState and the stores.
struct Identity {
    QString userID;
    QString deviceID;
    QString privateKey;
    QString wgPubKey;
    QString aesPassword;
    QStringList networks;
    QString currentNetwork;
};

Identity currentIdentity()
{
    Identity id;
    id.userID = AppState::userID.value_or(QString());
    id.deviceID = Utils::getDeviceID();
    // No stored curve keys gives empty key strings instead of failing.
    const auto keys = Utils::getUserCurveKeys();
    id.privateKey = keys ? keys->privateKey : QString();
    id.wgPubKey = keys ? keys->wgPubKey : QString();
    id.aesPassword = Utils::getDeviceAESPassword();
    // keys() keeps the map's own order, and it is compared joined below.
    id.networks = AppState::userNetworkMap->keys();
    // No current network reads as an empty ID.
    id.currentNetwork = AppState::userCurrentNetwork ? AppState::userCurrentNetwork->networkID.value_or(QString()) : QString();
    return id;
}

void expectSame(const Identity &a, const Identity &b)
{
    EXPECT_EQ(a.userID.toStdString(), b.userID.toStdString());
    EXPECT_EQ(a.deviceID.toStdString(), b.deviceID.toStdString());
    EXPECT_EQ(a.privateKey.toStdString(), b.privateKey.toStdString());
    EXPECT_EQ(a.wgPubKey.toStdString(), b.wgPubKey.toStdString());
    EXPECT_EQ(a.aesPassword.toStdString(), b.aesPassword.toStdString());
    // Joined with commas, so the count, the names and their order must all match.
    EXPECT_EQ(a.networks.join(',').toStdString(), b.networks.join(',').toStdString());
    EXPECT_EQ(a.currentNetwork.toStdString(), b.currentNetwork.toStdString());
}

// Refuses exactly one write of the store, the n-th from now (0 is the next), as a disk that is
// full for a moment; the store keeps the bytes as they are otherwise.
class OneFailingWrite final : public zelvo::platform::DataProtection {
public:
    // failing counts from construction: 0 refuses the very next protect call.
    explicit OneFailingWrite(int failing) : m_failing(failing) {}
    std::optional<std::string> protect(const std::string &plain) const override
    {
        // Post-increment compares the count before this write. With failing 2, writes 0 and 1
        // pass, write 2 is refused and every later write passes. m_writes is mutable because
        // protect is const.
        if (m_writes++ == m_failing)
            return std::nullopt;
        return plain;
    }
    std::optional<std::string> unprotect(const std::string &stored) const override { return stored; }

private:
    int m_failing;
    mutable int m_writes = 0;
};

class ProfileTest : public ::testing::Test {
protected:
    // Clearing again on teardown keeps one test's stored entries out of the next test.
    void SetUp() override { startOver(); }
    void TearDown() override { startOver(); }

    // A fresh installation: empty stores and state, then a new account, keys and two networks.
    static void startOver()
    {
        // Both the store file and its backup go, then all in-memory state.
        zelvo::SecureStore::shared().removeAll();
        zelvo::SecureStore::shared().removeBackup();
        AppState::resetAllFields();
    }

    // The device ID is read after the account and keys exist. With withNetworks false it returns
    // before any network is saved, so there is no current network.
    static void makeInstallation(bool withNetworks = true)
    {
        AuthService::checkAuthentication();
        Utils::generateAndSaveUserKeys();
        const QString device = Utils::getDeviceID();
        if (!withNetworks)
            return;
        ASSERT_TRUE(Utils::saveNetworkForNetworkID(QStringLiteral("netA"), network(QStringLiteral("netA"), device)));
        ASSERT_TRUE(Utils::saveNetworkForNetworkID(QStringLiteral("netB"), network(QStringLiteral("netB"), device)));
        ASSERT_TRUE(Utils::saveCurrentNetwork(network(QStringLiteral("netB"), device)));
    }

    // Reads the raw file of the store or of its backup. A missing file reads as empty, so a
    // comparison also catches a file being created or removed.
    static QByteArray storeBytes(bool backup = false)
    {
        auto &store = zelvo::SecureStore::shared();
        QFile f(backup ? store.backupPath() : store.filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // nullopt when the export fails, as it does without a network.
    std::optional<QString> exportProfile()
    {
        return runTask(Utils::generateEncryptedProfileWithPassword(kTransferPassword));
    }

    // Runs the import on virtual time, past its 4-s wait.
    Import import(const QString &profile, const QString &password)
    {
        // The scheduler exists before the task starts, so the import's wait runs on virtual time.
        // Advancing 4000 ms ends that wait before runTask drives the rest.
        VirtualScheduler clock;
        auto task = importOutcome(profile, password);
        clock.advanceBy(4000);
        return runTask(std::move(task));
    }
};

// The outer JSON has exactly "password" and "payload", and the log holds the two progress lines.
// An import on a second installation then restores the first identity, both in memory and after a
// reload from the stores.
TEST_F(ProfileTest, ExportThenImportElsewhereRestoresTheIdentity)
{
    makeInstallation();
    const Identity before = currentIdentity();
    const auto profile = exportProfile();
    ASSERT_TRUE(profile.has_value());
    const Json outer = Json::parse(profile->toStdString());
    std::vector<std::string> keys;
    // Keys are collected in iteration order and compared as a list, so any extra key fails the
    // check.
    for (auto it = outer.begin(); it != outer.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"password", "payload"}));
    const QString log = runTask(FileLogger::readLog());
    EXPECT_TRUE(log.contains("] Prepared data map for encryption\n"));
    EXPECT_TRUE(log.contains("] Successfully encoded final JSON\n"));

    // Another installation with an identity of its own.
    startOver();
    makeInstallation(false);
    // The device IDs must differ, or the restore check below would pass without the import doing
    // anything.
    ASSERT_NE(currentIdentity().deviceID, before.deviceID);

    ASSERT_EQ(import(*profile, kTransferPassword), Import::imported);
    EXPECT_EQ(AppState::deviceAESPasswordCache.value_or(QString()).toStdString(), before.aesPassword.toStdString());
    ASSERT_TRUE(AppState::userCurrentNetwork);
    EXPECT_EQ(AppState::userCurrentNetwork->deviceID.value_or(QString()).toStdString(), before.deviceID.toStdString());
    expectSame(currentIdentity(), before);

    // Also after a restart: what the stores hold.
    AppState::resetAllFields();
    AuthService::checkAuthentication();
    ASSERT_TRUE(Utils::loadNetworkMap());
    Utils::getUserNetworkStoredData();
    expectSame(currentIdentity(), before);
}

// The profile is exported from one installation, then a fresh one is made. Four inputs must each
// fail to decrypt and import as refused, not failed: the real profile with a wrong password, a
// payload with one changed character, non-JSON text, and JSON whose password is a number. The
// store bytes and the identity stay as they were.
TEST_F(ProfileTest, WrongPasswordOrDamagedTextChangesNothing)
{
    makeInstallation();
    const auto profile = exportProfile();
    ASSERT_TRUE(profile.has_value());
    startOver();
    makeInstallation();
    const Identity before = currentIdentity();
    const QByteArray stored = storeBytes();

    Json damaged = Json::parse(profile->toStdString());
    std::string payload = damaged["payload"].get<std::string>();
    // Replaces the middle character with 'A', or with 'B' if it already was 'A', so the payload
    // always changes.
    payload[payload.size() / 2] = payload[payload.size() / 2] == 'A' ? 'B' : 'A';
    damaged["payload"] = payload;
    for (const QString &text : {*profile, QString::fromStdString(damaged.dump()), QStringLiteral("not a profile"),
                                QStringLiteral("{\"password\": 1}")}) {
        // Only the untouched profile gets the wrong password; the others get the right one, so
        // their refusal comes from the text.
        const QString password = text == *profile ? QStringLiteral("wrong password") : kTransferPassword;
        EXPECT_FALSE(Utils::decryptEncryptedProfileWithPassword(text, password).has_value());
        EXPECT_EQ(import(text, password), Import::refused);
    }
    EXPECT_EQ(storeBytes(), stored);
    expectSame(currentIdentity(), before);
}

// Sealed by hand in the profile's format, as another installation writes it.
QString sealProfile(const Json &inner, const QString &transferPassword)
{
    // The payload is AES-encrypted under this inner password. The inner password is in turn
    // AES-encrypted under the first 32 characters of the transfer password's hash.
    const QString innerPassword = QStringLiteral("Q8vN2kLm5pR7sT1wX4yZ6aB9cD3eF0gH");
    Json outer = Json::object();
    outer["password"] = Utils::aesEncryptText(innerPassword, Utils::hashText(transferPassword).left(32))->toStdString();
    outer["payload"] = Utils::aesEncryptText(QString::fromStdString(inner.dump()), innerPassword)->toStdString();
    return QString::fromStdString(outer.dump());
}

// Builds the decrypted payload with each field base64-encoded except deviceID. A null networkMap
// makes userNetworkDataB64 null, so the "no network map" case can be tested.
Json innerMap(const CurveKeyModel &keys, const Json &networkMap)
{
    const auto b64 = [](const QString &t) { return Utils::base64EncodeString(t).toStdString(); };
    Json inner = Json::object();
    // Account credentials are one string. Per the checks below, the e-mail is the part before the
    // first "|||" and the rest is the password.
    inner["oauthB64"] = b64(QStringLiteral("abc@mail.test|||p|||w|d"));
    inner["curveB64"] = b64(QString::fromStdString(keys.toJson().dump()));
    inner["deviceAESPassB64"] = b64(QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz012345"));
    inner["deviceID"] = "D3v1c3Id000000000000000000000000";
    inner["networkB64"] = b64(QString::fromStdString(network("netX", "D3v1c3Id000000000000000000000000")->toJson().dump()));
    inner["userNetworkDataB64"] = networkMap.is_null() ? Json(nullptr) : Json(b64(QString::fromStdString(networkMap.dump())));
    return inner;
}

// A profile sealed by hand opens to the expected e-mail, password, keys, AES password and device
// ID. Imported over a full installation, it sets the device ID and the user ID derived from that
// e-mail and password. Only netX remains in the network map.
TEST_F(ProfileTest, OpensAProfileSealedByAnotherInstallation)
{
    const auto keys = Utils::generateUserCurveKeys();
    const Json map = Json{{"netX", network("netX", "D3v1c3Id000000000000000000000000")->toJson()}};
    const auto opened = Utils::decryptEncryptedProfileWithPassword(sealProfile(innerMap(*keys, map), "pw"), "pw");
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->userEmail.toStdString(), "abc@mail.test");
    // The account password may hold "|||" itself: the e-mail never does.
    EXPECT_EQ(opened->userPassword.toStdString(), "p|||w|d");
    EXPECT_EQ(opened->curveKeys->privateKey, keys->privateKey);
    EXPECT_EQ(opened->deviceAESPass.toStdString(), "AbCdEfGhIjKlMnOpQrStUvWxYz012345");
    EXPECT_EQ(opened->deviceID.value_or(QString()).toStdString(), "D3v1c3Id000000000000000000000000");

    makeInstallation();
    ASSERT_EQ(import(sealProfile(innerMap(*keys, map), "pw"), "pw"), Import::imported);
    EXPECT_EQ(Utils::getDeviceID().toStdString(), "D3v1c3Id000000000000000000000000");
    EXPECT_EQ(AppState::userID.value_or(QString()),
              AuthService::createUserIDFromEmailAndPassword("abc@mail.test", "p|||w|d"));
    EXPECT_EQ(AppState::userNetworkMap->keys(), QStringList{"netX"});
}

// Every value is checked before the first write: an incomplete profile leaves everything as it was.
TEST_F(ProfileTest, IncompleteProfileIsRefusedBeforeAnythingIsWritten)
{
    // Four payloads, each lacking or damaging one value: no network map, a network whose networkID
    // is a number, no deviceID, and a too-short device AES password. Each still opens, but the
    // import throws, so it reports failed. The store bytes, the identity and the curve key cache
    // stay untouched.
    const auto keys = Utils::generateUserCurveKeys();
    const Json map = Json{{"netX", network("netX", "D3v1c3Id000000000000000000000000")->toJson()}};
    Json withoutMap = innerMap(*keys, nullptr);
    Json damagedNetwork = innerMap(*keys, map);
    damagedNetwork["networkB64"] = Utils::base64EncodeString("{\"networkID\": 5}").toStdString();
    Json withoutDevice = innerMap(*keys, map);
    withoutDevice.erase("deviceID");
    Json shortAesPassword = innerMap(*keys, map);
    shortAesPassword["deviceAESPassB64"] = Utils::base64EncodeString("short").toStdString();

    makeInstallation();
    const Identity before = currentIdentity();
    const QByteArray stored = storeBytes();
    for (const Json &inner : {withoutMap, damagedNetwork, withoutDevice, shortAesPassword}) {
        const QString profile = sealProfile(inner, "pw");
        // A profile without a network map still opens.
        EXPECT_TRUE(Utils::decryptEncryptedProfileWithPassword(profile, "pw").has_value());
        EXPECT_EQ(import(profile, "pw"), Import::failed);
    }
    EXPECT_EQ(storeBytes(), stored);
    expectSame(currentIdentity(), before);
    // The cached curve keys are still there, so the failed import did not clear them in memory
    // either.
    ASSERT_TRUE(AppState::curveKeysCache);
}

// The old profile's tunnels are stopped while its network map still names them; a profile that
// does not open stops nothing.
TEST_F(ProfileTest, ImportStopsTheOldProfilesTunnelsBeforeReplacingItsNetworks)
{
    // Sealed before the installation exists, so the profile does not depend on it.
    const auto keys = Utils::generateUserCurveKeys();
    const QString profile =
        sealProfile(innerMap(*keys, Json{{"netX", network("netX", "D3v1c3Id000000000000000000000000")->toJson()}}), "pw");
    makeInstallation();
    QStringList networksWhenStopped;
    int stops = 0;
    // The destructor resets tunnelHooks on every way out of the test, including a failed ASSERT,
    // so the counting hook cannot reach other tests.
    struct HooksBack {
        ~HooksBack() { zelvo::tunnelHooks() = {}; }
    } hooksBack;
    // Counts the stops and records which networks the map named at that moment.
    zelvo::tunnelHooks().stopAllTunnels = [&]() -> QCoro::Task<bool> {
        ++stops;
        networksWhenStopped = AppState::userNetworkMap->keys();
        co_return true;
    };
    EXPECT_EQ(import(profile, "wrong"), Import::refused);
    // The wrong password is refused before any tunnel is stopped.
    EXPECT_EQ(stops, 0);
    ASSERT_EQ(import(profile, "pw"), Import::imported);
    EXPECT_EQ(stops, 1);
    // When the stop ran, the map still held the old netA and netB, so the stop comes before the
    // networks are replaced.
    EXPECT_EQ(networksWhenStopped, (QStringList{"netA", "netB"}));
    EXPECT_EQ(AppState::userNetworkMap->keys(), QStringList{"netX"});
}

TEST_F(ProfileTest, ExportWithoutANetworkFails)
{
    makeInstallation(false);
    // A makeInstallation without networks leaves nothing to export, so the export yields nullopt.
    EXPECT_FALSE(exportProfile().has_value());
}

// The import writes seven entries; whichever of them fails, the import reports it and the store,
// its backup and the process-wide state are as they were, with or without networks before.
TEST_F(ProfileTest, FailedStoreWriteIsReportedAndTheOldEntriesAreBack)
{
    // Exported once from an installation with networks, then imported over fresh installations
    // with and without networks. Each time one write, at index 0, 2, 4, 5 or 6, is refused. The
    // import must report refused, and the store bytes, the backup bytes and the identity must all
    // be unchanged.
    makeInstallation();
    const auto profile = exportProfile();
    ASSERT_TRUE(profile.has_value());
    // Restores the default user data protection when the test ends, whatever the outcome.
    struct ProtectionBack {
        ~ProtectionBack() { zelvo::SecureStore::shared().setProtection(zelvo::platform::makeUserDataProtection()); }
    } protectionBack;
    for (const bool withNetworks : {true, false}) {
        startOver();
        makeInstallation(withNetworks);
        const Identity before = currentIdentity();
        const QByteArray stored = storeBytes();
        const QByteArray backup = storeBytes(true);
        for (const int failing : {0, 2, 4, 5, 6}) {
            SCOPED_TRACE(testing::Message() << "networks " << withNetworks << ", failing write " << failing);
            // A new OneFailingWrite for each index, so its write count starts at zero for this
            // import.
            zelvo::SecureStore::shared().setProtection(std::make_unique<OneFailingWrite>(failing));
            EXPECT_EQ(import(*profile, kTransferPassword), Import::refused);
            EXPECT_EQ(storeBytes(), stored);
            EXPECT_EQ(storeBytes(true), backup);
            expectSame(currentIdentity(), before);
        }
    }
}

} // namespace
