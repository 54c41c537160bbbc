#pragma once
// The classic VPN tab: the regions a private VPN server can start in, the start with its
// progress (rotating messages over a ring, the watch for the server, the route through it), the
// running server with its exit IP, routing this device through it or not, and its destruction.
// The same screen in selection mode is a plain region picker whose route ends with the tapped
// region (ZelvoVPNScreen::pickRegion).

#include "core/base/scheduler.h"
#include "models/country_region_model.h"
#include "models/device.h"
#include "models/network_setup_response.h"
#include "screens/private_server/region_group_list_model.h"
#include "shell/screen_state.h"

#include <QStringList>
#include <QUrl>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ZelvoVPNScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool selectionMode READ selectionMode CONSTANT)
    Q_PROPERTY(bool showAppBar READ showAppBar CONSTANT)
    Q_PROPERTY(QString appBarTitle READ appBarTitle CONSTANT)
    Q_PROPERTY(RegionGroupListModel *groups READ groups CONSTANT)
    Q_PROPERTY(View view READ view NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(double messageOpacity READ messageOpacity NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString serverTitle READ serverTitle NOTIFY changed)
    Q_PROPERTY(QUrl serverFlag READ serverFlag NOTIFY changed)
    Q_PROPERTY(QString serverExitIp READ serverExitIp NOTIFY changed)
    Q_PROPERTY(bool usingExitNode READ usingExitNode NOTIFY changed)
    Q_PROPERTY(bool cancelling READ cancelling NOTIFY changed)

public:
    enum class View { Progress, Loading, Regions, NoRegions, SomethingWentWrong, Server };
    Q_ENUM(View)

    static constexpr qint64 tickMs = 7000;
    static constexpr qint64 swapMs = 1000;
    static constexpr double ringSeconds = 230.0;
    static constexpr double idleElapsed = 0.01;
    static constexpr double quickStartThreshold = 20.0;
    static constexpr double standardThreshold = 35.0;
    static constexpr qint64 resumeWindowSeconds = 120;

    ZelvoVPNScreen(bool selectionMode, std::optional<QString> selectionTitle, bool showAppBar);
    ~ZelvoVPNScreen() override;

    // The VPN tab's form.
    static Route *makeTabRoute();
    // The picker in a bottom sheet; the route's result is the tapped region (a
    // CountryRegionModelPtr in the QVariant), null when the sheet closed otherwise.
    static Route *makePickerRoute(std::optional<QString> title);
    // Opens the picker sheet and gives the tapped region, or null when it was closed.
    static QCoro::Task<CountryRegionModelPtr> pickRegion(std::optional<QString> title = std::nullopt);

    // The 34 start messages' keys, in order.
    static const QStringList &messageKeys();

    bool selectionMode() const { return m_selectionMode; }
    bool showAppBar() const { return m_showAppBar; }
    QString appBarTitle() const;
    RegionGroupListModel *groups() const { return m_groupModel; }
    View view() const;
    QString message() const { return m_messages.value(m_messageIndex); }
    double messageOpacity() const { return m_messageOpacity; }
    double progress() const { return m_progress; }
    QString serverTitle() const;
    QUrl serverFlag() const;
    QString serverExitIp() const;
    bool usingExitNode() const;

    bool loading() const { return m_loading; }
    // The regions are loaded and the server looked up once.
    bool firstLoadDone() const { return m_firstLoadDone; }
    bool starting() const { return m_starting; }
    bool cancelling() const { return m_cancelling; }
    int messageIndex() const { return m_messageIndex; }
    double elapsedSeconds() const { return m_elapsed; }
    bool quickStart() const { return m_quickStart; }
    const QList<CountryRegionsGroupPtr> &allGroups() const { return m_allGroups; }
    const QList<CountryRegionsGroupPtr> &quickStartGroups() const { return m_quickStartGroups; }
    const QList<CountryRegionsGroupPtr> &standardGroups() const { return m_standardGroups; }
    const QList<CountryRegionsGroupPtr> &recents() const { return m_recents; }
    DevicePtr server() const { return m_server; }
    CountryRegionModelPtr serverRegion() const { return m_serverRegion; }
    // A tick or a swap is pending.
    bool rotationPending() const { return m_tickTimer.isActive() || m_swapTimer.isActive() || m_deadlineTimer.isActive(); }

    // The view's actions.
    Q_INVOKABLE QCoro::QmlTask tapRegion(const QString &regionName);
    Q_INVOKABLE QCoro::QmlTask tapServerCard();
    Q_INVOKABLE QCoro::QmlTask tapConnect();
    Q_INVOKABLE QCoro::QmlTask tapClearRecents();
    Q_INVOKABLE void tapInfo();
    Q_INVOKABLE QCoro::QmlTask tapWhyDifferent();
    Q_INVOKABLE QCoro::QmlTask tapCancelStart();

    QCoro::Task<> fetchRegions();
    QCoro::Task<> loadRecentRegions();
    QCoro::Task<> checkForVpnDevice();
    // The return to the foreground.
    QCoro::Task<> fetchGroups();
    QCoro::Task<> confirmStartVPN(CountryRegionModelPtr region);
    QCoro::Task<> startVPNServer(CountryRegionModelPtr region);
    QCoro::Task<> confirmStopVPN();
    QCoro::Task<> stopVPNServer();
    QCoro::Task<> checkToConnectDisconnect();
    QCoro::Task<> confirmClearRecents();

    // Start progress.
    void startLoadingMessages();
    void startMessageRotation();
    QCoro::Task<> stopMessageRotation();
    // Stops the start: the server being started is removed at the backend first; when that
    // fails the start goes on and says so.
    QCoro::Task<> cancelStart();

signals:
    void changed();

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    void updateState();
    void beginStart(const CountryRegionModelPtr &region);
    QCoro::Task<> tick();
    void swap();
    void armDeadline();
    // Ends the start with its failure text (its bound passed, or the server went elsewhere).
    QCoro::Task<> endFailedStart();
    // Removes the server at the backend and, once it went, this device's configuration follows.
    QCoro::Task<bool> removeServer(QString serverID, NetworkSetupResponsePtr setup);
    // Whether a device listing that succeeded holds no private server.
    static QCoro::Task<bool> serverIsGone();
    CountryRegionModelPtr findRegion(const QString &regionName) const;
    void rebuildGroupModel();
    static bool isIdle();
    static void setIdle();

    const bool m_selectionMode;
    const std::optional<QString> m_selectionTitle;
    const bool m_showAppBar;
    RegionGroupListModel *m_groupModel;

    bool m_loading = true;
    bool m_starting = false;
    double m_messageOpacity = 1.0;
    int m_messageIndex = 0;
    double m_progress = idleElapsed;
    double m_elapsed = idleElapsed;
    bool m_quickStart = false;
    QList<CountryRegionsGroupPtr> m_allGroups;
    QList<CountryRegionsGroupPtr> m_quickStartGroups;
    QList<CountryRegionsGroupPtr> m_standardGroups;
    QList<CountryRegionsGroupPtr> m_recents;
    DevicePtr m_server;
    CountryRegionModelPtr m_serverRegion;
    QStringList m_messages;
    bool m_firstLoadDone = false;
    bool m_cancelling = false;
    // Counts the starts, resumes and stops: a tick that resumes in another one ends.
    int m_run = 0;

    zelvo::Timer m_tickTimer;
    zelvo::Timer m_swapTimer;
    zelvo::Timer m_deadlineTimer;
    QMetaObject::Connection m_lifecycle;
};

Q_DECLARE_METATYPE(CountryRegionModelPtr)
