/*
 * Hosts the engine's view inside a Win32Window. OnWindowCreated builds the view controller at the
 * client size, registers the linked plugins and the tunnel plugin, and attaches the view as the
 * child. It then shows the hidden window on the engine's next frame. HandleMessage lets the engine
 * answer top-level messages before the base class does, and the controller is released when the
 * window is destroyed or in the destructor.
 */
#include "host/win32/engine_host_window.h"

#include "host/linked_plugins.h"
#include "windows_vpn_plugin.h"

namespace zelvomesh {

EngineHostWindow::EngineHostWindow(const engine::EngineProject &project, PluginRegistration registerTunnelPlugin)
    : project_(project), registerTunnelPlugin_(std::move(registerTunnelPlugin))
{
    if (!registerTunnelPlugin_)
        registerTunnelPlugin_ = [](engine::native::PluginRegistrar *registrar) {
            WindowsVpnPlugin::RegisterWithRegistrar(registrar);
        };
}

// By the time the base destructor runs, its DestroyTopLevelWindow reaches only the base
// OnWindowDestroyed, so the controller is released here.
EngineHostWindow::~EngineHostWindow() { controller_.reset(); }

bool EngineHostWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;
    const RECT frame = GetClientBounds();
    controller_ = engine::createViewController(frame.right - frame.left, frame.bottom - frame.top, project_);
    if (!controller_ || !controller_->engine() || !controller_->view())
        return false;

    engine::Engine *engine = controller_->engine();
    RegisterLinkedPlugins(engine);
    // The tunnel plugin is registered only when the engine gives a registrar for its channel.
    if (auto *registrar = engine->registrarForPlugin(kWindowsVpnChannel))
        registerTunnelPlugin_(registrar);
    AttachChildView(static_cast<HWND>(controller_->view()->nativeWindow()));
    // The window was created hidden, so showing it only after a frame keeps an undrawn window from
    // appearing.
    engine->setNextFrameCallback([this] { ShowTopLevelWindow(); });
    controller_->view()->forceRedraw();
    return true;
}

LRESULT EngineHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (controller_) {
        // The engine and its plugins see the top-level window's messages first.
        if (auto result = controller_->engine()->processExternalWindowMessage(
                window, message, static_cast<std::uintptr_t>(wparam), static_cast<std::intptr_t>(lparam))) {
            return static_cast<LRESULT>(*result);
        }
        if (message == WM_FONTCHANGE)
            controller_->engine()->reloadSystemFonts();
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineHostWindow::OnWindowDestroyed()
{
    // Releasing the controller shuts the engine down.
    controller_.reset();
    Win32Window::OnWindowDestroyed();
}

} // namespace zelvomesh
