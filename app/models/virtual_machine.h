#pragma once
// A private VPN server, as the server-start operation returns it.

#include "models/json.h"

#include <QString>

#include <memory>
#include <optional>

class VirtualMachine {
public:
    std::optional<QString> command;
    std::optional<QString> country;
    // Text form of the server's value.
    std::optional<QString> createdAt;
    std::optional<QString> deviceID;
    std::optional<QString> networkID;
    std::optional<QString> publicIP;
    std::optional<QString> region;
    std::optional<QString> status;
    std::optional<QString> updatedAt;
    std::optional<QString> vmID;
    std::optional<QString> zone;

    static std::shared_ptr<VirtualMachine> fromJson(const Json &json);
    Json toJson() const;
};

using VirtualMachinePtr = std::shared_ptr<VirtualMachine>;
