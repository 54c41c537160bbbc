/*
 * Reads and writes a private server record through one field table shared by fromJson and toJson.
 * Every key is optional. createdAt and updatedAt are kept in text form, whatever kind of value the
 * server sends for them.
 */
#include "models/virtual_machine.h"

#include "models/json_fields.h"

using namespace zelvo::json;

namespace {

using M = VirtualMachine;

constexpr auto kFields = fields<M>(
    "VirtualMachine", optional("command", &M::command), optional("country", &M::country),
    optional<kind::TextForm>("createdAt", &M::createdAt), optional("deviceID", &M::deviceID),
    optional("networkID", &M::networkID), optional("publicIP", &M::publicIP), optional("region", &M::region),
    optional("status", &M::status), optional<kind::TextForm>("updatedAt", &M::updatedAt),
    optional("vmID", &M::vmID), optional("zone", &M::zone));

} // namespace

VirtualMachinePtr VirtualMachine::fromJson(const Json &json) { return kFields.read(json); }

Json VirtualMachine::toJson() const { return kFields.write(*this); }
