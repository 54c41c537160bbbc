#pragma once
// An engine for the Windows window code's tests: there is no engine for Windows in this build.
// It reports a chosen DPI and counts what the window code asks. By default it never starts (no
// engine, no view); with `startView` it gives a view window whose first frame is "drawn" on a
// timer of the message loop.

#include <string>

namespace fake_engine {

struct State {
    unsigned dpi = 96;
    bool startView = false;
    int dpiQueries = 0;
    int controllersMade = 0;
    int controllersReleased = 0;
    // When set (or named by ZELVOMESH_FAKE_ENGINE_LOG), each call appends a line to this file,
    // so a test can see what a child process did.
    std::string logPath;
};

State &state();
void log(const std::string &line);

} // namespace fake_engine
