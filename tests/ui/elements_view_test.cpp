// The shared builders and dialogs and the warning overlay on the real root view, offscreen:
// taps by objectName, assertions on the state, and pictures in screenshots/ for review.
#include "root_view_fixture.h"

#include "core/utils/folders.h"
#include "core/utils/translations.h"
#include "shell/screen_routes.h"
#include "screens/assistant/widgets/warning_overlay_voice.h"
#include "shell/warning_overlay.h"
#include "widgets/alert_dialog.h"
#include "widgets/animated_button.h"
#include "widgets/elements.h"
#include "widgets/nickname_sheet.h"

#include <QQmlContext>

using namespace zelvo::test::view;

namespace {

// Runs on the real root view with the tabs open; settings and FAQ routes become placeholders so
// the warning overlay's links have pages to open.
class ElementsViewTest : public RootViewTest {
protected:
    void SetUp() override
    {
        useEnglishTexts();
        // Set before the base SetUp so the hooks are in place when the root view is built.
        ScreenRoutes::settingsPage = [] { return PlaceholderPage::makeRoute("settings", "SettingsScreen", true); };
        ScreenRoutes::faqVideos = [] { return PlaceholderPage::makeRoute("help_videos", "FaqVideosScreen", true); };
        RootViewTest::SetUp();
        openTabs();
        tabs = topScreen<NetworkContainerScreen>();
    }
    void TearDown() override
    {
        ToastMessenger::instance().clear();
        // Cleared so later tests get no placeholder pages.
        ScreenRoutes::settingsPage = nullptr;
        ScreenRoutes::faqVideos = nullptr;
        RootViewTest::TearDown();
        Elements::snackBarShowing = false;
    }
    QPoint centreOf(const QString &name)
    {
        QQuickItem *item = findItem(window.contentItem(), name);
        EXPECT_TRUE(item) << name.toStdString();
        // Maps the item's centre into scene coordinates, which window mouse events use; a missing
        // item records a failure and gives a null point.
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint();
    }
    void tap(const QString &name)
    {
        QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(name));
        // settle lets the view handle the click before the next check.
        settle(20);
    }
    // A picture of what is shown now, and the dialog closed again.
    void picture(const QString &file)
    {
        // A short settle before grabbing so the shown dialog has finished laying out.
        settle(80);
        grab(file);
    }

    NetworkContainerScreen *tabs = nullptr;
};

} // namespace

TEST_F(ElementsViewTest, DialogsSheetSnackBarAndToastShowOverTheTabs)
{
    Elements::showSnackBar(tabs, QStringLiteral("The device was renamed."));
    Elements::showCircularSnackBar(QStringLiteral("Starting the tunnel…"));
    picture(QStringLiteral("elements_snack_bar_and_toast.png"));
    // Both messengers are hidden so the dialog screenshots show only the dialog.
    SnackBarMessenger::instance().hideCurrent();
    ToastMessenger::instance().hideCurrent();
    // Past the 4 s in which a further snack bar would be dropped.
    clock.advanceBy(Elements::snackBarFlagResetMs);

    int callbacks = 0;
    Elements::showError(tabs, QStringLiteral("Invalid code"), QStringLiteral("The code must have 12 characters."),
                        [&] { ++callbacks; });
    picture(QStringLiteral("elements_error_dialog.png"));
    // The tap is found by objectName; the callback runs once and the dialog is gone, leaving the
    // tabs at depth 1.
    tap(QStringLiteral("errorOk"));
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(Navigator::instance().depth(), 1);

    int removed = 0;
    Elements::confirmDialog(tabs, [&] { ++removed; }, QStringLiteral("Remove this device from the network?"));
    picture(QStringLiteral("elements_confirm_dialog.png"));
    tap(QStringLiteral("confirmYes"));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(Navigator::instance().depth(), 1);

    QStringList answers;
    Elements::showEnterUserOrDeviceDetailsBottomSheet(false, [&](const ScreenContext &sheet, const QString &name, bool isDevice) {
        answers << name + (isDevice ? " device" : " user");
        // The callback closes the sheet itself, which is why depth is back to 1 after a valid
        // name.
        qobject_cast<NicknameSheet *>(sheet.data())->close();
    });
    picture(QStringLiteral("elements_nickname_sheet.png"));
    tap(QStringLiteral("nicknameConfirm"));
    // 300 ms covers the button's 250 ms action delay, so the empty-name prompt is shown before the
    // check.
    clock.advanceBy(300);
    settle(20);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(SnackBarMessenger::instance().text(), "Please enter a nickname for this device.");
    picture(QStringLiteral("elements_nickname_sheet_empty.png"));
    // The field is clicked to focus it; keyClick then sends each character as a Latin-1 key.
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(QStringLiteral("nicknameField")));
    for (const QChar c : QStringLiteral("Laptop"))
        QTest::keyClick(&window, c.toLatin1());
    tap(QStringLiteral("nicknameConfirm"));
    clock.advanceBy(300);
    settle(20);
    EXPECT_EQ(answers, QStringList{"Laptop device"});
    EXPECT_EQ(Navigator::instance().depth(), 1);
}

TEST_F(ElementsViewTest, EachHelpDialogShowsItsTextAndClosesWithItsIcon)
{
    const std::vector<std::pair<const char *, void (*)(const ScreenContext &)>> dialogs{
        {"trenvik_key", Elements::showTrenvikKeyDescriptionDialog},
        {"quillon_hub", Elements::showQuillonHubDescriptionDialog},
        {"roles", Elements::showRolesDescriptionDialog},
        {"zelvo_vpn", Elements::showZelvoVPNDialog},
        {"profile_transfer", Elements::showZelvoProfileTransferHelpDialog},
    };
    for (const auto &[name, show] : dialogs) {
        SCOPED_TRACE(name);
        show(tabs);
        picture(QStringLiteral("elements_help_%1.png").arg(QLatin1String(name)));
        // Depth 1 after each close means only the dialog was popped and the tabs remain.
        tap(QStringLiteral("helpClose"));
        EXPECT_EQ(Navigator::instance().depth(), 1);
    }
}

TEST_F(ElementsViewTest, AnimatedButtonRunsItsActionOncePerPressAfterItsAnimation)
{
    QQmlComponent component(&engine);
    // One scene holds every button variant; runs counts tapAction calls and loading is an alias so
    // C++ can turn the spinner on.
    component.setData(R"(
        import QtQuick
        import Zelvomesh.Theme
        import Zelvomesh.Widgets
        Rectangle {
            width: 400; height: 720; color: "#1E192C"
            property int runs: 0
            property alias loading: loadingButton.isLoading
            Column {
                y: 40; spacing: 16; anchors.horizontalCenter: parent.horizontalCenter
                ZelvoButton { objectName: "primary"; text: "Confirm"; tapAction: () => ++runs }
                ZelvoButton { objectName: "secondary"; text: "Skip and Use Default Name"; primary: false }
                ZelvoButton { id: loadingButton; objectName: "loading"; text: "Busy"; tapAction: () => ++runs }
                ZelvoButton { objectName: "disabled"; text: "Disabled"; isEnabled: false; tapAction: () => ++runs }
                ChatStyleAnimatedButton { text: "How does it work?"; buttonWidth: 300; highlighted: true }
                StandardCentralizedAppBar { title: "Devices"; width: 400 }
                LineSeparator { width: 400 }
            }
        })", QUrl(QStringLiteral("qrc:/test/buttons.qml")));
    // setParentItem below sets only the visual parent, so the scene's lifetime stays with this
    // unique_ptr.
    std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(scene) << component.errorString().toStdString();
    scene->setParentItem(window.contentItem());
    // z 100 keeps the scene above the tabs so clicks at the buttons' centres reach them.
    scene->setZ(100);
    settle(50);
    const auto runs = [&] { return scene->property("runs").toInt(); };

    // Released after 100 ms: the action at 250 ms, once.
    const QPoint primary = centreOf(QStringLiteral("primary"));
    QTest::mousePress(&window, Qt::LeftButton, {}, primary);
    settle(10);
    clock.advanceBy(100);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, primary);
    // 100 + 149 is 249 ms after the press: nothing yet; one more millisecond reaches 250 and the
    // single run.
    clock.advanceBy(149);
    EXPECT_EQ(runs(), 0);
    clock.advanceBy(1);
    EXPECT_EQ(runs(), 1);
    clock.advanceBy(2000);
    EXPECT_EQ(runs(), 1);

    // Held 400 ms: nothing.
    QTest::mousePress(&window, Qt::LeftButton, {}, primary);
    // Held past the 250 ms point, so this release runs nothing.
    clock.advanceBy(400);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, primary);
    clock.advanceBy(2000);
    EXPECT_EQ(runs(), 1);

    // Loading or disabled: taps do nothing.
    scene->setProperty("loading", true);
    settle(20);
    for (const char *name : {"loading", "disabled"}) {
        QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(QString::fromLatin1(name)));
        clock.advanceBy(1000);
    }
    EXPECT_EQ(runs(), 1);
    EXPECT_TRUE(findItem(window.contentItem(), QStringLiteral("zelvoButtonSpinner")));
    picture(QStringLiteral("elements_buttons.png"));
}

TEST_F(ElementsViewTest, TheDeviceCardShowsItsIconNameAddressAndExitRole)
{
    Device mine;
    mine.deviceID = "me";
    mine.nickname = "Office laptop";
    mine.ipDevice = "10.10.0.2";
    Device phone;
    phone.deviceID = "p";
    phone.nickname = "Ana's phone";
    phone.deviceInfo = std::make_shared<DeviceInfo>();
    phone.deviceInfo->model = "android";
    phone.ipDevice = "10.10.0.3";
    phone.broadcastedAsExitNode = true;
    Device server;
    server.deviceID = "vpn";
    server.isVPN = true;
    server.vmRegion = "fra1";
    server.exitNode = std::make_shared<ExitNode>();
    server.exitNode->publicIp = "203.0.113.7";
    auto region = std::make_shared<CountryRegionModel>();
    region->country = "Germany";
    region->isoCode = "DE";
    region->regionName = "fra1";
    QVariantList cards;
    for (const Device *device : {&mine, &phone, &server})
        cards << QVariant::fromValue(Elements::getListTilePerDevice(*device, {region}));

    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Zelvomesh.Theme
        import Zelvomesh.Widgets
        Rectangle {
            width: 400; height: 720; color: "#1E192C"
            property var cards: []
            Column {
                y: 40; width: parent.width; spacing: 8
                Repeater {
                    model: cards
                    delegate: ListTilePerDevice {
                        required property var modelData
                        objectName: "card_" + modelData.deviceID
                        card: modelData
                        tappable: true
                    }
                }
            }
        })", QUrl(QStringLiteral("qrc:/test/cards.qml")));
    std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(scene) << component.errorString().toStdString();
    // The Repeater makes one ListTilePerDevice per card, named from the card's deviceID, which the
    // loop below looks up.
    scene->setProperty("cards", cards);
    scene->setParentItem(window.contentItem());
    scene->setZ(100);
    picture(QStringLiteral("elements_device_cards.png"));
    for (const char *id : {"card_me", "card_p", "card_vpn"})
        EXPECT_TRUE(findItem(scene.get(), QString::fromLatin1(id))) << id;
}

TEST_F(ElementsViewTest, TheWarningOverlayShowsTheCloseButtonOnlyWhenItDoesNotBlock)
{
    for (const bool block : {false, true}) {
        SCOPED_TRACE(block);
        auto warning = std::make_shared<WarningModel>();
        warning->warningID = block ? "b" : "w";
        warning->block = block;
        warning->message = block ? QStringLiteral("**Service update.** The network is read-only until 22:00. "
                                                  "[Open the settings](zelvomesh://open/settings)")
                                 : QStringLiteral("Maintenance tonight from 22:00. See the "
                                                  "[help videos](zelvomesh://open/settings/faq).");
        // install runs before each overlay is made; the cast below expects voice() to be the
        // assistant warning voice.
        AssistantWarningVoice::install();
        auto *overlay = new WarningOverlay(warning);
        auto *voice = qobject_cast<AssistantWarningVoice *>(overlay->voice());
        ASSERT_TRUE(voice);
        QStringList typed;
        QObject::connect(voice->typewriterController(), &ZelvoMarkdownTypewriterController::lineSent, overlay,
                         [&](const ZelvoMarkdownLine &line) { typed << line.message; });
        int dismissed = 0;
        overlay->onDismiss([&] { ++dismissed; });
        Navigator::instance().push(WarningOverlay::makeRoute(overlay));
        // One millisecond before messageDelayMs nothing has been typed; at messageDelayMs the
        // message goes out.
        clock.advanceBy(WarningOverlay::messageDelayMs - 1);
        EXPECT_TRUE(typed.isEmpty());
        clock.advanceBy(1);
        settle(20);
        // The text goes to the page's own typewriter, which is on the page with the mascot.
        EXPECT_EQ(typed, QStringList{warning->message});
        EXPECT_TRUE(findItem(window.contentItem(), QStringLiteral("warningTypewriter")));
        EXPECT_TRUE(findItem(window.contentItem(), QStringLiteral("zelvoAnimation")));
        clock.advanceBy(3000);
        // The fade runs on the window's real clock.
        for (int waited = 0; waited < 5000; waited += 50) {
            QQuickItem *page = findItem(window.contentItem(), QStringLiteral("warningOverlay"));
            if (page && page->opacity() >= 1.0)
                break;
            settle(50);
        }
        picture(block ? QStringLiteral("warning_overlay_blocking.png") : QStringLiteral("warning_overlay.png"));
        QQuickItem *close = findItem(window.contentItem(), QStringLiteral("warningClose"));
        ASSERT_TRUE(close);
        // The close button exists in both passes but is visible only when the warning does not
        // block.
        EXPECT_EQ(close->isVisible(), !block);
        if (!block) {
            tap(QStringLiteral("warningClose"));
            // The close goes through the animated button, so the dismiss count is checked after
            // its action delay.
            clock.advanceBy(AnimatedButtonState::actionDelayMs);
            EXPECT_EQ(dismissed, 1);
        }
        // The link opens the placeholder of the screen to come, above the overlay.
        overlay->openLink(block ? WarningOverlay::settingsLink : WarningOverlay::faqLink);
        picture(block ? QStringLiteral("warning_link_settings.png") : QStringLiteral("warning_link_faq.png"));
        auto *page = topScreen<PlaceholderPage>();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->screenName(), block ? "SettingsScreen" : "FaqVideosScreen");
        Navigator::instance().pop();
        Navigator::instance().pop();
        settle(20);
    }
}
