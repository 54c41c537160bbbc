#pragma once
// The whole application view offscreen over the onboarding fixture: the root with the start
// screen first, taps by objectName and pictures of the window.

#include "onboarding_fixture.h"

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
#include <memory>

inline QQuickItem *findVisible(QQuickItem *item, const QString &name)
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
