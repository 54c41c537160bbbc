// The typewriter's state on the virtual clock, and its view offscreen.
#include "screens/assistant/widgets/zelvo_markdown.h"
#include "screens/assistant/widgets/zelvo_markdown_typewriter_state.h"
#include "shell/assets.h"
#include "shell/qml_setup.h"
#include "support/virtual_scheduler.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTest>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

using Options = ZelvoMarkdownTypewriterController::Options;

// The three helpers fill Options by position, as the tests below use them: the first flag makes a
// line replace the rows, the second value is the gap before the line, and the third flag marks an
// answer.
Options spaced(double spacing) { return Options{false, spacing, false}; }
Options replacing() { return Options{true, std::nullopt, false}; }
Options answer(std::optional<double> spacing = std::nullopt) { return Options{false, spacing, true}; }

// Members are built in the order they are declared, so the virtual clock exists before the
// controller and state, and is destroyed after them.
class TypewriterTest : public ::testing::Test {
protected:
    TypewriterTest()
    {
        // With zero jitter every tick takes exactly the base delay, so each advanceBy(10) below
        // types exactly one code point.
        state.setProperty("jitter", 0.0);
        state.setProperty("charactersPerSecond", 100.0); // 10 ms a code point
        state.setController(&controller);
    }
    QStringList typed() const { return state.typedTexts(); }
    // gaps lists each row's gap, top to bottom, so a test can check the spacing of queued lines in
    // one comparison.
    QList<double> gaps()
    {
        QList<double> result;
        for (const auto &row : state.blocks()->rows())
            result.append(row.gap);
        return result;
    }

    zelvo::test::VirtualScheduler clock;
    ZelvoMarkdownTypewriterController controller;
    ZelvoMarkdownTypewriterState state;
};

TEST_F(TypewriterTest, TypesOneCodePointPerTickSoASurrogatePairIsOneStep)
{
    // The four UTF-8 bytes in the middle decode to one code point that takes two UTF-16 units. The
    // text is therefore four units but three code points.
    const QString text = QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("b");
    controller.enqueue(text);
    // runDue starts typing without moving the clock, so the first code point appears only after
    // the first 10 ms advance.
    clock.runDue();
    EXPECT_TRUE(controller.isTyping());
    clock.advanceBy(10);
    EXPECT_EQ(typed(), QStringList{QStringLiteral("a")});
    // After 20 ms, left(3) is "a" plus both halves of the pair: the second tick typed two units at
    // once.
    clock.advanceBy(10);
    EXPECT_EQ(typed().value(0), text.left(3)); // the whole emoji, never half of it
    clock.advanceBy(10);
    EXPECT_EQ(typed().value(0), text);
    // The fourth tick finds nothing left to type and ends the typing.
    clock.advanceBy(10);
    EXPECT_FALSE(controller.isTyping());
}

TEST_F(TypewriterTest, WhileALineTypesItsLinksAndEmphasisShowAsTheyRenderNeverTheirMarkup)
{
    const QString text = QStringLiteral("Open [the settings](zelvomesh://open/settings) **now**, or _later_.");
    const QString rendered = QStringLiteral("Open the settings now, or later.");
    controller.enqueue(text);
    clock.runDue();
    QStringList shown;
    // Stepping up to text.size() ticks, one per markdown unit, is enough to finish the line even
    // though the markup takes no step.
    for (qsizetype step = 0; step <= text.size(); ++step) {
        clock.advanceBy(10);
        QTextDocument document;
        document.setHtml(state.blocks()->rows().last().html);
        QString plain = document.toPlainText();
        // The typed line ends with a '|' caret while typing goes on; it is removed so the rest
        // compares with the rendered sentence.
        if (plain.endsWith(QLatin1Char('|')))
            plain.chop(1);
        EXPECT_TRUE(rendered.startsWith(plain)) << plain.toStdString() << " after " << step;
        // What assistive technology reads of the line: its words so far, no markup, no caret.
        ZelvoTextBlocksModel *blocks = state.blocks();
        EXPECT_EQ(blocks->data(blocks->index(blocks->rowCount() - 1), ZelvoTextBlocksModel::PlainRole).toString(), plain)
            << "after " << step;
        // shown keeps only distinct successive texts, so ticks that type markup or the link target
        // add no entry.
        if (shown.isEmpty() || shown.last() != plain)
            shown << plain;
    }
    EXPECT_EQ(shown.last(), rendered);
    // Each rendered character appeared in turn, the link's target and the marks taking no step.
    EXPECT_TRUE(shown.contains(QStringLiteral("Open the s")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Open the settings n")));
    QTextDocument linked;
    // toHtmlTyped's third argument counts rendered characters, so 8 gives exactly "Open the", with
    // no caret since the fourth argument is empty.
    linked.setHtml(ZelvoMarkdown::toHtmlTyped(text, {}, 8, {}));
    EXPECT_EQ(linked.toPlainText(), "Open the");
    EXPECT_TRUE(ZelvoMarkdown::toHtmlTyped(text, {}, 8, {}).contains(QStringLiteral("zelvomesh://open/settings")))
        << "a link that has begun is a link already";
}

// renderedLength maps a prefix of `units` markdown units to the number of characters it renders.
// For example, "# Hea" renders "Hea" (3), and "one\n\nt" renders "one", one break and "t" (5).
TEST(MarkdownTest, TheRenderedLengthOfATypedPrefixLeavesTheMarkupOut)
{
    const struct {
        const char *markdown;
        qsizetype units;
        qsizetype rendered;
    } cases[] = {
        {"plain", 3, 3},
        {"[the settings](zelvo", 20, 12},
        {"**bold** text", 9, 5},
        {"# Heading", 5, 3},
        {"a\\*b", 4, 3},
        {"one\ntwo", 5, 5},
        {"one\n\ntwo", 6, 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZelvoMarkdown::renderedLength(QString::fromUtf8(c.markdown), c.units), c.rendered) << c.markdown;
}

// The text assistive technology reads comes with the rendering; it is what a reader of the
// HTML takes, at every point of the typing.
TEST(MarkdownTest, TheRenderedTextIsTheTextOfItsHtmlAtEveryCut)
{
    // The cases cover headings, lists, fenced code with a tab, quotes and rules, tables, an image,
    // an empty link and a non-BMP code point, raw HTML, entities and trailing blank lines.
    const char *const cases[] = {
        "# Heading\nand **bold** _words_",
        "- one\n- two\n\n1. first\n2. second",
        "```\nint x = 1;\n\tindented\n```\nafter",
        "> quoted\n\n---\n\nbelow a rule",
        "| a | b |\n|---|---|\n| 1 | 2 |",
        "![alt text](https://example.invalid/x.png) and [a link]() \xF0\x9F\x98\x8A",
        "line  \nbreak, <b>html</b> &amp; a\u00A0space\n\n\n",
    };
    ZelvoMarkdownStyle style;
    style.fontSize = 18;
    for (const char *text : cases) {
        const QString markdown = QString::fromUtf8(text);
        QString full;
        const QString html = ZelvoMarkdown::toHtml(markdown, style, &full);
        EXPECT_EQ(full, QTextDocumentFragment::fromHtml(html).toPlainText()) << text;
        // The cut runs to full.size() + 1, so a count past the end of the text is checked as well.
        for (qsizetype shown = 0; shown <= full.size() + 1; ++shown) {
            QString plain;
            const QString typed = ZelvoMarkdown::toHtmlTyped(markdown, style, shown, QStringLiteral("|"), &plain);
            // The plain out-parameter must match what Qt reads back from the typed HTML, with the
            // '|' caret included, at every cut.
            EXPECT_EQ(plain, QTextDocumentFragment::fromHtml(typed).toPlainText()) << text << " cut at " << shown;
        }
    }
}

TEST_F(TypewriterTest, SpeedAndJitterGiveTheTickDelay)
{
    struct Case {
        double speed;
        double jitter;
        qint64 minMs;
        qint64 maxMs;
    };
    // Zero or less types one code point a second; the jitter spreads each delay by up to its
    // share of the base delay, and is clamped to 0..1.
    for (const Case &c : {Case{0, 0.15, 850, 1150}, Case{-3, 0, 1000, 1000}, Case{120, 0.15, 7, 10},
                          Case{10, 5.0, 0, 200}}) {
        ZelvoMarkdownTypewriterController owner;
        ZelvoMarkdownTypewriterState typewriter;
        typewriter.setProperty("charactersPerSecond", c.speed);
        typewriter.setProperty("jitter", c.jitter);
        typewriter.setController(&owner);
        owner.enqueue(QString(40, QLatin1Char('x')));
        clock.runDue();
        for (int i = 1; i <= 20; ++i) {
            const qint64 before = clock.elapsedMs();
            // The clock jumps from one scheduled event to the next until one more character
            // appears; the delay is the virtual time that took.
            while (typewriter.typedTexts().value(0).size() < i)
                ASSERT_TRUE(clock.advanceToNext());
            const qint64 delay = clock.elapsedMs() - before;
            EXPECT_GE(delay, c.minMs) << c.speed;
            EXPECT_LE(delay, c.maxMs) << c.speed;
        }
    }
}

TEST_F(TypewriterTest, QueuedLinesFollowInOrderWithGapsAndAReplacingLineStartsAtTheTop)
{
    controller.enqueue(QStringLiteral("one"));
    controller.enqueue(QStringLiteral("two"));
    controller.enqueue(QStringLiteral("three"));
    clock.runDue();
    // Three ticks type "one", the fourth finds it complete and starts "two".
    clock.advanceBy(60);
    EXPECT_EQ(typed(), (QStringList{QStringLiteral("one"), QStringLiteral("tw")}));
    clock.advanceBy(1000);
    EXPECT_EQ(typed(), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    // The first row has no gap, and each later plain line gets a default gap of 16.
    EXPECT_EQ(gaps(), (QList<double>{0, 16, 16}));

    controller.enqueue(QStringLiteral("four"), spaced(0));
    controller.enqueue(QStringLiteral("five"), spaced(40));
    clock.advanceBy(1000);
    // spaced sets the gap explicitly: 0 and 40 are used as given, in place of the default 16.
    EXPECT_EQ(gaps(), (QList<double>{0, 16, 16, 0, 40}));

    // A replacing line removes every earlier row, so a single row with gap 0 is left.
    controller.enqueue(QStringLiteral("fresh"), replacing());
    clock.advanceBy(1000);
    EXPECT_EQ(typed(), QStringList{QStringLiteral("fresh")});
    EXPECT_EQ(gaps(), QList<double>{0});
}

TEST_F(TypewriterTest, AFinishedBlockIsRenderedOnceAndAgainWhenTheStyleChanges)
{
    state.setProperty("caretBlinkPeriod", 100000); // no caret flip among the ticks counted
    controller.enqueue(QStringLiteral("**one**"));
    controller.enqueue(QStringLiteral("```\nint x = 1;\n```"));
    controller.enqueue(QStringLiteral("a third line, long enough"));
    clock.runDue();
    // Stepping until the third line has five characters guarantees the first two blocks are
    // finished before the spies attach.
    while (typed().size() < 3 || typed().at(2).size() < 5)
        clock.advanceBy(10);

    const QList<ZelvoTextBlocksModel::Row> finished = state.blocks()->rows().mid(0, 2);
    QSignalSpy changed(state.blocks(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(state.blocks(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(state.blocks(), &QAbstractItemModel::rowsRemoved);
    const qsizetype before = state.renderCount();
    // 50 ms is five ticks, taking the third line from 5 to 10 characters. That gives five renders,
    // each one a dataChanged on row 2.
    clock.advanceBy(50);
    EXPECT_EQ(typed().at(2), QStringLiteral("a third li"));
    EXPECT_EQ(state.renderCount() - before, 5) << "only the line being typed is rendered";
    // Row equality shows the finished blocks kept their exact HTML while the third line typed.
    EXPECT_EQ(state.blocks()->rows().mid(0, 2), finished);
    EXPECT_EQ(changed.count(), 5);
    for (const QList<QVariant> &change : std::as_const(changed))
        EXPECT_EQ(change.at(0).toModelIndex().row(), 2);
    EXPECT_EQ(inserted.count() + removed.count(), 0);

    // Every style change renders every block again, as a fresh rendering in the new style would.
    ZelvoMarkdownStyle style;
    style.fontFamily = state.fontFamily();
    ZelvoCodeTheme theme = ZelvoMarkdown::defaultCodeTheme();
    theme[QStringLiteral("root")].setForeground(QColor(0xFF00AA00));
    const struct {
        const char *what;
        std::function<void()> change;
        int row; // a block whose rendering the change alters
    } changes[] = {
        {"colour", [&] { style.textColor = QColor(0xFFFF0000); state.setTextColor(style.textColor); }, 0},
        {"size", [&] { style.fontSize = 22; state.setFontSize(style.fontSize); }, 0},
        {"family", [&] { style.fontFamily = QStringLiteral("serif"); state.setFontFamily(style.fontFamily); }, 0},
        {"code theme", [&] { style.codeTheme = theme; state.setCodeTheme(theme); }, 1},
    };
    for (const auto &[what, change, row] : changes) {
        const QString old = state.blocks()->rows().at(row).html;
        const qsizetype renders = state.renderCount();
        change();
        // Three renders means one per block: the two finished rows and the line being typed.
        EXPECT_EQ(state.renderCount() - renders, 3) << what;
        EXPECT_NE(state.blocks()->rows().at(row).html, old) << what;
        // Only the two finished rows are compared with a full rendering; row 2 is still
        // mid-typing.
        EXPECT_EQ(state.blocks()->rows().at(0).html, ZelvoMarkdown::toHtml(QStringLiteral("**one**"), style)) << what;
        EXPECT_EQ(state.blocks()->rows().at(1).html, ZelvoMarkdown::toHtml(QStringLiteral("```\nint x = 1;\n```"), style)) << what;
    }
}

TEST_F(TypewriterTest, AnAnswerStopsTheLineBeingTypedAndDropsTheQueue)
{
    controller.enqueue(QStringLiteral("a long greeting"));
    controller.enqueue(QStringLiteral("queued"));
    clock.runDue();
    // After 30 ms, three characters of the greeting are typed when the answer arrives.
    clock.advanceBy(30);
    controller.enqueue(QStringLiteral("**Answer**"), answer(8));
    clock.advanceBy(10000);
    // The answer leaves only its own row: the partial greeting and the queued line are both gone,
    // and its gap is the 8 it was given.
    EXPECT_EQ(typed(), QStringList{QStringLiteral("**Answer**")});
    EXPECT_EQ(gaps(), QList<double>{8});
}

TEST_F(TypewriterTest, CaretBlinksTwelveTimesAfterTypingThenHidesUntilTheNextLine)
{
    controller.enqueue(QStringLiteral("hi"));
    clock.runDue();
    // "hi" takes two ticks; the third finds it complete, so typing has ended by 30 ms.
    clock.advanceBy(30);
    ASSERT_FALSE(controller.isTyping());
    int flips = 0;
    bool shown = state.caretShown();
    EXPECT_TRUE(shown);
    // Sampling every 50 ms sees each flip exactly once, since flips are 550 ms apart, far more
    // than one sample.
    for (int ms = 0; ms < 20000; ms += 50) {
        clock.advanceBy(50);
        if (state.caretShown() != shown) {
            ++flips;
            shown = state.caretShown();
        }
    }
    // Twelve flips at 550 ms: the twelfth, from hidden, ends the blink hidden.
    EXPECT_EQ(flips, 11);
    EXPECT_FALSE(state.caretShown());
    // With the caret hidden, the last row is rendered without its '|'.
    EXPECT_FALSE(state.blocks()->rows().last().html.contains(QLatin1Char('|')));

    controller.enqueue(QStringLiteral("again"));
    clock.runDue();
    // A new line shows the caret again at once, before its first character is typed.
    EXPECT_TRUE(state.caretShown());
    EXPECT_TRUE(state.blocks()->rows().last().html.contains(QLatin1Char('|')));
}

TEST_F(TypewriterTest, TemporaryTextTypesAt50MsAndASecondTextWaitsForNone)
{
    controller.setOverrideMessage(QStringLiteral("Hehe"));
    clock.runDue();
    // Temporary text types at 50 ms a character, so 100 ms gives "He".
    clock.advanceBy(100);
    EXPECT_EQ(state.temporaryText(), QStringLiteral("He"));
    controller.setOverrideMessage(QStringLiteral("Other"));
    // A second text set while "Hehe" is still typing is dropped, not queued: 500 ms later the
    // first one has finished.
    clock.advanceBy(500);
    EXPECT_EQ(state.temporaryText(), QStringLiteral("Hehe"));
    controller.setOverrideMessage(std::nullopt);
    clock.runDue();
    EXPECT_FALSE(state.hasTemporaryMessage());
    controller.setOverrideMessage(QStringLiteral("Zzz"));
    clock.runDue();
    // After the clear, a new temporary text starts empty and gains its first character only after
    // 50 ms.
    EXPECT_EQ(state.temporaryText(), QString());
    clock.advanceBy(50);
    EXPECT_EQ(state.temporaryText(), QStringLiteral("Z"));
}

TEST_F(TypewriterTest, PullDownShowsTheHistoryWhichHidesSevenSecondsAfterTheLastScroll)
{
    controller.enqueue(QStringLiteral("first answer"), answer());
    clock.advanceBy(1000);
    controller.enqueue(QStringLiteral("second answer"), answer());
    clock.advanceBy(1000);

    // pointerMoved takes the drag distance and whether the view is at the top. History opens only
    // for a pull of more than 2 px made at the top.
    state.pointerMoved(2, true);   // not more than 2 px
    state.pointerMoved(10, false); // not at the top
    EXPECT_FALSE(state.historyVisible());
    state.pointerMoved(2.5, true);
    ASSERT_TRUE(state.historyVisible());
    // The answer on show stays out of the history above it.
    ASSERT_EQ(state.history()->rows().size(), 1);
    EXPECT_TRUE(state.history()->rows().at(0).html.contains(QStringLiteral("first answer")));

    QSignalSpy scrollBack(&state, &ZelvoMarkdownTypewriterState::scrollToCurrentRequested);
    clock.advanceBy(6000);
    state.userScrolled();
    // The scroll at 6000 ms restarts the seven-second wait, so the history is still shown 6900 ms
    // later.
    clock.advanceBy(6900);
    EXPECT_TRUE(state.historyVisible());
    clock.advanceBy(100);
    // At seven seconds after the scroll, one request to scroll back to the current line is sent
    // while the history is still visible. It is hidden by the next 500 ms.
    EXPECT_EQ(scrollBack.count(), 1);
    EXPECT_TRUE(state.historyVisible());
    clock.advanceBy(500);
    EXPECT_FALSE(state.historyVisible());
}

TEST_F(TypewriterTest, ADisposedControllerDropsItsLines)
{
    controller.enqueue(QStringLiteral("kept"));
    clock.advanceBy(1000);
    // After dispose, both new lines and temporary text are ignored, but the line typed before
    // stays.
    controller.dispose();
    controller.enqueue(QStringLiteral("dropped"));
    controller.setOverrideMessage(QStringLiteral("dropped"));
    clock.advanceBy(1000);
    EXPECT_EQ(typed(), QStringList{QStringLiteral("kept")});
    EXPECT_FALSE(state.hasTemporaryMessage());
}

TEST(MarkdownTest, HeadingsKeepTheTextSizeLinksTheirColourAndCodeIsPlainMonospace)
{
    ZelvoMarkdownStyle style;
    style.fontSize = 28;
    const QString html = ZelvoMarkdown::toHtml(
        QStringLiteral("# Title\n\nSee [the guide](https://example.invalid/guide).\n\n```cpp\nint x = 1;\n```\n"), style);
    EXPECT_FALSE(html.contains(QStringLiteral("<h1")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-size:28px")));
    EXPECT_FALSE(html.contains(QStringLiteral("x-large")));
    EXPECT_TRUE(html.contains(style.linkColor.name()));
    EXPECT_TRUE(html.contains(QStringLiteral("monospace")));
    // Plain text: the keyword takes the root style, not the keyword colour.
    const auto runs = ZelvoSyntaxHighlighter::format(QStringLiteral("int x = 1;"), {});
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.at(0).format, ZelvoMarkdown::defaultCodeTheme().value(QStringLiteral("root")));
}

TEST(MarkdownTest, ALinkWithoutTargetHandsOverItsTitle)
{
    // The link has an empty target in angle brackets and its title in quotes. The href produced
    // for it must map back to that title.
    const QString html = ZelvoMarkdown::toHtml(QStringLiteral("[Settings](<> \"open_settings\")"), {});
    const int at = html.indexOf(QStringLiteral("href=\""));
    ASSERT_GE(at, 0) << html.toStdString();
    // at + 6 skips the six characters of href=", and the length runs to the next quote.
    const QString href = html.mid(at + 6, html.indexOf(QLatin1Char('"'), at + 6) - at - 6);
    EXPECT_EQ(ZelvoMarkdown::linkText(href), QStringLiteral("open_settings"));
    // A target that is a real URL comes back from linkText unchanged.
    EXPECT_EQ(ZelvoMarkdown::linkText(QStringLiteral("https://example.invalid")), QStringLiteral("https://example.invalid"));
}

// The view with its owner, offscreen.
class TypewriterViewTest : public ::testing::Test {
protected:
    // The owner context property is set before the component is built, so the binding controller:
    // owner resolves when it is created.
    void SetUp() override
    {
        Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
        Shell::prepareEngine(engine);
        engine.rootContext()->setContextProperty(QStringLiteral("owner"), &controller);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Screens.AssistantWidgets
Rectangle {
    width: 400; height: 300; color: "#1E192C"
    property var tapped: []
    ZelvoMarkdownTypewriter {
        objectName: "typewriter"
        anchors.fill: parent
        controller: owner
        charactersPerSecond: 1000
        jitter: 0
        fontSize: 28
        onLinkTap: target => parent.tapped = parent.tapped.concat([target])
    }
})",
                          QUrl(QStringLiteral("qrc:/typewriter_test.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        // The error string of the component is printed if creation failed, such as a missing
        // import.
        ASSERT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        window.resize(400, 300);
        window.show();
    }
    QImage grab()
    {
        // The short real-time wait lets the scene render before the window is grabbed.
        QTest::qWait(20);
        return window.grabWindow();
    }

    // Members are destroyed in reverse order, so the root item goes before the window and engine
    // it depends on, and the clock goes last.
    zelvo::test::VirtualScheduler clock;
    ZelvoMarkdownTypewriterController controller;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

// findNamed searches depth-first, the item first and then its children in order, and returns the
// first item with that name or nullptr.
QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// lightPixels counts pixels brighter than gray 160, which picks out light text on the dark #1E192C
// background.
int lightPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > 160;
    return count;
}

TEST_F(TypewriterViewTest, ALinkTapReachesTheOwner)
{
    controller.enqueue(QStringLiteral("[Open the settings](zelvomesh://settings)"));
    // At 1000 characters a second, 2000 ms is far more than the line needs to finish.
    clock.advanceBy(2000);
    QQuickItem *block = findNamed(root.get(), QStringLiteral("typewriterBlock"));
    ASSERT_TRUE(block);
    QTest::qWait(20);
    QPointF at;
    // The scan asks the block's linkAt every 4 px along y = 16 until it finds a point over the
    // link, then clicks there in scene coordinates.
    for (qreal x = 2; x < block->width() && at.isNull(); x += 4) {
        QString link;
        QMetaObject::invokeMethod(block, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, 16.0));
        if (!link.isEmpty())
            at = QPointF(x, 16);
    }
    ASSERT_FALSE(at.isNull());
    QTest::mouseClick(&window, Qt::LeftButton, {}, block->mapToScene(at).toPoint());
    EXPECT_EQ(root->property("tapped").toStringList(), QStringList{QStringLiteral("zelvomesh://settings")});
}

// The messages come from the backend: an image in them, however written, is never fetched.
TEST_F(TypewriterViewTest, NoImageOfAMessageIsLoaded)
{
    // The local server counts every connection, so any attempt to fetch one of the image URLs
    // would show up as a connection.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        ++connections;
        delete server.nextPendingConnection();
    });
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    // The four messages reach an image by an inline image, a reference image, raw HTML and an
    // image inside a link.
    const QStringList messages = {
        QStringLiteral("Look ![the map](%1/a.png) here").arg(origin),
        QStringLiteral("Look ![logo][l]\n\n[l]: %1/b.png \"Our logo\"").arg(origin),
        QStringLiteral("Look <img src=\"%1/c.png\"> here").arg(origin),
        QStringLiteral("[![badge](%1/d.png)](https://example.invalid)").arg(origin),
    };
    for (const QString &message : messages) {
        const QString html = ZelvoMarkdown::toHtml(message, {});
        EXPECT_FALSE(html.contains(QStringLiteral("<img"), Qt::CaseInsensitive)) << html.toStdString();
        EXPECT_FALSE(html.contains(origin)) << html.toStdString();
        controller.enqueue(message);
    }
    EXPECT_TRUE(ZelvoMarkdown::toHtml(messages[0], {}).contains(QStringLiteral("the map")));
    clock.advanceBy(5000);
    grab();
    // After rendering, the extra wait gives any fetch time to connect before the count is checked.
    QTest::qWait(200);
    EXPECT_EQ(connections, 0);
}

TEST_F(TypewriterViewTest, TheTemporaryTextStandsInPlaceOfEverything)
{
    controller.enqueue(QStringLiteral("# A long typed message that fills the view"));
    clock.advanceBy(2000);
    const int withText = lightPixels(grab());
    // The heading at size 28 fills the view with more than 200 light pixels.
    EXPECT_GT(withText, 200);
    controller.setOverrideMessage(QStringLiteral("Hi"));
    clock.advanceBy(200);
    QQuickItem *temporary = findNamed(root.get(), QStringLiteral("typewriterTemporary"));
    ASSERT_TRUE(temporary);
    EXPECT_TRUE(temporary->isVisible());
    EXPECT_EQ(temporary->property("text").toString(), QStringLiteral("Hi"));
    const int withTemporary = lightPixels(grab());
    EXPECT_GT(withTemporary, 20);
    // The short temporary text must show less than a quarter of the light pixels, proving the
    // typed text is hidden while it stands.
    EXPECT_LT(withTemporary * 4, withText);
    controller.setOverrideMessage(std::nullopt);
    clock.runDue();
    // Once the temporary text is cleared, the typed message returns to within a tenth of its
    // earlier pixel count.
    EXPECT_NEAR(lightPixels(grab()), withText, withText / 10);
}

} // namespace
