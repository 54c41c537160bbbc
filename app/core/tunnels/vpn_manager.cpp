/*
 * Starts, stops and checks tunnels for one process-wide manager. Each start or stop first asks the
 * runner's plugin through WindowsVpnPlugin. Only when that gives no success does it fall back to
 * the WireGuard tool, run as a child process on an owner-only configuration file. startTunnel
 * counts the starts under way and records every network id it was given, so shutDown can wait for
 * those starts and also stop tunnels whose network has left the stored map. The state runs
 * creatingTunnel to connected or idle on a start, and disconnecting to idle on a stop. After each
 * await, the coroutines check a QPointer and touch no member once the manager is gone.
 */
#include "core/tunnels/vpn_manager.h"

#include "core/state/app_state.h"
#include "core/security/identity_hooks.h"
#include "core/reachability/reachability.h"
#include "core/base/real_wait.h"
#include "core/base/settings.h"
#include "core/tunnels/wg_config_text.h"
#include "core/tunnels/windows_vpn_plugin.h"
#include "core/utils/folders.h"
#include "core/base/owner_only_file.h"
#include "core/tunnels/vpn_debug_log.h"
#include "tunnel_id.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

using zelvo::VpnDebugLog;

namespace {

// Prefix of every fallback log line, which sets the tool's steps apart from the plugin's in the
// same log.
const QString kFallback = QStringLiteral("WireGuard fallback: ");

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The fallback puts the network id in a file name and on the tool's command line: it needs one,
// and one the runner's rule accepts. Logs why it cannot go on.
bool usableID(const std::optional<QString> &id, const QString &whenMissing)
{
    // whenMissing lets start and stop log their own reason for a missing id.
    if (!id) {
        VpnDebugLog::log(kFallback + whenMissing);
        return false;
    }
    if (!zelvomesh::isAcceptedTunnelId(id->toUtf8().toStdString())) {
        VpnDebugLog::log(kFallback + QStringLiteral("Network ID not accepted"));
        return false;
    }
    return true;
}

// Checked before any run, so a missing tool ends in a logged false instead of a failed process
// start, which succeeded() would turn into an exception.
bool toolFound(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    VpnDebugLog::log(kFallback + QStringLiteral("wireguard.exe not found at ") + path);
    return false;
}

// Both the service name and the file name: network "abc" gives "zelvo_abc". Start and stop must
// build the same name so the uninstall finds the service the install created.
QString tunnelName(const QString &id) { return QStringLiteral("zelvo_") + id; }

// An absent value is sent as a default-constructed EncodableValue, not as an empty string.
engine::EncodableValue text(const std::optional<QString> &value)
{
    if (!value)
        return {};
    return value->toStdString();
}

// A value inside the int32 range, such as the port 51820, goes as int32_t; only values outside
// that range go as int64_t.
engine::EncodableValue integer(qint64 value)
{
    if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
        return std::int32_t(value);
    return std::int64_t(value);
}

// The "startTunnel" arguments; throws when the configuration cannot go to the runner.
engine::EncodableMap startArguments(const WgConfigModelPtr &config, const std::optional<QString> &networkID)
{
    // refusal returns a reason for a missing interface or a null peer, so the dereferences below
    // only happen on a configuration that has both.
    if (!config)
        throw std::runtime_error("no configuration");
    if (const auto refused = zelvo::wgtext::refusal(*config))
        throw std::runtime_error(refused->toStdString());
    const auto &iface = *config->interface;
    engine::EncodableMap interfaceMap{{"privateKey", text(iface.privateKey)},
                                      {"address", text(iface.address)},
                                      {"dns", text(iface.dns)},
                                      {"listenPort", integer(iface.listenPort)}};
    engine::EncodableList peers;
    // Every peer goes into the structured list, while the "config" text leaves out peers that
    // peerFault rejects.
    for (const auto &peer : config->peers) {
        peers.push_back(engine::EncodableMap{{"publicKey", text(peer->publicKey)},
                                             {"endpoint", text(peer->endpoint)},
                                             {"allowedIPs", text(peer->allowedIPs)},
                                             {"preSharedKey", text(peer->preSharedKey)}});
    }
    // A missing network id is sent as an empty string.
    return engine::EncodableMap{{"networkId", networkID.value_or(QString()).toStdString()},
                                {"config", config->toWgConfig().toStdString()},
                                {"interface", std::move(interfaceMap)},
                                {"peers", std::move(peers)}};
}

// The connection check used when Options supplies none.
QCoro::Task<bool> defaultGatewayPing() { return Utils::pingProxy(); }

} // namespace

VpnManager &VpnManager::instance()
{
    // The pointer is a function static and is never deleted, so the manager lives until the
    // process ends.
    static VpnManager *manager = new VpnManager();
    return *manager;
}

void VpnManager::setUp(engine::BinaryMessenger &messenger)
{
    WindowsVpnPlugin::useMessenger(messenger);
    // Making the manager installs the answers on the channel just set.
    instance();
    // Stores that stop tunnels through zelvo::tunnelHooks() reach this manager through the Utils
    // forwards below.
    auto &hooks = zelvo::tunnelHooks();
    hooks.stopTunnel = &Utils::stopTunnel;
    hooks.stopAllTunnels = &Utils::stopAllTunnels;
}

// An empty tool path, an empty ping or a timeout of 0 or less each takes its default. For example,
// toolTimeoutMs -5 uses settings().wireGuardToolTimeoutMs.
VpnManager::VpnManager(Options options, QObject *parent)
    : QObject(parent),
      m_toolPath(options.wireGuardToolPath.isEmpty() ? defaultWireGuardToolPath() : options.wireGuardToolPath),
      m_gatewayPing(options.gatewayPing ? std::move(options.gatewayPing) : defaultGatewayPing),
      m_toolTimeoutMs(options.toolTimeoutMs > 0 ? options.toolTimeoutMs : zelvo::settings().wireGuardToolTimeoutMs)
{
    // Installs the plugin's call handler on whatever channel is set at this moment; with none set
    // it does nothing.
    WindowsVpnPlugin::initialize();
    VpnDebugLog::log(QStringLiteral("Windows VPN Plugin initialized"));
}

QString VpnManager::defaultWireGuardToolPath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/bin/wireguard.exe"));
}

QString VpnManager::configFolderPath()
{
    return Utils::appDataFolder() + QStringLiteral("/wg");
}

void VpnManager::setState(VpnManagerState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

QCoro::Task<bool> VpnManager::startTunnel(WgConfigModelPtr config, std::optional<QString> networkID)
{
    // The refusal happens before the counter goes up, so a refused start is not one shutDown waits
    // for.
    if (m_shuttingDown || m_state == VpnManagerState::creatingTunnel)
        co_return false;
    if (!networkID)
        networkID = AppState::currentNetworkID();
    // Recorded before the attempt, so even a failed or half-finished start is stopped by shutDown.
    // An id already in the list is not added again.
    if (networkID && !m_startedIDs.contains(*networkID))
        m_startedIDs.append(*networkID);
    QPointer<VpnManager> self(this);
    // Raised before the first await, so a shutDown that begins meanwhile sees it and waits for
    // startEnded.
    ++m_startsUnderWay;
    bool started = false;
    try {
        auto starting = runStart(std::move(config), networkID);
        started = co_await std::move(starting);
    } catch (const std::exception &e) {
        VpnDebugLog::log(QStringLiteral("Start error: ") + QString::fromUtf8(e.what()));
    }
    // If the manager was destroyed during the start, its counter and signal are gone too and are
    // skipped.
    if (self) {
        --m_startsUnderWay;
        emit startEnded();
    }
    co_return started;
}

QCoro::Task<bool> VpnManager::runStart(WgConfigModelPtr config, std::optional<QString> networkID)
{
    QPointer<VpnManager> self(this);
    // Set before the first await, so a second startTunnel arriving meanwhile is refused.
    setState(VpnManagerState::creatingTunnel);
    const bool nativeStarted = co_await nativeStart(config, networkID);
    if (nativeStarted) {
        if (self)
            setState(VpnManagerState::connected);
        co_return true;
    }
    VpnDebugLog::log(QStringLiteral("Native VPN failed, trying fallback executable"));
    // The fallback reads members such as m_toolPath, so it does not run once the manager is gone.
    if (!self)
        co_return false;
    const bool started = co_await fallbackStart(config, networkID);
    if (self)
        setState(started ? VpnManagerState::connected : VpnManagerState::idle);
    co_return started;
}

QCoro::Task<bool> VpnManager::nativeStart(WgConfigModelPtr config, std::optional<QString> networkID)
{
    // A configuration that startArguments refuses ends the native start with false and goes on to
    // the fallback. There, toWgConfig returns empty text for the same refusal, and the fallback
    // stops at "Config is empty".
    VpnDebugLog::log(QStringLiteral("Starting native Windows VPN tunnel"));
    engine::EncodableMap arguments;
    try {
        arguments = startArguments(config, networkID);
    } catch (const std::exception &e) {
        VpnDebugLog::log(QStringLiteral("Native Windows VPN error: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    // Only a boolean true from the plugin counts as started.
    const bool started = co_await WindowsVpnPlugin::startTunnel(std::move(arguments));
    VpnDebugLog::log(QStringLiteral("Native Windows VPN result: ") + boolText(started));
    co_return started;
}

QCoro::Task<bool> VpnManager::fallbackStart(WgConfigModelPtr config, std::optional<QString> networkID)
{
    QPointer<VpnManager> self(this);
    try {
        // toWgConfig gives empty text for a refused configuration, so this one check covers both a
        // null config and a refused one.
        const QString configText = config ? config->toWgConfig() : QString();
        if (configText.isEmpty()) {
            VpnDebugLog::log(kFallback + QStringLiteral("Config is empty"));
            co_return false;
        }
        const QString folder = configFolderPath();
        // A folder that cannot be made throws into the catch below, which logs the text and
        // returns false.
        if (!zelvo::platform::makeOwnerOnlyFolder(QFile::encodeName(QDir(folder).absolutePath()).toStdString()))
            throw std::runtime_error("cannot create the folder " + folder.toStdString());
        const std::optional<QString> id = networkID;
        // The id is checked before it goes into the path: network "abc" writes "<application-data
        // folder>/wg/zelvo_abc.conf".
        if (!usableID(id, QStringLiteral("No network ID available")))
            co_return false;
        const QString path = QDir::toNativeSeparators(folder + QLatin1Char('/') + tunnelName(*id) + QStringLiteral(".conf"));
        // The file holds the private key: this user's alone from its creation, and a link planted
        // at its path is refused, as the runner's own writer does.
        if (!zelvo::platform::writeOwnerOnly(QFile::encodeName(path).toStdString(), configText.toUtf8().toStdString()))
            throw std::runtime_error("cannot write " + path.toStdString() + ": " + std::strerror(errno));
        VpnDebugLog::log(kFallback + QStringLiteral("Config saved to ") + path);

        // The tool is looked for only after the file is written, so the configuration file stays
        // on disk even when the tool is missing.
        if (!toolFound(m_toolPath))
            co_return false;

        // Any service under this name is removed first. Its outcome is only logged, so a nonzero
        // exit or a tool that did not run does not stop the install.
        VpnDebugLog::log(kFallback + QStringLiteral("Removing existing service"));
        const QStringList uninstallArguments{QStringLiteral("/uninstalltunnelservice"), tunnelName(*id)};
        const ToolRun uninstall = co_await runTool(uninstallArguments);
        // The next runTool reads m_toolPath, a member, so nothing goes on once the manager is
        // gone.
        if (!self)
            co_return false;
        if (uninstall.ran)
            VpnDebugLog::log(kFallback + QStringLiteral("Uninstall result: ") + QString::number(uninstall.exitCode));
        else
            VpnDebugLog::log(kFallback + QStringLiteral("Uninstall warning: ") + uninstall.error);

        VpnDebugLog::log(kFallback + QStringLiteral("Installing tunnel service"));
        const QStringList installArguments{QStringLiteral("/installtunnelservice"), path};
        const ToolRun install = co_await runTool(installArguments);
        if (!self)
            co_return false;
        // succeeded throws when the tool did not run; the catch below turns that into a logged
        // false.
        if (!succeeded(install, QStringLiteral("Failed to install tunnel service")))
            co_return false;
        VpnDebugLog::log(kFallback + QStringLiteral("Tunnel service installed successfully"));
        co_return true;
    } catch (const std::exception &e) {
        VpnDebugLog::log(kFallback + QStringLiteral("Exception: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<bool> VpnManager::stopTunnel(std::optional<QString> networkID)
{
    if (!networkID)
        networkID = AppState::currentNetworkID();
    QPointer<VpnManager> self(this);
    // Set before the first await, whether or not an id was found.
    setState(VpnManagerState::disconnecting);
    const bool nativeStopped = co_await nativeStop(networkID);
    if (nativeStopped) {
        if (self)
            setState(VpnManagerState::idle);
        co_return true;
    }
    if (!self)
        co_return false;
    const bool stopped = co_await fallbackStop(networkID);
    // Idle whatever the fallback gave; the returned value carries the outcome.
    if (self)
        setState(VpnManagerState::idle);
    co_return stopped;
}

QCoro::Task<bool> VpnManager::nativeStop(std::optional<QString> networkID)
{
    VpnDebugLog::log(QStringLiteral("Stopping native Windows VPN tunnel"));
    try {
        // With no id at all, the plugin is asked to stop an empty network id.
        const QString id = networkID ? *networkID : AppState::currentNetworkID().value_or(QString());
        const bool stopped = co_await WindowsVpnPlugin::stopTunnel(id);
        VpnDebugLog::log(QStringLiteral("Stop native Windows VPN result: ") + boolText(stopped));
        co_return stopped;
    } catch (const std::exception &e) {
        VpnDebugLog::log(QStringLiteral("Stop native Windows VPN error: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<bool> VpnManager::fallbackStop(std::optional<QString> networkID)
{
    QPointer<VpnManager> self(this);
    try {
        // Unlike the native stop, the fallback needs an id: without one it logs and returns false.
        const std::optional<QString> id = networkID ? networkID : AppState::currentNetworkID();
        if (!usableID(id, QStringLiteral("No network ID available for stop")) || !toolFound(m_toolPath))
            co_return false;
        VpnDebugLog::log(kFallback + QStringLiteral("Stopping tunnel service ") + tunnelName(*id));
        const QStringList arguments{QStringLiteral("/uninstalltunnelservice"), tunnelName(*id)};
        const ToolRun run = co_await runTool(arguments);
        if (!self)
            co_return false;
        if (!succeeded(run, QStringLiteral("Failed to stop tunnel service")))
            co_return false;
        VpnDebugLog::log(kFallback + QStringLiteral("Tunnel service stopped successfully"));
        co_return true;
    } catch (const std::exception &e) {
        VpnDebugLog::log(kFallback + QStringLiteral("Exception during stop: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<bool> VpnManager::stopAllTunnels()
{
    // Kept out of the co_await expression: g++ 12 mishandles temporaries there.
    QStringList ids = AppState::userNetworkMap ? AppState::userNetworkMap->keys() : QStringList();
    auto stopping = stopTunnels(std::move(ids));
    co_await std::move(stopping);
    co_return true;
}

QCoro::Task<bool> VpnManager::shutDown()
{
    // Set before waiting, so no new start can begin while earlier ones finish.
    m_shuttingDown = true;
    QPointer<VpnManager> self(this);
    // A start under way would bring its tunnel up after the stop.
    while (self && m_startsUnderWay > 0)
        co_await qCoro(this, &VpnManager::startEnded);
    // A manager destroyed while waiting has nothing left to stop.
    if (!self)
        co_return true;
    // Union of the stored networks and the started ones. For example, map keys {a, b} and started
    // {b, c} give a, b, c.
    QStringList ids = AppState::userNetworkMap ? AppState::userNetworkMap->keys() : QStringList();
    for (const QString &id : std::as_const(m_startedIDs))
        if (!ids.contains(id))
            ids.append(id);
    auto stopping = stopTunnels(std::move(ids));
    co_await std::move(stopping);
    co_return true;
}

// Asks the plugin to stop each id in turn and stops at the first failure. Only then does the
// fallback stop every id, including those the plugin already stopped. For ids a, b, c with b
// failing, c never reaches the plugin, and the fallback runs for a, b and c. An empty list goes
// straight to idle.
QCoro::Task<> VpnManager::stopTunnels(QStringList ids)
{
    QPointer<VpnManager> self(this);
    bool allStopped = true;
    for (const QString &id : ids) {
        const bool stopped = co_await nativeStop(id);
        if (!self)
            co_return;
        if (!stopped) {
            allStopped = false;
            break;
        }
    }
    if (!allStopped) {
        for (const QString &id : ids) {
            co_await fallbackStop(id);
            if (!self)
                co_return;
        }
    }
    // Idle whether or not every tunnel stopped.
    setState(VpnManagerState::idle);
}

QCoro::Task<bool> VpnManager::isConnected()
{
    QPointer<VpnManager> self(this);
    // nullopt when the plugin's reply holds no boolean; only then is the gateway pinged.
    const std::optional<bool> answer = co_await WindowsVpnPlugin::isConnected();
    if (answer)
        co_return *answer;
    if (!self)
        co_return false;
    // A copy, so the callable stays alive during the await even if the manager is destroyed.
    const auto ping = m_gatewayPing;
    co_return co_await ping();
}

bool VpnManager::succeeded(const ToolRun &run, const QString &failure)
{
    // A tool that never ran, timed out or crashed throws; fallbackStart and fallbackStop catch it
    // and return false.
    if (!run.ran)
        throw std::runtime_error(run.error.toStdString());
    if (run.exitCode == 0)
        return true;
    VpnDebugLog::log(kFallback + failure + QStringLiteral(" - Exit code: ") + QString::number(run.exitCode));
    VpnDebugLog::log(kFallback + QStringLiteral("Error output: ") + run.output);
    return false;
}

QCoro::Task<VpnManager::ToolRun> VpnManager::runTool(QStringList arguments)
{
    // Only locals after the waits: the process belongs to this frame.
    const QString program = m_toolPath;
    // Copied for the same reason as program: only locals are read after the waits.
    const int timeoutMs = m_toolTimeoutMs;
    ToolRun run;
    QProcess process;
    // Merged, so the output that succeeded() logs includes the tool's error stream.
    process.setProcessChannelMode(QProcess::MergedChannels);
    zelvo::RealWait wait;
    // Opened read-only: nothing is written to the tool's input.
    const bool started = co_await qCoro(process).start(program, arguments, QIODevice::ReadOnly);
    if (!started) {
        run.error = QStringLiteral("cannot run ") + program + QStringLiteral(": ") + process.errorString();
        co_return run;
    }
    // On a timeout the tool is killed and ran stays false, so succeeded() throws with the timeout
    // text.
    const bool finished = co_await qCoro(process).waitForFinished(timeoutMs);
    if (!finished) {
        run.error = QStringLiteral("no end within %1 ms").arg(timeoutMs);
        process.kill();
        co_await qCoro(process).waitForFinished(1000); // without holding up the event loop
        co_return run;
    }
    run.output = QString::fromLocal8Bit(process.readAll()).trimmed();
    // A crash leaves ran false, so its output reaches the log through the thrown error.
    if (process.exitStatus() != QProcess::NormalExit) {
        run.error = QStringLiteral("the tool crashed: ") + run.output;
        co_return run;
    }
    run.ran = true;
    // The exit code is taken only after a normal exit.
    run.exitCode = process.exitCode();
    co_return run;
}

namespace Utils {

// The free functions each forward to the process's manager from instance().
QCoro::Task<bool> startTunnelWithConfig(WgConfigModelPtr config, std::optional<QString> networkID)
{
    return VpnManager::instance().startTunnel(std::move(config), std::move(networkID));
}

QCoro::Task<bool> stopTunnel(std::optional<QString> networkID) { return VpnManager::instance().stopTunnel(std::move(networkID)); }

QCoro::Task<bool> stopAllTunnels() { return VpnManager::instance().stopAllTunnels(); }

QCoro::Task<bool> shutDownTunnels() { return VpnManager::instance().shutDown(); }

QCoro::Task<bool> isVPNConnected() { return VpnManager::instance().isConnected(); }

} // namespace Utils
