// Joining from this device: the pairing code with its QR code and its failed view; the join-pass
// screen in each of its states and its code sheet, against the stand-in.
#include "gallery.h"

#include "core/network/api_caller.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/security/preferences_store.h"
#include "core/state/app_state.h"
#include "core/utils/translations.h"
#include "screens/pairing/add_network_qr_code_screen.h"
#include "screens/pairing/orvella_scan_screen.h"
#include "shell/navigator.h"
#include "shell/snack_bar_messenger.h"
#include "support/run_task.h"

#include <QPointer>
#include <stdexcept>

namespace {

// Leaves the navigator empty while the shot's clock still runs, so no screen outlives it.
class ClearsTheNavigator : public QObject {
public:
    // Undoes everything a pairing shot may leave behind: screens, snack bars, and the backend's
    // injected faults and overrides, so the next shot starts without slow or failing answers.
    ~ClearsTheNavigator() override
    {
        Navigator::instance().clear();
        SnackBarMessenger::instance().clear();
        // Two kinds are cleared: the "cmd" faults are the delays that slow() sets, the "op"
        // overrides are the error answers that pairingCode sets.
        gallery::backend().control(Json{{"cmd", "clearFaults"}});
        gallery::backend().control(Json{{"op", "clearOverrides"}});
    }
};

// A fresh installation pointed at the stand-in, texts in the gallery's language, the root view empty.
void freshInstallation(gallery::Stage &stage)
{
    gallery::backend();
    gallery::useLocale();
    Navigator::instance().clear();
    SnackBarMessenger::instance().clear();
    // Handed to the stage with keep, so the cleanup in its destructor is tied to the stage's
    // lifetime.
    stage.keep(new ClearsTheNavigator);
}

// This device's keys made and known to the stand-in, as the start screen leaves them.
void keysAndHandshake()
{
    // The flag is saved and authentication checked before the keys are generated, and the
    // handshake comes last because it needs those keys; a false result throws, so no shot is taken
    // without it.
    Utils::saveToUserDefaults(QStringLiteral("isEncryptedApp3"), true);
    AuthService::checkAuthentication();
    Utils::generateAndSaveUserKeys();
    if (!zelvo::test::runTask(ApiCaller::shared().processHandShake()))
        throw std::runtime_error("the handshake with the stand-in failed");
}

void pairingCode(gallery::Stage &stage, bool failed)
{
    freshInstallation(stage);
    keysAndHandshake();
    // devicePending answers with an error as many times as the screen makes registration attempts,
    // so each attempt fails and the screen ends in its failed state.
    if (failed)
        gallery::backend().control(Json{{"op", "override"},
                                        {"function", "devicePending"},
                                        {"error", "no"},
                                        {"times", AddNetworkQrCodeScreen::registrationAttempts}});
    Route *route = Navigator::instance().push(AddNetworkQrCodeScreen::makeRoute([] {}));
    stage.load("import Zelvomesh\nMain {}");
    QPointer<AddNetworkQrCodeScreen> screen = qobject_cast<AddNetworkQrCodeScreen *>(route->screen());
    // Waits until validation has ended, then requires failed() to match the shot's variant; a
    // timeout, a destroyed screen or the wrong outcome all throw.
    if (!stage.waitUntil([&] { return !screen || !screen->validating(); }) || !screen || screen->failed() != failed)
        throw std::runtime_error("the pairing code did not reach the state wanted");
    // A few seconds of its count gone.
    stage.advance(failed ? 500 : 7000);
}

// An account with a network of its own and two more devices, and a pass for two of them.
void networkWithPass(gallery::Stage &stage)
{
    freshInstallation(stage);
    keysAndHandshake();
    const NetworkSetupResponsePtr setup = gallery::ownNetwork();
    // Both devices go into the network just created, under the current user's ID, or an empty ID
    // when AppState holds none.
    for (const char *name : {"Living-room TV", "Studio laptop"})
        gallery::backend().control(Json{{"op", "addDevice"},
                                        {"networkID", setup->networkID->toStdString()},
                                        {"userID", AppState::userID.value_or(QString()).toStdString()},
                                        {"deviceInfo", {{"name", name}, {"model", "linux - gallery"}}}});
    // "bp_gallery" is the code the join-pass shots validate and redeem; "bp_unknown" in the error
    // shot is never issued, so it fails validation.
    gallery::backend().control(Json{{"op", "issuePass"},
                                    {"code", "bp_gallery"},
                                    {"maxDevices", 3},
                                    {"remaining", 2},
                                    {"adminNetworkName", "Northwind servers"},
                                    {"hubDevices", {{"srv-fra", {{"deviceName", "Frankfurt gateway"}}},
                                                    {"srv-lis", {{"deviceName", "Lisbon gateway"}}}}}});
    // The group listing runs to completion before any screen is pushed; its result is not checked,
    // unlike the handshake's.
    zelvo::test::runTask(ApiCaller::shared().listGroups());
}

OrvellaScanScreen *joinPass(gallery::Stage &stage, std::optional<QString> code = std::nullopt)
{
    // With no code the screen starts as a scanner (the scanning and code-sheet shots); with a code
    // the shots wait for it to validate.
    Route *route = Navigator::instance().push(OrvellaScanScreen::makeRoute(std::move(code)));
    stage.load("import Zelvomesh\nMain {}");
    return qobject_cast<OrvellaScanScreen *>(route->screen());
}

void until(gallery::Stage &stage, QPointer<OrvellaScanScreen> screen, OrvellaScanScreen::OrvellaState state)
{
    // A timeout and a destroyed screen both throw; on success 500 ms more run so the state's view
    // settles before the picture.
    if (!stage.waitUntil([&] { return !screen || screen->state() == state; }) || !screen)
        throw std::runtime_error("the join-pass screen did not reach the state wanted");
    stage.advance(500);
}

// The answers of the pass's functions come this late, and the clock does not wait for them, so
// the screen shows its wait.
void slow(gallery::Stage &stage, const char *function)
{
    gallery::backend().control(Json{{"cmd", "fault"}, {"kind", "delay"}, {"function", function}, {"ms", 1500}});
    // With holds off, advancing the stage no longer waits for the delayed answer, so the shot
    // catches the screen mid-wait.
    stage.clock().setHoldsForRealWaits(false);
}

QPointer<OrvellaScanScreen> passSelection(gallery::Stage &stage)
{
    networkWithPass(stage);
    QPointer<OrvellaScanScreen> screen = joinPass(stage, QStringLiteral("bp_gallery"));
    until(stage, screen, OrvellaScanScreen::OrvellaState::valid);
    // join() moves the screen from valid to selectDevices; the returned pointer lets the shots
    // below act on that same screen.
    screen->join();
    until(stage, screen, OrvellaScanScreen::OrvellaState::selectDevices);
    return screen;
}

} // namespace

ZELVO_GALLERY_SHOT("pairing-code", [](gallery::Stage &s) { pairingCode(s, false); });
ZELVO_GALLERY_SHOT("pairing-code-failed", [](gallery::Stage &s) { pairingCode(s, true); });
// No code passed, so the screen stays in its scanning state.
ZELVO_GALLERY_SHOT("join-pass-scanning", [](gallery::Stage &s) {
    networkWithPass(s);
    joinPass(s);
    s.advance(500);
});
ZELVO_GALLERY_SHOT("join-pass-code-sheet", [](gallery::Stage &s) {
    networkWithPass(s);
    OrvellaScanScreen *screen = joinPass(s);
    // The code is filled in before the sheet opens, so the sheet shows a link carrying the issued
    // pass code.
    screen->setManualCode(QStringLiteral("https://zelvomesh.app/bp/bp_gallery"));
    screen->showCodeInputSheet();
    s.advance(500);
});
ZELVO_GALLERY_SHOT("join-pass-validating", [](gallery::Stage &s) {
    networkWithPass(s);
    // The delay is set before the screen is pushed, so its very first validate call is the slow
    // one.
    slow(s, "v1/orvella/validate");
    QPointer<OrvellaScanScreen> screen = joinPass(s, QStringLiteral("bp_gallery"));
    until(s, screen, OrvellaScanScreen::OrvellaState::validating);
});
ZELVO_GALLERY_SHOT("join-pass-valid", [](gallery::Stage &s) {
    networkWithPass(s);
    until(s, joinPass(s, QStringLiteral("bp_gallery")), OrvellaScanScreen::OrvellaState::valid);
});
ZELVO_GALLERY_SHOT("join-pass-select-devices", [](gallery::Stage &s) { passSelection(s); });
ZELVO_GALLERY_SHOT("join-pass-select-devices-at-limit", [](gallery::Stage &s) {
    QPointer<OrvellaScanScreen> screen = passSelection(s);
    const QList<DevicePtr> offered = screen->getSelectableDevices();
    // Selects the first offered device not yet selected and stops there, adding exactly one device
    // to the selection.
    for (const DevicePtr &device : offered)
        if (!screen->isSelected(device->deviceID)) {
            screen->toggleDevice(device->deviceID);
            break;
        }
    s.advance(300);
});
ZELVO_GALLERY_SHOT("join-pass-joining", [](gallery::Stage &s) {
    QPointer<OrvellaScanScreen> screen = passSelection(s);
    // The redeem is slowed before confirmJoin, so the screen holds in joining long enough to be
    // captured.
    slow(s, "v1/orvella/redeem");
    screen->confirmJoin();
    until(s, screen, OrvellaScanScreen::OrvellaState::joining);
});
ZELVO_GALLERY_SHOT("join-pass-success", [](gallery::Stage &s) {
    QPointer<OrvellaScanScreen> screen = passSelection(s);
    screen->confirmJoin();
    // No delay here, so the redeem answers and the screen reaches success; a timeout or a closed
    // screen throws.
    if (!s.waitUntil([&] { return !screen || screen->state() == OrvellaScanScreen::OrvellaState::success; }) || !screen)
        throw std::runtime_error("the pass was not redeemed");
    // Before the screen closes itself.
    s.advance(400);
});
ZELVO_GALLERY_SHOT("join-pass-error", [](gallery::Stage &s) {
    networkWithPass(s);
    until(s, joinPass(s, QStringLiteral("bp_unknown")), OrvellaScanScreen::OrvellaState::error);
});
