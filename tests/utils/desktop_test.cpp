// Qt desktop services and the input view, on a QGuiApplication.
#include "core/events/idle_manager.h"
#include "platform/qt_desktop_services.h"
#include "platform/user_activity_detector.h"
#include "support/quick_items.h"
#include "support/run_task.h"
#include "support/test_environment.h"
#include "support/virtual_scheduler.h"

#include <QClipboard>
#include <QDir>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using zelvo::test::runTask;
using zelvo::test::VirtualScheduler;

namespace {

// A child that takes presses and wheel turns, as buttons and lists do.
class GreedyItem : public QQuickItem {
public:
    explicit GreedyItem(QQuickItem *parent) : QQuickItem(parent) { setAcceptedMouseButtons(Qt::LeftButton); }
    int presses = 0;
    int moves = 0;
    int wheels = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        ++moves;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override
    {
        ++wheels;
        event->accept();
    }
};

void sendWheel(QQuickWindow &window, QPointF at)
{
    QWheelEvent wheel(at, window.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(&window, &wheel);
}

} // namespace

TEST(QtDesktopServices, ClipboardAndShareUseTheSystemClipboard)
{
    zelvo::QtDesktopServices desktop;
    desktop.setClipboardText(QStringLiteral("10.7.0.3"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("10.7.0.3"));
    runTask(desktop.shareText(QStringLiteral("zelvomesh://user/add/abc")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("zelvomesh://user/add/abc"));
    // Neither the platform's dialogs over a window nor the application's own: no dialog.
    EXPECT_FALSE(runTask(desktop.chooseSaveFile(QStringLiteral("Save"), QStringLiteral("key.json"), QStringLiteral("json"))));
    EXPECT_FALSE(runTask(desktop.chooseOpenFile(QStringLiteral("Open"))));

    QStringList shown;
    desktop.setUpNotifications(QStringLiteral("com.korvanti.zelvo.Windows"));
    desktop.setNotificationPresenter([&](const QString &t, const QString &b) { shown << t + QLatin1Char('|') + b; });
    desktop.showNotification(QStringLiteral("Title"), QStringLiteral("Body"));
    EXPECT_EQ(desktop.notificationsApplicationId(), QStringLiteral("com.korvanti.zelvo.Windows"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Title|Body")});
}

namespace {

using Choice = std::optional<std::optional<QString>>;

QCoro::Task<> chooseInto(zelvo::QtDesktopServices *desktop, bool save, Choice *choice)
{
    if (save)
        *choice = co_await desktop->chooseSaveFile(QStringLiteral("Save the key"), QStringLiteral("key.json"),
                                                   QStringLiteral("json"));
    else
        *choice = co_await desktop->chooseOpenFile(QStringLiteral("Select a file"));
}

QCoro::Task<std::optional<QString>> answer(QList<zelvo::FileChooser::Request> *asked, zelvo::FileChooser::Request request)
{
    if (asked)
        asked->append(request);
    co_return request.mode == zelvo::FileChooser::Mode::save ? QStringLiteral("/chosen/save") : QStringLiteral("/chosen/open");
}

QObject *waitForDialog(const zelvo::QtDesktopServices &desktop)
{
    for (int waited = 0; waited < 5000; waited += 10) {
        QObject *dialog = desktop.fileChooser()->openDialog();
        if (dialog && dialog->property("visible").toBool())
            return dialog;
        QTest::qWait(10);
    }
    return nullptr;
}

} // namespace

TEST(QtDesktopServices, WhereThePlatformHasNoFileDialogsTheApplicationsOwnAnswer)
{
    QQmlEngine engine;
    QQuickWindow window;
    zelvo::QtDesktopServices desktop;
    desktop.setDialogWindow(engine, window);
    desktop.setPlatformHasDialogs([] { return false; });
    QList<zelvo::FileChooser::Request> asked;
    desktop.setFallbackChooser([&asked](zelvo::FileChooser::Request request) -> QCoro::Task<std::optional<QString>> {
        return answer(&asked, std::move(request));
    });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(runTask(desktop.chooseSaveFile(QStringLiteral("Save the key"), QStringLiteral("key.json"), QStringLiteral("json"))),
              QStringLiteral("/chosen/save"));
    EXPECT_EQ(runTask(desktop.chooseOpenFile(QStringLiteral("Select a file"))), QStringLiteral("/chosen/open"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].mode, zelvo::FileChooser::Mode::save);
    EXPECT_EQ(asked[0].title, QStringLiteral("Save the key"));
    EXPECT_EQ(asked[0].folder, documents);
    EXPECT_EQ(asked[0].proposedName, QStringLiteral("key.json"));
    EXPECT_EQ(asked[0].fileType, QStringLiteral("json"));
    EXPECT_EQ(asked[1].mode, zelvo::FileChooser::Mode::open);
    EXPECT_EQ(asked[1].folder, documents);
    EXPECT_FALSE(desktop.fileChooser()->openDialog());
}

TEST(QtDesktopServices, ThePlatformsFileDialogsShowOverTheWindowAndGiveWhatTheUserChose)
{
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(400, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    zelvo::QtDesktopServices desktop;
    desktop.setDialogWindow(engine, window);
    // Here Qt Quick draws the dialog the platform would show: the same dialog object and answer.
    desktop.setPlatformHasDialogs([] { return true; });
    desktop.setFallbackChooser([](zelvo::FileChooser::Request) -> QCoro::Task<std::optional<QString>> {
        ADD_FAILURE() << "the application's own chooser was asked";
        return answer(nullptr, {});
    });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

    // Save: the proposed name in the documents folder, only the file's own type offered.
    Choice saved;
    QCoro::Task<> saving = chooseInto(&desktop, true, &saved);
    QObject *dialog = waitForDialog(desktop);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("Save the key"));
    EXPECT_EQ(dialog->property("fileMode").toInt(), 2); // FileDialog.SaveFile
    EXPECT_EQ(dialog->property("nameFilters").toStringList(), QStringList{QStringLiteral("JSON (*.json)")});
    EXPECT_EQ(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(documents));
    EXPECT_EQ(dialog->property("selectedFile").toUrl().toLocalFile(), QDir(documents).filePath(QStringLiteral("key.json")));
    // Only one dialog at a time: a second request while it is open gets none.
    EXPECT_EQ(runTask(desktop.chooseOpenFile(QStringLiteral("Open"))), std::nullopt);
    // The user types another name and saves.
    QQuickItem *name = findItem(window.contentItem(), QStringLiteral("fileNameTextField"));
    ASSERT_TRUE(name);
    name->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
    for (const char key : std::string("chosen.json"))
        QTest::keyClick(&window, key);
    QMetaObject::invokeMethod(dialog, "accept");
    const QString target = QDir(documents).filePath(QStringLiteral("chosen.json"));
    for (int waited = 0; !saved && waited < 2000; waited += 10)
        QTest::qWait(10);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value_or(QStringLiteral("none")).toStdString(), target.toStdString());

    // Open, cancelled.
    Choice opened;
    QCoro::Task<> opening = chooseInto(&desktop, false, &opened);
    dialog = waitForDialog(desktop);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("fileMode").toInt(), 0); // FileDialog.OpenFile
    EXPECT_TRUE(dialog->property("nameFilters").toStringList().isEmpty());
    QMetaObject::invokeMethod(dialog, "reject");
    for (int waited = 0; !opened && waited < 2000; waited += 10)
        QTest::qWait(10);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, std::nullopt);
}

TEST(UserActivityDetector, ReportsInputAndLetsItThrough)
{
    VirtualScheduler clock;
    auto &manager = UserIdleManager::shared();
    std::vector<std::string> events;
    auto idle = UserIdleManager::makeCallback([&] { events.push_back("idle"); });
    auto active = UserIdleManager::makeCallback([&] { events.push_back("active"); });
    manager.registerIdleCallback(idle);
    manager.registerActiveCallback(active);

    QQuickWindow window;
    window.resize(200, 200);
    auto *detector = new UserActivityDetector(window.contentItem());
    detector->setSize(QSizeF(200, 150)); // the bottom strip is outside the view
    auto *child = new GreedyItem(detector);
    child->setSize(QSizeF(100, 150)); // the right half is the detector's own
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const auto expectWokenBy = [&](const char *what, const std::function<void()> &input) {
        manager.startMonitoring();
        clock.advanceBy(UserIdleManager::idleTimeoutMs);
        ASSERT_TRUE(manager.isIdle()) << what;
        events.clear();
        input();
        EXPECT_EQ(events, std::vector<std::string>{"active"}) << what;
    };
    expectWokenBy("press on the child", [&] { QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 50)); });
    EXPECT_EQ(child->presses, 1);

    // A drag over the child keeps the manager active.
    clock.advanceBy(60'000);
    QTest::mouseMove(&window, QPoint(60, 60));
    clock.advanceBy(60'000);
    EXPECT_FALSE(manager.isIdle());
    EXPECT_GE(child->moves, 1);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(60, 60));

    expectWokenBy("press beside the child", [&] { QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 50)); });
    expectWokenBy("wheel on the child", [&] { sendWheel(window, QPointF(50, 50)); });
    EXPECT_EQ(child->wheels, 1);
    expectWokenBy("wheel beside the child", [&] { sendWheel(window, QPointF(150, 50)); });

    // Input outside the view is not its business.
    clock.advanceBy(UserIdleManager::idleTimeoutMs);
    events.clear();
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(50, 180));
    sendWheel(window, QPointF(50, 180));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(manager.isIdle());

    manager.unregisterIdleCallback(idle);
    manager.unregisterActiveCallback(active);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zelvo::test::setUpTestEnvironment();
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
