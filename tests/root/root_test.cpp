// The root's start-up check and warning overlay on the virtual clock against the stand-in.
#include "root_fixture.h"

#include "core/base/settings.h"
#include "core/events/app_notification_center.h"
#include "utils/fake_desktop_services.h"

using namespace zelvo::test;

namespace {

class WarningOverlayTest : public RootTest {};

} // namespace

TEST_F(WarningOverlayTest, FirstCheckAtTenSecondsThenEveryMinuteAndTheOverlayOpensHalfASecondLater)
{
    const qint64 now = zelvo::nowMsSinceEpoch();
    seedWarnings({{"w1", warning(now - 1000, now + 3'600'000, false, 1)}});
    startRoot();
    backend.clearLog();

    clock.advanceBy(MyApp::firstWarningCheckDelayMs - 1);
    settle();
    EXPECT_EQ(requests("getWarnings").size(), 0u);
    advanceAndWaitForChecks(1, 1);
    EXPECT_EQ(requests("getWarnings").size(), 1u);

    clock.advanceBy(MyApp::overlayDelayMs - 1);
    EXPECT_FALSE(overlay());
    clock.advanceBy(1);
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->warningID(), "w1");
    EXPECT_FALSE(overlay()->blocking());
    EXPECT_EQ(MyApp::instance().openOverlays(), 1);
    Route *first = MyApp::instance().overlayRoute();
    // The text is typed from 2 s after the page starts.
    clock.advanceBy(WarningOverlay::messageDelayMs - 1);
    EXPECT_EQ(overlay()->typedMessage(), "");
    clock.advanceBy(1);
    EXPECT_EQ(overlay()->typedMessage(), "Maintenance tonight");

    // Each minute one check; the same warning keeps its overlay.
    const qint64 sinceFirst = MyApp::overlayDelayMs + WarningOverlay::messageDelayMs;
    advanceAndWaitForChecks(MyApp::warningCheckIntervalMs - sinceFirst - 1, 1);
    advanceAndWaitForChecks(1, 2);
    advanceAndWaitForChecks(MyApp::warningCheckIntervalMs, 3);
    EXPECT_EQ(requests("getWarnings").size(), 3u);
    EXPECT_EQ(MyApp::instance().overlayRoute(), first);
    EXPECT_EQ(overlaysOnNavigator(), 1);
}

TEST_F(WarningOverlayTest, ABlockingWarningCannotBeClosedAndLeavesOnlyWhenTheBackendStopsOrItExpires)
{
    const qint64 now = zelvo::nowMsSinceEpoch();
    startWithWarnings({{"b1", warning(now - 1000, now + 90'000, true, 1)}});
    ASSERT_TRUE(overlay());
    EXPECT_TRUE(overlay()->blocking());
    Route *route = MyApp::instance().overlayRoute();
    EXPECT_FALSE(route->barrierDismissible());
    EXPECT_FALSE(route->backDismissible());
    overlay()->dismiss();
    EXPECT_FALSE(Navigator::instance().barrierTapped(route));
    EXPECT_FALSE(Navigator::instance().maybePop());
    EXPECT_TRUE(overlay());

    // Still returned at the next check: stays. Past its expiry (10 s + 60 s + 60 s > 90 s): gone.
    advanceAndWaitForChecks(MyApp::warningCheckIntervalMs, 2);
    EXPECT_TRUE(overlay());
    advanceAndWaitForChecks(MyApp::warningCheckIntervalMs, 3);
    EXPECT_FALSE(overlay());
    EXPECT_EQ(MyApp::instance().openOverlays(), 0);
    EXPECT_FALSE(AppState::dismissedWarningIds.contains("b1"));

    // Once more, and the backend stops returning it.
    const qint64 later = zelvo::nowMsSinceEpoch();
    seedWarnings({{"b2", warning(later - 1000, later + 3'600'000, true, 2)}});
    advanceAndWaitForChecks(MyApp::warningCheckIntervalMs, 4);
    clock.advanceBy(MyApp::overlayDelayMs);
    ASSERT_TRUE(overlay());
    seedWarnings(Json::object());
    advanceAndWaitForChecks(MyApp::warningCheckIntervalMs, 5);
    EXPECT_FALSE(overlay());
    EXPECT_EQ(overlaysOnNavigator(), 0);
    EXPECT_EQ(MyApp::instance().openOverlays(), 0);
}

TEST_F(WarningOverlayTest, AClosedWarningStaysAwayButOneLeftByTheBarrierReturns)
{
    const qint64 now = zelvo::nowMsSinceEpoch();
    startWithWarnings({{"w1", warning(now - 1000, now + 3'600'000, false, 1)}});
    ASSERT_TRUE(overlay());

    // Left through the barrier: not dismissed, back at the next check.
    EXPECT_TRUE(Navigator::instance().barrierTapped(MyApp::instance().overlayRoute()));
    EXPECT_EQ(MyApp::instance().openOverlays(), 0);
    EXPECT_FALSE(MyApp::instance().currentWarning());
    advanceAndWaitForChecks(MyApp::warningCheckIntervalMs, 2);
    clock.advanceBy(MyApp::overlayDelayMs);
    ASSERT_TRUE(overlay());

    // Closed with its button: marked dismissed and never shown again in this process.
    overlay()->dismiss();
    EXPECT_TRUE(AppState::dismissedWarningIds.contains("w1"));
    EXPECT_EQ(overlaysOnNavigator(), 0);
    EXPECT_EQ(MyApp::instance().openOverlays(), 0);
    for (int check = 3; check <= 5; ++check) {
        advanceAndWaitForChecks(MyApp::warningCheckIntervalMs, check);
        clock.advanceBy(MyApp::overlayDelayMs);
        EXPECT_FALSE(overlay());
    }
    // The same warning brought by the notification is ignored as well.
    const WarningModelPtr again = WarningModel::fromJson("w1", warning(now - 1000, now + 3'600'000, false, 1));
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::warningReceived), QVariant::fromValue(again));
    clock.advanceBy(MyApp::overlayDelayMs);
    EXPECT_FALSE(overlay());
    EXPECT_EQ(MyApp::instance().openOverlays(), 0);
}

// The warning's text is the backend's: its links open only as web pages over https, besides the
// two in-app links.
TEST_F(WarningOverlayTest, OnlyHttpsLinksAndTheTwoAppLinksOpen)
{
    zelvo::test::FakeDesktopServices desktop;
    const qint64 now = zelvo::nowMsSinceEpoch();
    startWithWarnings({{"w1", warning(now - 1000, now + 3'600'000, false, 1)}});
    ASSERT_TRUE(overlay());
    for (const char *refused : {"http://example.com/", "mailto:a@example.com", "file:///etc/passwd",
                                "zelvomesh://add/ABCDEFGHJKLM", "javascript:alert(1)", "https:///nohost", "ftp://example.com/"})
        overlay()->openLink(QString::fromLatin1(refused));
    EXPECT_TRUE(desktop.opened.empty());
    overlay()->openLink(QStringLiteral("https://status.example.com/today"));
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0].url, QUrl("https://status.example.com/today"));
}

TEST_F(WarningOverlayTest, ANewerWarningReplacesTheOpenOne)
{
    const qint64 now = zelvo::nowMsSinceEpoch();
    startWithWarnings({{"old", warning(now - 1000, now + 3'600'000, false, 1, "Old news")}});
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->warningID(), "old");

    seedWarnings({{"old", warning(now - 1000, now + 3'600'000, false, 1, "Old news")},
                  {"new", warning(now - 1000, now + 3'600'000, true, 5, "New news")}});
    // Up to the next check, a minute after the first: the old one is gone at once, the new one
    // follows half a second later.
    advanceAndWaitForChecks(MyApp::warningCheckIntervalMs - MyApp::overlayDelayMs, 2);
    EXPECT_EQ(overlaysOnNavigator(), 0);
    EXPECT_EQ(MyApp::instance().currentWarning()->warningID, "new");
    clock.advanceBy(MyApp::overlayDelayMs);
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->warningID(), "new");
    EXPECT_EQ(overlaysOnNavigator(), 1);
    EXPECT_EQ(MyApp::instance().openOverlays(), 1);
    EXPECT_FALSE(AppState::dismissedWarningIds.contains("old"));
}

TEST_F(WarningOverlayTest, TheOverlayWaitsForTheNavigatorAndTheCountNeverFallsBelowZero)
{
    startRoot(false);
    const qint64 now = zelvo::nowMsSinceEpoch();
    const WarningModelPtr warning = WarningModel::fromJson("n1", RootTest::warning(now - 1000, now + 3'600'000, false, 1));
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::warningReceived), QVariant::fromValue(warning));
    clock.advanceBy(MyApp::overlayDelayMs);
    EXPECT_FALSE(overlay());
    // Tried again a second later (then half a second for the step), until the navigator exists.
    clock.advanceBy(MyApp::overlayRetryMs + MyApp::overlayDelayMs);
    EXPECT_FALSE(overlay());
    Navigator::instance().attach();
    clock.advanceBy(MyApp::overlayRetryMs + MyApp::overlayDelayMs);
    ASSERT_TRUE(overlay());
    EXPECT_EQ(MyApp::instance().openOverlays(), 1);

    // "No warning" twice, and a route removed behind the root's back: the count stays at 0.
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::warningReceived), QVariant::fromValue(WarningModelPtr()));
    Navigator::instance().remove(MyApp::instance().overlayRoute());
    EXPECT_EQ(MyApp::instance().openOverlays(), 0);
    seedWarnings(Json::object());
    advanceAndWaitForChecks(MyApp::firstWarningCheckDelayMs, 1);
    advanceAndWaitForChecks(MyApp::warningCheckIntervalMs, 2);
    EXPECT_EQ(MyApp::instance().openOverlays(), 0);
    EXPECT_EQ(overlaysOnNavigator(), 0);
}

TEST_F(WarningOverlayTest, StartUpStopsEveryTunnelWhenTheGatewayOrTheInternetDoesNotAnswer)
{
    struct Case {
        const char *name;
        bool network; // a current network whose loopback gateway answers
        const char *internetHost;
        int stops;
    };
    for (const Case &c : {Case{"no gateway", false, "127.0.0.1", 1}, Case{"both answer", true, "127.0.0.1", 0},
                          Case{"no internet", true, "-refused", 1}}) {
        SCOPED_TRACE(c.name);
        if (c.network && !AppState::userCurrentNetwork)
            joinNewNetwork();
        qputenv("ZELVOMESH_INTERNET_CHECK_HOST", c.internetHost);
        zelvo::reloadSettings();
        tunnels.stops = 0;
        startRoot();
        settle();
        EXPECT_EQ(tunnels.stops, c.stops);
        MyApp::instance().restart();
    }
    qputenv("ZELVOMESH_INTERNET_CHECK_HOST", "127.0.0.1");
    zelvo::reloadSettings();
}

// In the application the check waits for the window's first frame before its pings start.
TEST_F(WarningOverlayTest, TheStartUpCheckPingsOnlyOnceItsWaitIsOver)
{
    qputenv("ZELVOMESH_INTERNET_CHECK_HOST", "-refused");
    zelvo::reloadSettings();
    // The first frame a second away on the virtual clock.
    MyApp::setStartupCheckWait([]() -> QCoro::Task<> { co_await zelvo::sleep(1000); });
    tunnels.stops = 0;
    startRoot();
    settle();
    EXPECT_EQ(tunnels.stops, 0);
    clock.advanceBy(1000);
    settle();
    EXPECT_EQ(tunnels.stops, 1);
    MyApp::setStartupCheckWait({});
    MyApp::instance().restart();
    qputenv("ZELVOMESH_INTERNET_CHECK_HOST", "127.0.0.1");
    zelvo::reloadSettings();
}
