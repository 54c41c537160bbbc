// The chat's view offscreen with its real state: a chip tapped, a question typed and sent with
// Return or the send button; what the taps did is read from the state and the typed lines.
#include "chat_fixture.h"
#include "support/view_window.h"

#include "screens/assistant/widgets/zelvo_markdown.h"
#include "shell/assets.h"
#include "shell/qml_setup.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace {

// Runs the chat view over the fixture's own screen state, so a test taps the window and then reads
// `screen`, `lines` and `answers()` to see what the tap did.
class ChatViewTest : public ChatFixture, protected zelvo::test::ViewWindow {
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        // An ASSERT that fails inside the base SetUp only returns from that call, so this check is
        // what stops the view from being built on a fixture that failed.
        if (HasFatalFailure())
            return;
        useStandInOverlay();
        prepareView();
        open();
        // The context is a child of the engine's root context, so the two properties below are
        // seen only by components created in it; it is held here so TearDown can drop it after the
        // items made in it.
        context = std::make_unique<QQmlContext>(engine.rootContext());
        context->setContextProperty(QStringLiteral("view"), viewUrl(QStringLiteral("Zelvomesh.Screens.AssistantChat"),
                                                                    QStringLiteral("AvatarChatScreenView")));
        context->setContextProperty(QStringLiteral("screenState"), screen.data());
        QQmlComponent component(&engine);
        // The Loader passes `screen` as an initial property through setSource, so the view has its
        // state when it is created rather than having it set afterwards.
        component.setData(R"(
import QtQuick
Item {
    anchors.fill: parent
    Loader {
        anchors.fill: parent
        Component.onCompleted: setSource(view, { screen: screenState })
    }
}
)",
                          QUrl());
        // `show` is expected to return an empty string when the component loads; any text it does
        // return is printed by the failed assertion.
        ASSERT_EQ(show(component, context.get()), QString());
        spin();
    }
    void TearDown() override
    {
        // The items made in the context go before the context itself, and the fixture's own
        // teardown runs last.
        root.reset();
        context.reset();
        size_utils::reset();
        ChatFixture::TearDown();
    }

    void typeText(const QString &text)
    {
        // Each character is sent as one key click of its Latin-1 code; the tests type only ASCII
        // text through this helper.
        for (const QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
        spin();
    }
    // Returns null for a hidden item as well as a missing one, so `EXPECT_FALSE(item(...))` checks
    // that nothing of that name is on screen.
    QQuickItem *item(const char *name) { return findVisible(window.contentItem(), QString::fromLatin1(name)); }
    // Clicks the control's centre and lets the button's delay pass.
    bool tap(QQuickItem *control)
    {
        // A null control gives false, so `ASSERT_TRUE(tap(item(...)))` fails the test instead of
        // dereferencing null.
        if (!control)
            return false;
        // The centre is mapped to scene coordinates because mouseClick on the window takes window
        // coordinates.
        const QPointF centre = control->mapToScene(QPointF(control->width() / 2, control->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        runFor(300);
        return true;
    }
    bool answered()
    {
        // Polls at most 600 times, 100 ms each, which is 60 s of run time; it returns false if the
        // question is still being processed after that.
        for (int i = 0; i < 600 && screen->isProcessing(); ++i)
            runFor(100);
        return !screen->isProcessing();
    }

    std::unique_ptr<QQmlContext> context;
};

TEST_F(ChatViewTest, AChipTapIsAskedAndTheThinkingRowReplacesTheChips)
{
    // Right after opening no chip is shown; by 7.1 s on the clock they have appeared.
    EXPECT_FALSE(item("suggestionChip"));
    runFor(7100);
    QQuickItem *chip = item("suggestionChip");
    ASSERT_TRUE(chip);
    const QString text = chip->property("text").toString();
    // The chip's text has to be one of the state's suggestions, so the tap asks a question that
    // the state itself offered.
    ASSERT_TRUE(screen->suggestions().contains(text));
    ASSERT_TRUE(tap(chip));
    EXPECT_TRUE(screen->isProcessing());
    // The asked question is logged as the bold user label followed by the text as `asTyped`
    // renders it.
    EXPECT_EQ(lines.back().text,
              QStringLiteral("**") + tr("chat_user_label") + QStringLiteral("** ") + AvatarChatScreen::asTyped(text));
    EXPECT_TRUE(item("thinkingRow"));
    // While the question is processed, the thinking row stands in place of the chips and the input
    // is disabled.
    EXPECT_FALSE(item("suggestionChips"));
    ASSERT_TRUE(item("chatInput"));
    EXPECT_FALSE(item("chatInput")->isEnabled());
    ASSERT_TRUE(answered());
    EXPECT_FALSE(item("thinkingRow"));
    EXPECT_TRUE(item("suggestionChips"));
    // Once answered, the asked question is left in the input box.
    EXPECT_EQ(item("chatInput")->property("text").toString(), text);
}

TEST_F(ChatViewTest, TypedQuestionsGoWithReturnOrTheSendButton)
{
    runFor(7100);
    QQuickItem *input = item("chatInput");
    ASSERT_TRUE(input);
    // Focusing the input hides both the mascot and the chips until the question has been sent.
    tap(input);
    EXPECT_TRUE(screen->isInputFocused());
    EXPECT_FALSE(item("chatMascot")) << "the input's focus hides the mascot";
    EXPECT_FALSE(item("suggestionChips"));
    typeText(QStringLiteral("What is Zelvo?"));
    EXPECT_EQ(screen->inputText(), QStringLiteral("What is Zelvo?"));
    QTest::keyClick(&window, Qt::Key_Return);
    spin();
    EXPECT_TRUE(screen->isProcessing());
    // Return clears the input and takes its focus away, which shows the mascot again once the
    // answer is in.
    EXPECT_EQ(screen->inputText(), QString());
    EXPECT_FALSE(input->hasActiveFocus());
    ASSERT_TRUE(answered());
    EXPECT_EQ(answers().size(), 1u);
    EXPECT_TRUE(item("chatMascot"));

    // The second question is set on the state directly, so only the send button path is exercised.
    screen->setInputText(QStringLiteral("How do I add a device?"));
    spin();
    ASSERT_TRUE(tap(item("sendButton")));
    EXPECT_TRUE(screen->isProcessing());
    ASSERT_TRUE(answered());
    EXPECT_EQ(answers().size(), 2u);
}

TEST_F(ChatViewTest, ALongRussianAnswerIsReadableAboveTheChips)
{
    // The locale is switched before anything is asked, so both the question and its answer run
    // under ru_RU.
    Utils::overrideSystemLocaleName(QStringLiteral("ru_RU"));
    runFor(7100);
    screen->setInputText(QString::fromUtf8("Что такое выходной узел?"));
    spin();
    ASSERT_TRUE(tap(item("sendButton")));
    ASSERT_TRUE(answered());
    QQuickItem *chips = item("suggestionChips");
    ASSERT_TRUE(chips);
    // The scroll to the end is a short animation of the view.
    QTest::qWait(400);
    QQuickItem *scroll = item("typewriterScroll");
    ASSERT_TRUE(scroll);
    // The answer is the last block typed.
    QQuickItem *answer = nullptr;
    // A std::function is used because a lambda cannot name itself; the walk is depth-first in
    // child order, so the block that ends up in `answer` is the last visible one.
    std::function<void(QQuickItem *)> last = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("typewriterBlock") && item->isVisible())
            answer = item;
        for (QQuickItem *child : item->childItems())
            last(child);
    };
    last(scroll);
    ASSERT_TRUE(answer);
    // Both rectangles are mapped to the scene so they can be compared in one coordinate space.
    const QRectF shown = scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height()));
    const QRectF text = answer->mapRectToScene(QRectF(0, 0, answer->width(), answer->height()));
    // Taller than the view, the answer is read from its end up: its closing line is in view.
    EXPECT_LE(text.bottom(), shown.bottom() + 0.5) << "the answer's end and its closing line are hidden";
    // The answer's end lies at least 40 px below the view's top, so part of it is actually shown.
    EXPECT_GT(text.bottom(), shown.top() + 40);
    // The scroll view ends above the chips' top (0.5 px allows for rounding), so the chips never
    // cover the answer.
    EXPECT_LE(shown.bottom(), chips->mapToScene(QPointF(0, 0)).y() + 0.5);
}

TEST_F(ChatViewTest, TextBeyondTwoLinesScrollsInsideTheInputBox)
{
    runFor(7100);
    QQuickItem *input = item("chatInput");
    ASSERT_TRUE(input);
    // Four lines are more than the two the box shows.
    screen->setInputText(QStringLiteral("one\ntwo\nthree\nfour"));
    spin();
    // Relies on the input sitting two levels below its scroll view, with the box as the scroll
    // view's parent.
    QQuickItem *scroll = input->parentItem() ? input->parentItem()->parentItem() : nullptr;
    ASSERT_TRUE(scroll && scroll->parentItem());
    // The text's view lies inside the box, clear of its rounded edges, and the box stays two lines high.
    const QRectF box = scroll->parentItem()->mapRectToScene(QRectF(0, 0, scroll->parentItem()->width(), scroll->parentItem()->height()));
    const QRectF shown = scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height()));
    EXPECT_TRUE(scroll->clip());
    // The text's view keeps 8 px clear of the box at the top and at the bottom, and the box is at
    // most 64 px high.
    EXPECT_GE(shown.top(), box.top() + 8);
    EXPECT_LE(shown.bottom(), box.bottom() - 8);
    EXPECT_LE(box.height(), 64);
}

// The user's own words are shown as typed: nothing of them is read as Markdown or HTML.
TEST(ChatUserLineTest, TheUsersTextShowsAsTyped)
{
    // Each sample carries HTML or Markdown syntax; once rendered and read back as plain text it
    // has to equal the input unchanged.
    for (const char *typed : {"<b>bold</b> & <i>tags</i>", "*not emphasis* _nor this_ `nor code`",
                              "[a link](https://example.invalid)", "# not a heading", "1. not a list\n- nor this",
                              "line one\nline two", "back\\slash | pipe ~~strike~~", "Как дела?"}) {
        const QString text = QString::fromUtf8(typed);
        QTextDocument shown;
        shown.setHtml(ZelvoMarkdown::toHtml(AvatarChatScreen::asTyped(text), {}));
        // The failing sample is printed with the failure.
        EXPECT_EQ(shown.toPlainText(), text) << typed;
    }
}

} // namespace
