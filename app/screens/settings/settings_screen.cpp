/*
 * Backs the settings view. On mount it subscribes to the sync and VPN-type notifications and to
 * the application becoming active, each leading to a group fetch or a rebuild, and it loads the
 * version text and the stored start tab. Its items push dialogs, sheets and screens through the
 * navigator. The start-tab dialog, the access-code dialog and the join-pass sheet report back
 * through setDefaultTab, a pop callback and openOrvellaWithCode. Some screens come from route
 * hooks, with a placeholder page when a hook is empty or yields nothing, and quitting shuts the
 * tunnels down before a delayed exit.
 */
#include "screens/settings/settings_screen.h"

#include "core/base/scheduler.h"
#include "core/base/settings.h"
#include "core/events/app_notification_center.h"
#include "core/network/api_caller.h"
#include "core/reachability/reachability.h"
#include "core/security/stored_preferences.h"
#include "core/state/app_state.h"
#include "core/state/user_role.h"
#include "core/tunnels/vpn_manager.h"
#include "core/utils/desktop_services.h"
#include "core/utils/translations.h"
#include "observable/observed_state.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/network_switcher/leave_confirm_dialog.h"
#include "screens/settings/dev_connect_edit.h"
#include "screens/settings/settings_dialogs.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "shell/screen_routes.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elements.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcSettings, "zelvo.screens.settings")

namespace {

// Used by quitApp when exitProcess is not set.
void defaultExit(int code) { QCoreApplication::exit(code); }

// The onboarding dialog's "reset": the dialog closes when it still shows, then the notice.
QCoro::Task<> resetThenClose(QPointer<SettingsScreen> screen, std::shared_ptr<QPointer<ConfirmDialog>> dialog)
{
    // The reset runs first in any case; a dialog already gone gets neither the close nor the
    // notice.
    co_await SettingsScreen::resetOnboarding();
    if (!*dialog)
        co_return;
    (*dialog)->close(true);
    if (screen && screen->mounted())
        Elements::showSnackBar(screen.data(), Utils::getString("onboarding_reset_success"));
}

} // namespace

SettingsScreen::SettingsScreen(bool showBackButton) : m_showBackButton(showBackButton) {}

// The destructor unsubscribes as well, covering a screen destroyed without onDisposed.
SettingsScreen::~SettingsScreen() { AppNotificationCenter::unsubscribe(this); }

Route *SettingsScreen::makeRoute(bool showBackButton)
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Settings"), QStringLiteral("SettingsScreenView")),
                     new SettingsScreen(showBackButton));
}

QString SettingsScreen::defaultTabKey() const
{
    // Any value other than vpn and settings, home included, gives "home".
    switch (m_defaultTab) {
    case TabsEnum::vpn:
        return QStringLiteral("vpn");
    case TabsEnum::settings:
        return QStringLiteral("settings");
    default:
        return QStringLiteral("home");
    }
}

bool SettingsScreen::isNetworkAdmin() const { return Utils::isNetworkAdmin(); }

int SettingsScreen::unreadCount() const
{
    int unread = 0;
    // Counted anew on each call; null entries are skipped.
    for (const NotificationModelPtr &notification : AppState::userNotifications)
        if (notification && notification->status == NotificationStatus::unread)
            ++unread;
    return unread;
}

QString SettingsScreen::applicationVersionText()
{
    // Gives "Version: X (B)" from the build's version and build-number macros.
    return QStringLiteral("Version: ") + QStringLiteral(ZELVO_APP_VERSION) + QStringLiteral(" (")
        + QStringLiteral(ZELVO_BUILD_NUMBER) + QStringLiteral(")");
}

bool SettingsScreen::isSupportAccessCode(const QString &text)
{
    const QString &code = zelvo::settings().supportAccessCode;
    // An unset code opens nothing, not even for an empty entry.
    return !code.isEmpty() && text == code;
}

// ---- Lifecycle ----

void SettingsScreen::onMounted()
{
    // Both subscriptions are keyed by this, which is how onDisposed and the destructor remove
    // them.
    AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::syncAll), this,
                                     [this](const QVariant &) { fetchGroups(); });
    AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::vpnTypeWasChanged), this,
                                     [this](const QVariant &) { rebuild(); });
    // Outside a GUI application the cast fails and no activation hook is made; otherwise each
    // return to the active state refetches the groups.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_lifecycle = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                fetchGroups();
        });
    loadVersion();
    loadDefaultTab();
    fetchGroups();
}

void SettingsScreen::onDisposed()
{
    // Disconnecting a connection that was never made does nothing, so a non-GUI run is fine here.
    disconnect(m_lifecycle);
    AppNotificationCenter::unsubscribe(this);
}

QCoro::Task<> SettingsScreen::fetchGroups()
{
    QPointer<SettingsScreen> self(this);
    // Counts fetches in flight, since the sync notification, activation and mount can overlap.
    ++m_pendingFetches;
    std::optional<QString> failure;
    try {
        co_await ApiCaller::shared().listGroups();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // Decremented before the mounted check so that the count balances even for an unmounted
    // screen.
    --self->m_pendingFetches;
    if (!self->mounted())
        co_return;
    // A failed fetch leaves the current items as they are and only shows the error text.
    if (failure) {
        Elements::showSnackBar(self.data(), Utils::getString("failed_to_fetch_groups") + QLatin1Char(' ') + *failure);
        co_return;
    }
    // The rebuild runs only after a successful fetch and the refresh of the observed state.
    ObservedState::instance().refresh();
    self->rebuild();
}

void SettingsScreen::loadVersion()
{
    m_versionText = applicationVersionText();
    emit versionTextChanged();
}

void SettingsScreen::loadDefaultTab()
{
    // What the next start opens on, not the tab this process shows now.
    m_defaultTab = Utils::getStoredTab();
    emit defaultTabChanged();
}

// ---- Items ----

void SettingsScreen::showLeaveNetwork()
{
    // No haptic click on the desktop.
    LeaveConfirmDialog::show(this);
}

void SettingsScreen::showDefaultTabDialog()
{
    // The current start tab is passed on so the dialog opens with it selected.
    if (mounted())
        Navigator::instance().push(DefaultTabDialog::makeRoute(this, m_defaultTab));
}

QCoro::Task<> SettingsScreen::setDefaultTab(TabsEnum tab)
{
    // The view shows the new tab before it is stored; a failed store is only logged, and the shown
    // tab keeps the new value.
    m_defaultTab = tab;
    emit defaultTabChanged();
    if (!Utils::saveTab(tab))
        qCWarning(lcSettings) << "Storing the start tab failed";
    // A coroutine so that the dialog's confirm can await it before closing.
    co_return;
}

void SettingsScreen::showInteractiveOnboardingDialog()
{
    if (!mounted())
        return;
    QPointer<SettingsScreen> self(this);
    auto holder = std::make_shared<QPointer<ConfirmDialog>>();
    auto *dialog = new ConfirmDialog(
        [self, holder] { return resetThenClose(self, holder); }, Utils::getString("interactive_onboarding"),
        Utils::getString("reset_onboarding_confirmation"), Utils::getString("reset"), Utils::getString("cancel"));
    *holder = dialog;
    ConfirmDialog::show(this, dialog);
}

QCoro::Task<> SettingsScreen::resetOnboarding()
{
    // The assistant takes over the VPN tab and starts its onboarding from the beginning.
    Utils::saveOnboardingState(OnboardingState::firstTime);
    Utils::saveVpnType(VpnTypeEnum::avatar);
    Utils::clearAvatarExperienceChoice();
    // The syncAll post also reaches this screen's own subscription, so a mounted screen refetches
    // its groups.
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::syncAll));
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::avatarScreenShouldChange));
    co_return;
}

void SettingsScreen::showOrvellaPassModal()
{
    if (mounted())
        Navigator::instance().push(OrvellaPassSheet::makeRoute(this));
}

void SettingsScreen::openOrvellaWithCode(const QString &code)
{
    if (!mounted())
        return;
    Route *route = ScreenRoutes::makeJoinPass(code);
    // No join-pass route from the hook falls back to a placeholder page.
    if (!route)
        route = PlaceholderPage::makeRoute(QStringLiteral("orvella_pass"), QStringLiteral("OrvellaScanScreen"), true);
    Navigator::instance().push(route);
}

void SettingsScreen::updateShowLog()
{
    if (!mounted())
        return;
    // The access-code dialog closes with its text or with nothing, and that result arrives in the
    // pop callback below.
    Route *route = Navigator::instance().push(AccessCodeDialog::makeRoute());
    QPointer<SettingsScreen> self(this);
    // The callback can run after this screen is gone, hence the guard.
    route->onPopped([self](const QVariant &result) {
        if (self)
            self->accessCodeEntered(result);
    });
}

void SettingsScreen::accessCodeEntered(const QVariant &result)
{
    // A dialog closed without an answer changes nothing.
    if (!result.isValid() || result.typeId() != QMetaType::QString)
        return;
    if (isSupportAccessCode(result.toString())) {
        // A correct code toggles the log item, so entering it a second time hides the log item
        // again; a wrong one only shows a notice.
        m_showLog = !m_showLog;
        emit showLogChanged();
        return;
    }
    Elements::showSnackBar(this, Utils::getString("invalid_code"));
}

void SettingsScreen::showLogScreen()
{
    if (mounted())
        Navigator::instance().push(DevConnectEdit::makeRoute());
}

void SettingsScreen::pushHookOrPlaceholder(const std::function<Route *()> &hook, const QString &title,
                                           const QString &screenName)
{
    if (!mounted())
        return;
    // An empty hook and a hook returning null both lead to the placeholder page.
    Route *route = hook ? hook() : nullptr;
    Navigator::instance().push(route ? route : PlaceholderPage::makeRoute(title, screenName, true));
}

void SettingsScreen::callCertificateList()
{
    // Non-admins get a notice and no screen; the same check guards the profile transfer.
    if (!Utils::isNetworkAdmin()) {
        Elements::showSnackBar(this, Utils::getString("you_do_not_have_permission_to_see_this_page"));
        return;
    }
    pushHookOrPlaceholder(ScreenRoutes::certificateList, QStringLiteral("trenvik_keys"),
                          QStringLiteral("CertificateListScreen"));
}

void SettingsScreen::callZelvoProfileTransfer()
{
    if (!Utils::isNetworkAdmin()) {
        Elements::showSnackBar(this, Utils::getString("you_do_not_have_permission_to_see_this_page"));
        return;
    }
    const auto transfer = ScreenRoutes::profileTransfer;
    // Adapts profileTransfer to a hook without arguments, always passing false; without
    // profileTransfer the placeholder is shown.
    pushHookOrPlaceholder(transfer ? std::function<Route *()>([transfer] { return transfer(false); }) : nullptr,
                          QStringLiteral("zelvo_profile_transfer"), QStringLiteral("ZelvoProfileTransferScreen"));
}

void SettingsScreen::showNotifications()
{
    pushHookOrPlaceholder(ScreenRoutes::notifications, QStringLiteral("notifications"),
                          QStringLiteral("NotificationScreen"));
}

void SettingsScreen::openFaqVideos()
{
    pushHookOrPlaceholder(ScreenRoutes::faqVideos, QStringLiteral("faq_videos"), QStringLiteral("FaqVideosScreen"));
}

void SettingsScreen::openPrivacyPolicy()
{
    Utils::openURL(zelvo::settings().privacyPageUrl, zelvo::LaunchMode::externalApplication);
}

QCoro::Task<> SettingsScreen::openSupport()
{
    // The support URL is chosen by the awaited region check.
    const bool china = co_await Utils::isFromChina();
    const zelvo::Settings &s = zelvo::settings();
    Utils::openURL(china ? s.supportPageUrlChina : s.supportPageUrl, zelvo::LaunchMode::externalApplication);
}

QCoro::Task<> SettingsScreen::quitApp()
{
    // Every tunnel goes before the process does, one still starting too.
    co_await Utils::shutDownTunnels();
    Elements::showSnackBar(ScreenContext(), Utils::getString("quitting_the_app"));
    // The exit waits quitDelayMs after the notice; exitProcess, when set, replaces
    // QCoreApplication::exit, and the exit code is always 0.
    zelvo::scheduler().singleShot(quitDelayMs, [] { (exitProcess ? exitProcess : &defaultExit)(0); });
}
