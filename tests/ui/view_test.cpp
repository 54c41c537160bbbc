// The shell's views rendered offscreen: the splash, the tab container and the dialogs as
// pictures, and the window options on a real QQuickWindow.
#include "fake_window.h"

#include "core/state/app_state.h"
#include "screens/loading/loading_screen.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/onboarding/onboarding_screen.h"
#include "shell/app_contexts.h"
#include "shell/assets.h"
#include "shell/my_app.h"
#include "shell/navigator.h"
#include "shell/qml_setup.h"
#include "shell/quick_window_control.h"
#include "shell/snack_bar_messenger.h"
#include "shell/window_setup.h"
#include "support/virtual_scheduler.h"
#include "theme/color_constant.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"
#include "widgets/confirm_dialog.h"
#include "widgets/loading_indicator_dialog.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

QString screenshotPath(const QString &name)
{
    QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
    return QStringLiteral(ZELVO_SCREENSHOT_DIR "/") + name;
}

QCoro::Task<> nothing() { co_return; }

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class RootViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppState::currentTab = TabsEnum::unknown;
        Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
        static const int fonts = Fonts::loadApplicationFonts();
        ASSERT_GE(fonts, 7);
        Shell::prepareEngine(engine);
        window.resize(400, 720);
        size_utils::reset();
        size_utils::setViewSource({[this] { return QSizeF(window.size()); }, {}});

        MyApp::setStartRoute(&LoadingScreen::makeRoute);
        MyApp::instance().mount();
        // The root pushes the splash once per process; later cases start it again.
        if (Navigator::instance().depth() == 0)
            Navigator::instance().push(LoadingScreen::makeRoute());
        QQmlComponent component(&engine, MyApp::rootView());
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        window.show();
        settle(50);
    }
    void TearDown() override
    {
        root.reset();
        Navigator::instance().clear();
        SnackBarMessenger::instance().clear();
        clock.runDue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        size_utils::reset();
    }

    // Runs what is due on the virtual clock and lets the views catch up in real time.
    void settle(int realMs)
    {
        clock.runDue();
        QTest::qWait(realMs);
        clock.runDue();
    }
    QImage grab(const QString &name)
    {
        QImage image = window.grabWindow();
        image.save(screenshotPath(name));
        return image;
    }
    template <typename T>
    T *topScreen()
    {
        Route *top = Navigator::instance().top();
        return top ? qobject_cast<T *>(top->screen()) : nullptr;
    }
    // The splash hands over to the start screen, which a user with a network leaves for the
    // tabs; here the tabs take its place at once (its own tests run its check).
    void openTabs()
    {
        clock.advanceBy(LoadingScreen::leaveDelayMs);
        Route *start = Navigator::instance().top();
        ASSERT_TRUE(start && qobject_cast<OnboardingScreen *>(start->screen()));
        Navigator::instance().replace(start, NetworkContainerScreen::makeRoute());
        settle(50);
        ASSERT_TRUE(topScreen<NetworkContainerScreen>());
    }

    zelvo::test::VirtualScheduler clock;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

} // namespace

TEST_F(RootViewTest, SplashShowsTheMarkThenTheLogoThenTheTabs)
{
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Montserrat")));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("RobotoMono")));
    EXPECT_TRUE(Navigator::instance().exists());

    const QImage mark = grab(QStringLiteral("splash_mark.png"));
    ASSERT_EQ(mark.size(), QSize(400, 720));
    EXPECT_TRUE(near(mark.pixel(5, 5), qRgb(255, 255, 255)));
    EXPECT_FALSE(near(mark.pixel(200, 360), qRgb(255, 255, 255)));

    clock.advanceBy(LoadingScreen::logoDelayMs);
    settle(LoadingScreen::fadeMs);
    auto *logo = findItem(window.contentItem(), QStringLiteral("logo"));
    ASSERT_TRUE(logo);
    // The fade runs on the window's real clock: a loaded machine may need longer.
    for (int waited = 0; logo->opacity() < 1.0 && waited < 5000; waited += 50)
        settle(50);
    EXPECT_DOUBLE_EQ(logo->opacity(), 1.0);
    grab(QStringLiteral("splash_logo.png"));

    openTabs();
    auto *tabs = topScreen<NetworkContainerScreen>();
    const QImage container = grab(QStringLiteral("tab_container.png"));
    // The VPN tab is selected: its amber indicator, and the dark page above the bar.
    EXPECT_EQ(tabs->currentIndex(), NetworkContainerScreen::Vpn);
    EXPECT_TRUE(near(container.pixel(200, 719), qRgb(0xFF, 0xC1, 0x07), 30));
    EXPECT_FALSE(near(container.pixel(66, 719), qRgb(0xFF, 0xC1, 0x07), 30));
    EXPECT_TRUE(near(container.pixel(5, 300), ColorConstant::gray900.rgb()));
}

TEST_F(RootViewTest, ATapOnATabSelectsIt)
{
    openTabs();
    auto *tabs = topScreen<NetworkContainerScreen>();
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(66, 700));
    settle(50);
    EXPECT_EQ(tabs->currentIndex(), NetworkContainerScreen::Home);
    EXPECT_EQ(AppState::currentTab, TabsEnum::home);
    const QImage home = grab(QStringLiteral("tab_home.png"));
    EXPECT_TRUE(near(home.pixel(66, 719), qRgb(0xFF, 0xC1, 0x07), 30));
}

TEST_F(RootViewTest, DialogsDrawOverTheTabsAndOnlyTheConfirmDialogClosesOnBack)
{
    openTabs();
    auto *tabs = topScreen<NetworkContainerScreen>();
    auto *dialog = new ConfirmDialog([] { return nothing(); },
                                     QStringLiteral("Remove this device?"),
                                     QStringLiteral("It leaves the network at once."),
                                     QStringLiteral("Yes, remove it"), QStringLiteral("Cancel"));
    ASSERT_TRUE(ConfirmDialog::show(tabs, dialog));
    settle(50);
    const QImage confirm = grab(QStringLiteral("confirm_dialog.png"));
    EXPECT_TRUE(near(confirm.pixel(60, 345), qRgb(0xF1, 0xF0, 0xF1)));
    QTest::keyClick(&window, Qt::Key_Escape);
    settle(50);
    EXPECT_EQ(Navigator::instance().depth(), 1);

    LoadingIndicatorDialog::_singleton().show(tabs, QStringLiteral("Stopping the tunnel…"));
    settle(50);
    grab(QStringLiteral("loading_dialog.png"));
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10));
    settle(50);
    EXPECT_EQ(Navigator::instance().depth(), 2);
    LoadingIndicatorDialog::_singleton().dismiss();
    settle(50);
    EXPECT_EQ(Navigator::instance().depth(), 1);
}

TEST(WindowOptionsView, OptionsHoldAndCloseHidesWithoutQuitting)
{
    zelvo::test::VirtualScheduler clock;
    QQuickWindow window;
    QuickWindowControl control(window);
    WindowSetup setup(control);
    bool lastClosed = false;
    QObject::connect(qGuiApp, &QGuiApplication::lastWindowClosed, [&lastClosed] { lastClosed = true; });

    setup.initApplication();
    EXPECT_FALSE(window.isVisible()); // set up on the next turn of the loop
    clock.runDue();
    QTest::qWait(20);
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(400, 720));
    EXPECT_EQ(window.minimumSize(), QSize(300, 600));
    EXPECT_EQ(window.maximumSize(), QSize(400, 1090));
    EXPECT_FALSE(window.flags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.flags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.color(), QColor(Qt::transparent));

    window.setWindowStates(Qt::WindowMaximized);
    QTest::qWait(20);
    EXPECT_FALSE(window.windowStates() & Qt::WindowMaximized);

    window.setTitle(QStringLiteral("kept"));
    EXPECT_FALSE(window.close());
    QTest::qWait(20);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(lastClosed);
    EXPECT_TRUE(window.handle());

    control.show();
    control.focus();
    QTest::qWait(20);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.title(), QStringLiteral("kept"));
    EXPECT_EQ(window.size(), QSize(400, 720));

    window.setWindowStates(Qt::WindowMinimized);
    QTest::qWait(20);
    EXPECT_TRUE(control.skipTaskbar());
    control.show();
    QTest::qWait(20);
    EXPECT_FALSE(control.skipTaskbar());
}
