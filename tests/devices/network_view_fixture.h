#pragma once
// The real root view offscreen at 400 x 720 over the network fixture, a plain page at the bottom:
// taps by objectName, virtual time moving on while a step waits.

#include "devices/network_fixture.h"
#include "support/view_window.h"

#include "screens/main_page/placeholder_page.h"
#include "screens/network_switcher/network_switch_dialog.h"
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
#include <memory>

class NetworkScreensView : public NetworkScreenTest, protected zelvo::test::ViewWindow {
protected:
    void SetUp() override
    {
        NetworkScreenTest::SetUp();
        clock.setAutoAdvance(false);
        prepareView();
        MyApp::instance().mount();
        page = Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("home"), QStringLiteral("ZelvomeshPage")))->screen();
        ASSERT_EQ(showRoot(), QString());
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
    bool waitUntil(const std::function<bool()> &done) { return runUntil(clock, done); }
    bool tap(const QString &name)
    {
        return tapWhenShown(name, [this](const std::function<bool()> &done) { return waitUntil(done); });
    }
    template <typename T>
    static T *top()
    {
        Route *route = Navigator::instance().top();
        return route ? qobject_cast<T *>(route->screen()) : nullptr;
    }

    QPointer<ScreenState> page;
};
