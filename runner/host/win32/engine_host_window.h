#pragma once
// The runner's main window: hosts the engine's view as its child, carries the plugins, and shows
// itself once the engine has drawn its first frame.

#include "engine/desktop_embedding.h"
#include "host/win32/win32_window.h"

#include <functional>
#include <memory>

namespace zelvomesh {

class EngineHostWindow : public Win32Window {
public:
    // Registers the tunnel plugin with the registrar the engine gives for its channel name;
    // the default is WindowsVpnPlugin::RegisterWithRegistrar.
    using PluginRegistration = std::function<void(engine::native::PluginRegistrar *registrar)>;

    explicit EngineHostWindow(const engine::EngineProject &project, PluginRegistration registerTunnelPlugin = {});
    ~EngineHostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    engine::EngineProject project_;
    PluginRegistration registerTunnelPlugin_;
    std::unique_ptr<engine::ViewController> controller_;
};

} // namespace zelvomesh
