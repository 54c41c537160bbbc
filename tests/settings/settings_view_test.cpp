// The settings view on the real root offscreen: taps by objectName through the role gates, the
// bell's badge and the join-pass sheet, whose field groups the code as it is typed.
#include "devices/network_view_fixture.h"

#include "core/events/app_notification_center.h"
#include "models/notification_model.h"
#include "screens/settings/settings_dialogs.h"
#include "screens/settings/settings_screen.h"
#include "shell/screen_routes.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

// Each test starts with a network named "Home lab" and two route factories swapped for recorders.
// The recorders log into pages what the settings screen asked to open and hand back placeholder
// routes, so the test sees the request without building the real screens.
class SettingsView : public NetworkScreensView {
protected:
    void SetUp() override
    {
        NetworkScreensView::SetUp();
        makeNetwork(QStringLiteral("Home lab"));
        // The join-pass factory receives the code exactly as the sheet passes it, so pages can be
        // compared with the formatted text.
        ScreenRoutes::joinPass = [this](const QString &code) {
            pages << code;
            return PlaceholderPage::makeRoute(QStringLiteral("orvella_pass"), QStringLiteral("OrvellaScanScreen"), true);
        };
        ScreenRoutes::profileTransfer = [this](bool) {
            pages << QStringLiteral("transfer");
            return PlaceholderPage::makeRoute(QStringLiteral("zelvo_profile_transfer"), QStringLiteral("transfer"), true);
        };
    }
    // The recorder lambdas capture this, so they are cleared before the base teardown; a later
    // caller then cannot reach a destroyed test object. The notification list is global, so a test
    // that filled it must empty it here.
    void TearDown() override
    {
        ScreenRoutes::joinPass = {};
        ScreenRoutes::profileTransfer = {};
        AppState::userNotifications.clear();
        NetworkScreensView::TearDown();
    }

    SettingsScreen *openSettings()
    {
        // Clearing the log first makes requestsOf see only the requests caused by this push.
        backend.clearLog();
        Route *route = Navigator::instance().push(SettingsScreen::makeRoute(true));
        auto *screen = qobject_cast<SettingsScreen *>(route->screen());
        // Both conditions are needed: fetchingGroups alone is already false before the fetch
        // starts, so the role-gated items could still be missing. This is an EXPECT, so the screen
        // is returned even on timeout and callers assert it themselves.
        EXPECT_TRUE(waitUntil([&] { return !requestsOf("listNetworkGroups").empty() && !screen->fetchingGroups(); }));
        return screen;
    }
    using NetworkScreensView::waitUntil;
    // Runs the loop for a while (virtual and real time).
    void waitUntil(const std::function<bool()> &done, int rounds)
    {
        // Stops as soon as done holds. With a predicate that is always false it runs exactly
        // rounds passes, each firing due virtual timers and then yielding 1 ms of real time.
        for (int i = 0; i < rounds && !done(); ++i) {
            clock.runDue();
            QTest::qWait(1);
        }
    }
    // Returns null both when no item has that objectName and when the item exists but is hidden.
    QQuickItem *visible(const char *name) { return findVisible(window.contentItem(), QString::fromLatin1(name)); }

    QStringList pages;
};

TEST_F(SettingsView, TheItemsFollowTheRoleAndTheBellShowsTheUnreadCount)
{
    auto unread = [](const char *id) {
        auto n = std::make_shared<NotificationModel>();
        n->notificationID = QString::fromLatin1(id);
        n->status = NotificationStatus::unread;
        return n;
    };
    SettingsScreen *screen = openSettings();
    ASSERT_NE(screen, nullptr);
    // The start role is owner, and the owner-only keys item is the first sign that the role-gated
    // list was built.
    ASSERT_TRUE(waitUntil([&] { return visible("settingsItem_trenvikKeys") != nullptr; })) << "an owner sees the keys";
    EXPECT_EQ(visible("notificationBadge"), nullptr);
    EXPECT_EQ(visible("backButton") != nullptr, true);

    // The role another listing left, and three unread notifications, at the next rebuild.
    AppState::userRole = ZelvomeshRole::device;
    AppState::userNotifications = {unread("a"), unread("b"), unread("c")};
    // Posting this notification is what makes the screen rebuild; the role and notification list
    // set above are only read then.
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::vpnTypeWasChanged));
    ASSERT_TRUE(waitUntil([&] { return visible("settingsItem_trenvikKeys") == nullptr; }));
    QQuickItem *badge = visible("notificationBadge");
    ASSERT_NE(badge, nullptr);
    // Three entries, all unread, give 3; the badge only appears once the count is non-zero.
    EXPECT_EQ(screen->unreadCount(), 3);

    // A device still sees the profile-transfer item. Tapping it shows the permission snackbar
    // instead of calling the route factory, which is why pages stays empty.
    ASSERT_TRUE(tap(QStringLiteral("settingsItem_profileTransfer")));
    ASSERT_TRUE(waitUntil([&] { return !snackBars.isEmpty(); }));
    EXPECT_EQ(snackBars, QStringList{Utils::getString("you_do_not_have_permission_to_see_this_page")});
    EXPECT_TRUE(pages.isEmpty());
}

TEST_F(SettingsView, TheJoinPassFieldGroupsTheCodeAsItIsTyped)
{
    openSettings();
    ASSERT_TRUE(tap(QStringLiteral("settingsItem_orvellaPass")));
    // The sheet being on top is not enough; its field must also be visible before it can be looked
    // up.
    ASSERT_TRUE(waitUntil([&] { return top<OrvellaPassSheet>() != nullptr && visible("orvellaPassField"); }));
    QQuickItem *field = visible("orvellaPassField");
    // The focus sits on an input inside the field, not on the field item itself, hence the
    // ancestor check. The same inner item is read back as input further down.
    ASSERT_TRUE(waitUntil([&] { return window.activeFocusItem() && field->isAncestorOf(window.activeFocusItem()); }))
        << "the field has the focus at once";
    // Twelve plain characters with no dashes; iterating a std::string skips the terminator.
    for (const char key : std::string("abcd1234efgh"))
        QTest::keyClick(&window, key);
    // The predicate never holds, so this just runs 20 rounds to let the key events and
    // reformatting settle.
    waitUntil([] { return false; }, 20);
    // Groups of four joined by '-': "abcd1234efgh" becomes "abcd-1234-efgh", 14 characters.
    EXPECT_EQ(field->property("text").toString(), "abcd-1234-efgh");
    QQuickItem *input = window.activeFocusItem();
    // 14 is the length of the formatted text, so the inserted dashes do not leave the cursor
    // behind them.
    EXPECT_EQ(input->property("cursorPosition").toInt(), 14) << "the cursor stays at the end";

    ASSERT_TRUE(tap(QStringLiteral("orvellaPassConfirm")));
    ASSERT_TRUE(waitUntil([&] { return !pages.isEmpty(); }));
    // The route gets the grouped text, dashes included, and the sheet closes afterwards.
    EXPECT_EQ(pages, QStringList{"abcd-1234-efgh"});
    EXPECT_EQ(top<OrvellaPassSheet>(), nullptr);
}

} // namespace
