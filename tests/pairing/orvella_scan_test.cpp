// The join-pass screen against the stand-in backend: each state and error row, the devices
// offered by role, the selection limit, the manual code and the code extraction.
#include "pairing_fixture.h"

#include "core/base/settings.h"
#include "core/crypto/crypto_utils.h"
#include "core/state/user_role.h"
#include "core/utils/translations.h"
#include "screens/pairing/orvella_scan_screen.h"

#include <QPointer>

namespace {

using State = OrvellaScanScreen::OrvellaState;

// The helpers drive the backend through control commands (issuing passes, overriding replies,
// creating networks and devices) and open the join-pass screen through the Navigator.
class OrvellaScanTest : public PairingFixture {
protected:
    // The QPointer becomes null once the screen object is deleted, which lets later checks see
    // that closeRoute or the success timer removed it.
    QPointer<OrvellaScanScreen> open(const std::optional<QString> &code)
    {
        Navigator::instance().push(OrvellaScanScreen::makeRoute(code));
        return topScreen<OrvellaScanScreen>();
    }
    bool settled(const QPointer<OrvellaScanScreen> &screen)
    {
        // Settled means the screen is gone or is in neither in-flight state (validating, joining);
        // the helper returns waitUntil's result.
        return waitUntil([&] { return !screen || (screen->state() != State::validating && screen->state() != State::joining); });
    }
    void issuePass(Json pass)
    {
        // The pass fields reach the backend as given, with "op" added; ASSERT in a void helper
        // returns only from this helper.
        pass["op"] = "issuePass";
        ASSERT_TRUE(backend.control(pass).value("ok", false));
    }
    void override(const std::string &function, const Json &data)
    {
        // Unlike model() in the operations fixture, this does not check whether the reply is ok.
        backend.control(Json{{"op", "override"}, {"function", function}, {"data", data}});
    }
    Json pass(const std::string &code)
    {
        // Reads the model's whole state and returns the first pass with the given code, or null
        // JSON when none matches.
        const Json state = backend.control(Json{{"op", "state"}});
        for (const Json &p : state["passes"])
            if (p.value("code", std::string()) == code)
                return p;
        return {};
    }
    // A valid pass, validated and at the device selection.
    QPointer<OrvellaScanScreen> atSelection(const std::string &code, int remaining)
    {
        // maxDevices is fixed, so only remaining varies between tests; for example, remaining 2
        // gives a selection limit of 2.
        issuePass(Json{{"code", code}, {"maxDevices", 5}, {"remaining", remaining}});
        QPointer<OrvellaScanScreen> screen = open(QString::fromStdString(code));
        EXPECT_TRUE(settled(screen));
        EXPECT_EQ(screen->state(), State::valid);
        // goToDeviceSelection is a coroutine, so it is run to completion before the state is read.
        zelvo::test::runTask(screen->goToDeviceSelection());
        EXPECT_EQ(screen->state(), State::selectDevices);
        return screen;
    }

    // This device in an administrator's network as a plain device, made current as the
    // pairing screen leaves it; returns the network's id.
    QString joinAdministratorsNetwork()
    {
        // The backend creates the administrator's network; this device registers a code, and the
        // backend completes the pairing into that network before the check picks up the result.
        const Json made = backend.control(Json{{"op", "createNetwork"}, {"name", "Acme"}});
        const std::string networkID = made["networkID"];
        const QString code = Utils::generateSecureRandomString();
        PendingResponsePtr pending = zelvo::test::runTask(ApiCaller::shared().sendPendingRequest(Utils::hashText(code)));
        EXPECT_TRUE(pending);
        EXPECT_TRUE(backend.control(Json{{"op", "completePairing"}, {"code", code.toStdString()}, {"networkID", networkID}}).value("ok", false));
        PendingResponsePtr answer = zelvo::test::runTask(ApiCaller::shared().callCheckPending(pending));
        EXPECT_TRUE(answer && answer->wgConfig);
        // The pending answer is copied into a NetworkSetupResponse field by field; a missing
        // deviceID becomes an empty string.
        auto setup = std::make_shared<NetworkSetupResponse>();
        setup->deviceID = answer->deviceID.value_or(QString());
        setup->networkID = answer->networkID;
        setup->networkMask = answer->networkMask;
        setup->wgConfig = answer->wgConfig;
        setup->cert = answer->cert;
        auto network = std::make_shared<ZelvoNetworkModel>();
        network->networkID = setup->networkID;
        network->deviceID = setup->deviceID;
        network->networkSetupResponse = setup;
        // networkID is dereferenced, so this relies on the pending answer carrying one.
        EXPECT_TRUE(Utils::saveNetworkForNetworkID(*setup->networkID, network));
        Utils::saveCurrentNetworkWithNetworkSetupResponse(setup);
        return QString::fromStdString(networkID);
    }
    std::string addDevice(const QString &networkID, const char *nickname, const Json &hubs = Json::array())
    {
        // hubs lists the hub IDs the new device is placed in; the ID of the device the backend
        // created is returned as a std::string.
        const Json added = backend.control(Json{{"op", "addDevice"}, {"networkID", networkID.toStdString()},
                                                {"nickname", nickname}, {"hubs", hubs}});
        return added["device"]["deviceID"];
    }
    void listGroups() { EXPECT_TRUE(zelvo::test::runTask(ApiCaller::shared().listGroups())); }

    // Flattens devices to their IDs, in order, so two lists compare with one EXPECT_EQ.
    static QStringList ids(const QList<DevicePtr> &devices)
    {
        QStringList out;
        for (const DevicePtr &d : devices)
            out << d->deviceID;
        return out;
    }
};

TEST_F(OrvellaScanTest, ValidationGivesTheValidViewOrTheErrorOfItsRow)
{
    makeNetwork();
    // One hub has a deviceName and the other an empty object, which shows the fallback to the
    // hub's key.
    issuePass(Json{{"code", "bp_valid"}, {"maxDevices", 3}, {"remaining", 2}, {"adminNetworkName", "Acme servers"},
                   {"hubDevices", {{"srv1", {{"deviceName", "Frankfurt"}}}, {"srv2", Json::object()}}}});
    issuePass(Json{{"code", "bp_expired"}, {"maxDevices", 3}, {"expiresAt", 1}});
    issuePass(Json{{"code", "bp_used"}, {"maxDevices", 3}, {"remaining", 0}});
    struct Case {
        const char *name;
        const char *code;
        std::function<void()> arrange;
        State state;
        const char *errorKey;
    };
    // An expired pass and a fully used pass both show orvella_expired; an unknown code, any other
    // error code and no reply all show orvella_invalid_qr.
    const std::vector<Case> cases = {
        {"valid", "bp_valid", [] {}, State::valid, nullptr},
        {"expired", "bp_expired", [] {}, State::error, "orvella_expired"},
        {"fully redeemed", "bp_used", [] {}, State::error, "orvella_expired"},
        {"unknown code", "bp_nothing", [] {}, State::error, "orvella_invalid_qr"},
        {"another failure code", "bp_valid", [this] { override("v1/orvella/validate", Json{{"error", "rate_limited"}}); },
         State::error, "orvella_invalid_qr"},
        {"no reply", "bp_valid",
         [this] { backend.fault(Json{{"kind", "nullData"}, {"function", "v1/orvella/validate"}}); }, State::error,
         "orvella_invalid_qr"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the last two rows arrange anything, and the fault row comes last, so no arrangement
        // carries into a later row.
        c.arrange();
        const QPointer<OrvellaScanScreen> screen = open(QString::fromLatin1(c.code));
        // Opened with a code, it never shows the scanning view.
        EXPECT_EQ(screen->state(), State::validating);
        ASSERT_TRUE(settled(screen));
        EXPECT_EQ(screen->state(), c.state);
        // Rows without a key expect empty text; the others compare against the translated string,
        // not the key.
        EXPECT_EQ(screen->errorText(), c.errorKey ? Utils::getString(QString::fromLatin1(c.errorKey)) : QString());
        EXPECT_EQ(lastRequest("v1/orvella/validate").value("code", std::string()), c.code);
        if (c.state == State::valid) {
            EXPECT_EQ(screen->remaining(), 2);
            EXPECT_EQ(screen->maxDevices(), 3);
            // The selection limit follows remaining (2), not maxDevices (3).
            EXPECT_EQ(screen->selectionLimit(), 2);
            EXPECT_EQ(screen->adminNetworkName(), QStringLiteral("Acme servers"));
            const QVariantList hubs = screen->hubDevices();
            ASSERT_EQ(hubs.size(), 2);
            EXPECT_EQ(hubs[0].toMap().value(QStringLiteral("name")), QStringLiteral("Frankfurt"));
            EXPECT_EQ(hubs[1].toMap().value(QStringLiteral("name")), QStringLiteral("srv2")); // its key without a name
        }
        // Each round closes its screen before the next one is pushed.
        screen->closeRoute();
    }

    // Without a code: the scanning view; "try again" from an error goes back to it, clearing the pass.
    const QPointer<OrvellaScanScreen> screen = open(std::nullopt);
    EXPECT_EQ(screen->state(), State::scanning);
    screen->setManualCode(QStringLiteral("bp_nothing"));
    screen->submitManualCode();
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(screen->state(), State::error);
    screen->resetToScan();
    EXPECT_EQ(screen->state(), State::scanning);
    EXPECT_EQ(screen->manualCode(), QString());
    EXPECT_FALSE(screen->currentCode().has_value());
    EXPECT_FALSE(screen->passInformation().has_value());
}

TEST_F(OrvellaScanTest, APassWithNothingLeftCannotBeJoined)
{
    makeNetwork();
    // The override answers with a valid pass that has zero remaining: the valid view shows, but
    // going on to device selection leaves the state at valid.
    override("v1/orvella/validate", Json{{"remaining", 0}, {"maxDevices", 3}});
    const QPointer<OrvellaScanScreen> screen = open(QStringLiteral("bp_empty"));
    ASSERT_TRUE(settled(screen));
    ASSERT_EQ(screen->state(), State::valid);
    zelvo::test::runTask(screen->goToDeviceSelection());
    EXPECT_EQ(screen->state(), State::valid);
}

TEST_F(OrvellaScanTest, ASuccessfulRedeemSendsTheSelectedDevicesAndClosesTheScreenTwoSecondsLater)
{
    const NetworkSetupResponsePtr mine = makeNetwork();
    const QString networkID = *mine->networkID;
    const std::string other = addDevice(networkID, "Kitchen laptop");
    addDevice(networkID, "Living room");
    // The name map may be null after the reset; a local name is set for one device so that its row
    // shows it.
    if (!AppState::userSavedDeviceNamesMap)
        AppState::userSavedDeviceNamesMap = std::make_shared<DeviceNamesMap>();
    AppState::userSavedDeviceNamesMap->insert(QString::fromStdString(other), QStringLiteral("Ana's laptop"));
    // With 3 remaining, the screen reaches the selection with this device already chosen.
    const QPointer<OrvellaScanScreen> screen = atSelection("bp_ok", 3);
    // This device is chosen first; the one picked next follows it.
    EXPECT_EQ(screen->selectedDeviceIDs(), QStringList{mine->deviceID});
    // Its row names a device as the other screens do: by the name given on this machine.
    OrvellaDeviceListModel *rows = screen->devices();
    QStringList names;
    for (int row = 0; row < rows->rowCount(); ++row)
        names << rows->data(rows->index(row), OrvellaDeviceListModel::NameRole).toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Ana's laptop"))) << names.join(QLatin1Char(',')).toStdString();
    // Toggling the other device adds it, so two of the three slots are used.
    screen->toggleDevice(QString::fromStdString(other));
    screen->confirmJoin();
    ASSERT_TRUE(settled(screen));
    ASSERT_EQ(screen->state(), State::success);

    const Json redeem = lastRequest("v1/orvella/redeem");
    EXPECT_EQ(redeem["code"], "bp_ok");
    EXPECT_EQ(redeem["networkID"], networkID.toStdString());
    // In the order of the device list, named by device-info name, else nickname (a local name
    // stays on this machine).
    const Json expected = Json::array({Json{{"deviceID", mine->deviceID.toStdString()}, {"deviceName", "Windows"}},
                                        Json{{"deviceID", other}, {"deviceName", "Linux"}}});
    EXPECT_EQ(redeem["devices"], expected);
    // Redeeming two devices from 3 remaining leaves 1 on the backend.
    EXPECT_EQ(pass("bp_ok")["remaining"], 1);

    // The screen closes at exactly successCloseMs: it is still mounted one millisecond before, and
    // afterwards the QPointer is null or the screen is unmounted.
    clock.advanceBy(OrvellaScanScreen::successCloseMs - 1);
    EXPECT_TRUE(screen && screen->mounted());
    clock.advanceBy(1);
    EXPECT_FALSE(screen && screen->mounted());
}

TEST_F(OrvellaScanTest, AFailedRedeemShowsTheTextOfItsRow)
{
    makeNetwork();
    struct Case {
        const char *name;
        Json reply; // null: no reply at all
        const char *errorKey;
    };
    // expired and invalid_code share orvella_expired; the server, device and redeem failures share
    // orvella_setup_failed; any other code or no reply falls to orvella_join_failed.
    const std::vector<Case> cases = {
        {"expired", Json{{"error", "expired"}}, "orvella_expired"},
        {"invalid code", Json{{"error", "invalid_code"}}, "orvella_expired"},
        {"server setup", Json{{"error", "server_setup_failed"}}, "orvella_setup_failed"},
        {"device setup", Json{{"error", "device_setup_failed"}}, "orvella_setup_failed"},
        {"redeem", Json{{"error", "redeem_failed"}}, "orvella_setup_failed"},
        {"another code", Json{{"error", "fully_redeemed"}}, "orvella_join_failed"},
        {"no reply", Json(), "orvella_join_failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row calls atSelection again, which issues bp_rows afresh and validates it on a new
        // screen.
        const QPointer<OrvellaScanScreen> screen = atSelection("bp_rows", 2);
        if (c.reply.is_null())
            backend.fault(Json{{"kind", "nullData"}, {"function", "v1/orvella/redeem"}});
        else
            override("v1/orvella/redeem", c.reply);
        screen->confirmJoin();
        ASSERT_TRUE(settled(screen));
        EXPECT_EQ(screen->state(), State::error);
        EXPECT_EQ(screen->errorText(), Utils::getString(QString::fromLatin1(c.errorKey)));
        screen->closeRoute();
    }

    // Without a current network nothing is sent.
    const QPointer<OrvellaScanScreen> screen = atSelection("bp_rows", 2);
    // With no current network the join fails at once, without settling, and shows untranslated
    // text; the log is cleared so a null lastRequest proves nothing was sent.
    AppState::userCurrentNetwork.reset();
    backend.clearLog();
    screen->confirmJoin();
    EXPECT_EQ(screen->state(), State::error);
    EXPECT_EQ(screen->errorText(), QStringLiteral("No active network"));
    EXPECT_TRUE(lastRequest("v1/orvella/redeem").is_null());
}

TEST_F(OrvellaScanTest, TheDevicesOfferedFollowTheUsersRole)
{
    // An administrator's network with two hubs: this device is a plain member of the first.
    const QString networkID = joinAdministratorsNetwork();
    // populate with no devices and one hub returns that hub's ID as the only entry of "hubs".
    const Json hubs = backend.control(Json{{"op", "populate"}, {"networkID", networkID.toStdString()}, {"devices", 0}, {"hubs", 1}})["hubs"];
    const std::string second = hubs[0];
    const std::string inSecond = addDevice(networkID, "Server room", Json::array({second}));
    const std::string inFirst = addDevice(networkID, "Front desk");
    const QString me = *AppState::currentDeviceID();

    listGroups();
    ASSERT_FALSE(Utils::isNetworkAdmin());
    // The screen is built directly instead of through the Navigator, and getSelectableDevices is
    // called on it after each role change and listGroups.
    OrvellaScanScreen screen;
    EXPECT_EQ(ids(screen.getSelectableDevices()), QStringList{me}) << "plain device";

    // This device's record unknown: still only this device (the user is no administrator).
    const DevicePtr self = AppState::thisDevice;
    // The record is restored afterwards so the later roles see this device again.
    AppState::thisDevice.reset();
    EXPECT_EQ(ids(screen.getSelectableDevices()), QStringList{me}) << "unknown record";
    AppState::thisDevice = self;

    // A hub administrator: the devices of the hubs it administers.
    ASSERT_TRUE(backend.control(Json{{"op", "editDevice"}, {"networkID", networkID.toStdString()}, {"deviceID", me.toStdString()},
                                     {"groupAdminIDs", {{second, true}}}}).value("ok", false));
    listGroups();
    ASSERT_FALSE(Utils::isNetworkAdmin());
    // Only the device in the administered hub is offered, not this device itself.
    EXPECT_EQ(ids(screen.getSelectableDevices()), QStringList{QString::fromStdString(inSecond)}) << "hub admin";

    // A network administrator (who administers no hub, else the role is hub admin): every
    // device, in the list's order.
    ASSERT_TRUE(backend.control(Json{{"op", "editDevice"}, {"networkID", networkID.toStdString()}, {"deviceID", me.toStdString()},
                                     {"groupAdminIDs", {{second, false}}}, {"shouldBeAdmin", true}}).value("ok", false));
    // listGroups has to run again before isNetworkAdmin sees the shouldBeAdmin change.
    listGroups();
    ASSERT_TRUE(Utils::isNetworkAdmin());
    QStringList all;
    for (const DevicePtr &d : AppState::userDevices->devices)
        all << d->deviceID;
    // The expected order is taken from AppState::userDevices, which holds four devices, instead of
    // being written out.
    EXPECT_EQ(all.size(), 4);
    EXPECT_TRUE(all.contains(QString::fromStdString(inFirst)));
    EXPECT_EQ(ids(screen.getSelectableDevices()), all) << "network admin";
}

TEST_F(OrvellaScanTest, TheSelectionStopsAtTheLimitAndBackEmptiesIt)
{
    const NetworkSetupResponsePtr mine = makeNetwork();
    const std::string a = addDevice(*mine->networkID, "a");
    const std::string b = addDevice(*mine->networkID, "b");
    const QPointer<OrvellaScanScreen> screen = atSelection("bp_two", 2);
    // remaining 2 gives a limit of 2, and this device already fills one slot.
    EXPECT_EQ(screen->selectionLimit(), 2);
    screen->toggleDevice(QString::fromStdString(a));
    // Selecting a fills the second slot: b can no longer change, while a, being selected, still
    // can.
    EXPECT_EQ(screen->selectedCount(), 2);
    EXPECT_FALSE(screen->canChange(QString::fromStdString(b)));
    EXPECT_TRUE(screen->canChange(QString::fromStdString(a)));
    // Toggling b at the limit is refused and the count stays 2; deselecting a frees a slot for b.
    screen->toggleDevice(QString::fromStdString(b));
    EXPECT_EQ(screen->selectedCount(), 2);
    screen->toggleDevice(QString::fromStdString(a));
    EXPECT_TRUE(screen->canChange(QString::fromStdString(b)));

    // backToPass returns to the valid view and empties the whole selection, this device included
    // (count 0).
    screen->backToPass();
    EXPECT_EQ(screen->state(), State::valid);
    EXPECT_EQ(screen->selectedCount(), 0);
}

TEST_F(OrvellaScanTest, ATypedCodeIsTrimmedAndALinkGivesItsLastSegment)
{
    const QString domain = zelvo::settings().webDomain;
    struct Case {
        QString text;
        std::optional<QString> code;
    };
    // Links to the web domain give their last path segment, with or without a scheme; bare codes
    // pass through unchanged; links to other hosts, plain paths and other schemes give no code.
    const std::vector<Case> table = {
        {QStringLiteral("https://") + domain + QStringLiteral("/bp/bp_abc123"), QStringLiteral("bp_abc123")},
        {QStringLiteral("https://") + domain + QStringLiteral("/bp/x/bp_last"), QStringLiteral("bp_last")},
        {domain + QStringLiteral("/bp/bp_noscheme"), QStringLiteral("bp_noscheme")},
        {QStringLiteral("bp_bare"), QStringLiteral("bp_bare")},
        {QStringLiteral("abcd-efgh-ijkl"), QStringLiteral("abcd-efgh-ijkl")},
        {QStringLiteral("https://elsewhere.example/bp/bp_abc"), std::nullopt},
        {QStringLiteral("some/path"), std::nullopt},
        {QStringLiteral("zelvomesh://add/abcd"), std::nullopt},
    };
    for (const Case &c : table)
        EXPECT_EQ(OrvellaScanScreen::extractCodeFromUrl(c.text), c.code) << c.text.toStdString();

    makeNetwork();
    const QPointer<OrvellaScanScreen> screen = open(std::nullopt);
    // Input is trimmed, and a link to the web domain is reduced to its code; a foreign link yields
    // no extracted code but is still sent whole, as typed.
    for (const auto &[typed, sent] : std::vector<std::pair<QString, std::string>>{
             {QStringLiteral("  https://") + domain + QStringLiteral("/bp/bp_link \n"), "bp_link"},
             {QStringLiteral(" bp_typed "), "bp_typed"},
             {QStringLiteral("https://elsewhere.example/bp/bp_abc"), "https://elsewhere.example/bp/bp_abc"}}) {
        screen->setManualCode(typed);
        screen->submitManualCode();
        ASSERT_TRUE(settled(screen));
        EXPECT_EQ(lastRequest("v1/orvella/validate").value("code", std::string()), sent);
        EXPECT_EQ(screen->currentCode(), QString::fromStdString(sent));
    }
    // An empty or blank field sends nothing.
    backend.clearLog();
    screen->setManualCode(QStringLiteral("   "));
    screen->submitManualCode();
    settle();
    EXPECT_TRUE(lastRequest("v1/orvella/validate").is_null());
}

} // namespace
