// The start screen as a new user sees it: its background picture, and a tap on "create my Zelvo
// network" that leads through the help video and the creation to the tabs.
#include "start_view_fixture.h"

#include "screens/main_page/network_container_screen.h"
#include "screens/onboarding/create_network_screen.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

TEST_F(StartViewTest, CreateMyNetworkLeadsThroughTheCreationToTheTabs)
{
    auto *start = topScreen<OnboardingScreen>();
    ASSERT_TRUE(start);
    ASSERT_TRUE(waitUntil([&] { return start->isDoneLoading(); }));
    QTest::qWait(50);
    grab(QStringLiteral("start_screen.png"));
    // The background picture is an asset of the application, not the stand-in for a missing one.
    QQuickItem *background = findVisible(window.contentItem(), QStringLiteral("startBackground"));
    ASSERT_TRUE(background);
    EXPECT_EQ(background->property("status").toInt(), 1 /* Image.Ready */);
    EXPECT_FALSE(findVisible(window.contentItem(), QStringLiteral("startBackgroundMissing")));
    // Decoded to cover the size it is drawn at, not at the file's own 605 x 1089 (2.6 MB).
    const QSizeF drawn = background->size() * window.effectiveDevicePixelRatio();
    const QSizeF decoded(background->implicitWidth(), background->implicitHeight());
    EXPECT_GE(decoded.width(), drawn.width());
    EXPECT_GE(decoded.height(), drawn.height());
    EXPECT_LT(decoded.width() * decoded.height(), 605 * 1089 * 0.6) << decoded.width() << " x " << decoded.height();

    ASSERT_TRUE(tap(QStringLiteral("createMyNetwork")));
    // The help video: skipped.
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 2; }));
    ASSERT_TRUE(tap(QStringLiteral("skip")));
    ASSERT_TRUE(waitUntil([&] { return topScreen<CreateNetworkWelcomeTrialScreen>() != nullptr; }));
    QTest::qWait(50);
    grab(QStringLiteral("create_network_waiting.png"));

    ASSERT_TRUE(tap(QStringLiteral("createNetwork")));
    ASSERT_TRUE(waitUntil([&] { return topScreen<NetworkCreatedScreen>() != nullptr; }));
    QTest::qWait(50);
    grab(QStringLiteral("network_created.png"));
    ASSERT_TRUE(tap(QStringLiteral("okButton")));
    ASSERT_TRUE(waitUntil([&] { return topScreen<NetworkContainerScreen>() != nullptr; }));
    EXPECT_EQ(Navigator::instance().depth(), 1); // the tabs replace the whole stack: nothing to go back to
    EXPECT_EQ(tunnels.started.size(), 1u);
    EXPECT_EQ(networksOwnedBy(*AppState::userID), 1);
}

} // namespace
