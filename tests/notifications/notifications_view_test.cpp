// The notifications page and the help-video list on the real root offscreen: the unread dots of
// the copy, the empty notice, and taps that open the player and close the page.
#include "notifications/notification_fixture.h"
#include "support/view_window.h"

#include "screens/help_video/promo_video_player.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/notifications/faq_videos_screen.h"
#include "screens/notifications/notification_screen.h"
#include "shell/app_contexts.h"
#include "shell/assets.h"
#include "shell/my_app.h"
#include "shell/qml_setup.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Links the registration of the statically built QML plugin into this test binary, so the root's
// QML types can be loaded.
Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

// Adds an offscreen window showing the real app root to the notification fixture, with helpers
// that wait for a visible item by object name and click at its centre.
class NotificationsView : public NotificationTest, protected zelvo::test::ViewWindow {
protected:
    void SetUp() override
    {
        NotificationTest::SetUp();
        // Turns off automatic advancing, so virtual time moves only where this class's waitUntil
        // moves it.
        clock.setAutoAdvance(false);
        prepareView();
        MyApp::instance().mount();
        // A settings placeholder stays under every page and is set as the last built context,
        // which the help-video list needs to open the player.
        settings = Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("settings"), QStringLiteral("SettingsScreen")))->screen();
        AppContexts::setLastBuildContext(settings);
        // Setup stops here unless showRoot returns an empty QString.
        ASSERT_EQ(showRoot(), QString());
    }
    void TearDown() override
    {
        // The QML root is destroyed before the app restarts and before the fixture's teardown
        // clears the state it shows.
        root.reset();
        MyApp::instance().restart();
        size_utils::reset();
        AppContexts::setLastBuildContext(nullptr);
        NotificationTest::TearDown();
    }

    // Runs the loop until `done`, virtual time moving on by 50 ms a round, at most 20 s real.
    bool waitUntil(const std::function<bool()> &done) { return runUntil(clock, done); }
    // Polls until an item with this name is visible; returns null if none appears within
    // waitUntil's real-time limit.
    QQuickItem *visibleItem(const QString &name)
    {
        QQuickItem *item = nullptr;
        waitUntil([&] { return (item = findVisible(window.contentItem(), name)) != nullptr; });
        return item;
    }
    bool tap(const QString &name)
    {
        QQuickItem *item = visibleItem(name);
        if (!item)
            return false;
        QTest::qWait(30);
        // mouseClick takes window coordinates, so the item's centre is mapped to the scene first.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        return true;
    }
    // False for a null card as well, so a card that never appeared reads as having no dot.
    static bool dotShown(QQuickItem *card) { return card && findVisible(card, QStringLiteral("unreadDot")); }
    template <typename T>
    static T *top()
    {
        // Null when the stack is empty or when the top screen is of another type.
        Route *route = Navigator::instance().top();
        return route ? qobject_cast<T *>(route->screen()) : nullptr;
    }

    // QPointer, so it becomes null if the settings screen is deleted before teardown.
    QPointer<ScreenState> settings;
};

// n2 has the larger createdAt, so it is placed above n1; after the sync the bell counts zero, yet
// n1's card keeps its unread dot.
TEST_F(NotificationsView, UnreadCardsKeepTheirDotsAfterTheSync)
{
    seedNotifications({{"n1", "Welcome", "Your network is ready", 1714567500000, true},
                       {"n2", "Maintenance", nullptr, 1714567600000, false}});
    cacheNotifications();
    Navigator::instance().push(NotificationScreen::makeRoute());
    QQuickItem *unread = visibleItem(QStringLiteral("notification_n1"));
    QQuickItem *read = visibleItem(QStringLiteral("notification_n2"));
    ASSERT_TRUE(unread && read);
    EXPECT_TRUE(dotShown(unread));
    EXPECT_FALSE(dotShown(read));
    // Newest first.
    EXPECT_LT(read->mapToScene({0, 0}).y(), unread->mapToScene({0, 0}).y());

    ASSERT_TRUE(waitUntil([&] { return syncs >= 2; }));
    EXPECT_EQ(NotificationsState::instance().unreadCount(), 0);
    EXPECT_TRUE(dotShown(visibleItem(QStringLiteral("notification_n1"))));

    // The back button must close the page; the wait passes once the notifications screen is no
    // longer on top.
    ASSERT_TRUE(tap(QStringLiteral("backButton")));
    ASSERT_TRUE(waitUntil([&] { return top<NotificationScreen>() == nullptr; }));
}

// With nothing cached, the notice is shown and the loading indicator is not.
TEST_F(NotificationsView, AnEmptyCacheShowsTheNotice)
{
    Navigator::instance().push(NotificationScreen::makeRoute());
    EXPECT_TRUE(visibleItem(QStringLiteral("noNotifications")));
    EXPECT_FALSE(findVisible(window.contentItem(), QStringLiteral("notificationsLoading")));
}

TEST_F(NotificationsView, TappingAnEntryPlaysItsVideo)
{
    Navigator::instance().push(FaqVideosScreen::makeRoute());
    // faqVideo_1 and faqVideo_2 are the second and third entries, so they open the connected and
    // zelvodetails videos.
    ASSERT_TRUE(tap(QStringLiteral("faqVideo_1")));
    ASSERT_TRUE(waitUntil([&] { return top<PromoVideoPlayer>() != nullptr; }));
    EXPECT_EQ(top<PromoVideoPlayer>()->type(), PromoVideoType::connected);
    Navigator::instance().pop();
    // Waits until the list is back on top before tapping the next entry.
    ASSERT_TRUE(waitUntil([&] { return top<FaqVideosScreen>() != nullptr; }));
    ASSERT_TRUE(tap(QStringLiteral("faqVideo_2")));
    ASSERT_TRUE(waitUntil([&] { return top<PromoVideoPlayer>() != nullptr; }));
    EXPECT_EQ(top<PromoVideoPlayer>()->type(), PromoVideoType::zelvodetails);
}

} // namespace
