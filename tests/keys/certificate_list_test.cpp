// The enrolment-key list against the stand-in backend: generating through the sheet and its
// pickers and hub selection, the sheet's refusals, removal, both exports (also of an exhausted
// key), the key file opened with the stand-in's own key, and keys that belong to one network.
#include "keys_fixture.h"

#include "core/crypto/crypto.h"
#include "core/crypto/crypto_envelope.h"
#include "core/operations/enrolment_key_export.h"
#include "core/security/identity.h"
#include "screens/devices/group_selection_screen.h"
#include "screens/keys/certificate_list_screen.h"
#include "screens/keys/certificate_options_sheet.h"
#include "screens/keys/expiry_pickers.h"
#include "screens/keys/generate_certificate_sheet.h"
#include "widgets/loading_indicator_dialog.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

using zelvo::test::runTask;

namespace {

// Each test starts with a network that holds a hub named "Build farm", created through the API.
// The device listing then fills AppState::allGroups with at least two groups. The request log is
// emptied last, so requestsOf counts only what the test itself sends.
class CertificateListTest : public KeysTest {
protected:
    void SetUp() override
    {
        KeysTest::SetUp();
        networkID = makeNetwork();
        // chooseHub and generate find this hub by its name, so renaming it here means changing
        // those calls too.
        auto hub = std::make_shared<GroupModel>();
        hub->groupName = QStringLiteral("Build farm");
        hub->networkID = networkID;
        ASSERT_TRUE(runTask(ApiCaller::shared().createGroup(hub)));
        // The hub selection and hubID both read AppState::allGroups, so it must be filled before
        // any screen opens.
        listDevices();
        ASSERT_GE(AppState::allGroups->size(), 2);
        // Without this, the group creation above would sit in the log next to the requests the
        // tests count.
        backend.clearLog();
    }

    // The screen comes back as a QPointer, so a test can tell when its route has been deleted.
    // EXPECT_TRUE is used instead of ASSERT_TRUE because gtest's fatal assertions only compile in
    // functions that return void.
    QPointer<CertificateListScreen> open()
    {
        Route *route = Navigator::instance().push(CertificateListScreen::makeRoute());
        auto *screen = qobject_cast<CertificateListScreen *>(route->screen());
        EXPECT_TRUE(waitUntil([screen] { return !screen->showLoading(); }));
        return screen;
    }

    // The first hub with that exact name wins. An empty id comes back when no hub has the name.
    static QString hubID(const QString &name)
    {
        for (const GroupModelPtr &hub : *AppState::allGroups)
            if (hub->groupName == name)
                return hub->groupID;
        return {};
    }

    // A date the stand-in (real clock) and the client (virtual clock) both see ahead.
    static QDate farDate()
    {
        // The backend judges expiry by the real clock and the client by the virtual one. Starting
        // from whichever is later keeps the date ahead for both. The extra 400 days put it more
        // than a year out, which the generation test relies on when it looks for "year" in the
        // text.
        const qint64 later = std::max(zelvo::nowMsSinceEpoch(), QDateTime::currentMSecsSinceEpoch());
        return QDateTime::fromMSecsSinceEpoch(later).toLocalTime().date().addDays(400);
    }

    // Picks the hub through the hub selection the sheet opens.
    void chooseHub(GenerateCertificateSheet &sheet, const QString &name)
    {
        // The selection opens on top of the sheet, so top() finds it there.
        sheet.openHubSelection();
        GroupSelectionScreen *selection = top<GroupSelectionScreen>();
        ASSERT_TRUE(selection);
        // Every row whose name matches is selected, not only the first one.
        for (int row = 0; row < selection->hubList().size(); ++row)
            if (selection->hubList()[row]->groupName == name)
                selection->setSelected(row, true);
        // Triggering the callback hands the choice back and closes the selection. flush then lets
        // the pop happen before the sheet is checked to be on top again.
        selection->triggerCallback();
        flush();
        EXPECT_EQ(top<GenerateCertificateSheet>(), &sheet) << "the hub selection closed";
    }

    // A key generated through the screen; its id.
    QString generate(CertificateListScreen &screen, const QString &name, int devices)
    {
        // The sheet gets a name, a device count, an expiry and the hub before generateKey runs, so
        // none of the sheet's refusals applies.
        screen.showGenerateCertificate();
        GenerateCertificateSheet *sheet = top<GenerateCertificateSheet>();
        EXPECT_TRUE(sheet);
        if (!sheet)
            return {};
        sheet->setFriendlyName(name);
        sheet->setNumberOfDevices(QString::number(devices));
        sheet->setExpiryFromPick(farDate(), QTime(12, 0));
        chooseHub(*sheet, QStringLiteral("Build farm"));
        // runTask waits for generateKey to end. The refreshed list may arrive later, hence the
        // wait on showLoading.
        runTask(sheet->generateKey());
        EXPECT_TRUE(waitUntil([&screen] { return !screen.showLoading(); }));
        // Keys are matched by friendly name, and the first match is returned. An empty id comes
        // back when the sheet was missing or no key has the name, and callers assert on that.
        for (const ZelvoCertificatePtr &key : screen.keys())
            if (key->friendlyName == name)
                return key->certificateID;
        return {};
    }

    // The stand-in's private X25519 key, from its state folder.
    QByteArray serverPrivateKey()
    {
        // The file sits in the backend's state folder. Its "x25519Private" member is base64 text,
        // and keyFromBase64 turns it into raw bytes.
        QFile file(backend.stateDir() + QStringLiteral("/server-private-keys.json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const Json keys = Json::parse(file.readAll().toStdString());
        return zelvo::crypto::keyFromBase64(QString::fromStdString(keys["x25519Private"].get<std::string>()));
    }

    // This is the network made in SetUp. It is checked in the save request and used to find the
    // key in the backend's state.
    QString networkID;
};

TEST_F(CertificateListTest, RemainingTimeReadsInTheLargestWholeUnit)
{
    // Every case is measured from one reading of the virtual clock, so the offsets land exactly.
    const qint64 now = zelvo::nowMsSinceEpoch();
    const qint64 minute = 60'000, day = 24 * 60 * minute;
    // The count in the plural form of its language ("1 hour", not "1 hours"; Russian's three forms).
    const struct {
        const char *locale;
        qint64 ahead;
        const char *text;
    } cases[] = {
        {"en_US", 45 * minute, "45 minutes remaining"}, {"en_US", 90 * minute, "1 hour remaining"},
        {"en_US", 3 * day, "3 days remaining"},         {"en_US", 45 * day, "1 month remaining"},
        {"en_US", 100 * day, "3 months remaining"},     {"en_US", 400 * day, "1 year remaining"},
        {"en_US", 730 * day, "2 years remaining"},      {"en_US", -5 * minute, "-5 minutes remaining"},
        {"ru_RU", 21 * day, "остался 21 день"},         {"ru_RU", 3 * day, "осталось 3 дня"},
        {"ru_RU", 25 * day, "осталось 25 дней"},        {"ru_RU", 90 * minute, "остался 1 час"},
        {"ru_RU", 11 * minute, "осталось 11 минут"},    {"ru_RU", 45 * day, "остался 1 месяц"},
        {"pt_BR", 90 * minute, "1 hora restante"},      {"pt_BR", 3 * day, "3 dias restantes"},
        {"vi_VN", 3 * day, "3 ngày còn lại"},
    };
    for (const auto &c : cases) {
        // The locale override picks both the words and the plural form for each case.
        Utils::overrideSystemLocaleName(QString::fromLatin1(c.locale));
        EXPECT_EQ(CertificateListScreen::formatTimeDifference(now + c.ahead).toStdString(), c.text) << c.locale;
    }
    // The override is cleared so that later checks in this test, and later tests, read English
    // text again.
    Utils::overrideSystemLocaleName(std::nullopt);

    // A pick earlier than now becomes now + 30 min; a later one is that local time.
    const QDateTime local = zelvo::localNow();
    // Midnight of today is not later than now, so the pick counts as earlier than now. The result
    // is now + 1,800,000 ms, that is 30 × 60 × 1000.
    EXPECT_EQ(GenerateCertificateSheet::expiryFromPick(local.date(), QTime(0, 0), now), now + 1'800'000);
    const QDate tomorrow = local.date().addDays(1);
    // A pick later than now is taken exactly as that local date and time, with no rounding.
    EXPECT_EQ(GenerateCertificateSheet::expiryFromPick(tomorrow, QTime(8, 15), now),
              QDateTime(tomorrow, QTime(8, 15), Qt::LocalTime).toMSecsSinceEpoch());
}

TEST_F(CertificateListTest, GeneratesAKeyWithHubsCountAndExpiryThroughTheSheet)
{
    QPointer<CertificateListScreen> screen = open();
    ASSERT_TRUE(screen);
    // The fixture made no keys, so the list starts empty.
    EXPECT_EQ(screen->keysModel()->count(), 0);

    screen->showGenerateCertificate();
    QPointer<GenerateCertificateSheet> sheet = top<GenerateCertificateSheet>();
    ASSERT_TRUE(sheet);
    // Both fields show the "Tap to select" placeholder until a value is picked.
    EXPECT_EQ(sheet->expiryText(), QStringLiteral("Tap to select"));
    EXPECT_EQ(sheet->hubsText(), QStringLiteral("Tap to select"));
    sheet->setFriendlyName(QStringLiteral("CI runners"));
    // 999 is the largest accepted count; the refusal test shows 1000 is refused.
    sheet->setNumberOfDevices(QStringLiteral("999"));

    // The date picker offers now + 30 min up to now + 30 years; the time picker follows.
    sheet->openExpiryPickers();
    ExpiryDatePicker *date = top<ExpiryDatePicker>();
    ASSERT_TRUE(date);
    const QDateTime local = zelvo::localNow();
    // The first day is the local date 1800 s (30 minutes) from now, so close to midnight it is
    // already tomorrow.
    EXPECT_EQ(date->first(), local.addSecs(1800).date());
    // 946,080,000 s is 30 × 365 × 86,400, which is 30 years of 365 days with no leap days counted.
    EXPECT_EQ(date->last(), local.addSecs(946'080'000).date());
    const QDate before = date->first().addDays(-1), after = date->last().addDays(1);
    // The picker takes a zero-based month, hence month() - 1. The days just outside either bound
    // must not be selectable.
    EXPECT_FALSE(date->selectable(before.year(), before.month() - 1, before.day()));
    EXPECT_FALSE(date->selectable(after.year(), after.month() - 1, after.day()));
    const QDate picked = farDate();
    date->select(picked.year(), picked.month() - 1, picked.day());
    date->confirm();
    ExpiryTimePicker *time = top<ExpiryTimePicker>();
    ASSERT_TRUE(time);
    // The time picker opens at the current local hour.
    EXPECT_EQ(time->hour(), local.time().hour());
    time->setHour(17);
    time->setMinute(45);
    time->confirm();
    flush();
    ASSERT_EQ(top<GenerateCertificateSheet>(), sheet.data());
    // The expected expiry is the picked local date at 17:45, in ms since the epoch, as
    // expiryFromPick gives for a future pick.
    const qint64 expiry = QDateTime(picked, QTime(17, 45), Qt::LocalTime).toMSecsSinceEpoch();
    EXPECT_EQ(sheet->expiry(), expiry);
    EXPECT_EQ(sheet->expiryText(), CertificateListScreen::formatTimeDifference(expiry));
    EXPECT_TRUE(sheet->expiryText().contains(QStringLiteral("year"))) << sheet->expiryText().toStdString();

    chooseHub(*sheet, QStringLiteral("Build farm"));
    EXPECT_EQ(sheet->hubsText(), QStringLiteral("Build farm"));

    runTask(sheet->generateKey());
    // Both conditions are needed. Loading can end before the new key is listed.
    EXPECT_TRUE(waitUntil([&] { return !screen->showLoading() && screen->keys().size() == 1; }));
    EXPECT_TRUE(snackBars.contains(QStringLiteral("Trenvik Key generated successfully")));
    flush();
    EXPECT_FALSE(shown(sheet)) << "the sheet closed";
    // The chosen hubs live on the screen and are cleared after a key is made, so the next sheet
    // starts with none.
    EXPECT_TRUE(screen->chosenHubs().isEmpty());

    const auto saved = requestsOf("saveCertificate");
    ASSERT_EQ(saved.size(), 1u);
    const Json &rq = saved[0]["request"];
    EXPECT_EQ(rq["friendlyName"], "CI runners");
    EXPECT_EQ(rq["numberOfDevices"], 999);
    // expireAt travels as the decimal text of the ms value, not as a number.
    EXPECT_EQ(rq["expireAt"], std::to_string(expiry));
    // groupIDs maps each chosen hub id to true.
    EXPECT_EQ(rq["groupIDs"], (Json{{hubID(QStringLiteral("Build farm")).toStdString(), true}}));
    EXPECT_EQ(rq["networkID"], networkID.toStdString());
    EXPECT_EQ(QString::fromStdString(rq["certificateID"].get<std::string>()).left(5), QStringLiteral("cert_"));

    // The card: its name, and the remaining time, places and hub names.
    const QModelIndex row = screen->keysModel()->index(0);
    EXPECT_EQ(row.data(CertificateRowsModel::TitleRole).toString(), QStringLiteral("CI runners"));
    // "999 of 999 free" holds because no device has enrolled with the key yet.
    EXPECT_EQ(row.data(CertificateRowsModel::SubtitleRole).toString(),
              QStringLiteral("Expires: ") + CertificateListScreen::formatTimeDifference(expiry)
                  + QStringLiteral("\nDevices: 999 of 999 free\nHubs: Build farm"));
}

TEST_F(CertificateListTest, TheSheetRefusesIncompleteValuesAndKeepsThem)
{
    QPointer<CertificateListScreen> screen = open();
    screen->showGenerateCertificate();
    QPointer<GenerateCertificateSheet> sheet = top<GenerateCertificateSheet>();
    ASSERT_TRUE(sheet);
    // devices is the text typed in, expiry and hub say whether to pick them, name is the friendly
    // name, and message is the refusal expected.
    struct Case {
        const char *devices;
        bool expiry;
        bool hub;
        const char *name;
        const char *message;
    };
    // Zero, letters and an empty field all get the "greater than 0" refusal. The top bound is
    // 1000, so the accepted range is 1 to 999. Each case breaks exactly one rule.
    const Case cases[] = {
        {"0", true, true, "k", "The number of devices must be greater than 0."},
        {"abc", true, true, "k", "The number of devices must be greater than 0."},
        {"", true, true, "k", "The number of devices must be greater than 0."},
        {"1000", true, true, "k", "The number of devices must be smaller than 1000."},
        {"5", false, true, "k", "Please select an expiration date."},
        {"5", true, false, "k", "Please select at least one Quillon Hub."},
        {"5", true, true, "", "Please enter a friendly name."},
    };
    bool hubChosen = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // A sheet per case: the expiry cannot be taken back once picked.
        if (!c.expiry || sheet->hasExpiry()) {
            sheet->closeRoute();
            flush();
            screen->showGenerateCertificate();
            sheet = top<GenerateCertificateSheet>();
            ASSERT_TRUE(sheet);
        }
        if (c.expiry)
            sheet->setExpiryFromPick(farDate(), QTime(9, 0));
        // The chosen hubs belong to the screen and outlive a closed sheet. hubChosen tracks that
        // state so the hub is picked or cleared only when the case needs a change.
        if (c.hub && !hubChosen) {
            chooseHub(*sheet, QStringLiteral("Build farm"));
            hubChosen = true;
        } else if (!c.hub && hubChosen) {
            screen->clearChosenHubs();
            hubChosen = false;
        }
        sheet->setNumberOfDevices(QString::fromLatin1(c.devices));
        sheet->setFriendlyName(QString::fromLatin1(c.name));
        runTask(sheet->generateKey());
        // takeDialog also closes the dialog, so the next case does not find it on top.
        EXPECT_EQ(takeDialog().toStdString(), std::string("Whoops / ") + c.message);
        flush();
        EXPECT_EQ(top<GenerateCertificateSheet>(), sheet.data()) << "the sheet stays with its values";
        // The device count stays exactly as typed after a refusal.
        EXPECT_EQ(sheet->numberOfDevices(), QString::fromLatin1(c.devices));
    }
    // No refusal, from any case, may reach the backend.
    EXPECT_TRUE(requestsOf("saveCertificate").empty());

    // A key the core refuses (not an administrator) or the backend does not save: the sheet
    // closes and the failure is shown.
    for (const bool backendRefuses : {false, true}) {
        // The previous round closed the sheet, so it is opened again.
        if (!shown(sheet)) {
            screen->showGenerateCertificate();
            sheet = top<GenerateCertificateSheet>();
        }
        sheet->setNumberOfDevices(QStringLiteral("999"));
        sheet->setFriendlyName(QStringLiteral("k"));
        if (!hubChosen)
            chooseHub(*sheet, QStringLiteral("Build farm"));
        hubChosen = true;
        if (!sheet->hasExpiry())
            sheet->setExpiryFromPick(farDate(), QTime(9, 0));
        // The role is saved here and put back right after generateKey, so the later steps and
        // tests run as an administrator again.
        const ZelvomeshRole role = AppState::userRole;
        if (backendRefuses)
            backend.control({{"op", "override"}, {"function", "saveCertificate"}, {"error", "not allowed"}});
        else
            AppState::userRole = ZelvomeshRole::device;
        runTask(sheet->generateKey());
        AppState::userRole = role;
        flush();
        EXPECT_FALSE(shown(sheet));
        EXPECT_EQ(takeDialog().toStdString(), "Whoops / The Trenvik Key could not be generated.");
        // The log is not cleared between rounds. The core's refusal sends nothing, so the count is
        // 0 after the first round and 1 after the backend's refusal.
        EXPECT_EQ(requestsOf("saveCertificate").size(), backendRefuses ? 1u : 0u);
    }
}

TEST_F(CertificateListTest, RemovalAsksFirstAndRefreshesTheList)
{
    QPointer<CertificateListScreen> screen = open();
    const QString id = generate(*screen, QStringLiteral("Old runners"), 2);
    ASSERT_FALSE(id.isEmpty());
    // The key's generation is dropped from the log, so only the removal's requests count.
    backend.clearLog();

    CertificateOptionsSheet::show(screen, id);
    top<CertificateOptionsSheet>()->deleteKey();
    flush();
    ConfirmDialog *confirm = top<ConfirmDialog>();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->title(), QStringLiteral("Remove Trenvik Key"));
    EXPECT_TRUE(confirm->message().contains(QStringLiteral("\"Old runners\"")));
    EXPECT_EQ(confirm->confirmLabel(), QStringLiteral("Yes, remove it"));
    // confirm is called by name through the meta-object system, just as a tap would.
    QMetaObject::invokeMethod(confirm, "confirm");
    flush();
    // The delete request must not go out while the dialog is still closing.
    EXPECT_TRUE(requestsOf("deleteCertificate").empty()) << "the removal waits for the dialog to go";
    // Automatic advance is turned off so the clock moves by exactly confirmActionDelayMs, then
    // turned back on for waitUntil.
    clock.setAutoAdvance(false);
    clock.advanceBy(CertificateListScreen::confirmActionDelayMs);
    clock.setAutoAdvance(true);
    // The wait also covers the loading indicator's dialog, which must be gone once the list is
    // refreshed.
    EXPECT_TRUE(waitUntil([&] { return screen->keys().isEmpty() && !LoadingIndicatorDialog::_singleton().showing(); }));
    const auto removed = requestsOf("deleteCertificate");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0]["request"]["certificateID"], id.toStdString());
    // The request names the current device as well as the key.
    EXPECT_EQ(removed[0]["request"]["deviceID"], AppState::currentDeviceID()->toStdString());

    // After a removal that succeeds, no dialog is left on top of the screen.
    EXPECT_EQ(top<CertificateListScreen>(), screen.data()) << "a removal that went through says nothing more";

    // A removal the backend refuses leaves the key listed and says that it still works.
    const QString kept = generate(*screen, QStringLiteral("Kept"), 2);
    // This override makes every following deleteCertificate fail with the error "no".
    backend.control({{"op", "override"}, {"function", "deleteCertificate"}, {"error", "no"}});
    // removeCertificate is called directly here, so no confirmation dialog comes first.
    runTask(screen->removeCertificate(screen->keyById(kept)));
    EXPECT_TRUE(waitUntil([&] { return !screen->showLoading(); }));
    EXPECT_TRUE(screen->keyById(kept));
    EXPECT_FALSE(LoadingIndicatorDialog::_singleton().showing());
    EXPECT_EQ(takeDialog().toStdString(),
              "Whoops / The Trenvik Key could not be removed: it can still be used. Please try again.");
    EXPECT_EQ(top<CertificateListScreen>(), screen.data());
}

TEST_F(CertificateListTest, AnExhaustedKeyIsExportedAfterTheWarningAndItsFileOpensAtTheBackend)
{
    QPointer<CertificateListScreen> screen = open();
    const QString id = generate(*screen, QStringLiteral("Lab"), 5);
    ASSERT_FALSE(id.isEmpty());
    // The backend is told that all 5 places of the key are in use, so the key is exhausted.
    backend.control({{"op", "useCertificate"}, {"networkID", networkID.toStdString()},
                     {"certificateID", id.toStdString()}, {"devicesInUse", 5}});
    runTask(screen->fetchCertificates());
    // devicesInUse reaches 5 only after the refetch brings the new count.
    EXPECT_TRUE(waitUntil([&] { return screen->keyById(id)->devicesInUse == 5; }));
    const ZelvoCertificatePtr key = screen->keyById(id);

    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid()) << saved.errorString().toStdString();
    // The save dialog answers with this path. A path inside the temporary folder is removed with
    // it.
    desktop.saveAnswer = saved.filePath(QStringLiteral("lab-key.json"));
    runTask(screen->callExport(key));
    // Nothing is saved while the warning is up. Closing the warning in takeDialog lets the export
    // go on to the file.
    EXPECT_TRUE(desktop.saveRequests.empty()) << "the warning comes first";
    EXPECT_EQ(takeDialog().toStdString(),
              "Whoops / This key has reached its maximum number of devices: no further machine can enrol with it.");
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(*desktop.saveAnswer); }));
    ASSERT_EQ(desktop.saveRequests.size(), 1u);
    EXPECT_EQ(desktop.saveRequests[0].title, QStringLiteral("Save Trenvik Key"));
    EXPECT_EQ(desktop.saveRequests[0].proposedName, QStringLiteral("key.json"));
    EXPECT_EQ(desktop.saveRequests[0].fileType, QStringLiteral("json"));
    // The export goes through a file in the application's private temporary folder, which must be
    // empty again afterwards.
    EXPECT_TRUE(waitUntil([] { return privateTemporaries().isEmpty(); })) << "the hand-off file is gone";
    // Every read and write bit for the owner is masked out. Any bit left over, such as group,
    // other or execute, fails the check.
    EXPECT_EQ(QFile::permissions(*desktop.saveAnswer) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                            | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions()) << "the saved key is the user's alone";

    // {"cert", "deviceID"}; the backend opens "cert" with its own key and the device's keys.
    QFile file(*desktop.saveAnswer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json keyFile = Json::parse(file.readAll().toStdString());
    // The members are collected in the order the JSON iterates them, and it must be exactly "cert"
    // and "deviceID".
    std::vector<std::string> members;
    for (auto it = keyFile.begin(); it != keyFile.end(); ++it)
        members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"cert", "deviceID"}));
    EXPECT_EQ(keyFile["deviceID"], AppState::currentDeviceID()->toStdString());
    const auto keys = Utils::getUserCurveKeys();
    // The envelope is opened with the backend's private key and the device's X25519 and Ed25519
    // public keys. If it fails to open, reason says why.
    const auto opened = zelvo::envelope::open(keyFile["cert"], serverPrivateKey(),
                                              zelvo::crypto::keyFromBase64(keys->wgPubKey),
                                              zelvo::crypto::keyFromBase64(keys->edPubKey));
    ASSERT_TRUE(opened.opened()) << opened.reason.toStdString();
    Json stored;
    // The key's stored record is looked up inside its own network in the backend's state.
    for (const Json &n : backend.control({{"op", "state"}}).value("networks", Json::array()))
        if (n.value("networkID", std::string()) == networkID.toStdString())
            stored = n.value("certificates", Json::object()).value(id.toStdString(), Json());
    // On failure, only the first 3000 characters of the state are printed.
    ASSERT_TRUE(stored.is_object()) << backend.control({{"op", "state"}}).dump().substr(0, 3000);
    EXPECT_EQ(opened.map["certificateID"], stored["certificateID"]);
    EXPECT_EQ(opened.map["expireAt"], stored["expireAt"]);
    EXPECT_EQ(opened.map["groupIDs"], stored["groupIDs"]);
    // The envelope carries the in-use count as it was at export time.
    EXPECT_EQ(opened.map["devicesInUse"], 5);

    // The command line: after the same warning it is only shared, not copied.
    runTask(screen->callExportCli(key));
    EXPECT_TRUE(desktop.shared.isEmpty());
    // Only the prefix is checked, because the message is the same warning as above.
    EXPECT_EQ(takeDialog().left(9), QStringLiteral("Whoops / "));
    EXPECT_TRUE(waitUntil([&] { return desktop.shared.size() == 1; }));
    // An exhausted key's command line goes to the share list only, never to the clipboard.
    EXPECT_TRUE(desktop.clipboard.isEmpty());
    EXPECT_TRUE(desktop.shared[0].startsWith(QStringLiteral("echo '{\"cert\":")));
    EXPECT_TRUE(desktop.shared[0].endsWith(QStringLiteral(" && bash ./install_trenvik.sh")));
}

TEST_F(CertificateListTest, AKeyWithFreePlacesIsSavedAndCopiedAtOnce)
{
    QPointer<CertificateListScreen> screen = open();
    const ZelvoCertificatePtr key = screen->keyById(generate(*screen, QStringLiteral("Fleet"), 3));
    ASSERT_TRUE(key);
    // Both the recorded snack bars and the showing flag are reset. Only a message from the export
    // can then satisfy the wait below.
    snackBars.clear();
    Elements::snackBarShowing = false;

    runTask(screen->callExportCli(key));
    EXPECT_EQ(top<CertificateListScreen>(), screen.data()) << "no warning";
    // A key with free places is shared and copied at once, and both hold the same single text.
    EXPECT_EQ(desktop.shared, QStringList{desktop.clipboard});
    // The command only downloads the installer over HTTPS with TLS 1.2 or later.
    EXPECT_TRUE(desktop.clipboard.contains(QStringLiteral("curl --proto '=https' --tlsv1.2 -fsSL -o ./install_trenvik.sh https://")));
    EXPECT_TRUE(waitUntil([&] { return snackBars.contains(QStringLiteral("CLI command copied to the clipboard")); }));

    // A cancelled save dialog: nothing saved, nothing left behind.
    desktop.saveAnswer.reset();
    runTask(screen->callExport(key));
    // The dialog was still asked exactly once.
    EXPECT_EQ(desktop.saveRequests.size(), 1u);
    EXPECT_EQ(top<CertificateListScreen>(), screen.data());
    EXPECT_TRUE(privateTemporaries().isEmpty());

    // The options' help item opens the help page in the in-app view.
    CertificateOptionsSheet::show(screen, key->certificateID);
    // The options sheet's help item opens a URL through the desktop services.
    top<CertificateOptionsSheet>()->howToUse();
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_TRUE(desktop.opened[0].url.toString().endsWith(QStringLiteral("/d/linux/faq/trenvik/")));
    EXPECT_EQ(desktop.opened[0].mode, zelvo::LaunchMode::inAppBrowserView);
}

// Cached keys belong to the network they were listed for: shown at once there, never for another
// network, and a listing that ends after a switch is not taken.
TEST_F(CertificateListTest, CachedKeysAreShownOnlyForTheirOwnNetwork)
{
    // The key is made while network A is current, so it is cached as A's key.
    QPointer<CertificateListScreen> screen = open();
    const QString id = generate(*screen, QStringLiteral("Network A key"), 3);
    ASSERT_FALSE(id.isEmpty());
    const ZelvoCertificatePtr keyOfA = screen->keyById(id);
    // Clearing the navigator closes the screen while the cache stays.
    Navigator::instance().clear();
    flush();

    // Opened again: the cached keys at once, replaced when the refresh ends.
    backend.clearLog();
    Route *again = Navigator::instance().push(CertificateListScreen::makeRoute());
    auto *cached = qobject_cast<CertificateListScreen *>(again->screen());
    // The cached key is there before any answer arrives, and the screen does not show loading.
    EXPECT_EQ(cached->keys().size(), 1);
    EXPECT_FALSE(cached->showLoading());
    // A reopened screen still asks for a fresh listing, exactly once.
    EXPECT_TRUE(waitUntil([this] { return requestsOf("listCertificates").size() == 1; }));
    Navigator::instance().clear();
    flush();

    // Network A is kept so it can be made current again further down.
    const ZelvoNetworkModelPtr networkA = AppState::userCurrentNetwork;
    // Making a second network makes it current, which is why the cache is expected empty right
    // after.
    const QString networkB = makeNetwork(QStringLiteral("Second"));
    EXPECT_TRUE(AppState::allCerts.isEmpty()) << "switching networks drops the old network's keys";

    QPointer<CertificateListScreen> onB = open();
    EXPECT_TRUE(onB->keys().isEmpty());
    // A save answer is set, so only the screen's own refusal can keep the export from writing.
    desktop.saveAnswer = QDir::temp().filePath(QStringLiteral("never.json"));
    runTask(onB->callExport(keyOfA));
    runTask(onB->callExportCli(keyOfA));
    // A's key is used for export, command line and removal while B is current. None of these may
    // reach the desktop or the backend.
    runTask(onB->removeCertificate(keyOfA));
    EXPECT_TRUE(desktop.saveRequests.empty());
    EXPECT_TRUE(desktop.shared.isEmpty());
    EXPECT_TRUE(requestsOf("deleteCertificate").empty());

    // A listing of A that ends once B is current is not kept as B's.
    ASSERT_TRUE(Utils::saveCurrentNetwork(networkA));
    // The task is only created here, while A is current. Running it below lets it end after the
    // switch.
    auto listing = ApiCaller::shared().listZelvoCertificates();
    // B becomes current before the listing's answer comes in.
    ASSERT_TRUE(Utils::saveCurrentNetwork(AppState::userNetworkMap->value(networkB)));
    // The result is dropped because the network changed while it ran, so the call yields no keys.
    EXPECT_TRUE(runTask(std::move(listing)).isEmpty());
    // Nothing from A's listing is stored as B's keys.
    EXPECT_TRUE(AppState::currentNetworkCerts().isEmpty());
}

} // namespace
