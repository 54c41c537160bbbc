// The small shared controls in a real QML scene, offscreen.
#include "shell/assets.h"
#include "shell/qml_setup.h"
#include "support/virtual_scheduler.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcoroqmltask.h>

namespace {

// An asynchronous action as state classes offer them: done one second later.
class SlowAction : public QObject {
    Q_OBJECT
public:
    // Wraps the coroutine as a QmlTask, so QML can treat the call as a promise that settles when
    // the sleep ends.
    Q_INVOKABLE QCoro::QmlTask run() { return wait(); }
    int runs = 0;

private:
    // runs is incremented before the await, so it counts each start at the moment of the tap. The
    // one-second sleep ends only once the test advances the virtual clock past it.
    QCoro::Task<> wait()
    {
        ++runs;
        co_await zelvo::sleep(1000);
    }
};

// Every control under test sits in a column inside a DismissKeyboardOnTap that fills the 300x400
// item, and each test finds its control by objectName. slow is the context property set in SetUp.
const char *kScene = R"(
import QtQuick
import Zelvomesh.Widgets

Item {
    width: 300
    height: 400
    DismissKeyboardOnTap {
        anchors.fill: parent
        Column {
            width: parent.width
            CustomTextFormField { objectName: "field"; hintText: "Name" }
            CustomTextFormField { objectName: "lines"; maxLines: 3 }
            CustomImageView {
                objectName: "both"
                svgPath: "assets/images/tabs/home.svg"
                imagePath: "assets/images/splash/korvan_mark.png"
                imageWidth: 24
                imageHeight: 24
            }
            CustomImageView { objectName: "none" }
            SafeTapGestureDetector {
                objectName: "tap"
                width: 100
                height: 40
                action: () => slow.run()
            }
            SafeTapGestureDetector {
                objectName: "failing"
                width: 100
                height: 40
                property int runs: 0
                action: () => { ++runs; return Promise.reject(new Error("refused")); }
            }
            Row {
                AnimatedButton {
                    objectName: "chipA"
                    buttonWidth: 100
                    buttonHeight: 40
                    property int runs: 0
                    action: () => { ++runs }
                }
                AnimatedButton {
                    objectName: "chipB"
                    buttonWidth: 100
                    buttonHeight: 40
                    property int runs: 0
                    action: () => { ++runs }
                }
            }
        }
    }
}
)";

// The warnings logged while it lives.
class WarningLog {
public:
    // Installs keep and saves the previous handler, which the destructor puts back, so only
    // messages sent while the object lives are kept. The static list is never cleared here, so
    // each test clears it first.
    WarningLog() { previous = qInstallMessageHandler(&WarningLog::keep); }
    ~WarningLog() { qInstallMessageHandler(previous); }
    static QStringList &lines()
    {
        static QStringList kept;
        return kept;
    }

private:
    // Only warnings and critical messages are kept, and nothing is passed on to the previous
    // handler.
    static void keep(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            lines() << message;
    }
    static inline QtMessageHandler previous = nullptr;
};

// Depth-first search over the visual children. It returns the first item whose objectName matches,
// or null if none does.
QQuickItem *find(QQuickItem *item, const char *name)
{
    if (item->objectName() == QLatin1String(name))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = find(child, name))
            return found;
    return nullptr;
}

class WidgetsViewTest : public ::testing::Test {
protected:
    // The context property must exist before create(), so that slow.run() in the scene resolves.
    // The root is then reparented into the window, and the 30 ms wait lets the scene be shown and
    // laid out before any input arrives.
    void SetUp() override
    {
        Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
        Shell::prepareEngine(engine);
        engine.rootContext()->setContextProperty(QStringLiteral("slow"), &slow);
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/widgets_test.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        window.resize(300, 400);
        window.show();
        QTest::qWait(30);
    }
    // Returns the centre of the named item in scene coordinates, which is what the QTest mouse
    // calls on the window take.
    QPoint centreOf(const char *name)
    {
        QQuickItem *item = find(root.get(), name);
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // Members are destroyed in reverse order, so root goes first, while the window and the engine
    // it came from still exist.
    zelvo::test::VirtualScheduler clock;
    SlowAction slow;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

} // namespace

TEST_F(WidgetsViewTest, TapsDuringAnAsyncActionAndFor300MsAfterAreIgnored)
{
    // The list is cleared before the log is created, because lines() is shared by every test in
    // the process.
    WarningLog::lines().clear();
    const WarningLog log;
    const QPoint tap = centreOf("tap");
    // Timeline: the tap at 0 starts the action. The tap at 100 ms falls while it is running. At
    // 1.2 s the action ended at 1 s, but only 200 ms of the 300 ms quiet period have passed. At
    // 1.35 s the period is over, so a second run starts.
    QTest::mouseClick(&window, Qt::LeftButton, {}, tap);
    clock.advanceBy(100);
    QTest::mouseClick(&window, Qt::LeftButton, {}, tap);
    EXPECT_EQ(slow.runs, 1);
    clock.advanceBy(1100); // 1.2 s after the first tap
    QTest::qWait(5);
    QTest::mouseClick(&window, Qt::LeftButton, {}, tap);
    EXPECT_EQ(slow.runs, 1);
    clock.advanceBy(150); // 1.35 s
    QTest::qWait(5);
    QTest::mouseClick(&window, Qt::LeftButton, {}, tap);
    EXPECT_EQ(slow.runs, 2);
    // runUntilIdle lets the second run's sleep finish, so no coroutine outlives the fixture.
    clock.runUntilIdle();
    // A tap whose action gives a task logs nothing (it once warned of too many arguments).
    EXPECT_TRUE(WarningLog::lines().isEmpty()) << WarningLog::lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(WidgetsViewTest, AFailedActionFreesTheDetectorToo)
{
    // The rejected promise must still end the action and start the same 300 ms quiet period. After
    // those 300 ms a second tap runs the action again, so runs becomes 2.
    const QPoint tap = centreOf("failing");
    QTest::mouseClick(&window, Qt::LeftButton, {}, tap);
    QTest::qWait(5);
    clock.advanceBy(300);
    QTest::qWait(5);
    QTest::mouseClick(&window, Qt::LeftButton, {}, tap);
    EXPECT_EQ(find(root.get(), "failing")->property("runs").toInt(), 2);
    clock.runUntilIdle();
}

TEST_F(WidgetsViewTest, EnterOnTheFocusedDetectorTapsAndSpaceDoesNot)
{
    // The detector takes keyboard focus first, because the keys are sent to the window and reach
    // only the focused item.
    find(root.get(), "tap")->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(slow.runs, 0);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(slow.runs, 1);
    clock.runUntilIdle();
}

TEST_F(WidgetsViewTest, APressThatMovesBeyondTheDragDistanceTapsNothing)
{
    // Reads the runs property declared in the scene's QML on the control with that objectName.
    auto runs = [&](const char *name) { return find(root.get(), name)->property("runs").toInt(); };
    // Each drag presses, moves in eight equal steps and releases, then advances 400 ms, past the
    // 300 ms quiet period, so one drag cannot block the next.
    const auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(&window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(&window, from + (to - from) * step / 8);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, to);
        QTest::qWait(5);
        clock.advanceBy(400);
        QTest::qWait(5);
    };
    // Across a row of buttons, and within one control, from one end of it to the other.
    drag(centreOf("chipA"), centreOf("chipB"));
    // An 80-pixel move within a single 100-pixel-wide control must cancel too, while the (2,1)
    // moves further down stay taps.
    drag(centreOf("chipB") - QPoint(40, 0), centreOf("chipB") + QPoint(40, 0));
    drag(centreOf("tap") - QPoint(40, 0), centreOf("tap") + QPoint(40, 0));
    EXPECT_EQ(runs("chipA"), 0);
    EXPECT_EQ(runs("chipB"), 0);
    EXPECT_EQ(slow.runs, 0);

    // A press that moves less is still a tap.
    drag(centreOf("chipB"), centreOf("chipB") + QPoint(2, 1));
    drag(centreOf("tap"), centreOf("tap") + QPoint(2, 1));
    EXPECT_EQ(runs("chipB"), 1);
    EXPECT_EQ(slow.runs, 1);
    clock.runUntilIdle();
}

TEST_F(WidgetsViewTest, TextFieldIsOneLineAndAsWideAsItsParentByDefault)
{
    // A default field takes the column's full width of 300 and uses a single-line TextField, while
    // maxLines 3 switches it to a TextArea.
    QQuickItem *field = find(root.get(), "field");
    QQuickItem *lines = find(root.get(), "lines");
    EXPECT_EQ(field->width(), 300);
    EXPECT_TRUE(field->property("input").value<QQuickItem *>()->inherits("QQuickTextField"));
    EXPECT_TRUE(lines->property("input").value<QQuickItem *>()->inherits("QQuickTextArea"));
}

TEST_F(WidgetsViewTest, ImageViewPrefersTheSvgAndTakesNoSpaceWithoutAPath)
{
    QQuickItem *both = find(root.get(), "both");
    QQuickItem *none = find(root.get(), "none");
    // The first child is the image being shown. With both paths given, its source is the SVG and
    // its width is the 24 asked for.
    const QQuickItem *image = both->childItems().value(0);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->property("source").toUrl().toString().endsWith(QLatin1String("home.svg")));
    EXPECT_EQ(both->width(), 24);
    // With no path the view is hidden and has zero size, so it takes up no space in the column.
    EXPECT_FALSE(none->isVisible());
    EXPECT_EQ(none->width(), 0);
    EXPECT_EQ(none->height(), 0);
}

TEST_F(WidgetsViewTest, ATapOutsideTheFieldsTakesTheFocusOffThem)
{
    QQuickItem *field = find(root.get(), "field");
    QMetaObject::invokeMethod(field, "forceFieldFocus");
    auto *input = field->property("input").value<QQuickItem *>();
    ASSERT_TRUE(input->hasActiveFocus());
    // (250,380) falls on the scene's DismissKeyboardOnTap area, away from the field, so the tap
    // must clear the field's focus.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(250, 380));
    EXPECT_FALSE(input->hasActiveFocus());
}

#include "widgets_view_test.moc"
