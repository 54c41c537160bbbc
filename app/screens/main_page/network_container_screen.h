#pragma once
// The main screen once a network exists: the home, VPN and settings tabs side by side, all
// three kept alive, and the one place that says which tab is current. The view binds the
// settings badge to NotificationsState; the VPN mode is this screen's own (a stored preference).

#include "core/events/idle_manager.h"
#include "models/enums.h"
#include "shell/screen_state.h"

#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

class Route;

class NetworkContainerScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool assistantMode READ assistantMode NOTIFY vpnTabChanged)
    Q_PROPERTY(Route *homeTab READ homeTab CONSTANT)
    Q_PROPERTY(Route *vpnTab READ vpnTab NOTIFY vpnTabChanged)
    Q_PROPERTY(Route *settingsTab READ settingsTab CONSTANT)

public:
    enum Tab { Home = 0, Vpn = 1, Settings = 2 };
    Q_ENUM(Tab)
    static constexpr int tabCount = 3;

    NetworkContainerScreen();

    // The home tab's page (the network page); a marked placeholder until the application sets it.
    static inline std::function<Route *()> makeHomeTab;
    // The settings tab's page (the settings screen without its back arrow), and the VPN tab's
    // page in the assistant mode; marked placeholders until the application sets them.
    static inline std::function<Route *()> makeSettingsTab;
    static inline std::function<Route *()> makeAvatarVpnTab;
    ~NetworkContainerScreen() override;

    static Route *makeRoute();
    // home 0, vpn 1, settings 2, anything else 0.
    static int indexOfTab(TabsEnum tab);

    int currentIndex() const { return m_currentIndex; }
    // The unread notifications the settings tab's badge shows.
    int badgeCount() const;
    bool tabInitialised() const { return m_tabInitialised; }
    bool assistantMode() const { return m_vpnType == VpnTypeEnum::avatar; }
    Route *homeTab() const { return m_homeTab; }
    Route *vpnTab() const { return m_vpnTab; }
    Route *settingsTab() const { return m_settingsTab; }

    Q_INVOKABLE void tapTab(int index);
    // A key on a tab's own focus node: arrows move to the previous or next tab (wrapping),
    // Enter, Select and Space select the node's own tab. Handled keys give true.
    Q_INVOKABLE bool handleTabKey(int tabIndex, int key);

    // Reads the VPN mode again.
    void rebuild();

signals:
    void currentIndexChanged();
    void vpnTabChanged();
    // The view takes the keyboard focus away from any text field.
    void dismissKeyboard();
    // The view moves the keyboard focus to a tab.
    void focusTab(int index);

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    QCoro::Task<> initializeTab();
    QCoro::Task<> refreshVpnTab();
    QCoro::Task<> switchToSettingsTab();
    void select(int index);
    Route *makeVpnTab(VpnTypeEnum type);

    int m_currentIndex = 0;
    bool m_tabInitialised = false;
    VpnTypeEnum m_vpnType = VpnTypeEnum::zelvo;
    QPointer<Route> m_homeTab;
    QPointer<Route> m_vpnTab;
    QPointer<Route> m_settingsTab;
    UserIdleDetection m_idleDetection;
};
