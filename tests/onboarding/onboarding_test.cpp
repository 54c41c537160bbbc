// The start-up check: what a first start, a returning user and damaged stores lead to.
#include "onboarding_fixture.h"

#include "screens/main_page/network_container_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/pairing/add_network_qr_code_screen.h"
#include "screens/pairing/orvella_scan_screen.h"
#include "core/utils/translations.h"
#include "screens/onboarding/onboarding_screen.h"
#include "core/security/store_file.h"
#include "core/utils/folders.h"
#include "support/without_file_override.h"
#include "widgets/alert_dialog.h"

#include <QDir>
#include <QPointer>

namespace {

// Helpers here drive OnboardingScreen's start-up check and change the store files on disk between
// simulated process starts.
class StartCheckTest : public OnboardingTest {
protected:
    // Opens the start screen as the splash does and waits for the end of its check.
    QPointer<OnboardingScreen> runCheck(bool wasRemoved = false)
    {
        Navigator::instance().push(OnboardingScreen::makeRoute(wasRemoved));
        QPointer<OnboardingScreen> screen = topScreen<OnboardingScreen>();
        // The wait also ends when the screen is gone, because a check that navigates to the tabs
        // removes it. The returned pointer may therefore be null.
        EXPECT_TRUE(waitUntil([&] { return !screen || screen->checkEnded(); }));
        return screen;
    }

    // What an older version left: the same entries without this version's mark, and no flag.
    static void makeItAnOlderInstallation()
    {
        // The version mark is removed from both the store file and its backup. Removing the
        // preferences file also drops the encryption flag, and writtenByThisVersion must then
        // report false.
        auto &store = zelvo::SecureStore::shared();
        for (const QString &path : {store.filePath(), store.backupPath()}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            Json entries = Json::parse(file.readAll().toStdString());
            file.close();
            // This erase assumes the file parsed as a JSON object of entries.
            entries.erase(zelvo::SecureStore::versionMarkKey.toStdString());
            writeFile(path, QByteArray::fromStdString(entries.dump()));
        }
        QFile::remove(zelvo::PreferencesStore::shared().filePath());
        ASSERT_FALSE(store.writtenByThisVersion());
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        // The path is removed before opening, so a symbolic link at the path is replaced by a
        // plain file instead of being written through.
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened gives an empty array, the same result as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A new process: the state gone, the stand-in's start screen pushed again.
    QPointer<OnboardingScreen> restart()
    {
        Navigator::instance().clear();
        SnackBarMessenger::instance().clear();
        SnackBarMessenger::instance().attach();
        Elements::snackBarShowing = false;
        // Due timers run before the state is reset, so callbacks left from the previous start fire
        // against the old state. The files on disk are left untouched.
        clock.runDue();
        AppState::resetAllFields();
        return runCheck();
    }
};

TEST_F(StartCheckTest, FirstStartEverWipesWaitsMakesAnAccountKeysAndTheHandshake)
{
    // Data of an older installation: an account whose id is still held by the process.
    AuthService::checkAuthentication();
    // The stores are made to look older only after the account exists, so the check sees that
    // account's data without this version's mark.
    makeItAnOlderInstallation();
    const QString oldUser = *AppState::userID;
    // calls counts the whole backend log, so a baseline is taken and later compared against it.
    const int handshakes = calls("handShakeEnc");

    QPointer<OnboardingScreen> screen = runCheck();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isDoneLoading());
    EXPECT_EQ(topScreen<OnboardingScreen>(), screen);
    // Virtual time must have moved by at least wipeSettleMs, which shows the check waited after
    // wiping.
    EXPECT_GE(clock.elapsedMs(), OnboardingScreen::wipeSettleMs);
    EXPECT_EQ(Utils::readFromUserDefaults(QStringLiteral("isEncryptedApp3")), QVariant(true));
    ASSERT_TRUE(AppState::userID);
    // The wipe discarded the old account and created a new one.
    EXPECT_NE(*AppState::userID, oldUser);
    EXPECT_TRUE(Utils::getUserCurveKeys());
    EXPECT_TRUE(Utils::getHandShakeMade());
    EXPECT_EQ(calls("handShakeEnc"), handshakes + 1);
    // A first start must not start any tunnel.
    EXPECT_TRUE(tunnels.started.empty());
}

TEST_F(StartCheckTest, AFailedFirstHandshakeIsSaidOverTheOptionsAndItsOkTriesAgain)
{
    // 403 replies are set on handShakeEnc. The test expects them to keep coming across the first
    // retry until clearFaults removes them.
    backend.fault(Json{{"kind", "status403"}, {"function", "handShakeEnc"}, {"count", -1}});
    QPointer<OnboardingScreen> screen = runCheck();
    ASSERT_TRUE(screen && screen->isDoneLoading());
    EXPECT_FALSE(Utils::getHandShakeMade());
    const QString said = Utils::getString("failed_to_communicate_with_zelvo_network") + QStringLiteral(" / ")
                         + Utils::getString("please_check_your_internet_connection_and_try_again");
    // Title and message are joined with " / " into one string for comparison; the result is empty
    // when no dialog is shown.
    const auto dialogText = [] {
        auto *dialog = topScreen<AlertDialog>();
        return dialog ? dialog->title() + QStringLiteral(" / ") + dialog->message() : QString();
    };
    ASSERT_EQ(dialogText(), said);

    // Still refused: said again. Then the backend answers and the handshake is made.
    const int handshakes = calls("handShakeEnc");
    topScreen<AlertDialog>()->press(0);
    // The wait needs both a new handShakeEnc log entry and a dialog, so an old dialog alone cannot
    // end it before the retry has happened.
    ASSERT_TRUE(waitUntil([&] { return calls("handShakeEnc") > handshakes && topScreen<AlertDialog>(); }));
    EXPECT_EQ(dialogText(), said);
    backend.control(Json{{"cmd", "clearFaults"}});
    topScreen<AlertDialog>()->press(0);
    ASSERT_TRUE(waitUntil([] { return Utils::getHandShakeMade(); }));
    EXPECT_FALSE(topScreen<AlertDialog>());
    // With no network, the successful handshake leaves the start options on top.
    EXPECT_EQ(topScreen<OnboardingScreen>(), screen);
}

TEST_F(StartCheckTest, ALaterStartWithoutNetworkMakesNothingAfresh)
{
    makeAccount();
    const QString user = *AppState::userID;
    const QString key = Utils::getUserCurveKeys()->privateKey;
    const int handshakes = calls("handShakeEnc");
    // resetAllFields acts as a new process: memory is cleared while the stores on disk stay.
    AppState::resetAllFields(); // a new process

    QPointer<OnboardingScreen> screen = runCheck();
    ASSERT_TRUE(screen && screen->isDoneLoading());
    EXPECT_EQ(*AppState::userID, user);
    EXPECT_EQ(Utils::getUserCurveKeys()->privateKey, key);
    // A later start must reuse the account and keys without a new handshake.
    EXPECT_EQ(calls("handShakeEnc"), handshakes);
}

TEST_F(StartCheckTest, AReturningUserGoesToTheTabsWithTheTunnelStartedAndNoHandshake)
{
    makeAccount();
    const NetworkSetupResponsePtr setup = makeNetwork();
    const QString key = Utils::getUserCurveKeys()->privateKey;
    const int handshakes = calls("handShakeEnc");
    AppState::resetAllFields();

    for (const bool gatewayAnswers : {true, false}) {
        // The same stored network is checked with the gateway answering and not answering. When it
        // does not answer, no tunnel may be started, yet the check still lands on the tabs.
        tunnels.connected = gatewayAnswers;
        tunnels.started.clear();
        runCheck();
        EXPECT_TRUE(topScreen<NetworkContainerScreen>());
        EXPECT_EQ(Navigator::instance().depth(), 1);
        ASSERT_TRUE(AppState::userCurrentNetwork);
        EXPECT_EQ(AppState::userCurrentNetwork->networkID, setup->networkID);
        // The role is owner because this account created the network.
        EXPECT_EQ(AppState::userRole, ZelvomeshRole::owner);
        if (gatewayAnswers) {
            ASSERT_EQ(tunnels.started.size(), 1u);
            EXPECT_EQ(tunnels.started[0]->interface->privateKey, key);
        } else {
            EXPECT_TRUE(tunnels.started.empty());
        }
        Navigator::instance().clear();
    }
    EXPECT_EQ(calls("handShakeEnc"), handshakes);
}

TEST_F(StartCheckTest, UnreadableNetworkMapIsTakenAsEmptyAndTheStrayCurrentNetworkDeleted)
{
    makeAccount();
    makeNetwork();
    // Broken JSON under the map key makes the map unreadable.
    ASSERT_TRUE(Utils::saveToSecureStore(QStringLiteral("userNetworkMapKey"), QStringLiteral("{broken")));
    AppState::resetAllFields();

    QPointer<OnboardingScreen> screen = runCheck();
    ASSERT_TRUE(screen && screen->isDoneLoading());
    // Once the map reads as empty, the stored current network under networkData must be deleted.
    EXPECT_FALSE(Utils::getFromSecureStore(QStringLiteral("networkData")));
    EXPECT_TRUE(tunnels.started.empty());
}

TEST_F(StartCheckTest, StoredCurrentNetworkMissingFromTheMapGivesWayToTheMapsFirst)
{
    makeAccount();
    const NetworkSetupResponsePtr first = makeNetwork();
    const NetworkSetupResponsePtr second = makeNetwork();
    // The current network (the second) leaves the map.
    ASSERT_TRUE(Utils::removeNetworkForNetworkID(*second->networkID));
    AppState::resetAllFields();

    runCheck();
    EXPECT_TRUE(topScreen<NetworkContainerScreen>());
    ASSERT_TRUE(AppState::userCurrentNetwork);
    EXPECT_EQ(AppState::userCurrentNetwork->networkID, first->networkID);
}

TEST_F(StartCheckTest, MissingKeysMakeAFreshStartAndTheOptionsAppear)
{
    makeAccount();
    makeNetwork();
    const QString user = *AppState::userID;
    const int handshakes = calls("handShakeEnc");
    // Deleting only the keys must start afresh: new keys, an empty map and one more handshake, but
    // the same account ID.
    ASSERT_TRUE(Utils::deleteFromSecureStore(QStringLiteral("userCurveKeys")));
    AppState::resetAllFields();

    QPointer<OnboardingScreen> screen = runCheck();
    ASSERT_TRUE(screen && screen->isDoneLoading());
    EXPECT_TRUE(Utils::getUserCurveKeys());
    EXPECT_TRUE(AppState::userNetworkMap->isEmpty());
    EXPECT_EQ(*AppState::userID, user); // the account is kept
    EXPECT_EQ(calls("handShakeEnc"), handshakes + 1);
}

TEST_F(StartCheckTest, PreferencesThatSayNothingNeverCostAStoreOfThisVersion)
{
    const QString preferences = zelvo::PreferencesStore::shared().filePath();
    const QString elsewhere = QFileInfo(preferences).absolutePath() + QStringLiteral("/elsewhere.json");
    // Each case damages the preferences in a different way after an account and a network exist.
    // None of these cases may make the check wipe the store.
    const struct {
        const char *damage;
        std::function<void()> make;
    } cases[] = {
        {"absent", [&] { QFile::remove(preferences); }},
        {"{}", [&] { writeFile(preferences, "{}"); }},
        {"wrong types", [&] { writeFile(preferences, R"({"isEncryptedApp3": "true", "defaultTabKey": 3})"); }},
        {"a link to another file",
         [&] {
             writeFile(elsewhere, R"({"other": true})");
             QFile::remove(preferences);
             // The preferences path becomes a symbolic link to an unrelated JSON file.
             QFile::link(elsewhere, preferences);
         }},
        {"truncated", [&] { writeFile(preferences, R"({"isEncryptedApp3": tr)"); }},
        {"a list", [&] { writeFile(preferences, R"([true])"); }},
    };
    for (const auto &damaged : cases) {
        SCOPED_TRACE(damaged.damage);
        makeAccount();
        const NetworkSetupResponsePtr setup = makeNetwork();
        const QString user = *AppState::userID;
        // The damage comes after setup, so the flag written by makeAccount is lost or unreadable
        // when the check runs.
        damaged.make();

        // Two starts with a setting change between them: the change writes the preferences anew.
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            restart();
            EXPECT_TRUE(topScreen<NetworkContainerScreen>());
            ASSERT_TRUE(AppState::userID);
            EXPECT_EQ(*AppState::userID, user);
            ASSERT_TRUE(AppState::userCurrentNetwork);
            EXPECT_EQ(AppState::userCurrentNetwork->networkID, setup->networkID);
            EXPECT_EQ(Utils::readFromUserDefaults(QStringLiteral("isEncryptedApp3")), QVariant(true));
            // This write happens between the two starts. The second start then reads preferences
            // written anew, and the flag must still read true.
            EXPECT_TRUE(Utils::saveToUserDefaults(QStringLiteral("startTab"), QStringLiteral("vpn")));
        }
        // If the link target still exists, its bytes must be unchanged, so preference writes never
        // went through the link.
        if (QFileInfo::exists(elsewhere))
            EXPECT_EQ(fileBytes(elsewhere), QByteArray(R"({"other": true})"));
        Navigator::instance().clear();
        // Each case ends with a wipe and removes the outside file, so the next case starts from an
        // empty installation.
        wipe();
        QFile::remove(elsewhere);
    }
}

TEST_F(StartCheckTest, TheWipeStopsTheOlderInstallationsTunnelsAndTmpNeverFollowsALink)
{
    makeAccount();
    const NetworkSetupResponsePtr first = makeNetwork();
    const NetworkSetupResponsePtr second = makeNetwork();
    makeItAnOlderInstallation();
    AppState::resetAllFields(); // a new process knows no network in memory

    // tmp is a link to a folder of the user's own.
    const QString appFolder = Utils::appDataFolder();
    // The target folder lies outside the app data folder, so anything removed there would be the
    // user's own data.
    const QString target = appFolder + QStringLiteral("/../kept-by-the-user");
    ASSERT_TRUE(QDir().mkpath(target));
    writeFile(target + QStringLiteral("/precious.txt"), "mine");
    QDir(appFolder + QStringLiteral("/tmp")).removeRecursively();
    // The app's tmp folder is replaced with a link to that outside folder.
    ASSERT_TRUE(QFile::link(QDir(target).absolutePath(), appFolder + QStringLiteral("/tmp")));

    // Each stop takes a while: the wipe must wait for them, the records still there meanwhile.
    tunnels.stopTakesMs = 1500;
    QStringList stoppedWhileStored;
    tunnels.whenStopped = [&](const QString &networkID) {
        if (Utils::getFromSecureStore(QStringLiteral("userNetworkMapKey")))
            stoppedWhileStored.append(networkID);
    };

    QPointer<OnboardingScreen> screen = runCheck();
    ASSERT_TRUE(screen && screen->isDoneLoading());
    EXPECT_TRUE(AppState::userNetworkMap->isEmpty());
    stoppedWhileStored.sort();
    QStringList expected{*first->networkID, *second->networkID};
    expected.sort();
    // Both networks stopped while still stored, which shows the wipe waited for every stop before
    // removing the records.
    EXPECT_EQ(stoppedWhileStored, expected);
    // The file in the outside folder survives, and tmp is no longer a link: the wipe removed the
    // link without following it.
    EXPECT_EQ(fileBytes(target + QStringLiteral("/precious.txt")), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo(appFolder + QStringLiteral("/tmp")).isSymLink());
    QDir(target).removeRecursively();
}

TEST_F(StartCheckTest, AStoreThatCannotBeReadIsNeverReplacedAndTheUserIsTold)
{
    auto &store = zelvo::SecureStore::shared();
    const auto lock = [](const QString &path, bool locked) {
        // Empty permissions make a file unreadable; owner read and write restore it.
        QFile::setPermissions(path, locked ? QFileDevice::Permissions() : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    // Only the file unreadable: its backup still gives the network, so the check goes on to the tabs
    // and says it there. Both unreadable: nothing to go on with, said on the start screen.
    for (const bool backupToo : {false, true}) {
        SCOPED_TRACE(backupToo);
        makeAccount();
        const NetworkSetupResponsePtr setup = makeNetwork();
        // Any problem left from setup is taken first, so the final takeProblem check reflects only
        // this start.
        zelvo::storefile::takeProblem();
        const QByteArray before = fileBytes(store.filePath());
        // Setting the flag to false would normally lead to a wipe, which the unreadable store must
        // prevent.
        Utils::saveToUserDefaults(QStringLiteral("isEncryptedApp3"), false); // as if asked to wipe
        lock(store.filePath(), true);
        lock(store.backupPath(), backupToo);
        QPointer<OnboardingScreen> screen;
        {
            zelvo::test::WithoutFileOverride asAUser;
            screen = restart();
        }
        // Permissions are restored before any assertion, so a failed ASSERT still leaves the files
        // readable for the wipe in TearDown.
        lock(store.filePath(), false);
        lock(store.backupPath(), false);
        const QString said = Utils::getString(QStringLiteral("store_cannot_be_read"));
        if (backupToo) {
            ASSERT_TRUE(screen && screen->isDoneLoading());
            EXPECT_EQ(screen->failureText(), said);
            // No fresh start that could not be stored, and no failed handshake blamed on the connection.
            EXPECT_FALSE(topScreen<AlertDialog>());
        } else {
            EXPECT_TRUE(topScreen<NetworkContainerScreen>());
            EXPECT_EQ(SnackBarMessenger::instance().text(), said);
        }
        // Both files must keep the exact bytes taken from the store file, so neither was replaced.
        EXPECT_EQ(fileBytes(store.filePath()), before);
        EXPECT_EQ(fileBytes(store.backupPath()), before);
        // Reloading from disk after a reset shows the keys and the network survived.
        AppState::resetAllFields();
        EXPECT_TRUE(Utils::getUserCurveKeys());
        Utils::loadNetworkMap();
        EXPECT_TRUE(AppState::userNetworkMap->contains(*setup->networkID));
        // The check must already have taken the recorded problem, so none is left.
        EXPECT_EQ(zelvo::storefile::takeProblem(), zelvo::storefile::Problem::none);
        Navigator::instance().clear();
        SnackBarMessenger::instance().clear();
        wipe();
    }
}

TEST_F(StartCheckTest, AStoreFolderThatTakesNoFilesIsReportedOnce)
{
    makeAccount();
    // The flag's own write fails too: two failures in one start, one text.
    writeFile(zelvo::PreferencesStore::shared().filePath(), "{}");
    zelvo::storefile::takeProblem();
    const QString folder = Utils::appDataFolder();
    const auto permissions = QFile::permissions(folder);
    // Read and execute without write: the folder accepts no new files.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QPointer<OnboardingScreen> screen;
    {
        zelvo::test::WithoutFileOverride asAUser;
        screen = restart();
    }
    QFile::setPermissions(folder, permissions);
    ASSERT_TRUE(screen && screen->isDoneLoading());
    EXPECT_TRUE(AppState::userID); // the account is still the stored one
    EXPECT_EQ(screen->failureText(), Utils::getString(QStringLiteral("store_cannot_be_written")));
    // Both failures are reported once, as the screen's failure text, and not again as a snack bar.
    EXPECT_FALSE(SnackBarMessenger::instance().visible());

    // The folder takes files again: nothing more is said.
    screen = restart();
    ASSERT_TRUE(screen && screen->isDoneLoading());
    EXPECT_EQ(screen->failureText(), QString());
    // With the folder writable again, the second start writes the flag and reports nothing.
    EXPECT_EQ(Utils::readFromUserDefaults(QStringLiteral("isEncryptedApp3")), QVariant(true));
}

TEST_F(StartCheckTest, UnreadablePreferencesWipeNothing)
{
    makeAccount();
    const NetworkSetupResponsePtr setup = makeNetwork();
    const QString user = *AppState::userID;
    QFile file(zelvo::PreferencesStore::shared().filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Truncated JSON makes the preferences unreadable. The account and the network must still be
    // used, with nothing wiped.
    file.write("{broken");
    file.close();
    AppState::resetAllFields();

    runCheck();
    EXPECT_TRUE(topScreen<NetworkContainerScreen>());
    EXPECT_EQ(*AppState::userID, user);
    EXPECT_EQ(AppState::userCurrentNetwork->networkID, setup->networkID);
}

TEST_F(StartCheckTest, PendingJoinPassCodeOpensOnceOverTheTabs500MsAfterTheCheck)
{
    makeAccount();
    makeNetwork();
    AppState::resetAllFields();
    AppContexts::pendingOrvellaPassCode = QStringLiteral("PASS-7");

    Navigator::instance().push(OnboardingScreen::makeRoute(false));
    QPointer<OnboardingScreen> screen = topScreen<OnboardingScreen>();
    clock.runDue();
    // Loopback traffic is not needed here (no handshake); the check ends on the loop.
    ASSERT_TRUE(waitUntil([&] { return !screen || screen->checkEnded(); }));
    // The check consumes the pending code once it ends.
    EXPECT_FALSE(AppContexts::pendingOrvellaPassCode);
    EXPECT_TRUE(topScreen<NetworkContainerScreen>());
    // The scan screen must not appear one millisecond before pendingCodeDelayMs, and must appear
    // exactly at it.
    clock.advanceBy(OnboardingScreen::pendingCodeDelayMs - 1);
    EXPECT_TRUE(topScreen<NetworkContainerScreen>());
    clock.advanceBy(1);
    auto *pass = topScreen<OrvellaScanScreen>();
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->currentCode(), QStringLiteral("PASS-7"));
    clock.advanceBy(5000);
    // Five more seconds add nothing above the two routes, so the scan screen opens only once.
    EXPECT_EQ(Navigator::instance().depth(), 2);
}

// A join by pairing code from the start options, completed at the stand-in while the pairing
// screen's exit dialog is open over it: the tabs end up alone with the joined message, so Escape
// leads back to neither the start options nor the pairing screen.
TEST_F(StartCheckTest, AJoinByPairingCodeEndsOnTheTabsAloneWithTheJoinedMessage)
{
    QPointer<OnboardingScreen> screen = runCheck();
    ASSERT_TRUE(screen && screen->isDoneLoading());
    screen->showQrCodeScreen();
    QPointer<AddNetworkQrCodeScreen> pairing = topScreen<AddNetworkQrCodeScreen>();
    ASSERT_TRUE(pairing);
    // The backend is asked to complete pairing only after the pairing screen has finished
    // validating and shows its code.
    ASSERT_TRUE(waitUntil([&] { return !pairing->validating(); }));
    // This placeholder stands over the pairing screen as its open exit dialog.
    Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("exit"), QStringLiteral("Dialog"), true));
    const Json completed = backend.control(Json{{"op", "completePairing"}, {"code", pairing->shownCode().toStdString()}});
    // On failure, the whole reply is printed.
    ASSERT_TRUE(completed.value("ok", false)) << completed.dump();

    ASSERT_TRUE(waitUntil([] { return topScreen<NetworkContainerScreen>() != nullptr; }));
    EXPECT_EQ(AppState::currentNetworkID(), QString::fromStdString(completed["networkID"].get<std::string>()));
    // Depth 1 and a refused maybePop show that the start options, the pairing screen and the
    // dialog are all gone.
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_FALSE(Navigator::instance().maybePop());
    EXPECT_EQ(SnackBarMessenger::instance().text(), Utils::getString(QStringLiteral("zelvo_network_joined_successfully")));
}

TEST_F(StartCheckTest, RemovalNoticeShowsOnceAfterASecondWhileTheScreenStays)
{
    makeAccount();
    AppState::resetAllFields();
    Navigator::instance().push(OnboardingScreen::makeRoute(true));
    QPointer<OnboardingScreen> screen = topScreen<OnboardingScreen>();
    ASSERT_TRUE(waitUntil([&] { return screen->checkEnded(); }));
    // The removal flag must still be set when the check ends. It clears when the notice shows
    // after removalNoticeDelayMs.
    EXPECT_TRUE(screen->wasRemovedFromNetwork());
    clock.advanceBy(OnboardingScreen::removalNoticeDelayMs);
    EXPECT_FALSE(screen->wasRemovedFromNetwork());
    EXPECT_EQ(SnackBarMessenger::instance().text(), Utils::getString(QStringLiteral("removed_from_zelvo_network")));

    // Gone before the second has passed: no notice.
    Navigator::instance().clear();
    SnackBarMessenger::instance().clear();
    Navigator::instance().push(OnboardingScreen::makeRoute(true));
    clock.runDue();
    // The screen is removed before its delay has passed, so 2000 ms later no notice may be
    // visible.
    Navigator::instance().clear();
    clock.advanceBy(2000);
    EXPECT_FALSE(SnackBarMessenger::instance().visible());
}

} // namespace
