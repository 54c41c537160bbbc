#pragma once
// Reading a group listing ("listNetworkGroups") into AppState: the hubs, the device list built
// from them, the network's data and the user's role.

#include "core/state/app_state.h"
#include "models/json.h"
#include "models/json_document.h"

#include <QString>

#include <exception>
#include <memory>

namespace zelvo {

// A listing read into records, before anything in AppState changes. Reading touches no shared
// state, so a large listing may be read off the event loop's thread.
struct GroupListing {
    bool removed = false;   // the reply says this device was removed from the network
    bool hasGroups = false; // the reply carries a "groups" map
    std::shared_ptr<GroupList> hubs;
    DeviceListPtr devices; // each device once, as the first hub lists it; null without hubs
    bool isNetworkAdmin = false;
    NetworkDataModelPtr networkData;
    std::exception_ptr networkDataError; // "networkData" did not read
    std::exception_ptr error;            // the hubs did not read
};

// Never throws: a failed read is held in the result.
GroupListing readGroupListing(const Json &reply, const QString &thisDeviceID);
// The same, read straight from a document kept parsed where it gives the same records (else from
// its JSON values); the document is used up.
GroupListing readGroupListing(json::Document &reply, const QString &thisDeviceID);

// The hubs now in AppState::allGroups, or null when the listing says this device was removed
// from the network (userDevices is then cleared and the removal announced) or carries no
// "groups" map (nothing changes). Throws ModelReadError on a record that does not read; what
// was replaced before it stays replaced.
std::shared_ptr<GroupList> applyGroupListing(GroupListing listing);
std::shared_ptr<GroupList> applyGroupListing(const Json &reply, const QString &thisDeviceID);

} // namespace zelvo
