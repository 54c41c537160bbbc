// The hub selection in both uses: the roles each user role is offered for a device, the choice
// handed to the caller, and the enrolment-key use without a device and without roles.
#include "core/state/app_state.h"
#include "screens/devices/group_selection_screen.h"
#include "shell/navigator.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Every hub is placed in network "net1", the id SetUp gives the current network, and is named "Hub
// " plus its id so rows can be told apart.
GroupModelPtr hub(const QString &id)
{
    auto h = std::make_shared<GroupModel>();
    h->groupID = id;
    h->networkID = QStringLiteral("net1");
    h->groupName = QStringLiteral("Hub ") + id;
    return h;
}

// A full member of A (and its admin), a blind node in B, outside C.
DevicePtr placedDevice(const QString &id = QStringLiteral("laptop"))
{
    auto d = std::make_shared<Device>();
    d->deviceID = id;
    // The map's value separates full member (true) from blind node (false); C is absent, so it
    // opens unticked.
    OrderedMap<bool> groups;
    groups.insert(QStringLiteral("A"), true);
    groups.insert(QStringLiteral("B"), false);
    d->groupIDs = groups;
    // Only A is listed as hub admin, so the screen opens with A's hub-admin switch on and none
    // elsewhere.
    d->groupAdminIDs = Json{{"A", true}};
    return d;
}

// Keeps what the last confirmation received; calls counts the callbacks so a test can tell a
// missing call from an empty choice.
struct Handed {
    int calls = 0;
    QStringList selected;
    OrderedMap<bool> membership;
    bool networkAdmin = false;
    OrderedMap<bool> hubAdmins;
};

class HubSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets shared static state so a role or network from an earlier test cannot leak in;
        // deviceID "me" is the id the cases marked thisDevice give their device.
        AppState::resetAllFields();
        auto network = std::make_shared<ZelvoNetworkModel>();
        network->networkID = QStringLiteral("net1");
        network->deviceID = QStringLiteral("me");
        AppState::userCurrentNetwork = network;
    }
    void TearDown() override
    {
        // The screen is destroyed before the app state is reset, so it goes before the state it
        // was built against is cleared.
        screen.reset();
        AppState::resetAllFields();
    }

    GroupSelectionScreen::OnConfirmSelection recorder()
    {
        // Group models are reduced to their ids, and the list is cleared first, so each
        // confirmation replaces the previous record instead of appending to it.
        return [this](const QList<GroupIDSelectedViewModel> &selected, const OrderedMap<bool> &membership,
                      bool networkAdmin, const OrderedMap<bool> &hubAdmins) {
            ++handed.calls;
            handed.selected.clear();
            for (const auto &s : selected)
                handed.selected << s.groupModel->groupID;
            handed.membership = membership;
            handed.networkAdmin = networkAdmin;
            handed.hubAdmins = hubAdmins;
        };
    }
    // Row order is A, B, C, so rows 0 and 2 in the checks mean A and C.
    QList<GroupModelPtr> hubs() const { return {hub("A"), hub("B"), hub("C")}; }
    // Reads one role of one row through the screen's list model, the way the view reads it.
    QVariant role(int row, int role) const { return screen->hubs()->data(screen->hubs()->index(row), role); }
    static QStringList keys(const OrderedMap<bool> &map)
    {
        QStringList out;
        // Flattens the map in its own order, so comparisons check order as well as content; {A:
        // true, B: false} gives ["A=true", "B=false"].
        for (const auto &[key, value] : map)
            out << key + (value ? "=true" : "=false");
        return out;
    }

    std::unique_ptr<GroupSelectionScreen> screen;
    Handed handed;
};

TEST_F(HubSelection, RolesOfferedForEachUserRole)
{
    // Each case gives the user role, whether the device is the VPN server (isVPN), whether it is
    // this device, then the expected admin switches, starting network-admin state and blind switch
    // on A.
    struct Case {
        ZelvomeshRole role;
        bool server;
        bool thisDevice;
        bool adminSwitches;
        bool networkAdminAtFirst;
        bool blindSwitch;
    };
    const Case cases[] = {
        {ZelvomeshRole::owner, false, false, true, false, true},
        {ZelvomeshRole::admin, false, false, true, false, true},
        // A network admin placing its own device starts as network admin: no per-hub switches.
        {ZelvomeshRole::owner, false, true, true, true, false},
        {ZelvomeshRole::hubAdmin, false, false, false, false, true},
        {ZelvomeshRole::device, false, false, false, false, true},
        {ZelvomeshRole::device, false, true, false, false, true},
        // The private VPN server: neither admin switches nor the blind node.
        {ZelvomeshRole::owner, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.role.name().toStdString() << " server " << c.server << " this " << c.thisDevice);
        AppState::userRole = c.role;
        // A thisDevice case uses id "me", equal to the current network's deviceID.
        DevicePtr device = placedDevice(c.thisDevice ? QStringLiteral("me") : QStringLiteral("laptop"));
        device->isVPN = c.server;
        screen.reset(GroupSelectionScreen::forDevice(hubs(), device, recorder()));
        EXPECT_TRUE(screen->hasDevice());
        EXPECT_EQ(screen->canChangeAdmin(), c.adminSwitches);
        EXPECT_EQ(screen->networkAdmin(), c.networkAdminAtFirst);
        // A (ticked) offers its switches; C (not ticked) none.
        EXPECT_EQ(role(0, HubChoiceListModel::ShowHubAdminRole).toBool(), c.adminSwitches && !c.networkAdminAtFirst);
        EXPECT_EQ(role(0, HubChoiceListModel::ShowBlindRole).toBool(), c.blindSwitch);
        EXPECT_FALSE(role(2, HubChoiceListModel::ShowHubAdminRole).toBool());
        EXPECT_FALSE(role(2, HubChoiceListModel::ShowBlindRole).toBool());
    }
}

TEST_F(HubSelection, ChoiceHandedToTheCallerInHubOrder)
{
    AppState::userRole = ZelvomeshRole::owner;
    screen.reset(GroupSelectionScreen::forDevice(hubs(), placedDevice(), recorder()));
    // Opens with A and B ticked, B as blind node, A with its hub-admin switch on.
    EXPECT_TRUE(role(0, HubChoiceListModel::SelectedRole).toBool());
    EXPECT_TRUE(role(1, HubChoiceListModel::BlindRole).toBool());
    EXPECT_TRUE(role(0, HubChoiceListModel::HubAdminRole).toBool());
    EXPECT_FALSE(role(2, HubChoiceListModel::SelectedRole).toBool());

    screen->triggerCallback();
    ASSERT_EQ(handed.calls, 1);
    // B is handed as false because it opened as a blind node.
    EXPECT_EQ(handed.selected, (QStringList{"A", "B"}));
    EXPECT_EQ(keys(handed.membership), (QStringList{"A=true", "B=false"}));
    EXPECT_FALSE(handed.networkAdmin);
    EXPECT_EQ(keys(handed.hubAdmins), (QStringList{"A=true"}));

    // C ticked first, then B's switches changed: the order stays the hubs' order.
    screen->setSelected(2, true);
    screen->setHubAdmin(2, true);
    // Turning B's blind switch off makes it a full member, hence B=true below.
    screen->setBlind(1, false);
    // With A's hub-admin switch off and C's on, hubAdmins holds only C.
    screen->setHubAdmin(0, false);
    screen->triggerCallback();
    EXPECT_EQ(handed.selected, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(keys(handed.membership), (QStringList{"A=true", "B=true", "C=true"}));
    EXPECT_EQ(keys(handed.hubAdmins), (QStringList{"C=true"}));

    // Network admin: every ticked hub as full member, no hub-admin entries, the switches hidden.
    screen->setNetworkAdmin(true);
    EXPECT_FALSE(role(0, HubChoiceListModel::ShowHubAdminRole).toBool());
    EXPECT_FALSE(role(0, HubChoiceListModel::ShowBlindRole).toBool());
    // Setting blind on A while network admin changes nothing in the result: membership still
    // reports A as a full member.
    screen->setBlind(0, true);
    screen->triggerCallback();
    EXPECT_EQ(keys(handed.membership), (QStringList{"A=true", "B=true", "C=true"}));
    EXPECT_TRUE(handed.networkAdmin);
    EXPECT_TRUE(handed.hubAdmins.isEmpty());
}

TEST_F(HubSelection, UntickingClearsTheHubsSwitchesAndTheLastUntickDisablesConfirm)
{
    AppState::userRole = ZelvomeshRole::admin;
    screen.reset(GroupSelectionScreen::forDevice(hubs(), placedDevice(), recorder()));
    // A and B open ticked, so confirm starts enabled; unticking both leaves none and disables it.
    EXPECT_TRUE(screen->canConfirm());
    screen->setSelected(0, false);
    screen->setSelected(1, false);
    EXPECT_FALSE(screen->canConfirm());
    // Ticking again does not restore the earlier switches: A's hub admin and B's blind come back
    // off, while A's switch is still shown because this user may change admins.
    screen->setSelected(0, true);
    screen->setSelected(1, true);
    EXPECT_FALSE(role(0, HubChoiceListModel::HubAdminRole).toBool());
    EXPECT_FALSE(role(1, HubChoiceListModel::BlindRole).toBool());
    EXPECT_TRUE(role(0, HubChoiceListModel::ShowHubAdminRole).toBool());
}

TEST_F(HubSelection, EnrolmentKeyUseHasNoDeviceNoRolesAndDoesNotCloseItself)
{
    AppState::userRole = ZelvomeshRole::owner;
    // Pushed through the navigator so the test can check that the route is still on top after
    // confirming.
    Route *route = Navigator::instance().push(
        GroupSelectionScreen::makeRoute(GroupSelectionScreen::forEnrolmentKey(hubs(), recorder())));
    auto *keyScreen = qobject_cast<GroupSelectionScreen *>(route->screen());
    ASSERT_TRUE(keyScreen);
    EXPECT_FALSE(keyScreen->hasDevice());
    EXPECT_FALSE(keyScreen->canChangeAdmin());
    EXPECT_FALSE(keyScreen->networkAdmin());
    EXPECT_FALSE(keyScreen->canConfirm());
    // With no device, ticking B still hides both switches, and B is handed back as a full member.
    keyScreen->setSelected(1, true);
    const auto *model = keyScreen->hubs();
    EXPECT_FALSE(model->data(model->index(1), HubChoiceListModel::ShowHubAdminRole).toBool());
    EXPECT_FALSE(model->data(model->index(1), HubChoiceListModel::ShowBlindRole).toBool());
    keyScreen->triggerCallback();
    EXPECT_EQ(handed.selected, (QStringList{"B"}));
    EXPECT_EQ(keys(handed.membership), (QStringList{"B=true"}));
    EXPECT_FALSE(handed.networkAdmin);
    EXPECT_TRUE(handed.hubAdmins.isEmpty());
    EXPECT_EQ(Navigator::instance().top(), route);
    // Cleared here because TearDown resets only the screen member and app state, not the
    // navigator.
    Navigator::instance().clear();
}

} // namespace
