#include "screens/network_switcher/leave_confirm_dialog.h"

#include "core/security/network_records.h"
#include "core/state/app_state.h"
#include "core/state/network_generation.h"
#include "core/tunnels/vpn_manager.h"
#include "core/utils/translations.h"
#include "screens/network_switcher/network_switch_dialog.h"
#include "screens/onboarding/onboarding_screen.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "widgets/elements.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcLeave, "zelvo.screens.leave")

namespace {

std::optional<LeaveConfirmDialog::Steps> &installedSteps()
{
    static std::optional<LeaveConfirmDialog::Steps> steps;
    return steps;
}

LeaveConfirmDialog::Steps steps() { return installedSteps().value_or(LeaveConfirmDialog::coreSteps()); }

// Runs one step of the leave; a step that throws is logged and the leave goes on.
QCoro::Task<bool> guarded(std::function<QCoro::Task<bool>()> step, const char *what)
{
    try {
        co_return co_await step();
    } catch (const std::exception &e) {
        qCWarning(lcLeave) << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcLeave) << what << "failed";
    }
    co_return false;
}

QCoro::Task<bool> stopCurrentTunnel() { co_return co_await Utils::stopTunnel(); }

QCoro::Task<bool> restartCurrentTunnel()
{
    const ZelvoNetworkModelPtr network = AppState::userCurrentNetwork;
    const WgConfigModelPtr config = network && network->networkSetupResponse ? network->networkSetupResponse->wgConfig : nullptr;
    if (!config)
        co_return false;
    co_return co_await Utils::startTunnelWithConfig(config);
}

QCoro::Task<bool> switchToNext()
{
    co_await steps().switchToNextNetwork();
    co_return true;
}

} // namespace

LeaveConfirmDialog::Steps LeaveConfirmDialog::coreSteps()
{
    return {&stopCurrentTunnel, &Utils::removeDeviceFromCurrentNetwork, &Utils::switchToNextNetwork, &restartCurrentTunnel};
}

void LeaveConfirmDialog::setSteps(std::optional<Steps> steps) { installedSteps() = std::move(steps); }

Route *LeaveConfirmDialog::makeRoute()
{
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    options.barrierDismissible = false;
    // Nor the back key: a leave that has begun ends on the start screen.
    options.backDismissible = false;
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.NetworkSwitcher"), QStringLiteral("LeaveConfirmDialogView")),
                     new LeaveConfirmDialog(), options);
}

Route *LeaveConfirmDialog::show(const ScreenContext &context)
{
    if (!isMounted(context))
        return nullptr;
    return Navigator::instance().push(makeRoute());
}

void LeaveConfirmDialog::cancel()
{
    if (m_leaving || !route())
        return;
    Navigator::instance().remove(route(), false);
}

QCoro::QmlTask LeaveConfirmDialog::confirm() { return leaveCurrentNetwork(); }

QCoro::Task<> LeaveConfirmDialog::leaveCurrentNetwork()
{
    if (m_leaving)
        co_return;
    QPointer<LeaveConfirmDialog> self(this);
    m_leaving = true;
    emit leavingChanged();
    // Leaving changes the current network: no other change runs meanwhile.
    zelvo::NetworkChangeLock lock = co_await zelvo::NetworkChanges::instance().begin("a leave");

    co_await guarded(steps().stopTunnel, "Stopping the tunnel");
    bool removed = false;
    if (self) {
        removed = co_await self->removeCurrentDeviceSelf();
    } else {
        // The dialog went meanwhile: the leave still completes, without its snack bar.
        removed = co_await guarded(steps().removeDeviceFromCurrentNetwork, "Removing this device");
    }
    if (!removed) {
        // The backend still holds this device: wiping the network here would lose it (and an
        // owner's network with it) while its snack bar asks to try again.
        co_await guarded(steps().restartTunnel, "Starting the tunnel again");
        if (self) {
            self->m_leaving = false;
            emit self->leavingChanged();
        }
        co_return;
    }
    co_await guarded(steps().stopTunnel, "Stopping the tunnel");
    co_await guarded(&switchToNext, "Switching to the next network");
    lock.release();

    if (!self || !self->mounted())
        co_return;
    Route *dialog = self->route();
    Navigator &navigator = Navigator::instance();
    if (dialog)
        navigator.remove(dialog);
    Route *page = navigator.top();
    if (page)
        navigator.replace(page, OnboardingScreen::makeRoute(false));
    else
        navigator.push(OnboardingScreen::makeRoute(false));
}

QCoro::Task<bool> LeaveConfirmDialog::removeCurrentDeviceSelf()
{
    const ZelvoNetworkModelPtr network = AppState::userCurrentNetwork;
    // Nothing the backend could hold: the leave is local only.
    if (!network || !network->networkSetupResponse || network->networkSetupResponse->deviceID.isEmpty())
        co_return true;
    const QString name = NetworkSwitchDialog::displayName(network.get());
    QPointer<LeaveConfirmDialog> self(this);
    // An error counts as a failed removal.
    const bool removed = co_await guarded(steps().removeDeviceFromCurrentNetwork, "Removing this device");
    if (!self || !self->mounted())
        co_return removed;
    Elements::showSnackBar(self.data(), Utils::getString(removed ? QStringLiteral("left_zelvo_network_successfully")
                                                                 : QStringLiteral("failed_to_leave_zelvo_network"))
                                            .arg(name));
    co_return removed;
}
