// The start progress of the private-server screen: rotating messages over a ring, and the tick
// that watches for the server, routes this device through it and ends when this device's public
// IP is the server's exit IP. Two app-wide values carry it across rebuilds of the screen.
#include "screens/private_server/zelvo_vpn_screen.h"

#include "core/base/settings.h"
#include "core/exit_nodes/exit_nodes.h"
#include "core/network/api_caller.h"
#include "core/security/stored_preferences.h"
#include "core/state/app_state.h"
#include "core/state/private_server_start.h"
#include "core/utils/translations.h"
#include "screens/help_video/promo_video_player.h"
#include "widgets/elements.h"

#include <QPointer>

namespace {

// Gives nothing for a null device or one without an exit node; otherwise the exit node's public
// IP, which may itself be absent.
std::optional<QString> exitIpOf(const DevicePtr &device)
{
    return device && device->exitNode ? device->exitNode->publicIp : std::nullopt;
}

// The device list's record of the device, as the last listing left it.
DevicePtr listed(const QString &deviceID)
{
    // Null entries are skipped; an ID not listed, or no device list at all, gives null.
    if (AppState::userDevices)
        for (const DevicePtr &device : AppState::userDevices->devices)
            if (device && device->deviceID == deviceID)
                return device;
    return {};
}

} // namespace

// Built once on first call; the order is the display order, and each entry goes through
// Utils::getString, including the ones that are whole sentences.
const QStringList &ZelvoVPNScreen::messageKeys()
{
    static const QStringList keys = {
        QStringLiteral("preparing_your_server"),
        QStringLiteral("starting_your_server"),
        QStringLiteral("warming_up_your_server"),
        QStringLiteral("deploying_zelvo_connector"),
        QStringLiteral("configuring_zelvo_connector"),
        QStringLiteral("generating_a_trenvik_key"),
        QStringLiteral("decrypting_the_keys"),
        QStringLiteral("setting_up_nthe_zelvo_vpn"),
        QStringLiteral("adding_to_your_n_zelvo_network"),
        QStringLiteral("applying_last_settings"),
        QStringLiteral("updating_route_tables"),
        QStringLiteral("optimizing_latency"),
        QStringLiteral("securing_your_connection"),
        QStringLiteral("double_checking_everything"),
        QStringLiteral("checking_the_connection"),
        QStringLiteral("making_sure_you_re_secure"),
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
    };
    return keys;
}

bool ZelvoVPNScreen::isIdle()
{
    // A value is at rest only when it was set to exactly idleElapsed, so the exact comparison
    // holds; any kept index or elapsed time means a start is unfinished.
    return AppState::vpnStartMessageIndex == 0 && AppState::vpnStartElapsedSeconds == idleElapsed;
}

void ZelvoVPNScreen::setIdle()
{
    AppState::vpnStartElapsedSeconds = idleElapsed;
    AppState::vpnStartMessageIndex = 0;
    // Also resets the start record, so a later resume sets beganMs afresh.
    PrivateServerStart::reset();
}

void ZelvoVPNScreen::beginStart(const CountryRegionModelPtr &region)
{
    // The stop runs first, so its resets, its m_run bump and its timer stops come before this
    // start's own values and timers are set.
    stopMessageRotation();
    m_starting = true;
    m_serverRegion = region;
    m_elapsed = idleElapsed;
    m_progress = idleElapsed;
    m_messageIndex = 0;
    setIdle();
    PrivateServerStart::beganMs = zelvo::scheduler().monotonicMs();
    // A new run number makes any tick from an earlier run end at its next check.
    ++m_run;
    armDeadline();
    startMessageRotation();
    // A quick-start region is checked for its device after 20 seconds instead of 35.
    m_quickStart = region && region->regionName.startsWith(QStringLiteral("do-"));
    updateState();
}

void ZelvoVPNScreen::startLoadingMessages()
{
    m_starting = true;
    // Resumes from the app-wide values: index 5 with 42.01 seconds elapsed gives a progress of
    // 42.01 / 230, about 0.183.
    m_messageIndex = int(AppState::vpnStartMessageIndex);
    m_elapsed = AppState::vpnStartElapsedSeconds;
    m_progress = m_elapsed / ringSeconds;
    // An existing start time is kept, so the deadline still counts from the original start and not
    // from the resume.
    if (!PrivateServerStart::beganMs)
        PrivateServerStart::beganMs = zelvo::scheduler().monotonicMs();
    ++m_run;
    // The bound holds also when no tick comes (no setup record).
    armDeadline();
    startMessageRotation();
    updateState();
}

void ZelvoVPNScreen::armDeadline()
{
    // Needs beganMs to be set; both callers set it first. A bound already passed gives a negative
    // value, clamped to 0, so the failure fires at once.
    const qint64 left = *PrivateServerStart::beganMs + zelvo::settings().privateServerStartTimeoutMs - zelvo::scheduler().monotonicMs();
    m_deadlineTimer.startSingleShot(std::max<qint64>(left, 0), [this] { endFailedStart(); });
}

void ZelvoVPNScreen::startMessageRotation()
{
    const NetworkSetupResponsePtr setup = AppState::userCurrentNetwork ? AppState::userCurrentNetwork->networkSetupResponse : nullptr;
    if (!setup)
        return;
    // A single tick is armed; tick re-arms the next one itself, so with no setup record the
    // rotation never begins.
    m_tickTimer.startSingleShot(tickMs, [this] { tick(); });
}

QCoro::Task<> ZelvoVPNScreen::stopMessageRotation()
{
    QPointer<ZelvoVPNScreen> self(this);
    m_starting = false;
    m_messageIndex = 0;
    m_messageOpacity = 1.0;
    m_elapsed = idleElapsed;
    setIdle();
    // Bumping the run ends any tick awaiting a request, and the timer stops cancel pending ones.
    ++m_run;
    m_tickTimer.stop();
    m_swapTimer.stop();
    m_deadlineTimer.stop();
    // The server is looked up again, so the view can show the server that may have started.
    co_await checkForVpnDevice();
    if (self)
        updateState();
}

QCoro::Task<> ZelvoVPNScreen::endFailedStart()
{
    Elements::showSnackBar(ScreenContext(this), Utils::getString(QStringLiteral("failed_to_start_the_vpn_server")));
    co_await stopMessageRotation();
}

QCoro::Task<> ZelvoVPNScreen::cancelStart()
{
    // A cancel is ignored when no start runs or one is already in progress.
    if (!m_starting || m_cancelling)
        co_return;
    QPointer<ZelvoVPNScreen> self(this);
    const QString serverID = m_server ? m_server->deviceID : PrivateServerStart::serverID.value_or(QString());
    const NetworkSetupResponsePtr setup = AppState::userCurrentNetwork ? AppState::userCurrentNetwork->networkSetupResponse : nullptr;
    // Without a server to remove (a start resumed in a new process) the progress just ends.
    if (!serverID.isEmpty() && setup) {
        m_cancelling = true;
        updateState();
        // If this device routes through that server, the routing is stopped before the removal.
        if (m_server && Utils::isServedBy(*m_server))
            co_await Utils::hardStopExitNode(true);
        bool removed = false;
        if (self)
            removed = co_await removeServer(serverID, setup);
        if (!self)
            co_return;
        m_cancelling = false;
        // A failed removal leaves the start running and reports it; only a removal or no server to
        // remove ends the progress.
        if (!removed) {
            Elements::showSnackBar(ScreenContext(this), Utils::getString("failed_to_stop_vpn_server"));
            updateState();
            co_return;
        }
    }
    co_await stopMessageRotation();
}

QCoro::Task<> ZelvoVPNScreen::tick()
{
    QPointer<ZelvoVPNScreen> self(this);
    // The run at entry; any start, resume or stop during an await changes m_run, and over() then
    // ends this tick.
    const int run = m_run;
    // A cancel, the bound or a new start while this tick waited ends it.
    const auto over = [&self, run] { return !self || self->m_run != run; };
    // The message fades out now, and the swap one second later moves to the next one and fades it
    // back in.
    m_messageOpacity = 0.0;
    updateState();
    m_elapsed += tickMs / 1000.0;
    AppState::vpnStartElapsedSeconds = m_elapsed;
    m_swapTimer.startSingleShot(swapMs, [this] { swap(); });
    try {
        const std::optional<QString> publicIP = co_await ApiCaller::shared().getDevicePublicIP();
        if (over())
            co_return;
        const std::optional<QString> knownExitIp = exitIpOf(m_server);
        // The device already goes out through the known server's exit IP, so the start is
        // complete.
        if (publicIP && knownExitIp && *publicIP == *knownExitIp) {
            co_await stopMessageRotation();
            co_return;
        }
        // The next tick is armed before the slower checks, so ticks keep coming every seven
        // seconds.
        startMessageRotation();
        // Each tick adds 7 seconds from 0.01: a quick start passes 20 at 21.01, on the third tick,
        // and a standard start passes 35 at 35.01, on the fifth.
        if (m_elapsed <= (m_quickStart ? quickStartThreshold : standardThreshold))
            co_return;

        const DevicePtr device = co_await Utils::getVPNDevice();
        if (over())
            co_return;
        if (!device && m_server) {
            // The server this start had found was removed elsewhere.
            const bool gone = co_await serverIsGone();
            if (over())
                co_return;
            // A confirmed removal ends the start as failed, then the routing indicator is
            // refreshed.
            if (gone) {
                m_server.reset();
                co_await endFailedStart();
                if (self)
                    co_await Utils::updateToShowUsingExitNode();
                co_return;
            }
        }
        const std::optional<QString> exitIp = exitIpOf(device);
        // A VPN device with an exit IP becomes the server, and the routing indicator and the
        // one-time video follow.
        if (exitIp) {
            m_server = device;
            co_await Utils::updateToShowUsingExitNode();
            if (over())
                co_return;
            if (!Utils::connectedVideoSeen()) {
                const bool videoPlayed = co_await PromoVideoPlayer::play(PromoVideoType::connected);
                if (videoPlayed)
                    Utils::markConnectedVideoSeen();
                if (over())
                    co_return;
            }
        }
        const std::optional<QString> publicIPAgain = co_await ApiCaller::shared().getDevicePublicIP();
        if (over())
            co_return;
        // The public IP is asked again after the routing update; a match with the exit IP ends the
        // start as done.
        if (publicIPAgain && exitIp && *publicIPAgain == *exitIp) {
            co_await stopMessageRotation();
            co_return;
        }
        // Asked again while the backend's fresh record of the server does not serve this device
        // (a count of local peers says nothing in a network of three devices or more).
        const DevicePtr fresh = exitIp ? listed(device->deviceID) : nullptr;
        // The device is asked to route through the server only while the start runs and the listed
        // record, or else the device just fetched, does not already serve it.
        if (exitIp && m_starting && !Utils::isServedBy(fresh ? *fresh : *device)) {
            const QString serverID = device->deviceID;
            co_await ApiCaller::shared().useExitNode(serverID);
        }
    } catch (const std::exception &) {
        // A failed request only refreshes the view; a tick already re-armed above still comes.
        if (self)
            updateState();
    }
}

void ZelvoVPNScreen::swap()
{
    // With 34 messages the last index is 33; a swap there wraps to the first message and restarts
    // elapsed time, progress and the app-wide values.
    if (m_messageIndex >= messageKeys().size() - 1) {
        m_messageIndex = 0;
        m_elapsed = idleElapsed;
        AppState::vpnStartElapsedSeconds = idleElapsed;
        AppState::vpnStartMessageIndex = 0;
        m_progress = idleElapsed / ringSeconds;
        m_messageOpacity = 1.0;
        updateState();
        return;
    }
    // An unmounted screen does not advance, so the app-wide index stays at the last message shown.
    if (!mounted())
        return;
    // Progress follows elapsed time over the 230-second ring: 35.01 seconds gives about 0.152.
    m_progress = m_elapsed / ringSeconds;
    ++m_messageIndex;
    AppState::vpnStartMessageIndex = m_messageIndex;
    m_messageOpacity = 1.0;
    updateState();
}
