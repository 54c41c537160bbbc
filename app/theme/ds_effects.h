/*
 * Shadows are lists so that a box can carry several. noShadow has the same shape, but with a fully
 * transparent colour and no blur.
 */
#pragma once
// Box shadows of the design system.

#include "theme/ds_colors.h"

#include <QColor>
#include <QList>
#include <QPointF>

struct BoxShadow {
    QColor color;
    double blurRadius = 0;
    QPointF offset;
    double spreadRadius = 0;

    bool operator==(const BoxShadow &) const = default;
};

class DSEffects {
public:
    DSEffects() = delete;

    static inline const QList<BoxShadow> shadow{{DSColors::grayAt40Percent, 2, {}, 0}};
    static inline const QList<BoxShadow> noShadow{{DSColors::grayAt0Percent, 0, {}, 0}};
};
