/*
 * Creates a new network at the backend and makes it current. The welcome screen's button, or its
 * own mount when it came from the VPN flow, stops the onboarding tunnels, asks for a network or
 * reuses one an earlier attempt made, stores it with this device's curve keys, makes it current
 * under the network-change lock and starts its tunnel. On success the screen is replaced by the
 * created screen, whose button hands over to the tabs; on failure the state reads failed and an
 * error dialog may show.
 */
#include "screens/onboarding/create_network_screen.h"
#include "screens/onboarding/tabs_hand_over.h"

#include "core/base/scheduler.h"
#include "core/network/api_caller.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/state/network_generation.h"
#include "core/utils/translations.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/main_page/tab_preferences.h"
#include "widgets/elements.h"
#include "screens/onboarding/onboarding_tunnels.h"
#include "shell/navigator.h"
#include "shell/route.h"

#include <QLoggingCategory>
#include <QPointer>
#include <exception>

Q_LOGGING_CATEGORY(lcCreateNetwork, "zelvo.create_network")

namespace {

const QString kModule = QStringLiteral("Zelvomesh.Screens.Onboarding");

void showTranslatedError(const ScreenContext &context)
{
    Elements::showError(context, Utils::getString(QStringLiteral("whoops")),
                                     Utils::getString(QStringLiteral("something_went_wrong")) + QLatin1Char(' ')
                                         + Utils::getString(QStringLiteral("please_try_again")));
}

// The same error in fixed English, for a reply without a usable WireGuard interface, missing keys
// or a record that did not save.
void showFixedError(const ScreenContext &context)
{
    Elements::showError(context, QStringLiteral("Whoops"), QStringLiteral("Something went wrong. Please try again."));
}

} // namespace

Route *CreateNetworkWelcomeTrialScreen::makeRoute(bool fromVPN)
{
    return new Route(viewUrl(kModule, QStringLiteral("CreateNetworkWelcomeTrialScreenView")),
                     new CreateNetworkWelcomeTrialScreen(fromVPN));
}

void CreateNetworkWelcomeTrialScreen::onMounted()
{
    // Only a screen opened from the VPN flow starts creating by itself.
    if (!m_fromVPN)
        return;
    QPointer<CreateNetworkWelcomeTrialScreen> self(this);
    // Posted rather than called at once, so creating starts after mounting returns; the check
    // inside skips it when the screen has gone by then.
    zelvo::scheduler().post([self] {
        if (self && self->mounted())
            self->onTapCreateNetwork();
    });
}

void CreateNetworkWelcomeTrialScreen::setState(bool creating, bool failed)
{
    m_creating = creating;
    m_failed = failed;
    emit stateChanged();
}

void CreateNetworkWelcomeTrialScreen::tapCreateNetwork()
{
    // A tap while creating is ignored; the automatic start from onMounted does not check this
    // flag.
    if (!m_creating)
        onTapCreateNetwork();
}

void CreateNetworkWelcomeTrialScreen::back()
{
    if (route())
        Navigator::instance().remove(route());
}

QCoro::Task<> CreateNetworkWelcomeTrialScreen::onTapCreateNetwork()
{
    QPointer<CreateNetworkWelcomeTrialScreen> self(this);
    const ScreenContext context(this);
    setState(true, false);
    OnboardingTunnels &tunnels = OnboardingTunnels::instance();
    co_await tunnels.stopAllTunnels();
    AuthService::checkAuthentication();
    // Set by the first failure that needs a dialog; shown once the state is set.
    enum class Dialog { none, translated, fixed } dialog = Dialog::none;
    bool ok = false;
    try {
        // A network made by an earlier attempt is kept in m_made and reused, so a retry after a
        // later step failed does not create a second one at the backend.
        NetworkSetupResponsePtr reply = self ? self->m_made : nullptr;
        if (!reply)
            reply = co_await ApiCaller::shared().createNetwork();
        // A null reply shows no dialog but still ends in the failed state.
        if (!reply) {
            // no reply: no message
        } else if (!reply->networkID) {
            dialog = Dialog::translated;
        } else {
            CurveKeyModelPtr keys = Utils::getUserCurveKeys();
            if (!keys)
                keys = Utils::generateAndSaveCurveKeys();
            if (!reply->wgConfig || !reply->wgConfig->interface || !keys) {
                dialog = Dialog::fixed;
            } else {
                if (self)
                    self->m_made = reply;
                // The reply's configuration gets this device's private key before it is stored,
                // since the tunnel below starts from this same configuration.
                reply->wgConfig->interface->privateKey = keys->privateKey;
                auto network = std::make_shared<ZelvoNetworkModel>();
                network->networkID = reply->networkID;
                network->deviceID = reply->deviceID;
                network->friendlyName = reply->networkName;
                network->networkSetupResponse = reply;
                // A record that does not save stops here, before the network becomes current.
                if (!Utils::saveNetworkForNetworkID(*reply->networkID, network)) {
                    dialog = Dialog::fixed;
                } else {
                    // One change of the current network: none other runs while it becomes current.
                    zelvo::NetworkChangeLock lock = co_await zelvo::NetworkChanges::instance().begin("a creation");
                    Utils::saveCurrentNetworkWithNetworkSetupResponse(reply);
                    const QString networkID = *reply->networkID;
                    co_await tunnels.stopTunnel(networkID);
                    const bool started = co_await tunnels.startTunnelWithConfig(reply->wgConfig);
                    // Released before the settle wait, so other changes are not held up by it; the
                    // wait runs whether the tunnel started or not.
                    lock.release();
                    co_await zelvo::sleep(tunnelSettleMs);
                    // A tunnel that did not start leaves ok false with no dialog chosen: the
                    // screen shows failed without an error, while the network stays saved and
                    // current.
                    if (started) {
                        if (self && self->mounted())
                            Elements::showSnackBar(context, Utils::getString(QStringLiteral("zelvo_network_created_successfully")));
                        // Example: from the VPN flow the tabs open on VPN, otherwise on home.
                        const TabsEnum startTab = self && self->m_fromVPN ? TabsEnum::vpn : TabsEnum::home;
                        co_await TabPreferences::instance().saveTab(startTab);
                        ok = true;
                    }
                }
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcCreateNetwork).noquote() << "Failed to create network: " + QString::fromUtf8(error.what());
        dialog = Dialog::translated;
    }
    // A destroyed screen ends here; a network already made and saved stays.
    if (!self)
        co_return;
    if (ok) {
        if (self->mounted() && self->route())
            Navigator::instance().replace(self->route(), NetworkCreatedScreen::makeRoute(self->m_fromVPN));
        co_return;
    }
    // The failed state is set even when unmounted; a dialog shows only when mounted.
    self->setState(false, true);
    if (!self->mounted())
        co_return;
    if (dialog == Dialog::translated)
        showTranslatedError(context);
    else if (dialog == Dialog::fixed)
        showFixedError(context);
}

Route *NetworkCreatedScreen::makeRoute(bool fromVPN)
{
    return new Route(viewUrl(kModule, QStringLiteral("NetworkCreatedScreenView")), new NetworkCreatedScreen(fromVPN));
}

void NetworkCreatedScreen::onTapOk()
{
    // Hands over to the tabs only while this screen still shows.
    if (mounted() && route())
        OnboardingHandOver::toTabs();
}
