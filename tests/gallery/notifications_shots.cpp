// The notifications page (unread and read cards after the sync, the empty notice, the spinner)
// and the help-video list, over a page of the root, against the stand-in.
#include "gallery.h"

#include "core/network/api_caller.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/state/app_state.h"
#include "core/utils/translations.h"
#include "observable/notifications_state.h"
#include "observable/observed_state.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/notifications/faq_videos_screen.h"
#include "screens/notifications/notification_screen.h"
#include "shell/app_contexts.h"
#include "shell/navigator.h"
#include "shell/snack_bar_messenger.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QPointer>
#include <stdexcept>

namespace {

// A user with an account at the stand-in and `box` as its notifications there, fetched into the
// cache as an earlier refresh leaves them; the root over the settings' place.
void userWith(gallery::Stage &stage, const Json &box)
{
    zelvo::test::BackendProcess &backend = gallery::backend();
    // The cache outlives a reset of the process state.
    AppState::userNotifications.clear();
    gallery::useLocale();
    Navigator::instance().clear();
    SnackBarMessenger::instance().clear();
    Utils::generateAndSaveUserKeys();
    AuthService::checkAuthentication();
    if (!zelvo::test::runTask(ApiCaller::shared().processHandShake()))
        throw std::runtime_error("the handshake with the stand-in failed");
    backend.control(Json{{"op", "seed"}, {"notifications", {{AppState::userID->toStdString(), box}}}});
    if (!box.empty() && !zelvo::test::runTask(ApiCaller::shared().getUserNotifications()))
        throw std::runtime_error("the notifications could not be fetched");
    ObservedState::instance().refresh();
    Route *settings = Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("settings"), QStringLiteral("SettingsScreen")));
    AppContexts::setLastBuildContext(settings->screen());
    stage.load("import Zelvomesh\nMain {}");
}

Json notification(const char *title, const char *body, int daysAgo, int hour, int minute, bool unread)
{
    const QDateTime at(QDate(2026, 1, 5).addDays(-daysAgo), QTime(hour, minute));
    Json n{{"title", title}, {"createdAt", at.toMSecsSinceEpoch()}, {"status", unread ? "unread" : "read"}};
    if (body)
        n["body"] = body;
    return n;
}

void page(gallery::Stage &stage, const Json &box)
{
    userWith(stage, box);
    QPointer<NotificationScreen> screen =
        qobject_cast<NotificationScreen *>(Navigator::instance().push(NotificationScreen::makeRoute())->screen());
    // After the mark and the fetch: the bell counts none, the page keeps its marks.
    if (!stage.waitUntil([&] { return !screen || (!screen->loading() && NotificationsState::instance().unreadCount() == 0); }) || !screen)
        throw std::runtime_error("the notifications page did not finish its sync");
    stage.advance(500);
}

Json someNotifications()
{
    return Json{
        {"n1", notification("Welcome to Zelvomesh", "Your network \"Home lab\" is ready. Add your other devices from the home tab.", 9, 10, 12, false)},
        {"n2", notification("New device joined", "Kitchen Pi joined Home lab.", 2, 18, 40, false)},
        {"n3", notification("Scheduled maintenance", "The Frankfurt region is being updated tonight from 22:00 to 23:00 UTC. Servers there may restart once.", 1, 9, 5, true)},
        {"n4", notification("Join pass redeemed", nullptr, 0, 8, 30, true)},
        {"n5", notification("Your private server is running", "Lisbon VPS is up and routing this device's traffic.", 0, 8, 47, true)},
    };
}

} // namespace

ZELVO_GALLERY_SHOT("notifications-unread-and-read", [](gallery::Stage &s) { page(s, someNotifications()); });
ZELVO_GALLERY_SHOT("notifications-empty", [](gallery::Stage &s) { page(s, Json::object()); });
ZELVO_GALLERY_SHOT("notifications-loading", [](gallery::Stage &s) {
    // Not pushed, so it never takes its copy: the state before the first frame.
    auto *screen = s.keep(new NotificationScreen);
    s.load(R"(import QtQuick
              import Zelvomesh.Screens.Notifications
              NotificationScreenView { screen: notifications; width: 400; height: 720 })",
           {{"notifications", QVariant::fromValue<QObject *>(screen)}});
    s.advance(300);
});
ZELVO_GALLERY_SHOT("faq-videos", [](gallery::Stage &s) {
    userWith(s, Json::object());
    Navigator::instance().push(FaqVideosScreen::makeRoute());
    s.advance(500);
});
