#pragma once
// The home tab: the current network with its hubs and their devices, the action tiles and every
// device and hub action. While the home tab is current and the application in the foreground it
// refreshes every 7 s, and each refresh makes sure the current network's tunnel is up.
//
// Refreshes are held by two separate things: the application's lifecycle (paused) and the
// page's own actions (the exit-node screen open, a hard stop under way). Coming back to the
// foreground lifts only the first.

#include "core/base/scheduler.h"
#include "models/device.h"
#include "models/group_model.h"
#include "models/wg_config_model.h"
#include "screens/network_page/page_list_model.h"
#include "shell/screen_state.h"

#include <QList>
#include <QSet>
#include <QPointer>
#include <QString>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class PageMenu;
class PageFormSheet;

class ZelvomeshPage : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(bool usingExitNode READ usingExitNode NOTIFY changed)
    Q_PROPERTY(bool hasHubs READ hasHubs NOTIFY changed)
    Q_PROPERTY(bool tilesEnabled READ tilesEnabled NOTIFY changed)
    Q_PROPERTY(bool showAddDeviceTile READ showAddDeviceTile NOTIFY changed)
    Q_PROPERTY(bool showNewHubTile READ showNewHubTile NOTIFY changed)
    Q_PROPERTY(bool showExitNodeTile READ showExitNodeTile NOTIFY changed)
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    Q_PROPERTY(PageListModel *list READ list CONSTANT)

public:
    static constexpr qint64 refreshPeriodMs = 7000;
    static constexpr qint64 connectionRecheckMs = 3000;
    static constexpr int connectionRechecks = 3;
    static constexpr qint64 tunnelStartWaitMs = 7000;
    static constexpr int firstConnectDepth = 3;
    static constexpr qint64 pendingLinkDelayMs = 500;
    static constexpr qint64 confirmActionDelayMs = 500;
    static constexpr qint64 hardStopDelayMs = 500;
    static constexpr int minimumCodeLength = 12;

    ZelvomeshPage();
    ~ZelvomeshPage() override;

    static Route *makeRoute();

    bool busy() const { return m_busy; }
    bool loading() const { return m_loading; }
    // Refreshes may run: in the foreground and held by no action.
    bool active() const { return !m_paused && !m_exitNodeScreenOpen && !m_hardStopping; }
    bool paused() const { return m_paused; }
    bool usingExitNode() const { return m_usingExitNode; }
    bool hasHubs() const { return !m_hubs.isEmpty(); }
    bool tilesEnabled() const { return !m_busy && !m_loading; }
    bool showAddDeviceTile() const;
    bool showNewHubTile() const;
    bool showExitNodeTile() const;
    // "<name> - <role>".
    QString headerText() const;
    PageListModel *list() const { return m_list; }
    const QList<GroupModelPtr> &hubs() const { return m_hubs; }
    // A refresh cycle is armed.
    bool cyclePending() const { return m_cycleTimer != 0; }
    // Backend work of the refresh under way (the listing and its reconciliation, the regions,
    // the server's notifications).
    int backendCallsInFlight() const { return *m_backendCalls; }
    std::optional<QString> nickname() const { return m_nickname; }
    QString addCode() const { return m_addCode; }

    // Application lifecycle (Qt's application state).
    void applicationStateChanged(Qt::ApplicationState state);

    // The refresh; `shouldShowLoading` shows the loading band while the tunnel is checked.
    QCoro::Task<> updateList(bool shouldShowLoading = true);

    // ---- Header and tiles ----
    Q_INVOKABLE void openNetworkSwitcher();
    Q_INVOKABLE void showRolesHelp();
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void tapAddDevice();
    Q_INVOKABLE void tapNewHub();
    Q_INVOKABLE void tapExitNode();
    Q_INVOKABLE void tapTryAgain();

    // ---- Hub bars and device cards ----
    Q_INVOKABLE void openHubMenu(const QString &hubID);
    // The name of a hub bar's menu button: it opens that hub's options.
    Q_INVOKABLE QString hubMenuName(const QString &hubName) const;
    Q_INVOKABLE void openDeviceMenu(const QString &deviceID);

    // ---- Actions (also reached from the menus, sheets and links) ----
    // A link of the app's scheme, or a typed code made into one.
    void processCode(const QString &link, bool isUser);
    QCoro::Task<> addUserOrDevice(QString code, bool isDevice, QString nickname);
    QCoro::Task<> createHub(QString name);
    void renameDevice(const DevicePtr &device, const QString &name);
    void copyAddress(const DevicePtr &device);
    QCoro::Task<> removeDevice(DevicePtr device);
    QCoro::Task<> broadcastExitNode(DevicePtr device);
    QCoro::Task<> stopBroadcastExitNode(DevicePtr device);
    QCoro::Task<> exitNodeOfDevice(DevicePtr device);
    // This device's exit node (the tile), or the given device's.
    QCoro::Task<> exitNodeOfThisDevice(DevicePtr device = {});
    QCoro::Task<> hardStopExitNode();
    void moveBetweenHubs(const DevicePtr &device);
    QCoro::Task<> editDevice(DevicePtr device, OrderedMap<bool> hubMap, bool networkAdmin, OrderedMap<bool> hubAdminMap);
    void deleteHub(const GroupModelPtr &hub);
    QCoro::Task<> removeHub(GroupModelPtr hub);

    // The device menu's entries for the device, as label keys in order.
    QStringList deviceMenuEntries(const Device &device) const;
    // The add-code mask "@@@@-@@@@-@@@@" applied to typed text.
    static QString maskCode(const QString &typed);

    DevicePtr deviceByID(const QString &deviceID) const;
    GroupModelPtr hubByID(const QString &hubID) const;

signals:
    void changed();

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    void rebuild();
    void setBusy(bool busy);
    void setLoading(bool loading);
    void copyHubs();
    void startCycle();
    void cycleTick();
    QCoro::Task<> fetchRegionsIfMissing();
    QCoro::Task<bool> tryToConnectToVPN(WgConfigModelPtr config, int depth);
    QCoro::Task<> leaveForStartScreen();
    QCoro::Task<> loadServerNotifications();
    void takePendingLink();
    void handleLink(const QString &link);
    void joinAnotherNetwork();
    // Confirms with the shared dialog, then runs `step` 500 ms after it closed.
    void confirmThen(const QString &titleKey, const QString &message, const QString &confirmKey,
                     std::function<void()> step);
    void showMessage(const QString &text);
    void openExitNodeScreen(const DevicePtr &device);
    QCoro::Task<> exitNodeCall(DevicePtr device, bool start);
    QCoro::Task<> tryAgain();
    // Held while the action's backend call runs; null when it runs already (a second tap does
    // nothing).
    std::shared_ptr<void> runOnce(const char *action);

    PageListModel *m_list;
    bool m_busy = false;
    bool m_loading = false;
    bool m_paused = false;
    bool m_exitNodeScreenOpen = false;
    bool m_hardStopping = false;
    bool m_usingExitNode = false;
    bool m_leaving = false; // for the start screen, once
    QPointer<Route> m_joining; // the pairing screen of a join this page started
    QSet<QByteArray> m_actionsRunning;
    quint64 m_hubsGeneration = 0; // the network generation m_hubs belong to
    quint64 m_refreshes = 0;
    quint64 m_loadingRefresh = 0; // the refresh whose loading band shows
    QList<GroupModelPtr> m_hubs;
    std::optional<QString> m_nickname;
    QString m_addCode;
    zelvo::TimerId m_cycleTimer = 0;
    // Shared with the steps that count, which may outlive the page.
    std::shared_ptr<int> m_backendCalls = std::make_shared<int>(0);
    QMetaObject::Connection m_lifecycle;
};
