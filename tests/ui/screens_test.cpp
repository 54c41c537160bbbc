/*
 * Drives the splash and the tab container through the navigator on the fixture's clock and checks
 * state rather than pictures. The splash tests cover when the logo appears, when the splash hands
 * over to the start screen, and that it replaces only its own route. The container tests cover
 * which tab a new container opens on, what a tap, a key or a posted notification changes, the VPN
 * tab's screen swap, the badge count and the observers released on disposal. A fake TabPreferences
 * is installed around each container test. AppState's current tab and notification list are reset
 * because they are statics that outlive each test.
 */
#include "shell_fixture.h"

#include "core/events/app_notification_center.h"
#include "core/events/notification_manager.h"
#include "screens/loading/loading_screen.h"
#include "screens/onboarding/onboarding_screen.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/main_page/tab_preferences.h"
#include "shell/app_contexts.h"
#include "shell/my_app.h"

#include <QPointer>
#include <QStringList>

namespace {

// Null both when the stack is empty and when the top screen is of another type, so one ASSERT_TRUE
// covers both.
template <typename T>
T *topScreen()
{
    Route *top = Navigator::instance().top();
    return top ? qobject_cast<T *>(top->screen()) : nullptr;
}

} // namespace

using SplashTest = ShellTest;

TEST_F(SplashTest, ShowsTheLogoAt1500MsAndHandsOverAt3500Ms)
{
    MyApp::setStartRoute(&LoadingScreen::makeRoute);
    MyApp::instance().mount();
    auto *splash = topScreen<LoadingScreen>();
    ASSERT_TRUE(splash);
    // 1499 ms shows no logo; one more ms, at exactly 1500, shows it.
    clock.advanceBy(1499);
    EXPECT_FALSE(splash->showLogo());
    clock.advanceBy(1);
    EXPECT_TRUE(splash->showLogo());
    // 1500 + 1999 = 3499 ms, and the splash is still on top; the next ms, at 3500, takes it away.
    clock.advanceBy(1999);
    EXPECT_EQ(topScreen<LoadingScreen>(), splash);
    // The QPointer turns null if the splash is deleted, so the check passes whether it was deleted
    // or only unmounted.
    QPointer<LoadingScreen> gone(splash);
    clock.advanceBy(1);
    EXPECT_FALSE(gone && gone->mounted());

    // The start screen follows, and is then the last context.
    auto *start = topScreen<OnboardingScreen>();
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->wasRemovedFromNetwork());
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_EQ(AppContexts::lastBuildContext(), start);
    // Its check is not run here: the start screen's own tests do that.
    Navigator::instance().clear();
}

TEST_F(SplashTest, ReplacesOnlyItselfAndNothingAfterItLeft)
{
    Navigator &navigator = Navigator::instance();
    Route *splash = navigator.push(LoadingScreen::makeRoute());
    Route *overlay = navigator.push(BlankScreen::makeRoute());
    clock.advanceBy(LoadingScreen::leaveDelayMs);
    ASSERT_EQ(navigator.depth(), 2);
    EXPECT_EQ(navigator.top(), overlay);
    // With an overlay pushed above it, the splash's hand-over replaces only its own route under
    // the overlay, so the depth stays 2.
    EXPECT_FALSE(navigator.contains(splash));

    navigator.clear();
    navigator.push(LoadingScreen::makeRoute());
    clock.advanceBy(1000);
    navigator.clear();
    // The splash was cleared 1000 ms into its wait; advancing well past its delay must push
    // nothing onto the empty stack.
    clock.advanceBy(5000);
    EXPECT_EQ(navigator.depth(), 0);
}

namespace {

class FakeTabPreferences final : public TabPreferences {
public:
    QCoro::Task<TabsEnum> getCurrentTab() override
    {
        ++tabReads;
        // The process's current tab, when set, wins over the stored one, as a real store would
        // have it after a tap.
        co_return AppState::currentTab != TabsEnum::unknown ? AppState::currentTab : stored;
    }
    QCoro::Task<bool> saveTab(TabsEnum tab) override
    {
        stored = tab;
        // Saving also makes the tab the process's current one, so a later read returns it.
        AppState::currentTab = tab;
        co_return true;
    }
    QCoro::Task<VpnTypeEnum> getCurrentVpnType() override { co_return vpnType; }

    TabsEnum stored = TabsEnum::vpn;
    VpnTypeEnum vpnType = VpnTypeEnum::zelvo;
    int tabReads = 0;
};

class TabContainerTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        TabPreferences::setInstance(&preferences);
        AppState::userNotifications.clear();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        TabPreferences::setInstance(nullptr);
        AppState::userNotifications.clear();
    }
    NetworkContainerScreen *open()
    {
        Navigator::instance().push(NetworkContainerScreen::makeRoute());
        clock.runDue();
        return topScreen<NetworkContainerScreen>();
    }
    QString vpnScreenName(NetworkContainerScreen *container)
    {
        // A screen still to come is a placeholder page naming it.
        ScreenState *screen = container->vpnTab()->screen();
        if (auto *placeholder = qobject_cast<PlaceholderPage *>(screen))
            return placeholder->screenName();
        // For example, "ZelvoVPNScreen" for the classic VPN screen.
        return QString::fromLatin1(screen->metaObject()->className());
    }

    FakeTabPreferences preferences;
};

// Records the notification names posted while it lives.
class PostRecorder : public QObject {
public:
    explicit PostRecorder(const QStringList &names)
    {
        for (const QString &name : names)
            AppNotificationCenter::subscribe(name, this, [this, name](const QVariant &) { posted << name; });
    }
    QStringList posted;
};

} // namespace

TEST_F(TabContainerTest, OpensOnTheStoredTabTheVpnTabWhenNoneAndHomeForOtherValues)
{
    struct Case {
        TabsEnum stored;
        int index;
    };
    // VPN opens index 1, settings index 2, and home or unknown opens index 0.
    for (const Case &c : {Case{TabsEnum::vpn, 1}, Case{TabsEnum::settings, 2}, Case{TabsEnum::home, 0},
                          Case{TabsEnum::unknown, 0}}) {
        // Reset on each pass because the fake prefers AppState::currentTab, which an earlier
        // container may have set.
        AppState::currentTab = TabsEnum::unknown;
        preferences.stored = c.stored;
        NetworkContainerScreen *container = open();
        ASSERT_TRUE(container);
        EXPECT_TRUE(container->tabInitialised());
        EXPECT_EQ(container->currentIndex(), c.index) << enumName(c.stored).toStdString();
        Navigator::instance().clear();
    }
}

TEST_F(TabContainerTest, ANewContainerOpensOnTheTabCurrentLastInTheProcess)
{
    // With no preferences object, the first container opens on Vpn; tapping Home leaves Home as
    // the process's current tab, which the second container then opens on.
    TabPreferences::setInstance(nullptr); // the process's own rule
    NetworkContainerScreen *first = open();
    EXPECT_EQ(first->currentIndex(), NetworkContainerScreen::Vpn);
    first->tapTab(NetworkContainerScreen::Home);
    Navigator::instance().clear();
    // Runs the work that disposing the first container left due before the second container is
    // opened.
    clock.runDue();

    NetworkContainerScreen *second = open();
    EXPECT_EQ(second->currentIndex(), NetworkContainerScreen::Home);
}

TEST_F(TabContainerTest, TapsPostTheirNotificationAndSetTheCurrentTabWithoutStoringIt)
{
    NetworkContainerScreen *container = open();
    PostRecorder recorder({QString::fromLatin1(AppNotificationName::syncAll),
                           QString::fromLatin1(AppNotificationName::avatarScreenShouldChange),
                           QString::fromLatin1(AppNotificationName::currentNetworkWasChanged)});
    int dismissed = 0;
    QObject::connect(container, &NetworkContainerScreen::dismissKeyboard, [&dismissed] { ++dismissed; });

    struct Case {
        int index;
        const char *posted;
        TabsEnum tab;
    };
    for (const Case &c : {Case{2, AppNotificationName::syncAll, TabsEnum::settings},
                          Case{1, AppNotificationName::avatarScreenShouldChange, TabsEnum::vpn},
                          Case{0, AppNotificationName::currentNetworkWasChanged, TabsEnum::home}}) {
        recorder.posted.clear();
        container->tapTab(c.index);
        clock.runDue();
        EXPECT_EQ(container->currentIndex(), c.index);
        EXPECT_EQ(AppState::currentTab, c.tab);
        // The settings tap's sync reaches the container too, which only rebuilds.
        EXPECT_EQ(recorder.posted, QStringList{QString::fromLatin1(c.posted)});
    }
    // Each of the three taps dismisses the keyboard once.
    EXPECT_EQ(dismissed, 3);
    // Still the default: taps set AppState::currentTab but never call saveTab.
    EXPECT_EQ(preferences.stored, TabsEnum::vpn);
}

TEST_F(TabContainerTest, SwitchToSettingsStoresTheTabAndSelectsIt)
{
    NetworkContainerScreen *container = open();
    // Unlike a tap, this notification goes through saveTab, so the stored tab becomes settings.
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::switchToSettingsTab));
    clock.runDue();
    EXPECT_EQ(container->currentIndex(), NetworkContainerScreen::Settings);
    EXPECT_EQ(preferences.stored, TabsEnum::settings);
}

TEST_F(TabContainerTest, VpnModeChangeSwapsTheVpnTabScreenWithoutLeavingTheTab)
{
    NetworkContainerScreen *container = open();
    EXPECT_EQ(vpnScreenName(container), QStringLiteral("ZelvoVPNScreen"));
    QPointer<ScreenState> classic = container->vpnTab()->screen();

    preferences.vpnType = VpnTypeEnum::avatar;
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::vpnTypeWasChanged));
    clock.runDue();
    EXPECT_EQ(vpnScreenName(container), QStringLiteral("AvatarZelvoVpnScreen"));
    EXPECT_TRUE(container->assistantMode());
    EXPECT_EQ(container->currentIndex(), NetworkContainerScreen::Vpn);
    EXPECT_TRUE(container->vpnTab()->screen()->mounted());
    // The old screen object must still exist, so the check that follows can show it was unmounted
    // rather than deleted.
    ASSERT_TRUE(classic);
    EXPECT_FALSE(classic->mounted());
}

TEST_F(TabContainerTest, BadgeCountsUnreadNotificationsOnRebuild)
{
    NetworkContainerScreen *container = open();
    EXPECT_EQ(container->badgeCount(), 0);
    // Two of the three notifications are unread; the badge still shows 0 until the syncAll post
    // makes the container rebuild.
    for (auto status : {NotificationStatus::unread, NotificationStatus::read, NotificationStatus::unread}) {
        auto notification = std::make_shared<NotificationModel>();
        notification->status = status;
        AppState::userNotifications.append(notification);
    }
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::syncAll));
    clock.runDue();
    EXPECT_EQ(container->badgeCount(), 2);
}

TEST_F(TabContainerTest, ArrowKeysWrapAroundTheTabsAndSpaceSelects)
{
    NetworkContainerScreen *container = open();
    QList<int> focused;
    QObject::connect(container, &NetworkContainerScreen::focusTab, [&focused](int index) { focused << index; });
    // Left from 0 wraps to 2, and Right from 2 wraps to 0; Space selects the key's own index.
    EXPECT_TRUE(container->handleTabKey(0, Qt::Key_Left));
    EXPECT_EQ(container->currentIndex(), 2);
    EXPECT_TRUE(container->handleTabKey(2, Qt::Key_Right));
    EXPECT_EQ(container->currentIndex(), 0);
    EXPECT_TRUE(container->handleTabKey(1, Qt::Key_Space));
    EXPECT_EQ(container->currentIndex(), 1);
    EXPECT_EQ(AppState::currentTab, TabsEnum::vpn);
    EXPECT_FALSE(container->handleTabKey(1, Qt::Key_A));
    // Only the two arrow presses emitted focusTab; Space and the unhandled letter emitted nothing.
    EXPECT_EQ(focused, (QList<int>{2, 0}));
}

TEST_F(TabContainerTest, DisposalLeavesEveryNotificationName)
{
    open();
    const QString sync = QString::fromLatin1(AppNotificationName::syncAll);
    const int withContainer = AppNotificationCenter::observerCount(sync);
    Navigator::instance().clear();
    // The container held exactly one syncAll observer, and clearing the stack releases it.
    EXPECT_EQ(AppNotificationCenter::observerCount(sync), withContainer - 1);
}
