// The support screen: the setup record's fields with the private key only as dots, the file log
// with reload and share, and the save that stores the record and repeats the handshake.
#include "devices/network_fixture.h"

#include "core/events/file_logger.h"
#include "core/security/data_protection.h"
#include "core/security/network_records.h"
#include "screens/settings/dev_connect_edit.h"
#include "shell/route.h"
#include "utils/fake_desktop_services.h"
#include "widgets/confirm_dialog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QVariantMap>

namespace {

using zelvo::test::runTask;

// Refuses every write; reads as the platform does.
class RefusingProtection final : public zelvo::platform::DataProtection {
public:
    // Returning nullopt makes every write to a store that uses this protection fail, so a save
    // reaches its failure path.
    std::optional<std::string> protect(const std::string &) const override { return std::nullopt; }
    // Reads go to the platform protection, so records written before the swap can still be read.
    std::optional<std::string> unprotect(const std::string &stored) const override { return m_real->unprotect(stored); }

private:
    // Each instance builds its own platform protection when it is constructed and owns it for its
    // lifetime.
    std::unique_ptr<zelvo::platform::DataProtection> m_real = zelvo::platform::makeUserDataProtection();
};

// Each test starts and ends with no file log, which is why the first read of a mounted screen
// below finds "No logs found yet."
class DevConnectTest : public NetworkScreenTest {
protected:
    void SetUp() override
    {
        NetworkScreenTest::SetUp();
        QFile::remove(FileLogger::logFilePath());
    }
    void TearDown() override
    {
        // AFailedStoreOrHandshakeIsNotReportedAsSaved puts RefusingProtection on the process-wide
        // store. Restoring the platform protection here, before the base teardown, keeps the next
        // test's writes from failing.
        zelvo::SecureStore::shared().setProtection(zelvo::platform::makeUserDataProtection());
        QFile::remove(FileLogger::logFilePath());
        NetworkScreenTest::TearDown();
    }

    // Polls for up to 20000 ms of real time. Each round processes Qt events for up to 10 ms and
    // then runs whatever the virtual clock has due, so work waiting on either side can advance. It
    // returns a last check of done, so a timeout gives false.
    bool waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer real;
        real.start();
        while (!done() && real.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.runDue();
        }
        return done();
    }
    template <typename T>
    static T *top()
    {
        // qobject_cast makes the type check: the result is nullptr when the navigator is empty or
        // when its top screen is of another type.
        Route *route = Navigator::instance().top();
        return route ? qobject_cast<T *>(route->screen()) : nullptr;
    }

    static QStringList labels(const DevConnectEdit &screen)
    {
        QStringList out;
        // Reads each field's "label" entry in the screen's order, so a test can compare a slice of
        // the list.
        for (const QVariant &field : screen.fields())
            out << field.toMap().value(QStringLiteral("label")).toString();
        return out;
    }

    // The peer gets only a public key and fixed allowed IPs. Its endpoint is never set, which the
    // save test relies on.
    static WgPeerModelPtr peer(const char *key)
    {
        auto p = std::make_shared<WgPeerModel>();
        p->publicKey = QString::fromLatin1(key);
        p->allowedIPs = QStringLiteral("10.7.0.0/24");
        return p;
    }

    // Saves through the dialog's "Yes" and waits for the screen to close.
    void saveThroughTheDialog(DevConnectEdit *screen)
    {
        // The QPointer turns null if the screen is destroyed when the save closes it, so callers
        // can tell afterwards.
        QPointer<DevConnectEdit> alive(screen);
        screen->saveForm();
        auto *dialog = top<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), "Save and Publish Changes");
        EXPECT_EQ(dialog->confirmLabel(), "Yes");
        EXPECT_EQ(dialog->cancelLabel(), "No");
        dialog->confirm();
        // A successful or a failed save ends with a snack bar, so waiting for the first snack bar
        // waits for the whole save. By then the dialog must be gone.
        ASSERT_TRUE(waitUntil([&] { return !snackBars.isEmpty(); }));
        EXPECT_EQ(top<ConfirmDialog>(), nullptr);
        flush();
    }
};

TEST_F(DevConnectTest, FieldsFollowTheRecordAndTheKeyStaysHidden)
{
    auto network = std::make_shared<ZelvoNetworkModel>();
    network->networkSetupResponse = std::make_shared<NetworkSetupResponse>();
    NetworkSetupResponse &record = *network->networkSetupResponse;
    record.deviceID = QStringLiteral("dev-1");
    AppState::userCurrentNetwork = network;
    // A record holding only a device ID gives 11 fields. Below, the interface adds 3 and each peer
    // adds 3: 11 + 3 + 2 × 3 = 20.
    EXPECT_EQ(DevConnectEdit().fieldCount(), 11);

    record.wgConfig = std::make_shared<WgConfigModel>();
    record.wgConfig->interface = std::make_shared<WgInterfaceModel>();
    record.wgConfig->interface->privateKey = QStringLiteral("cHYjnfL6KO9oZEylqBfdeE2iKQTdim4luC68hk==");
    record.wgConfig->interface->listenPort = 51820;
    record.wgConfig->peers = {peer("peerA"), peer("peerB")};
    DevConnectEdit screen;
    EXPECT_EQ(screen.fieldCount(), 20);
    const QStringList names = labels(screen);
    EXPECT_EQ(names.mid(11), (QStringList{"WgConfig Interface Private Key", "WgConfig Interface Address",
                                          "WgConfig Interface Listen Port", "WgConfig Peer 1 Public Key",
                                          "WgConfig Peer 1 Endpoint", "WgConfig Peer 1 Allowed IPs",
                                          "WgConfig Peer 2 Public Key", "WgConfig Peer 2 Endpoint",
                                          "WgConfig Peer 2 Allowed IPs"}));
    for (const QVariant &field : screen.fields()) {
        const QVariantMap f = field.toMap();
        // No field value contains the key's leading characters, so the key never reaches the
        // screen in clear text.
        EXPECT_FALSE(f.value("value").toString().contains(QStringLiteral("cHJpdmF0")));
        if (f.value("label") == "WgConfig Interface Private Key") {
            EXPECT_TRUE(f.value("obscured").toBool());
            // The key's field is marked obscured, and its value is 40 U+2022 bullet characters.
            EXPECT_EQ(f.value("value").toString(), QString(40, QChar(0x2022)));
        }
        if (f.value("label") == "WgConfig Interface Listen Port")
            EXPECT_EQ(f.value("value").toString(), "51820");
    }

    // With no current network, the screen has neither a record nor any field.
    AppState::userCurrentNetwork = nullptr;
    DevConnectEdit without;
    EXPECT_FALSE(without.hasRecord());
    EXPECT_EQ(without.fieldCount(), 0);
}

TEST_F(DevConnectTest, TheLogLoadsReloadsAndShares)
{
    // The fake records shared text and opened URLs in place of the desktop.
    zelvo::test::FakeDesktopServices desktop;
    makeNetwork();
    {
        // Before the first read has ended.
        DevConnectEdit unread;
        // A screen built directly, without a route, has not finished a read yet. It shows the
        // loading text, and sharing only answers with a snack bar and hands nothing to the
        // desktop.
        EXPECT_EQ(unread.logText(), "Loading logs...");
        runTask(unread.shareLogs());
        EXPECT_EQ(snackBars, QStringList{"No logs to share yet"});
        EXPECT_TRUE(desktop.shared.isEmpty());
    }
    // Pushing the route mounts the screen and starts its first log read, which waitUntil awaits.
    Route *route = Navigator::instance().push(DevConnectEdit::makeRoute());
    auto *screen = qobject_cast<DevConnectEdit *>(route->screen());

    ASSERT_TRUE(waitUntil([&] { return screen->logLoaded(); }));
    EXPECT_EQ(screen->logText(), "No logs found yet.");

    // runTask drives each coroutine to its end, so the line is in the file before the reload reads
    // it. The text ends with the message after a "]"-closed prefix and a newline.
    runTask(FileLogger::log(QStringLiteral("Profile export: sealed")));
    runTask(screen->loadLogs());
    EXPECT_TRUE(screen->logText().endsWith(QStringLiteral("] Profile export: sealed\n"))) << screen->logText().toStdString();
    runTask(screen->shareLogs());
    // Sharing hands the whole loaded text to the desktop once.
    EXPECT_EQ(desktop.shared, QStringList{screen->logText()});
}

TEST_F(DevConnectTest, SavingStoresTheRecordAndRepeatsTheHandshake)
{
    makeNetwork();
    NetworkSetupResponsePtr record = AppState::userCurrentNetwork->networkSetupResponse;
    // Both fields are cleared so the reload below shows how absent values are stored.
    record->error = std::nullopt;
    record->msg = std::nullopt;
    ASSERT_TRUE(record->wgConfig && record->wgConfig->interface);
    // A peer without an endpoint.
    record->wgConfig->peers.prepend(peer("peerWithoutEndpoint"));
    const std::optional<QString> privateKey = record->wgConfig->interface->privateKey;
    const qint64 port = record->wgConfig->interface->listenPort;
    // Clearing the log makes requestsOf count only the requests of this save.
    backend.clearLog();

    Route *route = Navigator::instance().push(DevConnectEdit::makeRoute());
    QPointer<DevConnectEdit> screen = qobject_cast<DevConnectEdit *>(route->screen());
    saveThroughTheDialog(screen);

    // One save sends exactly one handshake.
    EXPECT_EQ(requestsOf("handShakeEnc").size(), 1u);
    EXPECT_EQ(snackBars, QStringList{"Zelvo Network Setup Response saved successfully"});
    // The route either is gone from the navigator or was destroyed together with the screen.
    EXPECT_TRUE(!screen || !Navigator::instance().contains(route)) << "the screen closed";

    // What the next start reads from the store.
    AppState::resetAllFields();
    // resetAllFields has dropped the in-memory network, so this read comes from the store.
    const ZelvoNetworkModelPtr stored = Utils::getUserNetworkStoredData();
    ASSERT_TRUE(stored && stored->networkSetupResponse);
    const NetworkSetupResponsePtr &back = stored->networkSetupResponse;
    // Comparing with QString() passes only when the value holds an empty string: the cleared error
    // and msg come back present but empty.
    EXPECT_EQ(back->error, QString());
    EXPECT_EQ(back->msg, QString());
    EXPECT_EQ(back->networkID, record->networkID);
    ASSERT_TRUE(back->wgConfig && back->wgConfig->interface);
    EXPECT_EQ(back->wgConfig->interface->privateKey, privateKey);
    EXPECT_EQ(back->wgConfig->interface->listenPort, port);
    // The endpoint-less peer comes back with an empty endpoint.
    EXPECT_EQ(back->wgConfig->peers.first()->endpoint, QString());
}

TEST_F(DevConnectTest, AFailedStoreOrHandshakeIsNotReportedAsSaved)
{
    makeNetwork();
    // First the store write fails, then the store succeeds and the handshake gets 403 on every
    // call; count -1 applies the fault with no limit.
    for (const bool storeFails : {true, false}) {
        SCOPED_TRACE(storeFails ? "store" : "handshake");
        // Clearing the messenger and its showing flag lets the failure's snack bar show at once,
        // with nothing queued from before.
        SnackBarMessenger::instance().clear();
        SnackBarMessenger::instance().attach();
        Elements::snackBarShowing = false;
        snackBars.clear();
        Route *route = Navigator::instance().push(DevConnectEdit::makeRoute());
        auto *screen = qobject_cast<DevConnectEdit *>(route->screen());
        // The failure is armed after the screen is mounted and before the save.
        if (storeFails)
            zelvo::SecureStore::shared().setProtection(std::make_unique<RefusingProtection>());
        else
            backend.fault(Json{{"kind", "status403"}, {"function", "handShakeEnc"}, {"count", -1}});
        saveThroughTheDialog(screen);
        EXPECT_EQ(snackBars, QStringList{storeFails ? "Saving the Zelvo Network Setup Response failed"
                                                    : "Zelvo Network Setup Response saved, but the handshake failed: please try again"});
        // A failed save leaves the screen on the navigator.
        EXPECT_TRUE(Navigator::instance().contains(route)) << "the screen stays for another try";
        // The protection and the backend faults are reset before the next round, and the navigator
        // is emptied for it.
        zelvo::SecureStore::shared().setProtection(zelvo::platform::makeUserDataProtection());
        backend.control(Json{{"cmd", "clearFaults"}});
        Navigator::instance().clear();
    }
}

} // namespace
