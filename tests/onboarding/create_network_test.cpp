// Network creation in both forms, its failure rows and the retry.
#include "onboarding_fixture.h"

#include "core/security/data_protection.h"
#include "core/security/stored_preferences.h"
#include "core/utils/translations.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/onboarding/create_network_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "widgets/alert_dialog.h"

#include <QPointer>

namespace {

// Every write of the secure store fails; reads go on.
class FailingProtection final : public zelvo::platform::DataProtection {
public:
    // Returning nullopt from protect is what makes the store's write fail, while unprotect passes
    // the stored text back unchanged, so reads keep working during a row that swaps this
    // protection in.
    std::optional<std::string> protect(const std::string &) const override { return std::nullopt; }
    std::optional<std::string> unprotect(const std::string &stored) const override { return stored; }
};

// SetUp calls makeAccount, so each test here starts with an account, keys and a completed
// handshake, and the creation screen only has setupNetwork left to call.
class CreateNetworkTest : public OnboardingTest {
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        makeAccount();
    }

    // The QPointer turns null once the screen object is deleted, so callers can tell a replaced
    // screen from one that is still alive.
    QPointer<CreateNetworkWelcomeTrialScreen> open(bool fromVPN)
    {
        Navigator::instance().push(CreateNetworkWelcomeTrialScreen::makeRoute(fromVPN));
        return topScreen<CreateNetworkWelcomeTrialScreen>();
    }

    // Taps the button and waits until the creation ended.
    void create(const QPointer<CreateNetworkWelcomeTrialScreen> &screen)
    {
        screen->tapCreateNetwork();
        // The wait ends on any of three states: the screen was deleted, it was unmounted because
        // NetworkCreatedScreen replaced it, or it stopped creating after a failure. This lets one
        // helper serve both the success tests and the failure tests.
        EXPECT_TRUE(waitUntil([&] { return !screen || !screen->mounted() || !screen->creating(); }));
    }

    void overrideReply(const Json &data)
    {
        // The override makes the backend answer setupNetwork with exactly this data instead of its
        // own reply, so each failure row can shape the reply it needs.
        backend.control(Json{{"op", "override"}, {"function", "setupNetwork"}, {"data", data}});
    }

    static TabsEnum storedTab()
    {
        // Resetting the in-memory tab to unknown first means getCurrentTab cannot simply hand back
        // the value left from an earlier step.
        AppState::currentTab = TabsEnum::unknown;
        return Utils::getCurrentTab();
    }
};

TEST_F(CreateNetworkTest, BothFormsStoreTheNetworkStartItsTunnelAndChooseTheStartTab)
{
    struct Case {
        bool fromVPN;
        TabsEnum tab;
        const char *allDone;
    };
    // The recorder is only a connection context. Disconnecting by receiver at the end of each
    // round removes this round's snack-bar slot and nothing else.
    QObject recorder;
    for (const Case &c : {Case{true, TabsEnum::vpn, "great_job_pick_country"},
                          Case{false, TabsEnum::home, "great_job_device_setup_private"}}) {
        SCOPED_TRACE(c.fromVPN);
        // The settings tab is stored first, so the later storedTab check proves that creation
        // overwrote it with the tab of its form.
        Utils::saveTab(TabsEnum::settings);
        // The list is cleared each round, so the size check of 1 counts only the tunnel this round
        // started.
        tunnels.started.clear();
        QStringList snackBars;
        QObject::connect(&SnackBarMessenger::instance(), &SnackBarMessenger::currentChanged, &recorder, [&snackBars] {
            // Text is taken only while the bar is visible, so a change that hides the bar adds
            // nothing to the list.
            if (SnackBarMessenger::instance().visible())
                snackBars << SnackBarMessenger::instance().text();
        });
        // The start screen the creation was chosen on stays below it.
        Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("start"), QStringLiteral("OnboardingScreen")));
        QPointer<CreateNetworkWelcomeTrialScreen> screen = open(c.fromVPN);
        if (c.fromVPN) {
            // Starts by itself after the first frame.
            ASSERT_TRUE(waitUntil([&] { return topScreen<NetworkCreatedScreen>() != nullptr; }));
        } else {
            // Ten seconds of virtual time pass without a tap. The non-VPN form must still be idle
            // and must not have started a tunnel, unlike the VPN form, which starts on its own.
            clock.advanceBy(10000);
            EXPECT_FALSE(screen->creating());
            EXPECT_TRUE(tunnels.started.empty());
            screen->tapCreateNetwork();
            ASSERT_TRUE(waitUntil([&] { return topScreen<NetworkCreatedScreen>() != nullptr; }));
        }
        auto *created = topScreen<NetworkCreatedScreen>();
        EXPECT_EQ(created->fromVPN(), c.fromVPN);
        // The original screen is either deleted or no longer mounted.
        EXPECT_FALSE(screen && screen->mounted()); // replaced

        // The network ID is asserted before it is dereferenced on the next line.
        ASSERT_TRUE(AppState::userCurrentNetwork && AppState::userCurrentNetwork->networkID);
        const QString id = *AppState::userCurrentNetwork->networkID;
        EXPECT_TRUE(AppState::userNetworkMap->contains(id));
        const auto stored = AppState::userNetworkMap->find(id);
        EXPECT_EQ((*stored)->friendlyName, QStringLiteral("myZelvoNetwork"));
        ASSERT_EQ(tunnels.started.size(), 1u);
        // The started tunnel must use the device's stored curve private key.
        EXPECT_EQ(tunnels.started[0]->interface->privateKey, Utils::getUserCurveKeys()->privateKey);
        EXPECT_TRUE(tunnels.stopped.contains(id));
        EXPECT_GE(tunnels.stoppedAll, 1);
        EXPECT_EQ(storedTab(), c.tab);
        // Exactly one snack bar must appear in the round: the success message.
        EXPECT_EQ(snackBars, QStringList{Utils::getString(QStringLiteral("zelvo_network_created_successfully"))});
        QObject::disconnect(&SnackBarMessenger::instance(), nullptr, &recorder, nullptr);
        EXPECT_FALSE(QString::fromLatin1(c.allDone).isEmpty());

        // After OK, the tab container must be the only route. Depth 1 and a refused maybePop show
        // that the start placeholder pushed earlier is gone.
        created->onTapOk();
        EXPECT_TRUE(topScreen<NetworkContainerScreen>());
        // The tabs are all there is: Escape does not lead back to the start options.
        EXPECT_EQ(Navigator::instance().depth(), 1);
        EXPECT_FALSE(Navigator::instance().maybePop());
        // The navigator and the messenger are reset, and the messenger is attached again as SetUp
        // does, so the next round starts from an empty stack.
        Navigator::instance().clear();
        SnackBarMessenger::instance().clear();
        SnackBarMessenger::instance().attach();
    }
}

TEST_F(CreateNetworkTest, EachFailureRowFailsWithItsDialog)
{
    // This translated pair is the message expected only for the row whose reply lacks a network
    // ID.
    const QString translated = Utils::getString(QStringLiteral("something_went_wrong")) + QLatin1Char(' ')
                               + Utils::getString(QStringLiteral("please_try_again"));
    // Fixed English text, expected for the rows where the dialog is not translated.
    const QString fixed = QStringLiteral("Something went wrong. Please try again.");
    struct Case {
        const char *row;
        Json reply; // null: an error reply; "real": the stand-in's own
        QString title;
        QString message;
        bool storeFails = false;
    };
    const std::vector<Case> cases = {
        {"no reply", nullptr, QString(), QString()},
        {"no network id", Json{{"deviceID", "d1"}}, Utils::getString(QStringLiteral("whoops")), translated},
        {"no configuration", Json{{"deviceID", "d1"}, {"networkID", "n1"}}, QStringLiteral("Whoops"), fixed},
        {"storing failed", "real", QStringLiteral("Whoops"), fixed, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // A null reply row sets an error override, so setupNetwork gets no usable answer. That row
        // expects no dialog at all.
        if (c.reply.is_null())
            backend.control(Json{{"op", "override"}, {"function", "setupNetwork"}, {"error", "no"}});
        else if (c.reply != "real")
            overrideReply(c.reply);
        if (c.storeFails)
            zelvo::SecureStore::shared().setProtection(std::make_unique<FailingProtection>());
        QPointer<CreateNetworkWelcomeTrialScreen> screen = open(false);
        create(screen);
        ASSERT_TRUE(screen);
        // The screen must survive, flagged as failed and no longer creating, so the button can be
        // tapped again.
        EXPECT_TRUE(screen->failed());
        EXPECT_FALSE(screen->creating());
        auto *dialog = topScreen<AlertDialog>();
        if (c.title.isEmpty()) {
            EXPECT_FALSE(dialog);
        } else {
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->title(), c.title);
            EXPECT_EQ(dialog->message(), c.message);
            // Pressing the first button closes the dialog, and the creation screen must be back on
            // top.
            dialog->press(0);
            EXPECT_EQ(topScreen<CreateNetworkWelcomeTrialScreen>(), screen);
        }
        // The normal protection is restored after every row, so the next row and the fixture's
        // wipe use a store that can be written.
        zelvo::SecureStore::shared().setProtection(zelvo::platform::makeUserDataProtection());
        // No failure row may start a tunnel or leave a network stored.
        EXPECT_TRUE(tunnels.started.empty());
        EXPECT_TRUE(AppState::userNetworkMap->isEmpty());
        Navigator::instance().clear();
    }
}

TEST_F(CreateNetworkTest, ADeviceWithoutKeysGetsNewOnesForItsTunnel)
{
    // Both the stored keys and the cached copy are dropped, so getUserCurveKeys cannot return the
    // old keys and creation has to produce new ones.
    zelvo::SecureStore::shared().remove(QStringLiteral("userCurveKeys"));
    AppState::curveKeysCache.reset();
    QPointer<CreateNetworkWelcomeTrialScreen> screen = open(false);
    create(screen);
    ASSERT_TRUE(topScreen<NetworkCreatedScreen>());
    const CurveKeyModelPtr keys = Utils::getUserCurveKeys();
    ASSERT_TRUE(keys);
    ASSERT_EQ(tunnels.started.size(), 1u);
    // The tunnel must carry the keys that exist after creation, which are the newly made ones.
    EXPECT_EQ(tunnels.started[0]->interface->privateKey, keys->privateKey);
}

TEST_F(CreateNetworkTest, ARetryAfterTheTunnelFailedGoesOnWithTheNetworkAlreadyMade)
{
    // With startResult false, the fake startTunnelWithConfig reports that the tunnel did not
    // start.
    tunnels.startResult = false;
    QPointer<CreateNetworkWelcomeTrialScreen> screen = open(false);
    create(screen);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->failed());
    // A tunnel failure fails the screen without a dialog, unlike the reply failures.
    EXPECT_FALSE(topScreen<AlertDialog>()); // no message
    ASSERT_TRUE(AppState::userCurrentNetwork);
    const QString id = *AppState::userCurrentNetwork->networkID;
    EXPECT_TRUE(AppState::userNetworkMap->contains(id)); // kept as current

    // The retry must reuse the stored network. The same ID, one map entry, one backend-owned
    // network and a single setupNetwork log entry show that the backend was not asked again.
    tunnels.startResult = true;
    screen->tapCreateNetwork();
    ASSERT_TRUE(waitUntil([&] { return topScreen<NetworkCreatedScreen>() != nullptr; }));
    EXPECT_EQ(*AppState::userCurrentNetwork->networkID, id);
    EXPECT_EQ(AppState::userNetworkMap->size(), 1);
    EXPECT_EQ(networksOwnedBy(*AppState::userID), 1);
    EXPECT_EQ(calls("setupNetwork"), 1);
}

TEST_F(CreateNetworkTest, ARetryAfterNoReplyMakesANewNetwork)
{
    // The error override makes the first setupNetwork call fail without creating anything.
    backend.control(Json{{"op", "override"}, {"function", "setupNetwork"}, {"error", "no"}});
    QPointer<CreateNetworkWelcomeTrialScreen> screen = open(false);
    create(screen);
    ASSERT_TRUE(screen && screen->failed());

    screen->tapCreateNetwork();
    ASSERT_TRUE(waitUntil([&] { return topScreen<NetworkCreatedScreen>() != nullptr; }));
    // Two setupNetwork calls but only one owned network: the failed first call left no network
    // behind, and the test expects the retry's call to succeed.
    EXPECT_EQ(networksOwnedBy(*AppState::userID), 1);
    EXPECT_EQ(calls("setupNetwork"), 2);
}

} // namespace
