#pragma once
// App-wide contexts for code that shows something without a screen of its own: the screen
// built most recently among the root, the tab container and the start screen; and the root
// navigator's overlay layer, on which toasts are shown.

#include "shell/screen_state.h"

#include <QString>
#include <optional>

namespace AppContexts {

ScreenContext lastBuildContext();
void setLastBuildContext(ScreenState *screen);

// The root while its navigator exists and the root is mounted; none otherwise.
ScreenContext getNavigatorContext();

// A join-pass code from a web link that came before the navigator existed (the start screen
// takes it), and the last app-scheme link (the network page takes it).
inline std::optional<QString> pendingOrvellaPassCode;
inline std::optional<QString> pendingAddDeviceLink;

} // namespace AppContexts
