// The settings screen against the stand-in backend on the virtual clock: the role gates, the
// start tab, the assistant's onboarding reset, the support access code, the join-pass sheet and
// quitting.
#include "devices/network_fixture.h"

#include "core/base/settings.h"
#include "core/events/app_notification_center.h"
#include "core/security/stored_preferences.h"
#include "core/tunnels/vpn_manager.h"
#include "models/notification_model.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/network_switcher/leave_confirm_dialog.h"
#include "screens/settings/dev_connect_edit.h"
#include "screens/settings/settings_dialogs.h"
#include "screens/settings/settings_screen.h"
#include "shell/route.h"
#include "shell/screen_routes.h"
#include "utils/fake_desktop_services.h"
#include "widgets/confirm_dialog.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QPointer>

namespace {

using zelvo::test::runTask;

// Each test gets a "Home lab" network. The process exit and the screen routes are replaced by
// recorders, and TearDown clears them again.
class SettingsTest : public NetworkScreenTest {
protected:
    void SetUp() override
    {
        NetworkScreenTest::SetUp();
        networkId = makeNetwork(QStringLiteral("Home lab"));
        // In place of ending the process, the hook records the exit code, the virtual time and how
        // many stopTunnel calls the channel had seen by then.
        SettingsScreen::exitProcess = [this](int code) {
            exits.push_back({code, clock.elapsedMs(), channel->networkIds(QStringLiteral("stopTunnel")).size()});
        };
        // Each route hook records a name in pages and returns a placeholder route, so a test sees
        // which screen a tap would open without building it.
        ScreenRoutes::certificateList = [this] { return opened(QStringLiteral("keys")); };
        ScreenRoutes::profileTransfer = [this](bool importOnly) {
            return opened(importOnly ? QStringLiteral("import") : QStringLiteral("transfer"));
        };
        ScreenRoutes::joinPass = [this](const QString &code) { return opened(QStringLiteral("pass ") + code); };
    }
    void TearDown() override
    {
        // The quit test shut the process's tunnels down; the process goes on here.
        VpnManager::instance().allowStartsAgain();
        // The hooks are reset to empty, so later tests see them unset.
        SettingsScreen::exitProcess = {};
        ScreenRoutes::certificateList = {};
        ScreenRoutes::profileTransfer = {};
        ScreenRoutes::joinPass = {};
        ScreenRoutes::notifications = {};
        ScreenRoutes::faqVideos = {};
        // Unsetting the variable and reloading keeps an access code set by one test out of the
        // next.
        qunsetenv("ZELVOMESH_SUPPORT_ACCESS_CODE");
        zelvo::reloadSettings();
        NetworkScreenTest::TearDown();
    }

    // The next snack bar shows at once, whatever showed before.
    void freshSnackBars()
    {
        // The messenger is cleared and reattached and the showing flag dropped, so the next snack
        // bar is not queued behind an earlier one.
        SnackBarMessenger::instance().clear();
        SnackBarMessenger::instance().attach();
        Elements::snackBarShowing = false;
    }

    Route *opened(const QString &what)
    {
        // Records the name in pages; the placeholder route is titled "settings", and its last
        // argument is what showBack() reads as true in UnsetHooksOpenMarkedPlaceholders.
        pages << what;
        return PlaceholderPage::makeRoute(QStringLiteral("settings"), what, true);
    }

    // The settings page, mounted, once its first group listing has come back.
    SettingsScreen *openSettings(bool page = true)
    {
        // Clearing the log first means the wait below sees this screen's own listNetworkGroups
        // request, not one from before.
        backend.clearLog();
        Route *route = Navigator::instance().push(SettingsScreen::makeRoute(page));
        auto *screen = qobject_cast<SettingsScreen *>(route->screen());
        // Done only once the request has been sent and the screen has stopped fetching.
        EXPECT_TRUE(waitUntil([&] { return !requestsOf("listNetworkGroups").empty() && !screen->fetchingGroups(); }));
        flush();
        return screen;
    }

    bool waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer real;
        real.start();
        while (!done() && real.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.runDue();
        }
        return done();
    }

    template <typename T>
    static T *top()
    {
        Route *route = Navigator::instance().top();
        return route ? qobject_cast<T *>(route->screen()) : nullptr;
    }

    // Types the code into the access-code dialog and confirms (or cancels with nullopt).
    void enterAccessCode(SettingsScreen *screen, std::optional<QString> code)
    {
        // updateShowLog opens the access-code dialog that the steps below fill in.
        screen->updateShowLog();
        auto *dialog = top<AccessCodeDialog>();
        ASSERT_NE(dialog, nullptr);
        if (!code) {
            dialog->cancel();
        } else {
            dialog->setText(*code);
            dialog->confirm();
        }
        flush();
    }

    // One entry per call to the exit hook: the code, the virtual time of the call and the count of
    // stopTunnel calls made before it.
    struct Exit {
        int code;
        qint64 atMs;
        std::size_t stopsBefore;
    };

    QString networkId;
    QStringList pages;
    std::vector<Exit> exits;
};

TEST_F(SettingsTest, KeysAndProfileTransferAreForOwnersAndAdminsOnly)
{
    SettingsScreen *screen = openSettings();
    ASSERT_NE(screen, nullptr);
    // The listing of this user's own network leaves the owner's role.
    EXPECT_EQ(AppState::userRole, ZelvomeshRole::owner);
    EXPECT_TRUE(screen->isNetworkAdmin());

    // Owner and admin are admitted. Hub admin and device are refused.
    const struct {
        ZelvomeshRole role;
        bool admitted;
    } cases[] = {
        {ZelvomeshRole::owner, true},
        {ZelvomeshRole::admin, true},
        {ZelvomeshRole::hubAdmin, false},
        {ZelvomeshRole::device, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role.name().toStdString());
        AppState::userRole = c.role;
        pages.clear();
        snackBars.clear();
        // A fresh messenger before each tap lets both refusals show, which is why a refused role
        // expects the same message twice.
        freshSnackBars();
        EXPECT_EQ(screen->isNetworkAdmin(), c.admitted);
        screen->callCertificateList();
        flush();
        freshSnackBars();
        screen->callZelvoProfileTransfer();
        flush();
        if (c.admitted) {
            EXPECT_EQ(pages, (QStringList{"keys", "transfer"}));
            EXPECT_TRUE(snackBars.isEmpty());
        } else {
            EXPECT_TRUE(pages.isEmpty());
            EXPECT_EQ(snackBars, (QStringList(2, Utils::getString("you_do_not_have_permission_to_see_this_page"))));
        }
        // Pops every placeholder the admitted roles opened, so the next role starts from the
        // settings page.
        while (top<PlaceholderPage>())
            Navigator::instance().pop();
    }
}

TEST_F(SettingsTest, UnsetHooksOpenMarkedPlaceholders)
{
    SettingsScreen *screen = openSettings();
    // The notifications and FAQ hooks are never set in SetUp, so with this one cleared, all three
    // taps meet unset hooks.
    ScreenRoutes::certificateList = {};
    const struct {
        void (SettingsScreen::*tap)();
        const char *screenName;
    } cases[] = {
        {&SettingsScreen::callCertificateList, "CertificateListScreen"},
        {&SettingsScreen::showNotifications, "NotificationScreen"},
        {&SettingsScreen::openFaqVideos, "FaqVideosScreen"},
    };
    for (const auto &c : cases) {
        (screen->*c.tap)();
        auto *placeholder = top<PlaceholderPage>();
        ASSERT_NE(placeholder, nullptr) << c.screenName;
        // An unset hook opens a placeholder that names the intended screen and has a back button.
        EXPECT_EQ(placeholder->screenName(), QString::fromLatin1(c.screenName));
        EXPECT_TRUE(placeholder->showBack());
        Navigator::instance().pop();
    }
    // The leave-network dialog opens with no hook at all.
    screen->showLeaveNetwork();
    EXPECT_NE(top<LeaveConfirmDialog>(), nullptr);
}

TEST_F(SettingsTest, TheChosenDefaultTabIsStoredAndShown)
{
    // The settings tab is current in this process; nothing is stored yet.
    AppState::currentTab = TabsEnum::settings;
    SettingsScreen *screen = openSettings();
    // With nothing stored, the default is vpn, even though the settings tab is current.
    EXPECT_EQ(screen->defaultTab(), TabsEnum::vpn);

    screen->showDefaultTabDialog();
    auto *dialog = top<DefaultTabDialog>();
    ASSERT_NE(dialog, nullptr);
    // Index 1 is vpn and index 0 is home, as the confirm below shows.
    EXPECT_EQ(dialog->choice(), 1) << "opens on the current default";
    dialog->setChoice(0);
    dialog->cancel();
    flush();
    EXPECT_EQ(screen->defaultTab(), TabsEnum::vpn) << "cancel changes nothing";

    screen->showDefaultTabDialog();
    dialog = top<DefaultTabDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->setChoice(0);
    dialog->confirm();
    // Reading the result only after the dialog has gone waits out the confirm's work.
    ASSERT_TRUE(waitUntil([] { return top<DefaultTabDialog>() == nullptr; }));
    EXPECT_EQ(screen->defaultTab(), TabsEnum::home);
    EXPECT_EQ(screen->defaultTabKey(), "home");
    // What the next start reads.
    AppState::currentTab = TabsEnum::unknown;
    // The stored choice, not the process's current tab, decides the tab of the next start.
    EXPECT_EQ(Utils::getCurrentTab(), TabsEnum::home);
}

TEST_F(SettingsTest, ResettingTheOnboardingHandsTheVpnTabToTheAssistant)
{
    // Setting these three first gives the reset something to undo.
    Utils::saveVpnType(VpnTypeEnum::zelvo);
    Utils::saveOnboardingState(OnboardingState::chatCompleted);
    Utils::saveAvatarExperienceChoice(QStringLiteral("avatar_direct"));
    QStringList posted;
    // Records each notification's name in the order posted; the recorder is unsubscribed once the
    // dialog has closed.
    for (const char *name : {AppNotificationName::syncAll, AppNotificationName::avatarScreenShouldChange})
        AppNotificationCenter::subscribe(QString::fromLatin1(name), &recorder,
                                         [&posted, name](const QVariant &) { posted << QString::fromLatin1(name); });
    SettingsScreen *screen = openSettings();

    screen->showInteractiveOnboardingDialog();
    auto *dialog = top<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), Utils::getString("interactive_onboarding"));
    dialog->confirm();
    ASSERT_TRUE(waitUntil([] { return top<ConfirmDialog>() == nullptr; }));
    flush();
    AppNotificationCenter::unsubscribe(&recorder);

    // After the reset: the assistant's VPN type, the first-time onboarding state, no experience
    // choice, both notifications in this order and one success snack bar.
    EXPECT_EQ(Utils::getCurrentVpnType(), VpnTypeEnum::avatar);
    EXPECT_EQ(Utils::getCurrentOnboardingState(), OnboardingState::firstTime);
    EXPECT_FALSE(Utils::getAvatarExperienceChoice().has_value());
    EXPECT_EQ(posted, (QStringList{"syncAllNotification", "avatarScreenShouldChangeNotification"}));
    EXPECT_EQ(snackBars, QStringList{Utils::getString("onboarding_reset_success")});
}

TEST_F(SettingsTest, OnlyTheExactAccessCodeFlipsTheHiddenLogItem)
{
    // reloadSettings rereads the environment, so the configured code takes effect.
    qputenv("ZELVOMESH_SUPPORT_ACCESS_CODE", "Sup0rtDeskAccess7Code!");
    zelvo::reloadSettings();
    SettingsScreen *screen = openSettings();
    const QString code = QStringLiteral("Sup0rtDeskAccess7Code!");
    const QString invalid = Utils::getString("invalid_code");

    // The match is exact: a different case, a leading or trailing space or an empty entry is
    // refused with a notice. A cancel changes nothing and shows nothing. Each exact entry toggles
    // the item, and a wrong code while the item shows leaves it showing.
    const struct {
        std::optional<QString> typed;
        bool showLogAfter;
        bool invalidNotice;
    } steps[] = {
        {code.toLower(), false, true},
        {code + QLatin1Char(' '), false, true},
        {QLatin1Char(' ') + code, false, true},
        {QString(), false, true},
        {std::nullopt, false, false}, // cancelled
        {code, true, false},
        {std::nullopt, true, false},
        {code.left(code.size() - 1), true, true},
        {code, false, false}, // the same code hides it again
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.typed.value_or(QStringLiteral("<cancel>")).toStdString());
        snackBars.clear();
        freshSnackBars();
        enterAccessCode(screen, step.typed);
        EXPECT_EQ(screen->showLog(), step.showLogAfter);
        EXPECT_EQ(snackBars, step.invalidNotice ? QStringList{invalid} : QStringList{});
    }
    // A new settings screen starts with the item hidden.
    EXPECT_FALSE(SettingsScreen(true).showLog());

    // With no code configured, nothing opens the item, an empty entry included.
    qputenv("ZELVOMESH_SUPPORT_ACCESS_CODE", "");
    // With an empty configured code, even an empty entry matches nothing.
    zelvo::reloadSettings();
    ASSERT_TRUE(zelvo::settings().supportAccessCode.isEmpty());
    EXPECT_FALSE(SettingsScreen::isSupportAccessCode(QString()));
    enterAccessCode(screen, QString());
    EXPECT_FALSE(screen->showLog());
}

TEST_F(SettingsTest, PassCodesAreGroupedInFoursAsTypedAndLinksGiveTheirCode)
{
    // The link is made from the configured web domain and "/bp/".
    const QString link = QStringLiteral("https://") + zelvo::settings().webDomain + QStringLiteral("/bp/");
    const struct {
        QString typed;
        QString shown;
    } cases[] = {
        {"", ""},
        {"abcd", "abcd"},
        {"abcde", "abcd-e"},
        {"abcd-", "abcd"},
        {"AB12CD34", "AB12-CD34"},
        {"abcd-efgh-ijkl", "abcd-efgh-ijkl"},
        // Codes of other forms are the backend's: kept whole, whatever their length.
        {"ABCDEFGH12345678", "ABCDEFGH12345678"},
        {"abcd-efgh-ijklmn", "abcdefghijklmn"},
        {"TRY-PASS-1", "TRY-PASS-1"},
        {"ab-cdef-gh", "ab-cdef-gh"},
        {"bp_abc123", "bp_abc123"},
        {"ab cd!ef?gh#ij", "ab cd!ef?gh#ij"},
        // A pasted link: its code, grouped when it has the grouping's form.
        {link + "bp_link", "bp_link"},
        {"  " + link + "q7rt9kw2mx4p\n", "q7rt-9kw2-mx4p"},
        {"https://elsewhere.example/bp/bp_abc", "https://elsewhere.example/bp/bp_abc"},
    };
    // Groups of four are joined by hyphens: "abcde" gives "abcd-e", and a trailing hyphen is
    // dropped. A text of any other form is kept as typed, except "abcd-efgh-ijklmn", which loses
    // its hyphens. A link on the configured domain, even with blanks around it, gives its code.
    // Links to other hosts stay whole.
    for (const auto &c : cases)
        EXPECT_EQ(OrvellaPassSheet::formatCode(c.typed), c.shown) << c.typed.toStdString();

    // The sheet hands the field its formatted text once, and takes that text back unchanged.
    SettingsScreen *screen = openSettings();
    screen->showOrvellaPassModal();
    auto *sheet = top<OrvellaPassSheet>();
    ASSERT_NE(sheet, nullptr);
    QStringList reformats;
    QObject::connect(sheet, &OrvellaPassSheet::reformatted, &recorder, [&](const QString &t) { reformats << t; });
    // Setting the already-formatted text again emits no further reformat, so the field is
    // rewritten once.
    sheet->setCode(QStringLiteral("abcd1234efgh"));
    EXPECT_EQ(reformats, QStringList{"abcd-1234-efgh"});
    sheet->setCode(reformats.last());
    EXPECT_EQ(reformats.size(), 1);
    EXPECT_EQ(sheet->code(), "abcd-1234-efgh");
}

TEST_F(SettingsTest, ThePassSheetOpensTheJoinPassScreenWithTheCode)
{
    SettingsScreen *screen = openSettings();
    screen->showOrvellaPassModal();
    auto *sheet = top<OrvellaPassSheet>();
    ASSERT_NE(sheet, nullptr);
    // A blank code neither closes the sheet nor opens a page.
    sheet->setCode(QStringLiteral("   "));
    sheet->confirm();
    flush();
    EXPECT_EQ(top<OrvellaPassSheet>(), sheet) << "blanks leave the sheet open";
    EXPECT_TRUE(pages.isEmpty());

    sheet->setCode(QStringLiteral("q7rt9kw2mx4p"));
    sheet->confirm();
    flush();
    // The grouped form of the code reaches the join-pass hook.
    EXPECT_EQ(pages, QStringList{"pass q7rt-9kw2-mx4p"});
    EXPECT_NE(top<PlaceholderPage>(), nullptr) << "the sheet gave way to the join-pass screen";

    // A code of the backend's own form goes as it was typed.
    screen->showOrvellaPassModal();
    sheet = top<OrvellaPassSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->setCode(QStringLiteral("TRY-PASS-1"));
    sheet->confirm();
    flush();
    // A code of the backend's own form reaches the hook unchanged.
    EXPECT_EQ(pages.last(), "pass TRY-PASS-1");
}

TEST_F(SettingsTest, TheBellCountsUnreadNotifications)
{
    SettingsScreen *screen = openSettings();
    auto notification = [](const char *id, NotificationStatus status) {
        auto n = std::make_shared<NotificationModel>();
        n->notificationID = QString::fromLatin1(id);
        n->status = status;
        return n;
    };
    AppState::userNotifications.clear();
    EXPECT_EQ(screen->unreadCount(), 0);
    AppState::userNotifications = {notification("a", NotificationStatus::unread), notification("b", NotificationStatus::read),
                                   notification("c", NotificationStatus::unread), notification("d", NotificationStatus::unread)};
    // Three of the four notifications are unread.
    EXPECT_EQ(screen->unreadCount(), 3);
}

TEST_F(SettingsTest, QuittingStopsEveryTunnelOneStillStartingTooThenEndsTheProcessFourSecondsLater)
{
    SettingsScreen *screen = openSettings();
    // With auto-advance off, virtual time moves only through advanceBy, so the timing checks below
    // are exact.
    clock.setAutoAdvance(false);
    // Another network's tunnel is still coming up when quit is tapped.
    const QString starting = QStringLiteral("network-still-starting");
    // The second tunnel's start takes 3000 ms of virtual time.
    channel->delayMs[QStringLiteral("startTunnel")] = 3000;
    auto start = Utils::startTunnelWithConfig(AppState::userCurrentNetwork->networkSetupResponse->wgConfig, starting);
    // Clearing the calls leaves only the stops sent by the quit to be counted.
    channel->calls.clear();
    QCoro::Task<> quitting = screen->quitApp();
    // One millisecond before the start ends there is still no stop: the quit waits until the
    // starting tunnel is up.
    clock.advanceBy(2999);
    flush();
    EXPECT_TRUE(channel->networkIds(QStringLiteral("stopTunnel")).empty());
    clock.advanceBy(1);
    ASSERT_TRUE(waitUntil([&] { return !channel->networkIds(QStringLiteral("stopTunnel")).empty(); }));
    flush();
    const qint64 stoppedAt = clock.elapsedMs();
    std::vector<std::string> stopped = channel->networkIds(QStringLiteral("stopTunnel"));
    std::sort(stopped.begin(), stopped.end());
    // Both lists are sorted because the order of the two stops is not fixed.
    std::vector<std::string> expected{networkId.toStdString(), starting.toStdString()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stopped, expected);
    EXPECT_EQ(snackBars, QStringList{Utils::getString("quitting_the_app")});
    // Nothing starts any more.
    EXPECT_FALSE(runTask(Utils::startTunnelWithConfig(AppState::userCurrentNetwork->networkSetupResponse->wgConfig)));
    // One millisecond short of the delay, there has been no exit yet.
    clock.advanceBy(SettingsScreen::quitDelayMs - 1);
    EXPECT_TRUE(exits.empty());
    // Leaving the settings does not cancel the exit.
    Navigator::instance().clear();
    // The exit comes exactly quitDelayMs after the stops and after both stop calls, with code 0.
    clock.advanceBy(1);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].code, 0);
    EXPECT_EQ(exits[0].atMs - stoppedAt, SettingsScreen::quitDelayMs);
    EXPECT_EQ(exits[0].stopsBefore, 2u);
}

TEST_F(SettingsTest, TheVersionFooterAndTheSupportPage)
{
    zelvo::test::FakeDesktopServices desktop;
    SettingsScreen *screen = openSettings();
    EXPECT_TRUE(screen->versionText().startsWith(QStringLiteral("Version: ")));
    EXPECT_TRUE(screen->versionText().endsWith(QLatin1Char(')')));

    screen->openPrivacyPolicy();
    // With the China flag set, the support page is the China URL; with it cleared, the default
    // URL.
    Utils::setIsFromChinaCache(true);
    runTask(screen->openSupport());
    Utils::setIsFromChinaCache(false);
    runTask(screen->openSupport());
    ASSERT_EQ(desktop.opened.size(), 3u);
    EXPECT_EQ(desktop.opened[0].url.toString(), zelvo::settings().privacyPageUrl);
    EXPECT_EQ(desktop.opened[1].url.toString(), zelvo::settings().supportPageUrlChina);
    EXPECT_EQ(desktop.opened[2].url.toString(), zelvo::settings().supportPageUrl);
    // Every URL opens in an external application.
    for (const auto &o : desktop.opened)
        EXPECT_EQ(o.mode, zelvo::LaunchMode::externalApplication);
}

} // namespace
