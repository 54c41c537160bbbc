// The shared dialogs and builders: where each show function shows (the given context, the last
// built screen, the root) and when it shows nothing; the snack-bar flag; the button's timing;
// the device card.
#include "shell_fixture.h"

#include "core/utils/folders.h"
#include "core/utils/translations.h"
#include "models/zelvo_network_model.h"
#include "shell/app_contexts.h"
#include "shell/my_app.h"
#include "widgets/alert_dialog.h"
#include "widgets/animated_button.h"
#include "widgets/elements.h"
#include "widgets/help_dialog.h"
#include "widgets/nickname_sheet.h"

#include <QRegularExpression>
#include <functional>

namespace {

// Each test starts with no snack bar flagged, no last built screen and English texts; the helpers
// push and pop blank pages to make live or gone contexts.
class ElementsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Elements::snackBarShowing = false;
        AppContexts::setLastBuildContext(nullptr);
        // Locale and assets are set before initTranslations so the texts loaded are the en_US ones
        // compared below, such as the nickname prompts.
        Utils::overrideSystemLocaleName(QStringLiteral("en_US"));
        Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
        Utils::initTranslations();
    }
    void TearDown() override
    {
        AppContexts::setLastBuildContext(nullptr);
        // The toast messenger is one instance for the process, so its content is cleared before
        // the next test.
        ToastMessenger::instance().clear();
        ShellTest::TearDown();
        Elements::snackBarShowing = false;
    }
    // A mounted page on the navigator, as a screen's context.
    ScreenState *livePage()
    {
        Route *route = Navigator::instance().push(BlankScreen::makeRoute());
        return route->screen();
    }
    // A context whose screen has left.
    ScreenContext goneContext()
    {
        ScreenState *screen = livePage();
        // The pointer is taken while mounted and returned after the pop, so the context names a
        // screen no longer on the navigator and forces the fallback paths.
        Navigator::instance().pop();
        return screen;
    }
    template <typename T>
    T *top()
    {
        Route *route = Navigator::instance().top();
        // Null when the navigator is empty or the top screen is of another type, so tests can
        // ASSERT on the result.
        return route ? qobject_cast<T *>(route->screen()) : nullptr;
    }
};

// One row per show function for the table-driven test below; in the table only the error dialog
// falls back to the last built screen.
struct ShowCase {
    const char *name;
    // Shows with the given context; true when something of its kind is now shown.
    std::function<void(const ScreenContext &)> show;
    std::function<bool()> shown;
    // Without a live context the last built screen is used.
    bool fallsBackToLastBuilt;
};

bool topIs(const char *className)
{
    Route *route = Navigator::instance().top();
    // Compares meta-object class names, so no dialog header is needed and only the exact class
    // matches, not a subclass.
    return route && route->screen() && QLatin1String(route->screen()->metaObject()->className()) == QLatin1String(className);
}

const std::vector<ShowCase> &showCases()
{
    // A function-local static builds the table once; the help entries pass the show functions
    // directly since they take only a context.
    static const std::vector<ShowCase> cases{
        {"error", [](const ScreenContext &c) { Elements::showError(c, "Title", "Message"); },
         [] { return topIs("AlertDialog"); }, true},
        {"confirm", [](const ScreenContext &c) { Elements::confirmDialog(c, [] {}, "Remove?"); },
         [] { return topIs("AlertDialog"); }, false},
        {"trenvik", Elements::showTrenvikKeyDescriptionDialog, [] { return topIs("HelpDialog"); }, false},
        {"quillon", Elements::showQuillonHubDescriptionDialog, [] { return topIs("HelpDialog"); }, false},
        {"roles", Elements::showRolesDescriptionDialog, [] { return topIs("HelpDialog"); }, false},
        {"vpn", Elements::showZelvoVPNDialog, [] { return topIs("HelpDialog"); }, false},
        {"profile", Elements::showZelvoProfileTransferHelpDialog, [] { return topIs("HelpDialog"); }, false},
    };
    return cases;
}

} // namespace

TEST_F(ElementsTest, EachDialogShowsOnALiveContextFallsBackAsItMayAndShowsNothingWithoutOne)
{
    for (const ShowCase &c : showCases()) {
        SCOPED_TRACE(c.name);
        // First a live page: the dialog must appear on top of it.
        ScreenState *page = livePage();
        c.show(page);
        EXPECT_TRUE(c.shown());
        Navigator::instance().clear();

        // Context gone, a last built screen exists.
        ScreenState *root = livePage();
        AppContexts::setLastBuildContext(root);
        const ScreenContext gone = goneContext();
        // The root stays while the gone page is pushed and popped, so before is 1; the error case
        // expects 2 and every other case stays at 1.
        const int before = Navigator::instance().depth();
        c.show(gone);
        EXPECT_EQ(Navigator::instance().depth(), before + (c.fallsBackToLastBuilt ? 1 : 0));
        Navigator::instance().clear();

        // Neither exists.
        AppContexts::setLastBuildContext(nullptr);
        // With no last built screen, the only page is popped by goneContext, so every case must
        // leave the navigator empty.
        c.show(goneContext());
        EXPECT_EQ(Navigator::instance().depth(), 0);
        Navigator::instance().clear();
        // Flushes deferred deletions of popped screens so none of them outlast the case that made
        // them.
        flushDeletes();
    }
}

TEST_F(ElementsTest, SnackBarsAndToastsUseTheRootAndShowNothingWithoutIt)
{
    // No root yet: nothing shows, whatever the context.
    Elements::showSnackBar(livePage(), "lost");
    // With no mounted app the snack bar stays hidden even though the context given is live.
    EXPECT_FALSE(SnackBarMessenger::instance().visible());
    Elements::showCircularSnackBar("lost too");
    EXPECT_FALSE(ToastMessenger::instance().visible());
    // Five virtual seconds covers the 4 s in which a further snack bar is dropped, in case the
    // attempts above set the flag.
    clock.advanceBy(5000);

    // Mounting and building the app gives the root whose messengers the calls below use.
    MyApp::instance().mount();
    MyApp::instance().built();
    // A context that is gone: the root's messenger shows it.
    Elements::showSnackBar(goneContext(), "Saved");
    EXPECT_TRUE(SnackBarMessenger::instance().visible());
    EXPECT_EQ(SnackBarMessenger::instance().text(), "Saved");
    Elements::showCircularSnackBar("Starting the tunnel");
    EXPECT_TRUE(ToastMessenger::instance().visible());
    EXPECT_EQ(ToastMessenger::instance().text(), "Starting the tunnel");
}

TEST_F(ElementsTest, ASecondSnackBarWithinFourSecondsIsDropped)
{
    // Attaching the messenger directly lets snack bars show here with a null context and no
    // mounted app.
    SnackBarMessenger::instance().attach();
    Elements::showSnackBar(nullptr, "first");
    EXPECT_TRUE(Elements::snackBarShowing);
    clock.advanceBy(1000);
    Elements::showSnackBar(nullptr, "second");
    // queued 0 means the second request was dropped, not held for later, and the first text stays.
    EXPECT_EQ(SnackBarMessenger::instance().queued(), 0);
    EXPECT_EQ(SnackBarMessenger::instance().text(), "first");
    // The dropped one clears the flag 2 s after it was asked for; the first bar still shows 3 s.
    clock.advanceBy(1999);
    EXPECT_TRUE(Elements::snackBarShowing);
    EXPECT_TRUE(SnackBarMessenger::instance().visible());
    // At 3000 the flag clears, while the first bar has yet to go.
    clock.advanceBy(1);
    EXPECT_FALSE(Elements::snackBarShowing);
    // At 3001 the first bar is gone, so "third" shows at once.
    clock.advanceBy(1);
    EXPECT_FALSE(SnackBarMessenger::instance().visible());
    Elements::showSnackBar(nullptr, "third");
    EXPECT_EQ(SnackBarMessenger::instance().text(), "third");
}

TEST_F(ElementsTest, ErrorOkClosesThenCallsBackAndConfirmRunsThenCloses)
{
    ScreenState *page = livePage();
    QStringList log;
    // The callback logs the depth when it runs; depth 1 shows the dialog was popped before the
    // callback.
    Elements::showError(page, "Error", "Try again", [&] { log << QString("callback depth %1").arg(Navigator::instance().depth()); });
    auto *error = top<AlertDialog>();
    ASSERT_TRUE(error);
    ASSERT_EQ(error->buttons().size(), 1);
    error->press(0);
    EXPECT_EQ(log, QStringList{"callback depth 1"});

    Elements::confirmDialog(page, [&] { log << QString("confirm depth %1").arg(Navigator::instance().depth()); }, "Remove this device?");
    auto *confirm = top<AlertDialog>();
    ASSERT_TRUE(confirm);
    ASSERT_EQ(confirm->buttons().size(), 2);
    // Button 1 confirms: the action sees depth 2, so it runs with the dialog open, and the dialog
    // closes after it.
    confirm->press(1);
    EXPECT_EQ(log.last(), "confirm depth 2");
    EXPECT_EQ(Navigator::instance().depth(), 1);

    Elements::confirmDialog(page, [&] { log << "never"; }, "Remove?");
    // Button 0 cancels: the dialog closes and the action never runs.
    top<AlertDialog>()->press(0);
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_FALSE(log.contains("never"));
}

TEST_F(ElementsTest, NicknameSheetAsksAgainOnAnEmptyFieldAndSkipGivesTenLettersAndDigits)
{
    SnackBarMessenger::instance().attach();
    // The sheet takes no context argument, so it is shown on the last built screen set here.
    AppContexts::setLastBuildContext(livePage());
    struct Answer {
        QString nickname;
        bool isDevice;
    };
    std::vector<Answer> answers;
    // One pass as a device (isUser false), one as a user; isDevice in each answer is the inverse
    // of isUser.
    for (const bool isUser : {false, true}) {
        SCOPED_TRACE(isUser);
        Elements::showEnterUserOrDeviceDetailsBottomSheet(isUser, [&](const ScreenContext &sheet, const QString &name, bool isDevice) {
            answers.push_back({name, isDevice});
            // The sheet is still mounted when the callback runs, so the callback can use its
            // context.
            EXPECT_TRUE(isMounted(sheet));
        });
        auto *sheet = top<NicknameSheet>();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(Navigator::instance().top()->kind(), Route::Kind::BottomSheet);
        // An empty name gives no answer, a prompt whose wording depends on isUser, and the same
        // sheet stays on top.
        sheet->confirm("");
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(SnackBarMessenger::instance().text(),
                  isUser ? "Please enter a nickname for this user." : "Please enter a nickname for this device.");
        EXPECT_EQ(top<NicknameSheet>(), sheet);

        sheet->confirm("Laptop");
        // Confirm then skip on the same sheet give two answers; skip's name must be ten ASCII
        // letters or digits.
        sheet->skip();
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[0].nickname, "Laptop");
        EXPECT_EQ(answers[0].isDevice, !isUser);
        EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{10}$").match(answers[1].nickname).hasMatch()) << answers[1].nickname.toStdString();
        EXPECT_EQ(answers[1].isDevice, !isUser);
        answers.clear();
        // The sheet is closed, the messenger reset and 5 s pass, so the second pass starts as the
        // first did, with no prompt shown and no snack bar being dropped.
        sheet->close();
        SnackBarMessenger::instance().clear();
        SnackBarMessenger::instance().attach();
        clock.advanceBy(5000);
    }
    AppContexts::setLastBuildContext(nullptr);
    // With no last built screen nothing is pushed; an empty callback is allowed because nothing
    // shows to call it.
    Elements::showEnterUserOrDeviceDetailsBottomSheet(true, {});
    EXPECT_FALSE(top<NicknameSheet>());
}

TEST_F(ElementsTest, HelpDialogsCarryTheirTextsWithSemiBoldLeadsEscaped)
{
    ScreenState *page = livePage();
    Elements::showRolesDescriptionDialog(page);
    auto *roles = top<HelpDialog>();
    ASSERT_TRUE(roles);
    EXPECT_EQ(roles->header(), "User roles");
    // Five paragraphs for roles, each starting with its lead in a semi-bold span.
    ASSERT_EQ(roles->paragraphs().size(), 5);
    EXPECT_TRUE(roles->paragraphs()[0].startsWith("<span style=\"font-weight:600\">The Owner</span>"));
    roles->close();

    Elements::showTrenvikKeyDescriptionDialog(page);
    auto *trenvik = top<HelpDialog>();
    ASSERT_EQ(trenvik->paragraphs().size(), 6);
    // Bullet paragraphs carry the bullet as their semi-bold lead, followed by the text.
    EXPECT_TRUE(trenvik->paragraphs()[2].startsWith("<span style=\"font-weight:600\">• </span>Automated"));

    // Built directly with markup in both lead and body: both are escaped, so "<b>" shows as text
    // inside the span.
    const HelpDialog markup("h", {{"<b>", "a < b & c"}});
    EXPECT_EQ(markup.paragraphs()[0], "<span style=\"font-weight:600\">&lt;b&gt;</span>a &lt; b &amp; c");
}

// Release after 100 ms: the action at 250 ms. Held 400 ms: nothing. Slid off at 100 ms: at 250 ms.
TEST_F(ElementsTest, AnimatedButtonRunsItsActionOnceAfterItsAnimationOnlyForAPressThatEnded)
{
    // endAtMs is when the press ends, slideOff ends it by cancel instead of release, runs is the
    // expected count 2 s later.
    struct Case {
        const char *name;
        qint64 endAtMs;
        bool slideOff;
        bool enabled;
        int runs;
    };
    for (const Case &c : {Case{"released", 100, false, true, 1}, Case{"held", 400, false, true, 0},
                          Case{"slid off", 100, true, true, 1}, Case{"disabled", 100, false, false, 0}}) {
        SCOPED_TRACE(c.name);
        AnimatedButtonState button;
        button.setEnabled(c.enabled);
        button.setColors({QColor("red"), QColor("blue")});
        int runs = 0;
        qint64 ranAt = -1;
        const qint64 start = clock.elapsedMs();
        button.setCallback([&] {
            ++runs;
            ranAt = clock.elapsedMs() - start;
        });
        button.press();
        // forward is true after a press only for an enabled button.
        EXPECT_EQ(button.forward(), c.enabled);
        clock.advanceBy(c.endAtMs);
        // Cancel stands for sliding off; it clears forward, yet the action still runs once, as for
        // a release.
        c.slideOff ? button.cancel() : button.release();
        if (c.slideOff) {
            EXPECT_FALSE(button.forward());
        }
        // 2000 ms is well past actionDelayMs, so a missing run means none was scheduled, not a
        // late one.
        clock.advanceBy(2000);
        EXPECT_EQ(runs, c.runs);
        if (c.runs) {
            // ranAt counts from the press: with the press ending at 100 ms the run lands at
            // actionDelayMs, 250 ms.
            EXPECT_EQ(ranAt, AnimatedButtonState::actionDelayMs);
        }
        EXPECT_FALSE(button.forward());
        // The colours set before the press are the ones in use when every case ends.
        EXPECT_EQ(button.colorsInUse(), (QList<QColor>{QColor("red"), QColor("blue")}));
    }
}

TEST_F(ElementsTest, AnimatedButtonKeepsItsColoursUntilThePressEndsAndRunsEvenWhenRemoved)
{
    int runs = 0;
    {
        AnimatedButtonState button;
        button.setColors({QColor("red")});
        button.setCallback([&] { ++runs; });
        button.press();
        // Colours set mid-press are held back; colorsInUse keeps the list from the press.
        button.setColors({QColor("green")});
        EXPECT_EQ(button.colorsInUse(), QList<QColor>{QColor("red")});
        clock.advanceBy(100);
        button.release();
        // Taken again 200 ms after the release's own return, 250 ms after the release.
        clock.advanceBy(AnimatedButtonState::actionDelayMs + AnimatedButtonState::animationMs - 1);
        EXPECT_EQ(button.colorsInUse(), QList<QColor>{QColor("red")});
        clock.advanceBy(1);
        // One more millisecond and green applies, with the action already run once.
        EXPECT_EQ(button.colorsInUse(), QList<QColor>{QColor("green")});
        EXPECT_EQ(runs, 1);

        button.press();
        clock.advanceBy(50);
        // A 50 ms press released just before the scope ends, so the button is destroyed with its
        // run still ahead.
        button.release();
    }
    // The button went before its 250 ms: its action still runs.
    clock.advanceBy(1000);
    EXPECT_EQ(runs, 2);
}

TEST_F(ElementsTest, DeviceCardShowsWhatTheDeviceIsAndDoes)
{
    auto network = std::make_shared<ZelvoNetworkModel>();
    network->deviceID = "me";
    // The card matches a device ID against the current network's deviceID to find this device; the
    // global is reset at the end.
    AppState::userCurrentNetwork = network;
    auto region = std::make_shared<CountryRegionModel>();
    region->country = "Germany";
    region->isoCode = "DE";
    region->regionName = "fra1";
    const QList<CountryRegionModelPtr> regions{region};

    Device mine;
    mine.deviceID = "me";
    mine.ipDevice = "10.0.0.2";
    DeviceCard card = Elements::getListTilePerDevice(mine, regions);
    // The matching ID gives the "This device" subtitle, the computer icon and no trailing widget.
    EXPECT_EQ(card.subtitle, "This device : 10.0.0.2");
    EXPECT_EQ(card.icon, DeviceCard::computer);
    EXPECT_EQ(card.trailing, QString());

    Device server;
    server.deviceID = "vpn";
    server.isVPN = true;
    server.vmRegion = "fra1";
    server.exitNode = std::make_shared<ExitNode>();
    server.exitNode->publicIp = "203.0.113.7";
    // vmRegion matching a regionName gives a "country - ISO" title and the exit node's public IP
    // as subtitle.
    card = Elements::getListTilePerDevice(server, regions);
    EXPECT_EQ(card.title, "Germany - DE");
    EXPECT_EQ(card.subtitle, "Exit IP : 203.0.113.7");
    EXPECT_EQ(card.icon, DeviceCard::vpnLock);
    EXPECT_EQ(card.trailing, DeviceCard::flagTrailing);
    // The region's own flag, not the unknown one.
    EXPECT_TRUE(card.flag.toString().endsWith(QStringLiteral("/de.svg"))) << card.flag.toString().toStdString();

    server.vmRegion = "nowhere";
    server.nickname = "My server";
    card = Elements::getListTilePerDevice(server, regions);
    EXPECT_NE(card.title, "Germany - DE");
    // An unmatched region loses the country title and shows the exit-capable trailing widget
    // instead of the flag.
    EXPECT_EQ(card.trailing, DeviceCard::exitCapable);

    Device phone;
    phone.deviceID = "p";
    phone.deviceInfo = std::make_shared<DeviceInfo>();
    phone.deviceInfo->model = "Pixel Android 14";
    phone.ipDevice = "10.0.0.3";
    // The model "Pixel Android 14" gives the phone icon; a device other than this one shows its
    // bare IP.
    card = Elements::getListTilePerDevice(phone, regions);
    EXPECT_EQ(card.icon, DeviceCard::phone);
    EXPECT_EQ(card.subtitle, "10.0.0.3");
    phone.broadcastedAsExitNode = true;
    // Broadcasting as an exit node turns the icon to hub, marks the card exit-capable and sets
    // broadcasts.
    card = Elements::getListTilePerDevice(phone, regions);
    EXPECT_EQ(card.icon, DeviceCard::hub);
    EXPECT_EQ(card.trailing, DeviceCard::exitCapable);
    EXPECT_TRUE(card.broadcasts);

    // Only two letters name a file.
    EXPECT_EQ(countryFlagUrl("../../etc"), countryFlagUrl(QString()));
    // Reset so later tests do not see this network.
    AppState::userCurrentNetwork = nullptr;
}
