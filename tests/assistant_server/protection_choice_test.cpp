// The protection choice on the virtual clock: both kinds, the fast mode, the region sheet
// dismissed or refused, the skip dialog, and a screen that goes in the middle.
#include "server_fixture.h"

#include "core/security/stored_preferences.h"
#include "core/state/user_role.h"
#include "screens/assistant/server/protection_choice.h"
#include "screens/private_server/zelvo_vpn_screen.h"

#include <QPointer>

namespace {

class ProtectionChoiceTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // ASSERT_TRUE in the base SetUp returns only from that function, so a fatal failure there
        // is checked here before the region listing is fetched.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().getGCPRegions()));
    }

    // Opens the screen as the home screen does and records its route's result.
    AvatarProtectionChoiceScreen *open(bool fastMode)
    {
        Route *route = Navigator::instance().push(AvatarProtectionChoiceScreen::makeRoute(fastMode));
        // `popped` stays false until the route leaves the navigator; a dismissed sheet or
        // cancelled dialog never sets it.
        route->onPopped([this](const QVariant &value) {
            popped = true;
            result = value;
        });
        screen = qobject_cast<AvatarProtectionChoiceScreen *>(route->screen());
        // Lines typed by the screen's own typewriter go into the same `typed` list as the
        // fixture's typewriter, stamped with virtual time, so `typedAt` reports when each text
        // appeared.
        QObject::connect(screen->typewriter(), &ZelvoMarkdownTypewriterController::lineSent, &observer,
                         [this](const ZelvoMarkdownLine &line) {
                             typed.push_back({clock.elapsedMs(), line.message, line.replace, line.spacingBefore});
                         });
        spin();
        return screen;
    }

    ProtectionRegionSheet *sheet() const
    {
        // Null both once the screen is destroyed (the QPointer clears) and while no region sheet
        // is open.
        return screen && screen->regionSheet() ? qobject_cast<ProtectionRegionSheet *>(screen->regionSheet()->screen())
                                                : nullptr;
    }
    // The private VPN server screen in its selection mode, once its regions are there.
    ZelvoVPNScreen *picker()
    {
        auto *found = sheet() ? qobject_cast<ZelvoVPNScreen *>(sheet()->picker()) : nullptr;
        // Waiting for the first load moves virtual time on in 100 ms rounds, so any call to
        // `picker()` can advance the clock.
        if (found)
            waitUntil([&] { return found->firstLoadDone(); });
        return found;
    }
    // A tap on the region in the picker's list.
    void pick(const char *regionName)
    {
        // On failure this returns only from `pick`, and the caller's following
        // `ASSERT_TRUE(popped)` then stops the test.
        ASSERT_TRUE(picker());
        picker()->tapRegion(QString::fromLatin1(regionName));
        spin();
    }
    // Yields a default-constructed result when the route popped with no value.
    ProtectionChoiceResult choice() const { return result.value<ProtectionChoiceResult>(); }

    QPointer<AvatarProtectionChoiceScreen> screen;
    bool popped = false;
    QVariant result;
};

TEST_F(ProtectionChoiceTest, EachKindExplainsOpensItsSheetAndEndsWithThePair)
{
    struct Case {
        const char *button;
        ProtectionType type;
        const char *explanation;
        const char *title;
        const char *regionName;
    };
    const std::vector<Case> cases = {
        {"wifi", ProtectionType::wifi, "wifi_choice_explanation", "select_location_or_closest", "asia-northeast1"},
        {"digital presence", ProtectionType::digitalPresence, "digital_presence_choice_explanation",
         "select_digital_presence_location", "southamerica-east1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // Each case reuses the fixture, so it relies on the previous case having emptied the
        // navigator, as checked at its end.
        popped = false;
        typed.clear();
        open(false);
        // Lets the intro finish before the button is pressed.
        runFor(6000);
        const qint64 chosen = clock.elapsedMs();
        if (c.type == ProtectionType::wifi)
            screen->onWifiSelected();
        else
            screen->onDigitalPresenceSelected();
        spin();
        EXPECT_TRUE(screen->isBusy());
        ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
        // `waitUntil` advances 100 ms a round, so the measured gap is the first multiple of 100 ms
        // at or after the sheet appears; the equality holds only when `explanationMs` is such a
        // multiple.
        EXPECT_EQ(clock.elapsedMs() - chosen, AvatarProtectionChoiceScreen::explanationMs);
        EXPECT_EQ(typedAt(tr(c.explanation)), chosen);
        // The sheet keeps the raw key as its title, while the picker shows the translated text.
        EXPECT_EQ(sheet()->title(), QString::fromLatin1(c.title));
        EXPECT_EQ(picker()->appBarTitle(), tr(c.title));
        pick(c.regionName);
        ASSERT_TRUE(popped);
        EXPECT_EQ(choice().type, c.type);
        ASSERT_TRUE(choice().region);
        EXPECT_EQ(choice().region->regionName, c.regionName);
        EXPECT_EQ(Navigator::instance().depth(), 0);
    }
}

TEST_F(ProtectionChoiceTest, FastModeChoosesTheDigitalPresenceAfterThreeSeconds)
{
    open(true);
    // `runFor` steps by at most 100 ms and its last step is shortened, so the clock stops exactly
    // 1 ms before the choice is due; for a 3000 ms sum it stops at 2999, and the next call reaches
    // 3000.
    runFor(AvatarProtectionChoiceScreen::introDelayMs + AvatarProtectionChoiceScreen::fastModeChoiceMs - 1);
    EXPECT_FALSE(sheet());
    runFor(1);
    ASSERT_TRUE(sheet());
    ASSERT_GE(typed.size(), 2u);
    EXPECT_EQ(typed[0].text, tr("fast_mode_protection_choice"));
    EXPECT_EQ(typed[1].text, tr("select_your_protection"));
    EXPECT_EQ(typed[1].spacingBefore, 24);
    // The fast mode goes straight to the sheet without typing the explanation.
    EXPECT_EQ(typedAt(tr("digital_presence_choice_explanation")), -1);
    EXPECT_EQ(sheet()->title(), QStringLiteral("select_region_short"));
    EXPECT_EQ(picker()->appBarTitle(), tr("select_digital_presence_location"));
    pick("europe-west3");
    ASSERT_TRUE(popped);
    EXPECT_EQ(choice().type, ProtectionType::digitalPresence);
}

TEST_F(ProtectionChoiceTest, ADismissedSheetLeavesTheScreenReadyAndTwoTapsOpenOneSheet)
{
    open(false);
    // Three quick taps must type only one explanation and open only one sheet.
    screen->onWifiSelected();
    screen->onWifiSelected();
    screen->onDigitalPresenceSelected();
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    runFor(5000);
    // Two routes: the choice screen and its region sheet.
    EXPECT_EQ(Navigator::instance().depth(), 2);
    int explanations = 0;
    for (const auto &line : typed)
        explanations += line.text == tr("wifi_choice_explanation") || line.text == tr("digital_presence_choice_explanation");
    EXPECT_EQ(explanations, 1);

    // Dismissing through the barrier closes the sheet but not the screen, which becomes ready for
    // another choice.
    Navigator::instance().barrierTapped(screen->regionSheet());
    spin();
    EXPECT_FALSE(popped);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(Navigator::instance().depth(), 1);

    screen->onDigitalPresenceSelected();
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_EQ(sheet()->title(), QStringLiteral("select_digital_presence_location"));
}

TEST_F(ProtectionChoiceTest, ANonAdminsPickIsRefusedAndTheSheetStays)
{
    open(true);
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    ASSERT_TRUE(picker());
    // After the picker's listing, which reads the role again.
    AppState::userRole = ZelvomeshRole::device;
    pick("asia-northeast1");
    // Gives the refusal time to show its snack bar.
    runFor(1000);
    EXPECT_FALSE(popped);
    EXPECT_TRUE(sheet());
    EXPECT_EQ(snackBars, QStringList{tr("only_owners_can_start_the_vpn_server")});
    // A refused pick is not recorded among the recent regions.
    EXPECT_TRUE(Utils::getRecentVpnRegions().isEmpty());
}

TEST_F(ProtectionChoiceTest, SkipJustOnceAlwaysOrCancel)
{
    struct Case {
        const char *answer;
        std::optional<bool> stored;
        bool closes;
        bool explains;
    };
    const std::vector<Case> cases = {
        {"always", true, true, false},
        {"just once", false, false, true},
        {"cancel", std::nullopt, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        // A case that leaves the screen open would otherwise stack the next screen on top of it.
        Navigator::instance().clear();
        // Removing the preferences file keeps the previous case's stored answer from showing up in
        // this one.
        QFile::remove(zelvo::PreferencesStore::shared().filePath());
        popped = false;
        typed.clear();
        open(false);
        runFor(6000);
        screen->onSkipPressed();
        spin();
        EXPECT_TRUE(screen->isBusy());
        auto *dialog = qobject_cast<ProtectionSkipDialog *>(Navigator::instance().top()->screen());
        ASSERT_TRUE(dialog);
        screen->onWifiSelected(); // ignored while the dialog is open
        const std::string answer = c.answer;
        if (answer == "always")
            dialog->always();
        else if (answer == "just once")
            dialog->justOnce();
        else
            dialog->cancel();
        spin();
        EXPECT_EQ(popped, c.closes);
        // Skipping for good closes the screen without any choice value.
        if (c.closes)
            EXPECT_FALSE(result.isValid());
        // The answer is stored as the text "true" or "false"; cancel stores nothing.
        const QVariant stored = Utils::readFromUserDefaults(QStringLiteral("protectionChoiceSkippedKey"));
        if (c.stored)
            EXPECT_EQ(stored.toString(), *c.stored ? "true" : "false");
        else
            EXPECT_FALSE(stored.isValid());
        // "Just once" goes on to the digital presence explanation; the wifi tap made while the
        // dialog was open must never have taken effect.
        EXPECT_EQ(typedAt(tr("digital_presence_choice_explanation")) >= 0, c.explains);
        EXPECT_EQ(typedAt(tr("wifi_choice_explanation")), -1);
        // After a cancel, the screen must accept taps again.
        if (!c.closes && !c.explains)
            EXPECT_FALSE(screen->isBusy());
    }
}

TEST_F(ProtectionChoiceTest, AScreenThatGoesInTheMiddleIsTouchedByNothing)
{
    struct Case {
        const char *name;
        bool fastMode;
        qint64 goneAtMs;
    };
    // Before the fast mode's choice; before the pointing gesture; during the explanation.
    for (const Case &c : std::vector<Case>{{"fast mode", true, 1000}, {"pointing", false, 1000}, {"explaining", false, 7000}}) {
        SCOPED_TRACE(c.name);
        Navigator::instance().clear();
        typed.clear();
        popped = false;
        open(c.fastMode);
        ZelvoAnimationController *mascot = screen->zelvoController();
        // For a time past 6000 ms, wifi is chosen at 6000 ms and the rest runs afterwards; for
        // 7000 that rest is 1000 ms, inside the explanation.
        if (c.goneAtMs > 6000) {
            runFor(6000);
            screen->onWifiSelected();
        }
        runFor(c.goneAtMs - (c.goneAtMs > 6000 ? 6000 : 0));
        // The mascot's animation and the typed line count are recorded just before the screen
        // goes, so that nothing changing them afterwards can be detected.
        const std::optional<AvatarAnimation> playing = mascot->currentAnimation();
        const std::size_t lines = typed.size();
        Navigator::instance().clear();
        spin();
        ASSERT_TRUE(popped);
        runFor(10000);
        EXPECT_EQ(Navigator::instance().depth(), 0) << "no sheet after the screen went";
        EXPECT_EQ(typed.size(), lines);
        // The screen may already be deleted, in which case the QPointer is null and the mascot
        // check is skipped.
        if (screen)
            EXPECT_EQ(screen->zelvoController()->currentAnimation(), playing);
    }
}

} // namespace
