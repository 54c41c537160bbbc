#pragma once
// The stand-in's remote functions: a table of handlers by name, each answering one opened
// request map for the identity that the handshake registered. Operations live in files of their
// own (ops_*.cpp) and are added to the table when the service starts.

#include "models/json.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelvo::backend {

// An identity the handshake introduced: the user id and the device's keys.
struct RegisteredDevice {
    std::string userID;
    QByteArray wgPubKey; // X25519, 32 bytes
    QByteArray edPubKey; // Ed25519, 32 bytes
    Json device;         // the device record sent with the handshake
};

struct CallContext {
    std::string function;
    const RegisteredDevice &caller;
    int listener = 0;          // 0 main, 1.. relays
    std::string remoteAddress; // the peer of the HTTPS connection
};

// What goes back: "data" (sealed by the service when not null) and "error".
struct OperationResult {
    Json data;
    Json error;

    static OperationResult ok(Json data) { return {std::move(data), nullptr}; }
    static OperationResult fail(std::string error) { return {nullptr, std::move(error)}; }
};

using Operation = std::function<OperationResult(const Json &request, const CallContext &context)>;

class OperationTable {
public:
    // A later entry for the same name replaces the earlier one.
    void add(const std::string &name, Operation operation) { m_ops[name] = std::move(operation); }
    const Operation *find(const std::string &name) const
    {
        auto it = m_ops.find(name);
        return it == m_ops.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Operation> m_ops;
};

// Test and tooling commands by name ({"cmd": name, ...}); each answers a JSON object with "ok".
using ControlCommand = std::function<Json(const Json &command)>;

class ControlTable {
public:
    void add(const std::string &name, ControlCommand command) { m_cmds[name] = std::move(command); }
    const ControlCommand *find(const std::string &name) const
    {
        auto it = m_cmds.find(name);
        return it == m_cmds.end() ? nullptr : &it->second;
    }
    // Takes the commands without "cmd" (the model's {"op": ...} commands).
    void setFallback(ControlCommand command) { m_fallback = std::move(command); }
    const ControlCommand *fallback() const { return m_fallback ? &m_fallback : nullptr; }

private:
    std::map<std::string, ControlCommand> m_cmds;
    ControlCommand m_fallback;
};

} // namespace zelvo::backend

namespace zelvo::backend {

class BackendService;

// A group of operations and control commands, added to the service at start. Modules run in the
// order of their names, so a later module can replace an operation of an earlier one.
using Module = void (*)(BackendService &service);

struct ModuleRegistration {
    ModuleRegistration(const char *name, Module module);
};

// The modules in name order.
std::vector<std::pair<std::string, Module>> registeredModules();

} // namespace zelvo::backend

// In an ops_*.cpp file: ZELVO_BACKEND_MODULE(name) { service.operations().add(...); }
#define ZELVO_BACKEND_MODULE(name)                                                                  \
    static void zelvoBackendModule_##name(::zelvo::backend::BackendService &service);              \
    static const ::zelvo::backend::ModuleRegistration zelvoBackendModuleRegistration_##name(       \
        #name, &zelvoBackendModule_##name);                                                        \
    static void zelvoBackendModule_##name(::zelvo::backend::BackendService &service)
