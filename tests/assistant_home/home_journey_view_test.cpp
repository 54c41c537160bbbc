// The assistant's VPN tab through its real views offscreen against the stand-in: the step-by-
// step onboarding with the chat, a server made in Frankfurt, connected, paused and destroyed,
// every step a tap on the window; the busy spinner while the backend starts the server.
#include "server_fixture.h"

#include "core/security/stored_preferences.h"
#include "screens/assistant/home/avatar_zelvo_vpn_screen.h"
#include "screens/assistant/server/protection_choice.h"
#include "screens/main_page/placeholder_page.h"
#include "shell/assets.h"
#include "shell/my_app.h"
#include "shell/qml_setup.h"
#include "shell/screen_routes.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace {

QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    // The top-most first: later children lie on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (QQuickItem *found = findVisible(*it, name))
            return found;
    return nullptr;
}

class HomeJourneyTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        AppState::currentTab = TabsEnum::vpn;
        ScreenRoutes::avatarChat = [] {
            return PlaceholderPage::makeRoute(QStringLiteral("chat"), QStringLiteral("AvatarChatScreen"), true);
        };
        Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
        Fonts::loadApplicationFonts();
        Shell::prepareEngine(engine);
        window.resize(400, 720);
        size_utils::reset();
        size_utils::setViewSource({[this] { return QSizeF(window.size()); }, {}});
        MyApp::setStartRoute(&AvatarZelvoVpnScreen::makeTabRoute);
        MyApp::instance().mount();
        if (Navigator::instance().depth() == 0)
            Navigator::instance().push(AvatarZelvoVpnScreen::makeTabRoute());
        QQmlComponent component(&engine, MyApp::rootView());
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        window.show();
        home = qobject_cast<AvatarZelvoVpnScreen *>(Navigator::instance().top()->screen());
        ASSERT_TRUE(home);
    }
    void TearDown() override
    {
        root.reset();
        size_utils::reset();
        ScreenRoutes::avatarChat = nullptr;
        ServerFixture::TearDown();
    }

    // Waits for the control to be shown, then clicks it (at `fx` of its width).
    bool tap(const QString &name, double fx = 0.5)
    {
        QQuickItem *item = nullptr;
        if (!waitUntil([&] { return (item = findVisible(window.contentItem(), name)) != nullptr; }))
            return false;
        QTest::qWait(30);
        const QPointF point = item->mapToScene(QPointF(item->width() * fx, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, point.toPoint());
        spin();
        return true;
    }
    void grab(const QString &name)
    {
        QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
        window.grabWindow().save(QStringLiteral(ZELVO_SCREENSHOT_DIR "/") + name);
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    AvatarZelvoVpnScreen *home = nullptr;
};

TEST_F(HomeJourneyTest, OnboardingChatAndAServerFromItsStartToItsEnd)
{
    backend.control({{"op", "set"}, {"serverReadyDelayMs", 0}, {"serverRoutesStarter", true}});
    PrivateServerSequences *server = home->server();

    // The experience, then the chat once.
    ASSERT_TRUE(tap(QStringLiteral("experienceStepByStep")));
    ASSERT_TRUE(waitUntil([&] { return home->highlightChatButton(); }));
    EXPECT_EQ(home->onboardingState(), OnboardingState::chatIntroduced);
    EXPECT_FALSE(findVisible(window.contentItem(), QStringLiteral("protectMeButton")));
    ASSERT_TRUE(tap(QStringLiteral("chatButton")));
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 2; }));
    Navigator::instance().pop();
    ASSERT_TRUE(waitUntil([&] { return home->onboardingComplete(); }));

    // A server in Frankfurt, for a presence abroad.
    ASSERT_TRUE(tap(QStringLiteral("protectMeButton")));
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 2; }));
    ASSERT_TRUE(tap(QStringLiteral("digitalPresenceButton")));
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 3; }));
    auto *sheet = qobject_cast<ProtectionRegionSheet *>(Navigator::instance().top()->screen());
    ASSERT_TRUE(sheet);
    auto *picker = qobject_cast<PlaceholderRegionPicker *>(sheet->picker());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(waitUntil([&] { return picker->regionNames().contains(QStringLiteral("Germany - Frankfurt")); }));
    const int frankfurt = picker->regionNames().indexOf(QStringLiteral("Germany - Frankfurt"));
    // While the backend takes its time, one spinner stands for every server button.
    backend.fault({{"cmd", "fault"}, {"kind", "delay"}, {"function", "startZelvoVPNServer"}, {"ms", 1500}});
    bool busySeen = false;
    QStringList shownWhileBusy;
    QObject::connect(server, &PrivateServerSequences::changed, &observer, [&] {
        if (!server->isBusy() || busySeen)
            return;
        busySeen = true;
        for (const char *name : {"vpnBusy", "chatButton", "protectMeButton", "classicButton", "useOrPauseButton", "destroyButton"})
            if (findVisible(window.contentItem(), QString::fromLatin1(name)))
                shownWhileBusy << QString::fromLatin1(name);
    });
    ASSERT_TRUE(tap(QStringLiteral("regionRow") + QString::number(frankfurt)));
    ASSERT_TRUE(waitUntil([&] { return busySeen; }));
    EXPECT_EQ(shownWhileBusy, (QStringList{QStringLiteral("vpnBusy"), QStringLiteral("chatButton")}));
    ASSERT_TRUE(waitUntil([&] { return server->showTransition(); }));
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_EQ(requests("startZelvoVPNServer"), 1);
    EXPECT_TRUE(findVisible(window.contentItem(), QStringLiteral("droneScene")));

    // Connected: the card with its bar.
    ASSERT_TRUE(waitUntil([&] { return server->showConnectedState() && !server->showTransition(); }));
    runFor(3000);
    EXPECT_TRUE(findVisible(window.contentItem(), QStringLiteral("statusCard")));
    grab(QStringLiteral("home-journey-connected.png"));

    // Paused from the bar, after its scene.
    ASSERT_TRUE(tap(QStringLiteral("pauseServerChip")));
    ASSERT_TRUE(waitUntil([&] { return server->showTransition(); }));
    ASSERT_TRUE(waitUntil([&] { return server->showDisconnectedState() && !server->showTransition(); }));
    EXPECT_FALSE(Utils::isDeviceUsingExitNode());
    runFor(3000);
    grab(QStringLiteral("home-journey-paused.png"));

    // Destroyed from the home row, confirmed in the dialog.
    ASSERT_TRUE(tap(QStringLiteral("destroyButton")));
    ASSERT_TRUE(tap(QStringLiteral("confirmAction")));
    ASSERT_TRUE(waitUntil([&] { return requests("deviceRemove") >= 1 && !server->hasVpnDevice() && !server->isBusy(); }));
    ASSERT_TRUE(waitUntil([&] { return !server->showTransition(); }));
    EXPECT_TRUE(snackBars.contains(QStringLiteral("Zelvo VPN removed successfully.\nNo Logs, no data stored.\nYou're safe now.")));
    EXPECT_TRUE(waitUntil([&] { return findVisible(window.contentItem(), QStringLiteral("protectMeButton")) != nullptr; }));
}

} // namespace
