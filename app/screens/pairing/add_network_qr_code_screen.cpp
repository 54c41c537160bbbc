/*
 * Runs the pairing screen. A random code is shown as QR text, and its hash is registered with the
 * backend as a pending request. A periodic timer then counts the code's lifetime down and polls
 * the backend every fourth tick. When the poll reports the request processed with a config,
 * network id and device id, join stores the network and makes it current under the network-change
 * lock. It then swaps the tunnels and, after a pause, calls onJoined. A count reaching zero renews
 * the code. A failure stops the timer and shows the failed view, whose tryAgain starts over.
 */
#include "screens/pairing/add_network_qr_code_screen.h"

#include "core/crypto/crypto_utils.h"
#include "core/events/app_notification_center.h"
#include "core/network/api_caller.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/security/store_file.h"
#include "core/state/app_state.h"
#include "core/state/network_generation.h"
#include "core/utils/translations.h"
#include "screens/onboarding/onboarding_tunnels.h"
#include "shell/navigator.h"
#include "widgets/confirm_dialog.h"

#include <QLoggingCategory>
#include <QPointer>
#include <exception>

Q_LOGGING_CATEGORY(lcPairing, "zelvo.pairing")

namespace {

const QString kModule = QStringLiteral("Zelvomesh.Screens.Pairing");

// Closes the confirm dialog, then the pairing route. Both are QPointers, so either may already be
// gone.
QCoro::Task<> leavePairing(QPointer<ConfirmDialog> dialog, QPointer<AddNetworkQrCodeScreen> screen)
{
    if (dialog)
        dialog->close();
    if (screen)
        screen->closeRoute();
    co_return;
}

} // namespace

AddNetworkQrCodeScreen::AddNetworkQrCodeScreen(std::function<void()> onJoined) : m_onJoined(std::move(onJoined)) {}

Route *AddNetworkQrCodeScreen::makeRoute(std::function<void()> onJoined)
{
    Route::Options options;
    // Back does not dismiss this route; showExitConfirmationDialog is the way out.
    options.backDismissible = false;
    return new Route(viewUrl(kModule, QStringLiteral("AddNetworkQrCodeScreenView")),
                     new AddNetworkQrCodeScreen(std::move(onJoined)), options);
}

void AddNetworkQrCodeScreen::onMounted() { startTimer(); }

void AddNetworkQrCodeScreen::onDisposed() { m_timer.stop(); }

QCoro::Task<> AddNetworkQrCodeScreen::startTimer()
{
    QPointer<AddNetworkQrCodeScreen> self(this);
    AuthService::checkAuthentication();
    // A code that could not be registered stops the timer. The periodic timer is started only when
    // it is not already running, so a retry does not add a second one.
    const bool registered = co_await generateQRCode();
    if (!self || !self->mounted())
        co_return;
    if (!registered)
        self->m_timer.stop();
    else if (!self->m_timer.isActive())
        self->m_timer.startPeriodic(tickMs, [this] { tick(); });
}

QCoro::Task<bool> AddNetworkQrCodeScreen::generateQRCode()
{
    QPointer<AddNetworkQrCodeScreen> self(this);
    m_generating = true;
    // Each call makes a new code. The QR text comes from the plain code, while sendPending sends
    // only its hash.
    m_code = Utils::generateSecureRandomString();
    m_qrText = Utils::generateQrCodeURL(*m_code);
    emit changed();
    bool registered = false;
    // Each try lasts at least attemptMinimumMs. With a 1000 ms minimum and a reply after 300 ms,
    // the loop sleeps 700 ms before judging the try.
    for (int attempt = 0; attempt < registrationAttempts && !registered; ++attempt) {
        const qint64 started = zelvo::monotonicMs();
        co_await sendPending();
        if (!self)
            co_return false;
        const qint64 took = zelvo::monotonicMs() - started;
        if (took < attemptMinimumMs) {
            co_await zelvo::sleep(attemptMinimumMs - took);
            if (!self)
                co_return false;
        }
        // A try succeeded when sendPending stored a non-null reply; a thrown error leaves it null.
        registered = self->m_pending != nullptr;
    }
    self->m_generating = false;
    self->m_validating = false;
    self->m_failed = !registered;
    // Cleared so that the failed view, if shown, speaks of the connection.
    self->m_storeFailureKey.clear();
    emit self->changed();
    co_return registered;
}

QCoro::Task<> AddNetworkQrCodeScreen::sendPending()
{
    QPointer<AddNetworkQrCodeScreen> self(this);
    const QString code = m_code.value_or(QStringLiteral("0"));
    m_qrText = Utils::generateQrCodeURL(code);
    PendingResponsePtr reply;
    try {
        // An exception is logged and leaves reply null, which the caller counts as a failed try.
        reply = co_await ApiCaller::shared().sendPendingRequest(Utils::hashText(code));
    } catch (const std::exception &error) {
        qCWarning(lcPairing) << "the pairing code could not be registered:" << error.what();
    }
    // Even a null reply replaces the earlier pending request, so the old code is no longer polled.
    if (self)
        self->m_pending = reply;
}

void AddNetworkQrCodeScreen::tick()
{
    // Ticks are ignored while a code is being registered or a join runs, so the count pauses.
    if (m_generating || m_joining)
        return;
    // The count drops one per tick, and the poll runs at counts 9, 5 and 1, that is every fourth
    // tick. At 0 the code is renewed.
    if (m_count != 0) {
        if (m_count % 4 == 1)
            checkPendingResponse();
        --m_count;
        emit changed();
        return;
    }
    // The renewal is not awaited; m_generating, set inside generateQRCode, keeps later ticks out
    // until it ends.
    renewCode();
}

QCoro::Task<> AddNetworkQrCodeScreen::renewCode()
{
    QPointer<AddNetworkQrCodeScreen> self(this);
    const bool registered = co_await generateQRCode();
    if (!self)
        co_return;
    if (!registered) {
        self->m_timer.stop();
        co_return;
    }
    // Gives the fresh code its full lifetime. A failed renewal instead leaves the count at 0 with
    // the timer stopped.
    self->m_count = codeSeconds;
    emit self->changed();
}

QCoro::Task<> AddNetworkQrCodeScreen::checkPendingResponse()
{
    QPointer<AddNetworkQrCodeScreen> self(this);
    // Copied first, so a renewal during the await does not change which request this poll answers.
    const PendingResponsePtr pending = m_pending;
    if (!pending)
        co_return;
    PendingResponsePtr answer;
    try {
        answer = co_await ApiCaller::shared().callCheckPending(pending);
    } catch (const std::exception &error) {
        // An unreadable answer counts as none: the next poll comes 4 ticks later.
        qCWarning(lcPairing) << "the pairing poll's answer could not be read:" << error.what();
        co_return;
    }
    // A poll that answers after another one started joining does nothing.
    if (!self || !self->mounted() || self->m_joining)
        co_return;
    // Only a processed answer with a config interface and a network id can be joined. Any other
    // answer waits for the next poll.
    if (!answer || answer->status != QStringLiteral("processed") || !answer->wgConfig || !answer->wgConfig->interface
        || !answer->networkID)
        co_return;
    // The device id comes from the certificate when that yields one, else from the answer's own
    // field. With neither, nothing is joined.
    QString deviceID;
    if (answer->cert)
        deviceID = Utils::getDeviceIDFromCert(*answer->cert);
    if (deviceID.isEmpty())
        deviceID = answer->deviceID.value_or(QString());
    if (deviceID.isEmpty())
        co_return;
    // Set before the join's awaits so that ticks and later polls stay out. The timer stays stopped
    // whatever the join's outcome, until tryAgain.
    self->m_joining = true;
    self->m_timer.stop();
    co_await self->join(answer, deviceID);
}

QCoro::Task<> AddNetworkQrCodeScreen::join(PendingResponsePtr answer, QString deviceID)
{
    QPointer<AddNetworkQrCodeScreen> self(this);
    CurveKeyModelPtr keys;
    try {
        keys = Utils::getUserCurveKeys();
    } catch (const std::exception &) {
        keys.reset(); // a damaged key entry counts as none
    }
    if (!keys) {
        // Nothing is stored; the last code stays with the count stopped.
        qCWarning(lcPairing) << "joined, but this device has no key pair";
        co_return;
    }
    const QString networkID = *answer->networkID;
    WgConfigModelPtr config = answer->wgConfig;
    // The answer's config gets this device's private key. That same config object is stored and
    // started.
    config->interface->privateKey = keys->privateKey;

    auto setup = std::make_shared<NetworkSetupResponse>();
    setup->deviceID = deviceID;
    setup->error = QString();
    setup->msg = QString();
    setup->ownerID = QString();
    setup->networkID = networkID;
    setup->ipDevice = config->interface->address;
    setup->ipNetwork = answer->networkMask.value_or(QString()) + QStringLiteral(".0.1");
    setup->networkMask = answer->networkMask;
    setup->wgConfig = config;
    setup->cert = answer->cert;

    if (answer->cert)
        Utils::saveCertForNetworkID(*answer->cert, networkID);
    auto network = std::make_shared<ZelvoNetworkModel>();
    network->networkID = networkID;
    network->deviceID = setup->deviceID;
    network->friendlyName = setup->networkName;
    network->networkSetupResponse = setup;
    if (!Utils::saveNetworkForNetworkID(networkID, network)) {
        // Not announced as joined: the next start would not find the network.
        qCWarning(lcPairing) << "the joined network could not be stored";
        showStoreFailed();
        co_return;
    }

    OnboardingTunnels &tunnels = OnboardingTunnels::instance();
    {
        // The joined network becomes current as one change of the current network, after the
        // one it replaces has stopped its tunnel: two tunnels never run side by side.
        zelvo::NetworkChangeLock lock = co_await zelvo::NetworkChanges::instance().begin("a join");
        // Kept so that a failed save can put the previous network back as current.
        const ZelvoNetworkModelPtr previous = AppState::userCurrentNetwork;
        const std::optional<QString> previousID = AppState::currentNetworkID();
        if (!Utils::saveCurrentNetworkWithNetworkSetupResponse(setup)) {
            // The next start would come back to the network the store still names: it stays
            // current, its tunnel untouched, and the join is not announced.
            qCWarning(lcPairing) << "the joined network could not be stored as the current one";
            AppState::setUserCurrentNetwork(previous);
            if (self)
                self->showStoreFailed();
            co_return;
        }
        // The previous network's tunnel is stopped only when it is a different network. The joined
        // network's tunnel is stopped, then started with the new config.
        if (previousID && previousID != networkID) {
            const QString previousNetworkID = *previousID;
            co_await tunnels.stopTunnel(previousNetworkID);
        }
        co_await tunnels.stopTunnel(networkID);
        co_await tunnels.startTunnelWithConfig(config);
    }
    // Posted after the lock's block has ended, once the tunnels have been swapped.
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::zelvoWasJoined));
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::currentNetworkWasChanged));
    // If the screen is unmounted after the pause, onJoined is not called, though the join itself
    // stays done.
    co_await zelvo::sleep(joinedHandBackMs);
    if (!self || !self->mounted())
        co_return;
    // Copied before the call, because onJoined may remove this screen's route, and with it the
    // callback's owner.
    const std::function<void()> onJoined = self->m_onJoined;
    if (onJoined)
        onJoined();
}

void AddNetworkQrCodeScreen::showFailed()
{
    // Clearing the join flag lets a later restart poll and join again.
    m_joining = false;
    m_validating = false;
    m_failed = true;
    emit changed();
}

void AddNetworkQrCodeScreen::showStoreFailed()
{
    // The backend was reached: the failed view tells what did fail, once.
    m_storeFailureKey = zelvo::storefile::problemTextKey(zelvo::storefile::takeProblem());
    // With no problem noted, the unwritable text is used, so the view does not fall back to the
    // connection text.
    if (m_storeFailureKey.isEmpty())
        m_storeFailureKey = zelvo::storefile::problemTextKey(zelvo::storefile::Problem::unwritable);
    showFailed();
}

QString AddNetworkQrCodeScreen::failedTitleKey() const
{
    // For a store failure no title key is given; only the message names the problem.
    return m_storeFailureKey.isEmpty() ? QStringLiteral("failed_to_communicate_with_zelvo_network") : QString();
}

QString AddNetworkQrCodeScreen::failedMessageKey() const
{
    return m_storeFailureKey.isEmpty() ? QStringLiteral("please_check_your_internet_connection_and_try_again")
                                       : m_storeFailureKey;
}

void AddNetworkQrCodeScreen::tryAgain()
{
    // Ignored while a code is being registered, so a double tap makes only one code.
    if (mounted() && !m_generating)
        runTryAgain();
}

QCoro::Task<> AddNetworkQrCodeScreen::runTryAgain()
{
    m_validating = true;
    m_failed = false;
    // A code that failed when it was renewed left the count at 0: the new one gets its full time.
    m_count = codeSeconds;
    emit changed();
    // Registers a fresh code and restarts the periodic timer if it had stopped.
    co_await startTimer();
}

void AddNetworkQrCodeScreen::showExitConfirmationDialog()
{
    if (!mounted())
        return;
    // The dialog's action needs the dialog itself, which exists only after construction. The
    // shared holder is filled just after, before the dialog is pushed.
    auto holder = std::make_shared<QPointer<ConfirmDialog>>();
    QPointer<AddNetworkQrCodeScreen> self(this);
    auto *dialog = new ConfirmDialog([holder, self] { return leavePairing(*holder, self); },
                                     Utils::getString(QStringLiteral("exit_join_process")),
                                     Utils::getString(QStringLiteral("exit_join_process_message")),
                                     Utils::getString(QStringLiteral("exit")), Utils::getString(QStringLiteral("cancel")));
    *holder = dialog;
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    Navigator::instance().push(new Route(viewUrl(kModule, QStringLiteral("PairingExitDialogView")), dialog, options));
}
