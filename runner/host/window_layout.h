#pragma once
// The main window as the runner creates it: title, origin and size in logical units at 96 DPI,
// and their scaling to a monitor's pixels.

namespace zelvomesh {

struct WindowPoint {
    int x = 0;
    int y = 0;
};

struct WindowSize {
    int width = 0;
    int height = 0;
};

inline constexpr const char *kMainWindowTitle = "zelvomesh";
inline constexpr WindowPoint kMainWindowOrigin{10, 10};
inline constexpr WindowSize kMainWindowSize{1280, 720};

// Pixels for a monitor of `dpi`: multiplied by dpi / 96 and truncated toward zero.
inline double ScaleFactorForDpi(unsigned dpi) { return dpi / 96.0; }
inline int Scale(int logical, double scaleFactor) { return static_cast<int>(logical * scaleFactor); }

} // namespace zelvomesh
