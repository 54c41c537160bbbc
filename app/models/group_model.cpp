/*
 * Reads a GroupModel from JSON values or from a parsed document, and writes it back, all through
 * one field table.
 */
#include "models/group_model.h"

#include "models/json_dom.h"

using namespace zelvo::json;

namespace {

using M = GroupModel;

// The times are read as text forms and written as integers or null; absent optional fields keep
// the class defaults.
constexpr auto kFields = fields<M>("GroupModel", required("groupID", &M::groupID),
                                   required("networkID", &M::networkID), required("groupName", &M::groupName),
                                   optional<kind::TimeText>("createdAt", &M::createdAt),
                                   optional<kind::TimeText>("updatedAt", &M::updatedAt),
                                   optional("admins", &M::admins), optional("devices", &M::devices));

} // namespace

GroupModelPtr GroupModel::fromJson(const Json &json) { return kFields.read(json); }

GroupModelPtr GroupModel::fromDom(const simdjson::dom::element &json) { return readDom(kFields, json); }

Json GroupModel::toJson() const { return kFields.write(*this); }
