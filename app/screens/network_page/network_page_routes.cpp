/*
 * Each maker calls its hook when set, else builds a PlaceholderPage with a back arrow that names
 * the screen meant to go there; the network switcher's fallback pushes such a page itself.
 */
#include "screens/network_page/network_page_routes.h"

#include "screens/main_page/placeholder_page.h"
#include "shell/navigator.h"

namespace NetworkPageRoutes {

// Each factory that main.cpp sets, else a marked PLACEHOLDER page.

Route *makeExitNodeScreen(const DevicePtr &device)
{
    if (exitNodeScreen)
        return exitNodeScreen(device);
    // The device id is appended so the placeholder shows which device; a null device leaves
    // "ExitNodeScreen " with a trailing space.
    return PlaceholderPage::makeRoute(QStringLiteral("bt_exit_node"),
                                      QStringLiteral("ExitNodeScreen ") + (device ? device->deviceID : QString()), true);
}

Route *makeSearchDevices()
{
    if (searchDevices)
        return searchDevices();
    return PlaceholderPage::makeRoute(QStringLiteral("search_devices"), QStringLiteral("SearchDevicesScreen"), true);
}

Route *makeHubSelection(const HubSelection &selection)
{
    if (hubSelection)
        return hubSelection(selection);
    return PlaceholderPage::makeRoute(QStringLiteral("reassign_to_hub_role"), QStringLiteral("GroupSelectionScreen"), true);
}

Route *makeJoinAnotherNetwork(std::function<void()> onJoined)
{
    // onJoined reaches only the hook; the placeholder drops it, so it never runs there.
    if (joinAnotherNetwork)
        return joinAnotherNetwork(std::move(onJoined));
    return PlaceholderPage::makeRoute(QStringLiteral("join_zelvo_network"), QStringLiteral("AddNetworkQrCodeScreen"), true);
}

void showNetworkSwitcher(const ScreenContext &context, std::function<void()> joinAnother)
{
    if (networkSwitcher) {
        networkSwitcher(context, std::move(joinAnother));
        return;
    }
    // The placeholder is pushed only while the context is still mounted; otherwise nothing is
    // shown.
    if (isMounted(context))
        Navigator::instance().push(
            PlaceholderPage::makeRoute(QStringLiteral("zelvo_network"), QStringLiteral("NetworkSwitchDialog"), true));
}

} // namespace NetworkPageRoutes
