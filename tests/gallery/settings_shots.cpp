// The settings as a tab and as a page, each of its dialogs and its sheet, and the support
// screen with the setup record and the log, over the root with an owner's network.
#include "gallery.h"

#include "core/base/settings.h"
#include "core/events/app_notification_center.h"
#include "core/events/file_logger.h"
#include "core/state/app_state.h"
#include "core/utils/translations.h"
#include "models/notification_model.h"
#include "observable/observed_state.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/settings/dev_connect_edit.h"
#include "screens/settings/settings_dialogs.h"
#include "screens/settings/settings_screen.h"
#include "shell/navigator.h"
#include "support/quick_items.h"
#include "shell/route.h"
#include "shell/snack_bar_messenger.h"
#include "support/run_task.h"

#include <QFile>
#include <QQuickItem>

namespace {

// Returns the top route's screen cast to T, or null when the navigator is empty or the top screen
// is another type; the shots use it to reach dialogs and sheets pushed over the settings.
template <typename T>
T *top()
{
    Route *route = Navigator::instance().top();
    return route ? qobject_cast<T *>(route->screen()) : nullptr;
}

// Every notification has the same title; only its ID and read status vary.
NotificationModelPtr notification(const char *id, NotificationStatus status)
{
    auto n = std::make_shared<NotificationModel>();
    n->notificationID = QString::fromLatin1(id);
    n->title = QStringLiteral("Maintenance tonight");
    n->status = status;
    return n;
}

// An owner's network with a WireGuard configuration of two peers, three unread notifications,
// texts in the gallery's language; the root shown with the settings (a tab, or a page over a plain page).
SettingsScreen *settings(gallery::Stage &stage, bool page, ZelvomeshRole role = ZelvomeshRole::owner)
{
    // When the file cannot be opened the translations are left as they were and the shot goes on.
    QFile texts(QStringLiteral(ZELVO_SOURCE_DIR "/assets/translations.json"));
    if (texts.open(QIODevice::ReadOnly))
        Utils::setTranslationsMap(Json::parse(texts.readAll().toStdString(), nullptr, false));
    gallery::useLocale();

    // Reset first, so nothing from a previous shot remains before the network, role, tab and
    // notifications are set below.
    AppState::resetAllFields();
    auto network = std::make_shared<ZelvoNetworkModel>();
    network->networkID = QStringLiteral("net-7QK2");
    network->deviceID = QStringLiteral("dev-3F9A21");
    network->friendlyName = QStringLiteral("Home lab");
    auto setup = std::make_shared<NetworkSetupResponse>();
    setup->deviceID = QStringLiteral("dev-3F9A21");
    setup->networkID = QStringLiteral("net-7QK2");
    setup->ipDevice = QStringLiteral("10.7.0.2");
    setup->ipNetwork = QStringLiteral("10.7.0.1");
    setup->msg = QStringLiteral("network ready");
    setup->ownerID = QStringLiteral("3b7c0f9e2d41");
    setup->networkMask = QStringLiteral("10.7.0.0/24");
    setup->networkName = QStringLiteral("zelvo-7qk2");
    setup->edPubKey = QStringLiteral("Q2x1ZS1lZDI1NTE5LXB1YmxpYy1rZXktZm9yLWdhbGxlcnk=");
    setup->wgPubKey = QStringLiteral("V2lyZUd1YXJkLXB1YmxpYy1rZXktb2YtdGhpcy1kZXY=");
    setup->wgConfig = std::make_shared<WgConfigModel>();
    setup->wgConfig->interface = std::make_shared<WgInterfaceModel>();
    setup->wgConfig->interface->privateKey = QStringLiteral("cHKwqtM0HV0kBGvnqqT0PBCtc5mxn87moH3yP3mjAJS=");
    setup->wgConfig->interface->address = QStringLiteral("10.7.0.2/32");
    setup->wgConfig->interface->listenPort = 51820;
    // The two peers share a public key and allowed IPs and differ only in their endpoints.
    for (const char *host : {"203.0.113.10:51820", "198.51.100.7:51820"}) {
        auto peer = std::make_shared<WgPeerModel>();
        peer->publicKey = QStringLiteral("UGVlci1wdWJsaWMta2V5LW9mLXRoZS1nYXRld2F5PQ==");
        peer->endpoint = QString::fromLatin1(host);
        peer->allowedIPs = QStringLiteral("10.7.0.0/24");
        setup->wgConfig->peers.append(peer);
    }
    network->networkSetupResponse = setup;
    AppState::userNetworkMap->insert(QStringLiteral("net-7QK2"), network);
    AppState::userCurrentNetwork = network;
    AppState::userRole = role;
    AppState::currentTab = TabsEnum::vpn;
    // Three unread and one read notification.
    AppState::userNotifications = {notification("n1", NotificationStatus::unread), notification("n2", NotificationStatus::unread),
                                   notification("n3", NotificationStatus::unread), notification("n4", NotificationStatus::read)};
    // Refreshed only after every AppState field above is set, so observers read the complete
    // state.
    ObservedState::instance().refresh();

    Navigator::instance().clear();
    SnackBarMessenger::instance().clear();
    Route *route = Navigator::instance().push(SettingsScreen::makeRoute(page));
    stage.load("import Zelvomesh\nMain {}");
    auto *screen = qobject_cast<SettingsScreen *>(route->screen());
    // The screen's own group listing goes first; the shot's role and notifications stand after it.
    stage.waitUntil([screen] { return !screen->fetchingGroups(); });
    AppState::userRole = role;
    // Posted after the role is reset, so whatever it triggers reads the shot's role.
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::vpnTypeWasChanged));
    stage.advance(300);
    return screen;
}

void showLog(SettingsScreen *screen)
{
    // Enters zelvo::settings()'s support access code directly, without the dialog that
    // updateShowLog opens in the access-code shot.
    screen->accessCodeEntered(zelvo::settings().supportAccessCode);
}

} // namespace

ZELVO_GALLERY_SHOT("settings-tab", [](gallery::Stage &s) { settings(s, false); });
ZELVO_GALLERY_SHOT("settings-in-tab-container", [](gallery::Stage &s) {
    // settings() only prepares the state here; its page is then cleared and the tab container
    // pushed in its place.
    settings(s, false);
    Navigator::instance().clear();
    AppState::currentTab = TabsEnum::settings;
    // The hook is set only for this push and emptied right after, so containers pushed later build
    // their settings tab their own way.
    NetworkContainerScreen::makeSettingsTab = [] { return SettingsScreen::makeRoute(false); };
    Navigator::instance().push(NetworkContainerScreen::makeRoute());
    NetworkContainerScreen::makeSettingsTab = {};
    s.advance(300);
    // Waits for the tab's own group listing only when the container and its settings tab are both
    // found.
    if (auto *tabs = top<NetworkContainerScreen>())
        if (auto *tab = qobject_cast<SettingsScreen *>(tabs->settingsTab()->screen()))
            s.waitUntil([tab] { return !tab->fetchingGroups(); });
    s.advance(300);
});
ZELVO_GALLERY_SHOT("settings-page-device-role-with-log", [](gallery::Stage &s) {
    SettingsScreen *screen = settings(s, true, ZelvomeshRole::device);
    showLog(screen);
    s.advance(100);
});
ZELVO_GALLERY_SHOT("settings-default-tab-dialog", [](gallery::Stage &s) {
    settings(s, false)->showDefaultTabDialog();
    s.advance(400);
});
ZELVO_GALLERY_SHOT("settings-onboarding-dialog", [](gallery::Stage &s) {
    settings(s, false)->showInteractiveOnboardingDialog();
    s.advance(400);
});
ZELVO_GALLERY_SHOT("settings-access-code-dialog", [](gallery::Stage &s) {
    settings(s, false)->updateShowLog();
    s.advance(200);
    // The text is typed into the dialog only if it is actually on top.
    if (auto *dialog = top<AccessCodeDialog>())
        dialog->setText(QStringLiteral("Secret12"));
    s.advance(200);
});
ZELVO_GALLERY_SHOT("settings-pass-sheet", [](gallery::Stage &s) {
    settings(s, false)->showOrvellaPassModal();
    s.advance(200);
    if (auto *sheet = top<OrvellaPassSheet>())
        sheet->setCode(QStringLiteral("q7rt9kw2mx"));
    s.advance(200);
});
ZELVO_GALLERY_SHOT("settings-permission-notice", [](gallery::Stage &s) {
    // Uses the hubAdmin role, unlike the owner role of the other tab shots.
    settings(s, false, ZelvomeshRole::hubAdmin)->callZelvoProfileTransfer();
    s.advance(400);
});
// The support screen with a few lines in the log; `atLog` scrolls down to the log.
static void debugScreen(gallery::Stage &s, bool atLog)
{
    // The old log is removed, so only the five lines below appear.
    QFile::remove(FileLogger::logFilePath());
    for (const char *line : {"Profile export: started", "Profile export: network map sealed",
                             "Profile export: written to zelvo_profile.zelvo", "Profile import: opened with password",
                             "Profile import: 1 network restored"})
        zelvo::test::runTask(FileLogger::log(QString::fromLatin1(line)));
    SettingsScreen *screen = settings(s, true);
    showLog(screen);
    screen->showLogScreen();
    // Waits until the support screen is on top and has read its log.
    s.waitUntil([] { return top<DevConnectEdit>() && top<DevConnectEdit>()->logLoaded(); });
    s.advance(400);
    if (!atLog)
        return;
    if (QQuickItem *list = findItem(s.window().contentItem(), QStringLiteral("setupRecordList"))) {
        // Setting contentY to contentHeight minus height scrolls to the end: for example 1200 and
        // 700 give 500.
        list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
        s.advance(200);
    }
}
ZELVO_GALLERY_SHOT("debug-screen", [](gallery::Stage &s) { debugScreen(s, false); });
ZELVO_GALLERY_SHOT("debug-screen-log", [](gallery::Stage &s) { debugScreen(s, true); });
ZELVO_GALLERY_SHOT("debug-screen-save-dialog", [](gallery::Stage &s) {
    SettingsScreen *screen = settings(s, true);
    // No access code is entered here, unlike the two debug-screen shots.
    screen->showLogScreen();
    s.advance(300);
    if (auto *debug = top<DevConnectEdit>())
        debug->saveForm();
    s.advance(400);
});
