#include "models/warning_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

namespace {

using M = WarningModel;

// The id is the key under which the server lists the warning, not a key of its own.
constexpr auto kFields = fields<M>("WarningModel", optional("warningID", &M::warningID).neverRead(),
                                   required("message", &M::message), required("block", &M::block),
                                   required("expiresAt", &M::expiresAt), required("startsAt", &M::startsAt),
                                   required("createdAt", &M::createdAt), required("updatedAt", &M::updatedAt));

} // namespace

WarningModelPtr WarningModel::fromJson(const QString &id, const Json &json)
{
    auto m = kFields.read(json);
    m->warningID = id;
    return m;
}

Json WarningModel::toJson() const { return kFields.write(*this); }
