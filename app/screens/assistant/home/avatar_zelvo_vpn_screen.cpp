/*
 * Runs the home tab's mascot screen: the onboarding flow, the trip to the chat and back, a
 * periodic VPN status check, and the idle, wake-up and laugh reactions. The onboarding state lives
 * in m_onboardingState, is saved through setOnboardingState, and rebuild redraws the view after
 * each visible change. A single process-wide timer runs the status check, with an owner pointer so
 * that only the screen that started it stops it. PrivateServerSequences gets callbacks into this
 * screen and its changes are relayed as this screen's own. Greetings wait until a running status
 * check has ended, and each coroutine returns once the screen is gone or unmounted.
 */
#include "avatar_zelvo_vpn_screen.h"

#include "core/events/app_notification_center.h"
#include "core/security/stored_preferences.h"
#include "core/state/app_state.h"
#include "core/utils/translations.h"
#include "screens/main_page/placeholder_page.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "shell/route_result.h"
#include "shell/screen_routes.h"
#include "widgets/elements.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcAvatarHome, "zelvo.assistant.home")

namespace {

const QString kModule = QStringLiteral("Zelvomesh.Screens.AssistantHome");

// One of `<prefix>1` to `<prefix>5`, picked uniformly.
QString oneOfFive(const char *prefix)
{
    // bounded excludes its upper end, so (1, 6) yields 1 to 5.
    return QString::fromLatin1(prefix) + QString::number(QRandomGenerator::global()->bounded(1, 6));
}

// The process-wide 7-second status check and the screen that started it last.
zelvo::Timer &periodicVpnCheckTimer()
{
    // Function-local statics: one timer and one owner, shared by every instance of the screen.
    static zelvo::Timer timer;
    return timer;
}
QPointer<AvatarZelvoVpnScreen> &periodicVpnCheckOwner()
{
    // A QPointer turns null when its screen is destroyed, so a dead screen never matches as the
    // owner.
    static QPointer<AvatarZelvoVpnScreen> owner;
    return owner;
}

} // namespace

AvatarZelvoVpnScreen::AvatarZelvoVpnScreen()
    : m_typewriter(new ZelvoMarkdownTypewriterController(this)),
      m_zelvoController(new ZelvoAnimationController(this)),
      m_zelvoServerController(new ZelvoAnimationController(this)),
      m_zelvoVMAvatarController(new ZelvoAnimationController(this))
{
    // Each callback handed to the server sequences checks this pointer, because the sequences may
    // call back after the screen is destroyed.
    QPointer<AvatarZelvoVpnScreen> self(this);
    m_server = new PrivateServerSequences(
        PrivateServerSequences::Host{
            this,
            m_typewriter,
            m_zelvoServerController,
            m_zelvoVMAvatarController,
            [self] {
                if (self)
                    self->startPeriodicVpnCheck();
            },
            [self] {
                // The check is stopped only when this screen owns it, which leaves a newer
                // screen's check running.
                if (self && periodicVpnCheckOwner() == self)
                    cancelPeriodicVpnCheck();
            },
            [self] {
                if (self)
                    self->startRegularTyping();
            },
            [self] {
                if (self)
                    self->disableIdleDetection();
            },
            [self] {
                if (self)
                    self->reportUserActivity();
            },
        },
        this);
    // The server part's changes are relayed as this screen's changed signal, so the view redraws
    // for both.
    connect(m_server, &PrivateServerSequences::changed, this, &AvatarZelvoVpnScreen::changed);
}

AvatarZelvoVpnScreen::~AvatarZelvoVpnScreen()
{
    // A check that this screen still owns stops with it.
    if (periodicVpnCheckOwner() == this)
        cancelPeriodicVpnCheck();
    disableIdleDetection();
}

Route *AvatarZelvoVpnScreen::makeTabRoute()
{
    return new Route(viewUrl(kModule, QStringLiteral("AvatarZelvoVpnScreenView")), new AvatarZelvoVpnScreen);
}

void AvatarZelvoVpnScreen::onMounted()
{
    // m_started makes the setup below run on the first mount only.
    if (m_started)
        return;
    m_started = true;
    // The status bar of dark pages is the window's own on a desktop.
    m_zelvoController->preloadAsset(AvatarAnimation::wave);
    m_zelvoVMAvatarController->preloadAsset(AvatarAnimation::vmDrone);
    enableIdleDetection();
    // The subscription is removed in onDisposed. A notification refreshes the onboarding state,
    // checks the VPN device and restarts the periodic check.
    AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::avatarScreenShouldChange), this,
                                     [this](const QVariant &) {
                                         // Queued before the screen went: nothing of it runs.
                                         if (!mounted())
                                             return;
                                         handleOnboardingResetNotification();
                                         m_server->checkForVpnDevice();
                                         startPeriodicVpnCheck();
                                     });
    QPointer<AvatarZelvoVpnScreen> self(this);
    // After the first frame.
    zelvo::scheduler().post([self] {
        // The screen may be gone or unmounted by the time the posted task runs.
        if (!self || !self->mounted())
            return;
        self->loadOnboardingState();
        self->checkInitialVpnState();
        self->startPeriodicVpnCheck();
    });
}

void AvatarZelvoVpnScreen::onDisposed()
{
    // A newer screen's check is that screen's to end.
    if (periodicVpnCheckOwner() == this)
        cancelPeriodicVpnCheck();
    // Each timer whose callback captures this is stopped here, so none fires into a disposed
    // screen.
    m_server->dispose();
    m_zelvoController->dispose();
    m_zelvoServerController->dispose();
    m_zelvoVMAvatarController->dispose();
    AppNotificationCenter::unsubscribe(this);
    disableIdleDetection();
    m_typewriter->dispose();
    m_wakeTextTimer.stop();
    m_wakeEndTimer.stop();
    m_wakePointTimer.stop();
    m_laughEndTimer.stop();
}

bool AvatarZelvoVpnScreen::periodicCheckRunning() const
{
    // True only for the owner while the shared timer runs; another screen's running check reads as
    // false here.
    return periodicVpnCheckOwner() == this && periodicVpnCheckTimer().isActive();
}

void AvatarZelvoVpnScreen::setOnboardingState(OnboardingState state)
{
    // Saved first, then the field, so the store and m_onboardingState agree.
    Utils::saveOnboardingState(state);
    m_onboardingState = state;
}

void AvatarZelvoVpnScreen::type(const QString &key)
{
    // Takes a translation key. replace makes the message take over the view, while append adds
    // after the shown text with a spacing of 24.
    if (mounted())
        m_typewriter->enqueue(Utils::getString(key), {.replace = true, .spacingBefore = {}, .addToHistory = true});
}

void AvatarZelvoVpnScreen::append(const QString &key)
{
    if (mounted())
        m_typewriter->enqueue(Utils::getString(key), {.spacingBefore = 24, .addToHistory = true});
}

void AvatarZelvoVpnScreen::setOverride(const std::optional<QString> &key)
{
    // nullopt drops the override, so the typed messages show again.
    if (mounted())
        m_typewriter->setOverrideMessage(key ? std::optional<QString>(Utils::getString(*key)) : std::nullopt);
}

void AvatarZelvoVpnScreen::play(AvatarAnimation animation)
{
    if (mounted())
        m_zelvoController->play(animation);
}

QCoro::Task<bool> AvatarZelvoVpnScreen::waitForCheckToEnd()
{
    // Polls every checkingRetryMs while a status check is running.
    QPointer<AvatarZelvoVpnScreen> self(this);
    // Ends with the screen: a disposed screen's check never ends by itself.
    while (self && mounted() && m_server->isCheckingVpn())
        co_await zelvo::sleep(checkingRetryMs);
    // False tells the caller that the screen went while it waited, so nothing gets typed.
    co_return self && mounted();
}

// Start and onboarding.

QCoro::Task<> AvatarZelvoVpnScreen::checkInitialVpnState()
{
    QPointer<AvatarZelvoVpnScreen> self(this);
    // waitForCheckToEnd polls this flag, so greetings that start meanwhile wait for this first
    // check.
    m_server->setIsCheckingVpn(true);
    co_await m_server->checkForVpnDevice();
    if (!self || !mounted())
        co_return;
    m_server->setIsCheckingVpn(false);
}

QCoro::Task<> AvatarZelvoVpnScreen::loadOnboardingState()
{
    if (!mounted())
        co_return;
    const std::optional<QString> choice = Utils::getAvatarExperienceChoice();
    m_onboardingState = Utils::getCurrentOnboardingState();
    // A first start with no saved experience choice shows only the selection; nothing is typed.
    if (m_onboardingState == OnboardingState::firstTime && !choice) {
        m_showExperienceSelection = true;
        rebuild();
        co_return;
    }
    // A direct or classic choice counts as a finished onboarding. Example: chatIntroduced with the
    // classic choice becomes onboardingComplete and goes to regular typing, while the same state
    // with the step-by-step choice is reset to firstTime.
    if ((choice == directChoice || choice == classicChoice) && !onboardingComplete())
        setOnboardingState(OnboardingState::onboardingComplete);
    rebuild();
    if (onboardingComplete()) {
        startRegularTyping();
        co_return;
    }
    // An onboarding left unfinished starts again from its beginning.
    setOnboardingState(OnboardingState::firstTime);
    rebuild();
    startFirstTimeOnboarding();
}

QCoro::Task<> AvatarZelvoVpnScreen::handleOnboardingResetNotification()
{
    if (!mounted())
        co_return;
    const OnboardingState stored = Utils::getCurrentOnboardingState();
    const std::optional<QString> choice = Utils::getAvatarExperienceChoice();
    // Acts only when the stored state was reset to firstTime; any other state leaves the screen as
    // it is.
    if (stored != OnboardingState::firstTime)
        co_return;
    m_onboardingState = OnboardingState::firstTime;
    m_highlightChatButton = false;
    // Without a saved choice the selection is shown and the onboarding waits for it; with one, the
    // onboarding starts at once.
    m_showExperienceSelection = !choice;
    rebuild();
    if (choice)
        startFirstTimeOnboarding();
}

QCoro::Task<> AvatarZelvoVpnScreen::handleExperienceSelection(QString choice)
{
    if (!mounted())
        co_return;
    // The choice is saved before any state change, so loadOnboardingState finds it on the next
    // start.
    Utils::saveAvatarExperienceChoice(choice);
    m_showExperienceSelection = false;
    rebuild();
    // Step by step: the protection choice is not skipped, and the onboarding starts from its first
    // message.
    if (choice == stepByStepChoice) {
        Utils::saveProtectionChoiceSkipped(false);
        setOnboardingState(OnboardingState::firstTime);
        startFirstTimeOnboarding();
        co_return;
    }
    setOnboardingState(OnboardingState::onboardingComplete);
    rebuild();
    // Classic: the regular greetings start and the VPN type switches to classic.
    if (choice == classicChoice) {
        Utils::saveProtectionChoiceSkipped(false);
        startRegularTyping();
        co_await onSwitchToClassic();
        co_return;
    }
    // The direct way: the protection choice opens in its fast mode.
    Utils::saveProtectionChoiceSkipped(true);
    startRegularTyping();
}

QCoro::Task<> AvatarZelvoVpnScreen::startFirstTimeOnboarding()
{
    QPointer<AvatarZelvoVpnScreen> self(this);
    // Nothing is typed while a status check runs, and a false result means the screen went.
    const bool checkEnded = co_await waitForCheckToEnd();
    if (!checkEnded)
        co_return;
    co_await zelvo::sleep(onboardingStartMs);
    if (!self || !mounted())
        co_return;
    // firstTime types the welcome, the explanation and the chat prompt onboardingStepMs apart,
    // moving to chatIntroduced after the explanation. chatIntroduced only repeats the prompt. Any
    // other state stops before the chat button is highlighted.
    if (m_onboardingState == OnboardingState::firstTime) {
        type(QStringLiteral("onboarding_welcome_message"));
        co_await zelvo::sleep(onboardingStepMs);
        if (!self || !mounted())
            co_return;
        append(QStringLiteral("onboarding_explanation_message"));
        setOnboardingState(OnboardingState::chatIntroduced);
        co_await zelvo::sleep(onboardingStepMs);
        if (!self || !mounted())
            co_return;
        append(QStringLiteral("tap_chat_button_now"));
    } else if (m_onboardingState == OnboardingState::chatIntroduced) {
        type(QStringLiteral("tap_chat_button_now"));
    } else {
        co_return;
    }
    m_highlightChatButton = true;
    rebuild();
    // The mascot points at the chat button.
    play(AvatarAnimation::pointDownLeft);
}

QCoro::Task<> AvatarZelvoVpnScreen::startRegularTyping()
{
    QPointer<AvatarZelvoVpnScreen> self(this);
    const bool checkEnded = co_await waitForCheckToEnd();
    if (!checkEnded)
        co_return;
    co_await zelvo::sleep(welcomeDelayMs);
    if (!self || !mounted())
        co_return;
    // One of five welcome texts, chosen at random.
    type(oneOfFive("welcome_protect_"));
}

// The chat.

QCoro::Task<> AvatarZelvoVpnScreen::onOpenChat()
{
    if (!mounted())
        co_return;
    QPointer<AvatarZelvoVpnScreen> self(this);
    reportUserActivity();
    // During chatIntroduced the chat button's highlight is removed before the chat opens.
    if (m_onboardingState == OnboardingState::chatIntroduced) {
        m_highlightChatButton = false;
        rebuild();
    }
    // avatarChat is a factory that may be unset; a placeholder route stands in then.
    Route *chat = ScreenRoutes::avatarChat
        ? ScreenRoutes::avatarChat()
        : PlaceholderPage::makeRoute(QStringLiteral("chat"), QStringLiteral("AvatarChatScreen"), true);
    // Resumes when the chat route ends; then the onboarding step may complete and the VPN status
    // is checked again.
    co_await routeResult(Navigator::instance().push(chat));
    if (!self || !mounted())
        co_return;
    // Not awaited: the status check below runs while the return sequence plays.
    handleReturnFromChat();
    co_await m_server->checkForVpnDevice();
}

QCoro::Task<> AvatarZelvoVpnScreen::handleReturnFromChat()
{
    // The field, not the store: the chat may have stored its own step already.
    if (m_onboardingState != OnboardingState::chatIntroduced || !mounted())
        co_return;
    QPointer<AvatarZelvoVpnScreen> self(this);
    // The sequence takes 1 s until the arms animation, 7 s more until the completion message and 4
    // s more until onboardingComplete, 12 s in all. Leaving early stops it with the state at
    // chatCompleted.
    setOnboardingState(OnboardingState::chatCompleted);
    type(QStringLiteral("chat_success_message"));
    co_await zelvo::sleep(1000);
    if (!self || !mounted())
        co_return;
    play(AvatarAnimation::bothArms);
    co_await zelvo::sleep(7000);
    if (!self || !mounted())
        co_return;
    append(QStringLiteral("onboarding_completion_message"));
    co_await zelvo::sleep(4000);
    if (!self || !mounted())
        co_return;
    setOnboardingState(OnboardingState::onboardingComplete);
    rebuild();
}

QCoro::Task<> AvatarZelvoVpnScreen::onSwitchToClassic()
{
    if (!mounted())
        co_return;
    reportUserActivity();
    // A desktop has no haptic selection click.
    Utils::saveVpnType(VpnTypeEnum::zelvo);
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::vpnTypeWasChanged));
    Elements::showSnackBar(this, Utils::getString(QStringLiteral("switched_to_classic_vpn")));
    co_return;
}

// The periodic status check.

void AvatarZelvoVpnScreen::cancelPeriodicVpnCheck()
{
    // Clears the owner as well, so no screen reads as running the check.
    periodicVpnCheckTimer().stop();
    periodicVpnCheckOwner() = nullptr;
}

void AvatarZelvoVpnScreen::startPeriodicVpnCheck()
{
    // A screen that went leaves the check of the screen that shows now alone.
    if (!mounted())
        return;
    // Any running check, this screen's or another's, is cancelled first, so at most one runs; off
    // the VPN tab none is left running.
    cancelPeriodicVpnCheck();
    if (AppState::currentTab != TabsEnum::vpn)
        return;
    periodicVpnCheckOwner() = this;
    QPointer<AvatarZelvoVpnScreen> self(this);
    // Each tick checks the screen again and cancels the shared check once it is gone or unmounted.
    periodicVpnCheckTimer().startPeriodic(periodicCheckMs, [self] {
        if (!self || !self->mounted()) {
            cancelPeriodicVpnCheck();
            return;
        }
        self->periodicTick();
    });
}

void AvatarZelvoVpnScreen::periodicTick()
{
    // Leaving the VPN tab ends the check on the next tick; startPeriodicVpnCheck starts it again.
    if (AppState::currentTab != TabsEnum::vpn) {
        cancelPeriodicVpnCheck();
        return;
    }
    // No status check is made while the server sequences show a transition.
    if (!m_server->showTransition())
        m_server->checkForVpnDevice();
}

// Idle, wake-up and laugh.

void AvatarZelvoVpnScreen::onUserIdle()
{
    UserIdleDetection::onUserIdle();
    if (!mounted())
        return;
    m_zelvoController->goToSleep();
    setOverride(QStringLiteral("zelvo_sleeping_sound"));
}

void AvatarZelvoVpnScreen::onUserActive()
{
    UserIdleDetection::onUserActive();
    if (!mounted())
        return;
    // The sleeping text is dropped at once; the wake-up text follows after wakeUpDelayMs.
    setOverride(std::nullopt);
    m_wakeTextTimer.startSingleShot(wakeUpDelayMs, [this] {
        if (!mounted())
            return;
        // With the onboarding finished, a random wake text and a stretch appear and the text is
        // cleared after wakeUpTextMs. Otherwise the tutorial text stays until another override
        // replaces it.
        if (onboardingComplete()) {
            setOverride(oneOfFive("wake_up_protect_"));
            play(AvatarAnimation::isStretching);
            m_wakeEndTimer.startSingleShot(wakeUpTextMs, [this] { setOverride(std::nullopt); });
        } else {
            setOverride(QStringLiteral("wake_up_onboarding_tutorial"));
            // The sleeping file holds its pose: awake, the mascot stands again.
            m_zelvoController->preloadAsset(AvatarAnimation::wave);
        }
    });
    // This counts from the activity, not from the wake text, so while the onboarding is unfinished
    // the pointing comes wakeUpTextMs after waking.
    m_wakePointTimer.startSingleShot(wakeUpTextMs, [this] {
        if (mounted() && !onboardingComplete())
            play(AvatarAnimation::pointDownLeft);
    });
}

void AvatarZelvoVpnScreen::onMascotLaugh()
{
    reportUserActivity();
    // A pending end timer from an earlier release is stopped, so it cannot clear the new laugh
    // text early.
    m_laughEndTimer.stop();
    setOverride(oneOfFive("laugh_zelvo_"));
}

void AvatarZelvoVpnScreen::onMascotReleased()
{
    // Released or cancelled alike: the laugh's text never stays over the typed ones.
    m_laughEndTimer.startSingleShot(laughEndMs, [this] { setOverride(std::nullopt); });
}
