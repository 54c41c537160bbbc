/*
 * Checks small text helpers and display-name rules. StringExtension treats the literal "null" like
 * an empty string and parses only plain ASCII digit strings. ScreenMetrics keeps fixed defaults
 * until the first view size arrives, then keeps that first size. The display-name helpers read the
 * saved names, VM regions and current network held in AppState; the fixture fills those per test
 * and resets every AppState field afterwards.
 */
#include "core/state/app_state.h"
#include "core/state/display_names.h"
#include "core/utils/screen_metrics.h"
#include "core/utils/string_extension.h"

#include <gtest/gtest.h>

TEST(StringExtension, EmptyNullAndDigits)
{
    EXPECT_TRUE(StringExtension::isEmptyOrNull(QString()));
    // Only the exact lower-case "null" counts; "Null" at the next line does not.
    EXPECT_TRUE(StringExtension::isEmptyOrNull(QStringLiteral("null")));
    EXPECT_FALSE(StringExtension::isEmptyOrNull(QStringLiteral("Null")));
    // validate turns "null" into an empty string and passes any other text through.
    EXPECT_EQ(StringExtension::validate(QStringLiteral("null")), QString());
    EXPECT_EQ(StringExtension::validate(QStringLiteral("abc")), QStringLiteral("abc"));

    struct Case {
        QString text;
        bool digit;
        qint64 value;
    };
    // isDigit accepts only non-empty runs of ASCII digits, with no sign, space or prefix. toInt
    // gives 0 for anything isDigit rejects. The last two cases show the edge: 9223372036854775807
    // is the largest qint64 and parses, while one more still counts as digits but gives 0.
    const Case cases[] = {
        {QStringLiteral("007"), true, 7},
        {QStringLiteral("5"), true, 5},
        {QStringLiteral("0x1"), false, 0},
        {QStringLiteral("null"), false, 0},
        {QString(), false, 0},
        {QStringLiteral("-3"), false, 0},
        {QStringLiteral(" 4"), false, 0},
        {QStringLiteral("٣"), false, 0}, // a digit, but not an ASCII one
        {QStringLiteral("9223372036854775807"), true, 9223372036854775807LL},
        {QStringLiteral("9223372036854775808"), true, 0}, // too long for 64 bits
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StringExtension::isDigit(c.text), c.digit) << c.text.toStdString();
        EXPECT_EQ(StringExtension::toInt(c.text), c.value) << c.text.toStdString();
    }
}

TEST(ScreenMetrics, FirstViewSizeWinsAndDefaultsBefore)
{
    // Before any initialize the metrics report 312 by 812. This rests on nothing else in this
    // process having called initialize first.
    EXPECT_EQ(ScreenMetrics::getScreenWidth(), 312);
    EXPECT_EQ(ScreenMetrics::getScreenHeight(), 812);
    EXPECT_TRUE(ScreenMetrics::initialize(QSizeF(400, 720)));
    // A second initialize returns false and leaves the first size, 400 by 720, in place.
    EXPECT_FALSE(ScreenMetrics::initialize(QSizeF(1280, 1090)));
    EXPECT_EQ(ScreenMetrics::getScreenWidth(), 400);
    EXPECT_EQ(ScreenMetrics::getScreenHeight(), 720);
}

namespace {

class DisplayNamesTest : public ::testing::Test {
protected:
    // Every test here writes into global AppState maps and fields, so they are reset after each
    // one.
    void TearDown() override { AppState::resetAllFields(); }

    // getUserNameFromGroupName reads the deviceID of AppState's current network; this installs a
    // network whose deviceID is the given one.
    static void useNetworkAsDevice(const QString &deviceID)
    {
        auto network = std::make_shared<ZelvoNetworkModel>();
        network->deviceID = deviceID;
        AppState::userCurrentNetwork = network;
    }

    // deviceInfo is created only when a name is given, so a nullopt name means the device has no
    // deviceInfo at all, not an empty name.
    static Device device(const QString &id, std::optional<QString> name, std::optional<QString> nickname)
    {
        Device d;
        d.deviceID = id;
        if (name) {
            d.deviceInfo = std::make_shared<DeviceInfo>();
            d.deviceInfo->name = name;
        }
        d.nickname = std::move(nickname);
        return d;
    }
};

} // namespace

TEST_F(DisplayNamesTest, LocalNicknameThenDeviceNameThenOwnNickname)
{
    // The order checked: a saved name for the device ID first, then deviceInfo's name, then the
    // device's own nickname.
    AppState::userSavedDeviceNamesMap->insert(QStringLiteral("d1"), QStringLiteral("Kitchen laptop"));
    // An empty saved name still wins: d4 gets an empty string, not "DESKTOP-4".
    AppState::userSavedDeviceNamesMap->insert(QStringLiteral("d4"), QString());
    EXPECT_EQ(Utils::getUserSavedDeviceName(device(QStringLiteral("d1"), QStringLiteral("DESKTOP-1"), QStringLiteral("nick"))),
              QStringLiteral("Kitchen laptop"));
    EXPECT_EQ(Utils::getUserSavedDeviceName(device(QStringLiteral("d2"), QStringLiteral("DESKTOP-2"), QStringLiteral("nick"))),
              QStringLiteral("DESKTOP-2"));
    EXPECT_EQ(Utils::getUserSavedDeviceName(device(QStringLiteral("d3"), std::nullopt, QStringLiteral("nick"))),
              QStringLiteral("nick"));
    EXPECT_EQ(Utils::getUserSavedDeviceName(device(QStringLiteral("d4"), QStringLiteral("DESKTOP-4"), std::nullopt)), QString());
    // With no saved name, no deviceInfo and no nickname, the result is empty.
    EXPECT_EQ(Utils::getUserSavedDeviceName(device(QStringLiteral("d5"), std::nullopt, std::nullopt)), QString());
}

TEST_F(DisplayNamesTest, PrivateServerShowsItsKnownRegion)
{
    auto region = std::make_shared<CountryRegionModel>();
    region->regionName = QStringLiteral("Frankfurt");
    region->country = QStringLiteral("Germany");
    region->isoCode = QStringLiteral("DE");
    AppState::allVMRegions->append(region);
    AppState::userSavedDeviceNamesMap->insert(QStringLiteral("vm1"), QStringLiteral("My server"));

    Device server = device(QStringLiteral("vm1"), QStringLiteral("vm-host"), QStringLiteral("nick"));
    server.isVPN = true;
    server.vmRegion = QStringLiteral("Frankfurt");
    // For a VPN device whose vmRegion matches a known region's regionName, the result is country
    // and isoCode joined by " - "; regionName is used only to find the region.
    EXPECT_EQ(Utils::getUserSavedDeviceName(server), QStringLiteral("Germany - DE"));
    server.vmRegion = QStringLiteral("Tokyo");
    // A region not in allVMRegions falls back to the saved name.
    EXPECT_EQ(Utils::getUserSavedDeviceName(server), QStringLiteral("My server"));
    // Not a server: the region does not matter.
    server.isVPN = false;
    server.vmRegion = QStringLiteral("Frankfurt");
    EXPECT_EQ(Utils::getUserSavedDeviceName(server), QStringLiteral("My server"));
}

TEST_F(DisplayNamesTest, GroupNameShowsTheOtherSidesPart)
{
    // A shared group name holds two "id|name" parts joined by "||".
    const QString shared = QStringLiteral("abc|Alice||def|Bob");
    // With no current network the result is empty, and the initials of an empty text are "Z".
    EXPECT_EQ(Utils::getUserNameFromGroupName(shared), QString()); // no current network
    EXPECT_EQ(Utils::getInitials(QString()), QStringLiteral("Z"));

    useNetworkAsDevice(QStringLiteral("abc"));
    // With the current network's deviceID equal to the first part's ID, the other part's name is
    // shown; with an ID matching neither, the first part's name is shown.
    EXPECT_EQ(Utils::getUserNameFromGroupName(shared), QStringLiteral("Bob"));
    useNetworkAsDevice(QStringLiteral("xyz"));
    EXPECT_EQ(Utils::getUserNameFromGroupName(shared), QStringLiteral("Alice"));
    // An empty group name becomes "No Name", and a name without "||" comes back unchanged.
    EXPECT_EQ(Utils::getUserNameFromGroupName(QString()), QStringLiteral("No Name"));
    EXPECT_EQ(Utils::getUserNameFromGroupName(QStringLiteral("Home | office")), QStringLiteral("Home | office"));
    // A part without "|": everything after the first "||".
    EXPECT_EQ(Utils::getUserNameFromGroupName(QStringLiteral("Alice||Bob||Carol")), QStringLiteral("Bob||Carol"));

    // Leading spaces are skipped and the first letter is upper-cased; "ünal" shows that this also
    // holds beyond ASCII.
    EXPECT_EQ(Utils::getInitials(QStringLiteral("   my home net  ")), QStringLiteral("M"));
    EXPECT_EQ(Utils::getInitials(QStringLiteral("Zelvo")), QStringLiteral("Z"));
    EXPECT_EQ(Utils::getInitials(QStringLiteral("abc|alice||def|bob")), QStringLiteral("A"));
    EXPECT_EQ(Utils::getInitials(QStringLiteral("ünal")), QStringLiteral("Ü"));
    // A text of spaces only falls back to "Z", as an empty one does.
    EXPECT_EQ(Utils::getInitials(QStringLiteral("   ")), QStringLiteral("Z"));
}
