#pragma once
// The screen size the first screen saw, for the sizing of design measures. Later window
// resizes do not change it.

#include <QSizeF>
#include <optional>

class ScreenMetrics {
public:
    static constexpr double defaultWidth = 312;
    static constexpr double defaultHeight = 812;

    // The first call keeps the view's size and gives true; later calls change nothing.
    static bool initialize(const QSizeF &viewSize);
    static double getScreenWidth();
    static double getScreenHeight();
    // Forgets the kept size (tests).
    static void reset();

private:
    static std::optional<QSizeF> screenInfo;
};
