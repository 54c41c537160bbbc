// The views on the real root offscreen: taps by objectName through the hub selection and
// through the switcher into a confirmed leave.
#include "devices/network_fixture.h"

#include "screens/devices/group_selection_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/network_switcher/leave_confirm_dialog.h"
#include "screens/network_switcher/network_switch_dialog.h"
#include "screens/onboarding/onboarding_screen.h"
#include "shell/assets.h"
#include "shell/my_app.h"
#include "shell/qml_setup.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QElapsedTimer>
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

class NetworkScreensView : public NetworkScreenTest {
protected:
    void SetUp() override
    {
        NetworkScreenTest::SetUp();
        clock.setAutoAdvance(false);
        Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
        Fonts::loadApplicationFonts();
        Shell::prepareEngine(engine);
        window.resize(400, 720);
        size_utils::reset();
        size_utils::setViewSource({[this] { return QSizeF(window.size()); }, {}});
        MyApp::instance().mount();
        page = Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("home"), QStringLiteral("ZelvomeshPage")))->screen();
        QQmlComponent component(&engine, MyApp::rootView());
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        window.show();
    }
    void TearDown() override
    {
        root.reset();
        MyApp::instance().restart();
        size_utils::reset();
        NetworkSwitchDialog::shared().reset();
        NetworkScreenTest::TearDown();
    }

    // Runs the loop until `done`, virtual time moving on by 50 ms a round, at most 20 s real.
    bool waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer real;
        real.start();
        while (!done() && real.elapsed() < 20000) {
            clock.runDue();
            QTest::qWait(5);
            if (!done())
                clock.advanceBy(50);
        }
        return done();
    }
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
    template <typename T>
    static T *top()
    {
        Route *route = Navigator::instance().top();
        return route ? qobject_cast<T *>(route->screen()) : nullptr;
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QPointer<ScreenState> page;
};

TEST_F(NetworkScreensView, TickingAHubAndConfirmingHandsTheChoiceOver)
{
    auto hub = [](const char *id) {
        auto h = std::make_shared<GroupModel>();
        h->groupID = QString::fromLatin1(id);
        h->groupName = QString::fromLatin1(id);
        return h;
    };
    QStringList chosen;
    Navigator::instance().push(GroupSelectionScreen::makeRoute(GroupSelectionScreen::forEnrolmentKey(
        {hub("home"), hub("media")},
        [&](const QList<GroupIDSelectedViewModel> &selected, const OrderedMap<bool> &, bool, const OrderedMap<bool> &) {
            for (const auto &s : selected)
                chosen << s.groupModel->groupID;
        })));
    ASSERT_TRUE(tap(QStringLiteral("hubCheck_media")));
    ASSERT_TRUE(tap(QStringLiteral("confirmSelectionButton")));
    ASSERT_TRUE(waitUntil([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, QStringList{"media"});
}

TEST_F(NetworkScreensView, LeavingFromTheSwitcherEndsOnTheStartScreen)
{
    makeNetwork(QStringLiteral("Home lab"));
    makeNetwork(QStringLiteral("Office"));
    backend.clearLog();
    NetworkSwitchDialog::shared().showSwitchNetwork(page, [] {});
    ASSERT_TRUE(tap(QStringLiteral("leaveNetworkButton")));
    ASSERT_TRUE(waitUntil([&] { return top<LeaveConfirmDialog>() != nullptr; }));
    ASSERT_TRUE(tap(QStringLiteral("confirmLeaveAction")));
    ASSERT_TRUE(waitUntil([&] { return top<OnboardingScreen>() != nullptr || !page; }));
    EXPECT_EQ(requestsOf("deviceRemove").size(), 1u);
    EXPECT_EQ(NetworkSwitchDialog::displayName(AppState::userCurrentNetwork.get()), "Home lab");
}

} // namespace
