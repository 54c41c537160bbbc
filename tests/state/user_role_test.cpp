/*
 * Covers updateUserRole with a table built from three inputs: the listing's admin flag, this
 * device's hub-admin map and whether the network owner is the user. In the table, owner wins over
 * everything. Next comes hubAdmin when the map names a listed group, then admin from the flag, and
 * otherwise device. Separate tests cover isThisMyDevice, missing ids, the rule that only a JSON
 * boolean true grants admin, and setUserCurrentNetwork taking the role from its certificate text
 * while plain assignment leaves it alone.
 */
#include "core/state/user_role.h"
#include "state_fixture.h"

namespace {

// One row of the role table: a readable case name, the three inputs and the expected role.
struct RoleCase {
    const char *name;
    bool listingSaysAdmin;
    std::optional<std::vector<std::string>> myHubAdminIDs; // this device's "groupAdminIDs"
    bool ownerIsUser;
    ZelvomeshRole expected;
};

// The listed groups are "hub-1" and "hub-2". "hub-gone" matches neither, and an empty map counts
// as no hub rights, so both of those rows fall back to the flag.
const RoleCase kRoleCases[] = {
    {"plain device", false, std::nullopt, false, ZelvomeshRole::device},
    {"network admin", true, std::nullopt, false, ZelvomeshRole::admin},
    {"network admin of a current hub", true, std::vector<std::string>{"hub-2"}, false,
     ZelvomeshRole::hubAdmin},
    {"network admin of hubs not listed", true, std::vector<std::string>{"hub-gone"}, false,
     ZelvomeshRole::admin},
    {"hub admin only", false, std::vector<std::string>{"hub-1"}, false, ZelvomeshRole::hubAdmin},
    {"empty hub admin map", true, std::vector<std::string>{}, false, ZelvomeshRole::admin},
    {"owner, plain", false, std::nullopt, true, ZelvomeshRole::owner},
    {"owner and network admin of a current hub", true, std::vector<std::string>{"hub-2"}, true,
     ZelvomeshRole::owner},
    {"owner and admin of hubs not listed", true, std::vector<std::string>{"hub-gone"}, true,
     ZelvomeshRole::owner},
};

class UserRoleTable : public AppStateTest, public ::testing::WithParamInterface<RoleCase> {};

} // namespace

TEST_P(UserRoleTable, GroupListingDecidesTheRole)
{
    const RoleCase &c = GetParam();
    AppState::userID = "user-1";
    // The owner matches the user only when ownerID equals the userID set above.
    AppState::userCurrentNetwork = network("d-me", c.ownerIsUser ? "user-1" : "user-other");
    for (const char *id : {"hub-1", "hub-2"}) {
        auto group = std::make_shared<GroupModel>();
        group->groupID = id;
        AppState::allGroups->append(group);
    }
    // The other device administers both hubs, but only the device whose id equals the network's
    // deviceID ("d-me") decides the role, so this map never raises it.
    auto other = std::make_shared<Device>();
    other->deviceID = "d-other";
    other->groupAdminIDs = Json{{"hub-1", true}, {"hub-2", true}};
    auto me = std::make_shared<Device>();
    me->deviceID = "d-me";
    if (c.myHubAdminIDs) {
        me->groupAdminIDs = Json::object();
        for (const auto &id : *c.myHubAdminIDs)
            (*me->groupAdminIDs)[id] = "x";
    }
    AppState::userDevices = std::make_shared<DeviceList>();
    AppState::userDevices->devices = {other, me};

    Utils::updateUserRole(c.listingSaysAdmin);
    EXPECT_EQ(AppState::userRole, c.expected);
    // isNetworkAdmin is true for owner and admin but not for hubAdmin.
    EXPECT_EQ(Utils::isNetworkAdmin(),
              c.expected == ZelvomeshRole::owner || c.expected == ZelvomeshRole::admin);
}

INSTANTIATE_TEST_SUITE_P(Roles, UserRoleTable, ::testing::ValuesIn(kRoleCases),
                         [](const auto &info) {
                             // Test names may only hold letters, digits and underscores, so every
                             // other character becomes '_', e.g. "owner, plain" becomes
                             // "owner__plain".
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(AppStateTest, WithoutANetworkTheStartRoleIsANetworkAdminAndNoDeviceIsMine)
{
    auto device = std::make_shared<Device>();
    // Without a current network no device is this one, even with a matching id. The start role
    // owner still makes isNetworkAdmin true.
    EXPECT_FALSE(Utils::isThisMyDevice(device));
    device->deviceID = "d-me";
    EXPECT_FALSE(Utils::isThisMyDevice(device));
    EXPECT_TRUE(Utils::isNetworkAdmin());
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::owner);
}

TEST_F(AppStateTest, IsThisMyDeviceComparesWithTheCurrentNetworksDevice)
{
    auto device = std::make_shared<Device>();
    device->deviceID = "d-me";
    AppState::userCurrentNetwork = network("d-me", std::nullopt);
    EXPECT_TRUE(Utils::isThisMyDevice(device));
    device->deviceID = "d-other";
    EXPECT_FALSE(Utils::isThisMyDevice(device));
    // A null device pointer is never mine.
    EXPECT_FALSE(Utils::isThisMyDevice(DevicePtr()));

    AppState::userCurrentNetwork->deviceID.reset();
    device->deviceID = "";
    // An unset network deviceID does not match a device's empty id.
    EXPECT_FALSE(Utils::isThisMyDevice(device));
}

TEST_F(AppStateTest, MissingOwnerAndUserIdsMakeNoOneTheOwner)
{
    AppState::userCurrentNetwork = network("d-me", std::nullopt);
    AppState::userID.reset();
    // Two missing ids are not taken as equal, so the role is device, not owner.
    Utils::updateUserRole(false);
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::device);
}

TEST_F(AppStateTest, WithoutAListOrANetworkOnlyTheFlagCounts)
{
    // With no network and no device list, the flag alone gives admin.
    Utils::updateUserRole(true);
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::admin);

    AppState::userCurrentNetwork = network("d-me", "user-1");
    AppState::userID = "user-1";
    Utils::updateUserRole(false);
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::owner);
}

TEST_F(AppStateTest, OnlyTheBooleanTrueOfTheListingMakesAnAdmin)
{
    // The argument is JSON. The string "true", the number 1 and null all give device; only the
    // boolean true gives admin.
    Utils::updateUserRole(Json("true"));
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::device);
    Utils::updateUserRole(Json(1));
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::device);
    Utils::updateUserRole(Json(nullptr));
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::device);
    Utils::updateUserRole(Json(true));
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::admin);
}

TEST_F(AppStateTest, TheCurrentNetworkSetterTakesTheRoleFromItsCertificate)
{
    const struct {
        const char *certRole; // nullptr: no certificate
        ZelvomeshRole expected;
    } table[] = {
        {nullptr, ZelvomeshRole::device},       {"Owner", ZelvomeshRole::owner},
        {"Admin", ZelvomeshRole::admin},        {"HubAdmin", ZelvomeshRole::hubAdmin},
        {"Hub Admin", ZelvomeshRole::device},   {"Device", ZelvomeshRole::device},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.certRole ? row.certRole : "no certificate");
        // The role is set to owner before each row, so every expected value shows what the setter
        // wrote.
        AppState::userRole = ZelvomeshRole::owner;
        const auto net = network("d-me", "owner-1", row.certRole ? certWithRole(row.certRole) : nullptr);
        AppState::setUserCurrentNetwork(net);
        EXPECT_EQ(AppState::userCurrentNetwork, net);
        EXPECT_EQ(AppState::userRole, row.expected);
    }

    // A certificate that does not decode leaves the device role.
    auto broken = std::make_shared<SignedZelvoObject>();
    broken->data = "not base64!";
    AppState::setUserCurrentNetwork(network("d-me", "owner-1", broken));
    // Data that fails to decode gives device, the same as no certificate.
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::device);

    // Assigning directly, as the start-up check does, leaves the role alone.
    AppState::userRole = ZelvomeshRole::admin;
    // Plain assignment skips the setter, so the "Owner" certificate does not change the role.
    AppState::userCurrentNetwork = network("d-me", "owner-1", certWithRole("Owner"));
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::admin);
}
