/*
 * Reads a pairing request as the server reports it, through one field table in which only
 * pendingID is required. There is no toJson, so the table is used only for reading.
 */
#include "models/pending_response.h"

#include "models/json_fields.h"

using namespace zelvo::json;

namespace {

using M = PendingResponse;

constexpr auto kFields = fields<M>("PendingResponse", required("pendingID", &M::pendingID),
                                   optional("networkID", &M::networkID), optional("deviceID", &M::deviceID),
                                   optional("networkMask", &M::networkMask), optional("status", &M::status),
                                   optional("wgConfig", &M::wgConfig), optional("cert", &M::cert));

} // namespace

PendingResponsePtr PendingResponse::fromJson(const Json &json) { return kFields.read(json); }
