#pragma once
// The only part of the application that starts, stops and checks tunnels. It asks the runner's
// plugin over the tunnel channel and, when that does not succeed, runs the WireGuard tool in
// "bin" beside the running program itself (no firewall rules, no elevation). Every step goes to
// the VPN debug log.

#include "models/enums.h"
#include "models/wg_config_model.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace engine {
class BinaryMessenger;
}

struct VpnManagerOptions {
    // The WireGuard tool of the fallback; VpnManager::defaultWireGuardToolPath() when empty.
    QString wireGuardToolPath;
    // The connection check when the plugin gives no answer; the gateway ping when empty.
    std::function<QCoro::Task<bool>()> gatewayPing;
    // Each run of the tool; settings().wireGuardToolTimeoutMs when 0.
    int toolTimeoutMs = 0;
};

class VpnManager : public QObject {
    Q_OBJECT
public:
    using Options = VpnManagerOptions;

    // The process's manager, made on first use.
    static VpnManager &instance();
    // Start-up: the tunnel channel on the engine's messenger, the manager, and the hooks through
    // which the stores stop tunnels.
    static void setUp(engine::BinaryMessenger &messenger);

    explicit VpnManager(Options options = {}, QObject *parent = nullptr);

    VpnManagerState state() const { return m_state; }

    // Refused with false while another start runs. The tunnel is named after the given network,
    // else after the network current at the call: never after one that became current meanwhile.
    QCoro::Task<bool> startTunnel(WgConfigModelPtr config, std::optional<QString> networkID = std::nullopt);
    // The given network's tunnel, else the one of the network current at the call.
    QCoro::Task<bool> stopTunnel(std::optional<QString> networkID = std::nullopt);
    // Every stored network's tunnel; always true.
    QCoro::Task<bool> stopAllTunnels();
    // Before the process ends: no start is taken any more, a start under way is waited for, then
    // every tunnel stops, the stored networks' and every one this process started. Always true.
    QCoro::Task<bool> shutDown();
    // For a process that goes on after a shut-down (tests): starts are taken again.
    void allowStartsAgain() { m_shuttingDown = false; }
    // The plugin's answer, else whether the current network's gateway answers a ping.
    QCoro::Task<bool> isConnected();

    // "<folder of the running program>/bin/wireguard.exe": the stand-in on this machine keeps
    // the Windows file name.
    static QString defaultWireGuardToolPath();
    QString wireGuardToolPath() const { return m_toolPath; }
    // "<application-data folder>/wg".
    static QString configFolderPath();

signals:
    // Every change of the state; setting the state it already has publishes nothing.
    void stateChanged(VpnManagerState state);
    // A start ended, whatever it gave.
    void startEnded();

private:
    struct ToolRun {
        bool ran = false;
        int exitCode = -1;
        QString output;
        QString error;
    };

    void setState(VpnManagerState state);
    QCoro::Task<bool> runStart(WgConfigModelPtr config, std::optional<QString> networkID);
    QCoro::Task<> stopTunnels(QStringList ids);
    QCoro::Task<bool> nativeStart(WgConfigModelPtr config, std::optional<QString> networkID);
    QCoro::Task<bool> fallbackStart(WgConfigModelPtr config, std::optional<QString> networkID);
    QCoro::Task<bool> nativeStop(std::optional<QString> networkID);
    QCoro::Task<bool> fallbackStop(std::optional<QString> networkID);
    QCoro::Task<ToolRun> runTool(QStringList arguments);
    // Whether the tool ran and exited with 0; a failed exit goes into the log with the tool's
    // output, a tool that did not run throws.
    static bool succeeded(const ToolRun &run, const QString &failure);

    QString m_toolPath;
    std::function<QCoro::Task<bool>()> m_gatewayPing;
    int m_toolTimeoutMs = 0;
    VpnManagerState m_state = VpnManagerState::idle;
    bool m_shuttingDown = false;
    int m_startsUnderWay = 0;
    // Every network whose tunnel this process asked to start: a network left meanwhile is no
    // longer in the map, but its tunnel may still run.
    QStringList m_startedIDs;
};

namespace Utils {

// Under the given network's id, else the current network's at the call.
QCoro::Task<bool> startTunnelWithConfig(WgConfigModelPtr config, std::optional<QString> networkID = std::nullopt);
// The current network's tunnel when no id is given.
QCoro::Task<bool> stopTunnel(std::optional<QString> networkID = std::nullopt);
// Always true.
QCoro::Task<bool> stopAllTunnels();
// VpnManager::shutDown of the process's manager.
QCoro::Task<bool> shutDownTunnels();
QCoro::Task<bool> isVPNConnected();

} // namespace Utils
