// The start screen as a new user sees it: a tap on "create my Zelvo network" leads through the
// help video and the creation to the tabs.
#include "onboarding_fixture.h"

#include "screens/main_page/network_container_screen.h"
#include "screens/onboarding/create_network_screen.h"
#include "screens/onboarding/onboarding_screen.h"
#include "shell/assets.h"
#include "shell/my_app.h"
#include "shell/qml_setup.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findVisible(child, name))
            return found;
    return nullptr;
}

class StartViewTest : public OnboardingTest {
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        makeAccount();
        AppState::resetAllFields();
        Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
        Fonts::loadApplicationFonts();
        Shell::prepareEngine(engine);
        window.resize(400, 720);
        size_utils::reset();
        size_utils::setViewSource({[this] { return QSizeF(window.size()); }, {}});
        MyApp::setStartRoute([] { return OnboardingScreen::makeRoute(false); });
        MyApp::instance().mount();
        if (Navigator::instance().depth() == 0)
            Navigator::instance().push(OnboardingScreen::makeRoute(false));
        QQmlComponent component(&engine, MyApp::rootView());
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        window.show();
    }
    void TearDown() override
    {
        root.reset();
        size_utils::reset();
        OnboardingTest::TearDown();
    }

    // Waits for the control to be shown, then clicks its centre.
    bool tap(const QString &name)
    {
        QQuickItem *item = nullptr;
        if (!waitUntil([&] { return (item = findVisible(window.contentItem(), name)) != nullptr; }))
            return false;
        QTest::qWait(30);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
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
};

TEST_F(StartViewTest, CreateMyNetworkLeadsThroughTheCreationToTheTabs)
{
    auto *start = topScreen<OnboardingScreen>();
    ASSERT_TRUE(start);
    ASSERT_TRUE(waitUntil([&] { return start->isDoneLoading(); }));
    QTest::qWait(50);
    grab(QStringLiteral("start_screen.png"));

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
    EXPECT_EQ(Navigator::instance().depth(), 2); // the start screen stays below until it is replaced
    EXPECT_EQ(tunnels.started.size(), 1u);
    EXPECT_EQ(networksOwnedBy(*AppState::userID), 1);
}

} // namespace
