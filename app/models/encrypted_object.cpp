/*
 * Reads and writes the password and payload envelope through one field table; both texts are
 * required on read.
 */
#include "models/encrypted_object.h"

#include "models/json_fields.h"

using namespace zelvo::json;

namespace {

using M = EncryptedObject;

constexpr auto kFields = fields<M>("EncryptedObject", required("password", &M::password),
                                   required("payload", &M::payload));

} // namespace

EncryptedObjectPtr EncryptedObject::fromJson(const Json &json) { return kFields.read(json); }

Json EncryptedObject::toJson() const { return kFields.write(*this); }
