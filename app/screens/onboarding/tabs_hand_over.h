#pragma once
// The hand-over to the tabs once a network is made, joined or imported: the tabs replace the
// whole route stack, so nothing under them leads back to the start screen (whose "create" would
// make a second network) or to an old tab container.

#include "screens/main_page/network_container_screen.h"
#include "shell/navigator.h"
#include "shell/route.h"

#include <vector>

namespace OnboardingHandOver {

inline Route *toTabs()
{
    Navigator &navigator = Navigator::instance();
    std::vector<Route *> below;
    for (int row = 0; row < navigator.depth(); ++row)
        below.push_back(navigator.data(navigator.index(row), Navigator::RouteRole).value<Route *>());
    Route *tabs = navigator.push(NetworkContainerScreen::makeRoute());
    // From the top down, each only while it is still there: one leaving may close another.
    for (auto it = below.rbegin(); it != below.rend(); ++it)
        if (*it && navigator.contains(*it))
            navigator.remove(*it);
    return tabs;
}

} // namespace OnboardingHandOver
