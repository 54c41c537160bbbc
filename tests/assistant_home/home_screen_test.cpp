// The assistant's VPN tab on the virtual clock against the stand-in: the first start with its
// experience choice, each onboarding state as stored and read back by a new screen, the step-by-
// step way through the chat, idle sleep and wake-up, the laugh, the periodic check, disposal in
// the middle of a typed sequence, and the switch between the classic and the assistant form.
#include "server_fixture.h"

#include "core/events/app_notification_center.h"
#include "core/events/idle_manager.h"
#include "core/security/stored_preferences.h"
#include "screens/assistant/home/avatar_zelvo_vpn_screen.h"
#include "screens/assistant/widgets/zelvo_animation_widget_state.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/main_page/tab_preferences.h"
#include "screens/private_server/zelvo_vpn_screen.h"
#include "shell/screen_routes.h"

#include <QPointer>
#include <memory>

namespace {

// Returns the translations of `prefix` followed by 1 to 5; tests use it to check that a randomly
// chosen text is one of the five.
QStringList translatedFive(const char *prefix)
{
    QStringList texts;
    for (int i = 1; i <= 5; ++i)
        texts << Utils::getString(QString::fromLatin1(prefix) + QString::number(i));
    return texts;
}

// Each test builds its own screen through `start`; the chat route is replaced by a placeholder
// page that counts how often it is opened.
class HomeScreenTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The VPN tab is current by default, since the periodic check runs only while it is (see
        // ThePeriodicCheckRunsOnlyWhileTheVpnTabIsCurrent).
        AppState::currentTab = TabsEnum::vpn;
        // The placeholder is pushed instead of the real chat, so no chat ever stores its own step
        // and tests store it themselves.
        ScreenRoutes::avatarChat = [this] {
            ++chatsOpened;
            return PlaceholderPage::makeRoute(QStringLiteral("chat"), QStringLiteral("AvatarChatScreen"), true);
        };
    }
    void TearDown() override
    {
        // `dispose` runs before the object goes; a test may already have reset the screen, hence
        // the null check.
        if (screen)
            screen->dispose();
        screen.reset();
        // Cleared so that no later test calls a route lambda that captures this fixture.
        ScreenRoutes::avatarChat = nullptr;
        ServerFixture::TearDown();
    }

    // A new screen, mounted as the tab container mounts it; what it types is recorded.
    AvatarZelvoVpnScreen *start()
    {
        // Cleared so that the recordings hold only what the new screen types.
        lines.clear();
        overrides.clear();
        screen = std::make_unique<AvatarZelvoVpnScreen>();
        QObject::connect(screen->typewriter(), &ZelvoMarkdownTypewriterController::lineSent, &observer,
                         [this](const ZelvoMarkdownLine &line) {
                             // Each line is stamped with the virtual clock, so tests can measure
                             // delays from `chosen`, `back` or `mountedAt`.
                             lines.push_back({clock.elapsedMs(), line.message, line.replace, line.spacingBefore});
                         });
        QObject::connect(screen->typewriter(), &ZelvoMarkdownTypewriterController::overrideSent, &observer,
                         [this](const std::optional<QString> &text) { overrides.push_back(text); });
        // Taken before `mount`, so delays measured from it include everything the screen does on
        // mounting.
        mountedAt = clock.elapsedMs();
        screen->mount();
        return screen.get();
    }
    // The first check over (the checking view gone).
    void startAndCheck()
    {
        start();
        ASSERT_TRUE(waitUntil([&] { return !screen->server()->isCheckingVpn(); }));
    }
    void restart()
    {
        // The old screen is disposed and freed before the new one is built, so only the new
        // screen's typewriter is recorded.
        screen->dispose();
        screen.reset();
        startAndCheck();
    }

    qint64 lineAt(const QString &text) const
    {
        // The time of the first line with that text, or -1 when it was never typed, which tests
        // use to check that a text did not appear.
        for (const auto &line : lines)
            if (line.text == text)
                return line.atMs;
        return -1;
    }
    std::optional<AvatarAnimation> mascot() const { return screen->zelvoController()->currentAnimation(); }

    std::unique_ptr<AvatarZelvoVpnScreen> screen;
    std::vector<TypedLine> lines;
    std::vector<std::optional<QString>> overrides;
    int chatsOpened = 0;
    qint64 mountedAt = 0;
};

TEST_F(HomeScreenTest, FirstStartShowsTheCheckThenTheChoiceAndTypesNothingUntilAChoice)
{
    start();
    // The check comes first and the choice overlay only after it; through 20 s of waiting nothing
    // is typed before a choice.
    EXPECT_TRUE(screen->server()->isCheckingVpn());
    EXPECT_FALSE(screen->showExperienceSelection());
    ASSERT_TRUE(waitUntil([&] { return !screen->server()->isCheckingVpn(); }));
    EXPECT_TRUE(screen->showExperienceSelection());
    EXPECT_EQ(screen->onboardingState(), OnboardingState::firstTime);
    runFor(20000);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(screen->onboardingComplete());
}

TEST_F(HomeScreenTest, NoProtectMeBeforeTheFirstCheckHasEnded)
{
    Utils::saveOnboardingState(OnboardingState::onboardingComplete);
    Utils::saveAvatarExperienceChoice(AvatarZelvoVpnScreen::directChoice);
    start();
    // The first frame: the check is on its way, and an existing server may not be known yet.
    clock.runDue();
    ASSERT_TRUE(screen->server()->isCheckingVpn());
    EXPECT_FALSE(screen->server()->canStartServer());
    screen->server()->onProtectMe();
    clock.runDue();
    // The navigator depth stays 0: nothing was pushed.
    EXPECT_EQ(Navigator::instance().depth(), 0) << "no protection choice during the check";
    ASSERT_TRUE(waitUntil([&] { return !screen->server()->isCheckingVpn(); }));
    EXPECT_TRUE(screen->server()->canStartServer());
}

TEST_F(HomeScreenTest, ANotificationQueuedBeforeDisposalLeavesTheNextScreensCheckAlone)
{
    auto next = std::make_unique<AvatarZelvoVpnScreen>();
    next->mount();
    startAndCheck();
    ASSERT_TRUE(screen->periodicCheckRunning());
    // The notification is posted while this screen is still alive and is delivered at `spin`,
    // after disposal.
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::avatarScreenShouldChange));
    screen->dispose();
    spin();
    EXPECT_TRUE(next->periodicCheckRunning()) << "the screen that went ended the check of the one that shows";
    next->dispose();
}

TEST_F(HomeScreenTest, DirectChoiceCompletesTheOnboardingWithTheFastModeFlag)
{
    startAndCheck();
    // The flag starts false, so the `true` read below comes from the direct choice.
    Utils::saveProtectionChoiceSkipped(false);
    const qint64 chosen = clock.elapsedMs();
    screen->selectExperience(AvatarZelvoVpnScreen::directChoice);
    spin();
    EXPECT_FALSE(screen->showExperienceSelection());
    EXPECT_TRUE(screen->onboardingComplete());
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::onboardingComplete);
    EXPECT_EQ(Utils::getAvatarExperienceChoice(), AvatarZelvoVpnScreen::directChoice);
    EXPECT_TRUE(Utils::getProtectionChoiceSkipped());
    runFor(1000);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(translatedFive("welcome_protect_").contains(lines[0].text));
    EXPECT_TRUE(lines[0].replace);
    // The welcome is one of the five texts, replaces what was shown, and comes exactly
    // `welcomeDelayMs` after the choice.
    EXPECT_EQ(lines[0].atMs - chosen, AvatarZelvoVpnScreen::welcomeDelayMs);
}

TEST_F(HomeScreenTest, ClassicChoiceSwitchesToTheClassicFormAndSaysSo)
{
    Utils::saveVpnType(VpnTypeEnum::avatar);
    startAndCheck();
    int switched = 0;
    AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::vpnTypeWasChanged), &observer,
                                     [&switched](const QVariant &) { ++switched; });
    // The flag is set to true first, so the `false` below shows that the classic choice clears it.
    Utils::saveProtectionChoiceSkipped(true);
    screen->selectExperience(AvatarZelvoVpnScreen::classicChoice);
    spin();
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(Utils::getCurrentVpnType(), VpnTypeEnum::zelvo);
    EXPECT_TRUE(snackBars.contains(tr("switched_to_classic_vpn")));
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::onboardingComplete);
    EXPECT_FALSE(Utils::getProtectionChoiceSkipped());
    runFor(1000);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(translatedFive("welcome_protect_").contains(lines[0].text));
    AppNotificationCenter::unsubscribe(&observer);
}

TEST_F(HomeScreenTest, StepByStepGoesThroughTheChatBeforeTheServerButtons)
{
    startAndCheck();
    Utils::saveProtectionChoiceSkipped(true);
    const qint64 chosen = clock.elapsedMs();
    screen->selectExperience(AvatarZelvoVpnScreen::stepByStepChoice);
    spin();
    // The step-by-step choice clears the skip flag and leaves the stored state at firstTime until
    // the chat is introduced.
    EXPECT_FALSE(Utils::getProtectionChoiceSkipped());
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::firstTime);

    // 7900 ms plus 200 ms brackets the change to chatIntroduced at 8000 ms after the choice, which
    // is when the explanation line comes.
    runFor(7900);
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::firstTime);
    runFor(200);
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::chatIntroduced);
    EXPECT_EQ(screen->onboardingState(), OnboardingState::chatIntroduced);
    // The chat button is highlighted only from the third line, typed at 15000 ms, when the mascot
    // points down-left.
    EXPECT_FALSE(screen->highlightChatButton());
    runFor(7000);

    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, tr("onboarding_welcome_message"));
    EXPECT_TRUE(lines[0].replace);
    // Welcome at 1000 ms, explanation at 8000 ms, tap-the-chat at 15000 ms; the last two have 24
    // px of spacing before them.
    EXPECT_EQ(lines[0].atMs - chosen, 1000);
    EXPECT_EQ(lines[1].text, tr("onboarding_explanation_message"));
    EXPECT_EQ(lines[1].spacingBefore, 24);
    EXPECT_EQ(lines[1].atMs - chosen, 8000);
    EXPECT_EQ(lines[2].text, tr("tap_chat_button_now"));
    EXPECT_EQ(lines[2].spacingBefore, 24);
    EXPECT_EQ(lines[2].atMs - chosen, 15000);
    EXPECT_TRUE(screen->highlightChatButton());
    EXPECT_EQ(mascot(), AvatarAnimation::pointDownLeft);
    EXPECT_FALSE(screen->onboardingComplete());

    // The chat opens and the home waits until it is closed; the chat stores its own step.
    screen->openChat();
    spin();
    // One chat opened; its placeholder is the only page on the navigator, and the highlight goes
    // as the chat opens.
    EXPECT_EQ(chatsOpened, 1);
    EXPECT_FALSE(screen->highlightChatButton());
    ASSERT_EQ(Navigator::instance().depth(), 1);
    Utils::saveOnboardingState(OnboardingState::chatCompleted);
    runFor(5000);
    // Nothing about success is typed while the chat is still open.
    EXPECT_EQ(lineAt(tr("chat_success_message")), -1);

    lines.clear();
    Navigator::instance().pop();
    // The success message is typed at once on returning; the mascot raises both arms 1 s later and
    // the completion message comes 8000 ms after the return.
    spin();
    const qint64 back = clock.elapsedMs();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, tr("chat_success_message"));
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::chatCompleted);
    runFor(1000);
    EXPECT_EQ(mascot(), AvatarAnimation::bothArms);
    runFor(7000);
    EXPECT_EQ(lineAt(tr("onboarding_completion_message")) - back, 8000);
    EXPECT_FALSE(screen->onboardingComplete());
    // 1000 + 7000 + 3900 = 11900 ms after the return the onboarding is not complete yet; by 12100
    // ms it is, and it is stored.
    runFor(3900);
    EXPECT_FALSE(screen->onboardingComplete());
    runFor(200);
    EXPECT_TRUE(screen->onboardingComplete());
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::onboardingComplete);
}

TEST_F(HomeScreenTest, ANewScreenReadsTheStoredStateBack)
{
    // One stored state and choice, the state and overlay expected after a new start, and what is
    // typed first.
    struct Case {
        std::optional<OnboardingState> stored;
        std::optional<QString> choice;
        OnboardingState expected;
        bool overlay;
        const char *firstText; // nullptr: a random welcome; "": nothing
    };
    const QString step = AvatarZelvoVpnScreen::stepByStepChoice;
    const QString direct = AvatarZelvoVpnScreen::directChoice;
    const QString classic = AvatarZelvoVpnScreen::classicChoice;
    // Unfinished step-by-step states go back to firstTime and type the welcome again; a direct or
    // classic choice, or a completed state, reads as complete with a random welcome; nothing
    // stored shows the overlay and types nothing.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, OnboardingState::firstTime, true, ""},
        {OnboardingState::chatIntroduced, step, OnboardingState::firstTime, false, "onboarding_welcome_message"},
        {OnboardingState::chatCompleted, step, OnboardingState::firstTime, false, "onboarding_welcome_message"},
        {OnboardingState::protectMeIntroduced, step, OnboardingState::firstTime, false, "onboarding_welcome_message"},
        {OnboardingState::protectMeCompleted, direct, OnboardingState::onboardingComplete, false, nullptr},
        {OnboardingState::chatIntroduced, classic, OnboardingState::onboardingComplete, false, nullptr},
        {OnboardingState::onboardingComplete, step, OnboardingState::onboardingComplete, false, nullptr},
        {OnboardingState::onboardingComplete, std::nullopt, OnboardingState::onboardingComplete, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.stored ? enumName(*c.stored).toStdString() : "none") << " / "
                                        << c.choice.value_or(QStringLiteral("none")).toStdString());
        // Both keys are removed so that each case starts from only what it stores.
        zelvo::PreferencesStore::shared().remove(QStringLiteral("avatarVpnOnboardingStateKey"));
        zelvo::PreferencesStore::shared().remove(QStringLiteral("avatarExperienceChoiceKey"));
        if (c.stored)
            Utils::saveOnboardingState(*c.stored);
        if (c.choice)
            Utils::saveAvatarExperienceChoice(*c.choice);
        // From the second case on, the previous case's screen is disposed first.
        if (screen)
            restart();
        else
            startAndCheck();
        // 3500 ms is long enough for the one line each case expects.
        runFor(3500);
        EXPECT_EQ(screen->onboardingState(), c.expected);
        EXPECT_EQ(Utils::getCurrentOnboardingState(), c.expected);
        EXPECT_EQ(screen->showExperienceSelection(), c.overlay);
        // The texts wait for the first check in steps of 2 s, then come after their own delay.
        if (!c.firstText) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_TRUE(translatedFive("welcome_protect_").contains(lines[0].text));
            EXPECT_EQ(lines[0].atMs - mountedAt, AvatarZelvoVpnScreen::checkingRetryMs + AvatarZelvoVpnScreen::welcomeDelayMs);
        } else if (!*c.firstText) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].text, tr(c.firstText));
            EXPECT_EQ(lines[0].atMs - mountedAt, AvatarZelvoVpnScreen::checkingRetryMs + AvatarZelvoVpnScreen::onboardingStartMs);
        }
        // A classic choice read back at a start does not switch the form again.
        EXPECT_TRUE(snackBars.isEmpty());
    }
}

TEST_F(HomeScreenTest, AStepLeftUnfinishedStartsAgainAfterARestartAndACompletedOneStays)
{
    // 9000 ms is past the 8000 ms change, so chatIntroduced is stored before the restart.
    startAndCheck();
    screen->selectExperience(AvatarZelvoVpnScreen::stepByStepChoice);
    runFor(9000);
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::chatIntroduced);

    // The restart stores firstTime again, and within 3.1 s the welcome is typed anew.
    restart();
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::firstTime);
    runFor(3100);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, tr("onboarding_welcome_message"));

    screen->dispose();
    // With firstTime stored and a direct choice, the restarted screen completes the onboarding
    // without the overlay.
    Utils::saveAvatarExperienceChoice(AvatarZelvoVpnScreen::directChoice);
    restart();
    runFor(3000);
    EXPECT_TRUE(screen->onboardingComplete());
    EXPECT_FALSE(screen->showExperienceSelection());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(translatedFive("welcome_protect_").contains(lines[0].text));
}

TEST_F(HomeScreenTest, TheSettingsResetShowsTheChoiceAgainAndATabSelectionChangesNothing)
{
    Utils::saveOnboardingState(OnboardingState::onboardingComplete);
    Utils::saveAvatarExperienceChoice(AvatarZelvoVpnScreen::directChoice);
    startAndCheck();
    runFor(3000);
    ASSERT_TRUE(screen->onboardingComplete());

    // Selecting the VPN tab again: a status check and a new periodic check, no onboarding step.
    lines.clear();
    backend.clearLog();
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::avatarScreenShouldChange));
    spin();
    EXPECT_TRUE(screen->onboardingComplete());
    EXPECT_TRUE(screen->periodicCheckRunning());
    EXPECT_TRUE(waitUntil([&] { return requests("listNetworkGroups") >= 1; }));
    runFor(3000);
    EXPECT_TRUE(lines.empty());

    // The settings' reset: first time, no choice, the assistant form.
    Utils::saveOnboardingState(OnboardingState::firstTime);
    Utils::clearAvatarExperienceChoice();
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::avatarScreenShouldChange));
    spin();
    EXPECT_TRUE(screen->showExperienceSelection());
    EXPECT_FALSE(screen->onboardingComplete());
    runFor(10000);
    EXPECT_TRUE(lines.empty());

    // With a choice still stored, the onboarding starts again at once.
    Utils::saveAvatarExperienceChoice(AvatarZelvoVpnScreen::stepByStepChoice);
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::avatarScreenShouldChange));
    spin();
    EXPECT_FALSE(screen->showExperienceSelection());
    runFor(1100);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, tr("onboarding_welcome_message"));
}

TEST_F(HomeScreenTest, ThePeriodicCheckRunsOnlyWhileTheVpnTabIsCurrent)
{
    AppState::currentTab = TabsEnum::home;
    startAndCheck();
    // With the home tab current, no check is running and no list request is sent in 15 s.
    EXPECT_FALSE(screen->periodicCheckRunning());
    backend.clearLog();
    runFor(15000);
    EXPECT_EQ(requests("listNetworkGroups"), 0);

    AppState::currentTab = TabsEnum::vpn;
    // Started by hand with the VPN tab current; 21 s of clock bring exactly three list requests,
    // and waitUntil lets their replies arrive.
    screen->startPeriodicVpnCheck();
    EXPECT_TRUE(screen->periodicCheckRunning());
    runFor(21000);
    // No server in the cached list: every tick's check reloads the list.
    EXPECT_TRUE(waitUntil([&] { return requests("listNetworkGroups") >= 3; }));
    EXPECT_EQ(requests("listNetworkGroups"), 3);

    // Once the settings tab is current, the check stops within 7 s and sends nothing in the next
    // 14 s.
    AppState::currentTab = TabsEnum::settings;
    runFor(7000);
    EXPECT_FALSE(screen->periodicCheckRunning());
    const int before = requests("listNetworkGroups");
    runFor(14000);
    EXPECT_EQ(requests("listNetworkGroups"), before);
}

TEST_F(HomeScreenTest, WaitsForTheCheckEndWithTheScreen)
{
    Utils::saveOnboardingState(OnboardingState::onboardingComplete);
    Utils::saveAvatarExperienceChoice(AvatarZelvoVpnScreen::directChoice);
    start();
    // The first frame: the welcome waits for the check, whose reply is held back.
    clock.runDue();
    // The 5 s advance runs with holds off; with holds back on, the check is still going when the
    // screen is disposed.
    clock.setHoldsForRealWaits(false);
    clock.advanceBy(5000);
    clock.setHoldsForRealWaits(true);
    ASSERT_TRUE(screen->server()->isCheckingVpn());
    screen->dispose();
    // Up to 10 minutes of clock: afterwards no timer is left pending, so all of the disposed
    // screen's waits have ended.
    clock.runUntilIdle(10 * 60 * 1000);
    EXPECT_FALSE(clock.hasPending());
    // The check's reply comes in late and types nothing.
    spin();
    runFor(5000);
    EXPECT_TRUE(lines.empty());
}

TEST_F(HomeScreenTest, DisposalInTheMiddleOfTypedSequencesTouchesNothing)
{
    startAndCheck();
    screen->selectExperience(AvatarZelvoVpnScreen::stepByStepChoice);
    // Disposed at 3000 ms, after the welcome and before the 8000 ms change: for the next 30 s
    // nothing is typed, stored, highlighted or pointed.
    runFor(3000);
    ASSERT_EQ(lines.size(), 1u);
    screen->dispose();
    runFor(30000);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::firstTime);
    EXPECT_FALSE(screen->highlightChatButton());
    EXPECT_NE(mascot(), AvatarAnimation::pointDownLeft);

    // The screen object itself goes while the return from the chat types on.
    Utils::saveOnboardingState(OnboardingState::chatIntroduced);
    Utils::saveAvatarExperienceChoice(AvatarZelvoVpnScreen::stepByStepChoice);
    // Per the table, the restart goes back to firstTime; 16 s is long enough to reach
    // chatIntroduced again before the chat is opened.
    restart();
    runFor(16000);
    ASSERT_EQ(screen->onboardingState(), OnboardingState::chatIntroduced);
    screen->openChat();
    spin();
    Navigator::instance().pop();
    runFor(2000);
    // 2 s after the return, the stored state reads chatCompleted.
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::chatCompleted);
    // A QPointer shows that the typewriter is deleted together with the screen; 20 s later the
    // state has not moved on to complete.
    QPointer<ZelvoMarkdownTypewriterController> typewriter = screen->typewriter();
    screen->dispose();
    screen.reset();
    EXPECT_FALSE(typewriter);
    runFor(20000);
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::chatCompleted);
}

TEST_F(HomeScreenTest, IdleSleepAndWakeUp)
{
    Utils::saveOnboardingState(OnboardingState::onboardingComplete);
    Utils::saveAvatarExperienceChoice(AvatarZelvoVpnScreen::directChoice);
    startAndCheck();
    // Half a second past the idle timeout the mascot sleeps and the last override is the sleeping
    // sound.
    runFor(UserIdleManager::idleTimeoutMs + 500);
    EXPECT_EQ(mascot(), AvatarAnimation::isSleeping);
    ASSERT_FALSE(overrides.empty());
    EXPECT_EQ(overrides.back(), tr("zelvo_sleeping_sound"));

    overrides.clear();
    // Activity clears the override at once; after `wakeUpDelayMs` a wake-up text comes and the
    // mascot stretches, and the text is cleared between `wakeUpTextMs` - 200 and + 100 ms.
    screen->reportActivity();
    spin();
    ASSERT_EQ(overrides.size(), 1u);
    EXPECT_EQ(overrides[0], std::nullopt);
    runFor(AvatarZelvoVpnScreen::wakeUpDelayMs);
    ASSERT_EQ(overrides.size(), 2u);
    ASSERT_TRUE(overrides[1]);
    EXPECT_TRUE(translatedFive("wake_up_protect_").contains(*overrides[1]));
    EXPECT_EQ(mascot(), AvatarAnimation::isStretching);
    runFor(AvatarZelvoVpnScreen::wakeUpTextMs - 200);
    EXPECT_EQ(overrides.size(), 2u);
    runFor(300);
    ASSERT_EQ(overrides.size(), 3u);
    EXPECT_EQ(overrides[2], std::nullopt);
}

TEST_F(HomeScreenTest, WakingUpDuringTheOnboardingPointsAtTheChat)
{
    startAndCheck();
    screen->selectExperience(AvatarZelvoVpnScreen::stepByStepChoice);
    runFor(UserIdleManager::idleTimeoutMs + 500);
    EXPECT_EQ(mascot(), AvatarAnimation::isSleeping);
    overrides.clear();
    // During the onboarding, within 100 ms there are two overrides: a clear, then the tutorial
    // text; after `wakeUpTextMs` the mascot points at the chat.
    screen->reportActivity();
    runFor(100);
    ASSERT_EQ(overrides.size(), 2u);
    EXPECT_EQ(overrides[1], tr("wake_up_onboarding_tutorial"));
    runFor(AvatarZelvoVpnScreen::wakeUpTextMs);
    EXPECT_EQ(mascot(), AvatarAnimation::pointDownLeft);
    // The tutorial text stays until the next change.
    EXPECT_EQ(overrides.size(), 2u);
}

TEST_F(HomeScreenTest, TheLaughTextGoesWhenTheDragIsCancelledToo)
{
    Utils::saveOnboardingState(OnboardingState::onboardingComplete);
    Utils::saveAvatarExperienceChoice(AvatarZelvoVpnScreen::directChoice);
    startAndCheck();
    // The home view's mascot player, wired as the view wires it.
    ZelvoAnimationWidgetState player;
    player.setController(screen->zelvoController());
    QObject::connect(&player, &ZelvoAnimationWidgetState::bigLaugh, screen.get(), &AvatarZelvoVpnScreen::onMascotLaugh);
    QObject::connect(&player, &ZelvoAnimationWidgetState::release, screen.get(), &AvatarZelvoVpnScreen::onMascotReleased);
    overrides.clear();
    player.dragStarted();
    // After 1.6 s of dragging there is exactly one override, a laugh text.
    runFor(1600);
    ASSERT_EQ(overrides.size(), 1u);
    ASSERT_TRUE(overrides[0]);
    EXPECT_TRUE(translatedFive("laugh_zelvo_").contains(*overrides[0]));
    // The drag handler's cancel ends the drag the same way as a release.
    player.dragFinished();
    // The laugh text is cleared between `laughEndMs` - 200 and + 100 ms after the drag ends.
    runFor(AvatarZelvoVpnScreen::laughEndMs - 200);
    EXPECT_EQ(overrides.size(), 1u);
    runFor(300);
    ASSERT_EQ(overrides.size(), 2u);
    EXPECT_EQ(overrides[1], std::nullopt);
}

TEST_F(HomeScreenTest, TheStoredVpnTypeSwapsTheTabBetweenTheTwoForms)
{
    // The container builds its assistant tab with this factory, which is set back to null at the
    // end so other tests do not use it.
    NetworkContainerScreen::makeAvatarVpnTab = &AvatarZelvoVpnScreen::makeTabRoute;
    TabPreferences::setInstance(nullptr);
    Utils::saveOnboardingState(OnboardingState::onboardingComplete);
    Utils::saveAvatarExperienceChoice(AvatarZelvoVpnScreen::directChoice);
    Utils::saveVpnType(VpnTypeEnum::avatar);
    Navigator::instance().push(NetworkContainerScreen::makeRoute());
    spin();
    auto *container = qobject_cast<NetworkContainerScreen *>(Navigator::instance().top()->screen());
    ASSERT_TRUE(container);
    ASSERT_TRUE(waitUntil([&] { return container->assistantMode(); }));
    // A QPointer, because switching forms may delete the assistant screen; the checks below accept
    // it being gone or unmounted.
    QPointer<AvatarZelvoVpnScreen> assistant = qobject_cast<AvatarZelvoVpnScreen *>(container->vpnTab()->screen());
    ASSERT_TRUE(assistant);
    EXPECT_TRUE(assistant->mounted());
    ASSERT_TRUE(waitUntil([&] { return !assistant->server()->isCheckingVpn(); }));

    // The classic button of the assistant: the tab becomes the classic screen.
    assistant->switchToClassic();
    ASSERT_TRUE(waitUntil([&] { return !container->assistantMode(); }));
    EXPECT_TRUE(qobject_cast<ZelvoVPNScreen *>(container->vpnTab()->screen()));
    EXPECT_TRUE(!assistant || !assistant->mounted());
    EXPECT_FALSE(assistant && assistant->periodicCheckRunning());

    // And back, as the settings switch it.
    Utils::saveVpnType(VpnTypeEnum::avatar);
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::vpnTypeWasChanged));
    ASSERT_TRUE(waitUntil([&] { return container->assistantMode(); }));
    auto *again = qobject_cast<AvatarZelvoVpnScreen *>(container->vpnTab()->screen());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->mounted());
    NetworkContainerScreen::makeAvatarVpnTab = nullptr;
}

} // namespace
