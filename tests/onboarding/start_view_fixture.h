#pragma once
// The whole application view offscreen over the onboarding fixture: the root with the start
// screen first, taps by objectName and pictures of the window.

#include "onboarding_fixture.h"
#include "support/review_picture.h"
#include "support/view_window.h"

#include "screens/onboarding/onboarding_screen.h"
#include "shell/assets.h"
#include "shell/my_app.h"
#include "shell/qml_setup.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

class StartViewTest : public OnboardingTest, protected zelvo::test::ViewWindow {
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        makeAccount();
        AppState::resetAllFields();
        prepareView();
        MyApp::setStartRoute([] { return OnboardingScreen::makeRoute(false); });
        MyApp::instance().mount();
        if (Navigator::instance().depth() == 0)
            Navigator::instance().push(OnboardingScreen::makeRoute(false));
        ASSERT_EQ(showRoot(), QString());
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
        return tapWhenShown(name, [this](const std::function<bool()> &done) { return waitUntil(done); });
    }
    void grab(const QString &name)
    {
        zelvo::test::saveReviewPicture(window.grabWindow(), name);
    }

};
