#pragma once
// A network listing ("listNetworkGroups", the opened map) as the backend sends it, for the
// benchmarks: `devices` devices spread over `hubs` hubs in equal runs, with realistic records
// (keys, certificates, addresses), a few exit nodes, a private VPN server and other users' devices.

#include "models/json.h"

#include <QString>

namespace zelvo::bench {

// The id of device `n` of the sample; device 0 is this device, a network admin.
QString sampleDeviceID(int n);
// The region of the sample's VPN servers, as the regions call lists it.
Json sampleRegion();
Json sampleListing(int devices, int hubs);

} // namespace zelvo::bench
