// The enrolment-key list with its sheets, pickers and dialogs, and the profile transfer screen
// with its sheets, over the root, with an owner's network of three hubs.
#include "gallery.h"

#include "core/base/scheduler.h"
#include "core/state/app_state.h"
#include "core/utils/translations.h"
#include "observable/observed_state.h"
#include "screens/keys/certificate_list_screen.h"
#include "screens/keys/certificate_options_sheet.h"
#include "screens/keys/expiry_pickers.h"
#include "screens/keys/generate_certificate_sheet.h"
#include "screens/keys/zelvo_profile_transfer_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "shell/snack_bar_messenger.h"
#include "widgets/elements.h"

#include <QFile>

namespace {

GroupModelPtr hub(const QString &id, const QString &name)
{
    auto h = std::make_shared<GroupModel>();
    h->groupID = id;
    h->networkID = QStringLiteral("net-7QK2");
    h->groupName = name;
    return h;
}

ZelvoCertificatePtr key(const QString &id, const QString &name, qint64 aheadMs, qint64 devices, qint64 inUse,
                        const QStringList &hubs)
{
    auto k = std::make_shared<ZelvoCertificate>();
    k->certificateID = id;
    k->deviceID = QStringLiteral("me");
    k->networkID = QStringLiteral("net-7QK2");
    k->ownerID = QStringLiteral("owner");
    k->role = ZelvomeshRole::owner;
    k->friendlyName = name;
    // expireAt holds the deadline as a decimal string of milliseconds since the epoch; for
    // example, aheadMs of 5 * hour puts it 18,000,000 ms after the present.
    k->expireAt = QString::number(zelvo::nowMsSinceEpoch() + aheadMs);
    k->numberOfDevices = devices;
    k->devicesInUse = inUse;
    // Every hub ID passed in is marked true in groupIDs, so the key lists each of them as one of
    // its hubs.
    for (const QString &h : hubs)
        k->groupIDs.insert(h, true);
    return k;
}

// An owner's network with three hubs and, unless `withKeys` is false, four keys listed before;
// texts in the gallery's language; the root over a plain page. The stand-in answers no request of this user, so
// what the shot seeds stays.
void ownerNetwork(gallery::Stage &stage, bool withKeys = true)
{
    // Called only for its side effect; the returned backend is not used in this function.
    gallery::backend();
    QFile texts(QStringLiteral(ZELVO_SOURCE_DIR "/assets/translations.json"));
    // If the file cannot be opened, the translations from before stay in place.
    if (texts.open(QIODevice::ReadOnly))
        Utils::setTranslationsMap(Json::parse(texts.readAll().toStdString(), nullptr, false));
    gallery::useLocale();

    // The reset comes first, so every field set below starts from a clean state rather than one
    // mixed with an earlier shot's.
    AppState::resetAllFields();
    auto home = std::make_shared<ZelvoNetworkModel>();
    home->networkID = QStringLiteral("net-7QK2");
    home->deviceID = QStringLiteral("me");
    home->friendlyName = QStringLiteral("Home lab");
    // The network must be both in the map and the current one, and it carries the same ID as every
    // hub and key built here.
    AppState::userNetworkMap->insert(QStringLiteral("net-7QK2"), home);
    AppState::setUserCurrentNetwork(home);
    AppState::userRole = ZelvomeshRole::owner;
    *AppState::allGroups = {hub(QStringLiteral("hub-home"), QStringLiteral("Home")),
                            hub(QStringLiteral("hub-ci"), QStringLiteral("Build farm")),
                            hub(QStringLiteral("hub-guests"), QStringLiteral("Guests"))};
    // hour is 3,600,000 ms and day is 86,400,000 ms, the units that aheadMs expects.
    const qint64 hour = 3'600'000, day = 24 * hour;
    // Cleared even when withKeys is false, so the empty shot shows no key left over from an
    // earlier one.
    AppState::allCerts.clear();
    if (withKeys)
        AppState::allCerts = {
            key(QStringLiteral("cert_ci"), QStringLiteral("CI runners"), 400 * day, 20, 7,
                {QStringLiteral("hub-ci")}),
            key(QStringLiteral("cert_lab"), QStringLiteral("Lab machines"), 45 * day, 5, 5,
                {QStringLiteral("hub-home"), QStringLiteral("hub-ci")}),
            key(QStringLiteral("cert_guest"), QStringLiteral("Guest laptop"), 3 * day, 1, 0,
                {QStringLiteral("hub-guests")}),
            key(QStringLiteral("cert_demo"), QStringLiteral("Conference demo"), 5 * hour, 3, 1,
                {QStringLiteral("hub-guests")}),
        };
    // Ties the seeded key list to the current network's ID.
    AppState::allCertsNetworkID = QStringLiteral("net-7QK2");
    // Refreshed only after every AppState write above, so the observed state picks up all of them
    // at once.
    ObservedState::instance().refresh();

    // The navigator, the snack bars and the showing flag are cleared so the shot opens with no
    // route or message from an earlier shot.
    Navigator::instance().clear();
    SnackBarMessenger::instance().clear();
    Elements::snackBarShowing = false;
    Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("settings"), QStringLiteral("SettingsScreen")));
    // The root is loaded after the placeholder route is pushed, so it comes up over that page.
    stage.load("import Zelvomesh\nMain {}");
}

template <class T>
T *topScreen()
{
    // Returns null when there is no route, or when the top screen is not a T.
    Route *route = Navigator::instance().top();
    return route ? qobject_cast<T *>(route->screen()) : nullptr;
}

CertificateListScreen *keyList(gallery::Stage &stage, bool withKeys = true)
{
    // The list is pushed over the placeholder page, and 500 ms then pass on the stage before its
    // screen is returned.
    ownerNetwork(stage, withKeys);
    Route *route = Navigator::instance().push(CertificateListScreen::makeRoute());
    stage.advance(500);
    return qobject_cast<CertificateListScreen *>(route->screen());
}

GenerateCertificateSheet *generateSheet(gallery::Stage &stage)
{
    CertificateListScreen *list = keyList(stage);
    list->showGenerateCertificate();
    stage.advance(500);
    // Yields null if the sheet did not end up on top.
    return topScreen<GenerateCertificateSheet>();
}

ZelvoProfileTransferScreen *transfer(gallery::Stage &stage, bool importOnly)
{
    // The transfer shots use the network without keys.
    ownerNetwork(stage, false);
    Route *route = Navigator::instance().push(ZelvoProfileTransferScreen::makeRoute(importOnly));
    stage.advance(500);
    return qobject_cast<ZelvoProfileTransferScreen *>(route->screen());
}

} // namespace

ZELVO_GALLERY_SHOT("keys-list", [](gallery::Stage &s) { keyList(s); });
ZELVO_GALLERY_SHOT("keys-empty", [](gallery::Stage &s) {
    keyList(s, false);
    s.advance(1000);
});
ZELVO_GALLERY_SHOT("keys-options", [](gallery::Stage &s) {
    // cert_lab is the full key (5 of 5) that sits in two hubs.
    keyList(s)->showCertOptions(QStringLiteral("cert_lab"));
    s.advance(500);
});
ZELVO_GALLERY_SHOT("keys-remove-confirm", [](gallery::Stage &s) {
    CertificateListScreen *list = keyList(s);
    // cert_guest is the key with 3 days left and no device in use.
    list->confirmCertificateRemove(list->keyById(QStringLiteral("cert_guest")));
    s.advance(500);
});
ZELVO_GALLERY_SHOT("keys-exhausted-warning", [](gallery::Stage &s) {
    CertificateListScreen *list = keyList(s);
    // Shows an error over the list, with its title and text looked up under the keys whoops and
    // maximum_devices_export_cli.
    Elements::showError(list, Utils::getString(QStringLiteral("whoops")),
                        Utils::getString(QStringLiteral("maximum_devices_export_cli")));
    s.advance(500);
});
ZELVO_GALLERY_SHOT("keys-generate-empty", [](gallery::Stage &s) { generateSheet(s); });
ZELVO_GALLERY_SHOT("keys-generate-filled", [](gallery::Stage &s) {
    GenerateCertificateSheet *sheet = generateSheet(s);
    sheet->setFriendlyName(QStringLiteral("Render nodes"));
    sheet->setNumberOfDevices(QStringLiteral("12"));
    // The expiry is 90 days after today in local time, at 18:00.
    sheet->setExpiryFromPick(zelvo::localNow().date().addDays(90), QTime(18, 0));
    sheet->openHubSelection();
    s.advance(500);
    // The hub selection pushed by openHubSelection is found on top after the advance; if it is
    // absent, the shot goes on with no hubs ticked.
    if (auto *selection = topScreen<ScreenState>()) {
        // The calls go by name through the meta-object, so a missing method makes invokeMethod
        // return false instead of failing the build; rows 1 and 2 are ticked before
        // triggerCallback runs.
        QMetaObject::invokeMethod(selection, "setSelected", Q_ARG(int, 1), Q_ARG(bool, true));
        QMetaObject::invokeMethod(selection, "setSelected", Q_ARG(int, 2), Q_ARG(bool, true));
        QMetaObject::invokeMethod(selection, "triggerCallback");
    }
    s.advance(500);
});
ZELVO_GALLERY_SHOT("keys-generate-refused", [](gallery::Stage &s) {
    GenerateCertificateSheet *sheet = generateSheet(s);
    sheet->setFriendlyName(QStringLiteral("Render nodes"));
    // A count of 1000 is entered for the refused case.
    sheet->setNumberOfDevices(QStringLiteral("1000"));
    // The task is held in a local until the lambda ends, so it stays alive across the advance
    // below.
    [[maybe_unused]] auto checking = sheet->generateKey();
    s.advance(500);
});
ZELVO_GALLERY_SHOT("keys-expiry-date", [](gallery::Stage &s) {
    GenerateCertificateSheet *sheet = generateSheet(s);
    sheet->openExpiryPickers();
    s.advance(300);
    if (auto *picker = topScreen<ExpiryDatePicker>()) {
        // The picker takes a zero-based month, so month() - 1 is passed; a date in month 3 goes in
        // as 2.
        const QDate day = picker->first().addDays(9);
        picker->select(day.year(), day.month() - 1, day.day());
    }
    s.advance(300);
});
ZELVO_GALLERY_SHOT("keys-expiry-time", [](gallery::Stage &s) {
    generateSheet(s);
    // The time picker is shown directly at 18:30, with an empty second argument.
    ExpiryTimePicker::show(new ExpiryTimePicker(QTime(18, 30), {}));
    s.advance(800);
});
ZELVO_GALLERY_SHOT("profile-transfer", [](gallery::Stage &s) { transfer(s, false); });
ZELVO_GALLERY_SHOT("profile-transfer-import-only", [](gallery::Stage &s) { transfer(s, true); });
ZELVO_GALLERY_SHOT("profile-export-sheet", [](gallery::Stage &s) {
    ZelvoProfileTransferScreen *screen = transfer(s, false);
    // Both fields match before the dialog opens, so the sheet comes up already filled.
    screen->setExportPassword(QStringLiteral("turtle-42"));
    screen->setExportPasswordConfirm(QStringLiteral("turtle-42"));
    screen->showExportDialog();
    s.advance(500);
});
ZELVO_GALLERY_SHOT("profile-export-mismatch", [](gallery::Stage &s) {
    ZelvoProfileTransferScreen *screen = transfer(s, false);
    // Here the dialog opens first and the two passwords differ, so exportFromSheet runs against
    // the sheet on top with mismatched entries.
    screen->showExportDialog();
    screen->setExportPassword(QStringLiteral("turtle-42"));
    screen->setExportPasswordConfirm(QStringLiteral("turtle-24"));
    s.advance(300);
    [[maybe_unused]] auto pressing = screen->exportFromSheet(topScreen<ProfileTransferSheet>());
    s.advance(500);
});
ZELVO_GALLERY_SHOT("profile-import-sheet", [](gallery::Stage &s) {
    transfer(s, true)->showImportDialog();
    s.advance(500);
});
ZELVO_GALLERY_SHOT("profile-import-pasted", [](gallery::Stage &s) {
    ZelvoProfileTransferScreen *screen = transfer(s, true);
    // A JSON text with password and payload fields is pasted before the dialog opens, so the sheet
    // shows it.
    screen->setPastedProfile(QStringLiteral("{\"password\":\"U2FsdGVkX1+3kq9...\",\"payload\":\"U2FsdGVkX19v4T...\"}"));
    screen->setImportPassword(QStringLiteral("turtle-42"));
    screen->showImportDialog();
    s.advance(500);
});
ZELVO_GALLERY_SHOT("profile-import-confirm", [](gallery::Stage &s) {
    ZelvoProfileTransferScreen *screen = transfer(s, true);
    screen->setPastedProfile(QStringLiteral("{\"password\":\"U2FsdGVkX1+3kq9...\",\"payload\":\"U2FsdGVkX19v4T...\"}"));
    screen->setImportPassword(QStringLiteral("turtle-42"));
    screen->showImportDialog();
    s.advance(300);
    // pressImport is given the sheet found on top after 300 ms.
    screen->pressImport(topScreen<ProfileTransferSheet>());
    s.advance(500);
});
