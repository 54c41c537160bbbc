// The network page in the tabs: loading, one hub, many hubs and devices, an exit node in use, its
// menus and its form sheets, against the stand-in (tunnels and pings faked).
#include "gallery.h"

#include "tunnels/fake_ping_runner.h"
#include "tunnels/fake_vpn_channel.h"

#include "core/exit_nodes/exit_nodes.h"
#include "core/network/api_caller.h"
#include "core/reachability/reachability.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/security/preferences_store.h"
#include "core/state/app_state.h"
#include "core/tunnels/windows_vpn_plugin.h"
#include "core/utils/translations.h"
#include "observable/observed_state.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/network_page/page_sheets.h"
#include "screens/network_page/page_tunnels.h"
#include "screens/network_page/zelvomesh_page.h"
#include "shell/navigator.h"
#include "shell/snack_bar_messenger.h"
#include "support/run_task.h"
#include "widgets/elements.h"

#include <QPointer>
#include <stdexcept>

namespace {

// The tunnel as the page sees it: up, unless the check is held to show the loading band.
class GalleryTunnels final : public PageTunnels {
public:
    // With holdMs above zero, the check sleeps that long before answering true; with zero it
    // answers at once. Every other override below also answers true.
    QCoro::Task<bool> isVPNConnected() override
    {
        if (holdMs > 0)
            co_await zelvo::sleep(holdMs);
        co_return true;
    }
    QCoro::Task<bool> startTunnelWithConfig(WgConfigModelPtr) override { co_return true; }
    QCoro::Task<bool> getTunnelConnected() override { co_return true; }
    QCoro::Task<bool> stopTunnel(std::optional<QString>) override { co_return true; }
    // Zero by default; the loading shot sets it to 60000 only after the page's first refresh has
    // ended.
    qint64 holdMs = 0;
};

// For the shot: tunnels and pings that never leave the process, the page as the home tab; on
// its end the navigator is emptied while the shot's clock still runs.
class PageSession : public QObject {
public:
    // Installs the VPN channel, the tunnel instance and the home-tab factory before any page is
    // built.
    PageSession()
    {
        WindowsVpnPlugin::setChannel(channel);
        PageTunnels::setInstance(&tunnels);
        NetworkContainerScreen::makeHomeTab = &ZelvomeshPage::makeRoute;
    }
    ~PageSession() override
    {
        // The routes are dropped before PageTunnels and the channel are unset. makeHomeTab is left
        // as it was set.
        Navigator::instance().clear();
        SnackBarMessenger::instance().clear();
        Elements::snackBarShowing = false;
        PageTunnels::setInstance(nullptr);
        WindowsVpnPlugin::setChannel(nullptr);
    }
    std::shared_ptr<zelvo::test::FakeVpnChannel> channel = std::make_shared<zelvo::test::FakeVpnChannel>();
    zelvo::test::FakePingRunner ping;
    // setInstance is given this member's address, so the session has to outlive every page that
    // uses the tunnels; stage.keep holds it for the shot.
    GalleryTunnels tunnels;
};

struct Net {
    PageSession *session;
    QString networkID;
};

// A fresh installation with a network of its own at the stand-in, texts in the gallery's language.
Net ownNetwork(gallery::Stage &stage)
{
    gallery::backend();
    // The tab starts as unknown and is set to home only in openPage, just before the container is
    // pushed.
    AppState::currentTab = TabsEnum::unknown;
    gallery::useLocale();
    Utils::setIsFromChinaCache(false);
    // The failure count is reset so it does not carry over from an earlier shot.
    Utils::exitNodeFetchFailures = 0;
    Navigator::instance().clear();
    SnackBarMessenger::instance().clear();
    // Constructing the session installs the tunnels before authentication and the handshake run;
    // the stage keeps it for as long as the shot lasts.
    auto *session = stage.keep(new PageSession);
    // This flag is saved before checkAuthentication runs.
    Utils::saveToUserDefaults(QStringLiteral("isEncryptedApp3"), true);
    AuthService::checkAuthentication();
    Utils::generateAndSaveUserKeys();
    // The keys are generated before the handshake. A failed handshake throws, which fails the shot
    // instead of letting it render a half-set state.
    if (!zelvo::test::runTask(ApiCaller::shared().processHandShake()))
        throw std::runtime_error("the handshake with the stand-in failed");
    const NetworkSetupResponsePtr setup = gallery::ownNetwork();
    // The network's ID is taken from the setup response and passed on with the session.
    return {session, *setup->networkID};
}

QString hubNamed(const QString &name)
{
    // Linear scan that returns the first hub with that name, or an empty string if none matches.
    for (const GroupModelPtr &hub : *AppState::allGroups)
        if (hub->groupName == name)
            return hub->groupID;
    return {};
}

QString addDevice(const Net &net, const char *name, const char *model, const QString &hubID, Json extra = Json::object())
{
    Json command{{"op", "addDevice"},
                 {"networkID", net.networkID.toStdString()},
                 {"deviceInfo", {{"name", name}, {"model", model}}}};
    // Without a hub ID, no hubs key is sent.
    if (!hubID.isEmpty())
        command["hubs"] = Json::array({hubID.toStdString()});
    // The entries in extra are merged in last, so a key in extra replaces the same key built
    // above; for example, {"userID", other} adds an owner to the device.
    command.update(extra);
    const Json added = gallery::backend().control(command);
    // A reply whose ok is missing or false throws; otherwise the new device's ID is read from
    // device.deviceID.
    if (!added.value("ok", false))
        throw std::runtime_error("the stand-in did not add " + std::string(name));
    return QString::fromStdString(added["device"]["deviceID"].get<std::string>());
}

// The home hub with a laptop and a phone beside this device.
void smallNetwork(const Net &net)
{
    // listGroups fills allGroups; the first hub is used as the home hub, and if there is none the
    // devices join no hub.
    zelvo::test::runTask(ApiCaller::shared().listGroups());
    const QString home = AppState::allGroups->isEmpty() ? QString() : AppState::allGroups->first()->groupID;
    addDevice(net, "Studio laptop", "windows - laptop", home);
    addDevice(net, "Pixel 8", "android - pixel 8", home);
}

struct BigNetwork {
    QString exitNodeID;
    QString laptopID;
    QString mediaHubID;
};

// Four hubs, a dozen devices, some of other users, two exit nodes broadcast to everyone.
BigNetwork bigNetwork(const Net &net)
{
    for (const char *name : {"Family", "Media", "Office", "Lab"}) {
        auto hub = std::make_shared<GroupModel>();
        // Each hub is sent with the fixed groupID "xx". The IDs actually assigned are read back by
        // name after the listGroups call below.
        hub->groupID = QStringLiteral("xx");
        hub->networkID = net.networkID;
        hub->groupName = QString::fromLatin1(name);
        // The current user is made admin of each hub, or an empty ID if no user ID is set.
        hub->admins.insert(AppState::userID.value_or(QString()), true);
        if (!zelvo::test::runTask(ApiCaller::shared().createGroup(hub)))
            throw std::runtime_error("the hub could not be made");
    }
    // The groups are re-read so hubNamed can find the four hubs just made.
    zelvo::test::runTask(ApiCaller::shared().listGroups());
    const QString family = hubNamed(QStringLiteral("Family"));
    const QString media = hubNamed(QStringLiteral("Media"));
    const QString office = hubNamed(QStringLiteral("Office"));
    const QString lab = hubNamed(QStringLiteral("Lab"));
    // Devices given this userID belong to another user, so the page lists devices that are not the
    // current user's.
    const std::string other = "user_gallery_ana";
    BigNetwork big;
    big.laptopID = addDevice(net, "Studio laptop", "windows - laptop", family);
    addDevice(net, "Ana's phone", "android - pixel 8", family, {{"userID", other}});
    addDevice(net, "Kids' tablet", "android - tab s9", family, {{"userID", other}});
    addDevice(net, "Living-room TV", "android - tv", media);
    addDevice(net, "Attic NAS", "linux - nas", media);
    addDevice(net, "Kitchen speaker", "linux - speaker", media);
    addDevice(net, "Office desktop", "windows - desktop", office);
    addDevice(net, "Printer", "linux - printer", office);
    // Both exit nodes carry exitNode, broadcastedAsExitNode and a public IP; only the first one's
    // ID is kept, for the exit-node shots.
    big.exitNodeID = addDevice(net, "Frankfurt box", "linux - frankfurt", lab,
                               {{"exitNode", true}, {"broadcastedAsExitNode", true}, {"publicIp", "198.51.100.21"}});
    addDevice(net, "Lisbon VPS", "linux - lisbon", lab,
              {{"exitNode", true}, {"broadcastedAsExitNode", true}, {"publicIp", "198.51.100.34"}});
    addDevice(net, "Raspberry Pi", "linux - pi", lab);
    big.mediaHubID = media;
    return big;
}

// The tabs with the home tab current; the page's first refresh done.
ZelvomeshPage *openPage(gallery::Stage &stage)
{
    // Auto-advance stays on only while these two tasks run, so their waits on the stage clock end
    // without manual advances. It is then turned off, so the shot's time moves only by explicit
    // advances.
    stage.clock().setAutoAdvance(true);
    zelvo::test::runTask(ApiCaller::shared().listGroups());
    zelvo::test::runTask(Utils::checkToUpdateWGConfig());
    stage.clock().setAutoAdvance(false);
    ObservedState::instance().refresh();
    AppState::currentTab = TabsEnum::home;
    Route *route = Navigator::instance().push(NetworkContainerScreen::makeRoute());
    stage.load("import Zelvomesh\nMain {}");
    auto *container = qobject_cast<NetworkContainerScreen *>(route->screen());
    // A QPointer lets the wait below notice if the page is destroyed.
    QPointer<ZelvomeshPage> page = container ? qobject_cast<ZelvomeshPage *>(container->homeTab()->screen()) : nullptr;
    if (!page)
        throw std::runtime_error("the home tab is not the network page");
    // The wait ends when the page is gone, or when it has stopped loading, has no backend calls in
    // flight and lists at least one row. A timeout or a lost page throws, with the three values in
    // the message when the page still exists.
    if (!stage.waitUntil([&] { return !page || (!page->loading() && page->backendCallsInFlight() == 0 && page->list()->rowCount() > 0); })
        || !page)
        throw std::runtime_error(page ? QStringLiteral("the page's first refresh did not end (loading %1, calls %2, rows %3)")
                                            .arg(page->loading())
                                            .arg(page->backendCallsInFlight())
                                            .arg(page->list()->rowCount())
                                            .toStdString()
                                      : std::string("the page went away"));
    stage.advance(500);
    return page;
}

// Only lets 500 ms pass, for a menu or sheet just opened to finish appearing.
void show(gallery::Stage &stage) { stage.advance(500); }

} // namespace

// As after a switch to it: the listing shown, the tunnel check under way.
ZELVO_GALLERY_SHOT("network-page-loading", [](gallery::Stage &s) {
    Net net = ownNetwork(s);
    smallNetwork(net);
    QPointer<ZelvomeshPage> page = openPage(s);
    // Set after openPage, so the first refresh still ends quickly; the refresh started next then
    // waits 60000 ms on the tunnel check, which keeps the page loading.
    net.session->tunnels.holdMs = 60000;
    page->updateList(true);
    if (!s.waitUntil([&] { return !page || page->loading(); }) || !page)
        throw std::runtime_error("the page did not show its loading band");
    s.advance(300);
});
ZELVO_GALLERY_SHOT("network-page-one-hub", [](gallery::Stage &s) {
    smallNetwork(ownNetwork(s));
    openPage(s);
});
ZELVO_GALLERY_SHOT("network-page-many-hubs", [](gallery::Stage &s) {
    bigNetwork(ownNetwork(s));
    openPage(s);
});
ZELVO_GALLERY_SHOT("network-page-exit-node-in-use", [](gallery::Stage &s) {
    const BigNetwork big = bigNetwork(ownNetwork(s));
    // The groups are listed again before the exit node is used.
    zelvo::test::runTask(ApiCaller::shared().listGroups());
    if (!zelvo::test::runTask(ApiCaller::shared().useExitNode(big.exitNodeID)))
        throw std::runtime_error("the exit node could not be used");
    // The same auto-advance window as in openPage, for the task that updates the exit-node
    // display.
    s.clock().setAutoAdvance(true);
    zelvo::test::runTask(Utils::updateToShowUsingExitNode());
    s.clock().setAutoAdvance(false);
    QPointer<ZelvomeshPage> page = openPage(s);
    // Waits until the page itself reports the exit node in use before the shot is taken.
    if (!s.waitUntil([&] { return !page || page->usingExitNode(); }) || !page)
        throw std::runtime_error("the page does not show the exit node in use");
    s.advance(300);
});
ZELVO_GALLERY_SHOT("network-page-device-menu", [](gallery::Stage &s) {
    const BigNetwork big = bigNetwork(ownNetwork(s));
    openPage(s)->openDeviceMenu(big.laptopID);
    show(s);
});
ZELVO_GALLERY_SHOT("network-page-exit-node-menu", [](gallery::Stage &s) {
    const BigNetwork big = bigNetwork(ownNetwork(s));
    openPage(s)->openDeviceMenu(big.exitNodeID);
    show(s);
});
ZELVO_GALLERY_SHOT("network-page-hub-menu", [](gallery::Stage &s) {
    const BigNetwork big = bigNetwork(ownNetwork(s));
    openPage(s)->openHubMenu(big.mediaHubID);
    show(s);
});
ZELVO_GALLERY_SHOT("network-page-create-hub-sheet", [](gallery::Stage &s) {
    smallNetwork(ownNetwork(s));
    openPage(s)->tapNewHub();
    show(s);
});
ZELVO_GALLERY_SHOT("network-page-add-by-code-sheet", [](gallery::Stage &s) {
    smallNetwork(ownNetwork(s));
    openPage(s)->tapAddDevice();
    show(s);
    // A code is typed only if the top screen is a PageFormSheet.
    if (auto *sheet = qobject_cast<PageFormSheet *>(Navigator::instance().top()->screen()))
        sheet->setText(QStringLiteral("K7QM2XR9"));
    s.advance(200);
});
ZELVO_GALLERY_SHOT("network-page-rename-sheet", [](gallery::Stage &s) {
    const BigNetwork big = bigNetwork(ownNetwork(s));
    openPage(s)->openDeviceMenu(big.laptopID);
    show(s);
    auto *menu = qobject_cast<PageMenu *>(Navigator::instance().top()->screen());
    if (!menu)
        throw std::runtime_error("the device menu did not open");
    // Choosing edit_name in the device menu leads to the rename sheet, given 800 ms to appear.
    menu->choose(QStringLiteral("edit_name"));
    s.advance(800);
});
