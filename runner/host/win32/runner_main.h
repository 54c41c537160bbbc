#pragma once
// The runner's start on Windows: single instance, console, COM, the engine project from "data",
// the main window, the message loop. Returns the process exit code.

#include "host/win32/engine_host_window.h"

#include <windows.h>

namespace zelvomesh {

int RunZelvomesh(HINSTANCE instance, EngineHostWindow::PluginRegistration registerTunnelPlugin = {});

} // namespace zelvomesh
