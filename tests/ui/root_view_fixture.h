#pragma once
// The root view offscreen at 400 x 720 on the virtual clock: the splash first, pictures saved in
// screenshots/ beside the test binary.

#include "fake_window.h"
#include "core/security/identity.h"
#include "core/state/app_state.h"
#include "core/utils/folders.h"
#include "core/utils/translations.h"
#include "screens/loading/loading_screen.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/onboarding/onboarding_screen.h"
#include "shell/app_contexts.h"
#include "shell/assets.h"
#include "shell/my_app.h"
#include "shell/navigator.h"
#include "support/quick_items.h"
#include "support/review_picture.h"
#include "shell/qml_setup.h"
#include "shell/quick_window_control.h"
#include "shell/snack_bar_messenger.h"
#include "shell/tunnel_control.h"
#include "shell/window_setup.h"
#include "support/virtual_scheduler.h"
#include "theme/color_constant.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elements.h"
#include "widgets/loading_indicator_dialog.h"
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace zelvo::test::view {

inline QCoro::Task<> nothing() { co_return; }

inline bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The start-up check of the root stops no real tunnel here.
class NoTunnels final : public TunnelControl {
public:
    QCoro::Task<> stopAllTunnels() override { co_return; }
};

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

        // No backend answers here: an installation that made its handshake and has no network
        // asks none at start, so the start screen stays on top.
        ASSERT_TRUE(Utils::saveHandShakeMade());
        TunnelControl::setInstance(&tunnels);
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
        MyApp::instance().restart();
        Navigator::instance().clear();
        SnackBarMessenger::instance().clear();
        clock.runDue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        size_utils::reset();
        TunnelControl::setInstance(nullptr);
        Utils::clearHandShakeMade();
    }

    // The views' texts in English from the shipped translations, with no snack bar left showing.
    static void useEnglishTexts()
    {
        Utils::overrideSystemLocaleName(QStringLiteral("en_US"));
        Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
        Utils::initTranslations();
        Elements::snackBarShowing = false;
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
        saveReviewPicture(image, name);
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
        clock.settle();
        Route *start = Navigator::instance().top();
        ASSERT_TRUE(start && qobject_cast<OnboardingScreen *>(start->screen()));
        Navigator::instance().replace(start, NetworkContainerScreen::makeRoute());
        settle(50);
        ASSERT_TRUE(topScreen<NetworkContainerScreen>());
    }

    zelvo::test::VirtualScheduler clock;
    NoTunnels tunnels;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

} // namespace zelvo::test::view
