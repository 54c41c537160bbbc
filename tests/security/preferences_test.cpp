// The preferences store and its accessors, the secure-store accessors of the user's data, and
// the key-value box store.
#include "core/security/stored_preferences.h"
#include "core/crypto/base58.h"
#include "core/crypto/encoding.h"
#include "core/security/store_file.h"
#include "security/store_fixture.h"
#include "support/without_file_override.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace zelvo;
using zelvo::test::StoreTest;

namespace {

// Collects each entry's "regionName" in list order so tests can compare the order of recent
// regions as plain text; get<std::string> throws on an entry whose name is missing or not a
// string.
QStringList regionNames(const QList<Json> &regions)
{
    QStringList names;
    for (const auto &r : regions)
        names << QString::fromStdString(r["regionName"].get<std::string>());
    return names;
}

} // namespace

class PreferencesTest : public StoreTest {};

TEST_F(PreferencesTest, TextsAndBooleansOnly)
{
    // Only texts and booleans are accepted: an integer or an invalid QVariant is refused and
    // reports false.
    EXPECT_TRUE(Utils::saveToUserDefaults("t", QStringLiteral("text")));
    EXPECT_TRUE(Utils::saveToUserDefaults("b", true));
    EXPECT_FALSE(Utils::saveToUserDefaults("i", 42));
    EXPECT_FALSE(Utils::saveToUserDefaults("n", QVariant()));
    EXPECT_EQ(Utils::readFromUserDefaults("t"), QVariant(QStringLiteral("text")));
    // A boolean reads back as a Bool, not as text.
    EXPECT_EQ(Utils::readFromUserDefaults("b").typeId(), QMetaType::Bool);
    EXPECT_TRUE(Utils::readFromUserDefaults("b").toBool());
    // A refused value is never written, so its key reads as invalid like one never saved.
    EXPECT_FALSE(Utils::readFromUserDefaults("i").isValid());
    EXPECT_FALSE(Utils::readFromUserDefaults("absent").isValid());

    // The file is a plain JSON object of the accepted keys and values.
    const Json onDisk = Json::parse(fileBytes(PreferencesStore::shared().filePath()).toStdString());
    EXPECT_EQ(onDisk, (Json{{"t", "text"}, {"b", true}}));
}

TEST_F(PreferencesTest, DamagedFileReadsAsNoneAndIsMovedAsideByTheNextWrite)
{
    const QString path = PreferencesStore::shared().filePath();
    ASSERT_TRUE(Utils::saveToUserDefaults("t", QStringLiteral("text")));
    // Overwriting the file with broken JSON makes every read invalid and the typed getters fall
    // back to defaults, here zelvo.
    writeFile(path, "{broken");
    EXPECT_FALSE(Utils::readFromUserDefaults("t").isValid());
    EXPECT_EQ(Utils::getCurrentVpnType(), VpnTypeEnum::zelvo);
    EXPECT_FALSE(PreferencesStore::shared().readable());
    // The next write succeeds on a fresh file and moves the damaged one aside.
    ASSERT_TRUE(Utils::saveToUserDefaults("u", false));
    EXPECT_EQ(Utils::readFromUserDefaults("u"), QVariant(false));
    // The damaged bytes are kept beside it.
    const QStringList aside = QFileInfo(path).dir().entryList({QFileInfo(path).fileName() + ".damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(QFileInfo(path).dir().filePath(aside[0])), "{broken");
    QFile::remove(QFileInfo(path).dir().filePath(aside[0]));
}

// A file the system refuses to read may be whole: no write replaces it.
TEST_F(PreferencesTest, UnreadableFileIsNeverOverwritten)
{
    const QString path = PreferencesStore::shared().filePath();
    ASSERT_TRUE(Utils::saveToUserDefaults("isEncryptedApp3", true));
    const QByteArray before = fileBytes(path);
    // Removing every permission makes the file unreadable to its owner.
    ASSERT_TRUE(QFile::setPermissions(path, {}));
    {
        zelvo::test::WithoutFileOverride asAUser;
        // Inside the WithoutFileOverride scope, reads come back invalid and the two writers report
        // false; the store records the problem as unreadable.
        EXPECT_FALSE(Utils::readFromUserDefaults("isEncryptedApp3").isValid());
        EXPECT_FALSE(Utils::saveTab(TabsEnum::settings));
        EXPECT_FALSE(Utils::clearAvatarExperienceChoice());
        EXPECT_EQ(zelvo::storefile::takeProblem(), zelvo::storefile::Problem::unreadable);
    }
    // Once owner read and write come back, the bytes are unchanged and the earlier value reads
    // again.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(Utils::readFromUserDefaults("isEncryptedApp3"), QVariant(true));
}

TEST_F(PreferencesTest, CurrentTab)
{
    // Each case gives the stored tab text, or none, and the tab getCurrentTab must return: absent
    // or empty gives vpn, matching is case-sensitive so "Settings" gives vpn, and "unknown" is a
    // tab of its own.
    const struct {
        std::optional<QString> stored;
        TabsEnum expected;
    } cases[] = {
        {std::nullopt, TabsEnum::vpn},
        {QStringLiteral("settings"), TabsEnum::settings},
        {QStringLiteral("Settings"), TabsEnum::vpn},
        {QStringLiteral("home"), TabsEnum::home},
        {QStringLiteral("unknown"), TabsEnum::unknown},
        {QString(), TabsEnum::vpn},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.value_or("<absent>").toStdString());
        // Each case starts from no stored key and an unknown current tab, so the getter must read
        // the store and then set AppState::currentTab.
        PreferencesStore::shared().remove("currentTabKey");
        if (c.stored) {
            ASSERT_TRUE(Utils::saveToUserDefaults("currentTabKey", *c.stored));
        }
        AppState::currentTab = TabsEnum::unknown;
        EXPECT_EQ(Utils::getCurrentTab(), c.expected);
        EXPECT_EQ(AppState::currentTab, c.expected);
    }
    // A stored boolean is not a tab name and falls back to vpn.
    ASSERT_TRUE(Utils::saveToUserDefaults("currentTabKey", true)); // not a text
    AppState::currentTab = TabsEnum::unknown;
    EXPECT_EQ(Utils::getCurrentTab(), TabsEnum::vpn);

    // A known current tab wins over the store; saving sets both.
    EXPECT_TRUE(Utils::saveTab(TabsEnum::home));
    EXPECT_EQ(AppState::currentTab, TabsEnum::home);
    EXPECT_EQ(Utils::readFromUserDefaults("currentTabKey"), QVariant(QStringLiteral("home")));
    ASSERT_TRUE(Utils::saveToUserDefaults("currentTabKey", QStringLiteral("settings")));
    // Once a known tab is current, the getter returns it and ignores the stored "settings".
    EXPECT_EQ(Utils::getCurrentTab(), TabsEnum::home);
}

TEST_F(PreferencesTest, VpnTypeAndOnboardingStateByName)
{
    // With nothing stored, the VPN type is zelvo and onboarding is at firstTime.
    EXPECT_EQ(Utils::getCurrentVpnType(), VpnTypeEnum::zelvo);
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::firstTime);
    EXPECT_TRUE(Utils::saveVpnType(VpnTypeEnum::avatar));
    EXPECT_TRUE(Utils::saveOnboardingState(OnboardingState::protectMeCompleted));
    // Enums are stored by lowercase name, here "avatar".
    EXPECT_EQ(Utils::readFromUserDefaults("vpnTypeKey"), QVariant(QStringLiteral("avatar")));
    EXPECT_EQ(Utils::getCurrentVpnType(), VpnTypeEnum::avatar);
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::protectMeCompleted);
    ASSERT_TRUE(Utils::saveToUserDefaults("vpnTypeKey", QStringLiteral("Avatar")));
    ASSERT_TRUE(Utils::saveToUserDefaults("avatarVpnOnboardingStateKey", QStringLiteral("done")));
    // "Avatar" and "done" match no name exactly, so both getters fall back to their defaults.
    EXPECT_EQ(Utils::getCurrentVpnType(), VpnTypeEnum::zelvo);
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::firstTime);
}

TEST_F(PreferencesTest, AssistantChoices)
{
    EXPECT_FALSE(Utils::getAvatarExperienceChoice());
    // Saving an empty choice succeeds but reads back as no choice.
    EXPECT_TRUE(Utils::saveAvatarExperienceChoice(""));
    EXPECT_FALSE(Utils::getAvatarExperienceChoice());
    EXPECT_TRUE(Utils::saveAvatarExperienceChoice("avatar_direct"));
    EXPECT_EQ(Utils::getAvatarExperienceChoice(), QStringLiteral("avatar_direct"));
    EXPECT_TRUE(Utils::clearAvatarExperienceChoice());
    EXPECT_FALSE(Utils::getAvatarExperienceChoice());
    // Clearing a choice that is already absent still reports true.
    EXPECT_TRUE(Utils::clearAvatarExperienceChoice());

    EXPECT_FALSE(Utils::getProtectionChoiceSkipped());
    EXPECT_TRUE(Utils::saveProtectionChoiceSkipped(true));
    // The flag is stored as the text "true", not as a boolean.
    EXPECT_EQ(Utils::readFromUserDefaults("protectionChoiceSkippedKey"), QVariant(QStringLiteral("true")));
    EXPECT_TRUE(Utils::getProtectionChoiceSkipped());
    ASSERT_TRUE(Utils::saveToUserDefaults("protectionChoiceSkippedKey", QStringLiteral("TRUE")));
    // Reading it accepts "TRUE", so the text compare ignores case.
    EXPECT_TRUE(Utils::getProtectionChoiceSkipped());
    EXPECT_TRUE(Utils::saveProtectionChoiceSkipped(false));
    EXPECT_FALSE(Utils::getProtectionChoiceSkipped());
}

TEST_F(PreferencesTest, ConnectedVideoIsFirstOnlyOnceAcrossRestarts)
{
    // markConnectedVideoSeen reports true only on the first call; after that the stored flag makes
    // it false.
    EXPECT_TRUE(Utils::markConnectedVideoSeen());
    EXPECT_FALSE(Utils::markConnectedVideoSeen());
    // A new process reads the same file.
    PreferencesStore again(PreferencesStore::shared().filePath());
    EXPECT_EQ(again.value("connectedVideoSeenKey"), Json(true));
    EXPECT_FALSE(Utils::markConnectedVideoSeen());
}

TEST_F(PreferencesTest, RecentRegionsNewestFirstAndAtMostThree)
{
    EXPECT_TRUE(Utils::getRecentVpnRegions().isEmpty());
    // C, B and A are saved 1000 ms apart on the fixture clock, so A has the newest timestamp and
    // reads first.
    for (const char *region : {"C", "B", "A"}) {
        ASSERT_TRUE(Utils::saveRecentVpnRegion(region));
        clock.advanceBy(1000);
    }
    EXPECT_EQ(regionNames(Utils::getRecentVpnRegions()), (QStringList{"A", "B", "C"}));
    // Saving B again moves it to the front without repeating it.
    ASSERT_TRUE(Utils::saveRecentVpnRegion("B"));
    EXPECT_EQ(regionNames(Utils::getRecentVpnRegions()), (QStringList{"B", "A", "C"}));
    clock.advanceBy(1000);
    // A fourth region pushes out the oldest, C, keeping at most three.
    ASSERT_TRUE(Utils::saveRecentVpnRegion("D"));
    const auto regions = Utils::getRecentVpnRegions();
    EXPECT_EQ(regionNames(regions), (QStringList{"D", "B", "A"}));
    // The newest entry carries the current time of the fixture clock in milliseconds.
    EXPECT_EQ(regions.front()["timestamp"].get<qint64>(), zelvo::nowMsSinceEpoch());

    // Clearing stores an empty text rather than removing the key.
    EXPECT_TRUE(Utils::clearRecentVpnRegions());
    EXPECT_EQ(Utils::readFromUserDefaults("recentVpnRegionsKey"), QVariant(QString()));
    EXPECT_TRUE(Utils::getRecentVpnRegions().isEmpty());
}

TEST_F(PreferencesTest, RecentRegionsStoredOutOfOrderOrDamaged)
{
    // Entries stored out of order are read back sorted by timestamp, newest first: 3, 2, 1.
    ASSERT_TRUE(Utils::saveToUserDefaults(
        "recentVpnRegionsKey",
        QStringLiteral(R"([{"regionName":"old","timestamp":1},{"regionName":"new","timestamp":3},{"regionName":"mid","timestamp":2}])")));
    EXPECT_EQ(regionNames(Utils::getRecentVpnRegions()), (QStringList{"new", "mid", "old"}));

    // Not JSON, an object instead of a list, a non-object entry, a text timestamp and a missing
    // timestamp each make the whole list read as empty, not just the bad entry.
    for (const char *damaged : {"not json", R"({"regionName":"x"})", R"([1])", R"([{"regionName":"x","timestamp":"5"}])",
                                R"([{"regionName":"x"}])"}) {
        ASSERT_TRUE(Utils::saveToUserDefaults("recentVpnRegionsKey", QString::fromLatin1(damaged)));
        EXPECT_TRUE(Utils::getRecentVpnRegions().isEmpty()) << damaged;
    }
    // Saving over a damaged list starts a new one.
    ASSERT_TRUE(Utils::saveRecentVpnRegion("E"));
    EXPECT_EQ(regionNames(Utils::getRecentVpnRegions()), (QStringList{"E"}));
}

TEST_F(PreferencesTest, DeviceNicknames)
{
    // Inserting d1 before d0 shows the stored JSON keeps insertion order, not key order, and keeps
    // non-ASCII UTF-8 text intact.
    AppState::userSavedDeviceNamesMap->insert("d1", QString::fromUtf8("K\xc3\xbc" "che"));
    AppState::userSavedDeviceNamesMap->insert("d0", "Desk");
    ASSERT_TRUE(Utils::saveUserDeviceNames());
    const auto stored = Utils::getFromSecureStore("deviceNamesKey");
    ASSERT_TRUE(stored);
    EXPECT_EQ(Utils::base64DecodeString(*stored), QString::fromUtf8("{\"d1\":\"K\xc3\xbc" "che\",\"d0\":\"Desk\"}"));

    // An empty map leaves the stored nicknames as they were.
    AppState::userSavedDeviceNamesMap = std::make_shared<DeviceNamesMap>();
    EXPECT_FALSE(Utils::saveUserDeviceNames());
    EXPECT_EQ(Utils::getFromSecureStore("deviceNamesKey"), stored);

    // Loading restores both nicknames in their stored order.
    Utils::loadUserDeviceNames();
    ASSERT_EQ(AppState::userSavedDeviceNamesMap->size(), 2);
    EXPECT_EQ(AppState::userSavedDeviceNamesMap->begin()->first, "d1");
    EXPECT_EQ(AppState::userSavedDeviceNamesMap->value("d0"), "Desk");

    const auto held = AppState::userSavedDeviceNamesMap;
    // Undecodable base64, a list, and an object whose only value is not text each leave no text
    // entry, and the held map object is kept by pointer.
    for (const QString &damaged : {QStringLiteral("%%%"), Utils::base64EncodeString("[1]"), Utils::base64EncodeString(R"({"d":1})")}) {
        ASSERT_TRUE(Utils::saveToSecureStore("deviceNamesKey", damaged));
        Utils::loadUserDeviceNames();
        EXPECT_EQ(AppState::userSavedDeviceNamesMap, held);
    }

    // One entry that is not a text costs only itself.
    ASSERT_TRUE(Utils::saveToSecureStore("deviceNamesKey", Utils::base64EncodeString(R"({"d1":"Desk","d2":null,"d3":"Laptop"})")));
    Utils::loadUserDeviceNames();
    EXPECT_EQ(AppState::userSavedDeviceNamesMap->size(), 2);
    EXPECT_EQ(AppState::userSavedDeviceNamesMap->value("d1"), "Desk");
    EXPECT_EQ(AppState::userSavedDeviceNamesMap->value("d3"), "Laptop");
}

TEST_F(PreferencesTest, FullNameIsCachedOnRead)
{
    // The first read caches the name, so a later change in the store is not seen and the cache
    // keeps "Ada".
    EXPECT_FALSE(Utils::getUserFullName());
    ASSERT_TRUE(Utils::saveToSecureStore("userFullNameKey", "Ada"));
    EXPECT_EQ(Utils::getUserFullName(), QStringLiteral("Ada"));
    ASSERT_TRUE(Utils::saveToSecureStore("userFullNameKey", "Grace"));
    EXPECT_EQ(Utils::getUserFullName(), QStringLiteral("Ada"));
    EXPECT_EQ(AppState::userFullNameCache, QStringLiteral("Ada"));
}

TEST_F(PreferencesTest, BoxStoreOnlyOnceOpened)
{
    // Before the box store is opened, saves are dropped and reads give none.
    Utils::saveToBoxStore("serverFAQVersion", "1");
    EXPECT_FALSE(Utils::getFromBoxStore("serverFAQVersion"));

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/box-test";
    ASSERT_TRUE(BoxStore::shared().open(folder));
    EXPECT_EQ(BoxStore::shared().filePath(), folder + "/zelvomesh.box");
    // Opening the store brings back nothing saved before it.
    EXPECT_FALSE(Utils::getFromBoxStore("serverFAQVersion"));
    Utils::saveToBoxStore("serverFAQVersion", "2");
    Utils::saveToBoxStore("serverFAQTimestamp", "3600");
    EXPECT_EQ(Utils::getFromBoxStore("serverFAQVersion"), QStringLiteral("2"));

    Json onDisk = Json::parse(fileBytes(BoxStore::shared().filePath()).toStdString());
    // Keys are stored base58-encoded; values are plain text.
    EXPECT_EQ(onDisk[Utils::base58EncodeString("serverFAQTimestamp").toStdString()], "3600");
    // A number written straight into the file under an encoded key reads as none, while text
    // values beside it still read.
    onDisk[Utils::base58EncodeString("serverFAQRules").toStdString()] = 5;
    writeFile(BoxStore::shared().filePath(), QByteArray::fromStdString(onDisk.dump()));
    EXPECT_FALSE(Utils::getFromBoxStore("serverFAQRules"));
    EXPECT_EQ(Utils::getFromBoxStore("serverFAQTimestamp"), QStringLiteral("3600"));
    QDir(folder).removeRecursively();
}
