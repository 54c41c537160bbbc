// The mascot controller and player on the virtual clock, with the real animation files, and
// the server-creation scenes.
#include "screens/assistant/server/private_server_sequences.h"
#include "screens/assistant/widgets/flags.h"
#include "screens/assistant/widgets/server_creation_scenes.h"
#include "screens/assistant/widgets/zelvo_animation_controller.h"
#include "screens/assistant/widgets/zelvo_animation_widget_state.h"
#include "screens/assistant/widgets/zelvo_lottie_item.h"
#include "shell/assets.h"
#include "shell/qml_setup.h"
#include "shell/screen_state.h"
#include "support/virtual_scheduler.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <rlottie.h>
#include <memory>

namespace {

// Depth-first, pre-order search by objectName that checks the item itself before its children and
// returns the first match, or null when nothing matches; the item passed in must not be null.
QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// A player in a shown window, as an owner's view has it.
class PlayerTest : public ::testing::Test {
protected:
    // Points the asset root at the source tree and exposes the fixture's controller to QML as
    // "mascot". It then builds a root that counts the widget's bigLaugh and release signals in its
    // own properties. The root is parented to a shown 240 x 240 window, so the player really
    // renders.
    void SetUp() override
    {
        Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
        Shell::prepareEngine(engine);
        engine.rootContext()->setContextProperty(QStringLiteral("mascot"), &controller);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Screens.AssistantWidgets
Rectangle {
    width: 240; height: 240; color: "#1E192C"
    property int laughs: 0
    property int releases: 0
    ZelvoAnimationWidget {
        objectName: "player"
        anchors.fill: parent
        controller: mascot
        onBigLaugh: parent.laughs++
        onRelease: parent.releases++
    }
})",
                          QUrl(QStringLiteral("qrc:/player_test.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        // A failed ASSERT here ends only SetUp; the QML error text is printed with it.
        ASSERT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        window.resize(240, 240);
        window.show();
        // The widget's "state" property holds the C++ player object; the inner Lottie item is
        // found by its object name "zelvoAnimation".
        player = findNamed(root.get(), QStringLiteral("player"))->property("state").value<ZelvoAnimationWidgetState *>();
        view = qobject_cast<ZelvoLottieItem *>(findNamed(root.get(), QStringLiteral("zelvoAnimation")));
        ASSERT_TRUE(player && view);
        // Runs whatever the virtual clock already has due, so the player's first file is loaded
        // before any test starts.
        clock.runDue();
    }
    // Answers -1 when there is no machine or no such input, which tells a missing input apart from
    // one that is merely off (0).
    double input(const QString &name) const
    {
        const auto machine = player->stateMachine();
        const auto found = machine ? machine->findInput(name) : std::nullopt;
        return found ? found->value : -1;
    }
    QImage grab()
    {
        // The real event loop gets 10 ms to render before the grab; the virtual clock does not
        // move.
        QTest::qWait(10);
        return window.grabWindow();
    }
    // Presses at the centre, then makes six 8-pixel moves down (48 pixels in all). It holds for
    // holdMs on the virtual clock and releases at the last point, so the hold time alone decides
    // how far the laugh goes.
    void drag(qint64 holdMs)
    {
        const QPoint at(120, 120);
        QTest::mousePress(&window, Qt::LeftButton, {}, at);
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(&window, at + QPoint(0, 8 * i));
        clock.advanceBy(holdMs);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, at + QPoint(0, 48));
    }

    // Declared first, so the clock is constructed before and destroyed after every other member of
    // the fixture.
    zelvo::test::VirtualScheduler clock;
    ZelvoAnimationController controller;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    ZelvoAnimationWidgetState *player = nullptr;
    ZelvoLottieItem *view = nullptr;
};

// The wave's boolean stays on through 2999 ms and goes off exactly at 3000 ms, and the play ends
// at that same moment.
TEST_F(PlayerTest, WaveSetsItsBooleanForThreeSecondsAndThePlayEndsWithIt)
{
    EXPECT_EQ(view->source(), QStringLiteral("zelvo-actions"));
    controller.play(AvatarAnimation::wave);
    clock.runDue();
    ASSERT_EQ(player->stateMachine()->name(), QStringLiteral("State Machine 1"));
    EXPECT_EQ(input(QStringLiteral("leftArm")), 1);
    EXPECT_TRUE(controller.isPlaying());
    clock.advanceBy(2999);
    EXPECT_EQ(input(QStringLiteral("leftArm")), 1);
    clock.advanceBy(1);
    EXPECT_EQ(input(QStringLiteral("leftArm")), 0);
    EXPECT_FALSE(controller.isPlaying());
    EXPECT_FALSE(controller.currentAnimation());
}

// The rightArm play starts at 2000 ms and has run only 1000 ms, yet at 3000 ms nothing is playing:
// the first play's end also ends the play that followed it.
TEST_F(PlayerTest, EachNonVmPlayEndsThreeSecondsAfterItselfWhateverFollowed)
{
    controller.play(AvatarAnimation::bothArms);
    clock.advanceBy(2000);
    controller.play(AvatarAnimation::rightArm);
    clock.advanceBy(1000);
    EXPECT_FALSE(controller.isPlaying());
    EXPECT_FALSE(controller.currentAnimation());
}

// The sleeping animation lives in a different file, so the play first switches the view's source,
// then sets the input on the machine attached to the newly loaded file.
TEST_F(PlayerTest, AFileChangeLoadsTheNewFileAndFiresItsInputThere)
{
    controller.play(AvatarAnimation::isSleeping);
    clock.runDue();
    EXPECT_EQ(view->source(), QStringLiteral("zelvo-sleeping"));
    EXPECT_EQ(view->status(), ZelvoLottieItem::Ready);
    EXPECT_EQ(input(QStringLiteral("isSleeping")), 1);
    EXPECT_EQ(view->attached(), player->stateMachine());
}

// vmChecking holds "pucker" for 14000 ms and vmReady holds "reflection" for 21000 ms. In each case
// the value is still 1 a millisecond before the end and 0 exactly at the end.
TEST_F(PlayerTest, VmBooleansAreHeldUntilTheirTimeOrTheNextPlay)
{
    controller.play(AvatarAnimation::vmChecking);
    clock.runDue();
    EXPECT_EQ(input(QStringLiteral("pucker")), 1);
    clock.advanceBy(13999);
    EXPECT_EQ(input(QStringLiteral("pucker")), 1);
    EXPECT_TRUE(controller.isPlaying()); // VM animations play until the next play
    clock.advanceBy(1);
    EXPECT_EQ(input(QStringLiteral("pucker")), 0);

    controller.play(AvatarAnimation::vmReady);
    clock.runDue();
    EXPECT_EQ(input(QStringLiteral("reflection")), 1);
    clock.advanceBy(20999);
    EXPECT_EQ(input(QStringLiteral("reflection")), 1);
    clock.advanceBy(1);
    EXPECT_EQ(input(QStringLiteral("reflection")), 0);

    controller.play(AvatarAnimation::vmChecking);
    clock.runDue();
    // The checking file's machine is kept so it can still be read after the wave play switches
    // back to the actions file.
    const auto checking = player->stateMachine();
    clock.advanceBy(1000);
    ASSERT_EQ(input(QStringLiteral("pucker")), 1);
    // The next play lets the held boolean go first, on the file still shown.
    controller.play(AvatarAnimation::wave);
    EXPECT_EQ(checking->findInput(QStringLiteral("pucker"))->value, 0);
}

TEST_F(PlayerTest, VmFilesAreDrivenThroughTheMachineTheyHave)
{
    // "4-magnifying__glass" names its machine "Main", "1-drone" names it "Default".
    controller.play(AvatarAnimation::vmMagnifying);
    clock.runDue();
    EXPECT_EQ(player->stateMachine()->name(), QStringLiteral("Main"));
    EXPECT_EQ(input(QStringLiteral("glassMagni")), 1);
    controller.play(AvatarAnimation::vmDrone);
    clock.runDue();
    EXPECT_EQ(player->stateMachine()->name(), QStringLiteral("Default"));
    EXPECT_EQ(input(QStringLiteral("drone")), 1);
    controller.play(AvatarAnimation::vmPcAnimation);
    clock.runDue();
    EXPECT_EQ(input(QStringLiteral("pcAnimation")), 1.0); // a number input
}

// Preloading switches the file and attaches a machine, but every input stays at 0 and the
// controller reports no play.
TEST_F(PlayerTest, PreloadLoadsTheFileAndSetsNoInput)
{
    controller.preloadAsset(AvatarAnimation::pointDownLeft);
    clock.runDue();
    EXPECT_EQ(view->source(), QStringLiteral("zelvo-pointing"));
    ASSERT_TRUE(player->stateMachine());
    for (const auto &each : player->stateMachine()->inputs())
        EXPECT_EQ(each.value, 0) << each.name.toStdString();
    EXPECT_FALSE(controller.isPlaying());
}

// Held 1600 ms, past the 1.5-second mark: one big laugh and one release, and the laugh is over
// once the drag is released.
TEST_F(PlayerTest, ADragHeldForOneAndAHalfSecondsReachesTheBigLaugh)
{
    drag(1600);
    EXPECT_EQ(root->property("laughs").toInt(), 1);
    EXPECT_EQ(controller.currentAnimation(), AvatarAnimation::bigLaugh);
    EXPECT_EQ(root->property("releases").toInt(), 1);
    EXPECT_FALSE(controller.isLaughing());
}

// Released at 1000 ms, the laugh stays basic. Another second later the big laugh has still not
// come, because the release ended the sequence.
TEST_F(PlayerTest, ADragReleasedEarlierOnlyLaughsABit)
{
    drag(1000);
    EXPECT_EQ(controller.currentAnimation(), AvatarAnimation::basicLaugh);
    EXPECT_EQ(root->property("releases").toInt(), 1);
    clock.advanceBy(1000);
    EXPECT_EQ(root->property("laughs").toInt(), 0);
    EXPECT_NE(controller.currentAnimation(), AvatarAnimation::bigLaugh);
}

// On a VM scene a drag changes nothing and emits no release. After switching back to the actions
// file, setting disableTouch on the widget silences drags there as well.
TEST_F(PlayerTest, DragsDoNothingOnVmFilesOrWithTouchDisabled)
{
    controller.play(AvatarAnimation::vmSpark);
    clock.runDue();
    drag(2000);
    EXPECT_EQ(controller.currentAnimation(), AvatarAnimation::vmSpark);
    EXPECT_EQ(root->property("releases").toInt(), 0);

    controller.play(AvatarAnimation::wave);
    clock.runDue();
    findNamed(root.get(), QStringLiteral("player"))->setProperty("disableTouch", true);
    drag(2000);
    EXPECT_EQ(root->property("laughs").toInt(), 0);
    EXPECT_EQ(root->property("releases").toInt(), 0);
}

TEST_F(PlayerTest, EveryInputOfTheActionsFileDrawsItsOwnPicture)
{
    // 500 ms into each input's segment, against the idle mascot at the same moment.
    std::vector<std::pair<QString, QImage>> pictures;
    // The idle picture is taken after 500 ms, matching the 500 ms offset used for every play
    // below.
    clock.advanceBy(500);
    pictures.emplace_back(QStringLiteral("idle"), grab());
    for (AvatarAnimation animation : {AvatarAnimation::wave, AvatarAnimation::happyEyes, AvatarAnimation::bothArms,
                                      AvatarAnimation::rightArm, AvatarAnimation::yes, AvatarAnimation::basicLaugh,
                                      AvatarAnimation::bigLaugh}) {
        clock.advanceBy(4000); // the previous play has ended
        controller.play(animation);
        clock.advanceBy(500);
        pictures.emplace_back(AvatarAnimations::name(animation), grab());
    }
    // Eight pictures give 28 pairs, and any two identical pictures fail with both of their names.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i].second, pictures[j].second)
                << pictures[i].first.toStdString() << " looks like " << pictures[j].first.toStdString();
}

// While the window is shown, 500 ms moves the frame. After hiding it, the item stops running and
// 5000 ms leave the frame unchanged; showing the window again restarts it.
TEST_F(PlayerTest, AHiddenWindowStopsThePlayhead)
{
    EXPECT_TRUE(view->running());
    const double frame = view->frame();
    clock.advanceBy(500);
    EXPECT_NE(view->frame(), frame);
    window.hide();
    EXPECT_FALSE(view->running());
    const double hiddenAt = view->frame();
    clock.advanceBy(5000);
    EXPECT_EQ(view->frame(), hiddenAt);
    window.show();
    EXPECT_TRUE(view->running());
}

TEST_F(PlayerTest, AtRestTheMascotHoldsItsIdlePoseAndAnythingPlayedMovesItAtOnce)
{
    const AnimationSegment idle = view->stateMachines().first().idle;
    // One idle pass converts the idle segment's frames to milliseconds at 30 frames a second and
    // adds a 300 ms margin; for example, a 60-frame idle gives 2000 + 300 = 2300 ms.
    const qint64 idlePassMs = (idle.to - idle.from) * 1000 / 30 + 300;
    // Nothing plays: one pass of the idle, then its first frame held and the clock stopped.
    EXPECT_TRUE(view->running());
    clock.advanceBy(idlePassMs);
    EXPECT_FALSE(view->running());
    EXPECT_EQ(view->frame(), idle.from);
    clock.advanceBy(10000);
    EXPECT_EQ(view->frame(), idle.from);

    // A play restarts the clock at once, with no wait for anything due.
    controller.play(AvatarAnimation::bothArms);
    EXPECT_TRUE(view->running());
    clock.advanceBy(500);
    EXPECT_GE(view->frame(), 183);
    clock.advanceBy(2500); // the play has ended: its idle pass, then rest again
    EXPECT_FALSE(controller.isPlaying());
    EXPECT_TRUE(view->running());
    clock.advanceBy(idlePassMs);
    EXPECT_FALSE(view->running());
    EXPECT_EQ(view->frame(), idle.from);

    // A drag laughs at once; a hidden and shown window leaves a resting mascot at rest.
    drag(200);
    EXPECT_TRUE(view->running());
    // 3000 ms covers the laugh's play, and idlePassMs covers the idle pass that follows it, after
    // which the mascot is at rest again.
    clock.advanceBy(3000 + idlePassMs);
    EXPECT_FALSE(view->running());
    window.hide();
    window.show();
    EXPECT_FALSE(view->running());

    // A server-creation scene plays until the next play: it never rests meanwhile.
    controller.play(AvatarAnimation::vmSpark);
    clock.runDue();
    // 30 seconds of a VM scene, far longer than any idle pass, still leave the item running and
    // off the idle frame.
    clock.advanceBy(30000);
    EXPECT_TRUE(view->running());
    EXPECT_NE(view->frame(), idle.from);
}

// The laugh without a view: its timed step after the owner went, and a drag that ends early.
TEST(AnimationControllerTest, TheBigLaughDoesNothingOnceTheControllerIsDisposed)
{
    zelvo::test::VirtualScheduler clock;
    ZelvoAnimationController controller;
    int laughs = 0;
    // Drives the laugh with no player or view; the callback counts big laughs.
    controller.startLaughSequence([&] { ++laughs; });
    EXPECT_EQ(controller.currentAnimation(), AvatarAnimation::basicLaugh);
    clock.advanceBy(1000);
    // Disposal at 1000 ms, before the big-laugh step would fire; the next second must neither
    // count a laugh nor change the current animation.
    controller.dispose();
    clock.advanceBy(1000);
    EXPECT_EQ(laughs, 0);
    EXPECT_EQ(controller.currentAnimation(), AvatarAnimation::basicLaugh);
    // The 3-s end of a play does nothing either.
    EXPECT_TRUE(controller.isPlaying());
}

TEST(AnimationControllerTest, ACancelledDragEndsTheLaughAsAReleaseDoes)
{
    zelvo::test::VirtualScheduler clock;
    ZelvoAnimationController controller;
    ZelvoAnimationWidgetState player;
    player.setController(&controller);
    int laughs = 0;
    int releases = 0;
    QObject::connect(&player, &ZelvoAnimationWidgetState::bigLaugh, [&] { ++laughs; });
    QObject::connect(&player, &ZelvoAnimationWidgetState::release, [&] { ++releases; });
    // Starts a drag and finishes it twice after 500 ms. Advancing 2000 more ms passes the point
    // where a big laugh would have come, and proves that none comes after a finished drag.
    player.dragStarted();
    clock.advanceBy(500);
    player.dragFinished(); // the view's cancel and release both land here
    player.dragFinished(); // a cancel followed by the end of the same drag counts once
    clock.advanceBy(2000);
    EXPECT_EQ(laughs, 0);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(controller.isLaughing());
}

TEST(StateMachineTest, SegmentsFollowTheInputSwitchedOnLast)
{
    // The idle segment 0 to 10 loops, the "on" boolean loops 20 to 30, the "once" trigger plays 40
    // to 50 a single time, and the "hold" boolean plays 60 to 70 without looping.
    StateMachineDefinition definition{QStringLiteral("Main"), {0, 10, true},
                                      {{QStringLiteral("on"), StateMachineInputKind::Boolean, {20, 30, true}},
                                       {QStringLiteral("once"), StateMachineInputKind::Trigger, {40, 50, false}},
                                       {QStringLiteral("hold"), StateMachineInputKind::Boolean, {60, 70, false}}}};
    StateMachineController machine(definition);
    // advance takes milliseconds and frames per second: 1000 ms at 12 fps is 12 frames, and 12 mod
    // 10 puts the idle at frame 2.
    machine.advance(1000, 12); // idle loops: 12 frames in a 10-frame loop
    EXPECT_EQ(machine.frame(), 2);
    machine.setBoolean(QStringLiteral("on"), true);
    // Switching an input on jumps straight to the first frame of its segment.
    EXPECT_EQ(machine.frame(), 20);
    machine.fire(QStringLiteral("once"));
    EXPECT_EQ(machine.frame(), 40);
    machine.advance(1000, 12); // the trigger plays once, then the boolean still on takes over
    // Twelve frames from 40: the trigger's 10 frames bring it to its end, and the 2 frames left
    // continue the "on" loop from 20, giving 22.
    EXPECT_EQ(machine.frame(), 22);
    machine.setBoolean(QStringLiteral("hold"), true);
    machine.advance(2000, 12); // a segment that does not loop stops on its last frame
    // 2000 ms is 24 frames, more than the 10-frame segment, so playback stops on frame 69; a
    // segment's end frame is never shown.
    EXPECT_EQ(machine.frame(), 69);
    machine.setBoolean(QStringLiteral("hold"), false);
    machine.setBoolean(QStringLiteral("on"), false);
    // With every boolean off, the machine returns to the first idle frame.
    EXPECT_EQ(machine.frame(), 0);
    // make finds a definition only by its exact machine name, and answers empty when none matches.
    EXPECT_FALSE(StateMachineController::make({definition}, QStringLiteral("State Machine 1")));
    EXPECT_TRUE(StateMachineController::make({definition}, QStringLiteral("Main")));
}

TEST(StateMachineTest, WhileRestIsAllowedTheIdleEndsItsPassOnItsFirstFrameAndHolds)
{
    StateMachineDefinition definition{QStringLiteral("Main"), {0, 10, true},
                                      {{QStringLiteral("on"), StateMachineInputKind::Boolean, {20, 30, true}},
                                       {QStringLiteral("hold"), StateMachineInputKind::Boolean, {60, 70, false}}}};
    StateMachineController machine(definition);
    int changes = 0;
    machine.setOnChange([&] { ++changes; });
    // 500 ms at 12 fps is 6 frames, which leaves the idle at frame 6 before rest is allowed.
    machine.advance(500, 12);
    machine.setRestAllowed(true);
    EXPECT_FALSE(machine.settled());
    // Six more frames bring the idle to 12, past its end at 10: the pass stops, and the idle goes
    // back to frame 0 and stays settled.
    machine.advance(500, 12); // the pass ends on frame 10: back to 0 and held
    EXPECT_EQ(machine.frame(), 0);
    EXPECT_TRUE(machine.settled());
    machine.advance(5000, 12);
    EXPECT_EQ(machine.frame(), 0);

    const int before = changes;
    machine.setBoolean(QStringLiteral("on"), true); // an input moves it again, and says so
    EXPECT_GT(changes, before);
    EXPECT_FALSE(machine.settled());
    machine.advance(2000, 12); // an input's loop keeps looping
    // Twenty-four frames from 20 in a 10-frame loop: 24 mod 10 is 4, giving 24.
    EXPECT_EQ(machine.frame(), 24);
    machine.setBoolean(QStringLiteral("hold"), true);
    machine.advance(2000, 12); // a segment that does not loop holds its last frame
    EXPECT_EQ(machine.frame(), 69);
    EXPECT_TRUE(machine.settled());
    machine.setBoolean(QStringLiteral("hold"), false);
    machine.setBoolean(QStringLiteral("on"), false);
    // Back on the idle after the inputs go off, the machine is not settled until a new pass ends.
    EXPECT_FALSE(machine.settled());

    machine.setRestAllowed(false); // something plays: the idle loops
    machine.advance(2000, 12);
    // With rest no longer allowed, 24 frames loop the idle from 0 to frame 4 and it never settles.
    EXPECT_EQ(machine.frame(), 4);
    EXPECT_FALSE(machine.settled());
}

TEST(AnimationFilesTest, EveryFileHasTheMachineAndInputItsAnimationsNeed)
{
    Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
    zelvo::test::VirtualScheduler clock;
    // Loads each animation's file in its own view. It checks that the file is Ready, that
    // chooseStateMachine finds a machine for it (VM files are chosen differently), and that this
    // machine has the animation's input.
    for (AvatarAnimation animation : AvatarAnimations::all()) {
        const QString file = AvatarAnimations::file(animation);
        ZelvoLottieItem view;
        view.setSource(file);
        clock.runDue();
        ASSERT_EQ(view.status(), ZelvoLottieItem::Ready) << file.toStdString();
        const auto machine = ZelvoAnimationWidgetState::chooseStateMachine(view, AvatarAnimations::isVmFile(file));
        ASSERT_TRUE(machine) << file.toStdString();
        EXPECT_TRUE(machine->findInput(AvatarAnimations::input(animation)))
            << file.toStdString() << " lacks " << AvatarAnimations::input(animation).toStdString();
    }
    // A source with no file behind it ends in the Error status, not Ready.
    ZelvoLottieItem missing;
    missing.setSource(QStringLiteral("creating_vm/none"));
    clock.runDue();
    EXPECT_EQ(missing.status(), ZelvoLottieItem::Error);
}

// A frame of an animation file as rlottie draws it, 256 x 256.
QImage drawFrame(const QString &file, int frame)
{
    // Renders straight through rlottie, without the player or any window, so only the file's own
    // drawing is checked.
    const auto animation = rlottie::Animation::loadFromFile(ZelvoLottieItem::filePath(file).toStdString(), false);
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A file that fails to load answers a null image, which callers reject with
    // ASSERT_FALSE(isNull()).
    if (!animation)
        return {};
    // The surface writes into the image's own pixels, using the image's row stride.
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), 256, 256, size_t(image.bytesPerLine()));
    animation->renderSync(size_t(frame), surface);
    return image;
}

// The segment of a file's input in its first machine.
AnimationSegment segmentOf(const QString &file, const QString &input)
{
    // The input definitions are read from the ".machines.json" file next to the animation.
    // Machines are scanned in order and the first input with a matching name wins. A default
    // segment comes back when no input matches, which callers rule out by asserting to > from.
    const auto machines = readStateMachines(ZelvoLottieItem::filePath(file).replace(QStringLiteral(".json"), QStringLiteral(".machines.json")));
    for (const StateMachineDefinition &machine : machines)
        for (const StateMachineInputDefinition &i : machine.inputs)
            if (i.name == input)
                return i.segment;
    return {};
}

TEST(AnimationFilesTest, AFileThatHoldsAPoseKeepsItWhenItsInputIsOff)
{
    Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
    struct Case {
        const char *file;
        const char *input;
        int inputFrame; // the frame of the input's segment that the idle holds
    };
    // Asleep, hand on hip, meditating, the ready monitor with its check: the player ends the
    // input after a while, and the picture must not say otherwise than the words.
    for (const Case &c : std::vector<Case>{{"zelvo-sleeping", "isSleeping", 0}, {"zelvo-states", "hipHand", 0},
                                           {"connection/zelvo-meditate", "meditate", 0},
                                           {"creating_vm/7-pc_pronto", "reflection", 59}}) {
        // Each file is traced, so a failure names the file whose idle and input poses differ.
        SCOPED_TRACE(c.file);
        const AnimationSegment segment = segmentOf(QString::fromLatin1(c.file), QString::fromLatin1(c.input));
        ASSERT_GT(segment.to, segment.from);
        const QImage idle = drawFrame(QString::fromLatin1(c.file), 0);
        ASSERT_FALSE(idle.isNull());
        // The idle's frame 0 must be pixel-identical to the chosen frame inside the input's
        // segment, so the picture does not change when the input goes off.
        EXPECT_EQ(idle, drawFrame(QString::fromLatin1(c.file), segment.from + c.inputFrame));
    }
}

TEST(AnimationFilesTest, NoFrameOfTheMascotsBlinkHasABlankFace)
{
    Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
    // Around the left eye (drawn at half size): the pupil or the closed-eye line is always there.
    const QRect eye(95, 75, 26, 13);
    for (int frame = 0; frame < 60; ++frame) {
        const QImage picture = drawFrame(QStringLiteral("zelvo-actions"), frame);
        ASSERT_FALSE(picture.isNull());
        bool feature = false;
        // A pixel counts as the eye when it is dark (gray below 150) and mostly opaque (alpha
        // above 200); both loops stop at the first such pixel.
        for (int y = eye.top(); y <= eye.bottom() && !feature; ++y)
            for (int x = eye.left(); x <= eye.right() && !feature; ++x)
                feature = qGray(picture.pixel(x, y)) < 150 && qAlpha(picture.pixel(x, y)) > 200;
        EXPECT_TRUE(feature) << "frame " << frame;
    }
}

TEST(AnimationFilesTest, TheMonitorsScrollingCodeNeverShowsAboveIt)
{
    Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
    const QString file = QStringLiteral("creating_vm/6a-pcAnimation");
    const AnimationSegment segment = segmentOf(file, QStringLiteral("pcAnimation"));
    ASSERT_GT(segment.to, segment.from);
    // The 400 x 300 scene drawn at 0.64 from y 32: above the monitor's top edge (y 75) is empty.
    const int monitorTop = 32 + int(75 * 0.64);
    for (int frame = segment.from; frame <= segment.to; ++frame) {
        const QImage picture = drawFrame(file, frame);
        ASSERT_FALSE(picture.isNull());
        int drawn = 0;
        for (int y = 0; y < monitorTop - 1; ++y)
            for (int x = 0; x < picture.width(); ++x)
                drawn += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_EQ(drawn, 0) << "frame " << frame;
    }
}

TEST(FlagsTest, CodesFindThePackagedFlagAndAnythingElseTheNeutralOne)
{
    Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
    EXPECT_TRUE(Flags::path(QStringLiteral("DE")).endsWith(QStringLiteral("/de.svg")));
    // An unknown code, an empty code, a path-like code and a three-letter code all fall back to
    // the neutral flag, while "DE" finds the lower-case file "de.svg".
    for (const QString &code : {QStringLiteral("XX"), QStringLiteral(""), QStringLiteral("../de"), QStringLiteral("deu")})
        EXPECT_EQ(Flags::path(code), Flags::neutralPath()) << code.toStdString();
}

class SceneTest : public ::testing::Test {
protected:
    // Each load prepends the three imports, replaces any previous root and shows it in a 300 x 400
    // window. It then runs what is due, so the scene's files are loaded before the test looks at
    // them.
    QQuickItem *load(const QByteArray &qml)
    {
        Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
        Shell::prepareEngine(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Zelvomesh\nimport Zelvomesh.Screens.AssistantWidgets\n" + qml, QUrl(QStringLiteral("qrc:/scene_test.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        EXPECT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        window.resize(300, 400);
        window.show();
        clock.runDue();
        return root.get();
    }

    zelvo::test::VirtualScheduler clock;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

TEST_F(SceneTest, TheDroneBringsTheBoxFromTheLeftInFourSeconds)
{
    QQuickItem *scene = load(R"(DroneDeliveryWidget { isoCode: "DE" })");
    QQuickItem *box = findNamed(scene, QStringLiteral("droneBox"));
    auto *drone = qobject_cast<ZelvoLottieItem *>(findNamed(scene, QStringLiteral("drone")));
    ASSERT_TRUE(box && drone);
    // The box starts at x -120. It is checked at 0, 1000, 2000, 3000 and 4000 ms, always 30 right
    // and 108 below the drone, so it travels with the drone. After the last advance it sits at x
    // 120.
    EXPECT_DOUBLE_EQ(box->x(), -120);
    for (int step = 0; step < 5; ++step) {
        EXPECT_DOUBLE_EQ(box->x() - drone->x(), 30);
        EXPECT_DOUBLE_EQ(box->y() - drone->y(), 108);
        clock.advanceBy(1000);
    }
    EXPECT_DOUBLE_EQ(box->x(), 120);
    // Its file names its machine "Default"; the "drone" boolean is on all the same.
    ASSERT_TRUE(drone->attached());
    EXPECT_EQ(drone->attached()->findInput(QStringLiteral("drone"))->value, 1);
    EXPECT_TRUE(box->property("isoCode").toString() == QLatin1String("DE"));
}

TEST_F(SceneTest, BothScenesShowTheGermanFlag)
{
    for (const QByteArray &qml : {QByteArray(R"(DroneDeliveryWidget { isoCode: "DE" })"),
                                  QByteArray(R"(UnboxingWithFlagWidget { isoCode: "DE" })")}) {
        QQuickItem *scene = load(qml);
        QQuickItem *flag = findNamed(scene, QStringLiteral("unboxingFlag"));
        // The drone scene names its flag "unboxingFlag" directly, and the unboxing scene keeps its
        // flag as the first child of "boxFlag".
        if (!flag)
            flag = findNamed(scene, QStringLiteral("boxFlag"))->childItems().value(0);
        ASSERT_TRUE(flag);
        EXPECT_TRUE(flag->property("source").toUrl().path().endsWith(QStringLiteral("/de.svg")));
        EXPECT_EQ(flag->property("status").toInt(), 1); // Image.Ready
    }
    // After the loop the root is the last scene loaded, the unboxing one, whose Lottie item has
    // the "unboxing" input on.
    auto *unboxing = qobject_cast<ZelvoLottieItem *>(findNamed(root.get(), QStringLiteral("unboxing")));
    ASSERT_TRUE(unboxing && unboxing->attached());
    EXPECT_EQ(unboxing->attached()->findInput(QStringLiteral("unboxing"))->value, 1);
}

// The creation's opening scenes as the transition view shows them: made when shown, each plays
// from its first frame, also when the view was there long before and at a second creation.
TEST_F(SceneTest, TheOpeningScenesPlayFromTheirStartEachTimeTheyAreShown)
{
    // The home screen state is mounted before the sequences are built around it, together with the
    // typewriter and the two scene controllers; the remaining slots are left empty.
    ScreenState home;
    home.mount();
    ZelvoMarkdownTypewriterController typewriter;
    ZelvoAnimationController serverScene;
    ZelvoAnimationController vmScene;
    PrivateServerSequences sequences({&home, &typewriter, &serverScene, &vmScene, {}, {}, {}, {}, {}});
    sequences.setIsCheckingVpn(false);
    engine.rootContext()->setContextProperty(QStringLiteral("sequences"), &sequences);
    load(R"(import Zelvomesh.Screens.AssistantServer
Item {
    width: 300; height: 500
    AvatarTransitionView { anchors.fill: parent; visible: sequences.showTransition; server: sequences }
})");
    // The view waited long enough for any flight made with it to have ended.
    clock.advanceBy(10000);
    auto region = std::make_shared<CountryRegionModel>();
    region->isoCode = QStringLiteral("DE");
    region->cities = {QStringLiteral("Frankfurt")};
    // The first frame of the segment that the scene's input plays.
    const auto startFrame = [](ZelvoLottieItem *scene, const QString &input) {
        for (const StateMachineDefinition &machine : scene->stateMachines())
            if (machine.name == scene->attached()->name())
                for (const StateMachineInputDefinition &i : machine.inputs)
                    if (i.name == input)
                        return i.segment.from;
        return -1;
    };
    // Runs two creations on the same view, so the second proves that the scenes start over instead
    // of resuming where the first creation left them.
    for (int creation = 1; creation <= 2; ++creation) {
        SCOPED_TRACE(creation);
        sequences.showConnectionAnimations(region);
        // Runs what is due, lets the real event loop create the scene's items, then runs what
        // those items scheduled.
        clock.runDue();
        QTest::qWait(10);
        clock.runDue();
        QQuickItem *box = findNamed(root.get(), QStringLiteral("droneBox"));
        auto *drone = qobject_cast<ZelvoLottieItem *>(findNamed(root.get(), QStringLiteral("drone")));
        ASSERT_TRUE(box && drone && drone->attached());
        EXPECT_DOUBLE_EQ(box->x(), -120) << "the flight starts when the scene shows";
        EXPECT_NEAR(drone->frame(), startFrame(drone, QStringLiteral("drone")), 1.0);
        // Seven seconds later the drone scene has been removed and the unboxing scene shown in its
        // place.
        clock.advanceBy(7000);
        QTest::qWait(10);
        clock.runDue();
        EXPECT_FALSE(findNamed(root.get(), QStringLiteral("droneScene")));
        auto *unboxing = qobject_cast<ZelvoLottieItem *>(findNamed(root.get(), QStringLiteral("unboxing")));
        ASSERT_TRUE(unboxing && unboxing->attached());
        EXPECT_NEAR(unboxing->frame(), startFrame(unboxing, QStringLiteral("unboxing")), 1.0)
            << "the box is unpacked from its start";
        // The unboxing plays to its end before the next creation.
        clock.advanceBy(7500);
        QTest::qWait(10);
    }
    // The sequences are disposed before the home screen state they were built with.
    sequences.dispose();
    home.dispose();
}

} // namespace
