/*
 * Hosts the engine's view as the top-level Qt window. CreateTopLevelWindow picks the screen under
 * the requested origin, scales the size and origin by that screen's DPI, creates the view
 * controller and then registers the plugins in OnWindowCreated. The window is shown only from the
 * engine's next-frame callback. Destroying the window drops the controller and, when
 * quit-on-destroy is set, ends the Qt event loop.
 */
#include "host/posix/engine_host_window.h"

#include "host/linked_plugins.h"
#include "windows_vpn_plugin.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

namespace zelvomesh {

EngineHostWindow::EngineHostWindow(engine::EngineProject project, PluginRegistration registerTunnelPlugin)
    : project_(std::move(project)), registerTunnelPlugin_(std::move(registerTunnelPlugin))
{
    // An empty registration falls back to the Windows tunnel plugin's registrar function.
    if (!registerTunnelPlugin_)
        registerTunnelPlugin_ = [](engine::native::PluginRegistrar *registrar) {
            WindowsVpnPlugin::RegisterWithRegistrar(registrar);
        };
}

EngineHostWindow::~EngineHostWindow()
{
    // Cleared first so that destroying the object never quits the application; only an explicit
    // DestroyTopLevelWindow can do that.
    quitOnDestroy_ = false;
    DestroyTopLevelWindow();
}

QQuickWindow *EngineHostWindow::window() const
{
    if (!controller_ || !controller_->view())
        return nullptr;
    return static_cast<QQuickWindow *>(controller_->view()->nativeWindow());
}

bool EngineHostWindow::CreateTopLevelWindow(const std::string &title, WindowPoint origin, WindowSize size)
{
    // A second call replaces the old window, and with quit-on-destroy set this also asks the event
    // loop to quit.
    DestroyTopLevelWindow();

    QScreen *screen = QGuiApplication::screenAt(QPoint(origin.x, origin.y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const double scale = ScaleFactorForDpi(engine::monitorDpi(screen));
    const int width = Scale(size.width, scale);
    const int height = Scale(size.height, scale);

    controller_ = engine::createViewController(width, height, project_);
    // When the engine or view is missing, the controller is dropped so window() answers null and
    // nothing is shown.
    if (!OnWindowCreated()) {
        controller_.reset();
        return false;
    }
    QQuickWindow *view = window();
    // Qt places windows in device-independent units.
    const qreal ratio = screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    view->setTitle(QString::fromStdString(title));
    view->setPosition(qRound(Scale(origin.x, scale) / ratio), qRound(Scale(origin.y, scale) / ratio));
    return true;
}

bool EngineHostWindow::OnWindowCreated()
{
    if (!controller_ || !controller_->engine() || !controller_->view())
        return false;
    engine::Engine *engine = controller_->engine();
    RegisterLinkedPlugins(engine);
    if (auto *registrar = engine->registrarForPlugin(kWindowsVpnChannel))
        registerTunnelPlugin_(registrar);
    // Showing waits for the first drawn frame so that no empty window appears; the captured this
    // stays valid because the controller that owns the engine is destroyed with this object.
    engine->setNextFrameCallback([this] { ShowTopLevelWindow(); });
    controller_->view()->forceRedraw();
    return true;
}

void EngineHostWindow::DestroyTopLevelWindow()
{
    // Quits only when a window actually existed, so destroying with no window does nothing.
    const bool quit = quitOnDestroy_ && controller_;
    controller_.reset();
    if (quit)
        QCoreApplication::quit();
}

bool EngineHostWindow::ShowTopLevelWindow()
{
    QQuickWindow *view = window();
    if (!view)
        return false;
    const bool wasVisible = view->isVisible();
    view->showNormal();
    return wasVisible;
}

} // namespace zelvomesh
