/*
 * Shows the overlays every screen shares: snack bars through the root messenger, with a flag that
 * drops bursts; toasts; alert dialogs for errors and removal confirmation; the nickname bottom
 * sheet; and the help dialogs, whose paragraphs are built here. Each entry first checks that a
 * screen is mounted, and some fall back to the last built screen. It then hands a new state object
 * to the navigator, or to a dialog's show.
 */
#include "widgets/elements.h"

#include "core/base/scheduler.h"
#include "core/utils/translations.h"
#include "shell/app_contexts.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "shell/snack_bar_messenger.h"
#include "widgets/alert_dialog.h"
#include "widgets/help_dialog.h"

#include <QPointer>

namespace {

// Returns the given context when it is mounted, else the last built one when that is mounted, else
// an empty context that tests false.
ScreenContext contextOrLastBuilt(const ScreenContext &context)
{
    if (isMounted(context))
        return context;
    const ScreenContext last = AppContexts::lastBuildContext();
    return isMounted(last) ? last : ScreenContext();
}

void showHelp(const ScreenContext &context, const QString &header, std::vector<HelpDialog::Paragraph> paragraphs)
{
    // The context only decides whether the help dialog appears; HelpDialog::show does not take it.
    if (!isMounted(context))
        return;
    HelpDialog::show(new HelpDialog(header, std::move(paragraphs)));
}

// The four key features of a help text, each a bullet.
void addBullets(std::vector<HelpDialog::Paragraph> &paragraphs, std::initializer_list<const char *> keys)
{
    // The heading paragraph has a lead and no text. Each bullet has "• " as its lead and the
    // translated text after it.
    paragraphs.push_back({Utils::getString("key_features"), {}});
    for (const char *key : keys)
        paragraphs.push_back({QStringLiteral("• "), Utils::getString(key)});
}

} // namespace

void Elements::showSnackBar(const ScreenContext &context, const QString &message)
{
    // While the flag is set the message is dropped, and each dropped call schedules its own reset
    // after 2000 ms. The flag clears at whichever pending reset fires first.
    if (snackBarShowing) {
        zelvo::scheduler().singleShot(droppedSnackBarFlagResetMs, [] { snackBarShowing = false; });
        return;
    }
    // The 4000 ms reset outlasts the 3000 ms display, so a message asked for right after one fades
    // can still be dropped for about a second.
    zelvo::scheduler().singleShot(snackBarFlagResetMs, [] { snackBarShowing = false; });
    // Every screen lies under the root, whose messenger shows the snack bars of all of them, the
    // context's (or the last built screen's) as well as those asked for without one.
    Q_UNUSED(context);
    // The messenger is handed a callback that sets the flag to true again.
    SnackBarMessenger::instance().show({message, snackBarDurationMs, [] { snackBarShowing = true; }});
}

void Elements::showCircularSnackBar(const QString &message)
{
    // Only the navigator context is checked, and the toast uses the messenger's own duration.
    if (!AppContexts::getNavigatorContext())
        return;
    ToastMessenger::instance().show({message, ToastMessenger::toastDurationMs, {}});
}

void Elements::showError(const ScreenContext &context, const QString &title, const QString &message,
                         std::function<void()> callback)
{
    // The fallback context only gates the call: AlertDialog::show takes just the dialog.
    if (!contextOrLastBuilt(context))
        return;
    AlertDialog::show(new AlertDialog(
        title, message,
        {{Utils::getString("ok"), QStringLiteral("errorOk"), [callback = std::move(callback)](AlertDialog &dialog) {
              // The dialog is closed before the callback runs.
              dialog.close();
              if (callback)
                  callback();
          }}}));
}

void Elements::confirmDialog(const ScreenContext &context, std::function<void()> onConfirm, const QString &title)
{
    if (!isMounted(context))
        return;
    AlertDialog::show(new AlertDialog(
        title, {},
        {{Utils::getString("cancel"), QStringLiteral("confirmCancel"), [](AlertDialog &dialog) { dialog.close(); }},
         {Utils::getString("yes_remove_it"), QStringLiteral("confirmYes"),
          [onConfirm = std::move(onConfirm)](AlertDialog &dialog) {
              // Unlike in the error dialog, the action runs before the dialog closes. An empty
              // action only closes it.
              if (onConfirm)
                  onConfirm();
              dialog.close();
          }}}));
}

void Elements::showEnterUserOrDeviceDetailsBottomSheet(bool isUser, NicknameSheet::Answer answer)
{
    // Checks the last built screen, because no context is passed in.
    if (!isMounted(AppContexts::lastBuildContext()))
        return;
    // One sheet at a time: a link that comes while one is open (a burst of them) takes its place.
    static QPointer<NicknameSheet> open;
    // The QPointer turns null once the old sheet is destroyed, so only a live sheet that still has
    // a route is removed before the new one takes its place.
    if (open && open->route())
        Navigator::instance().remove(open->route());
    Route::Options options;
    options.kind = Route::Kind::BottomSheet;
    auto *sheet = new NicknameSheet(isUser, std::move(answer));
    open = sheet;
    Navigator::instance().push(
        new Route(viewUrl(QStringLiteral("Zelvomesh.Widgets"), QStringLiteral("NicknameSheetView")), sheet, options));
}

void Elements::showTrenvikKeyDescriptionDialog(const ScreenContext &context)
{
    std::vector<HelpDialog::Paragraph> paragraphs{
        {Utils::getString("the_trenvik_key"), Utils::getString("trenvik_key_description")}};
    // Each of the four keys gives one bullet under the "key features" heading.
    addBullets(paragraphs, {"trenvik_key_automated_integration", "trenvik_key_predefined_hub_assignment",
                            "trenvik_key_revocation_and_expiry", "trenvik_key_strong_security"});
    showHelp(context, Utils::getString("trenvik_key"), std::move(paragraphs));
}

void Elements::showQuillonHubDescriptionDialog(const ScreenContext &context)
{
    std::vector<HelpDialog::Paragraph> paragraphs{
        {Utils::getString("the_quillon_hub"), Utils::getString("quillon_hub_description")}};
    addBullets(paragraphs, {"quillon_hubs_device_grouping", "quillon_hubs_flexibility", "quillon_hubs_blind_node_option",
                            "quillon_hubs_enhanced_security"});
    showHelp(context, Utils::getString("quillon_hub_s"), std::move(paragraphs));
}

void Elements::showRolesDescriptionDialog(const ScreenContext &context)
{
    // No bullets here: each role is a paragraph with its name as lead, and the closing note has no
    // lead.
    showHelp(context, Utils::getString("different_user_roles"),
             {{Utils::getString("the_owner"), Utils::getString("owner_role_description")},
              {Utils::getString("the_network_admin"), Utils::getString("network_admin_role_description")},
              {Utils::getString("a_hub_admin"), Utils::getString("hub_admin_role_description")},
              {Utils::getString("a_device"), Utils::getString("device_role_description")},
              {{}, Utils::getString("user_roles_note")}});
}

void Elements::showZelvoVPNDialog(const ScreenContext &context)
{
    // The two translated halves are joined into one paragraph with no lead.
    showHelp(context, Utils::getString("zelvo_vpn"),
             {{{}, Utils::getString("zelvo_vpn_description_part1") + Utils::getString("zelvo_vpn_description_part2")}});
}

void Elements::showZelvoProfileTransferHelpDialog(const ScreenContext &context)
{
    showHelp(context, Utils::getString("zelvo_profile_transfer"),
             {{{}, Utils::getString("zelvo_profile_transfer_description")}});
}
