#include "screens/loading/start_screen_route.h"

#include "screens/loading/start_screen_placeholder.h"

// PLACEHOLDER: the start screen (OnboardingScreen) is built by its own issue; until then the
// splash hands over to a stand-in that goes on to the tab container, as the start screen does
// when a network exists. Replace this body with the start screen's route.
Route *makeStartScreenRoute(bool wasRemovedFromNetwork)
{
    return StartScreenPlaceholder::makeRoute(wasRemovedFromNetwork);
}
