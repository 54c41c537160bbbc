// The assistant's VPN tab through its real views offscreen against the stand-in, wired as the
// application wires it: the step-by-step onboarding with the real chat, a server made in
// Frankfurt from the private-server screen's picker in the protection choice's sheet,
// connected, paused and destroyed, every step a tap on the window; the busy spinner while the
// backend starts the server.
#include "server_fixture.h"
#include "support/review_picture.h"

#include "core/security/box_store.h"
#include "core/security/stored_preferences.h"
#include "screens/assistant/chat/avatar_chat_screen.h"
#include "screens/assistant/home/avatar_zelvo_vpn_screen.h"
#include "screens/assistant/server/protection_choice.h"
#include "screens/private_server/region_group_list_model.h"
#include "screens/private_server/zelvo_vpn_screen.h"
#include "shell/assets.h"
#include "shell/my_app.h"
#include "shell/qml_setup.h"
#include "shell/screen_routes.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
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

// Every shown item of that name, in the order they are laid out (top to bottom, left to right).
QList<QQuickItem *> allVisible(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    if (!item || !item->isVisible())
        return found;
    if (item->objectName() == name)
        found << item;
    for (QQuickItem *child : item->childItems())
        found << allVisible(child, name);
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        const QPointF pa = a->mapToScene(QPointF()), pb = b->mapToScene(QPointF());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

// The named players whose mascot plays now (their clock runs), named by the nearest named
// mascot widget above them.
QStringList playingMascots(QQuickItem *item)
{
    QStringList playing;
    if (!item)
        return playing;
    if (item->objectName() == QLatin1String("zelvoAnimation") && item->property("running").toBool()) {
        QQuickItem *widget = item->parentItem();
        while (widget && !widget->objectName().endsWith(QLatin1String("Mascot")))
            widget = widget->parentItem();
        playing << (widget ? widget->objectName() : QStringLiteral("unnamed"));
    }
    for (QQuickItem *child : item->childItems())
        playing << playingMascots(child);
    return playing;
}

// The row of the picker's list that holds the region.
int groupRowOf(const RegionGroupListModel &model, const QString &regionName)
{
    const int regionsRole = model.roleNames().key("regions", -1);
    for (int row = 0; row < model.rowCount(); ++row)
        for (const QVariant &choice : model.data(model.index(row), regionsRole).toList())
            if (choice.toMap().value(QStringLiteral("regionName")).toString() == regionName)
                return row;
    return -1;
}

class HomeJourneyTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        AppState::currentTab = TabsEnum::vpn;
        // The application's wiring (main.cpp), which the tests do not link: the real chat.
        ScreenRoutes::avatarChat = [] { return AvatarChatScreen::makeRoute(); };
        ASSERT_TRUE(zelvo::BoxStore::shared().open(boxFolder.path()));
        Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
        Utils::initTranslations();
        Utils::overrideSystemLocaleName(QStringLiteral("en_US"));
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
        ServerFixture::TearDown();
        ScreenRoutes::avatarChat = nullptr;
        Utils::overrideSystemLocaleName(std::nullopt);
        zelvo::BoxStore::shared().close();
    }

    // The item of that name under `within`, once it is shown.
    QQuickItem *shown(const QString &name, QQuickItem *within = nullptr)
    {
        QQuickItem *item = nullptr;
        waitUntil([&] { return (item = findVisible(within ? within : window.contentItem(), name)) != nullptr; });
        return item;
    }

    // Waits for the control to be shown, then clicks it (at `fx` of its width).
    bool tap(const QString &name, double fx = 0.5)
    {
        QQuickItem *item = nullptr;
        if (!waitUntil([&] { return (item = findVisible(window.contentItem(), name)) != nullptr; }))
            return false;
        return tap(item, fx);
    }
    bool tap(QQuickItem *item, double fx = 0.5)
    {
        QTest::qWait(30);
        const QPointF point = item->mapToScene(QPointF(item->width() * fx, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, point.toPoint());
        spin();
        return true;
    }
    void grab(const QString &name)
    {
        zelvo::test::saveReviewPicture(window.grabWindow(), name);
    }

    QTemporaryDir boxFolder;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    AvatarZelvoVpnScreen *home = nullptr;
};

TEST_F(HomeJourneyTest, OnlyTheMascotThatIsSeenPlays)
{
    // The choice lies over the home view: its own mascot plays, the covered one does not.
    ASSERT_TRUE(waitUntil([&] { return home->showExperienceSelection() && findVisible(window.contentItem(), QStringLiteral("experienceMascot")); }));
    ASSERT_TRUE(waitUntil([&] { return !playingMascots(window.contentItem()).isEmpty(); }));
    runFor(1000);
    EXPECT_EQ(playingMascots(window.contentItem()), QStringList{QStringLiteral("experienceMascot")});

    ASSERT_TRUE(tap(QStringLiteral("experienceDirect")));
    ASSERT_TRUE(waitUntil([&] { return !home->showExperienceSelection(); }));
    ASSERT_TRUE(waitUntil([&] { return playingMascots(window.contentItem()) == QStringList{QStringLiteral("homeMascot")}; }));
    // Once it has nothing to play, the home at rest plays no mascot at all.
    runFor(5000);
    EXPECT_EQ(playingMascots(window.contentItem()), QStringList{});
}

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
    auto *chat = qobject_cast<AvatarChatScreen *>(Navigator::instance().top()->screen());
    ASSERT_TRUE(chat);
    // The first chip the chat offers takes the chat step once its answer has been given.
    QList<QQuickItem *> chips;
    ASSERT_TRUE(waitUntil([&] { return !(chips = allVisible(window.contentItem(), QStringLiteral("suggestionChip"))).isEmpty(); }));
    runFor(500);
    chips = allVisible(window.contentItem(), QStringLiteral("suggestionChip"));
    ASSERT_FALSE(chips.isEmpty());
    const QString chipText = chips.first()->property("text").toString();
    EXPECT_EQ(chipText, chat->suggestions().value(0));
    ASSERT_TRUE(tap(chips.first()));
    ASSERT_TRUE(waitUntil([&] { return Utils::getCurrentOnboardingState() == OnboardingState::chatCompleted; }));
    runFor(3000);
    grab(QStringLiteral("home-journey-chat.png"));
    ASSERT_TRUE(tap(QStringLiteral("backButton")));
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return home->onboardingComplete(); }));

    // A server in Frankfurt, for a presence abroad.
    ASSERT_TRUE(tap(QStringLiteral("protectMeButton")));
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 2; }));
    ASSERT_TRUE(tap(QStringLiteral("digitalPresenceButton")));
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 3; }));
    auto *sheet = qobject_cast<ProtectionRegionSheet *>(Navigator::instance().top()->screen());
    ASSERT_TRUE(sheet);
    auto *picker = qobject_cast<ZelvoVPNScreen *>(sheet->picker());
    ASSERT_TRUE(picker && picker->selectionMode());
    ASSERT_TRUE(waitUntil([&] { return picker->firstLoadDone() && picker->view() == ZelvoVPNScreen::View::Regions; }));
    const int frankfurt = groupRowOf(*picker->groups(), QStringLiteral("europe-west3"));
    ASSERT_GE(frankfurt, 0);
    // The list as the sheet lays it out, the row scrolled into view.
    QQuickItem *pickerArea = shown(QStringLiteral("regionPicker"));
    ASSERT_TRUE(pickerArea);
    QQuickItem *list = shown(QStringLiteral("regionList"), pickerArea);
    ASSERT_TRUE(list);
    // Without its app bar, the list takes the whole of the sheet's picker area.
    EXPECT_GT(pickerArea->height(), 200);
    EXPECT_NEAR(list->height(), pickerArea->height(), 1);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, frankfurt), Q_ARG(int, 4 /* Contain */));
    runFor(500);
    const QString frankfurtRow = QStringLiteral("region-standard-") + QString::number(frankfurt);
    QQuickItem *row = shown(frankfurtRow, list);
    ASSERT_TRUE(row);
    const QRectF listArea = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    EXPECT_TRUE(listArea.contains(row->mapToScene(QPointF(row->width() / 2, row->height() / 2))));
    grab(QStringLiteral("home-journey-region-sheet.png"));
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
    ASSERT_TRUE(tap(frankfurtRow));
    ASSERT_TRUE(waitUntil([&] { return busySeen; }));
    EXPECT_EQ(shownWhileBusy, (QStringList{QStringLiteral("vpnBusy"), QStringLiteral("chatButton")}));
    ASSERT_TRUE(waitUntil([&] { return server->showTransition(); }));
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_EQ(requests("startZelvoVPNServer"), 1);
    ASSERT_FALSE(Utils::getRecentVpnRegions().empty());
    EXPECT_EQ(Utils::getRecentVpnRegions().front().at("regionName").get<std::string>(), "europe-west3");
    EXPECT_TRUE(findVisible(window.contentItem(), QStringLiteral("droneScene")));

    // Connected: the card with its bar.
    ASSERT_TRUE(waitUntil([&] { return server->showConnectedState() && !server->showTransition(); }));
    // Long enough for the message to be typed out.
    runFor(6000);
    EXPECT_TRUE(findVisible(window.contentItem(), QStringLiteral("statusCard")));
    {
        // The card's words end above the connected bar, not under it.
        const auto sceneRect = [](QQuickItem *item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        QQuickItem *words = findVisible(window.contentItem(), QStringLiteral("cardTypewriter"));
        QQuickItem *card = findVisible(window.contentItem(), QStringLiteral("statusCard"));
        QQuickItem *bar = findVisible(window.contentItem(), QStringLiteral("connectedBar"));
        ASSERT_TRUE(words && card && bar);
        EXPECT_LE(sceneRect(words).bottom(), sceneRect(bar).top());
        EXPECT_LE(sceneRect(card).bottom(), sceneRect(bar).top());
    }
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
