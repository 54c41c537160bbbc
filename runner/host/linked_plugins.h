#pragma once
// The platform plugins linked into the runner.

namespace engine {
class Engine;
}

namespace zelvomesh {

// On the platforms this runner is built for, the application reaches the desktop services
// (deep links, drag and drop, file selection, secure storage, notifications, animations, screen
// information, sharing, tray, URL launching, video, window management) through Qt directly, so
// no plugin library needs registering; the tunnel plugin is registered by the window code.
void RegisterLinkedPlugins(engine::Engine *engine);

} // namespace zelvomesh
