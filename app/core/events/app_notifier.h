#pragma once
// How the core announces that this device was removed from its network.

class AppNotifier {
public:
    static AppNotifier &shared();

    // Posts "myDeviceWasRemovedFromNetworkNotification" without a value.
    void notifyMyDeviceWasRemovedFromNetwork();

private:
    AppNotifier() = default;
};
