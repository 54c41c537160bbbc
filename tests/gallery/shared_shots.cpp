// The shared dialogs, snack bars and toasts over a page, and the server-warning overlay, as
// the root view shows them.
#include "gallery.h"

#include "core/utils/translations.h"
#include "screens/assistant/widgets/warning_overlay_voice.h"
#include "screens/main_page/placeholder_page.h"
#include "shell/app_contexts.h"
#include "shell/navigator.h"
#include "shell/snack_bar_messenger.h"
#include "shell/warning_overlay.h"
#include "widgets/elements.h"

namespace {

// The root view over a plain page, with the routes the shot pushes.
ScreenState *root(gallery::Stage &stage)
{
    // The navigator, both messengers and the snack-bar flag live for the whole process, so each is
    // emptied first; otherwise routes, queued messages or a snack bar from the shot before would
    // show in this one.
    Navigator::instance().clear();
    SnackBarMessenger::instance().clear();
    ToastMessenger::instance().clear();
    Elements::snackBarShowing = false;
    // The placeholder page is pushed before the scene is loaded, and its screen is what the shots
    // show their dialogs over.
    Route *page = Navigator::instance().push(PlaceholderPage::makeRoute(QStringLiteral("home"), QStringLiteral("ZelvomeshPage")));
    stage.load("import Zelvomesh\nMain {}");
    return page->screen();
}

// Shows the server warning over the root page; block picks the blocking variant and its own
// Markdown message with a link, so the two shots show both texts and link forms.
void overlay(gallery::Stage &stage, bool block)
{
    root(stage);
    auto warning = std::make_shared<WarningModel>();
    warning->warningID = QStringLiteral("gallery");
    warning->block = block;
    warning->message = block ? QStringLiteral("**Service update.** Your networks are read-only until 22:00 UTC. "
                                              "See the [help videos](zelvomesh://open/settings/faq).")
                             : QStringLiteral("Maintenance tonight from 22:00 UTC: tunnels may drop for a few minutes. "
                                              "[Open the settings](zelvomesh://open/settings)");
    // Installed before the overlay is built and pushed.
    AssistantWarningVoice::install();
    auto *page = new WarningOverlay(warning);
    // The shot never dismisses the overlay, so the callback does nothing.
    page->onDismiss([] {});
    Navigator::instance().push(WarningOverlay::makeRoute(page));
    // The stage clock is moved past the overlay's message delay, with three seconds more, before
    // the shot is taken.
    stage.advance(WarningOverlay::messageDelayMs + 3000);
}

// Takes any help-dialog function that needs only a screen context, shows it over a fresh root page
// and lets 500 ms pass before the shot.
void help(gallery::Stage &stage, void (*show)(const ScreenContext &))
{
    show(root(stage));
    stage.advance(500);
}

} // namespace

// The same overlay in its non-blocking form here and its blocking form on the next line.
ZELVO_GALLERY_SHOT("warning-overlay", [](gallery::Stage &s) { overlay(s, false); });
ZELVO_GALLERY_SHOT("warning-overlay-blocking", [](gallery::Stage &s) { overlay(s, true); });
ZELVO_GALLERY_SHOT("snack-bar", [](gallery::Stage &s) {
    // The snack bar is shown over the root page's screen, with a string from the application's
    // translations.
    Elements::showSnackBar(root(s), Utils::getString("recents_cleared"));
    s.advance(500);
});
ZELVO_GALLERY_SHOT("toast", [](gallery::Stage &s) {
    root(s);
    // The toast gets a translated text, the messenger's own duration and an empty last field.
    ToastMessenger::instance().show({Utils::getString("starting_the_vpn"), ToastMessenger::toastDurationMs, {}});
    s.advance(500);
});
ZELVO_GALLERY_SHOT("error-dialog", [](gallery::Stage &s) {
    Elements::showError(root(s), Utils::getString("whoops"), Utils::getString("hub_name_required"));
    s.advance(500);
});
ZELVO_GALLERY_SHOT("confirm-dialog", [](gallery::Stage &s) {
    // The application's own words in the shot's language, as the network page fills them in.
    QString message = Utils::getString("remove_device_confirmation");
    // Only the {deviceName} placeholder is filled in; the rest of the translated sentence stays as
    // it is.
    message.replace(QStringLiteral("{deviceName}"), QStringLiteral("Office printer"));
    Elements::confirmDialog(root(s), [] {}, message);
    s.advance(500);
});
ZELVO_GALLERY_SHOT("nickname-sheet", [](gallery::Stage &s) {
    // The nickname sheet is given no screen context, so the root page is recorded as the last
    // build context before it is shown.
    AppContexts::setLastBuildContext(root(s));
    Elements::showEnterUserOrDeviceDetailsBottomSheet(false, {});
    s.advance(500);
});
ZELVO_GALLERY_SHOT("help-trenvik-key", [](gallery::Stage &s) { help(s, Elements::showTrenvikKeyDescriptionDialog); });
ZELVO_GALLERY_SHOT("help-quillon-hub", [](gallery::Stage &s) { help(s, Elements::showQuillonHubDescriptionDialog); });
ZELVO_GALLERY_SHOT("help-roles", [](gallery::Stage &s) { help(s, Elements::showRolesDescriptionDialog); });
ZELVO_GALLERY_SHOT("help-zelvo-vpn", [](gallery::Stage &s) { help(s, Elements::showZelvoVPNDialog); });
ZELVO_GALLERY_SHOT("help-profile-transfer", [](gallery::Stage &s) { help(s, Elements::showZelvoProfileTransferHelpDialog); });
