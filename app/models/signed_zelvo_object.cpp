/*
 * Reads and writes a signed object through one field table in which all three keys are required.
 * fromDom applies the same table to an element of a parsed simdjson document through readDom, so
 * both readers expect the same keys.
 */
#include "models/signed_zelvo_object.h"

#include "models/json_dom.h"

using namespace zelvo::json;

namespace {

using M = SignedZelvoObject;

constexpr auto kFields = fields<M>("SignedZelvoObject", required("data", &M::data),
                                   required("dataHash", &M::dataHash), required("signature", &M::signature));

} // namespace

SignedZelvoObjectPtr SignedZelvoObject::fromJson(const Json &json) { return kFields.read(json); }

SignedZelvoObjectPtr SignedZelvoObject::fromDom(const simdjson::dom::element &json) { return readDom(kFields, json); }

Json SignedZelvoObject::toJson() const { return kFields.write(*this); }
