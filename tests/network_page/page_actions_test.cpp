// The network page's device and hub actions against the stand-in: each action as the user takes
// it (tile, menu entry, sheet, confirmation), what the stand-in received, the message, the page
// idle again and the refresh after it; the refusals; the add-device links.
#include "network_page_fixture.h"

#include "utils/fake_desktop_services.h"

#include "core/crypto/crypto_utils.h"
#include "core/events/app_notification_center.h"
#include "core/state/display_names.h"
#include "screens/private_server/zelvo_vpn_screen.h"
#include "widgets/alert_dialog.h"

namespace {

// Looks the key up through the translations that SetUp loads for en_US, so expectations compare
// against the same English text the page shows rather than a copy of its wording.
QString en(const char *key) { return Utils::getString(QString::fromLatin1(key)); }

class PageActionsTest : public NetworkPageTest {
protected:
    void SetUp() override
    {
        NetworkPageTest::SetUp();
        // Records each device the exit-node screen is opened for, in order, and pushes a
        // placeholder, so a case can check which device the page asked about without the real
        // screen; fresh() empties the record.
        NetworkPageRoutes::exitNodeScreen = [this](const DevicePtr &device) {
            exitScreenFor << device->deviceID;
            return PlaceholderPage::makeRoute(QStringLiteral("bt_exit_node"), device->deviceID, true);
        };
        // Keeps the whole selection, callback included; cases later call its onSelected themselves
        // to play the user's choice back into the page.
        NetworkPageRoutes::hubSelection = [this](const NetworkPageRoutes::HubSelection &s) {
            selection = s;
            return PlaceholderPage::makeRoute(QStringLiteral("reassign_to_hub"), s.device->deviceID, true);
        };
    }
    void TearDown() override
    {
        backend.control(Json{{"cmd", "clearFaults"}});
        NetworkPageTest::TearDown();
    }

    // The page idle: no action or refresh under way, no loading dialog.
    bool idle() const
    {
        // An action counts as over only when all four hold at once: no action flagged busy, no
        // refresh loading, no backend call in flight and no loading dialog showing; finish waits
        // on this.
        return page && !page->busy() && !page->loading() && page->backendCallsInFlight() == 0
            && !LoadingIndicatorDialog::_singleton().showing();
    }
    // Position of the last request of the function in the log, -1 when none.
    int lastIndexOf(const Json &log, const std::string &function) const
    {
        // Keeps the last match, so when a function is sent twice (the faulted run, then the
        // succeeding one) the later entry is found; an empty log or no match leaves -1.
        int at = -1;
        for (int i = 0; i < int(log.size()); ++i)
            if (log[i].value("function", std::string()) == function)
                at = i;
        return at;
    }
    // A listing came after the function's request.
    bool listedAfter(const std::string &function)
    {
        const Json log = backend.requests();
        // Only listings strictly after the function's last request count, so the page's start
        // refresh or an earlier case's listing cannot pass for this action's refresh.
        const int at = lastIndexOf(log, function);
        // The at >= 0 guard makes a function never sent yield false without scanning; an empty
        // function name therefore never reports a refresh.
        for (int i = at + 1; at >= 0 && i < int(log.size()); ++i)
            if (log[i].value("function", std::string()) == "listNetworkGroups")
                return true;
        return false;
    }
    // Lets the action run to its end: past the confirmation's delay, its request (when one is
    // expected), the refresh after it (when expected), and the page idle.
    void finish(const std::string &function, bool refresh)
    {
        // Virtual time first passes the confirmation delay plus the hard-stop delay, so an action
        // held on those page timers has fired before its request is waited for in real time.
        // Waiting for the request first would wait for something only sent once the timers run.
        advance(ZelvomeshPage::confirmActionDelayMs + ZelvomeshPage::hardStopDelayMs);
        // An empty function means the action sends nothing, so only the page going idle is
        // awaited.
        if (!function.empty())
            EXPECT_TRUE(waitUntil([&] { return lastIndexOf(backend.requests(), function) >= 0; })) << function;
        // A failed request must not refresh, so failure runs pass false and check the absence of a
        // listing themselves afterwards.
        if (refresh)
            EXPECT_TRUE(waitUntil([&] { return listedAfter(function); })) << "no refresh after " << function;
        EXPECT_TRUE(waitUntil([&] { return idle(); }));
    }
    // What the stand-in received besides the listings, which the core also makes by itself.
    Json sentBesidesListings()
    {
        // Listings are dropped because the core sends them by itself; what remains must be empty
        // for an action the page handles locally or refuses.
        Json sent = Json::array();
        for (const Json &entry : backend.requests())
            if (entry.value("function", std::string()) != "listNetworkGroups")
                sent.push_back(entry);
        return sent;
    }
    void fresh()
    {
        // Clears everything a case reads afterwards: the log, the recorded snack-bar texts, the
        // messenger's current message and the exit-screen record. Each case's checks then see only
        // what its own act produced.
        backend.clearLog();
        snackBars.clear();
        SnackBarMessenger::instance().clear();
        SnackBarMessenger::instance().attach();
        Elements::snackBarShowing = false;
        exitScreenFor.clear();
    }
    void chooseInDeviceMenu(const QString &deviceID, const char *key)
    {
        // Asserts the menu offers the key before choosing it, printing the keys offered, so an
        // entry hidden for the role shows up in the failure text.
        page->openDeviceMenu(deviceID);
        ASSERT_TRUE(topScreen<PageMenu>());
        ASSERT_TRUE(topScreen<PageMenu>()->keys().contains(QString::fromLatin1(key)))
            << topScreen<PageMenu>()->keys().join(' ').toStdString();
        topScreen<PageMenu>()->choose(QString::fromLatin1(key));
    }
    void confirm()
    {
        // An ASSERT here returns only from this helper, not from the test; the case loops call
        // HasFatalFailure after each case to stop there.
        ASSERT_TRUE(topScreen<ConfirmDialog>());
        topScreen<ConfirmDialog>()->confirm();
    }
    void typeInSheet(const QString &text)
    {
        // Sets the whole text, then confirms as the user would; an empty text is passed as it is,
        // which the refusal test uses for a nameless hub.
        ASSERT_TRUE(topScreen<PageFormSheet>());
        topScreen<PageFormSheet>()->setText(text);
        topScreen<PageFormSheet>()->confirm();
    }
    // The message the action leaves: the snack bar, else the error dialog's "title: message".
    QString shownMessage()
    {
        // An alert on top wins, read as "title: message", e.g. "Whoops: Device must belong to at
        // least one Quillon Hub". Otherwise every snack bar since fresh() is joined with " | ", so
        // an extra unexpected message fails the comparison instead of being hidden.
        if (auto *alert = topScreen<AlertDialog>())
            return alert->title() + QStringLiteral(": ") + alert->message();
        return snackBars.join(QStringLiteral(" | "));
    }
    Json stateDevice(const QString &id)
    {
        for (const Json &d : stateOfNetwork().value("devices", Json::array()))
            if (d.value("deviceID", std::string()) == id.toStdString())
                return d;
        return {};
    }
    std::string hubNamed(const std::string &name)
    {
        // Returns the hub's groupID, or an empty string when no hub has that name; the delete
        // cases rely on the empty result.
        for (const Json &hub : stateOfNetwork().value("hubs", Json::array()))
            if (hub.value("name", std::string()) == name)
                return hub.value("groupID", std::string());
        return {};
    }
    // A device as the messages name it: as its card does, with its address.
    QString who(const QString &id)
    {
        // Dereferences the page's device, so it must still be listed when called. The loops build
        // expected messages before the action for that reason, e.g. the printer's removal text is
        // made while it exists. The name is the locally saved one, so the printer reads "Office
        // printer (its address)".
        const DevicePtr d = page->deviceByID(id);
        return Utils::getUserSavedDeviceName(*d) + QStringLiteral(" (") + d->ipDevice.value_or(QString()) + QStringLiteral(")");
    }
    // A device waiting with the code, as its pairing screen leaves it.
    void seedPending(const QString &code, const std::string &name = "Scanner box")
    {
        const Json pending = {{"code", code.toStdString()}, {"deviceInfo", {{"name", name}, {"model", "linux"}}}};
        ASSERT_TRUE(backend.control(Json{{"op", "seed"}, {"pendings", Json::array({pending})}}).value("ok", false));
    }
    // The stand-in's device of that description's name, empty when none.
    QString deviceNamed(const std::string &name)
    {
        // Matches deviceInfo's name, not the nickname, so the device added as "Scanner" is found
        // by its description "Scanner box".
        for (const Json &d : stateOfNetwork().value("devices", Json::array()))
            if (d.value("deviceInfo", Json::object()).value("name", std::string()) == name)
                return QString::fromStdString(d["deviceID"].get<std::string>());
        return {};
    }

    // Devices the exit-node route was opened for, in order; selection below holds only the latest
    // hub selection and is overwritten on each opening.
    QStringList exitScreenFor;
    NetworkPageRoutes::HubSelection selection;
};

// none: no listing expected after the request; plain: a listing but page->loading() never seen
// true; withBand: a listing during which loading was seen (bandShown).
enum class Refresh { none, plain, withBand };

TEST_F(PageActionsTest, EachActionSendsItsRequestShowsItsMessageAndRefreshes)
{
    // Catches the clipboard, which the copy-address case reads back.
    zelvo::test::FakeDesktopServices desktop;
    const QString printer = addDevice({{"nickname", "printer"}, {"deviceInfo", {{"name", "Printer"}, {"model", "lp"}}}});
    // gateway is an exit node not yet broadcast; relay below is an exit node already broadcast, so
    // both broadcast directions have a subject.
    const QString gateway = addDevice({{"nickname", "gateway"}, {"exitNode", true}, {"publicIp", "198.51.100.7"}});
    const QString relay = addDevice({{"nickname", "relay"}, {"exitNode", true}, {"publicIp", "198.51.100.8"},
                                     {"broadcastedAsExitNode", true}});
    const QString laptop = addDevice({{"nickname", "laptop"}});
    const QString phone = addDevice({{"nickname", "phone"}});
    // Adds one more hub, found as "Hub 1"; the delete case expects it to be deletable, so nothing
    // is put in it before then.
    ASSERT_TRUE(backend.control(Json{{"op", "populate"}, {"networkID", networkID.toStdString()}, {"hubs", 1}}).value("ok", false));
    const std::string emptyHub = hubNamed("Hub 1");
    const std::string mainHub = hubNamed("Main hub");
    // phone uses relay as its exit node, so "stop the exit node of another device" has something
    // to stop; the log is cleared after this setup so only the page's requests are read.
    ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().useExitNode(relay, phone)));
    const QString code = QStringLiteral("Ab12-Cd34-Ef56");
    seedPending(code);
    backend.clearLog();
    openPage(TabsEnum::vpn); // the loop itself refreshes nothing: every listing below is the action's
    ASSERT_TRUE(page && listHasDevice(phone));
    // The page's start refresh and the VPN tab's first load (regions, then its own listing for a
    // server) have been answered before the first action: on a loaded machine their listings
    // could otherwise land after it.
    auto *vpnTab = qobject_cast<ZelvoVPNScreen *>(container->vpnTab()->screen());
    ASSERT_TRUE(vpnTab);
    // Waits for a listing, the page idle and the VPN tab's first load together, so no start-up
    // listing can land after the first action and pass for its refresh.
    ASSERT_TRUE(waitUntil([&] { return lastIndexOf(backend.requests(), "listNetworkGroups") >= 0 && idle() && vpnTab->firstLoadDone(); }));
    const QString me = setup->deviceID;
    // Named on this machine: its card, its confirmation and its messages all say so.
    if (!AppState::userSavedDeviceNamesMap)
        AppState::userSavedDeviceNamesMap = std::make_shared<DeviceNamesMap>();
    // Saved on this machine only: the remove case expects this name in its confirmation and
    // messages.
    AppState::userSavedDeviceNamesMap->insert(printer, QStringLiteral("Office printer"));

    bool bandShown = false;
    // Latches: once any change signal sees loading, bandShown stays true until reset, so a band
    // that appears and goes between checks still counts.
    QObject::connect(page, &ZelvomeshPage::changed, &recorder, [&] { bandShown = bandShown || page->loading(); });

    struct Case {
        const char *name;
        std::function<void()> act;
        std::string function; // the request the stand-in receives; empty: none at all
        std::function<Json()> fields; // what that request carries
        std::function<QString()> message; // shown on success
        std::function<QString()> failure; // shown when the stand-in fails the request; null: not tried
        Refresh refresh;
        std::function<void()> check;
    };
    // An empty expected message means the action must leave no snack bar and no alert at all.
    const auto none = [] { return QString(); };
    // Cases share state and run in order: the "Lab" hub made by the first is used by the move
    // case, and the printer is named before its removal.
    const std::vector<Case> cases = {
        {"create a hub", [&] { page->tapNewHub(); typeInSheet(QStringLiteral("Lab")); },
         "createGroupForNetwork", [&] { return Json{{"groupName", "Lab"}, {"networkID", networkID.toStdString()},
                                                 {"admins", {{AppState::userID->toStdString(), true}}}}; },
         none, [] { return en("failed_to_create_hub"); }, Refresh::withBand,
         [&] { EXPECT_FALSE(hubNamed("Lab").empty()); EXPECT_TRUE(page->hubByID(QString::fromStdString(hubNamed("Lab")))); }},
        {"add a device by the typed code", [&] {
             page->tapAddDevice();
             typeInSheet(QStringLiteral("Ab12Cd34Ef56")); // the mask puts the dashes in
             // The nickname sheet follows the code sheet, for a device since the code was typed as
             // a device; its name is sent as the nickname and kept as the new device's local name.
             ASSERT_TRUE(topScreen<NicknameSheet>());
             EXPECT_FALSE(topScreen<NicknameSheet>()->isUser());
             topScreen<NicknameSheet>()->confirm(QStringLiteral("Scanner"));
         },
         "addDevice", [&] { return Json{{"codeToAdd", code.toStdString()}, {"nickname", "Scanner"},
                                        {"networkID", networkID.toStdString()}, {"deviceID", me.toStdString()}}; },
         none, [] { return QStringLiteral("Failed to add Device"); }, Refresh::withBand,
         [&] {
             const QString id = deviceNamed("Scanner box");
             ASSERT_FALSE(id.isEmpty());
             EXPECT_TRUE(listHasDevice(id));
             EXPECT_EQ(AppState::userSavedDeviceNamesMap->value(id), QStringLiteral("Scanner"));
             EXPECT_FALSE(page->nickname());
         }},
        {"rename a device on this device only", [&] {
             chooseInDeviceMenu(laptop, "edit_name");
             ASSERT_TRUE(topScreen<PageFormSheet>());
             // The rename sheet starts from the current saved name; the new name stays on this
             // device, so nothing is sent and nothing refreshes.
             EXPECT_EQ(topScreen<PageFormSheet>()->text(), Utils::getUserSavedDeviceName(*page->deviceByID(laptop)));
             typeInSheet(QStringLiteral("Desk"));
         },
         "", nullptr, none, nullptr, Refresh::none,
         [&] {
             EXPECT_EQ(Utils::getUserSavedDeviceName(*page->deviceByID(laptop)), QStringLiteral("Desk"));
             EXPECT_FALSE(topScreen<PageFormSheet>());
         }},
        {"copy the address", [&] { chooseInDeviceMenu(laptop, "copy_address"); },
         "", nullptr, [] { return en("copied_to_clipboard"); }, nullptr, Refresh::none,
         [&] {
             // The clipboard gets the device's address, empty when it has none; the menu has
             // closed.
             EXPECT_EQ(desktop.clipboard, page->deviceByID(laptop)->ipDevice.value_or(QString()));
             EXPECT_FALSE(topScreen<PageMenu>());
         }},
        {"broadcast as exit node", [&] { chooseInDeviceMenu(gateway, "broadcast_as_exit_node_for_all"); confirm(); },
         "broadcastAsExitNode", [&] { return Json{{"exitNodeDeviceID", gateway.toStdString()}}; },
         [&] { return who(gateway) + QStringLiteral(" broadcasted as exit node successfully"); },
         [&] { return QStringLiteral("Failed to broadcast ") + who(gateway) + QStringLiteral(" as exit node, please try again."); },
         Refresh::withBand, [&] { EXPECT_TRUE(stateDevice(gateway).value("broadcastedAsExitNode", false)); }},
        {"choose the exit node of another device", [&] { chooseInDeviceMenu(laptop, "set_exit_node_for_this_device"); },
         "", nullptr, none, nullptr, Refresh::none,
         [&] {
             EXPECT_EQ(exitScreenFor, QStringList{laptop});
             // Only the route opens, nothing is sent; the page is inactive while covered and
             // active again once the screen is popped.
             EXPECT_FALSE(page->active()); // while the screen is open
             Navigator::instance().pop();
             EXPECT_TRUE(page->active());
         }},
        {"stop the exit node of another device", [&] { chooseInDeviceMenu(phone, "stop_exit_node_for_this_device"); },
         "removeExitNode", [&] { return Json{{"exitNodeDeviceID", relay.toStdString()}, {"deviceID", phone.toStdString()}}; },
         none, [] { return QStringLiteral("Failed to stop using the exit node, please try again."); }, Refresh::plain,
         [&] { EXPECT_TRUE(waitUntil([&] { return !Utils::isDeviceUsingExitNode(phone); })); }},
        {"choose this device's exit node", [&] { page->tapExitNode(); },
         "", nullptr, none, nullptr, Refresh::none,
         [&] {
             EXPECT_EQ(exitScreenFor, QStringList{me});
             Navigator::instance().pop();
             EXPECT_TRUE(page->active());
         }},
        {"stop this device's exit node", [&] {
             ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().useExitNode(relay)));
             AppState::userCurrentNetwork->deviceIDExitNode = relay;
             // Drops the setup's useExitNode request so the one checked is the page's.
             backend.clearLog();
             page->tapExitNode();
             confirm();
             // Right after confirming, the page holds busy and inactive; finish's advance past the
             // delays lets the action go on.
             EXPECT_TRUE(page->busy());
             EXPECT_FALSE(page->active());
         },
         "removeExitNode", [&] { return Json{{"exitNodeDeviceID", relay.toStdString()}, {"deviceID", me.toStdString()}}; },
         none, nullptr, Refresh::plain, [&] { EXPECT_TRUE(page->active()); }},
        {"move a device to another hub as administrator", [&] {
             // Plays the selection: Main hub unchecked, Lab checked and administered, and network
             // administrator true; the request below mirrors these maps.
             chooseInDeviceMenu(laptop, "reassign_to_hub_role");
             ASSERT_TRUE(selection.device && selection.onSelected);
             EXPECT_TRUE(selection.canChangeAdmin);
             EXPECT_FALSE(selection.initialNetworkAdmin);
             OrderedMap<bool> hubs, admins;
             hubs.insert(QString::fromStdString(mainHub), false);
             hubs.insert(QString::fromStdString(hubNamed("Lab")), true);
             admins.insert(QString::fromStdString(hubNamed("Lab")), true);
             selection.onSelected(Navigator::instance().top()->screen(), hubs, true, admins);
         },
         "editDevice", [&] {
             const std::string lab = hubNamed("Lab");
             return Json{{"deviceID", laptop.toStdString()}, {"deviceName", "Linux"}, {"shouldBeAdmin", true},
                         {"groupIDs", {{mainHub, false}, {lab, true}}}, {"groupAdminIDs", {{lab, true}}}};
         },
         [] { return QStringLiteral("Device updated successfully"); },
         [] { return QStringLiteral("Failed to update device, please try again."); }, Refresh::withBand,
         [&] {
             const Json d = stateDevice(laptop);
             EXPECT_TRUE(d.value("isNetworkAdmin", false)) << d.dump();
             EXPECT_EQ(d.value("groupIDs", Json()), Json::array({hubNamed("Lab")})) << d.dump();
             EXPECT_TRUE(topScreen<NetworkContainerScreen>()); // the selection screen went
         }},
        {"remove a device", [&] {
             chooseInDeviceMenu(printer, "remove_device");
             ASSERT_TRUE(topScreen<ConfirmDialog>());
             // The confirmation names the printer by its locally saved name.
             EXPECT_TRUE(topScreen<ConfirmDialog>()->message().contains(QStringLiteral("Office printer")));
             confirm();
         },
         "deviceRemove", [&] { return Json{{"deviceID", printer.toStdString()}}; },
         [&] { return who(printer) + QStringLiteral(" removed successfully"); },
         [&] { return QStringLiteral("Failed to remove ") + who(printer) + QStringLiteral(", please try again."); },
         Refresh::withBand,
         [&] {
             EXPECT_FALSE(stateHasDevice(printer));
             EXPECT_FALSE(listHasDevice(printer));
         }},
        {"stop broadcasting as exit node", [&] { chooseInDeviceMenu(relay, "stop_broadcasting_as_exit_node"); confirm(); },
         "stopBroadcastAsExitNode", [&] { return Json{{"exitNodeDeviceID", relay.toStdString()}}; },
         [&] { return who(relay) + QStringLiteral(" stopped broadcasting as exit node successfully"); },
         [&] { return QStringLiteral("Failed to stop broadcasting ") + who(relay) + QStringLiteral(" as exit node, please try again."); },
         Refresh::withBand, [&] { EXPECT_FALSE(stateDevice(relay).value("broadcastedAsExitNode", true)); }},
        {"delete an empty hub", [&] {
             // Opens the menu of the hub added by populate, which holds no device, so deleting it
             // goes ahead to a confirmation.
             page->openHubMenu(QString::fromStdString(emptyHub));
             ASSERT_TRUE(topScreen<PageMenu>());
             topScreen<PageMenu>()->choose(QStringLiteral("delete_quillon_hub"));
             confirm();
         },
         "removeGroupFromNetwork", [&] { return Json{{"groupID", emptyHub}}; },
         [] { return QStringLiteral("Hub 1 deleted successfully"); },
         [] { return QStringLiteral("Failed to delete Hub 1, please try again."); }, Refresh::withBand,
         [&] {
             EXPECT_TRUE(hubNamed("Hub 1").empty());
             EXPECT_FALSE(page->hubByID(QString::fromStdString(emptyHub)));
         }},
    };

    // Stops at the first fatal failure, since later cases depend on what earlier ones left.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failure) {
            fresh();
            backend.fault({{"kind", "error"}, {"function", c.function}, {"text", "refused"}});
            const QString expected = c.failure();
            c.act();
            finish(c.function, false);
            waitUntil([&] { return shownMessage() == expected; }); // an action without busy ends on its message
            EXPECT_EQ(shownMessage().toStdString(), expected.toStdString());
            // A failure refreshes nothing; on error the message lists every function sent, in
            // order.
            EXPECT_FALSE(listedAfter(c.function)) << "a failure refreshes nothing; sent: " << [&] {
                std::string names;
                for (const Json &entry : backend.requests())
                    names += entry.value("function", std::string()) + " ";
                return names;
            }();
            if (HasFatalFailure())
                return;
        }
        fresh();
        bandShown = false;
        const QString expected = c.message();
        c.act();
        // The success run expects a listing unless the case refreshes nothing.
        finish(c.function, c.refresh != Refresh::none);
        const Json log = backend.requests();
        if (c.function.empty()) {
            EXPECT_TRUE(sentBesidesListings().empty()) << sentBesidesListings().dump();
        } else {
            // Uses the last request of the function, which must carry no error; only the fields
            // the case lists are compared, others are not checked.
            const Json sent = log[lastIndexOf(log, c.function)];
            EXPECT_TRUE(sent.value("error", Json()).is_null()) << sent.dump();
            const Json fields = c.fields();
            for (const auto &[key, value] : fields.items())
                EXPECT_EQ(sent["request"].value(key, Json()), value) << key;
        }
        // Waits only when a message is expected; the comparison after it then requires an empty
        // text to mean no message at all.
        if (!expected.isEmpty())
            waitUntil([&] { return shownMessage() == expected; });
        EXPECT_EQ(shownMessage().toStdString(), expected.toStdString());
        // Equality both ways: a plain refresh must not show the band, and withBand must.
        EXPECT_EQ(bandShown, c.refresh == Refresh::withBand);
        EXPECT_FALSE(topScreen<ConfirmDialog>());
        c.check();
        if (HasFatalFailure())
            return;
    }
}

TEST_F(PageActionsTest, WhatThePageRefusesSendsNothing)
{
    const QString laptop = addDevice({{"nickname", "laptop"}});
    openPage(TabsEnum::vpn);
    // The first hub the page lists; the delete case below expects it to still contain devices.
    const GroupModelPtr mainHub = page->hubs().front();
    struct Case {
        const char *name;
        std::function<void()> act;
        QString message;
    };
    const std::vector<Case> cases = {
        {"a hub without a name", [&] { page->tapNewHub(); typeInSheet(QString()); }, en("whoops") + ": " + en("hub_name_required")},
        {"a hub that still has devices", [&] {
             // A hub with devices gets an informative dialog rather than a confirmation;
             // confirming it only closes it and shows no message.
             page->deleteHub(mainHub);
             ASSERT_TRUE(topScreen<ConfirmDialog>());
             EXPECT_EQ(topScreen<ConfirmDialog>()->title(), en("unable_to_delete_quillon_hub_title"));
             EXPECT_EQ(topScreen<ConfirmDialog>()->message(), en("quillon_hub_contains_devices"));
             confirm();
             EXPECT_FALSE(topScreen<ConfirmDialog>());
         },
         QString()},
        {"a device left without a hub", [&] {
             chooseInDeviceMenu(laptop, "reassign_to_hub_role");
             OrderedMap<bool> hubs;
             hubs.insert(mainHub->groupID, false);
             // Main hub unchecked leaves laptop in no hub, which the page refuses before sending.
             selection.onSelected(Navigator::instance().top()->screen(), hubs, false, {});
         },
         QStringLiteral("Whoops: Device must belong to at least one Quillon Hub")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.act();
        finish("", false);
        EXPECT_EQ(shownMessage().toStdString(), c.message.toStdString());
        EXPECT_TRUE(sentBesidesListings().empty()) << sentBesidesListings().dump();
        // Pops until the container is on top again, stopping if pop fails, so the next case starts
        // on the page.
        while (!topScreen<NetworkContainerScreen>() && Navigator::instance().pop()) {
        }
    }
}

// This device as a plain device in an administrator's network, made current as pairing leaves it.
class PlainDeviceTest : public PageActionsTest {
protected:
    void join()
    {
        const Json made = backend.control(Json{{"op", "createNetwork"}, {"name", "Acme"}});
        adminNetwork = QString::fromStdString(made["networkID"].get<std::string>());
        const QString pairingCode = Utils::generateSecureRandomString();
        PendingResponsePtr pending = zelvo::test::runTask(ApiCaller::shared().sendPendingRequest(Utils::hashText(pairingCode)));
        ASSERT_TRUE(pending);
        ASSERT_TRUE(backend.control(Json{{"op", "completePairing"}, {"code", pairingCode.toStdString()},
                                         {"networkID", adminNetwork.toStdString()}}).value("ok", false));
        // Polling the pending request after pairing yields this device's id, network and tunnel
        // config, which are saved as the current network.
        PendingResponsePtr answer = zelvo::test::runTask(ApiCaller::shared().callCheckPending(pending));
        ASSERT_TRUE(answer && answer->wgConfig);
        auto joined = std::make_shared<NetworkSetupResponse>();
        joined->deviceID = answer->deviceID.value_or(QString());
        joined->networkID = answer->networkID;
        joined->networkMask = answer->networkMask;
        joined->wgConfig = answer->wgConfig;
        joined->cert = answer->cert;
        auto network = std::make_shared<ZelvoNetworkModel>();
        network->networkID = joined->networkID;
        network->deviceID = joined->deviceID;
        network->networkSetupResponse = joined;
        ASSERT_TRUE(Utils::saveNetworkForNetworkID(*joined->networkID, network));
        ASSERT_TRUE(Utils::saveCurrentNetworkWithNetworkSetupResponse(joined));
        // The fixture helpers (addDevice, stateOfNetwork) now act on the administrator's network,
        // and setup is this device's joined record.
        networkID = adminNetwork;
        setup = joined;
    }
    QString adminNetwork;
};

TEST_F(PlainDeviceTest, AnAdministratorsActionIsRefusedByThePageAndByTheStandIn)
{
    join();
    const QString other = addDevice({{"nickname", "server"}, {"exitNode", true}, {"publicIp", "198.51.100.9"}});
    openPage(TabsEnum::vpn);
    ASSERT_EQ(AppState::userRole, ZelvomeshRole::device);
    EXPECT_FALSE(page->showAddDeviceTile() || page->showNewHubTile() || page->showExitNodeTile());
    // A plain device's menu for another device offers only renaming and copying, beside cancel.
    EXPECT_EQ(page->deviceMenuEntries(*page->deviceByID(other)), (QStringList{"edit_name", "copy_address", "cancel"}));
    const GroupModelPtr hub = page->hubs().front();
    const DevicePtr device = page->deviceByID(other);
    const std::vector<std::string> adminFunctions = {"createGroupForNetwork", "addDevice", "deviceRemove", "broadcastAsExitNode",
                                                     "editDevice", "removeGroupFromNetwork"};

    // The page: no sheet opens for a hidden tile, and an action reached anyway sends nothing.
    struct Refusal {
        const char *name;
        std::function<void()> act;
        QString message;
    };
    // Lab is not in the map: the move puts the device in the one hub, which the page still refuses
    // for a plain device.
    OrderedMap<bool> hubs;
    hubs.insert(hub->groupID, true);
    const std::vector<Refusal> refusals = {
        {"the new-hub tile", [&] { page->tapNewHub(); }, QString()},
        {"the add-device tile", [&] { page->tapAddDevice(); }, QString()},
        {"deleting a hub", [&] { page->deleteHub(hub); }, QStringLiteral("You do not have permission to delete this Quillon Hub")},
        {"creating a hub", [&] { page->createHub(QStringLiteral("Lab")); }, en("failed_to_create_hub")},
        {"adding by a link", [&] { page->addUserOrDevice(QStringLiteral("Ab12-Cd34-Ef56"), true, QStringLiteral("x")); },
         QStringLiteral("Failed to add Device")},
        {"removing a device", [&] { page->removeDevice(device); },
         QStringLiteral("Failed to remove ") + who(other) + QStringLiteral(", please try again.")},
        {"broadcasting", [&] { page->broadcastExitNode(device); },
         QStringLiteral("Failed to broadcast ") + who(other) + QStringLiteral(" as exit node, please try again.")},
        {"moving between hubs", [&] { page->editDevice(device, hubs, true, {}); },
         QStringLiteral("Failed to update device, please try again.")},
        {"removing a hub", [&] { page->removeHub(hub); }, QStringLiteral("You do not have permission to delete this Quillon Hub")},
    };
    // Depth 1 means nothing was pushed over the container; no admin function may appear anywhere
    // in the log.
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        fresh();
        r.act();
        finish("", false);
        EXPECT_EQ(Navigator::instance().depth(), 1) << "nothing opened";
        EXPECT_EQ(shownMessage().toStdString(), r.message.toStdString());
        for (const std::string &f : adminFunctions)
            EXPECT_EQ(lastIndexOf(backend.requests(), f), -1) << f;
    }

    // The stand-in, when the requests are sent anyway.
    fresh();
    seedPending(QStringLiteral("Zz12-Yy34-Xx56"));
    auto newHub = std::make_shared<GroupModel>(*hub);
    newHub->groupName = QStringLiteral("Lab");
    EXPECT_FALSE(zelvo::test::runTask(ApiCaller::shared().createGroup(newHub)));
    EXPECT_FALSE(zelvo::test::runTask(ApiCaller::shared().addUserOrDevice(QStringLiteral("Zz12-Yy34-Xx56"), QStringLiteral("x"), setup)));
    EXPECT_FALSE(zelvo::test::runTask(ApiCaller::shared().removeDevice(other, setup)));
    EXPECT_FALSE(zelvo::test::runTask(ApiCaller::shared().broadcastExitNode(other)));
    EXPECT_FALSE(zelvo::test::runTask(ApiCaller::shared().editDeviceNameAndGroups(other, QStringLiteral("x"), {}, hubs, true)));
    auto emptied = std::make_shared<GroupModel>(*hub); // the client itself keeps a hub with devices
    emptied->devices.reset();
    EXPECT_FALSE(zelvo::test::runTask(ApiCaller::shared().removeGroup(emptied)));
    const Json log = backend.requests();
    for (const std::string &f : adminFunctions) {
        const int at = lastIndexOf(log, f);
        ASSERT_GE(at, 0) << f;
        EXPECT_EQ(log[at].value("error", Json()), "not an administrator of this network") << f;
    }
    EXPECT_TRUE(stateHasDevice(other));
    EXPECT_FALSE(stateDevice(other).value("broadcastedAsExitNode", true));
    EXPECT_EQ(stateOfNetwork()["hubs"].size(), 1u);
}

// A burst of links: each takes the open sheet's place, none stacks, and the sheet left answers
// for the last link.
TEST_F(PageActionsTest, ABurstOfLinksLeavesOneSheetForTheLastLink)
{
    const QString code = QStringLiteral("Qw12-Er34-Ty56");
    seedPending(code);
    openPage(TabsEnum::vpn);
    fresh();
    const int depth = Navigator::instance().depth();
    // Codes are numbered to three digits, e.g. i = 7 gives "Zz007-Zz99-Zz99", so every link in the
    // burst differs.
    for (int i = 0; i < 200; ++i)
        AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::deepLinkAddDevice),
                                    QStringLiteral("zelvomesh://add/Zz%1-Zz99-Zz99").arg(i, 3, 10, QLatin1Char('0')));
    AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::deepLinkAddDevice), QStringLiteral("zelvomesh://add/") + code);
    // Running zero virtual time delivers the posted links; one sheet above the starting depth
    // shows each took the previous sheet's place.
    advance(0);
    EXPECT_EQ(Navigator::instance().depth(), depth + 1);
    NicknameSheet *sheet = topScreen<NicknameSheet>();
    ASSERT_TRUE(sheet);
    sheet->confirm(QStringLiteral("Tablet"));
    // The request carries the last link's code, and the sheet has closed, leaving the starting
    // depth.
    finish("addDevice", true);
    EXPECT_EQ(backend.requests()[lastIndexOf(backend.requests(), "addDevice")]["request"].value("codeToAdd", std::string()),
              code.toStdString());
    EXPECT_EQ(Navigator::instance().depth(), depth);
}

TEST_F(PageActionsTest, AddDeviceLinksTakeTheDeviceOrTheUserPathOrAreRefused)
{
    const QString code = QStringLiteral("Qw12-Er34-Ty56");
    seedPending(code);
    openPage(TabsEnum::vpn);
    struct Case {
        const char *name;
        QString link;
        std::optional<bool> sheetForUser; // the nickname sheet opens, for a user or a device
        QString message;
        bool added;
    };
    // Only the last case uses the seeded code, so earlier cases must add no device named "Scanner
    // box".
    const std::vector<Case> cases = {
        {"an empty link", QString(), std::nullopt, QStringLiteral("Code is empty"), false},
        {"a code under 12 characters", QStringLiteral("zelvomesh://add/Qw12-Er34-T"), std::nullopt,
         QStringLiteral("This code does not seem to belong to Zelvomesh."), false},
        {"another scheme", QStringLiteral("https://example.org/add/") + code, std::nullopt,
         QStringLiteral("This code does not seem to belong to Zelvomesh."), false},
        {"a user link with a code nobody waits with", QStringLiteral("zelvomesh://user/add/Zz99-Zz99-Zz99"), true,
         QStringLiteral("Failed to add User"), false},
        {"a device link", QStringLiteral("zelvomesh://add/") + code, false, QString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::deepLinkAddDevice), c.link);
        // Delivers the posted link; a refused link leaves no sheet and only its message.
        advance(0);
        NicknameSheet *sheet = topScreen<NicknameSheet>();
        ASSERT_EQ(sheet != nullptr, c.sheetForUser.has_value());
        if (sheet) {
            EXPECT_EQ(sheet->isUser(), *c.sheetForUser);
            sheet->confirm(QStringLiteral("Tablet"));
            // A code nobody waits with still sends addDevice, fails and refreshes nothing.
            finish("addDevice", c.added);
            EXPECT_EQ(backend.requests()[lastIndexOf(backend.requests(), "addDevice")]["request"].value("codeToAdd", std::string()),
                      c.link.mid(c.link.lastIndexOf('/') + 1).toStdString());
        } else {
            finish("", false);
            EXPECT_TRUE(sentBesidesListings().empty()) << sentBesidesListings().dump();
        }
        EXPECT_EQ(shownMessage().toStdString(), c.message.toStdString());
        // The seeded device exists only after the device link has been confirmed.
        EXPECT_EQ(!deviceNamed("Scanner box").isEmpty(), c.added);
    }
}

} // namespace
