#pragma once
// What a native plugin of the runner sees of the engine: a registrar per plugin name with the
// messenger its channels use. Plain C++ (no Qt).

#include "engine/binary_messenger.h"

#include <memory>

namespace engine::native {

// Base of every native plugin; the registrar keeps its plugins until the engine goes.
class Plugin {
public:
    virtual ~Plugin() = default;
};

class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;

    // The messenger of the plugins' side: handlers and replies run on the engine's platform thread.
    virtual BinaryMessenger *messenger() = 0;
    virtual void addPlugin(std::unique_ptr<Plugin> plugin) = 0;
};

} // namespace engine::native
