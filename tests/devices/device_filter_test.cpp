// The one device filter, applied through both screens that use it, and what each lists around
// it: exit-node candidates by role, the search bar, the include flags and the per-device actions.
#include "core/state/app_state.h"
#include "screens/devices/device_card_list_model.h"
#include "screens/devices/exit_node_screen.h"
#include "screens/devices/search_devices_screen.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every device built here is broadcast as an exit node. That makes each one a candidate even under
// the plain device role.
DevicePtr device(const QString &id, const QString &nickname, const QString &address)
{
    auto d = std::make_shared<Device>();
    d->deviceID = id;
    d->nickname = nickname;
    d->ipDevice = address;
    d->broadcastedAsExitNode = true;
    return d;
}

class DeviceScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AppState is cleared first, so nothing from an earlier test leaks in.
        AppState::resetAllFields();
        auto network = std::make_shared<ZelvoNetworkModel>();
        network->networkID = QStringLiteral("net1");
        // The network and its setup response both carry device ID "me". The screens need both, as
        // the last test shows.
        network->deviceID = QStringLiteral("me");
        network->networkSetupResponse = std::make_shared<NetworkSetupResponse>();
        network->networkSetupResponse->deviceID = QStringLiteral("me");
        AppState::userCurrentNetwork = network;
        AppState::userRole = ZelvomeshRole::owner;
        AppState::userDevices = std::make_shared<DeviceList>();
        // "me" comes first so tests can open the exit screen for devices[0]. The list order is the
        // order the screens report.
        AppState::userDevices->devices = {device("me", "My desk", "127.3.0.2"),
                                          device("k", "Kitchen Pi", "127.3.0.17"),
                                          device("o", "Office NAS", "127.3.0.170"),
                                          device("p", "phone", "127.3.0.4")};
        // A local nickname the user gave the phone on this device.
        AppState::userSavedDeviceNamesMap->insert(QStringLiteral("p"), QStringLiteral("Grandma's phone"));
    }
    void TearDown() override
    {
        // The navigator is cleared and DeferredDelete events are delivered, so screens scheduled
        // with deleteLater are destroyed before AppState is reset.
        Navigator::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppState::resetAllFields();
    }
    // Pushes the route and returns its screen cast to T, or null if the screen has another type.
    template <typename T>
    T *open(Route *route)
    {
        Navigator::instance().push(route);
        return qobject_cast<T *>(route->screen());
    }
    // Reduces a list to IDs, so order and membership are checked in one comparison.
    static QStringList ids(const QList<DevicePtr> &devices)
    {
        QStringList out;
        for (const auto &d : devices)
            out << d->deviceID;
        return out;
    }
};

TEST_F(DeviceScreens, OneFilterByNameAddressAndSavedNameIgnoringCaseInBothScreens)
{
    struct Case {
        const char *text;
        QStringList search; // every device of the list
        QStringList exit;   // the candidates for "me": never "me" itself
    };
    const Case cases[] = {
        {"", {"me", "k", "o", "p"}, {"k", "o", "p"}},
        {"kitchen pi", {"k"}, {"k"}},
        {"OFFICE", {"o"}, {"o"}},
        {"ic", {"o"}, {"o"}},                       // part of a nickname
        {"127.3.0.17", {"k", "o"}, {"k", "o"}},     // part of an address
        {".4", {"p"}, {"p"}},
        {"grandma", {"p"}, {"p"}},                  // the saved local name
        {"desk", {"me"}, {}},
        {"nothing", {}, {}},
    };
    auto *search = open<SearchDevicesScreen>(SearchDevicesScreen::makeRoute());
    // Both screens stay pushed together, and each case applies the same text to both.
    auto *exit = open<ExitNodeScreen>(ExitNodeScreen::makeRoute(AppState::userDevices->devices[0]));
    ASSERT_TRUE(search && exit);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        search->searchDevices(QString::fromUtf8(c.text));
        exit->searchDevices(QString::fromUtf8(c.text));
        EXPECT_EQ(ids(search->shownDevices()), c.search);
        EXPECT_EQ(ids(exit->shown()), c.exit);
        // The list model must follow the filter, not just the list.
        EXPECT_EQ(search->shownDevicesModel()->count(), c.search.size());
    }
}

TEST_F(DeviceScreens, ExitCandidatesFollowTheRoleAndSixShowTheSearchBarForGood)
{
    auto part = [](const QString &id) {
        // These devices have an exit-node part but are not broadcast as exit nodes.
        auto d = device(id, id, "127.3.0.9");
        d->broadcastedAsExitNode = false;
        d->exitNode = std::make_shared<ExitNode>();
        return d;
    };
    AppState::userDevices->devices << part("x1") << part("x2");
    // "me" has an exit-node part too: it is never its own exit node.
    AppState::userDevices->devices[0]->exitNode = std::make_shared<ExitNode>();

    AppState::userRole = ZelvomeshRole::device;
    auto *plain = open<ExitNodeScreen>(ExitNodeScreen::makeRoute(AppState::userDevices->devices[0]));
    // Under the device role only broadcast devices are candidates, so x1 and x2 are left out. With
    // three candidates the search bar is hidden.
    EXPECT_EQ(ids(plain->candidates()), (QStringList{"k", "o", "p"}));
    EXPECT_FALSE(plain->searchBarShown());

    AppState::userRole = ZelvomeshRole::admin;
    AppState::userDevices->devices << part("x3");
    auto *admin = open<ExitNodeScreen>(ExitNodeScreen::makeRoute(AppState::userDevices->devices[0]));
    // An admin also gets every device with an exit-node part, six in all, and the bar is shown.
    EXPECT_EQ(ids(admin->candidates()), (QStringList{"k", "o", "p", "x1", "x2", "x3"}));
    EXPECT_TRUE(admin->searchBarShown());
    admin->searchDevices(QStringLiteral("x"));
    // The filter "x" matches the nicknames x1, x2 and x3, which equal their IDs.
    EXPECT_EQ(admin->shown().size(), 3);
    // Only "me" and "k" remain. After updateList the kept filter "x" matches nothing, yet the bar
    // stays shown.
    AppState::userDevices->devices.resize(2);
    zelvo::test::runTask(admin->updateList());
    EXPECT_EQ(ids(admin->shown()), QStringList{});
    EXPECT_TRUE(admin->searchBarShown());
}

TEST_F(DeviceScreens, IncludeDevicesEmptiesAndRestoresTheFilteredList)
{
    auto *search = open<SearchDevicesScreen>(SearchDevicesScreen::makeRoute());
    // The filter text survives the include toggles. Re-including devices restores the filtered k
    // and o, not the full list, even with users excluded.
    search->searchDevices(QStringLiteral("127.3.0.17"));
    search->setIncludeDevices(false);
    EXPECT_TRUE(search->shownDevices().isEmpty());
    search->setIncludeUsers(false);
    search->setIncludeDevices(true);
    EXPECT_EQ(ids(search->shownDevices()), (QStringList{"k", "o"}));
}

TEST_F(DeviceScreens, RemoveIsOfferedToNetworkAdminsForOtherDevicesOnly)
{
    struct Case {
        ZelvomeshRole role;
        const char *device;
        bool removable;
    };
    // Remove is offered to owner and admin for another device only. It is not offered for "me"
    // itself, or to hubAdmin or the device role.
    const Case cases[] = {{ZelvomeshRole::owner, "k", true},      {ZelvomeshRole::admin, "k", true},
                          {ZelvomeshRole::owner, "me", false},    {ZelvomeshRole::hubAdmin, "k", false},
                          {ZelvomeshRole::device, "k", false}};
    auto *search = open<SearchDevicesScreen>(SearchDevicesScreen::makeRoute());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        AppState::userRole = c.role;
        const int depth = Navigator::instance().depth();
        search->onItemTap(QString::fromUtf8(c.device));
        // Each tap must push exactly one action sheet.
        ASSERT_EQ(Navigator::instance().depth(), depth + 1);
        auto *sheet = qobject_cast<SearchDeviceActionsSheet *>(Navigator::instance().top()->screen());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->canRemove(), c.removable);
        // Cancel must pop the sheet, so every case starts from the same stack depth.
        sheet->cancel();
        EXPECT_EQ(Navigator::instance().depth(), depth);
    }
}

TEST_F(DeviceScreens, NoListsWithoutACurrentNetworkSetupOrDeviceId)
{
    // The three cases are: no current network, a network without setup, and a fresh setup response
    // without the device ID set in SetUp.
    for (int missing = 0; missing < 3; ++missing) {
        SCOPED_TRACE(missing);
        if (missing == 0)
            AppState::userCurrentNetwork.reset();
        else if (missing == 1)
            AppState::userCurrentNetwork->networkSetupResponse.reset();
        else
            AppState::userCurrentNetwork->networkSetupResponse = std::make_shared<NetworkSetupResponse>();
        auto *search = open<SearchDevicesScreen>(SearchDevicesScreen::makeRoute());
        auto *exit = open<ExitNodeScreen>(ExitNodeScreen::makeRoute(AppState::userDevices->devices[0]));
        EXPECT_TRUE(search->devices().isEmpty());
        EXPECT_TRUE(exit->candidates().isEmpty());
        // SetUp restores the full state, so each round removes exactly one piece. Screens from
        // earlier rounds stay pushed until TearDown.
        SetUp();
    }
}

} // namespace
