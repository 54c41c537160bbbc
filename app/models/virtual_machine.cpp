#include "models/virtual_machine.h"

#include "models/json_fields.h"

using namespace zelvo::json;

VirtualMachinePtr VirtualMachine::fromJson(const Json &json)
{
    static constexpr const char *R = "VirtualMachine";
    requireObject(json, R);
    auto m = std::make_shared<VirtualMachine>();
    m->command = optionalText(json, "command", R);
    m->country = optionalText(json, "country", R);
    m->createdAt = optionalTextForm(json, "createdAt");
    m->deviceID = optionalText(json, "deviceID", R);
    m->networkID = optionalText(json, "networkID", R);
    m->publicIP = optionalText(json, "publicIP", R);
    m->region = optionalText(json, "region", R);
    m->status = optionalText(json, "status", R);
    m->updatedAt = optionalTextForm(json, "updatedAt");
    m->vmID = optionalText(json, "vmID", R);
    m->zone = optionalText(json, "zone", R);
    return m;
}

Json VirtualMachine::toJson() const
{
    Json j = Json::object();
    j["command"] = write(command);
    j["country"] = write(country);
    j["createdAt"] = write(createdAt);
    j["deviceID"] = write(deviceID);
    j["networkID"] = write(networkID);
    j["publicIP"] = write(publicIP);
    j["region"] = write(region);
    j["status"] = write(status);
    j["updatedAt"] = write(updatedAt);
    j["vmID"] = write(vmID);
    j["zone"] = write(zone);
    return j;
}
