/*
 * The splash's next route is the onboarding screen's, with the flag passed through.
 */
#include "screens/loading/start_screen_route.h"

#include "screens/onboarding/onboarding_screen.h"

Route *makeStartScreenRoute(bool wasRemovedFromNetwork)
{
    return OnboardingScreen::makeRoute(wasRemovedFromNetwork);
}
