#pragma once
// The screens the network page opens that live in other groups of screens: the application sets
// each factory (main.cpp); until a screen exists a marked placeholder page stands in for it. The
// page pushes the route it is given and learns of its end through Route::onPopped, so a factory
// leaves onPopped unset.

#include "models/device.h"
#include "models/group_model.h"
#include "models/ordered_map.h"
#include "shell/screen_state.h"

#include <QList>
#include <functional>

class Route;

namespace NetworkPageRoutes {

// What the hub selection screen is opened with, and where its choice goes.
struct HubSelection {
    QList<GroupModelPtr> hubs;
    DevicePtr device;
    // The screen may change the device's admin rights.
    bool canChangeAdmin = false;
    // The network-admin switch starts on.
    bool initialNetworkAdmin = false;
    // (the selection screen, hub id -> member, network admin, hub id -> hub admin); the page
    // closes the selection screen.
    std::function<void(const ScreenContext &selection, const OrderedMap<bool> &hubMap, bool networkAdmin,
                        const OrderedMap<bool> &hubAdminMap)>
        onSelected;
};

// The exit-node screen for a device (this device or another).
inline std::function<Route *(const DevicePtr &device)> exitNodeScreen;
// The device search.
inline std::function<Route *()> searchDevices;
// The hub selection of a device.
inline std::function<Route *(const HubSelection &selection)> hubSelection;
// The pairing screen that joins another network; `onJoined` runs once joined.
inline std::function<Route *(std::function<void()> onJoined)> joinAnotherNetwork;
// The network switcher, shown over the context; `joinAnother` is its join-another-network action.
inline std::function<void(const ScreenContext &context, std::function<void()> joinAnother)> networkSwitcher;

// Each factory, else the marked placeholder page.
Route *makeExitNodeScreen(const DevicePtr &device);
Route *makeSearchDevices();
Route *makeHubSelection(const HubSelection &selection);
Route *makeJoinAnotherNetwork(std::function<void()> onJoined);
void showNetworkSwitcher(const ScreenContext &context, std::function<void()> joinAnother);

} // namespace NetworkPageRoutes
