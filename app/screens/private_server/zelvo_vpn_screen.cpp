/*
 * Drives the private-server screen: it loads the regions and groups them by country, looks up the
 * user's VPN server, and runs the confirm-then-act flows for starting, stopping, routing through
 * the server and clearing recents. Each coroutine keeps a QPointer to the screen and returns after
 * any await that outlived it. All changes go through updateState, which rebuilds the row model and
 * emits changed only while the screen is mounted. view() is derived from m_starting, m_loading,
 * m_server and m_serverRegion. In selection mode a tapped region ends the enclosing route instead,
 * and pickRegion awaits that result.
 */
#include "screens/private_server/zelvo_vpn_screen.h"

#include "core/exit_nodes/exit_nodes.h"
#include "core/network/api_caller.h"
#include "core/security/stored_preferences.h"
#include "core/state/app_state.h"
#include "core/state/private_server_start.h"
#include "core/state/user_role.h"
#include "core/utils/translations.h"
#include "screens/help_video/promo_video_player.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "widgets/confirm_dialog.h"
#include "widgets/device_card.h"
#include "widgets/elements.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMap>
#include <QPointer>
#include <qcoro/qcorosignal.h>

#include <memory>

Q_LOGGING_CATEGORY(lcVpnScreen, "zelvo.vpnscreen")

namespace {

// Tells an awaiting caller that the picker's route has left, with its result.
class PickerClosed : public QObject {
    Q_OBJECT
public:
    // Set before done is emitted, so a caller that looks after the route already left still sees
    // the result.
    bool closed = false;
    CountryRegionModelPtr region;
    void close(const QVariant &result)
    {
        closed = true;
        // A result that holds no CountryRegionModelPtr, such as a sheet closed another way, leaves
        // region null.
        region = result.value<CountryRegionModelPtr>();
        emit done();
    }
signals:
    void done();
};

// An already finished task, used where an action must return a task but has nothing to do.
QCoro::Task<> nothing() { co_return; }

// A confirmation whose confirm action closes it (with the result true), then runs `then`.
ConfirmDialog *confirmThen(std::function<QCoro::Task<>()> then, const QString &title, const QString &message,
                           const QString &confirmLabel)
{
    // The confirm lambda is built before the dialog exists, so it gets the pointer through this
    // shared holder; the QPointer turns null if the dialog is destroyed, and the close is then
    // skipped.
    auto holder = std::make_shared<QPointer<ConfirmDialog>>();
    auto *dialog = new ConfirmDialog(
        [holder, then]() -> QCoro::Task<> {
            if (*holder)
                (*holder)->close(true);
            // The dialog is closed before `then` starts, so a long action never runs under an open
            // confirmation.
            return then();
        },
        title, message, confirmLabel, Utils::getString("cancel"));
    *holder = dialog;
    return dialog;
}

} // namespace

ZelvoVPNScreen::ZelvoVPNScreen(bool selectionMode, std::optional<QString> selectionTitle, bool showAppBar)
    : m_selectionMode(selectionMode), m_selectionTitle(std::move(selectionTitle)), m_showAppBar(showAppBar),
      m_groupModel(new RegionGroupListModel(this))
{
    // Translated once, in the order of messageKeys(), so m_messageIndex indexes both lists alike.
    for (const QString &key : messageKeys())
        m_messages << Utils::getString(key);
}

ZelvoVPNScreen::~ZelvoVPNScreen() = default;

Route *ZelvoVPNScreen::makeTabRoute()
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.PrivateServer"), QStringLiteral("ZelvoVPNScreenView")),
                     new ZelvoVPNScreen(false, std::nullopt, true));
}

Route *ZelvoVPNScreen::makePickerRoute(std::optional<QString> title)
{
    Route::Options options;
    options.kind = Route::Kind::BottomSheet;
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.PrivateServer"), QStringLiteral("ZelvoVPNScreenView")),
                     new ZelvoVPNScreen(true, std::move(title), false), options);
}

QCoro::Task<CountryRegionModelPtr> ZelvoVPNScreen::pickRegion(std::optional<QString> title)
{
    // The watcher lives in this coroutine's frame. The QPointer lets the popped callback do
    // nothing once the frame, and with it the watcher, is gone.
    auto closed = std::make_unique<PickerClosed>();
    QPointer<PickerClosed> watcher(closed.get());
    Route *route = makePickerRoute(std::move(title));
    route->onPopped([watcher](const QVariant &result) {
        if (watcher)
            watcher->close(result);
    });
    Navigator::instance().push(route);
    // A route popped during push has already set closed; awaiting done then would never resume.
    if (!closed->closed)
        co_await qCoro(closed.get(), &PickerClosed::done);
    CountryRegionModelPtr region = closed->region;
    co_return region;
}

QString ZelvoVPNScreen::appBarTitle() const
{
    if (!m_selectionMode)
        return Utils::getString("zelvo_vpn");
    // An empty title given by the caller is still used; only an absent one falls back.
    return m_selectionTitle ? *m_selectionTitle : Utils::getString("select_region_fallback");
}

ZelvoVPNScreen::View ZelvoVPNScreen::view() const
{
    // Checked in order: a start in progress wins over loading; without a server the region list
    // shows; a server whose region is not in the list gives SomethingWentWrong.
    if (m_starting)
        return View::Progress;
    if (m_loading)
        return View::Loading;
    if (!m_server)
        return m_allGroups.isEmpty() ? View::NoRegions : View::Regions;
    return m_serverRegion ? View::Server : View::SomethingWentWrong;
}

QString ZelvoVPNScreen::serverTitle() const
{
    return m_serverRegion ? RegionGroupListModel::groupTitle(m_serverRegion->country, m_serverRegion->isoCode) : QString();
}

QUrl ZelvoVPNScreen::serverFlag() const { return countryFlagUrl(m_serverRegion ? m_serverRegion->isoCode : QString()); }

QString ZelvoVPNScreen::serverExitIp() const
{
    // With no server, no exit node or no public IP, the text is the label followed by a space and
    // nothing.
    const QString ip = m_server && m_server->exitNode ? m_server->exitNode->publicIp.value_or(QString()) : QString();
    return Utils::getString("exit_ip") + QLatin1Char(' ') + ip;
}

bool ZelvoVPNScreen::usingExitNode() const { return Utils::isDeviceUsingExitNode(); }

void ZelvoVPNScreen::updateState()
{
    // While unmounted neither the model nor the view changes; the next update after mounting
    // catches up.
    if (!mounted())
        return;
    rebuildGroupModel();
    emit changed();
}

void ZelvoVPNScreen::rebuildGroupModel() { m_groupModel->update(m_recents, m_quickStartGroups, m_standardGroups); }

void ZelvoVPNScreen::onMounted()
{
    // Each return to the foreground refreshes the devices. The connection is kept so onDisposed
    // can cut it.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_lifecycle = connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                fetchGroups();
        });
    fetchRegions();
    // Progress kept app-wide from an earlier screen or start resumes here instead of starting
    // over.
    if (!isIdle())
        startLoadingMessages();
}

void ZelvoVPNScreen::onDisposed()
{
    disconnect(m_lifecycle);
    // Stopping all three timers keeps ticks, swaps and the deadline from firing on a disposed
    // screen.
    m_tickTimer.stop();
    m_swapTimer.stop();
    m_deadlineTimer.stop();
}

CountryRegionModelPtr ZelvoVPNScreen::findRegion(const QString &regionName) const
{
    // Linear search over every region of every group; the first match wins, and an unknown name
    // gives null.
    for (const CountryRegionsGroupPtr &group : m_allGroups)
        for (const CountryRegionModelPtr &region : group->regions)
            if (region->regionName == regionName)
                return region;
    return {};
}

QCoro::Task<> ZelvoVPNScreen::fetchRegions()
{
    QPointer<ZelvoVPNScreen> self(this);
    // The backend is asked only when the app-wide region list is missing or empty; otherwise the
    // cached list is regrouped.
    if (!AppState::allVMRegions || AppState::allVMRegions->isEmpty()) {
        co_await ApiCaller::shared().getGCPRegions();
        if (!self)
            co_return;
    }
    // Groups by country, each map sorted by the country's text.
    QMap<QString, CountryRegionsGroupPtr> quick;
    QMap<QString, CountryRegionsGroupPtr> standard;
    const RegionList regions = AppState::allVMRegions ? *AppState::allVMRegions : RegionList();
    for (const CountryRegionModelPtr &region : regions) {
        if (!region)
            continue;
        // A region name starting with "do-" puts the region in the quick-start section, every
        // other name in standard.
        auto &map = region->regionName.startsWith(QStringLiteral("do-")) ? quick : standard;
        // operator[] creates an empty slot for a new country, which is filled with a group
        // carrying that country's name and ISO code.
        CountryRegionsGroupPtr &group = map[region->country];
        if (!group)
            group = std::make_shared<CountryRegionsGroup>(CountryRegionsGroup{region->country, region->isoCode, {}});
        group->regions << region;
    }
    m_quickStartGroups = quick.values();
    m_standardGroups = standard.values();
    // Quick-start groups come first, so findRegion and loadRecentRegions also search them first.
    m_allGroups = m_quickStartGroups + m_standardGroups;

    // Recents are matched against m_allGroups, so they are loaded only after the groups are
    // rebuilt.
    co_await loadRecentRegions();
    if (!self)
        co_return;
    // Loading is cleared before the device lookup, so view() can already pick between the regions
    // and no-regions views.
    m_loading = false;
    co_await checkForVpnDevice();
    if (!self)
        co_return;
    m_firstLoadDone = true;
    updateState();
}

QCoro::Task<> ZelvoVPNScreen::loadRecentRegions()
{
    m_recents.clear();
    try {
        // Entries are kept in stored order. Each name becomes a one-region group copied from the
        // first group holding it, and a name no longer offered is skipped.
        for (const Json &entry : Utils::getRecentVpnRegions()) {
            const QString name = QString::fromStdString(entry.at("regionName").get<std::string>());
            for (const CountryRegionsGroupPtr &group : m_allGroups) {
                const auto found = std::find_if(group->regions.cbegin(), group->regions.cend(),
                                                [&name](const CountryRegionModelPtr &r) { return r->regionName == name; });
                if (found != group->regions.cend()) {
                    m_recents << std::make_shared<CountryRegionsGroup>(CountryRegionsGroup{group->country, group->isoCode, {*found}});
                    break;
                }
            }
        }
    } catch (const std::exception &error) {
        // An exception from reading an entry ends the loop, and the recents found before it stay.
        qCWarning(lcVpnScreen).noquote() << QStringLiteral("Failed to load recent VPN regions: ") + QString::fromUtf8(error.what());
    }
    co_return;
}

QCoro::Task<> ZelvoVPNScreen::checkForVpnDevice()
{
    QPointer<ZelvoVPNScreen> self(this);
    const DevicePtr device = co_await Utils::getVPNDevice();
    if (!self)
        co_return;
    // A VPN device found becomes the server even while one is known; its region is matched by
    // name, and no match gives SomethingWentWrong.
    if (device) {
        m_server = device;
        m_serverRegion = findRegion(device->vmRegion.value_or(QString()));
        updateState();
        co_return;
    }
    // With no server known and none found there is nothing to forget.
    if (!m_server)
        co_return;
    // A server removed elsewhere: forgotten once a listing that succeeded no longer holds it.
    const bool gone = co_await serverIsGone();
    if (!self || !gone)
        co_return;
    m_server.reset();
    m_serverRegion.reset();
    updateState();
}

QCoro::Task<bool> ZelvoVPNScreen::serverIsGone()
{
    const auto listing = co_await ApiCaller::shared().listGroups();
    // A failed listing or no device list counts as not gone, so a network error never clears a
    // known server.
    if (!listing || !AppState::userDevices)
        co_return false;
    for (const DevicePtr &d : AppState::userDevices->devices)
        if (d && d->isVPN)
            co_return false;
    co_return true;
}

QCoro::Task<> ZelvoVPNScreen::fetchGroups()
{
    QPointer<ZelvoVPNScreen> self(this);
    try {
        co_await ApiCaller::shared().listGroups();
        if (!self)
            co_return;
        co_await checkForVpnDevice();
        if (!self)
            co_return;
        co_await ApiCaller::shared().getUserNotifications();
        if (!self)
            co_return;
        updateState();
        // The progress resume below applies only when no server is known and no start is running.
        if (m_server || m_starting)
            co_return;
        // Progress kept app-wide means an earlier start is still unfinished, so it resumes.
        if (!isIdle()) {
            startLoadingMessages();
            co_return;
        }
        const NetworkDataModelPtr data = AppState::currentNetworkData;
        if (data && data->vpnStartedAt) {
            // With no kept progress, a start made within the window resumes too: started 90,000 ms
            // ago gives 90 seconds, which is under 120, so the progress runs again.
            const qint64 seconds = (zelvo::scheduler().utcNow().toMSecsSinceEpoch() - *data->vpnStartedAt) / 1000;
            if (seconds < resumeWindowSeconds)
                startLoadingMessages();
        }
    } catch (const std::exception &error) {
        // A failure anywhere in the chain is reported only while the screen is still there to show
        // it.
        if (self && mounted())
            Elements::showSnackBar(ScreenContext(this), Utils::getString("failed_to_fetch_groups") + QLatin1Char(' ')
                                                            + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> ZelvoVPNScreen::confirmStartVPN(CountryRegionModelPtr region)
{
    QPointer<ZelvoVPNScreen> self(this);
    if (!region)
        co_return;
    if (!Utils::isNetworkAdmin()) {
        Elements::showSnackBar(ScreenContext(this), Utils::getString("only_owners_can_start_the_vpn_server"));
        co_return;
    }
    // The region is saved as recent before either branch, so a region picked in selection mode is
    // also remembered.
    Utils::saveRecentVpnRegion(region->regionName);
    if (m_selectionMode) {
        // A picker held inside another screen's sheet ends that sheet.
        for (QObject *object = this; object; object = object->parent()) {
            if (auto *screen = qobject_cast<ScreenState *>(object); screen && screen->route()) {
                Navigator::instance().remove(screen->route(), QVariant::fromValue(region));
                break;
            }
        }
        co_return;
    }
    // Reloaded so the region just saved shows among the recents behind the dialog.
    co_await loadRecentRegions();
    if (!self || !mounted())
        co_return;
    updateState();
    auto *dialog = confirmThen(
        [self, region]() { return self ? self->startVPNServer(region) : nothing(); },
        Utils::getString("start_zelvo_vpn_server"),
        Utils::getString(
            "since_this_is_an_isolated_encrypted_environment_created_exclusively_for_you_it_may_take_a_couple_of_"
            "minutes_to_fully_start_n_nthanks_for_your_patience_your_privacy_is_worth_the_wait"),
        Utils::getString("start_my_secure_zelvo_vpn_server"));
    ConfirmDialog::show(ScreenContext(this), dialog);
}

QCoro::Task<> ZelvoVPNScreen::startVPNServer(CountryRegionModelPtr region)
{
    QPointer<ZelvoVPNScreen> self(this);
    // The progress starts before the request, so the ring shows while the backend is asked.
    beginStart(region);
    const VirtualMachinePtr server = co_await ApiCaller::shared().startZelvoVPNServer(region->regionName);
    // The ID is recorded only while the start is still running; a cancel during the request leaves
    // it unset.
    if (self && server && m_starting)
        PrivateServerStart::serverID = server->deviceID;
    // On success the progress keeps running, and the ticks finish it once the server serves this
    // device.
    if (!self || server)
        co_return;
    Elements::showSnackBar(ScreenContext(this), Utils::getString("failed_to_start_the_vpn_server"));
    co_await stopMessageRotation();
    if (!self)
        co_return;
    m_server.reset();
    updateState();
}

QCoro::Task<> ZelvoVPNScreen::confirmStopVPN()
{
    QPointer<ZelvoVPNScreen> self(this);
    if (!Utils::isNetworkAdmin()) {
        Elements::showSnackBar(ScreenContext(this), Utils::getString("only_owners_can_stop_the_vpn_server"));
        co_return;
    }
    auto *dialog = confirmThen(
        [self]() { return self ? self->stopVPNServer() : nothing(); }, Utils::getString("remove_or_change_vpn_server"),
        Utils::getString(
            "this_action_will_permanently_destroy_your_current_private_server_erasing_all_data_logs_and_connections_n_"
            "nit_s_completely_safe_to_delete_no_traces_will_remain_nyou_ll_need_to_select_a_new_region_to_start_"
            "another_session"),
        Utils::getString("stop"));
    ConfirmDialog::show(ScreenContext(this), dialog);
    co_return;
}

QCoro::Task<> ZelvoVPNScreen::stopVPNServer()
{
    QPointer<ZelvoVPNScreen> self(this);
    m_loading = true;
    updateState();
    const NetworkSetupResponsePtr setup = AppState::userCurrentNetwork ? AppState::userCurrentNetwork->networkSetupResponse : nullptr;
    // Without a network setup, a server or a server ID, nothing is removed and the loading state
    // is undone.
    if (!setup || !m_server || m_server->deviceID.isEmpty()) {
        m_loading = false;
        updateState();
        co_return;
    }
    // This device stops routing through the server before the server is removed.
    co_await Utils::hardStopExitNode(true);
    if (!self)
        co_return;
    // Read again after the await, since the server may have been cleared meanwhile.
    const QString serverID = m_server ? m_server->deviceID : QString();
    bool removed = false;
    if (!serverID.isEmpty())
        removed = co_await removeServer(serverID, setup);
    if (!self)
        co_return;
    if (removed) {
        Elements::showSnackBar(ScreenContext(this),
                               Utils::getString(QStringLiteral("Zelvo VPN removed successfully.\nNo Logs, no data stored.\nYou're safe now.")));
        updateState();
    } else {
        Elements::showSnackBar(ScreenContext(this), Utils::getString("failed_to_stop_vpn_server"));
    }
    m_loading = false;
    // The app-wide progress is cleared, so a later mount or foreground return does not resume a
    // start.
    setIdle();
    updateState();
}

QCoro::Task<bool> ZelvoVPNScreen::removeServer(QString serverID, NetworkSetupResponsePtr setup)
{
    QPointer<ZelvoVPNScreen> self(this);
    const bool removed = co_await ApiCaller::shared().removeDevice(serverID, setup);
    // A failed removal keeps the server and returns false.
    if (!self || !removed)
        co_return removed;
    m_server.reset();
    m_serverRegion.reset();
    // After the server is forgotten, the devices are listed again and this device's tunnel
    // configuration is checked against them.
    co_await ApiCaller::shared().listGroups();
    // The removal succeeded even if the screen went during the listing, so true is returned.
    if (!self)
        co_return true;
    updateState();
    co_await Utils::checkToUpdateWGConfig();
    co_return true;
}

QCoro::Task<> ZelvoVPNScreen::checkToConnectDisconnect()
{
    QPointer<ZelvoVPNScreen> self(this);
    m_loading = true;
    updateState();
    // A toggle: a device routing through an exit node stops; otherwise it starts routing through
    // the server, if one is found.
    if (Utils::isDeviceUsingExitNode()) {
        co_await Utils::hardStopExitNode();
        if (!self)
            co_return;
    } else {
        co_await checkForVpnDevice();
        if (!self)
            co_return;
        if (m_server) {
            const QString serverID = m_server->deviceID;
            co_await ApiCaller::shared().useExitNode(serverID);
            if (!self)
                co_return;
            // The video shows once; it is marked seen only if it actually played, so a skipped
            // play is offered again.
            if (!Utils::connectedVideoSeen()) {
                const bool videoPlayed = co_await PromoVideoPlayer::play(PromoVideoType::connected);
                if (videoPlayed)
                    Utils::markConnectedVideoSeen();
                if (!self)
                    co_return;
            }
        }
        // Runs even when no server was found, so the routing indicator is refreshed either way.
        co_await Utils::updateToShowUsingExitNode();
        if (!self)
            co_return;
    }
    m_loading = false;
    updateState();
}

QCoro::Task<> ZelvoVPNScreen::confirmClearRecents()
{
    QPointer<ZelvoVPNScreen> self(this);
    // Confirming closes the dialog with true; the recents are cleared as it leaves.
    auto *dialog = confirmThen(nothing, Utils::getString("clear_recents"),
                               Utils::getString("clear_recents_confirmation"), Utils::getString("clear_recents"));
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    auto *route = new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.PrivateServer"), QStringLiteral("ClearRecentsDialogView")),
                            dialog, options);
    route->onPopped([self](const QVariant &result) {
        // Cancel, or a close with any other result, leaves the recents as they are.
        if (!self || result != QVariant(true))
            return;
        Utils::clearRecentVpnRegions();
        self->loadRecentRegions();
        self->updateState();
        if (self->mounted())
            Elements::showSnackBar(ScreenContext(self.data()), Utils::getString("recents_cleared"));
    });
    // The route is pushed only while the screen is mounted, and is deleted otherwise.
    if (mounted())
        Navigator::instance().push(route);
    else
        delete route;
    co_return;
}

// A region name not in the lists gives null, which confirmStartVPN ignores.
QCoro::QmlTask ZelvoVPNScreen::tapRegion(const QString &regionName) { return confirmStartVPN(findRegion(regionName)); }
QCoro::QmlTask ZelvoVPNScreen::tapServerCard() { return confirmStopVPN(); }
QCoro::QmlTask ZelvoVPNScreen::tapConnect() { return checkToConnectDisconnect(); }
QCoro::QmlTask ZelvoVPNScreen::tapClearRecents() { return confirmClearRecents(); }
void ZelvoVPNScreen::tapInfo() { Elements::showZelvoVPNDialog(ScreenContext(this)); }
QCoro::QmlTask ZelvoVPNScreen::tapWhyDifferent() { return PromoVideoPlayer::play(PromoVideoType::zelvodetails); }
QCoro::QmlTask ZelvoVPNScreen::tapCancelStart() { return cancelStart(); }

#include "zelvo_vpn_screen.moc"
