/*
 * Drives the tap guard, the shared loading-indicator dialog and the confirm dialog on the
 * fixture's virtual clock and navigator. Each test checks which calls each one accepts or ignores,
 * and what it leaves on the navigator stack. SafeTapTest keeps one guard and a run counter, and
 * tapAt moves the clock to an absolute time before each tap, so the times in a test read as a
 * timeline. The dialog tests push a blank page first and then check depth and top, because that
 * page is what a dialog must never close.
 */
#include "shell_fixture.h"

#include "widgets/confirm_dialog.h"
#include "widgets/loading_indicator_dialog.h"
#include "widgets/safe_tap_gesture_detector.h"

#include <QPointer>

namespace {

class SafeTapTest : public ShellTest {
protected:
    // An action that takes a second, on the virtual clock.
    static QCoro::Task<> slowAction(int *runs)
    {
        ++*runs;
        // The suspension keeps the action unfinished for 1000 virtual ms, which is what keeps the
        // guard busy below; runs counts starts, not completions.
        co_await zelvo::sleep(1000);
    }
    bool tapAt(qint64 atMs)
    {
        // Advances by the difference so atMs is an absolute clock time; taps must therefore be
        // given in increasing time order.
        clock.advanceBy(atMs - clock.elapsedMs());
        // Returns what run returns: true when the guard took the tap and started the action, false
        // when it ignored it.
        return guard.run([this] { return slowAction(&runs); });
    }

    SafeTapGuard guard;
    int runs = 0;
};

} // namespace

TEST_F(SafeTapTest, IgnoresTapsWhileTheActionRunsAndFor300MsAfter)
{
    EXPECT_TRUE(tapAt(0));
    EXPECT_FALSE(tapAt(100));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(guard.busy());
    // The action ended at 1000 but the 300 ms that follow last until 1300, so a tap at 1200 is
    // still refused and runs stays 1.
    EXPECT_FALSE(tapAt(1200));
    EXPECT_EQ(runs, 1);
    // 1350 is past 1000 + 300, so the guard takes this tap and starts the action a second time.
    EXPECT_TRUE(tapAt(1350));
    EXPECT_EQ(runs, 2);
    // The second action sleeps until 2350; running to idle lets it finish and the 300 ms after it
    // pass, so busy ends false.
    clock.runUntilIdle();
    EXPECT_FALSE(guard.busy());
}

TEST_F(SafeTapTest, EnterAndSelectTapButOtherKeysDoNot)
{
    // Space is not an activating key: it returns false and leaves the guard idle.
    EXPECT_FALSE(guard.handleKey(Qt::Key_Space));
    EXPECT_FALSE(guard.busy());
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Select}) {
        EXPECT_TRUE(guard.handleKey(key));
        EXPECT_TRUE(guard.busy());
        // A key starts no action, only the busy period of defaultDelayMs; waiting exactly that
        // long frees the guard, so each key in the loop starts from idle.
        clock.advanceBy(SafeTapGuard::defaultDelayMs);
        EXPECT_FALSE(guard.busy());
    }
}

TEST_F(SafeTapTest, AGuardThatGoesWhileItsActionRunsIsNotTouched)
{
    auto *doomed = new SafeTapGuard;
    doomed->run([this] { return slowAction(&runs); });
    // The guard is deleted while its action is still suspended; running the clock afterwards must
    // not touch it, and the start is counted once.
    delete doomed;
    clock.runUntilIdle();
    EXPECT_EQ(runs, 1);
}

using LoadingDialogTest = ShellTest;

TEST_F(LoadingDialogTest, ShowThenDismissAtOnceClosesTheDialog)
{
    Navigator &navigator = Navigator::instance();
    Route *below = navigator.push(BlankScreen::makeRoute());
    // One shared instance across tests, which is why each test that shows it also dismisses it or
    // pops it.
    LoadingIndicatorDialog &dialog = LoadingIndicatorDialog::_singleton();

    dialog.show(below->screen(), QStringLiteral("Working"));
    EXPECT_TRUE(dialog.showing());
    dialog.dismiss();
    EXPECT_FALSE(dialog.showing());
    // Depth 1 right after dismiss means the route went at once, with no clock step between, and
    // the pushed page is on top again.
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.top(), below);
}

TEST_F(LoadingDialogTest, ShowTwiceMakesOneDialogThatBackAndBarrierCannotClose)
{
    Navigator &navigator = Navigator::instance();
    Route *below = navigator.push(BlankScreen::makeRoute());
    LoadingIndicatorDialog &dialog = LoadingIndicatorDialog::_singleton();

    dialog.show(below->screen(), QStringLiteral("one"));
    // A second show while one shows adds no route: depth stays 2 and the message stays "one".
    dialog.show(below->screen(), QStringLiteral("two"));
    EXPECT_EQ(navigator.depth(), 2);
    Route *shown = navigator.top();
    EXPECT_EQ(qobject_cast<LoadingIndicatorDialogScreen *>(shown->screen())->message(), QStringLiteral("one"));
    // maybePop and barrierTapped both report false and depth stays 2, so neither back nor a tap
    // outside closes it.
    EXPECT_FALSE(navigator.maybePop());
    EXPECT_FALSE(navigator.barrierTapped(shown));
    EXPECT_EQ(navigator.depth(), 2);

    // A second dismiss (as failure paths do) never closes the screen below.
    dialog.dismiss();
    dialog.dismiss();
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.top(), below);
}

TEST_F(LoadingDialogTest, DismissWithoutShowAndShowWithoutContextDoNothing)
{
    Navigator &navigator = Navigator::instance();
    navigator.push(BlankScreen::makeRoute());
    LoadingIndicatorDialog &dialog = LoadingIndicatorDialog::_singleton();
    dialog.dismiss();
    EXPECT_EQ(navigator.depth(), 1);
    // A null context shows nothing: showing stays false and no route is pushed.
    dialog.show(nullptr, QStringLiteral("x"));
    EXPECT_FALSE(dialog.showing());
    EXPECT_EQ(navigator.depth(), 1);
}

TEST_F(LoadingDialogTest, ADialogClosedByOtherMeansCanBeShownAgain)
{
    Navigator &navigator = Navigator::instance();
    Route *below = navigator.push(BlankScreen::makeRoute());
    LoadingIndicatorDialog &dialog = LoadingIndicatorDialog::_singleton();
    dialog.show(below->screen(), QStringLiteral("x"));
    navigator.pop();
    // Popping the route from outside must clear showing, otherwise the next show would count as a
    // repeat; depth 2 after it proves a new route was pushed.
    EXPECT_FALSE(dialog.showing());
    dialog.show(below->screen(), QStringLiteral("y"));
    EXPECT_EQ(navigator.depth(), 2);
    dialog.dismiss();
}

namespace {

class ConfirmDialogTest : public ShellTest {
protected:
    // Counts and completes at once; the count is how the tests see whether the action ran.
    static QCoro::Task<> count(int *confirms)
    {
        ++*confirms;
        co_return;
    }
    ConfirmDialog *makeDialog(int *confirms)
    {
        // The counter is captured by pointer, so it must outlive the dialog; the test-local ints
        // do.
        return new ConfirmDialog([confirms] { return count(confirms); }, QStringLiteral("Remove?"),
                                 QStringLiteral("It goes for good."), QStringLiteral("Remove"),
                                 QStringLiteral("Cancel"));
    }
};

} // namespace

TEST_F(ConfirmDialogTest, ConfirmRunsTheActionAndLeavesTheDialogOpen)
{
    Navigator &navigator = Navigator::instance();
    Route *below = navigator.push(BlankScreen::makeRoute());
    int confirms = 0;
    ConfirmDialog *dialog = makeDialog(&confirms);
    // show reports whether the dialog went up; the ASSERT stops before confirm is called on a
    // dialog that never showed.
    ASSERT_TRUE(ConfirmDialog::show(below->screen(), dialog));
    dialog->confirm();
    // The count is read only after runDue, so the action may start from due clock work rather than
    // inside confirm.
    clock.runDue();
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(navigator.depth(), 2);
}

TEST_F(ConfirmDialogTest, CancelClosesWithFalse)
{
    Navigator &navigator = Navigator::instance();
    Route *below = navigator.push(BlankScreen::makeRoute());
    int confirms = 0;
    QVariant result;
    ConfirmDialog *dialog = makeDialog(&confirms);
    // The third argument receives the close result; cancel gives QVariant(false), not an empty
    // variant, and never runs the action.
    ConfirmDialog::show(below->screen(), dialog, [&result](const QVariant &value) { result = value; });
    dialog->cancel();
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(result, QVariant(false));
    EXPECT_EQ(confirms, 0);
}
