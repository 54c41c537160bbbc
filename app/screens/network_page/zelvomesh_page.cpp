/*
 * Drives the home tab's state object. On mount it refreshes once, subscribes to app notifications,
 * arms a repeating refresh through the scheduler, follows the application's foreground state and
 * posts a server-notification load; onDisposed undoes the subscriptions, the lifecycle connection
 * and the timer. Each refresh (updateList) copies hubs into the list model, asks PageTunnels
 * whether the tunnel is up with rechecks, and starts it when it is not. Coroutines keep a QPointer
 * to the page and a NetworkGeneration snapshot, and stop when the page is destroyed or another
 * network has become current. changed() is the one notify signal for all bound properties, and
 * rebuild emits it only while mounted.
 */
#include "screens/network_page/zelvomesh_page.h"

#include "core/base/off_thread.h"
#include "core/events/app_notification_center.h"
#include "core/exit_nodes/exit_nodes.h"
#include "core/network/api_caller.h"
#include "core/security/network_records.h"
#include "core/security/stored_preferences.h"
#include "core/state/app_state.h"
#include "core/state/network_generation.h"
#include "core/state/user_role.h"
#include "core/utils/translations.h"
#include "observable/network_devices.h"
#include "observable/observed_state.h"
#include "screens/network_page/network_page_routes.h"
#include "screens/network_page/page_tunnels.h"
#include "screens/onboarding/onboarding_screen.h"
#include "shell/app_contexts.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "widgets/elements.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcNetworkPage, "zelvo.networkpage")

namespace {

// Notification names are Latin-1 C strings, while subscribe takes a QString.
QString name(const char *notification) { return QString::fromLatin1(notification); }

bool homeTabIsCurrent() { return AppState::currentTab == TabsEnum::home; }

// Counts a backend step while it runs.
class InFlight {
public:
    // A scope around a co_await counts that call until the scope is left, including by co_return
    // or an exception. The count lives in a shared_ptr, so a coroutine that resumes after the page
    // is destroyed still decrements live memory.
    explicit InFlight(std::shared_ptr<int> count) : m_count(std::move(count)) { ++*m_count; }
    ~InFlight() { --*m_count; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

private:
    std::shared_ptr<int> m_count;
};

} // namespace

// The list model is parented to the page and is deleted with it. Any exit-node change re-notifies
// every bound property, because showExitNodeTile reads exitNodeBroadcast.
ZelvomeshPage::ZelvomeshPage() : m_list(new PageListModel(this))
{
    connect(&NetworkDevices::instance(), &NetworkDevices::exitNodesChanged, this, &ZelvomeshPage::changed);
}

ZelvomeshPage::~ZelvomeshPage()
{
    // Cancels a timer still armed when the page is destroyed; otherwise only the callback's
    // QPointer check would stop it.
    if (m_cycleTimer)
        zelvo::scheduler().cancel(m_cycleTimer);
}

Route *ZelvomeshPage::makeRoute()
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.NetworkPage"), QStringLiteral("ZelvomeshPageView")),
                     new ZelvomeshPage);
}

bool ZelvomeshPage::showAddDeviceTile() const
{
    // Hub admins see the add-device tile as well as network admins.
    return Utils::isNetworkAdmin() || AppState::userRole == ZelvomeshRole::hubAdmin;
}

bool ZelvomeshPage::showNewHubTile() const { return Utils::isNetworkAdmin(); }

bool ZelvomeshPage::showExitNodeTile() const
{
    // Non-admins also see the exit-node tile while some device broadcasts an exit node or while
    // this device uses one.
    return Utils::isNetworkAdmin() || NetworkDevices::instance().exitNodeBroadcast() || m_usingExitNode;
}

QString ZelvomeshPage::headerText() const
{
    // A non-empty friendly name wins, then the network ID. With no current network the text starts
    // with " - ". For example, an empty friendly name and the ID "n1" give "n1 - " followed by the
    // role's display text.
    QString title;
    if (const ZelvoNetworkModelPtr &network = AppState::userCurrentNetwork) {
        if (network->friendlyName && !network->friendlyName->isEmpty())
            title = *network->friendlyName;
        else if (network->networkID)
            title = *network->networkID;
    }
    return title + QStringLiteral(" - ") + Utils::roleDisplayText(AppState::userRole);
}

void ZelvomeshPage::onMounted()
{
    // 1.-2. The first refresh, with the loading band only while no device list is known.
    m_loading = AppState::userDevices == nullptr;
    // m_loading is true only while no device list has been loaded, and that same value decides
    // whether this first refresh shows the loading band.
    updateList(m_loading);

    // 3. The notifications of the page.
    AppNotificationCenter::subscribe(name(AppNotificationName::syncAll), this, [this](const QVariant &) {
        // A full sync only re-copies the hubs and re-notifies; it starts no tunnel check.
        copyHubs();
        rebuild();
    });
    AppNotificationCenter::subscribe(name(AppNotificationName::zelvoFriendlyNameWasChanged), this,
                                     [this](const QVariant &) { rebuild(); });
    AppNotificationCenter::subscribe(name(AppNotificationName::zelvoWasJoined), this, [this](const QVariant &) {
        // A join this page started ends on the page itself: a switcher opened over its pairing
        // screen would be closed in the pairing screen's place.
        if (m_joining)
            return;
        // The switcher may outlive the page, so its callback reaches the page through a QPointer.
        NetworkPageRoutes::showNetworkSwitcher(this, [self = QPointer<ZelvomeshPage>(this)] {
            if (self)
                self->joinAnotherNetwork();
        });
    });
    AppNotificationCenter::subscribe(name(AppNotificationName::currentNetworkWasChanged), this,
                                     [this](const QVariant &) { updateList(true); });
    AppNotificationCenter::subscribe(name(AppNotificationName::anotherDeviceRemoved), this,
                                     [this](const QVariant &) { updateList(true); });
    AppNotificationCenter::subscribe(name(AppNotificationName::groupListWasUpdated), this,
                                     [this](const QVariant &) { updateList(false); });
    AppNotificationCenter::subscribe(name(AppNotificationName::myDeviceWasRemovedFromNetwork), this,
                                     [this](const QVariant &) { leaveForStartScreen(); });
    AppNotificationCenter::subscribe(name(AppNotificationName::deepLinkAddDevice), this, [this](const QVariant &value) {
        if (value.typeId() == QMetaType::QString)
            handleLink(value.toString());
    });

    // 4. The refresh loop.
    m_paused = false;
    // Arms the loop only when none is armed, so two loops never run side by side.
    if (!cyclePending())
        startCycle();

    // 5. The application's lifecycle.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_lifecycle = connect(app, &QGuiApplication::applicationStateChanged, this,
                              &ZelvomeshPage::applicationStateChanged);

    // 6. The server's notifications, as a task of its own.
    zelvo::scheduler().post([self = QPointer<ZelvomeshPage>(this)] {
        if (self)
            self->loadServerNotifications();
    });

    // 7. A link that came before the page.
    takePendingLink();
    // Publishes the state set above, including m_paused, to the bindings.
    rebuild();
}

void ZelvomeshPage::onDisposed()
{
    // With m_paused set, startCycle returns at once, so even a tick already running does not
    // re-arm.
    m_paused = true;
    AppNotificationCenter::unsubscribe(this);
    disconnect(m_lifecycle);
    if (m_cycleTimer) {
        zelvo::scheduler().cancel(m_cycleTimer);
        m_cycleTimer = 0;
    }
}

void ZelvomeshPage::rebuild()
{
    if (mounted())
        emit changed();
}

void ZelvomeshPage::setBusy(bool busy)
{
    m_busy = busy;
    rebuild();
}

void ZelvomeshPage::setLoading(bool loading)
{
    m_loading = loading;
    rebuild();
}

void ZelvomeshPage::copyHubs()
{
    // An empty list keeps the hubs the page shows, unless they are another network's.
    const quint64 generation = zelvo::NetworkGeneration::currentNumber();
    // Example: same generation and an empty allGroups keep m_hubs as they are; a new generation
    // with an empty allGroups empties them. The previous list is moved out by std::exchange and
    // handed to releaseOffThread.
    const bool otherNetwork = generation != m_hubsGeneration;
    m_hubsGeneration = generation;
    if (AppState::allGroups && (otherNetwork || !AppState::allGroups->isEmpty()))
        // The old hubs may hold the last references to thousands of records: freed on a worker.
        zelvo::releaseOffThread(std::make_shared<GroupList>(std::exchange(m_hubs, *AppState::allGroups)));
    // Before any regions are loaded the model gets an empty region list.
    m_list->update(m_hubs, AppState::allVMRegions ? *AppState::allVMRegions : RegionList());
}

// ---- Lifecycle and the refresh loop ----

void ZelvomeshPage::applicationStateChanged(Qt::ApplicationState state)
{
    if (!mounted())
        return;
    if (state == Qt::ApplicationActive) {
        // Only the lifecycle's hold goes: an open exit-node screen or a hard stop keeps its own.
        m_paused = false;
        rebuild();
        // The immediate refresh runs only when no action hold is on; the loop is re-armed either
        // way, and every tick checks active() again.
        if (active())
            updateList(false);
        if (!cyclePending())
            startCycle();
        return;
    }
    // In the background the next tick neither refreshes nor re-arms, so the loop ends until the
    // application is active again.
    m_paused = true;
    rebuild();
}

void ZelvomeshPage::startCycle()
{
    if (!mounted() || m_paused)
        return; // the loop ends
    QPointer<ZelvomeshPage> self(this);
    // The tab is sampled when the loop is armed, and a tick refreshes only if it was home then and
    // is still home. Example: armed on home at 0 s, user leaves at 3 s and returns at 10 s; the 7
    // s tick skips and re-arms with home false, the 14 s tick skips and re-arms with home true,
    // and the 21 s tick refreshes.
    const bool home = homeTabIsCurrent();
    if (home)
        zelvo::scheduler().post([self] {
            if (self)
                self->fetchRegionsIfMissing();
        });
    m_cycleTimer = zelvo::scheduler().singleShot(refreshPeriodMs, [self, home] {
        if (!self)
            return;
        // Cleared first, so cyclePending reads false and startCycle can arm the next tick.
        self->m_cycleTimer = 0;
        if (!self->mounted())
            return;
        if (home && self->active() && homeTabIsCurrent())
            self->updateList(false);
        self->startCycle();
    });
}

QCoro::Task<> ZelvomeshPage::fetchRegionsIfMissing()
{
    // Nothing is fetched or counted when regions are already known.
    if (AppState::allVMRegions && !AppState::allVMRegions->isEmpty())
        co_return;
    QPointer<ZelvomeshPage> self(this);
    {
        InFlight counted(m_backendCalls);
        co_await ApiCaller::shared().getGCPRegions();
        // The co_return happens inside the counted scope, so the shared count still drops even
        // though the page is gone.
        if (!self)
            co_return;
    }
    rebuild();
}

QCoro::Task<> ZelvomeshPage::updateList(bool shouldShowLoading)
{
    QPointer<ZelvomeshPage> self(this);
    // A refresh of the network left ends at its next step; its loading band goes with it unless
    // a newer refresh shows its own.
    const zelvo::NetworkGeneration generation = zelvo::NetworkGeneration::current();
    // Numbers each refresh. m_loadingRefresh names the one whose band is shown, so a stale refresh
    // clears only its own band. Example: refresh 4 shows the band, the network changes, refresh 5
    // shows its band and sets the owner to 5; when refresh 4 finds itself stale it sees 5 ≠ 4 and
    // leaves the band.
    const quint64 refresh = ++m_refreshes;
    // Captures by reference the locals of the coroutine frame, which live as long as the refresh;
    // the page is reached only through self.
    const auto stale = [&] {
        if (generation.stillCurrent("the network page's refresh"))
            return false;
        if (self && self->m_loadingRefresh == refresh)
            self->setLoading(false);
        return true;
    };
    try {
        copyHubs();
        // Read before the awaited update, so the tiles reflect exit-node use at once.
        m_usingExitNode = Utils::isDeviceUsingExitNode();
        rebuild();

        {
            InFlight counted(m_backendCalls);
            co_await Utils::updateToShowUsingExitNode();
            if (!self || stale())
                co_return;
        }
        rebuild();
        copyHubs();
        rebuild();

        if (!AppState::userSavedDeviceNamesMap || AppState::userSavedDeviceNamesMap->isEmpty())
            Utils::loadUserDeviceNames();

        const ZelvoNetworkModelPtr network = AppState::userCurrentNetwork;
        const NetworkSetupResponsePtr setup = network ? network->networkSetupResponse : nullptr;
        // With no device ID for the current network there is nothing to connect, and the refresh
        // ends without turning the band on.
        if (!setup || setup->deviceID.isEmpty()) {
            rebuild();
            co_return;
        }
        if (shouldShowLoading) {
            m_loadingRefresh = refresh;
            setLoading(true);
        }

        bool connected = co_await PageTunnels::instance().isVPNConnected();
        if (!self || stale())
            co_return;
        // Up to connectionRechecks (3) more checks, 3000 ms apart, give a tunnel that reads down
        // about 9 s to report up before a start is tried.
        for (int check = 0; !connected && check < connectionRechecks; ++check) {
            co_await zelvo::sleep(connectionRecheckMs);
            if (!self || stale())
                co_return;
            connected = co_await PageTunnels::instance().isVPNConnected();
            if (!self || stale())
                co_return;
            rebuild();
        }
        rebuild();

        if (!connected) {
            if (!shouldShowLoading)
                copyHubs();
            const WgConfigModelPtr config = setup->wgConfig;
            // stale() is evaluated before started, so a network change during the start also
            // clears this refresh's band; on the other failures tryToConnectToVPN has already
            // cleared loading.
            const bool started = co_await tryToConnectToVPN(config, firstConnectDepth);
            if (!self || stale() || !started)
                co_return;
        }
        if (shouldShowLoading)
            setLoading(false);
    } catch (const std::exception &error) {
        qCWarning(lcNetworkPage) << "refresh failed:" << error.what();
        if (self && shouldShowLoading)
            self->setLoading(false);
    }
}

QCoro::Task<bool> ZelvomeshPage::tryToConnectToVPN(WgConfigModelPtr config, int depth)
{
    QPointer<ZelvomeshPage> self(this);
    // Started only under the network whose configuration this is.
    const zelvo::NetworkGeneration generation = zelvo::NetworkGeneration::current();
    for (;;) {
        if (!config) {
            setLoading(false);
            co_return false;
        }
        // Named by the tunnel manager after the network current at the call: this one's.
        co_await PageTunnels::instance().startTunnelWithConfig(config);
        co_await zelvo::sleep(tunnelStartWaitMs);
        // Both checks follow each resume: a destroyed page or a newer network means the result
        // belongs to nobody.
        if (!self || !generation.stillCurrent("the network page's tunnel start"))
            co_return false;
        const bool connected = co_await PageTunnels::instance().getTunnelConnected();
        if (!self || !generation.isCurrent())
            co_return false;
        if (connected)
            co_return true;
        // Called with depth firstConnectDepth (3): the first failed check makes it 4 and starts
        // once more, and the second failure gives up. That is two starts with a 7000 ms wait after
        // each.
        if (depth <= firstConnectDepth) {
            ++depth;
            continue;
        }
        setLoading(false);
        // Only asks whether one is stored: the current network in memory stays as it is.
        const ZelvoNetworkModelPtr stored = Utils::readUserNetworkStoredData();
        // The failure snackbar appears only when a network is stored with an ID.
        if (stored && stored->networkID)
            Elements::showCircularSnackBar(Utils::getString(QStringLiteral("failed_to_start_the_vpn_server")));
        co_return false;
    }
}

QCoro::Task<> ZelvomeshPage::leaveForStartScreen()
{
    // Several listings under way can each report the removal: moving on to the next network a
    // second time would drop that network too (or wipe everything when it was the last one).
    if (m_leaving)
        co_return;
    // Never reset after a completed leave, because the page is replaced by the start screen.
    m_leaving = true;
    QPointer<ZelvomeshPage> self(this);
    const zelvo::NetworkGeneration removedFrom = zelvo::NetworkGeneration::current();
    {
        // The lock is held across the stop and the switch so no other network change runs between
        // them; it is released at the end of the block, before navigating.
        zelvo::NetworkChangeLock lock = co_await zelvo::NetworkChanges::instance().begin("a leave");
        // The network this device was removed from is left, never one that became current since.
        if (!removedFrom.stillCurrent("the removal from the network")) {
            // Reset so that a later removal from the network that is now current can still leave.
            if (self)
                self->m_leaving = false;
            co_return;
        }
        const std::optional<QString> networkID = removedFrom.networkID();
        co_await PageTunnels::instance().stopTunnel(networkID);
        co_await Utils::switchToNextNetwork();
    }
    if (!self || !mounted())
        co_return;
    // Uses the last build context if it is still mounted, else this page. It replaces that
    // context's route when the navigator still holds it, else the top route; with an empty stack
    // the start screen is pushed.
    ScreenContext context = AppContexts::lastBuildContext();
    if (!isMounted(context))
        context = this;
    Navigator &navigator = Navigator::instance();
    Route *current = context->route() && navigator.contains(context->route()) ? context->route() : navigator.top();
    Route *start = OnboardingScreen::makeRoute(true);
    if (current)
        navigator.replace(current, start);
    else
        navigator.push(start);
}

QCoro::Task<> ZelvomeshPage::loadServerNotifications()
{
    // Counted for the whole call, from before the request until the coroutine ends.
    InFlight counted(m_backendCalls);
    co_await ApiCaller::shared().getUserNotifications();
}

// ---- Links ----

void ZelvomeshPage::takePendingLink()
{
    if (!AppContexts::pendingAddDeviceLink)
        return;
    const QString link = *AppContexts::pendingAddDeviceLink;
    // Consumed before scheduling, so a later mount does not handle the same link; after 500 ms it
    // is handled only if the page is still mounted.
    AppContexts::pendingAddDeviceLink.reset();
    zelvo::scheduler().singleShot(pendingLinkDelayMs, [self = QPointer<ZelvomeshPage>(this), link] {
        if (self && self->mounted())
            self->handleLink(link);
    });
}

void ZelvomeshPage::handleLink(const QString &link)
{
    // Links containing "/user/add/" are processed as user invitations, all others as device codes.
    processCode(link, link.contains(QLatin1String("/user/add/")));
}

void ZelvomeshPage::joinAnotherNetwork()
{
    if (!mounted())
        return;
    if (m_joining)
        return;
    // The route is created by the same call that receives the callback, so the callback reads it
    // through this shared QPointer, which is null once the route object is destroyed.
    auto pairing = std::make_shared<QPointer<Route>>();
    *pairing = NetworkPageRoutes::makeJoinAnotherNetwork([pairing] {
        // The pairing screen itself, whatever opened over it meanwhile.
        if (*pairing)
            Navigator::instance().remove(pairing->data());
        Elements::showSnackBar(AppContexts::lastBuildContext(),
                               Utils::getString(QStringLiteral("zelvo_network_joined_successfully")));
    });
    // No route was made, so nothing is pushed and no join is marked.
    if (!*pairing)
        return;
    // Marks the join so the zelvoWasJoined handler skips its switcher; as a QPointer it reads null
    // once the pairing route is destroyed.
    m_joining = pairing->data();
    Navigator::instance().push(pairing->data());
}

// ---- Header ----

void ZelvomeshPage::openNetworkSwitcher()
{
    NetworkPageRoutes::showNetworkSwitcher(this, [self = QPointer<ZelvomeshPage>(this)] {
        if (self)
            self->joinAnotherNetwork();
    });
}

void ZelvomeshPage::showRolesHelp() { Elements::showRolesDescriptionDialog(this); }

void ZelvomeshPage::openSearch()
{
    // Search cannot open while loading or after the page is disposed.
    if (m_loading || !mounted())
        return;
    Navigator::instance().push(NetworkPageRoutes::makeSearchDevices());
}

DevicePtr ZelvomeshPage::deviceByID(const QString &deviceID) const
{
    // Hubs are searched first, then the user's own device list; an empty pointer means no match.
    for (const GroupModelPtr &hub : m_hubs)
        if (hub && hub->devices)
            if (const DevicePtr *device = hub->devices->find(deviceID); device && *device)
                return *device;
    if (AppState::userDevices)
        for (const DevicePtr &device : AppState::userDevices->devices)
            if (device && device->deviceID == deviceID)
                return device;
    return {};
}

GroupModelPtr ZelvomeshPage::hubByID(const QString &hubID) const
{
    // A linear search by groupID over the hubs currently shown.
    for (const GroupModelPtr &hub : m_hubs)
        if (hub && hub->groupID == hubID)
            return hub;
    return {};
}
