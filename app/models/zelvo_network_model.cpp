/*
 * Reads and writes one joined network as this client stores it, through one field table.
 * networkSetupResponse is its only required key, so a stored entry without it fails to read. The
 * ids, the local name and the exit node may each be absent.
 */
#include "models/zelvo_network_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

namespace {

using M = ZelvoNetworkModel;

constexpr auto kFields = fields<M>("ZelvoNetworkModel", optional("networkID", &M::networkID),
                                   optional("deviceID", &M::deviceID),
                                   optional("friendlyName", &M::friendlyName),
                                   required("networkSetupResponse", &M::networkSetupResponse),
                                   optional("deviceIDExitNode", &M::deviceIDExitNode));

} // namespace

ZelvoNetworkModelPtr ZelvoNetworkModel::fromJson(const Json &json) { return kFields.read(json); }

Json ZelvoNetworkModel::toJson() const { return kFields.write(*this); }
