// The profile transfer screen: an export saved through the save dialog and imported on a fresh
// state directory (a second installation of the same user), every message of the screen, and a
// failed import that changes nothing.
#include "keys_fixture.h"
#include "screens/main_page/placeholder_page.h"

#include "core/security/crypto_device.h"
#include "core/security/identity.h"
#include "screens/keys/zelvo_profile_transfer_screen.h"
#include "screens/onboarding/onboarding_screen.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

using zelvo::test::runTask;

namespace {

// Shared by export and import. It is 9 characters long, so it passes the six-character minimum
// that the message tests check.
const QString kPassword = QStringLiteral("turtle-42");

// Everything that makes an installation this user. The defaulted == compares every field, so a
// single EXPECT_EQ checks the whole identity at once.
struct Identity {
    QString userID, deviceID, privateKey, aesPassword, current;
    QStringList networks;
    bool operator==(const Identity &) const = default;
};

// A missing user, key or current network becomes an empty string, so an absent value compares
// equal only to another absent one. The networks are listed in userNetworkMap's key order, so the
// order counts in comparisons.
Identity identity()
{
    Identity id;
    id.userID = AppState::userID.value_or(QString());
    id.deviceID = Utils::getDeviceID();
    const auto keys = Utils::getUserCurveKeys();
    id.privateKey = keys ? keys->privateKey : QString();
    id.aesPassword = Utils::getDeviceAESPassword();
    id.current = AppState::currentNetworkID().value_or(QString());
    id.networks = AppState::userNetworkMap->keys();
    return id;
}

class ProfileTransferScreenTest : public KeysTest {
protected:
    // qobject_cast gives null if the route's screen is of another class. The QPointer lets tests
    // later see whether the screen was destroyed.
    QPointer<ZelvoProfileTransferScreen> open(bool importOnly)
    {
        Route *route = Navigator::instance().push(ZelvoProfileTransferScreen::makeRoute(importOnly));
        return qobject_cast<ZelvoProfileTransferScreen *>(route->screen());
    }

    // A second installation: the whole application-data folder goes, then a new account, keys
    // and handshake, as a first start makes them.
    void freshStateDirectory()
    {
        // The screens are cleared, and pending events flushed, before the state they show is reset
        // and its folder is deleted.
        Navigator::instance().clear();
        flush();
        AppState::resetAllFields();
        ASSERT_TRUE(QDir(Utils::appDataFolder()).removeRecursively());
        Utils::saveToUserDefaults(QStringLiteral("isEncryptedApp3"), true);
        Utils::generateAndSaveUserKeys();
        AuthService::checkAuthentication();
        // The handshake runs to completion, and a failed handshake ends the test here, before any
        // import is tried.
        ASSERT_TRUE(runTask(ApiCaller::shared().processHandShake()));
    }

    // Exports through the sheet into `target`.
    void exportTo(ZelvoProfileTransferScreen &screen, const QString &target)
    {
        screen.showExportDialog();
        // Held as a QPointer so the check after the export still works if the sheet has been
        // destroyed.
        QPointer<ProfileTransferSheet> sheet = top<ProfileTransferSheet>();
        ASSERT_TRUE(sheet);
        screen.setExportPassword(kPassword);
        screen.setExportPasswordConfirm(kPassword);
        // The save dialog's answer must be set before exportFromSheet, which asks for it during
        // the export.
        desktop.saveAnswer = target;
        // runTask waits for the export task, and flush then lets the sheet's closing take effect
        // before it is checked.
        runTask(screen.exportFromSheet(sheet));
        flush();
        EXPECT_FALSE(shown(sheet)) << "the sheet closed";
    }

    // Confirms the import's dialog and waits for the import's end.
    void confirmImport(ZelvoProfileTransferScreen &screen)
    {
        screen.showImportDialog();
        ProfileTransferSheet *sheet = top<ProfileTransferSheet>();
        ASSERT_TRUE(sheet);
        // Pressing Import on the sheet does not import at once; it raises the ConfirmDialog
        // checked next.
        screen.pressImport(sheet);
        ConfirmDialog *confirm = top<ConfirmDialog>();
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->title(), QStringLiteral("Confirmation required"));
        EXPECT_EQ(confirm->confirmLabel(), QStringLiteral("Confirm"));
        // The dialog's confirm is called through the meta-object by name, as the UI would call it.
        QMetaObject::invokeMethod(confirm, "confirm");
        // The wait ends either when the screen is gone (a successful import replaces it) or when
        // it stops importing (a failure keeps it). The QPointer, tested first, keeps the lambda
        // from touching a deleted screen.
        QPointer<ZelvoProfileTransferScreen> watched(&screen);
        EXPECT_TRUE(waitUntil([watched] { return !shown(watched) || !watched->importing(); }));
        flush();
    }
};

TEST_F(ProfileTransferScreenTest, AnExportedProfileImportedOnAFreshStateDirectoryIsTheSameUser)
{
    makeNetwork(QStringLiteral("Home"));
    makeNetwork(QStringLiteral("Office"));
    const Identity before = identity();
    // Two networks before the export, so a restore that brings back only one would fail the final
    // comparison.
    ASSERT_EQ(before.networks.size(), 2);

    QTemporaryDir saved;
    const QString target = saved.filePath(QStringLiteral("my profile.json"));
    QPointer<ZelvoProfileTransferScreen> screen = open(false);
    exportTo(*screen, target);
    ASSERT_EQ(desktop.saveRequests.size(), 1u);
    EXPECT_EQ(desktop.saveRequests[0].title, QStringLiteral("Save Zelvo profile"));
    EXPECT_EQ(desktop.saveRequests[0].proposedName, QStringLiteral("zelvo_profile.json"));
    EXPECT_EQ(desktop.saveRequests[0].fileType, QStringLiteral("json"));
    EXPECT_TRUE(waitUntil([&] { return snackBars.contains(QStringLiteral("Profile exported successfully")); }));
    EXPECT_TRUE(privateTemporaries().isEmpty()) << "the hand-off copy is gone";
    // Every permission bit other than read and write for the owner must be clear: a file saved as
    // 0644, for example, keeps ReadGroup and ReadOther and fails here.
    EXPECT_EQ(QFile::permissions(target) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                             | QFileDevice::WriteUser),
              QFileDevice::Permissions()) << "the saved profile is the user's alone";

    // The second installation has an account and a network of its own, with its tunnel.
    freshStateDirectory();
    const QString ownNetwork = makeNetwork(QStringLiteral("Other"));
    // Both IDs must really differ after the reset; otherwise the final EXPECT_EQ(identity(),
    // before) would prove nothing about the import.
    ASSERT_NE(identity().deviceID, before.deviceID);
    ASSERT_NE(identity().userID, before.userID);
    // Cleared so that a stopTunnel found at the end comes from the import, not from setting up
    // "Other".
    channel->calls.clear();

    // The tab container of the replaced profile stays below the transfer screen.
    Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("home"), QStringLiteral("NetworkContainerScreen")));
    screen = open(true);
    // The open dialog's answer is read inside chooseFile, so it is set first.
    desktop.openAnswer = target;
    runTask(screen->chooseFile());
    EXPECT_TRUE(screen->fileChosen());
    // The row shows only the file name, not the temporary folder's path.
    EXPECT_EQ(screen->fileRowText(), QStringLiteral("my profile.json"));
    EXPECT_TRUE(screen->showsImportPassword());
    screen->setImportPassword(kPassword);
    QStringList pushed;
    // Records the class name of every screen pushed from here on. recorder is the connection's
    // context, so the connection ends with it; pushed outlives the waits that read it.
    QObject::connect(&Navigator::instance(), &Navigator::rowsInserted, &recorder, [&](const QModelIndex &, int first, int) {
        Route *route = Navigator::instance().data(Navigator::instance().index(first), Navigator::RouteRole).value<Route *>();
        if (route && route->screen())
            pushed << QString::fromLatin1(route->screen()->metaObject()->className());
    });
    confirmImport(*screen);

    EXPECT_TRUE(waitUntil([&] { return snackBars.contains(QStringLiteral("Profile imported successfully")); }));
    // The start screen takes the transfer screen's place; its start-up check finds the imported
    // network and goes on to the tabs.
    EXPECT_TRUE(waitUntil([&] { return top<ScreenState>() && pushed.contains(QStringLiteral("NetworkContainerScreen")); }))
        << pushed.join(QLatin1Char(' ')).toStdString();
    // The onboarding screen was pushed on the way to the tabs, even though it no longer shows.
    EXPECT_TRUE(pushed.contains(QStringLiteral("OnboardingScreen")));
    // The new tabs are all there is: Escape reaches neither the start screen nor the old tabs.
    EXPECT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 1; })) << Navigator::instance().depth();
    // At depth 1 there is nothing left below, so maybePop refuses.
    EXPECT_FALSE(Navigator::instance().maybePop());
    EXPECT_FALSE(shown(screen));
    // User, device, private key, AES password, current network and network list are all back as
    // before the export.
    EXPECT_EQ(identity(), before);
    // The tunnel of the replaced profile's network was stopped.
    const auto stopped = channel->networkIds(QStringLiteral("stopTunnel"));
    // networkIds gives std::string values, so the network being searched for is converted to
    // match.
    EXPECT_NE(std::find(stopped.begin(), stopped.end(), ownNetwork.toStdString()), stopped.end());
}

TEST_F(ProfileTransferScreenTest, ExportMessages)
{
    makeNetwork();
    QPointer<ZelvoProfileTransferScreen> screen = open(false);
    screen->showExportDialog();
    QPointer<ProfileTransferSheet> sheet = top<ProfileTransferSheet>();
    ASSERT_TRUE(sheet);
    QTemporaryDir saved;

    // Each press fills both fields, runs the export to its end, and returns the dialog it raised,
    // as the title and text joined by " / ".
    const auto press = [&](const QString &password, const QString &confirmation) {
        screen->setExportPassword(password);
        screen->setExportPasswordConfirm(confirmation);
        runTask(screen->exportFromSheet(sheet));
        return takeDialog();
    };
    // Both fields are still empty here.
    EXPECT_FALSE(screen->canExport());
    screen->setExportPassword(kPassword);
    EXPECT_FALSE(screen->canExport()) << "both fields must hold text";
    // The passwords differ in their last letter only; the mismatch is reported before their length
    // is checked.
    EXPECT_EQ(press(QStringLiteral("abcdef"), QStringLiteral("abcdeg")), QStringLiteral("Error / The passwords do not match."));
    // "abcde" is 5 characters, one short of the minimum.
    EXPECT_EQ(press(QStringLiteral("abcde"), QStringLiteral("abcde")),
              QStringLiteral("Error / The password must be at least 6 characters long."));
    // Neither rejected password got as far as the save dialog.
    EXPECT_TRUE(desktop.saveRequests.empty());

    // With no answer the save dialog behaves as if cancelled, and the hand-off copy must still be
    // removed.
    desktop.saveAnswer.reset();
    EXPECT_EQ(press(kPassword, kPassword), QStringLiteral("Whoops / The profile was not saved: the export was cancelled."));
    EXPECT_TRUE(privateTemporaries().isEmpty());

    // The folder does not exist, so writing there fails; only the fixed start and end of the
    // message are checked, because the error text in between can vary.
    desktop.saveAnswer = saved.filePath(QStringLiteral("no-such-folder/p.json"));
    const QString failed = press(kPassword, kPassword);
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Whoops / The profile could not be exported: "))) << failed.toStdString();
    EXPECT_TRUE(failed.endsWith(QStringLiteral(" Please try again."))) << failed.toStdString();
    EXPECT_TRUE(privateTemporaries().isEmpty());
    EXPECT_TRUE(shown(sheet)) << "the sheet stays after a failure";

    // Without the stored network data the encrypted profile cannot be built, and exporting() must
    // be false again after this failure.
    ASSERT_TRUE(Utils::deleteFromSecureStore(QStringLiteral("networkData")));
    EXPECT_EQ(press(kPassword, kPassword),
              QStringLiteral("Whoops / The encrypted profile could not be created. Please try again."));
    EXPECT_FALSE(screen->exporting());
}

TEST_F(ProfileTransferScreenTest, ImportMessagesAndAFailedImportChangesNothing)
{
    makeNetwork();
    QTemporaryDir files;
    const QString profileFile = files.filePath(QStringLiteral("zelvo_profile.json"));
    {
        QPointer<ZelvoProfileTransferScreen> exporter = open(false);
        exportTo(*exporter, profileFile);
        Navigator::instance().clear();
        flush();
    }
    QFile profile(profileFile);
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    // The same profile as text, used below as pasted input.
    const QString profileText = QString::fromUtf8(profile.readAll());
    const Identity before = identity();
    QFile store(zelvo::SecureStore::shared().filePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    // The store's raw bytes, compared byte for byte after the failed imports.
    const QByteArray storeBefore = store.readAll();
    store.close();

    QPointer<ZelvoProfileTransferScreen> screen = open(true);
    // On an import-only screen this pushes nothing, so the transfer screen stays on top.
    screen->showExportDialog();
    EXPECT_EQ(top<ZelvoProfileTransferScreen>(), screen.data()) << "only the import is offered";

    // Only a ".json" file is taken, the extension compared as written.
    desktop.openAnswer = files.filePath(QStringLiteral("PROFILE.JSON"));
    runTask(screen->chooseFile());
    EXPECT_EQ(takeDialog(), QStringLiteral("Error / Please select a valid Zelvo profile file with the .json extension."));
    EXPECT_FALSE(screen->fileChosen());
    EXPECT_EQ(screen->fileRowText(), QStringLiteral("Select file"));
    // With no answer the open dialog counts as cancelled: no error dialog, and no file chosen.
    desktop.openAnswer.reset();
    runTask(screen->chooseFile());
    EXPECT_EQ(top<ZelvoProfileTransferScreen>(), screen.data()) << "a cancel changes nothing";

    // The password and the button come with pasted text, and go with it.
    EXPECT_FALSE(screen->showsImportPassword());
    screen->setPastedProfile(profileText);
    EXPECT_TRUE(screen->showsImportPassword());
    EXPECT_FALSE(screen->canImport());
    // "short" has 5 characters, yet the button is enabled: the length is checked only after
    // confirmation, which raises the error below.
    screen->setImportPassword(QStringLiteral("short"));
    EXPECT_TRUE(screen->canImport());
    confirmImport(*screen);
    EXPECT_EQ(takeDialog(), QStringLiteral("Error / Please enter a password of at least 6 characters."));

    // Cancelling the confirmation does nothing.
    screen->setImportPassword(kPassword);
    // The sheet is still open from the failed attempt, so Import is pressed on it directly.
    screen->pressImport(top<ProfileTransferSheet>());
    top<ConfirmDialog>()->cancel();
    flush();
    EXPECT_TRUE(top<ProfileTransferSheet>());
    // The sheet stays after a cancel and is closed here, so the next confirmImport opens a fresh
    // one.
    top<ProfileTransferSheet>()->closeRoute();
    flush();

    // Wrong password, text that is no profile, an unreadable file: one message each, and the
    // stores and the identity as they were.
    const QString failure = QStringLiteral("Whoops / The profile could not be imported. Please try again and check the password.");
    screen->setImportPassword(QStringLiteral("wrong-password"));
    confirmImport(*screen);
    EXPECT_EQ(takeDialog(), failure);
    screen->setImportPassword(kPassword);
    // Text with keys shaped like a profile's, but with no real profile inside.
    screen->setPastedProfile(QStringLiteral("{\"password\": \"x\", \"payload\": \"y\"}"));
    confirmImport(*screen);
    EXPECT_EQ(takeDialog(), failure);
    // A real profile is copied, chosen, then deleted before the confirmation, so the import fails
    // only when it reads the file.
    QFile::copy(profileFile, files.filePath(QStringLiteral("gone.json")));
    desktop.openAnswer = files.filePath(QStringLiteral("gone.json"));
    runTask(screen->chooseFile());
    ASSERT_TRUE(screen->fileChosen());
    QFile::remove(files.filePath(QStringLiteral("gone.json")));
    confirmImport(*screen);
    EXPECT_EQ(takeDialog(), failure);
    // After each failure the transfer screen stays on top.
    EXPECT_EQ(top<ZelvoProfileTransferScreen>(), screen.data());

    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), storeBefore);
    EXPECT_EQ(identity(), before);

    // Forgetting the file brings back the pasted text's import.
    screen->forgetFile();
    EXPECT_FALSE(screen->fileChosen());
    EXPECT_EQ(screen->fileRowText(), QStringLiteral("Select file"));
    screen->setPastedProfile(QString());
    EXPECT_FALSE(screen->showsImportPassword());
}

} // namespace
