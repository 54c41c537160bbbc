// The engine's view controller on Qt Quick: it starts only with loadable application code, runs
// the application's entry point on the event loop, and tells the host when the first frame is
// ready; nothing is rendered before the host shows the window, whose first frame has content.
#include "engine/desktop_embedding.h"

#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

using namespace engine;

namespace {

bool spinUntil(const std::function<bool()> &condition, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

EngineProject projectFor(const QString &dataFolder)
{
    return makeEngineProject(dataFolder.toStdString());
}

} // namespace

TEST(ViewControllerTest, DoesNotStartWithoutLoadableApplicationCode)
{
    QTemporaryDir folder;
    QFile junk(folder.filePath("app.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    const QString cases[] = {
        folder.filePath("missing"),  // no app.so at all
        folder.path(),               // a file that is no library
        QStringLiteral(TEST_APP_WITHOUT_ENTRY_DIR), // a library without zelvomesh_app_main
    };
    for (const QString &data : cases) {
        SCOPED_TRACE(data.toStdString());
        auto controller = createViewController(1280, 720, projectFor(data));
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->engine(), nullptr);
        EXPECT_EQ(controller->view(), nullptr);
    }
}

TEST(ViewControllerTest, NothingIsRenderedBeforeTheHostShowsTheWindowOnceTheRootIsThere)
{
    EngineProject project = projectFor(QStringLiteral(TEST_APP_DATA_DIR));
    project.entrypointArguments = {"a", "\xc3\xbc"};
    auto controller = createViewController(640, 360, project);
    ASSERT_NE(controller->engine(), nullptr);
    ASSERT_NE(controller->view(), nullptr);
    auto *window = static_cast<QQuickWindow *>(controller->view()->nativeWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(640, 360));

    std::vector<bool> visibleAtFrame;
    QObject::connect(window, &QQuickWindow::afterRendering, window,
                     [&] { visibleAtFrame.push_back(window->isVisible()); }, Qt::DirectConnection);
    bool shown = false;
    std::size_t framesBeforeShow = 0;
    controller->engine()->setNextFrameCallback([&] {
        shown = true;
        framesBeforeShow = visibleAtFrame.size();
        EXPECT_FALSE(window->isVisible());
        window->show();
    });
    // Asked before the application has run: the frame waits for its root item.
    controller->view()->forceRedraw();
    ASSERT_TRUE(spinUntil([&] { return shown; }));
    EXPECT_EQ(framesBeforeShow, 0u) << "rendered while hidden";
    EXPECT_NE(window->contentItem()->childItems().size(), 0);
    EXPECT_TRUE(window->isVisible());

    ASSERT_TRUE(spinUntil([&] { return !visibleAtFrame.empty(); }));
    EXPECT_TRUE(visibleAtFrame.front());
    ASSERT_TRUE(spinUntil([&] { return window->isExposed(); }));
    const QImage image = window->grabWindow();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(255, 0, 0));

    // A callback set later runs after the next frame of the visible window.
    bool again = false;
    controller->engine()->setNextFrameCallback([&] { again = true; });
    controller->view()->forceRedraw();
    EXPECT_TRUE(spinUntil([&] { return again; }));

    EXPECT_NE(controller->engine()->registrarForPlugin("zelvomesh/windows_vpn"), nullptr);
    EXPECT_EQ(controller->engine()->registrarForPlugin("zelvomesh/windows_vpn"),
              controller->engine()->registrarForPlugin("zelvomesh/windows_vpn"));
    EXPECT_EQ(monitorDpi(nullptr), 96u); // offscreen screens do not scale
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zelvo::test::setUpTestEnvironment();
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
