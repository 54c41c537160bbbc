// The views on the real root offscreen: taps by objectName through the hub selection and
// through the switcher into a confirmed leave.
#include "devices/network_view_fixture.h"

#include "screens/devices/group_selection_screen.h"
#include "screens/network_switcher/leave_confirm_dialog.h"
#include "screens/onboarding/onboarding_screen.h"

#include <QtQml/qqmlextensionplugin.h>

// Imports the statically linked QML module so the offscreen root can create the views that the
// taps below reach.
Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

// Pushes the hub selection for two hubs, ticks only "media" and confirms. The check is that the
// confirm callback hears of that hub alone, and not of the unticked "home".
TEST_F(NetworkScreensView, TickingAHubAndConfirmingHandsTheChoiceOver)
{
    // Builds a bare hub record whose id and name are the same string. It has no devices.
    auto hub = [](const char *id) {
        auto h = std::make_shared<GroupModel>();
        h->groupID = QString::fromLatin1(id);
        h->groupName = QString::fromLatin1(id);
        return h;
    };
    QStringList chosen;
    // Only the first argument of the callback, the list of ticked hubs, is read. The maps and the
    // flag are ignored.
    Navigator::instance().push(GroupSelectionScreen::makeRoute(GroupSelectionScreen::forEnrolmentKey(
        {hub("home"), hub("media")},
        [&](const QList<GroupIDSelectedViewModel> &selected, const OrderedMap<bool> &, bool, const OrderedMap<bool> &) {
            for (const auto &s : selected)
                chosen << s.groupModel->groupID;
        })));
    ASSERT_TRUE(tap(QStringLiteral("hubCheck_media")));
    ASSERT_TRUE(tap(QStringLiteral("confirmSelectionButton")));
    // The callback may run after the tap returns, so the test waits for it before comparing.
    ASSERT_TRUE(waitUntil([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, QStringList{"media"});
}

// Leaves from the switcher's own button. Two networks are made, so "Office", the last one made, is
// the current network and the one that is left.
TEST_F(NetworkScreensView, LeavingFromTheSwitcherEndsOnTheStartScreen)
{
    makeNetwork(QStringLiteral("Home lab"));
    makeNetwork(QStringLiteral("Office"));
    // Only requests made from here on are counted by requestsOf, so the network setup above adds
    // none.
    backend.clearLog();
    NetworkSwitchDialog::shared().showSwitchNetwork(page, [] {});
    ASSERT_TRUE(tap(QStringLiteral("leaveNetworkButton")));
    ASSERT_TRUE(waitUntil([&] { return top<LeaveConfirmDialog>() != nullptr; }));
    ASSERT_TRUE(tap(QStringLiteral("confirmLeaveAction")));
    // The leave ends either with the start screen on top or with the page torn down, which nulls
    // the QPointer.
    ASSERT_TRUE(waitUntil([&] { return top<OnboardingScreen>() != nullptr || !page; }));
    EXPECT_EQ(requestsOf("deviceRemove").size(), 1u);
    EXPECT_EQ(NetworkSwitchDialog::displayName(AppState::userCurrentNetwork.get()), "Home lab");
}

} // namespace
