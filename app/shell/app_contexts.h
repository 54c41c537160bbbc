#pragma once
// App-wide contexts for code that shows something without a screen of its own: the screen
// built most recently among the root, the tab container and the start screen.

#include "shell/screen_state.h"

#include <QString>
#include <optional>

namespace AppContexts {

ScreenContext lastBuildContext();
void setLastBuildContext(ScreenState *screen);

// A join-pass code from a web link that came before the navigator existed (the start screen
// takes it).
inline std::optional<QString> pendingOrvellaPassCode;

} // namespace AppContexts
