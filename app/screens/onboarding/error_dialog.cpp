/*
 * Shows onboarding errors as a modal dialog route or as a snack bar, each only when the given
 * context or, failing that, the last built screen is mounted. The dialog's OK removes its own
 * route through the navigator.
 */
#include "screens/onboarding/error_dialog.h"

#include "shell/app_contexts.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "shell/snack_bar_messenger.h"

void OnboardingErrorDialog::showError(const ScreenContext &context, const QString &title, const QString &message)
{
    // A given context that is no longer mounted falls back to the last built screen.
    const ScreenContext on = isMounted(context) ? context : AppContexts::lastBuildContext();
    if (!isMounted(on))
        return;
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    // Tapping outside does not close it; only OK does.
    options.barrierDismissible = false;
    Navigator::instance().push(new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Onboarding"),
                                                 QStringLiteral("OnboardingErrorDialogView")),
                                         new OnboardingErrorDialog(title, message), options));
}

void OnboardingErrorDialog::ok()
{
    // Does nothing when the dialog holds no route.
    if (route())
        Navigator::instance().remove(route());
}

void OnboardingErrorDialog::showSnackBar(const ScreenContext &context, const QString &text)
{
    if (isMounted(context) || isMounted(AppContexts::lastBuildContext()))
        SnackBarMessenger::instance().show({text, SnackBarMessenger::defaultDurationMs, {}});
}
