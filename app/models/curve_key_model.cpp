/*
 * Reads and writes the device key pair through one field table, so the three required keys have
 * the same names both ways.
 */
#include "models/curve_key_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

namespace {

using M = CurveKeyModel;

constexpr auto kFields = fields<M>("CurveKeyModel", required("privateKey", &M::privateKey),
                                   required("wgPubKey", &M::wgPubKey), required("edPubKey", &M::edPubKey));

} // namespace

CurveKeyModelPtr CurveKeyModel::fromJson(const Json &json) { return kFields.read(json); }

Json CurveKeyModel::toJson() const { return kFields.write(*this); }
