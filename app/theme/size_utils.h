#pragma once
// Scaling of design measures (a 390 × 801 frame) to the window. The window's logical size is
// taken once, at its first use, and kept for the life of the process; the vertical insets are
// read anew at each use.

#include <QMarginsF>
#include <QSizeF>
#include <functional>
#include <optional>

namespace size_utils {

inline constexpr double designWidth = 390;
inline constexpr double designHeight = 801;

struct ViewSource {
    // The first view's logical size (physical size / device-pixel ratio).
    std::function<QSizeF()> logicalSize;
    // The view's insets (system bars); only top and bottom are used.
    std::function<QMarginsF()> insets;
};

// Installed by start-up with the application window. Until a source gives a non-empty size,
// measures are not scaled and nothing is kept.
void setViewSource(ViewSource source);
// Forgets the kept size and the source (tests).
void reset();

QSizeF size();
// The view's logical size now (empty without a source); the scaling does not use it.
QSizeF currentViewSize();
double width();
double height();
double getHorizontalSize(double px);
double getVerticalSize(double px);
// The smaller of both scalings, cut toward zero to a whole number.
double getSize(double px);

QMarginsF getMarginOrPadding(std::optional<double> left = {}, std::optional<double> top = {},
                             std::optional<double> right = {}, std::optional<double> bottom = {});
QMarginsF getPadding(std::optional<double> left = {}, std::optional<double> right = {},
                     std::optional<double> top = {}, std::optional<double> bottom = {});
QMarginsF getMargin(std::optional<double> right = {}, std::optional<double> left = {},
                    std::optional<double> top = {});

} // namespace size_utils
