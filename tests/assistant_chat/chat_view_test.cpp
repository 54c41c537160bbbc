// The chat's view offscreen with its real state: a chip tapped, a question typed and sent with
// Return or the send button; what the taps did is read from the state and the typed lines.
#include "chat_fixture.h"
#include "support/view_window.h"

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

#include <memory>

namespace {

class ChatViewTest : public ChatFixture, protected zelvo::test::ViewWindow {
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        if (HasFatalFailure())
            return;
        useStandInOverlay();
        prepareView();
        open();
        context = std::make_unique<QQmlContext>(engine.rootContext());
        context->setContextProperty(QStringLiteral("view"), viewUrl(QStringLiteral("Zelvomesh.Screens.AssistantChat"),
                                                                    QStringLiteral("AvatarChatScreenView")));
        context->setContextProperty(QStringLiteral("screenState"), screen.data());
        QQmlComponent component(&engine);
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
        ASSERT_EQ(show(component, context.get()), QString());
        spin();
    }
    void TearDown() override
    {
        root.reset();
        context.reset();
        size_utils::reset();
        ChatFixture::TearDown();
    }

    void typeText(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
        spin();
    }
    QQuickItem *item(const char *name) { return findVisible(window.contentItem(), QString::fromLatin1(name)); }
    // Clicks the control's centre and lets the button's delay pass.
    bool tap(QQuickItem *control)
    {
        if (!control)
            return false;
        const QPointF centre = control->mapToScene(QPointF(control->width() / 2, control->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        runFor(300);
        return true;
    }
    bool answered()
    {
        for (int i = 0; i < 600 && screen->isProcessing(); ++i)
            runFor(100);
        return !screen->isProcessing();
    }

    std::unique_ptr<QQmlContext> context;
};

TEST_F(ChatViewTest, AChipTapIsAskedAndTheThinkingRowReplacesTheChips)
{
    EXPECT_FALSE(item("suggestionChip"));
    runFor(7100);
    QQuickItem *chip = item("suggestionChip");
    ASSERT_TRUE(chip);
    const QString text = chip->property("text").toString();
    ASSERT_TRUE(screen->suggestions().contains(text));
    ASSERT_TRUE(tap(chip));
    EXPECT_TRUE(screen->isProcessing());
    EXPECT_EQ(lines.back().text, QStringLiteral("**") + tr("chat_user_label") + QStringLiteral("** ") + text);
    EXPECT_TRUE(item("thinkingRow"));
    EXPECT_FALSE(item("suggestionChips"));
    ASSERT_TRUE(item("chatInput"));
    EXPECT_FALSE(item("chatInput")->isEnabled());
    ASSERT_TRUE(answered());
    EXPECT_FALSE(item("thinkingRow"));
    EXPECT_TRUE(item("suggestionChips"));
    EXPECT_EQ(item("chatInput")->property("text").toString(), text);
}

TEST_F(ChatViewTest, TypedQuestionsGoWithReturnOrTheSendButton)
{
    runFor(7100);
    QQuickItem *input = item("chatInput");
    ASSERT_TRUE(input);
    tap(input);
    EXPECT_TRUE(screen->isInputFocused());
    EXPECT_FALSE(item("chatMascot")) << "the input's focus hides the mascot";
    EXPECT_FALSE(item("suggestionChips"));
    typeText(QStringLiteral("What is Zelvo?"));
    EXPECT_EQ(screen->inputText(), QStringLiteral("What is Zelvo?"));
    QTest::keyClick(&window, Qt::Key_Return);
    spin();
    EXPECT_TRUE(screen->isProcessing());
    EXPECT_EQ(screen->inputText(), QString());
    EXPECT_FALSE(input->hasActiveFocus());
    ASSERT_TRUE(answered());
    EXPECT_EQ(answers().size(), 1u);
    EXPECT_TRUE(item("chatMascot"));

    screen->setInputText(QStringLiteral("How do I add a device?"));
    spin();
    ASSERT_TRUE(tap(item("sendButton")));
    EXPECT_TRUE(screen->isProcessing());
    ASSERT_TRUE(answered());
    EXPECT_EQ(answers().size(), 2u);
}

} // namespace
