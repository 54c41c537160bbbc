// The hub selection, the exit-node choice, the device search, the network switcher with its
// rename sheet and the leave dialog, over a page of the root, with a network of realistic data.
#include "gallery.h"

#include "core/state/app_state.h"
#include "core/utils/translations.h"
#include "observable/observed_state.h"
#include "screens/devices/exit_node_screen.h"
#include "screens/devices/group_selection_screen.h"
#include "screens/devices/search_devices_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/network_switcher/leave_confirm_dialog.h"
#include "screens/network_switcher/network_switch_dialog.h"
#include "screens/network_switcher/network_switcher.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "shell/snack_bar_messenger.h"

#include <QFile>

namespace {

DevicePtr device(const QString &id, const QString &name, const QString &model, const QString &address)
{
    auto d = std::make_shared<Device>();
    d->deviceID = id;
    d->deviceInfo = std::make_shared<DeviceInfo>();
    d->deviceInfo->name = name;
    d->deviceInfo->model = model;
    d->ipDevice = address;
    return d;
}

DevicePtr exitNode(const QString &id, const QString &name, const QString &address, bool broadcast)
{
    // The model is built from the name; "Frankfurt box" gives "linux - frankfurt box".
    DevicePtr d = device(id, name, QStringLiteral("linux - ") + name.toLower(), address);
    d->exitNode = std::make_shared<ExitNode>();
    d->exitNode->publicIp = QStringLiteral("198.51.100.") + address.section(QLatin1Char('.'), 3);
    d->broadcastedAsExitNode = broadcast;
    return d;
}

GroupModelPtr hub(const QString &id, const QString &name)
{
    auto h = std::make_shared<GroupModel>();
    h->groupID = id;
    h->networkID = QStringLiteral("net-7QK2");
    h->groupName = name;
    return h;
}

ZelvoNetworkModelPtr network(const QString &id, const QString &name)
{
    auto n = std::make_shared<ZelvoNetworkModel>();
    n->networkID = id;
    n->deviceID = QStringLiteral("me");
    n->friendlyName = name;
    // Each network also carries a setup response with the same device and network IDs.
    n->networkSetupResponse = std::make_shared<NetworkSetupResponse>();
    n->networkSetupResponse->deviceID = QStringLiteral("me");
    n->networkSetupResponse->networkID = id;
    return n;
}

// An owner's home network of eight devices in three hubs, two more joined networks, English
// texts; the root over a plain page.
ScreenState *homeNetwork(gallery::Stage &stage)
{
    QFile texts(QStringLiteral(ZELVO_SOURCE_DIR "/assets/translations.json"));
    if (texts.open(QIODevice::ReadOnly))
        Utils::setTranslationsMap(Json::parse(texts.readAll().toStdString(), nullptr, false));
    gallery::useLocale();

    // The reset comes before any field below is set, so nothing from an earlier shot remains.
    AppState::resetAllFields();
    const ZelvoNetworkModelPtr home = network(QStringLiteral("net-7QK2"), QStringLiteral("Home lab"));
    AppState::userNetworkMap->insert(QStringLiteral("net-7QK2"), home);
    AppState::userNetworkMap->insert(QStringLiteral("net-M3XR"), network(QStringLiteral("net-M3XR"), QStringLiteral("Office")));
    AppState::userNetworkMap->insert(QStringLiteral("net-P9DA"), network(QStringLiteral("net-P9DA"), QStringLiteral("Family")));
    AppState::userCurrentNetwork = home;
    AppState::userRole = ZelvomeshRole::owner;
    AppState::userDevices = std::make_shared<DeviceList>();
    DevicePtr me = device(QStringLiteral("me"), QStringLiteral("Workstation"), QStringLiteral("windows - workstation"),
                          QStringLiteral("10.7.0.2"));
    DevicePtr laptop = device(QStringLiteral("laptop"), QStringLiteral("Laptop"), QStringLiteral("windows - laptop"),
                              QStringLiteral("10.7.0.5"));
    // The laptop is in hub-home (true) and hub-media (false), and is an admin of hub-home through
    // groupAdminIDs.
    OrderedMap<bool> memberships;
    memberships.insert(QStringLiteral("hub-home"), true);
    memberships.insert(QStringLiteral("hub-media"), false);
    laptop->groupIDs = memberships;
    laptop->groupAdminIDs = Json{{"hub-home", true}};
    // Nine devices in all: three plain ones and six exit nodes, of which fra, lis and ams are
    // broadcast while nas, pi and mad are not.
    AppState::userDevices->devices = {
        me,
        laptop,
        device(QStringLiteral("phone"), QStringLiteral("Pixel 8"), QStringLiteral("android - pixel 8"), QStringLiteral("10.7.0.6")),
        exitNode(QStringLiteral("fra"), QStringLiteral("Frankfurt box"), QStringLiteral("10.7.0.9"), true),
        exitNode(QStringLiteral("lis"), QStringLiteral("Lisbon VPS"), QStringLiteral("10.7.0.10"), true),
        exitNode(QStringLiteral("nas"), QStringLiteral("Attic NAS"), QStringLiteral("10.7.0.11"), false),
        exitNode(QStringLiteral("pi"), QStringLiteral("Kitchen Pi"), QStringLiteral("10.7.0.12"), false),
        exitNode(QStringLiteral("ams"), QStringLiteral("Amsterdam node"), QStringLiteral("10.7.0.14"), true),
        exitNode(QStringLiteral("mad"), QStringLiteral("Madrid relay"), QStringLiteral("10.7.0.15"), false),
    };
    // The phone gets a saved name, keyed by its device ID, that differs from its own name "Pixel
    // 8"; among the texts of the devices seeded here, only this saved name contains "ana", the
    // search-devices-filtered query.
    AppState::userSavedDeviceNamesMap->insert(QStringLiteral("phone"), QStringLiteral("Ana's phone"));
    *AppState::allGroups = {hub(QStringLiteral("hub-home"), QStringLiteral("Home")),
                            hub(QStringLiteral("hub-media"), QStringLiteral("Media")),
                            hub(QStringLiteral("hub-guests"), QStringLiteral("Guests"))};
    ObservedState::instance().refresh();

    Navigator::instance().clear();
    SnackBarMessenger::instance().clear();
    // The shared dialog is reset, so a switcher or rename state from an earlier shot does not
    // carry over.
    NetworkSwitchDialog::shared().reset();
    Route *page = Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("home"), QStringLiteral("ZelvomeshPage")));
    stage.load("import Zelvomesh\nMain {}");
    // The placeholder page's screen is returned as the context that the switcher, rename and leave
    // shots open their dialogs over.
    return page->screen();
}

DevicePtr deviceById(const QString &id)
{
    // Linear scan that returns nullptr when no device has that ID.
    for (const DevicePtr &d : AppState::userDevices->devices)
        if (d->deviceID == id)
            return d;
    return nullptr;
}

void show(gallery::Stage &stage, Route *route, qint64 ms = 500)
{
    Navigator::instance().push(route);
    stage.advance(ms);
}

// The search bar's slide of 500 ms starts on the event loop's next round, then runs on the
// stage's clock: no real time needed.
void waitForTheSearchBar(gallery::Stage &stage)
{
    stage.advance(0);
    stage.advance(500);
}

} // namespace

ZELVO_GALLERY_SHOT("hub-selection-device", [](gallery::Stage &s) {
    homeNetwork(s);
    show(s, GroupSelectionScreen::makeRoute(GroupSelectionScreen::forDevice(*AppState::allGroups, deviceById("laptop"), {})));
});
ZELVO_GALLERY_SHOT("hub-selection-enrolment-key", [](gallery::Stage &s) {
    homeNetwork(s);
    auto *screen = GroupSelectionScreen::forEnrolmentKey(*AppState::allGroups, {});
    // Entries 0 and 2 of the list passed in are ticked before the screen is pushed.
    screen->setSelected(0, true);
    screen->setSelected(2, true);
    show(s, GroupSelectionScreen::makeRoute(screen));
});
ZELVO_GALLERY_SHOT("exit-node-this-device", [](gallery::Stage &s) {
    homeNetwork(s);
    // 800 ms for the push, then the search bar's own slide.
    show(s, ExitNodeScreen::makeRoute(deviceById("me")), 800);
    waitForTheSearchBar(s);
});
ZELVO_GALLERY_SHOT("exit-node-filtered", [](gallery::Stage &s) {
    homeNetwork(s);
    Route *route = ExitNodeScreen::makeRoute(deviceById("laptop"));
    show(s, route, 800);
    qobject_cast<ExitNodeScreen *>(route->screen())->searchDevices(QStringLiteral("10.7.0.1"));
    waitForTheSearchBar(s);
});
ZELVO_GALLERY_SHOT("exit-node-none", [](gallery::Stage &s) {
    homeNetwork(s);
    // The role is lowered to device and every broadcast flag is cleared, for the case where no
    // exit node is offered.
    AppState::userRole = ZelvomeshRole::device;
    for (const DevicePtr &d : AppState::userDevices->devices)
        d->broadcastedAsExitNode = false;
    show(s, ExitNodeScreen::makeRoute(deviceById("me")));
});
ZELVO_GALLERY_SHOT("search-devices", [](gallery::Stage &s) {
    homeNetwork(s);
    show(s, SearchDevicesScreen::makeRoute());
});
ZELVO_GALLERY_SHOT("search-devices-filtered", [](gallery::Stage &s) {
    homeNetwork(s);
    Route *route = SearchDevicesScreen::makeRoute();
    show(s, route);
    qobject_cast<SearchDevicesScreen *>(route->screen())->searchDevices(QStringLiteral("ana"));
    s.advance(100);
});
ZELVO_GALLERY_SHOT("search-devices-actions", [](gallery::Stage &s) {
    homeNetwork(s);
    Route *route = SearchDevicesScreen::makeRoute();
    show(s, route);
    qobject_cast<SearchDevicesScreen *>(route->screen())->onItemTap(QStringLiteral("laptop"));
    s.advance(500);
});
ZELVO_GALLERY_SHOT("search-devices-filter", [](gallery::Stage &s) {
    homeNetwork(s);
    Route *route = SearchDevicesScreen::makeRoute();
    show(s, route);
    auto *search = qobject_cast<SearchDevicesScreen *>(route->screen());
    // Users are left out of the search before the filter options open, so the options show that
    // setting.
    search->setIncludeUsers(false);
    search->showFilterOptions();
    s.advance(500);
});
ZELVO_GALLERY_SHOT("network-avatar", [](gallery::Stage &s) {
    homeNetwork(s);
    // This loads a bare scene in place of Main: the switch widget at 16,16 on a dark rectangle.
    s.load("import QtQuick\nimport Zelvomesh.Screens.NetworkSwitcher\n"
           "Rectangle { color: '#1E192C'; ZelvoSwitchWidget { x: 16; y: 16 } }");
});
ZELVO_GALLERY_SHOT("network-switcher", [](gallery::Stage &s) {
    // Opens the switcher over the placeholder page, with a callback that does nothing.
    NetworkSwitchDialog::shared().showSwitchNetwork(homeNetwork(s), [] {});
    s.advance(500);
});
ZELVO_GALLERY_SHOT("network-rename-sheet", [](gallery::Stage &s) {
    NetworkSwitchDialog::shared().showEditUserFriendlyName(homeNetwork(s));
    s.advance(500);
});
ZELVO_GALLERY_SHOT("network-rename-sheet-empty", [](gallery::Stage &s) {
    NetworkSwitchDialog::shared().showEditUserFriendlyName(homeNetwork(s));
    auto *sheet = qobject_cast<RenameNetworkSheet *>(Navigator::instance().top()->screen());
    // The text is emptied and then saved, so the sheet shows how it handles an empty name.
    sheet->setText(QString());
    sheet->save();
    s.advance(500);
});
ZELVO_GALLERY_SHOT("leave-network", [](gallery::Stage &s) {
    LeaveConfirmDialog::show(homeNetwork(s));
    s.advance(500);
});
