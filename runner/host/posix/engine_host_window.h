#pragma once
// This machine's stand-in for the Windows host window: the engine's view window is the top-level
// window. It is placed and sized as on Windows (logical units at 96 DPI scaled by the monitor's
// DPI), stays hidden until the engine has drawn its first frame, and carries the plugins.

#include "engine/desktop_embedding.h"
#include "host/window_layout.h"

#include <functional>
#include <memory>
#include <string>

class QQuickWindow;

namespace zelvomesh {

class EngineHostWindow {
public:
    // Registers the tunnel plugin with the registrar the engine gives for its channel name;
    // the default is WindowsVpnPlugin::RegisterWithRegistrar.
    using PluginRegistration = std::function<void(engine::native::PluginRegistrar *registrar)>;

    explicit EngineHostWindow(engine::EngineProject project, PluginRegistration registerTunnelPlugin = {});
    ~EngineHostWindow();
    EngineHostWindow(const EngineHostWindow &) = delete;
    EngineHostWindow &operator=(const EngineHostWindow &) = delete;

    // False when the engine or its view cannot be created (for example without loadable
    // application code); no window is shown then.
    bool CreateTopLevelWindow(const std::string &title, WindowPoint origin, WindowSize size);
    void DestroyTopLevelWindow();
    // Shows the window; answers whether it was visible before.
    bool ShowTopLevelWindow();
    // Ends the event loop when the window goes.
    void SetQuitOnDestroy(bool quitOnDestroy) { quitOnDestroy_ = quitOnDestroy; }

    QQuickWindow *window() const;

private:
    bool OnWindowCreated();

    engine::EngineProject project_;
    PluginRegistration registerTunnelPlugin_;
    std::unique_ptr<engine::ViewController> controller_;
    bool quitOnDestroy_ = false;
};

} // namespace zelvomesh
