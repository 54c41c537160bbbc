/*
 * Keeps one process-wide switcher object that QML reads as a singleton: it mirrors the current
 * network's name and letter, opens the switcher dialog over a screen, and routes on to the
 * pairing, leave and rename screens. A showing flag allows one switcher at a time; it is set when
 * the dialog is pushed and cleared when its route pops or when the switcher calls reset. switchTo
 * takes the network-change lock without waiting, stops the old tunnel, saves the new network as
 * current, starts its tunnel, then closes the switcher and posts the change notice.
 */
#include "screens/network_switcher/network_switch_dialog.h"

#include "core/events/app_notification_center.h"
#include "core/security/network_records.h"
#include "core/state/app_state.h"
#include "core/state/network_generation.h"
#include "core/state/display_names.h"
#include "core/tunnels/vpn_manager.h"
#include "core/utils/translations.h"
#include "observable/current_network.h"
#include "observable/observed_state.h"
#include "screens/network_switcher/leave_confirm_dialog.h"
#include "screens/network_switcher/network_switcher.h"
#include "screens/onboarding/onboarding_screen.h"
#include "shell/app_contexts.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "widgets/elements.h"

#include <QLoggingCategory>
#include <QMetaObject>

Q_LOGGING_CATEGORY(lcNetworkSwitch, "zelvo.screens.switcher")

namespace {

const QString kModule = QStringLiteral("Zelvomesh.Screens.NetworkSwitcher");

bool hasText(const std::optional<QString> &text) { return text && !text->isEmpty(); }

} // namespace

NetworkSwitchDialog::NetworkSwitchDialog()
{
    CurrentNetwork *observed = ObservedState::instance().currentNetwork();
    // Both signals of the observed current network feed currentChanged, so currentName and
    // currentLetter are read again after a switch or a rename.
    connect(observed, &CurrentNetwork::networkChanged, this, &NetworkSwitchDialog::currentChanged);
    connect(observed, &CurrentNetwork::nameChanged, this, &NetworkSwitchDialog::currentChanged);
}

NetworkSwitchDialog &NetworkSwitchDialog::shared()
{
    // Made on the first call and kept for the process; create hands this same object to QML.
    static NetworkSwitchDialog *dialog = new NetworkSwitchDialog();
    return *dialog;
}

NetworkSwitchDialog *NetworkSwitchDialog::create(QQmlEngine *, QJSEngine *) { return keptByCpp(shared()); }

const ZelvoNetworkModel *NetworkSwitchDialog::current() { return AppState::userCurrentNetwork.get(); }

QString NetworkSwitchDialog::displayName(const ZelvoNetworkModel *network)
{
    // hasText treats an absent and an empty string alike. Example: friendlyName "" with networkID
    // "abc" gives "abc"; both empty or absent, or a null network, gives "Zelvo".
    if (network && hasText(network->friendlyName))
        return *network->friendlyName;
    if (network && hasText(network->networkID))
        return *network->networkID;
    return QStringLiteral("Zelvo");
}

QString NetworkSwitchDialog::avatarLetter(const ZelvoNetworkModel *network)
{
    return Utils::getInitials(displayName(network), 1);
}

void NetworkSwitchDialog::setShowing(bool showing)
{
    if (m_showing == showing)
        return;
    m_showing = showing;
    emit showingChanged();
}

void NetworkSwitchDialog::reset() { setShowing(false); }

bool NetworkSwitchDialog::listNetworksToSwitch() const { return AppState::userNetworkMap->size() > 1; }

void NetworkSwitchDialog::showSwitchNetwork(const ScreenContext &context, Action joinAnother)
{
    if (!isMounted(context) || m_showing)
        return;
    // Set before the push, so a second tap before the dialog shows finds it set and returns.
    setShowing(true);
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    auto *switcher = new NetworkSwitcher(context, std::move(joinAnother), listNetworksToSwitch());
    Route *route = new Route(viewUrl(kModule, QStringLiteral("NetworkSwitcherView")), switcher, options);
    // When the route pops, the flag is cleared so the next tap can open a switcher again.
    route->onPopped([](const QVariant &) { shared().setShowing(false); });
    Navigator::instance().push(route);
}

void NetworkSwitchDialog::showSwitchNetworkFrom(ScreenState *context)
{
    QPointer<ScreenState> owner(context);
    // indexOfMethod matches the exact signature in the meta-object, so only a no-argument
    // joinAnotherNetwork that Qt knows of counts. The QPointer lets the action do nothing when the
    // screen is gone by the time join is tapped.
    const bool ownAction = context && context->metaObject()->indexOfMethod("joinAnotherNetwork()") >= 0;
    showSwitchNetwork(owner, [owner, ownAction] {
        if (!owner)
            return;
        if (ownAction)
            QMetaObject::invokeMethod(owner.data(), "joinAnotherNetwork");
        else
            joinAnotherNetwork(owner);
    });
}

void NetworkSwitchDialog::joinAnotherNetwork(const ScreenContext &context)
{
    if (!isMounted(context))
        return;
    // The callback needs its own route, known only once push returns; the shared QPointer carries
    // it in and empties if that route is deleted, so remove is then skipped.
    auto pairing = std::make_shared<QPointer<Route>>();
    *pairing = Navigator::instance().push(OnboardingRoutes::pairingScreen([pairing] {
        if (*pairing)
            Navigator::instance().remove(pairing->data());
        Elements::showSnackBar(AppContexts::lastBuildContext(),
                               Utils::getString(QStringLiteral("zelvo_network_joined_successfully")));
    }));
}

void NetworkSwitchDialog::showLeaveNetwork(const ScreenContext &context)
{
    if (isMounted(context))
        LeaveConfirmDialog::show(context);
}

void NetworkSwitchDialog::showEditUserFriendlyName(const ScreenContext &context)
{
    if (!isMounted(context))
        return;
    const ZelvoNetworkModel *network = current();
    // Refilled from the current friendly name at every opening, so text typed in an earlier sheet
    // does not carry over; no network or no friendly name gives an empty field.
    m_renameText = network ? network->friendlyName.value_or(QString()) : QString();
    Route::Options options;
    options.kind = Route::Kind::BottomSheet;
    Navigator::instance().push(new Route(viewUrl(kModule, QStringLiteral("RenameNetworkSheetView")),
                                         new RenameNetworkSheet(), options));
}

QCoro::Task<> NetworkSwitchDialog::switchTo(ZelvoNetworkModelPtr network, QPointer<ScreenState> switcher)
{
    if (!network)
        co_return;
    // One change of the current network at a time: a second row tapped while this switch runs
    // would bring up a second tunnel.
    std::optional<zelvo::NetworkChangeLock> lock = zelvo::NetworkChanges::instance().tryBegin("a switch");
    // Another change holding the lock drops this tap rather than queueing it: tryBegin returns
    // nothing instead of waiting, unlike the leave, which awaits begin.
    if (!lock)
        co_return;
    // The old network's tunnel goes first, so two tunnels (one perhaps through an exit node)
    // never run side by side; when it does not stop, the network stays as it is.
    const std::optional<QString> oldID = AppState::currentNetworkID();
    // With no current network, or when the chosen one is already current, nothing is stopped; in
    // the latter case the same network is saved and its tunnel started again.
    if (oldID && oldID != network->networkID) {
        bool stopped = false;
        try {
            // A stop that throws leaves stopped false and is handled like a stop that failed.
            stopped = co_await Utils::stopTunnel(oldID);
        } catch (const std::exception &e) {
            qCWarning(lcNetworkSwitch) << "Stopping the tunnel of the network left failed:" << e.what();
        }
        // The current network is left unchanged and the switcher stays open, so the user can tap
        // again.
        if (!stopped) {
            qCWarning(lcNetworkSwitch) << "Not switched: the tunnel of" << *oldID << "did not stop";
            if (isMounted(switcher))
                Elements::showSnackBar(switcher.data(), Utils::getString(QStringLiteral("please_try_again")));
            co_return;
        }
    }
    // Saved before the tunnel starts, so a start that fails or throws still leaves the new network
    // current.
    Utils::saveCurrentNetwork(network);
    const NetworkSetupResponsePtr setup = network->networkSetupResponse;
    // A network without a setup response or WireGuard configuration becomes current with no
    // tunnel.
    if (setup && setup->wgConfig) {
        const WgConfigModelPtr config = setup->wgConfig;
        const std::optional<QString> networkID = network->networkID;
        try {
            co_await Utils::startTunnelWithConfig(config, networkID);
        } catch (const std::exception &e) {
            qCWarning(lcNetworkSwitch) << "Starting the tunnel of the new network failed:" << e.what();
        }
    }
    lock->release();
    // The switcher may be gone after the awaits; the QPointer lets isMounted see that before
    // closing.
    if (isMounted(switcher))
        switcher->closeRoute();
    // Posted after every switch that got past the stop, including one whose new tunnel did not
    // start.
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::currentNetworkWasChanged));
}
