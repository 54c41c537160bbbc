/*
 * Holds the three tab routes, parents them to this screen, and mounts and disposes them with it.
 * On mount it restores the stored tab, subscribes to app notifications and reads the VPN mode;
 * rebuild() reads that mode again and swaps the VPN tab's route when it differs. Taps and tab keys
 * both go through tapTab. The coroutines hold a QPointer because the screen may be deleted while a
 * preference is awaited.
 */
#include "screens/main_page/network_container_screen.h"

#include "core/state/app_state.h"
#include "core/events/app_notification_center.h"
#include "core/events/notification_manager.h"
#include "observable/notifications_state.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/main_page/tab_preferences.h"
#include "screens/private_server/zelvo_vpn_screen.h"
#include "shell/app_contexts.h"
#include "shell/route.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTabs, "zelvo.tabs")

NetworkContainerScreen::NetworkContainerScreen()
{
    // An unset hook gives a marked placeholder; m_vpnType starts as zelvo, so the first VPN tab is
    // the classic one.
    m_homeTab = makeHomeTab ? makeHomeTab()
                            : PlaceholderPage::makeRoute(QStringLiteral("home"), QStringLiteral("ZelvomeshPage"));
    m_settingsTab = makeSettingsTab
        ? makeSettingsTab()
        : PlaceholderPage::makeRoute(QStringLiteral("settings"), QStringLiteral("SettingsScreen"));
    m_vpnTab = makeVpnTab(m_vpnType);
    for (Route *tab : {m_homeTab.data(), m_vpnTab.data(), m_settingsTab.data()})
        tab->setParent(this);
}

NetworkContainerScreen::~NetworkContainerScreen() = default;

int NetworkContainerScreen::badgeCount() const
{
    return NotificationsState::instance().unreadCount();
}

Route *NetworkContainerScreen::makeRoute()
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.MainPage"),
                             QStringLiteral("NetworkContainerScreenView")),
                     new NetworkContainerScreen);
}

int NetworkContainerScreen::indexOfTab(TabsEnum tab)
{
    switch (tab) {
    case TabsEnum::home:
        return Home;
    case TabsEnum::vpn:
        return Vpn;
    case TabsEnum::settings:
        return Settings;
    default:
        return Home;
    }
}

Route *NetworkContainerScreen::makeVpnTab(VpnTypeEnum type)
{
    // Any mode but avatar gives the classic VPN tab; avatar uses its hook, else a placeholder.
    Route *tab = type != VpnTypeEnum::avatar ? ZelvoVPNScreen::makeTabRoute()
        : makeAvatarVpnTab                    ? makeAvatarVpnTab()
                                              : PlaceholderPage::makeRoute(QStringLiteral("vpn"),
                                                                           QStringLiteral("AvatarZelvoVpnScreen"));
    tab->setParent(this);
    return tab;
}

void NetworkContainerScreen::onMounted()
{
    for (Route *tab : {m_homeTab.data(), m_vpnTab.data(), m_settingsTab.data()})
        tab->screen()->mount();
    // Not awaited, so the stored tab may be selected after the subscriptions and the rebuild
    // below.
    initializeTab();

    // All four subscriptions are keyed by this, so onDisposed drops them with one
    // unsubscribe(this).
    AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::notificationWasTaped), this,
                                     [](const QVariant &) { NotificationManager::shared().executeNotificationsAction(); });
    AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::syncAll), this,
                                     [this](const QVariant &) { rebuild(); });
    AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::switchToSettingsTab), this,
                                     [this](const QVariant &) { switchToSettingsTab(); });
    AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::vpnTypeWasChanged), this,
                                     [this](const QVariant &) { rebuild(); });
    rebuild();
}

void NetworkContainerScreen::onDisposed()
{
    // Cleared so that the next mount selects the stored tab again.
    m_tabInitialised = false;
    AppNotificationCenter::unsubscribe(this);
    // A QPointer turns null when its route is deleted, hence the check.
    for (Route *tab : {m_homeTab.data(), m_vpnTab.data(), m_settingsTab.data()})
        if (tab)
            tab->screen()->dispose();
}

void NetworkContainerScreen::rebuild()
{
    // Called from notifications and after awaits; an unmounted screen skips the VPN refresh.
    if (!mounted())
        return;
    AppContexts::setLastBuildContext(this);
    refreshVpnTab();
}

QCoro::Task<> NetworkContainerScreen::initializeTab()
{
    QPointer<NetworkContainerScreen> self(this);
    const TabsEnum tab = co_await TabPreferences::instance().getCurrentTab();
    // The screen may have been deleted during the await, and its members must not be touched then.
    if (!self)
        co_return;
    // Only the first read that finishes after a mount selects a tab.
    if (!m_tabInitialised) {
        select(indexOfTab(tab));
        m_tabInitialised = true;
    }
    rebuild();
}

QCoro::Task<> NetworkContainerScreen::refreshVpnTab()
{
    QPointer<NetworkContainerScreen> self(this);
    const VpnTypeEnum type = co_await TabPreferences::instance().getCurrentVpnType();
    // With the same mode the current VPN tab stays. Example: a stored avatar while m_vpnType is
    // zelvo builds the avatar tab and turns assistantMode true.
    if (!self || !mounted() || type == m_vpnType)
        co_return;
    m_vpnType = type;
    Route *old = m_vpnTab;
    // The new tab is built and mounted before vpnTabChanged, so the view binds a live route; the
    // old one is disposed only afterwards and deleted on the event loop, not at once.
    m_vpnTab = makeVpnTab(type);
    m_vpnTab->screen()->mount();
    emit vpnTabChanged();
    if (old) {
        old->screen()->dispose();
        old->deleteLater();
    }
}

QCoro::Task<> NetworkContainerScreen::switchToSettingsTab()
{
    QPointer<NetworkContainerScreen> self(this);
    // The settings tab is saved before it is selected; the save's result is ignored.
    co_await TabPreferences::instance().saveTab(TabsEnum::settings);
    if (!self || !mounted())
        co_return;
    select(Settings);
    rebuild();
}

void NetworkContainerScreen::tapTab(int index)
{
    if (index < 0 || index >= tabCount)
        return;
    // A desktop has no haptic selection click.
    emit dismissKeyboard();
    // Each tab posts its own notification: settings asks for a full sync, VPN for an avatar screen
    // change, home for a network change.
    TabsEnum tab = TabsEnum::home;
    if (index == Settings) {
        AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::syncAll));
        tab = TabsEnum::settings;
    } else if (index == Vpn) {
        AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::avatarScreenShouldChange));
        tab = TabsEnum::vpn;
    } else {
        AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::currentNetworkWasChanged));
    }
    AppState::currentTab = tab;
    m_idleDetection.reportUserActivity();
    select(index);
    rebuild();
}

bool NetworkContainerScreen::handleTabKey(int tabIndex, int key)
{
    int target = -1;
    // Example with tabCount 3: Left on tab 0 gives (0+3-1)%3 = 2, and Right on tab 2 gives 0.
    if (key == Qt::Key_Left)
        target = (tabIndex + tabCount - 1) % tabCount;
    else if (key == Qt::Key_Right)
        target = (tabIndex + 1) % tabCount;
    else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select || key == Qt::Key_Space)
        target = tabIndex;
    // Other keys and out-of-range source tabs give false.
    if (target < 0 || tabIndex < 0 || tabIndex >= tabCount)
        return false;
    // A keyboard change is a tap: the current tab and the notifications follow it too.
    tapTab(target);
    // Focus moves only when the target differs; Enter, Select and Space select in place.
    if (target != tabIndex)
        emit focusTab(target);
    return true;
}

void NetworkContainerScreen::select(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}
