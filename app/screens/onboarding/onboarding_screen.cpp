/*
 * Runs the start screen's start-up check and its start options. onMounted posts checkExistent once
 * per screen. The check prepares storage and wipes older data once. With no network it makes sure
 * a handshake was made, running freshStart when needed. Otherwise it restores the current network
 * with this device's keys, starts its tunnel when the gateway answers, and hands over to the tabs.
 * Every path ends in doneLoading or endCheck, which also opens a pass code left pending. The
 * options push the pairing screen, the help video followed by network creation, or the profile
 * import.
 */
#include "screens/onboarding/onboarding_screen.h"
#include "screens/onboarding/tabs_hand_over.h"

#include "core/network/api_caller.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/security/preferences_store.h"
#include "core/security/secure_store.h"
#include "core/security/startup_wipe.h"
#include "core/security/store_file.h"
#include "core/state/app_state.h"
#include "core/utils/folders.h"
#include "core/utils/translations.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/help_video/promo_video_player.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/onboarding/create_network_screen.h"
#include "widgets/elements.h"
#include "screens/onboarding/onboarding_tunnels.h"
#include "screens/pairing/add_network_qr_code_screen.h"
#include "screens/pairing/orvella_scan_screen.h"
#include "shell/app_contexts.h"
#include "shell/assets.h"
#include "shell/navigator.h"
#include "shell/screen_routes.h"
#include "shell/route.h"

#include <QPointer>

namespace {

// Clean storage, new device keys, the first handshake. The account is kept by the clean but
// its id is cleared with the rest of the process state: it is logged in again so that the
// handshake has a user.
QCoro::Task<bool> freshStart()
{
    // Storage is cleaned before the new keys are saved, so the clean cannot take them. The
    // handshake runs last, once the account is logged in again.
    Utils::cleanStorage();
    Utils::generateAndSaveUserKeys();
    AuthService::checkAuthentication();
    const bool made = co_await ApiCaller::shared().processHandShake();
    // False makes the caller show the failed-handshake dialog.
    co_return made;
}

} // namespace

Route *OnboardingScreen::makeRoute(bool wasRemovedFromNetwork)
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Onboarding"), QStringLiteral("OnboardingScreenView")),
                     new OnboardingScreen(wasRemovedFromNetwork));
}

QUrl OnboardingScreen::backgroundImage() const
{
    return Assets::url(QStringLiteral("assets/images/img_homescreenimage.png"));
}

void OnboardingScreen::onMounted()
{
    // Set on every mount, so dialogs and snack bars opened later land on this screen. The check
    // itself starts only once per screen.
    AppContexts::setLastBuildContext(this);
    if (m_checkStarted)
        return;
    m_checkStarted = true;
    QPointer<OnboardingScreen> self(this);
    // Posted rather than run at once, so the check starts after the mount returns. The QPointer
    // and the mounted test skip it if the screen was disposed meanwhile.
    zelvo::scheduler().post([self] {
        if (self && self->mounted())
            self->checkExistent();
    });
}

void OnboardingScreen::onDisposed()
{
    // The notice timer's callback holds a raw this, so both timers must stop before the screen
    // goes.
    m_noticeTimer.stop();
    m_joinedTimer.stop();
}

QCoro::Task<> OnboardingScreen::checkExistent()
{
    QPointer<OnboardingScreen> self(this);
    // Scheduled once per screen, removalNoticeDelayMs after the check starts. It clears the flag
    // before showing the notice.
    if (m_wasRemovedFromNetwork && !m_noticeScheduled) {
        m_noticeScheduled = true;
        m_noticeTimer.startSingleShot(removalNoticeDelayMs, [this] {
            if (!mounted())
                return;
            m_wasRemovedFromNetwork = false;
            Elements::showSnackBar(AppContexts::lastBuildContext(),
                                                Utils::getString(QStringLiteral("removed_from_zelvo_network")));
        });
    }

    AuthService::checkAuthentication();
    Utils::deleteAllFiles(Utils::getAppDataTmpFolder(Utils::appDataFolder()));
    zelvo::startup::folderTakesFiles(Utils::appDataFolder());

    if (zelvo::startup::olderDataToWipe()) {
        // Once wiped, nothing would know the ids of the older installation's tunnels.
        const QStringList networkIDs = Utils::storedNetworkIDs();
        for (const QString &networkID : networkIDs) {
            try {
                co_await OnboardingTunnels::instance().stopTunnel(networkID);
            } catch (const std::exception &) {
                // a tunnel that cannot be stopped holds up no start
            }
        }
        Utils::cleanAllStorageIncludingEmails();
        co_await zelvo::sleep(wipeSettleMs);
        // The wipe took the stored account; the id still held would stop a new one being made.
        AuthService::clearEmailAndPassword();
        AuthService::checkAuthentication();
    }
    // Also repairs preferences that said nothing, so that a later start need not ask the store.
    zelvo::startup::markWipeDone();
    // The wipe's awaits may outlive the screen. From here on, every use of the screen goes through
    // self.
    if (!self)
        co_return;

    Utils::loadNetworkMap();
    ZelvoNetworkModelPtr network = Utils::getUserNetworkStoredData();
    // A stored current network is kept only if its id is in the loaded map. Otherwise its record
    // is deleted and the check goes on as if none were stored.
    if (network && !(network->networkID && AppState::userNetworkMap->contains(*network->networkID))) {
        Utils::deleteFromSecureStore(QStringLiteral("networkData"));
        network.reset();
    }
    // Nothing read from a store that cannot be read is missing: no fresh start would be stored,
    // and its handshake's failure would blame the connection.
    const bool storeReadable = zelvo::SecureStore::shared().readable();
    if (!network) {
        if (AppState::userNetworkMap->isEmpty()) {
            // A handshake made before counts as made, and so does an unreadable store. Only when
            // the store is readable and no handshake was made does freshStart run.
            bool made = Utils::getHandShakeMade() || !storeReadable;
            if (!made)
                made = co_await freshStart();
            // The options appear even when the handshake failed; the error dialog then offers a
            // retry.
            if (self)
                self->doneLoading();
            if (!made && self)
                self->reportFailedHandshake();
            co_return;
        }
        // With no current network but some in the map, the map's first entry becomes current and
        // is saved.
        network = AppState::userNetworkMap->begin()->second;
        Utils::saveCurrentNetwork(network);
    }

    const NetworkSetupResponsePtr setup = network->networkSetupResponse;
    // A network without a setup response, or a setup without a config, has no tunnel to restore
    // and falls through to doneLoading.
    WgConfigModelPtr config = setup ? setup->wgConfig : nullptr;
    CurveKeyModelPtr keys;
    try {
        keys = Utils::getUserCurveKeys();
    } catch (const std::exception &) {
        keys.reset(); // a damaged key entry counts as none
    }
    // Without keys a fresh start replaces everything. With an unreadable store nothing is made and
    // no failure is reported, only the options.
    if (!keys) {
        bool made = !storeReadable;
        if (!made)
            made = co_await freshStart();
        if (self)
            self->doneLoading();
        if (!made && self)
            self->reportFailedHandshake();
        co_return;
    }

    // The network is made current even when there is no config, before the options show.
    AppState::setUserCurrentNetwork(network);
    if (config && config->interface) {
        // The config gets the private key from the device's key store, and the setup gets the
        // public keys. The network is then set current again with the filled setup.
        config->interface->privateKey = keys->privateKey;
        setup->wgConfig = config;
        setup->edPubKey = keys->edPubKey;
        setup->wgPubKey = keys->wgPubKey;
        AppState::setUserCurrentNetwork(network);
        if (self && self->mounted()) {
            // The tunnel is started only when the gateway already answers a ping.
            const bool connected = co_await OnboardingTunnels::instance().getTunnelConnected();
            if (connected)
                OnboardingTunnels::instance().startTunnelWithConfig(config);
        }
        // route() must still exist for the hand-over. The store problem is read before the
        // hand-over and shown after it, on the last built context.
        if (self && self->mounted() && self->route()) {
            const QString problem = storeProblemText();
            OnboardingHandOver::toTabs();
            if (!problem.isEmpty())
                Elements::showSnackBar(AppContexts::lastBuildContext(), problem);
            // The screen is gone now (its deletion is deferred); the pending code does not need it.
            self->endCheck();
            co_return;
        }
    }
    // Reached when the network has no usable config, or when the screen was unmounted before the
    // hand-over.
    if (self)
        self->doneLoading();
}

QString OnboardingScreen::storeProblemText()
{
    // takeProblem consumes the noted problem, so its text is returned once. An empty key gives an
    // empty string.
    const QString key = zelvo::storefile::problemTextKey(zelvo::storefile::takeProblem());
    return key.isEmpty() ? QString() : Utils::getString(key);
}

void OnboardingScreen::doneLoading()
{
    if (mounted()) {
        m_isDoneLoading = true;
        // failureText is filled only while mounted, but endCheck runs either way, so a pending
        // pass code is still opened.
        m_failureText = storeProblemText();
        emit isDoneLoadingChanged();
    }
    endCheck();
}

void OnboardingScreen::endCheck()
{
    m_checkEnded = true;
    emit checkEndedChanged();
    if (!AppContexts::pendingOrvellaPassCode)
        return;
    const QString code = *AppContexts::pendingOrvellaPassCode;
    // The code is reset before it is scheduled, so a later endCheck cannot open it a second time.
    // It opens pendingCodeDelayMs later.
    AppContexts::pendingOrvellaPassCode.reset();
    // Opens over whatever is current by then: the check may have replaced this screen by the tabs.
    zelvo::scheduler().start(pendingCodeDelayMs, 0, [code] { Navigator::instance().push(OnboardingRoutes::joinPass(code)); });
}

void OnboardingScreen::reportFailedHandshake()
{
    // If the screen is gone, nothing is shown. Each failed retry reopens this same dialog.
    if (!mounted())
        return;
    QPointer<OnboardingScreen> self(this);
    Elements::showError(this, Utils::getString("failed_to_communicate_with_zelvo_network"),
                        Utils::getString("please_check_your_internet_connection_and_try_again"), [self] {
                            if (self)
                                self->retryHandshake();
                        });
}

QCoro::Task<> OnboardingScreen::retryHandshake()
{
    QPointer<OnboardingScreen> self(this);
    // Only the handshake is tried again; the storage and keys already made stay.
    const bool made = co_await ApiCaller::shared().processHandShake();
    if (!made && self)
        self->reportFailedHandshake();
}

void OnboardingScreen::showQrCodeScreen()
{
    if (!mounted())
        return;
    QPointer<OnboardingScreen> self(this);
    // Runs when the pairing screen has joined. It removes the top route unless that is this
    // screen, then hands over to the tabs after joinedHandBackMs.
    Route *pairing = OnboardingRoutes::pairingScreen([self] {
        if (!self)
            return;
        if (Route *top = Navigator::instance().top(); top && top != self->route())
            Navigator::instance().remove(top);
        self->m_joinedTimer.startSingleShot(joinedHandBackMs, [self] {
            if (self)
                self->showInitialPage();
        });
    });
    Navigator::instance().push(pairing);
}

void OnboardingScreen::showInitialPage()
{
    // Does nothing once the screen is unmounted or holds no route.
    if (!mounted() || !route())
        return;
    OnboardingHandOver::toTabs();
    Elements::showSnackBar(AppContexts::lastBuildContext(),
                                        Utils::getString(QStringLiteral("zelvo_network_joined_successfully")));
}

void OnboardingScreen::onTapGetStarted(bool fromVPN)
{
    if (!mounted())
        return;
    QPointer<OnboardingScreen> self(this);
    // Network creation opens only after the video is popped and only if this screen is still
    // mounted. fromVPN is passed through to choose the creation mode.
    Route *video = Navigator::instance().push(OnboardingRoutes::helpVideoDifferent());
    video->onPopped([self, fromVPN](const QVariant &) {
        if (self && self->mounted())
            Navigator::instance().push(CreateNetworkWelcomeTrialScreen::makeRoute(fromVPN));
    });
}

void OnboardingScreen::onImportZelvoProfile()
{
    if (mounted())
        Navigator::instance().push(OnboardingRoutes::profileImport());
}

namespace OnboardingRoutes {

Route *pairingScreen(std::function<void()> onJoined)
{
    return AddNetworkQrCodeScreen::makeRoute(std::move(onJoined));
}

Route *profileImport()
{
    // The application's hook is used when set, with true asking for import-only mode.
    if (ScreenRoutes::profileTransfer)
        return ScreenRoutes::profileTransfer(true);
    // PLACEHOLDER while the application has not set the profile transfer screen.
    return PlaceholderPage::makeRoute(QStringLiteral("recover_my_setup"), QStringLiteral("ZelvoProfileTransferScreen(importOnly)"));
}

Route *helpVideoDifferent()
{
    return PromoVideoPlayer::makeRoute(PromoVideoType::different);
}

Route *joinPass(const QString &code)
{
    return OrvellaScanScreen::makeRoute(code);
}

} // namespace OnboardingRoutes
