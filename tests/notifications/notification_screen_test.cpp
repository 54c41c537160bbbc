// The notifications page against the stand-in: it shows the cached copy newest first with its
// unread marks, marks everything read on the server and fetches again, so that the bell counts
// the fetched list while the page keeps its marks; failures stay silent. The help-video list
// opens the player with each entry's video.
#include "notifications/notification_fixture.h"

#include "observable/notification_list_model.h"
#include "screens/help_video/promo_video_player.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/notifications/faq_videos_screen.h"
#include "screens/notifications/notification_screen.h"
#include "shell/app_contexts.h"
#include "shell/route.h"

#include <QPointer>

namespace {

// Lists the shown notifications in display order, adding "*" to each unread one, so one list
// comparison checks both the order and the unread marks.
QStringList shownIds(const NotificationScreen &screen)
{
    QStringList ids;
    for (const NotificationModelPtr &n : screen.shown())
        ids << n->notificationID + (n->status == NotificationStatus::unread ? "*" : "");
    return ids;
}

// Builds the same "*"-marked id list as shownIds, but reads it row by row through the list model's
// id and unread roles, so tests can check that what a view would bind to matches the screen's own
// list.
QStringList modelIds(const NotificationListModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row);
        ids << model.data(at, NotificationListModel::NotificationIdRole).toString() +
                   (model.data(at, NotificationListModel::UnreadRole).toBool() ? "*" : "");
    }
    return ids;
}

// Pushes a new notifications route and returns its screen; qobject_cast gives null if the route's
// screen is of another type, which callers catch with ASSERT_TRUE or a QPointer check.
NotificationScreen *openPage()
{
    return qobject_cast<NotificationScreen *>(Navigator::instance().push(NotificationScreen::makeRoute())->screen());
}

// The seeds have createdAt 1000, 3000 and 2000, so newest first gives n3, n2, n1; n1 and n3 were
// seeded unread, so the expected list is "n3*", "n2", "n1*".
TEST_F(NotificationTest, ShowsTheCacheNewestFirstMarksAllReadAndTheBellCountsTheFetch)
{
    seedNotifications({{"n1", "Welcome", "Your network is ready", 1000, true},
                       {"n3", "Device added", nullptr, 3000, true},
                       {"n2", "Maintenance", "Tonight at 22:00", 2000, false}});
    // The page shows only what the core already holds, so the cache must be filled first;
    // cacheNotifications also empties the request log and zeroes syncs, so the checks below see
    // only the page's own traffic.
    cacheNotifications();
    EXPECT_EQ(NotificationsState::instance().unreadCount(), 2);

    QPointer<NotificationScreen> page = openPage();
    ASSERT_TRUE(page);
    // The copy is shown at once, before any reply.
    EXPECT_FALSE(page->loading());
    EXPECT_EQ(page->title(), Utils::getString("notifications"));
    EXPECT_EQ(shownIds(*page), (QStringList{"n3*", "n2", "n1*"}));
    EXPECT_EQ(modelIds(*page->shownModel()), (QStringList{"n3*", "n2", "n1*"}));

    // Waits on the fixture's syncAll counter rather than on time; only after two posts is the log
    // checked, and it must hold exactly the mark followed by the fetch.
    ASSERT_TRUE(waitUntil([&] { return syncs >= 2; }));
    EXPECT_EQ(functionsCalled(), (std::vector<std::string>{"markNotificationsAsRead", "getUserNotifications"}));
    // The fetch marked everything read, and the bell follows it...
    EXPECT_EQ(AppState::userNotificationsBadgeCount(), 0);
    EXPECT_EQ(NotificationsState::instance().unreadCount(), 0);
    // ...while the open page keeps the marks of its copy.
    EXPECT_EQ(modelIds(*page->shownModel()), (QStringList{"n3*", "n2", "n1*"}));
    // Index 2 is n1, the oldest, seeded with a body; index 0 is n3, seeded with a null body, which
    // must stay an empty optional rather than become an empty string.
    ASSERT_EQ(page->shown().size(), 3);
    EXPECT_EQ(page->shown()[2]->body, "Your network is ready");
    EXPECT_FALSE(page->shown()[0]->body.has_value());
    EXPECT_TRUE(snackBars.isEmpty());

    // A second visit shows them read.
    page->closeRoute();
    // The cache now holds the fetched, all-read list, so a new page shows no "*" marks.
    page = openPage();
    EXPECT_EQ(shownIds(*page), (QStringList{"n3", "n2", "n1"}));
    // Four in total covers this second visit's own two syncs, so its requests finish before
    // TearDown runs.
    ASSERT_TRUE(waitUntil([&] { return syncs >= 4; }));
}

// Under the ru_RU locale the title must come from the translated string: on a screen that was
// never pushed, on a pushed page, and again after the fetch has put one notification in AppState
// while the open page keeps showing its empty copy.
TEST_F(NotificationTest, WithNothingCachedTheEmptyPageKeepsItsTranslatedTitleAfterTheFetchBringsSome)
{
    Utils::overrideSystemLocaleName(QStringLiteral("ru_RU"));
    seedNotifications({{"n1", "Welcome", "Your network is ready", 1000, true}});
    // A screen built directly and never pushed still reports loading; the pushed page below does
    // not.
    NotificationScreen unmounted;
    EXPECT_TRUE(unmounted.loading());
    EXPECT_EQ(unmounted.title(), QStringLiteral("Уведомления"));

    QPointer<NotificationScreen> page = openPage();
    EXPECT_FALSE(page->loading());
    EXPECT_EQ(page->title(), QStringLiteral("Уведомления"));
    ASSERT_TRUE(waitUntil([&] { return syncs >= 2; }));
    // The fetch did reach the cache, yet the open page's shown list and model stay empty.
    EXPECT_EQ(AppState::userNotifications.size(), 1);
    EXPECT_TRUE(page->shown().isEmpty());
    EXPECT_EQ(page->shownModel()->rowCount(), 0);
    EXPECT_EQ(page->title(), QStringLiteral("Уведомления"));
}

TEST_F(NotificationTest, AFailedMarkOrFetchIsSilentAndTheCopyStays)
{
    // Runs once for each request, each time making only that one answer with a JSON 500 error.
    for (const char *failing : {"markNotificationsAsRead", "getUserNotifications"}) {
        SCOPED_TRACE(failing);
        // Reseeded and recached every round so each starts from the same state: n1 (createdAt
        // 1000) unread and shown before n2 (500), which is read.
        seedNotifications({{"n1", "Welcome", nullptr, 1000, true}, {"n2", "Hello", nullptr, 500, false}});
        cacheNotifications();
        backend.fault(Json{{"kind", "json500"}, {"function", failing}});
        QPointer<NotificationScreen> page = openPage();
        // Needs both conditions: a sync posted and the fetch request in the log, since the fetch
        // must still be sent after a failed mark; flush then drains what remains.
        ASSERT_TRUE(waitUntil([&] { return syncs >= 1 && functionsCalled().size() >= 2; }));
        flush();
        // The fetch runs even when the mark failed; the page posts its sync either way.
        EXPECT_EQ(functionsCalled(), (std::vector<std::string>{"markNotificationsAsRead", "getUserNotifications"}));
        EXPECT_EQ(shownIds(*page), (QStringList{"n1*", "n2"}));
        // Either the server was not marked or the cache was not fetched: the bell still counts one.
        EXPECT_EQ(NotificationsState::instance().unreadCount(), 1);
        EXPECT_TRUE(snackBars.isEmpty());
        // The page is closed and events drained before the failure is cleared, so none of this
        // round's requests run into the next round.
        page->closeRoute();
        flush();
        backend.control(Json{{"cmd", "clearFaults"}});
    }
}

// The mark is delayed 300 ms and the page is closed at once; both replies still arrive, syncs
// reaches two and the bell falls to zero, while the QPointer shows that the screen was destroyed
// first.
TEST_F(NotificationTest, APageClosedBeforeTheRepliesStillLetsTheBellCatchUp)
{
    seedNotifications({{"n1", "Welcome", nullptr, 1000, true}});
    cacheNotifications();
    backend.fault(Json{{"kind", "delay"}, {"function", "markNotificationsAsRead"}, {"ms", 300}});
    QPointer<NotificationScreen> page = openPage();
    page->closeRoute();
    // Delivers pending deferred deletes now, so the screen is destroyed before any reply arrives
    // rather than at some later turn of the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return syncs >= 2; }));
    EXPECT_FALSE(page);
    EXPECT_EQ(NotificationsState::instance().unreadCount(), 0);
    EXPECT_TRUE(snackBars.isEmpty());
}

// The stand-in's notifications for every user, as a person seeds them for a run.
TEST_F(NotificationTest, NotificationsSeededForEveryUserAreMarkedReadForThisUserOnly)
{
    const Json welcome{{"title", "Welcome"}, {"createdAt", 5}, {"status", "unread"}};
    Json everyone = Json::object();
    everyone["*"]["w1"] = welcome;
    // Seeds the notification only under "*", with no box for this user.
    backend.control(Json{{"op", "seed"}, {"notifications", everyone}});
    cacheNotifications();
    EXPECT_EQ(NotificationsState::instance().unreadCount(), 1);
    openPage();
    ASSERT_TRUE(waitUntil([&] { return syncs >= 2; }));
    EXPECT_EQ(NotificationsState::instance().unreadCount(), 0);
    const Json boxes = backend.control(Json{{"op", "state"}})["notifications"];
    // Marking read leaves the "*" box unread and gives this user's own box a read copy of w1.
    EXPECT_EQ(boxes["*"]["w1"]["status"], "unread");
    EXPECT_EQ(boxes[AppState::userID->toStdString()]["w1"]["status"], "read");
    // Empties the "*" box again so w1 does not appear in later tests.
    backend.control(Json{{"op", "seed"}, {"notifications", {{"*", Json::object()}}}});
}

TEST_F(NotificationTest, EachHelpVideoEntryOpensThePlayerWithItsVideo)
{
    // The settings placeholder is registered as the last built context; openEntry needs one, as
    // the end of the test shows.
    ScreenState *settings = Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("settings"), QStringLiteral("SettingsScreen")))->screen();
    AppContexts::setLastBuildContext(settings);
    auto *list = qobject_cast<FaqVideosScreen *>(Navigator::instance().push(FaqVideosScreen::makeRoute())->screen());
    ASSERT_TRUE(list);
    QStringList keys;
    for (const QVariant &entry : list->entries())
        keys << entry.toMap().value("textKey").toString();
    EXPECT_EQ(keys, (QStringList{"why_is_zelvo_mesh_different", "how_to_use_zelvo_vpn", "zelvo_mesh_in_detail"}));

    // The expected types, in the same order as the entries listed above.
    const PromoVideoType expected[] = {PromoVideoType::different, PromoVideoType::connected, PromoVideoType::zelvodetails};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        list->openEntry(i);
        auto *player = qobject_cast<PromoVideoPlayer *>(Navigator::instance().top()->screen());
        ASSERT_TRUE(player);
        EXPECT_EQ(player->type(), expected[i]);
        // Pops the player so each entry is opened from the list itself.
        Navigator::instance().pop();
    }
    const int depth = Navigator::instance().depth();
    // Indices past either end push nothing, so the stack depth stays the same.
    list->openEntry(3);
    list->openEntry(-1);
    EXPECT_EQ(Navigator::instance().depth(), depth);

    // Without a last built screen nothing opens.
    AppContexts::setLastBuildContext(nullptr);
    list->openEntry(0);
    EXPECT_EQ(Navigator::instance().depth(), depth);
}

} // namespace
