#pragma once
// The assistant's private VPN server from the home screen: the protection choice and the start,
// the creation scenes with their typed messages while the server is watched for, the status
// check between the connected and the paused card, pause, use again and destroy. The home
// screen holds one of these next to its own state and gives it its controllers and hooks; its
// views bind to the flags here.

#include "core/base/scheduler.h"
#include "models/country_region_model.h"
#include "models/device.h"
#include "screens/assistant/widgets/zelvo_animation_controller.h"
#include "screens/assistant/widgets/zelvo_markdown_typewriter_controller.h"
#include "shell/screen_state.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

struct ProtectionChoiceResult;

class PrivateServerSequences : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the assistant home screen")
    Q_PROPERTY(bool hasVpnDevice READ hasVpnDevice NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(bool showTransition READ showTransition NOTIFY changed)
    Q_PROPERTY(bool showDrone READ showDrone NOTIFY changed)
    Q_PROPERTY(bool showUnboxing READ showUnboxing NOTIFY changed)
    Q_PROPERTY(bool showConnectedState READ showConnectedState NOTIFY changed)
    Q_PROPERTY(bool showDisconnectedState READ showDisconnectedState NOTIFY changed)
    Q_PROPERTY(bool isCheckingVpn READ isCheckingVpn NOTIFY changed)
    Q_PROPERTY(bool showMonitoringMessages READ showMonitoringMessages NOTIFY changed)
    // The region of the server being built, for the scenes' flag.
    Q_PROPERTY(QString selectedRegionIsoCode READ selectedRegionIsoCode NOTIFY changed)
    // "protect_me" is offered: no server known, nothing running and the first check is over.
    Q_PROPERTY(bool canStartServer READ canStartServer NOTIFY changed)
    // The server serves this device: "pause_server" pauses it, else "use_server" uses it.
    Q_PROPERTY(bool serverInUse READ serverInUse NOTIFY changed)
    Q_PROPERTY(ZelvoMarkdownTypewriterController *typewriter READ typewriter CONSTANT)
    Q_PROPERTY(ZelvoAnimationController *serverController READ serverController CONSTANT)
    Q_PROPERTY(ZelvoAnimationController *vmController READ vmController CONSTANT)

public:
    // Timings of the sequences, in ms.
    static constexpr qint64 monitoringIntervalMs = 7000;
    static constexpr qint64 cardTextDelayMs = 2000;
    static constexpr qint64 reconnectSceneMs = 10000;
    static constexpr qint64 pauseSceneMs = 14000;
    static constexpr qint64 destroySceneMs = 4000;
    static constexpr int maxRemovalAttempts = 5;

    // The 37 progress texts of the connection monitoring, in order.
    static const QStringList &monitoringProgressKeys();

    // What the home screen gives: itself (shown while mounted; snack bars and dialogs go on
    // it), its three controllers and the steps of its own that the sequences start.
    struct Host {
        ScreenContext screen;
        ZelvoMarkdownTypewriterController *typewriter = nullptr;
        ZelvoAnimationController *serverController = nullptr;
        ZelvoAnimationController *vmController = nullptr;
        std::function<void()> startPeriodicVpnCheck;
        std::function<void()> cancelPeriodicVpnCheck;
        std::function<void()> startRegularTyping;
        std::function<void()> disableIdleDetection;
        std::function<void()> reportUserActivity;
    };

    explicit PrivateServerSequences(Host host, QObject *parent = nullptr);
    ~PrivateServerSequences() override;

    // Further attempts of the running removal, process-wide; 0 again when a removal ends.
    static int vpnServerRemovalRetries;

    DevicePtr vpnDevice() const { return m_vpnDevice; }
    bool hasVpnDevice() const { return m_vpnDevice != nullptr; }
    bool isBusy() const { return m_isBusy; }
    bool showTransition() const { return m_showTransition; }
    bool showDrone() const { return m_showDrone; }
    bool showUnboxing() const { return m_showUnboxing; }
    bool showConnectedState() const { return m_showConnectedState; }
    bool showDisconnectedState() const { return m_showDisconnectedState; }
    bool isCheckingVpn() const { return m_isCheckingVpn; }
    bool showMonitoringMessages() const { return m_showMonitoringMessages; }
    bool lastExitNodeInUse() const { return m_lastExitNodeInUse; }
    CountryRegionModelPtr selectedRegion() const { return m_selectedRegion; }
    QString selectedRegionIsoCode() const { return m_selectedRegion ? m_selectedRegion->isoCode : QString(); }
    bool canStartServer() const { return !m_vpnDevice && !m_isBusy && !m_isCheckingVpn && !m_showTransition; }
    bool serverInUse() const;
    bool isMonitoring() const { return m_monitoringTimer.isActive(); }
    ZelvoMarkdownTypewriterController *typewriter() const { return m_host.typewriter; }
    ZelvoAnimationController *serverController() const { return m_host.serverController; }
    ZelvoAnimationController *vmController() const { return m_host.vmController; }

    // The home screen's checking view (its first status check).
    void setIsCheckingVpn(bool checking);

    // The buttons and the cards.
    Q_INVOKABLE void onProtectMe() { protectMe(); }
    Q_INVOKABLE void checkToConnectDisconnect() { toggleConnection(); }
    Q_INVOKABLE void confirmStopVPN();
    // A tap on a card's server scene at x of a card `width` wide.
    Q_INVOKABLE void serverSceneTapped(double x, double width);
    // A link of a card's text.
    Q_INVOKABLE void cardLinkTapped(const QString &target);
    Q_INVOKABLE void openBrowser();
    Q_INVOKABLE void checkIP();
    Q_INVOKABLE void openNetflix();

    QCoro::Task<> protectMe();
    QCoro::Task<> startConnectionWithChoice(ProtectionChoiceResult result);
    QCoro::Task<> startConnectionWithRegion(CountryRegionModelPtr region);
    QCoro::Task<> showConnectionAnimations(CountryRegionModelPtr region);
    void startConnectionMonitoring();
    QCoro::Task<> checkForVpnDevice();
    QCoro::Task<> toggleConnection();
    QCoro::Task<> stopVPNServerWithAnimation();
    QCoro::Task<> performVPNServerRemoval();

    // Stops the monitoring; the home screen's dispose.
    void dispose();

signals:
    void changed();

private:
    bool shown() const { return isMounted(m_host.screen); }
    void rebuild() { emit changed(); }
    void type(const QString &key);
    void append(const QString &key);
    void queue(const QString &text);
    void play(ZelvoAnimationController *controller, int animation);
    void disableIdle();
    void startPeriodicCheck();
    void endRemoval(const char *snackBarKey);
    QCoro::Task<> monitoringTick();
    QCoro::Task<> showConnectedStateUI();
    QCoro::Task<> showDisconnectedStateUI();
    QCoro::Task<> showReconnectingAnimation();
    QCoro::Task<> showDisconnectingAnimation();
    void clearSceneFlags();
    void startCardScene();
    // The transition view goes; a card's scenes that waited for it start.
    void endTransition();
    // Waits, then tells whether these sequences and their screen are still there; nothing of
    // this object may be touched after a false.
    QCoro::Task<bool> stillShownAfter(qint64 ms);
    // The same, and the creation's scenes still show.
    QCoro::Task<bool> creationGoesOnAfter(qint64 ms);
    // After a wait: the sequences or their screen went, and nothing of them may be touched.
    static bool gone(const QPointer<PrivateServerSequences> &self);
    // The current network's server, its record read again from the backend when the cached
    // list has one: that record may no longer say what serves this device.
    static QCoro::Task<DevicePtr> reloadVPNDevice();

    Host m_host;
    QPointer<ZelvoMarkdownTypewriterController> m_typewriter;
    QPointer<ZelvoAnimationController> m_serverController;
    QPointer<ZelvoAnimationController> m_vmController;

    DevicePtr m_vpnDevice;
    bool m_isBusy = false;
    bool m_showTransition = false;
    CountryRegionModelPtr m_selectedRegion;
    bool m_showDrone = false;
    bool m_showUnboxing = false;
    bool m_showConnectedState = false;
    bool m_showDisconnectedState = false;
    bool m_isCheckingVpn = true;
    bool m_showMonitoringMessages = false;
    bool m_lastExitNodeInUse = false;

    zelvo::Timer m_monitoringTimer;
    QStringList m_progressTexts;
    int m_shownProgressTexts = 0;
    bool m_tickRunning = false;
    // The destruction's scene plays its length whatever the removal answers meanwhile.
    bool m_destroyScenePlaying = false;
    bool m_cardScenePending = false;
    bool m_disposed = false;
};
