#pragma once
// Hiding a window's taskbar button where the platform has a way to: the skip-taskbar state on
// X11, the tool-window style on Windows. Elsewhere, and without a native window system (the
// offscreen platform), it does nothing.

class QWindow;

namespace zelvo::platform {

void setTaskbarButtonHidden(QWindow &window, bool hidden);

} // namespace zelvo::platform
