// The network records: current network, the map of joined networks, certificates, switching
// and leaving, with fakes for the tunnel and backend calls.
#include "core/security/network_records.h"
#include "core/security/stored_preferences.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/encoding.h"
#include "security/store_fixture.h"
#include "support/run_task.h"

using namespace zelvo;
using zelvo::test::runTask;

namespace {

QStringList g_calls;

QCoro::Task<bool> fakeStopTunnel(std::optional<QString> networkID)
{
    g_calls << "stopTunnel:" + networkID.value_or("<current>");
    co_return true;
}

QCoro::Task<bool> fakeStopAll()
{
    g_calls << "stopAllTunnels";
    co_return true;
}

QCoro::Task<bool> fakeRemoveDeviceSelf(const ZelvoNetworkModelPtr &network)
{
    g_calls << "removeDeviceSelf:" + network->networkID.value_or("");
    co_return network->networkID == QStringLiteral("confirmed");
}


SignedZelvoObjectPtr certificate(const Json &content)
{
    auto cert = std::make_shared<SignedZelvoObject>();
    cert->data = Utils::base64EncodeString(QString::fromStdString(content.dump()));
    cert->dataHash = Utils::hashText(cert->data);
    cert->signature = "c2ln";
    return cert;
}

NetworkSetupResponsePtr response(const QString &networkID, const QString &name, const QString &role = {})
{
    Json json = {{"deviceID", "dev-" + networkID.toStdString()},
                 {"networkID", networkID.toStdString()},
                 {"networkName", name.toStdString()},
                 {"ownerID", "owner"}};
    if (!role.isEmpty())
        json["cert"] = certificate({{"certificateID", "cert_1"}, {"networkID", networkID.toStdString()},
                                    {"ownerID", "owner"}, {"role", role.toStdString()}, {"expireAt", "99"}})
                           ->toJson();
    return NetworkSetupResponse::fromJson(json);
}

ZelvoNetworkModelPtr network(const QString &networkID, const QString &name = "net")
{
    auto n = std::make_shared<ZelvoNetworkModel>();
    n->networkID = networkID;
    n->deviceID = "dev-" + networkID;
    n->friendlyName = name;
    n->networkSetupResponse = response(networkID, name);
    return n;
}

class NetworkRecordsTest : public zelvo::test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        g_calls.clear();
        tunnelHooks().stopTunnel = fakeStopTunnel;
        tunnelHooks().stopAllTunnels = fakeStopAll;
        backendHooks().removeDeviceSelf = fakeRemoveDeviceSelf;
    }
};

} // namespace

TEST_F(NetworkRecordsTest, CurrentNetworkFromASetupResponse)
{
    ASSERT_TRUE(Utils::saveCurrentNetworkWithNetworkSetupResponse(response("n1", "myZelvoNetwork", "Admin")));
    const auto current = AppState::userCurrentNetwork;
    ASSERT_TRUE(current);
    EXPECT_EQ(current->friendlyName, "myZelvoNetwork");
    EXPECT_EQ(current->networkID, "n1");
    EXPECT_EQ(current->deviceID, "dev-n1");
    EXPECT_FALSE(current->deviceIDExitNode);
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::admin);

    // A restart reads it back and makes it current, role included.
    AppState::resetAllFields();
    const auto loaded = Utils::getUserNetworkStoredData();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->toJson(), current->toJson());
    // The read makes the loaded record current by pointer, and restores the role from the stored
    // data as well.
    EXPECT_EQ(AppState::userCurrentNetwork, loaded);
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::admin);
}

TEST_F(NetworkRecordsTest, UnreadableCurrentNetworkGivesNone)
{
    // Four stored values are checked: an empty text, text that is not base64, an empty JSON
    // object, and an object holding only a network id; each must read as no network and leave no
    // current network.
    for (const QString &stored : {QString(), QStringLiteral("%%"), Utils::base64EncodeString("{}"),
                                  Utils::base64EncodeString("{\"networkID\":\"x\"}")}) {
        ASSERT_TRUE(Utils::saveToSecureStore("networkData", stored));
        EXPECT_FALSE(Utils::getUserNetworkStoredData()) << stored.toStdString();
        EXPECT_FALSE(AppState::userCurrentNetwork);
    }
}

TEST_F(NetworkRecordsTest, FailedWriteStillMakesTheNetworkCurrentButReportsFalse)
{
    // FailingProtection makes every secure-store write fail, so this checks what each save does
    // when its write fails.
    SecureStore::shared().setProtection(std::make_unique<zelvo::test::FailingProtection>());
    const auto n = network("n1");
    // The current network is set in memory before the write, so it stays current even though the
    // call reports false.
    EXPECT_FALSE(Utils::saveCurrentNetwork(n));
    EXPECT_EQ(AppState::userCurrentNetwork, n);
    // The map, unlike the current network, is updated only after a successful write, so it stays
    // empty.
    EXPECT_FALSE(Utils::saveNetworkForNetworkID("n1", n));
    EXPECT_TRUE(AppState::userNetworkMap->isEmpty());
}

TEST_F(NetworkRecordsTest, NetworkMapInJoiningOrder)
{
    // With nothing stored, loading the map reports false.
    EXPECT_FALSE(Utils::loadNetworkMap());
    const auto first = network("zz");
    // "zz" is saved before "aa" so that reading back "zz" first after the reload proves joining
    // order is kept, not key order.
    ASSERT_TRUE(Utils::saveNetworkForNetworkID("zz", first));
    ASSERT_TRUE(Utils::saveNetworkForNetworkID("aa", network("aa")));
    // The map holds the copy read back, not the record passed in.
    EXPECT_NE(AppState::userNetworkMap->value("zz"), first);
    EXPECT_EQ(AppState::userNetworkMap->value("zz")->toJson(), first->toJson());

    AppState::resetAllFields();
    ASSERT_TRUE(Utils::loadNetworkMap());
    ASSERT_EQ(AppState::userNetworkMap->size(), 2);
    EXPECT_EQ(AppState::userNetworkMap->begin()->first, "zz");
    // Each network also has its own entry under "userNetworkKey|<id>", holding the base64 of its
    // JSON dump; rebuilding network("aa") gives the same bytes because the helper is
    // deterministic.
    EXPECT_EQ(Utils::getFromSecureStore("userNetworkKey|aa"), Utils::base64EncodeString(QString::fromStdString(network("aa")->toJson().dump())));

    // Removing a network deletes its own entry and persists the smaller map, as the reload that
    // follows shows.
    ASSERT_TRUE(Utils::removeNetworkForNetworkID("zz"));
    EXPECT_FALSE(Utils::getFromSecureStore("userNetworkKey|zz"));
    AppState::resetAllFields();
    ASSERT_TRUE(Utils::loadNetworkMap());
    ASSERT_EQ(AppState::userNetworkMap->size(), 1);
    EXPECT_TRUE(AppState::userNetworkMap->contains("aa"));

    // An unreadable map leaves the one in memory alone.
    const auto held = AppState::userNetworkMap;
    // A stored map whose value is not a network record fails to load; the pointer comparison shows
    // the held map object is not replaced.
    ASSERT_TRUE(Utils::saveToSecureStore("userNetworkMapKey", Utils::base64EncodeString("{\"x\":{}}")));
    EXPECT_FALSE(Utils::loadNetworkMap());
    EXPECT_EQ(AppState::userNetworkMap, held);
}

TEST_F(NetworkRecordsTest, Certificates)
{
    // A certificate payload that names a device id, used for both the per-network certificate map
    // and the device-id lookup.
    const auto cert = certificate({{"certificateID", "cert_1"}, {"deviceID", "dev-7"}, {"networkID", "n1"},
                                   {"ownerID", "o"}, {"role", "Device"}, {"expireAt", "99"}});
    ASSERT_TRUE(Utils::saveCertForNetworkID(*cert, "n1"));
    ASSERT_TRUE(AppState::userCertsMap->contains("n1"));
    EXPECT_EQ(AppState::userCertsMap->value("n1")->toJson(), cert->toJson());
    EXPECT_EQ(Utils::getDeviceIDFromCert(*cert), "dev-7");

    const auto withoutDevice = certificate({{"certificateID", "cert_2"}, {"networkID", "n1"}, {"ownerID", "o"},
                                            {"role", "Device"}, {"expireAt", "99"}});
    // A payload without deviceID, and data that does not decode, both give an empty text rather
    // than a failure.
    EXPECT_EQ(Utils::getDeviceIDFromCert(*withoutDevice), "");
    SignedZelvoObject garbage;
    garbage.data = "not base64";
    EXPECT_EQ(Utils::getDeviceIDFromCert(garbage), "");
}

TEST_F(NetworkRecordsTest, LeavingOneOfTwoNetworksMakesTheOtherCurrent)
{
    // Two joined networks with the second one current; leaving it must fall back to the remaining
    // one.
    ASSERT_TRUE(Utils::saveNetworkForNetworkID("n1", network("n1", "first")));
    ASSERT_TRUE(Utils::saveNetworkForNetworkID("n2", network("n2", "second")));
    ASSERT_TRUE(Utils::saveCurrentNetwork(AppState::userNetworkMap->value("n2")));

    runTask(Utils::switchToNextNetwork());

    // With another network left, no tunnel is stopped.
    EXPECT_TRUE(g_calls.isEmpty());
    ASSERT_EQ(AppState::userNetworkMap->size(), 1);
    EXPECT_EQ(AppState::userCurrentNetwork->networkID, "n1");
    EXPECT_FALSE(Utils::getFromSecureStore("userNetworkKey|n2"));
    // After a reset, both the current network and the one-entry map must come back from the store,
    // proving the switch was persisted.
    AppState::resetAllFields();
    EXPECT_EQ(Utils::getUserNetworkStoredData()->networkID, "n1");
    ASSERT_TRUE(Utils::loadNetworkMap());
    EXPECT_EQ(AppState::userNetworkMap->size(), 1);
}

TEST_F(NetworkRecordsTest, LeavingTheLastNetworkStartsOver)
{
    // State spread across the preferences and the secure store that leaving the last network must
    // undo.
    ASSERT_TRUE(Utils::saveToUserDefaults("isEncryptedApp3", true));
    ASSERT_TRUE(Utils::saveOnboardingState(OnboardingState::onboardingComplete));
    ASSERT_TRUE(Utils::saveToSecureStore("userEmail", "e"));
    ASSERT_TRUE(Utils::saveToSecureStore("deviceKey", "d"));
    ASSERT_TRUE(Utils::saveNetworkForNetworkID("n1", network("n1")));
    ASSERT_TRUE(Utils::saveCurrentNetwork(AppState::userNetworkMap->value("n1")));
    AppState::userID = "user";

    runTask(Utils::switchToNextNetwork());

    // The current tunnel is stopped by its id first, then all tunnels, in that order.
    EXPECT_EQ(g_calls, (QStringList{"stopTunnel:n1", "stopAllTunnels"}));
    // Both the store file and its backup are deleted, the preferences flag is reset to false and
    // onboarding starts again at firstTime.
    EXPECT_FALSE(QFile::exists(SecureStore::shared().filePath()));
    EXPECT_FALSE(QFile::exists(SecureStore::shared().backupPath()));
    EXPECT_EQ(Utils::readFromUserDefaults("isEncryptedApp3"), QVariant(false));
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::firstTime);
    EXPECT_FALSE(AppState::userCurrentNetwork);
    EXPECT_FALSE(AppState::userID);
    EXPECT_TRUE(AppState::userNetworkMap->isEmpty());
}

TEST_F(NetworkRecordsTest, LeavingWithoutACurrentNetworkIdChangesNothing)
{
    ASSERT_TRUE(Utils::saveNetworkForNetworkID("n1", network("n1")));
    ASSERT_TRUE(Utils::saveNetworkForNetworkID("n2", network("n2")));
    // A current network whose id is reset to none; the switch then has no network to remove, so
    // the map keeps both entries.
    AppState::userCurrentNetwork = network("");
    AppState::userCurrentNetwork->networkID.reset();
    runTask(Utils::switchToNextNetwork());
    EXPECT_EQ(AppState::userNetworkMap->size(), 2);
}

TEST_F(NetworkRecordsTest, RemovingThisDeviceAsksTheBackend)
{
    // With no current network the call reports false without reaching the backend.
    EXPECT_FALSE(runTask(Utils::removeDeviceFromCurrentNetwork()));
    auto current = network("other");
    AppState::userCurrentNetwork = current;
    // Clearing the device id in the setup response also makes the call return false before any
    // backend call, as the empty log shows.
    current->networkSetupResponse->deviceID.clear();
    EXPECT_FALSE(runTask(Utils::removeDeviceFromCurrentNetwork()));
    EXPECT_TRUE(g_calls.isEmpty());

    current = network("other");
    AppState::userCurrentNetwork = current;
    // The fake backend succeeds only for "confirmed", so "other" gives false and "confirmed" true,
    // and both calls are logged in that order.
    EXPECT_FALSE(runTask(Utils::removeDeviceFromCurrentNetwork()));
    AppState::userCurrentNetwork = network("confirmed");
    EXPECT_TRUE(runTask(Utils::removeDeviceFromCurrentNetwork()));
    EXPECT_EQ(g_calls, (QStringList{"removeDeviceSelf:other", "removeDeviceSelf:confirmed"}));

    // With the hooks reset to their defaults, removal reports false.
    backendHooks() = {};
    EXPECT_FALSE(runTask(Utils::removeDeviceFromCurrentNetwork()));
}
