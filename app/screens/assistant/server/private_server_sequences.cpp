/*
 * Runs the private-server part of the assistant's VPN tab: starting a server in a chosen region
 * behind a timed chain of typed messages and animations, watching until the device's public IP
 * matches the server's, turning the server's record into connected or paused cards, pausing and
 * reusing it, and destroying it with retries. The Host struct supplies the typewriter, the two
 * animation controllers and callbacks into the screen (periodic check start and cancel, idle
 * disabling, activity, regular typing). Each coroutine holds a QPointer to itself and, after its
 * awaits, checks it together with m_disposed and shown() before touching state. Flags such as
 * m_showTransition, m_cardScenePending and m_isBusy are shared between the sequences and published
 * through rebuild(). A card scene that arrives during a transition waits in m_cardScenePending
 * until endTransition().
 */
#include "private_server_sequences.h"

#include "protection_choice.h"

#include "core/base/settings.h"
#include "core/exit_nodes/exit_nodes.h"
#include "core/network/api_caller.h"
#include "core/security/stored_preferences.h"
#include "core/state/app_state.h"
#include "core/state/user_role.h"
#include "core/utils/desktop_services.h"
#include "core/utils/text_forms.h"
#include "core/utils/translations.h"
#include "screens/assistant/widgets/zelvo_animation_controller.h"
#include "screens/assistant/widgets/zelvo_markdown_typewriter_controller.h"
#include "shell/navigator.h"
#include "shell/route_result.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elements.h"

#include <QLoggingCategory>
#include <algorithm>

// Used for the skipped monitoring ticks and the logged failures of monitoring and removal.
Q_LOGGING_CATEGORY(lcServerSequences, "zelvo.assistant.server")

int PrivateServerSequences::vpnServerRemovalRetries = 0;

namespace {

// Takes a Latin-1 C string key so callers can pass string literals to Utils::getString.
QString translated(const char *key) { return Utils::getString(QString::fromLatin1(key)); }

// The destroy dialog's "stop": closes the dialog, then starts the destruction.
QCoro::Task<> closeAndDestroy(QPointer<ConfirmDialog> dialog, QPointer<PrivateServerSequences> sequences)
{
    // Both pointers are guarded because the dialog or the sequences may be deleted before the tap
    // is handled; the dialog is closed before the destroy scene starts.
    if (dialog)
        dialog->close();
    if (sequences)
        sequences->stopVPNServerWithAnimation();
    co_return;
}

} // namespace

// Built once, on first call, as a function-local static; the list's order is the order in which
// monitoring ticks type their texts. Its 37 entries also bound the monitoring: the timeout branch
// is reached once 37 texts have been counted.
const QStringList &PrivateServerSequences::monitoringProgressKeys()
{
    static const QStringList keys = {
        QStringLiteral("checking_connection_status"),
        QStringLiteral("verifying_tunnel_security"),
        QStringLiteral("confirming_ip_protection"),
        QStringLiteral("finalizing_connection"),
        QStringLiteral("almost_there"),
        QStringLiteral("finishing_up"),
        QStringLiteral("starting_the_vpn"),
        QStringLiteral("connecting_to_the_vpn"),
        QStringLiteral("final_security_check"),
        QStringLiteral("Connection secured.\nYou're almost in."),
        QStringLiteral("your_privacy_is_our_mission"),
        QStringLiteral("zelvo_is_live_no_trace_njust_freedom"),
        QStringLiteral("still_working_nhang_tight_privacy_takes_precision"),
        QStringLiteral("Just a moment more...\nWe're securing your tunnel."),
        QStringLiteral("This is taking longer than usual,\nbut it's worth the wait."),
        QStringLiteral("finalizing_layers_of_encryption_nalmost_done"),
        QStringLiteral("adding_the_last_touch_of_invisibility"),
        QStringLiteral("still_setting_things_up_nthanks_for_your_patience"),
        QStringLiteral("We're on the last steps.\nDo not close the app."),
        QStringLiteral("one_more_check_to_nensure_full_protection"),
        QStringLiteral("zelvo_is_verifying_everything_njust_a_bit_longer"),
        QStringLiteral("privacy_takes_time_nfinishing_your_secure_setup_now"),
        QStringLiteral("securing_your_digital_footprint"),
        QStringLiteral("activating_stealth_mode"),
        QStringLiteral("zelvoing_your_connection"),
        QStringLiteral("building_encrypted_pathway"),
        QStringLiteral("masking_your_identity"),
        QStringLiteral("cloaking_ip_address"),
        QStringLiteral("fortifying_privacy_shields"),
        QStringLiteral("entering_zelvo_dimension"),
        QStringLiteral("anonymizing_your_presence"),
        QStringLiteral("deploying_zelvo_protocol"),
        QStringLiteral("establishing_quantum_tunnel"),
        QStringLiteral("masking_digital_signature"),
        QStringLiteral("cloaking_network_traffic"),
        QStringLiteral("fortifying_data_stream"),
        QStringLiteral("calibrating_quillon_mode"),
    };
    return keys;
}

// The controllers are copied out of the moved-in host so the helpers can test them without going
// through m_host.
PrivateServerSequences::PrivateServerSequences(Host host, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_typewriter(m_host.typewriter),
      m_serverController(m_host.serverController), m_vmController(m_host.vmController)
{
}

// Disposing stops the monitoring timer, whose callback captures this, so no tick can run after
// destruction.
PrivateServerSequences::~PrivateServerSequences() { dispose(); }

// One rule for the label, the toggle and the cards: whether the server itself serves this
// device, not whether some exit node does.
bool PrivateServerSequences::serverInUse() const { return m_vpnDevice && Utils::isServedBy(*m_vpnDevice); }

// Tests the QPointer first, so m_disposed and shown() are read only on a live object.
bool PrivateServerSequences::gone(const QPointer<PrivateServerSequences> &self)
{
    return !self || self->m_disposed || !self->shown();
}

QCoro::Task<DevicePtr> PrivateServerSequences::reloadVPNDevice()
{
    // A null device list counts as no cached VPN device.
    const bool cached = AppState::userDevices
                        && std::any_of(AppState::userDevices->devices.cbegin(), AppState::userDevices->devices.cend(),
                                       [](const DevicePtr &device) { return device && device->isVPN; });
    // Without one in the cached list, the lookup reloads the list itself.
    if (cached)
        co_await ApiCaller::shared().listGroups();
    co_return co_await Utils::getVPNDevice();
}

void PrivateServerSequences::setIsCheckingVpn(bool checking)
{
    // Publishes only on an actual change, so repeated calls with the same value cost no rebuild.
    if (m_isCheckingVpn == checking)
        return;
    m_isCheckingVpn = checking;
    rebuild();
}

// The flag is what gone(), stillShownAfter() and the monitoring tick read after their awaits.
void PrivateServerSequences::dispose()
{
    m_disposed = true;
    m_monitoringTimer.stop();
}

void PrivateServerSequences::type(const QString &text)
{
    // Replaces the shown text and records it in the history; each of these three helpers does
    // nothing when the typewriter is null or disposed.
    if (m_typewriter && !m_typewriter->isDisposed())
        m_typewriter->enqueue(text, {.replace = true, .addToHistory = true});
}

void PrivateServerSequences::append(const QString &text)
{
    // Adds the text below the current one, 24 units apart, also kept in the history.
    if (m_typewriter && !m_typewriter->isDisposed())
        m_typewriter->enqueue(text, {.spacingBefore = 24, .addToHistory = true});
}

void PrivateServerSequences::queue(const QString &text)
{
    // Queues with default options, so it is typed after what is already queued.
    if (m_typewriter && !m_typewriter->isDisposed())
        m_typewriter->enqueue(text);
}

void PrivateServerSequences::play(ZelvoAnimationController *controller, int animation)
{
    // Takes an int so callers pass int(AvatarAnimation::x); a null or disposed controller is
    // skipped.
    if (controller && !controller->isDisposed())
        controller->play(static_cast<AvatarAnimation>(animation));
}

void PrivateServerSequences::disableIdle()
{
    // The callback is optional in Host; without it idle detection stays as it is.
    if (m_host.disableIdleDetection)
        m_host.disableIdleDetection();
}

void PrivateServerSequences::startPeriodicCheck()
{
    // Never for a screen that has gone: its check would outlive it.
    if (shown() && !m_disposed && m_host.startPeriodicVpnCheck)
        m_host.startPeriodicVpnCheck();
}

void PrivateServerSequences::clearSceneFlags()
{
    // Leaves m_showTransition and m_showMonitoringMessages alone; callers set those themselves.
    m_showDrone = false;
    m_showUnboxing = false;
    m_showConnectedState = false;
    m_showDisconnectedState = false;
}

QCoro::Task<bool> PrivateServerSequences::stillShownAfter(qint64 ms)
{
    // The object can be deleted during the sleep, so the result is read through the QPointer.
    QPointer<PrivateServerSequences> self(this);
    co_await zelvo::sleep(ms);
    // True only for an object that is alive, not disposed and still shown after the wait.
    co_return self && !self->m_disposed && self->shown();
}

QCoro::Task<bool> PrivateServerSequences::creationGoesOnAfter(qint64 ms)
{
    // self is dereferenced below only after stillShownAfter returned true, which requires it to be
    // non-null.
    QPointer<PrivateServerSequences> self(this);
    const bool shown = co_await stillShownAfter(ms);
    if (!shown)
        co_return false;
    // The monitoring found the server serving this device: its card's pose and words stay.
    co_return self->m_showTransition;
}

// Protect me and the start.

QCoro::Task<> PrivateServerSequences::protectMe()
{
    // Before the first check has ended an existing server may not be known yet.
    if (!canStartServer())
        co_return;
    // Counts the tap as activity before the choice screen opens.
    if (m_host.reportUserActivity)
        m_host.reportUserActivity();
    // A user who skipped the choice before gets the fast form of the choice screen.
    const bool fastMode = Utils::getProtectionChoiceSkipped();
    QPointer<PrivateServerSequences> self(this);
    // The route's result arrives after the push completes; the screen may have gone by then, hence
    // the QPointer.
    const QVariant result = co_await routeResult(Navigator::instance().push(AvatarProtectionChoiceScreen::makeRoute(fastMode)));
    // A route that returns anything but a ProtectionChoiceResult starts nothing.
    if (!self || !shown() || !result.canConvert<ProtectionChoiceResult>())
        co_return;
    const ProtectionChoiceResult choice = result.value<ProtectionChoiceResult>();
    // A choice without a region starts nothing.
    if (choice.region)
        co_await startConnectionWithChoice(choice);
}

QCoro::Task<> PrivateServerSequences::startConnectionWithChoice(ProtectionChoiceResult result)
{
    // Any type but wifi gets the digital presence message.
    const char *key = result.type == ProtectionType::wifi ? "wifi_protection_message" : "digital_presence_message";
    QString text = translated(key);
    // value(0) gives an empty string when the region lists no cities, so the placeholder is then
    // removed.
    text.replace(QStringLiteral("{location}"), result.region->cities.value(0));
    type(text);
    // Queued after the replacing text, so both are shown in order.
    queue(translated("requesting_private_server"));
    co_await startConnectionWithRegion(result.region);
}

QCoro::Task<> PrivateServerSequences::startConnectionWithRegion(CountryRegionModelPtr region)
{
    QPointer<PrivateServerSequences> self(this);
    // Saved before the request, so a failed start still records the region as recent.
    Utils::saveRecentVpnRegion(region->regionName);
    // m_isBusy stays true while the start request runs.
    m_isBusy = true;
    rebuild();
    const QString regionName = region->regionName;
    const VirtualMachinePtr server = co_await ApiCaller::shared().startZelvoVPNServer(regionName);
    // A gone screen returns here without touching any further state.
    if (gone(self))
        co_return;
    m_isBusy = false;
    // A null server means the start failed: the busy flag is cleared and the chain never begins.
    if (!server) {
        // The words no longer say the server is being asked for.
        type(translated("failed_to_start_the_vpn_server"));
        Elements::showSnackBar(m_host.screen, translated("failed_to_start_the_vpn_server"));
        rebuild();
        co_return;
    }
    rebuild();
    // Not awaited: the minute-and-a-half chain runs on its own.
    showConnectionAnimations(region);
}

QCoro::Task<> PrivateServerSequences::showConnectionAnimations(CountryRegionModelPtr region)
{
    QPointer<PrivateServerSequences> self(this);
    if (!shown())
        co_return;
    append(translated("zelvo_preparing_server"));
    disableIdle();
    // m_showTransition is the flag creationGoesOnAfter checks at every step; clearing it anywhere
    // stops the chain at its next wait.
    m_showTransition = true;
    m_selectedRegion = region;
    m_showDrone = true;
    rebuild();

    // The waits add up to the times in the names: six 7000 ms steps reach 42 s, then 14000 ms
    // reaches 56 s, 1000 ms reaches 57 s, 7000 ms reaches 64 s and three 10000 ms steps reach 94
    // s.
    const bool goesOnAt7s = co_await creationGoesOnAfter(7000);
    if (!goesOnAt7s)
        co_return;
    type(translated("unboxing_server"));
    m_showDrone = false;
    m_showUnboxing = true;
    rebuild();

    const bool goesOnAt14s = co_await creationGoesOnAfter(7000);
    if (!goesOnAt14s)
        co_return;
    type(translated("starting_server_assembly"));
    m_showUnboxing = false;
    rebuild();
    play(m_vmController, int(AvatarAnimation::vmSpark));

    const bool goesOnAt21s = co_await creationGoesOnAfter(7000);
    if (!goesOnAt21s)
        co_return;
    type(translated("optimizing_components"));
    play(m_vmController, int(AvatarAnimation::vmMagnifying));

    const bool goesOnAt28s = co_await creationGoesOnAfter(7000);
    if (!goesOnAt28s)
        co_return;
    type(translated("assembling_private_server"));
    play(m_vmController, int(AvatarAnimation::vmBuildingPc));

    const bool goesOnAt35s = co_await creationGoesOnAfter(7000);
    if (!goesOnAt35s)
        co_return;
    play(m_vmController, int(AvatarAnimation::vmPcAnimation));
    type(translated("checking_the_connection"));

    const bool goesOnAt42s = co_await creationGoesOnAfter(7000);
    if (!goesOnAt42s)
        co_return;
    type(translated("configuring_zelvo_connector"));

    const bool goesOnAt56s = co_await creationGoesOnAfter(14000);
    if (!goesOnAt56s)
        co_return;
    // Monitoring starts at 56 s with its progress texts off, so the chain's own texts are not
    // replaced by them; ticks until 94 s check the IPs but neither type nor count.
    m_showMonitoringMessages = false;
    startConnectionMonitoring();
    // Loaded a second ahead so the pose can play at 57 s.
    if (m_vmController && !m_vmController->isDisposed())
        m_vmController->preloadAsset(AvatarAnimation::vmChecking);

    const bool goesOnAt57s = co_await creationGoesOnAfter(1000);
    if (!goesOnAt57s)
        co_return;
    type(translated("configuring_encryption"));
    play(m_vmController, int(AvatarAnimation::vmChecking));

    const bool goesOnAt64s = co_await creationGoesOnAfter(7000);
    if (!goesOnAt64s)
        co_return;
    type(translated("adding_to_zelvo_network"));

    const bool goesOnAt74s = co_await creationGoesOnAfter(10000);
    if (!goesOnAt74s)
        co_return;
    type(translated("your_privacy_is_our_mission"));
    play(m_vmController, int(AvatarAnimation::vmReady));

    const bool goesOnAt84s = co_await creationGoesOnAfter(10000);
    if (!goesOnAt84s)
        co_return;
    type(translated("checking_connection_status"));
    play(m_vmController, int(AvatarAnimation::vmReady));

    const bool goesOnAt94s = co_await creationGoesOnAfter(10000);
    if (!goesOnAt94s)
        co_return;
    // From here each tick types one progress text and counts it towards the timeout.
    m_showMonitoringMessages = true;
    rebuild();
}

// Connection monitoring.

void PrivateServerSequences::startConnectionMonitoring()
{
    // The screen's periodic check is stopped while monitoring runs; success and timeout restart it
    // through startPeriodicCheck.
    if (m_host.cancelPeriodicVpnCheck)
        m_host.cancelPeriodicVpnCheck();
    // Stopped first so a second start leaves only one timer running.
    m_monitoringTimer.stop();
    m_progressTexts.clear();
    // All texts are translated up front; the tick only indexes into this list.
    for (const QString &key : monitoringProgressKeys())
        m_progressTexts << Utils::getString(key);
    m_shownProgressTexts = 0;
    m_monitoringTimer.startPeriodic(monitoringIntervalMs, [this] {
        // A tick that is still at its slow exit-node steps keeps the next one out, so one run's
        // tunnel restart cannot undo what another run is checking.
        if (m_tickRunning) {
            qCInfo(lcServerSequences) << "Connection check still running; this tick is skipped";
            return;
        }
        // The tick is not awaited; m_tickRunning is the only guard between ticks.
        monitoringTick();
    });
}

QCoro::Task<> PrivateServerSequences::monitoringTick()
{
    QPointer<PrivateServerSequences> self(this);
    // Set before the first await so the timer's next callback sees it.
    m_tickRunning = true;
    try {
        const DevicePtr device = co_await Utils::getVPNDevice();
        if (!self || m_disposed)
            co_return;
        const std::optional<QString> deviceIP = co_await ApiCaller::shared().getDevicePublicIP();
        if (!self || m_disposed)
            co_return;
        // The server's IP is the device's exit node's public IP; a device without an exit node
        // gives none.
        const std::optional<QString> serverIP =
            device && device->exitNode ? device->exitNode->publicIp : std::optional<QString>();

        // Success only when both IPs are known and equal: the device's traffic leaves through the
        // server.
        if (deviceIP && serverIP && *deviceIP == *serverIP) {
            m_monitoringTimer.stop();
            // Timer and flag are cleared before the shown test, so a hidden screen still ends the
            // monitoring.
            m_tickRunning = false;
            if (!shown())
                co_return;
            type(translated("connection_successful"));
            m_vpnDevice = device;
            m_showTransition = false;
            m_showMonitoringMessages = false;
            // Reset to false so the check below sees a change and raises the connected card when
            // the server serves this device.
            m_lastExitNodeInUse = false;
            // Not awaited; the rebuild and the periodic check follow at once.
            checkForVpnDevice();
            rebuild();
            startPeriodicCheck();
            co_return;
        }

        // Timeout: every progress text has been typed without the IPs matching.
        if (m_shownProgressTexts >= int(m_progressTexts.size())) {
            m_monitoringTimer.stop();
            m_tickRunning = false;
            if (!shown())
                co_return;
            m_showTransition = false;
            clearSceneFlags();
            m_isCheckingVpn = false;
            m_lastExitNodeInUse = false;
            m_showMonitoringMessages = false;
            // Awaited, unlike the success branch, because the final text depends on the flags it
            // sets.
            co_await checkForVpnDevice();
            if (gone(self))
                co_return;
            rebuild();
            startPeriodicCheck();
            const bool shown = co_await stillShownAfter(cardTextDelayMs);
            if (!shown)
                co_return;
            // The words follow what the check found: a server that serves this device has its
            // card's text, one that does not is offered for use, and none is to be tried again.
            if (!m_showConnectedState)
                type(translated(m_vpnDevice ? "server_ready_tap_use_server" : "connection_timeout_try_again_later"));
            co_return;
        }

        // The counter moves only when a text is typed, so hidden or muted ticks do not bring the
        // timeout closer.
        if (shown() && m_showMonitoringMessages) {
            type(m_progressTexts.at(m_shownProgressTexts));
            ++m_shownProgressTexts;
        }
        // The slow exit-node step that m_tickRunning keeps from overlapping with another tick.
        co_await Utils::updateToShowUsingExitNode();
    } catch (const std::exception &error) {
        // A failing step is logged and the timer keeps running; the next tick tries again.
        qCWarning(lcServerSequences) << "Connection check failed:" << error.what();
    }
    // Read through the QPointer because the object may have been deleted during the awaits.
    if (self)
        m_tickRunning = false;
}

// Status check and the cards.

QCoro::Task<> PrivateServerSequences::checkForVpnDevice()
{
    QPointer<PrivateServerSequences> self(this);
    const DevicePtr device = co_await reloadVPNDevice();
    // The screen may have gone during the reload, so nothing below runs then.
    if (!self || m_disposed)
        co_return;
    if (!device) {
        // Computed before clearing so a rebuild is published only when something was actually set.
        const bool changedState = m_vpnDevice || m_showConnectedState || m_showDisconnectedState || m_lastExitNodeInUse;
        m_vpnDevice = nullptr;
        m_showConnectedState = false;
        m_showDisconnectedState = false;
        m_lastExitNodeInUse = false;
        if (changedState)
            rebuild();
        co_return;
    }
    // True when no server was known before or the record is a different device.
    const bool found = !m_vpnDevice || m_vpnDevice->deviceID != device->deviceID;
    m_vpnDevice = device;
    // Protected means: the server itself serves this device, not that some exit node does.
    const bool inUse = Utils::isServedBy(*device);
    // No change in use means no card scene, so a repeat check while connected replays nothing.
    if (inUse == m_lastExitNodeInUse) {
        // A server found for the first time replaces "protect_me" by its buttons.
        if (found)
            rebuild();
        co_return;
    }
    m_lastExitNodeInUse = inUse;
    // Exactly one of the two card flags is set, from the fresh record.
    m_showConnectedState = inUse;
    m_showDisconnectedState = !inUse;
    // The card's scenes play on the controller that the transition view shows: while a scene
    // plays there, they wait for its end.
    if (m_showTransition)
        m_cardScenePending = true;
    else
        startCardScene();
    rebuild();
}

void PrivateServerSequences::startCardScene()
{
    // Cleared first; the scenes below are coroutines started without awaiting.
    m_cardScenePending = false;
    if (m_showConnectedState)
        showConnectedStateUI();
    else if (m_showDisconnectedState)
        showDisconnectedStateUI();
}

void PrivateServerSequences::endTransition()
{
    // A card scene postponed during the transition starts here, after the view left the
    // transition.
    m_showTransition = false;
    rebuild();
    if (m_cardScenePending)
        startCardScene();
}

QCoro::Task<> PrivateServerSequences::showConnectedStateUI()
{
    QPointer<PrivateServerSequences> self(this);
    // Idle detection is disabled so the idle poses do not interrupt the card's scene.
    disableIdle();
    play(m_serverController, int(AvatarAnimation::serverConnectedTNT));
    play(m_vmController, int(AvatarAnimation::zelvoMeditate));
    // The text comes cardTextDelayMs after the poses start, and only while still shown.
    const bool shown = co_await stillShownAfter(cardTextDelayMs);
    if (shown)
        type(translated("browse_freely_zelvo_message"));
}

QCoro::Task<> PrivateServerSequences::showDisconnectedStateUI()
{
    QPointer<PrivateServerSequences> self(this);
    // Same order as the connected scene, with the paused poses and words.
    disableIdle();
    play(m_serverController, int(AvatarAnimation::serverDisconnectedTNT));
    play(m_vmController, int(AvatarAnimation::hipHand));
    const bool shown = co_await stillShownAfter(cardTextDelayMs);
    if (shown)
        type(translated("server_paused_exposed_message"));
}

// Pause and use again.

QCoro::Task<> PrivateServerSequences::toggleConnection()
{
    QPointer<PrivateServerSequences> self(this);
    // Another exit node serving this device is not this server's to pause.
    if (serverInUse()) {
        // Not awaited: the pause scene plays while the exit node is stopped.
        showDisconnectingAnimation();
        co_await Utils::hardStopExitNode();
        co_return;
    }
    if (m_vpnDevice) {
        // Copied so the snack bar still names this server after the check below replaces
        // m_vpnDevice.
        const DevicePtr server = m_vpnDevice;
        // Not awaited: the reconnect scene plays while the request runs.
        showReconnectingAnimation();
        bool used = co_await ApiCaller::shared().useExitNode(server->deviceID);
        if (gone(self))
            co_return;
        if (used) {
            co_await Utils::updateToShowUsingExitNode();
            if (gone(self))
                co_return;
            // The connected card only when the server's record, read again, serves this device.
            co_await checkForVpnDevice();
            if (gone(self))
                co_return;
            // Recomputed from the re-read record, so a request that reported success but does not
            // serve this device counts as failed.
            used = serverInUse();
        }
        if (!used) {
            // The nickname becomes an empty string when the record has none.
            Elements::showSnackBar(m_host.screen, translated("failed_to_use") + QLatin1Char(' ')
                                                      + server->nickname.value_or(QString()) + QLatin1Char(' ')
                                                      + translated("as_exit_node") + QStringLiteral(", ")
                                                      + Utils::getStringAfterComma("please_try_again"));
        }
        m_showConnectedState = used;
        m_showDisconnectedState = !used;
        // A use that did not happen changes no state the status check would see: the paused
        // card's own pose and words come back after the scene, not the reconnecting ones.
        if (!used) {
            // Kept false so the next check that finds the server in use still sees a change.
            m_lastExitNodeInUse = false;
            if (m_showTransition)
                m_cardScenePending = true;
            else
                startCardScene();
        }
    }
    // Also reached when no server is known, where only the view is refreshed.
    rebuild();
}

QCoro::Task<> PrivateServerSequences::showReconnectingAnimation()
{
    QPointer<PrivateServerSequences> self(this);
    m_showTransition = true;
    clearSceneFlags();
    rebuild();
    play(m_vmController, int(AvatarAnimation::reconnectingServer));
    type(translated("connecting_to_server"));
    // After reconnectSceneMs the transition ends and any pending card starts, then the record is
    // read again.
    const bool shown = co_await stillShownAfter(reconnectSceneMs);
    if (!shown)
        co_return;
    endTransition();
    co_await checkForVpnDevice();
}

QCoro::Task<> PrivateServerSequences::showDisconnectingAnimation()
{
    QPointer<PrivateServerSequences> self(this);
    m_showTransition = true;
    clearSceneFlags();
    rebuild();
    play(m_vmController, int(AvatarAnimation::disconnectingServer));
    type(translated("pausing_server"));
    // The pause scene lasts pauseSceneMs before the transition ends.
    const bool shown = co_await stillShownAfter(pauseSceneMs);
    if (!shown)
        co_return;
    endTransition();
    co_await checkForVpnDevice();
    // The periodic check comes back after the pause, through startPeriodicCheck, which tests
    // shown() itself.
    if (self)
        startPeriodicCheck();
}

// Destroy.

void PrivateServerSequences::confirmStopVPN()
{
    // Only network admins may destroy the server; everyone else gets a snack bar and no dialog.
    if (!Utils::isNetworkAdmin()) {
        Elements::showSnackBar(m_host.screen, translated("only_owners_can_stop_the_vpn_server"));
        return;
    }
    QPointer<PrivateServerSequences> self(this);
    // The callback is created before the dialog exists, so it reaches the dialog through this
    // shared holder, filled in right after construction.
    auto dialogRef = std::make_shared<QPointer<ConfirmDialog>>();
    auto *dialog = new ConfirmDialog([dialogRef, self] { return closeAndDestroy(*dialogRef, self); },
                                     translated("remove_or_change_vpn_server"),
                                     translated("this_action_will_permanently_destroy_your_current_private_server_erasing_all_"
                                        "data_logs_and_connections_n_nit_s_completely_safe_to_delete_no_traces_will_"
                                        "remain_nyou_ll_need_to_select_a_new_region_to_start_another_session"),
                                     translated("stop"), translated("cancel"));
    *dialogRef = dialog;
    ConfirmDialog::show(m_host.screen, dialog);
}

QCoro::Task<> PrivateServerSequences::stopVPNServerWithAnimation()
{
    QPointer<PrivateServerSequences> self(this);
    m_showTransition = true;
    // This flag keeps a successful removal from ending the transition before the explosion's time
    // has run.
    m_destroyScenePlaying = true;
    m_showDrone = false;
    m_showUnboxing = false;
    rebuild();
    play(m_vmController, int(AvatarAnimation::explosion));
    type(translated("destroying_server"));
    // Removal comes first; the scene then lasts destroySceneMs more, so its total length is
    // removal time plus destroySceneMs.
    co_await performVPNServerRemoval();
    if (gone(self))
        co_return;
    const bool shown = co_await stillShownAfter(destroySceneMs);
    if (!shown)
        co_return;
    m_destroyScenePlaying = false;
    // A device still known here means the removal did not remove it.
    if (m_vpnDevice) {
        // Not removed: the card comes back with its own pose and words, not the welcome.
        m_cardScenePending = m_showConnectedState || m_showDisconnectedState;
        endTransition();
        co_return;
    }
    m_showTransition = false;
    rebuild();
    // With the server gone the screen goes back to its regular typing through the host.
    if (m_host.startRegularTyping)
        m_host.startRegularTyping();
}

void PrivateServerSequences::endRemoval(const char *snackBarKey)
{
    // The shared retry counter is reset whatever the outcome, even for a screen that has gone.
    vpnServerRemovalRetries = 0;
    if (m_disposed || !shown())
        return;
    // A null key ends the removal without a snack bar.
    if (snackBarKey)
        Elements::showSnackBar(m_host.screen, translated(snackBarKey));
    m_isBusy = false;
    rebuild();
}

QCoro::Task<> PrivateServerSequences::performVPNServerRemoval()
{
    QPointer<PrivateServerSequences> self(this);
    // A snapshot of the current network, used for the removal request.
    const ZelvoNetworkModelPtr network = AppState::userCurrentNetwork;
    if (!network || !network->networkSetupResponse) {
        endRemoval("no_network_data_found");
        co_return;
    }
    // A device with an empty ID cannot be removed, so the removal ends with its own message.
    if (!m_vpnDevice || m_vpnDevice->deviceID.isEmpty()) {
        endRemoval("no_vpn_device_found");
        co_return;
    }
    // Copied before the awaits so later changes to m_vpnDevice do not alter the request.
    const QString serverID = m_vpnDevice->deviceID;
    const NetworkSetupResponsePtr setup = network->networkSetupResponse;
    m_isBusy = true;
    rebuild();

    bool removed = false;
    try {
        // The device stops using the server as its exit node before the server is removed.
        co_await Utils::hardStopExitNode(true);
        if (gone(self)) {
            // Each early exit resets the counter so the next destroy starts from zero retries.
            vpnServerRemovalRetries = 0;
            co_return;
        }
        removed = co_await ApiCaller::shared().removeDevice(serverID, setup);
        if (gone(self)) {
            vpnServerRemovalRetries = 0;
            co_return;
        }
        if (removed) {
            m_vpnDevice = nullptr;
            m_showConnectedState = false;
            m_showDisconnectedState = false;
            // While the explosion plays, stopVPNServerWithAnimation ends the transition itself.
            if (!m_destroyScenePlaying)
                m_showTransition = false;
            m_isCheckingVpn = false;
            rebuild();
            // The groups and the WireGuard configuration are refreshed so they no longer include
            // the removed server.
            co_await ApiCaller::shared().listGroups();
            if (gone(self)) {
                vpnServerRemovalRetries = 0;
                co_return;
            }
            co_await Utils::checkToUpdateWGConfig();
            if (gone(self)) {
                vpnServerRemovalRetries = 0;
                co_return;
            }
            endRemoval("Zelvo VPN removed successfully.\nNo Logs, no data stored.\nYou're safe now.");
            // Not awaited; it clears any remaining card state once the list no longer has the
            // server.
            checkForVpnDevice();
            co_return;
        }
    } catch (const std::exception &error) {
        qCWarning(lcServerSequences) << "Server removal failed:" << error.what();
        if (gone(self)) {
            vpnServerRemovalRetries = 0;
            co_return;
        }
        // removed is true here only when a step after the removal request threw.
        if (removed) {
            // Removed, but the steps after it failed: the next attempt finds no server.
            m_vpnDevice = nullptr;
        }
    }
    // The counter is static, so it is shared by every instance. Example: with maxRemovalAttempts
    // of 3, failures move the counter 0 to 1 to 2, and the third failure ends with the failure
    // snack bar.
    if (vpnServerRemovalRetries < maxRemovalAttempts - 1) {
        ++vpnServerRemovalRetries;
        // The retry is started without being awaited, so the caller's await ends with this
        // attempt.
        performVPNServerRemoval();
        co_return;
    }
    endRemoval("failed_to_stop_vpn_server");
}

// The cards' taps and the connected bar's links.

void PrivateServerSequences::serverSceneTapped(double x, double width)
{
    // Example: for a width of 400, a tap at x 150 pauses or reuses the server and a tap at x 250
    // opens the destroy dialog.
    if (x < width / 2)
        toggleConnection();
    else
        confirmStopVPN();
}

void PrivateServerSequences::cardLinkTapped(const QString &target)
{
    // Only links whose target contains this marker open the connected video; other targets are
    // ignored.
    if (target.contains(QStringLiteral("zelvodetails")))
        Navigator::instance().push(ConnectedVideoRoute::make());
}

void PrivateServerSequences::openBrowser()
{
    // Opens a fixed page in the external browser.
    Utils::openURL(QStringLiteral("https://www.google.com/"), zelvo::LaunchMode::externalApplication);
}

void PrivateServerSequences::checkIP()
{
    // The IP check page comes from the settings, not from this file.
    Utils::openURL(zelvo::settings().ipCheckPageUrl, zelvo::LaunchMode::externalApplication);
}

void PrivateServerSequences::openNetflix()
{
    Utils::openURL(QStringLiteral("https://www.netflix.com/"), zelvo::LaunchMode::externalApplication);
}
