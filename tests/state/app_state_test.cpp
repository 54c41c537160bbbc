/*
 * Checks the global AppState: its start values, the badge count of unread notifications, and what
 * resetAllFields does with each field. Some containers are emptied in place and then swapped for
 * new ones. Others are only swapped, so old holders keep their entries. Scalars return to their
 * start values, and a group of fields (tab, notifications, certificates, dismissed warnings,
 * failed proxy index) is left untouched. The base class resets before and after every test, so the
 * tests do not depend on order.
 */
#include "state_fixture.h"

namespace {

NotificationModelPtr notification(const char *id, NotificationStatus status)
{
    auto n = std::make_shared<NotificationModel>();
    n->notificationID = id;
    n->status = status;
    return n;
}

} // namespace

TEST_F(AppStateTest, StartState)
{
    EXPECT_EQ(AppState::userCurrentNetwork, nullptr);
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::owner);
    EXPECT_TRUE(AppState::userNetworkMap->isEmpty());
    EXPECT_TRUE(AppState::allGroups->isEmpty());
    // The elapsed-seconds start value is 0.01, not zero, and reset restores the same value.
    EXPECT_DOUBLE_EQ(AppState::vpnStartElapsedSeconds, 0.01);
    EXPECT_EQ(AppState::vpnStartMessageIndex, 0);
    EXPECT_EQ(AppState::currentTab, TabsEnum::unknown);
    EXPECT_EQ(AppState::lastFailedProxyIndex, -1);
}

TEST_F(AppStateTest, BadgeCountsTheUnreadNotifications)
{
    // An empty list gives 0. Below, only the two unread entries count, and the read one is
    // skipped.
    EXPECT_EQ(AppState::userNotificationsBadgeCount(), 0);
    AppState::userNotifications = {notification("a", NotificationStatus::unread),
                                   notification("b", NotificationStatus::read),
                                   notification("c", NotificationStatus::unread)};
    EXPECT_EQ(AppState::userNotificationsBadgeCount(), 2);
}

TEST_F(AppStateTest, ResetEmptiesInPlaceAndKeepsTheKeptFields)
{
    auto group = std::make_shared<GroupModel>();
    group->groupID = "hub-1";
    AppState::allGroups->append(group);
    AppState::userNetworkMap->insert("n-1", network("d-me", "u"));
    AppState::userCertsMap->insert("n-1", std::make_shared<SignedZelvoObject>());
    AppState::userSavedDeviceNamesMap->insert("d-me", "My laptop");
    AppState::allVMRegions->append(std::make_shared<CountryRegionModel>());
    // Set through the setter with an "Admin" certificate, so the role changes too; reset must
    // still bring it back to owner.
    AppState::setUserCurrentNetwork(network("d-me", "u", certWithRole("Admin")));
    AppState::userID = "u";
    AppState::userDevices = std::make_shared<DeviceList>();
    AppState::currentNetworkData = std::make_shared<NetworkDataModel>();
    AppState::thisDevice = std::make_shared<Device>();
    AppState::curveKeysCache = std::make_shared<CurveKeyModel>();
    AppState::deviceAESPasswordCache = "aes";
    AppState::userFullNameCache = "Ana";
    AppState::vpnStartElapsedSeconds = 42.5;
    AppState::vpnStartMessageIndex = 3;

    // These fields are the ones reset keeps, so each gets a value that differs from its start
    // value.
    AppState::currentTab = TabsEnum::vpn;
    AppState::userNotifications = {notification("a", NotificationStatus::unread)};
    AppState::allCerts = {std::make_shared<ZelvoCertificate>()};
    AppState::dismissedWarningIds = {"w-1"};
    AppState::lastFailedProxyIndex = 2;

    // Copies of the shared pointers keep the old containers reachable after reset swaps the
    // globals.
    const auto heldGroups = AppState::allGroups;
    const auto heldNetworks = AppState::userNetworkMap;
    const auto heldCerts = AppState::userCertsMap;
    const auto heldNames = AppState::userSavedDeviceNamesMap;
    const auto heldRegions = AppState::allVMRegions;

    AppState::resetAllFields();

    // Emptied in place, then replaced.
    EXPECT_TRUE(heldGroups->isEmpty());
    EXPECT_TRUE(heldNetworks->isEmpty());
    EXPECT_TRUE(heldCerts->isEmpty());
    // Pointer inequality shows a fresh container. Code still holding an old pointer to these three
    // sees it empty.
    EXPECT_NE(AppState::allGroups, heldGroups);
    EXPECT_NE(AppState::userNetworkMap, heldNetworks);
    EXPECT_NE(AppState::userCertsMap, heldCerts);
    // Replaced only: the old ones keep their entries.
    EXPECT_EQ(heldNames->value("d-me"), "My laptop");
    EXPECT_EQ(heldRegions->size(), 1);
    // The replacements start empty even though the old name map and region list kept their
    // entries.
    EXPECT_TRUE(AppState::userSavedDeviceNamesMap->isEmpty());
    EXPECT_TRUE(AppState::allVMRegions->isEmpty());

    EXPECT_TRUE(AppState::allGroups->isEmpty());
    EXPECT_EQ(AppState::userCurrentNetwork, nullptr);
    // Reset returns the role to owner, the start role, not to device.
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::owner);
    EXPECT_FALSE(AppState::userID.has_value());
    EXPECT_EQ(AppState::userDevices, nullptr);
    EXPECT_EQ(AppState::currentNetworkData, nullptr);
    EXPECT_EQ(AppState::thisDevice, nullptr);
    EXPECT_EQ(AppState::curveKeysCache, nullptr);
    EXPECT_FALSE(AppState::deviceAESPasswordCache.has_value());
    EXPECT_FALSE(AppState::userFullNameCache.has_value());
    EXPECT_DOUBLE_EQ(AppState::vpnStartElapsedSeconds, 0.01);
    EXPECT_EQ(AppState::vpnStartMessageIndex, 0);

    // All five kept fields hold the values set before reset; the badge still counts the one unread
    // notification.
    EXPECT_EQ(AppState::currentTab, TabsEnum::vpn);
    EXPECT_EQ(AppState::userNotifications.size(), 1);
    EXPECT_EQ(AppState::userNotificationsBadgeCount(), 1);
    EXPECT_EQ(AppState::allCerts.size(), 1);
    EXPECT_TRUE(AppState::dismissedWarningIds.contains("w-1"));
    EXPECT_EQ(AppState::lastFailedProxyIndex, 2);
}
