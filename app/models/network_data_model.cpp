/*
 * Reads and writes NetworkDataModel through one field table shared by fromJson and toJson, so both
 * use the same three keys; all three are declared optional.
 */
#include "models/network_data_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

namespace {

using M = NetworkDataModel;

constexpr auto kFields = fields<M>("NetworkDataModel", optional("planExpiration", &M::planExpiration),
                                   optional("networkID", &M::networkID),
                                   // Sent as a number or as a text.
                                   optional<kind::IntegerForm>("vpnStartedAt", &M::vpnStartedAt));

} // namespace

NetworkDataModelPtr NetworkDataModel::fromJson(const Json &json) { return kFields.read(json); }

Json NetworkDataModel::toJson() const { return kFields.write(*this); }
