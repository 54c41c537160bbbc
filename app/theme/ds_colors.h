#pragma once
// Translucent colours of the design system: a base colour at an opacity.

#include <QColor>

class DSColors {
public:
    DSColors() = delete;

    // The base colour with its alpha set to round(255 × opacity).
    static QColor withOpacity(QRgb base, double opacity)
    {
        QColor color = QColor::fromRgba(base);
        color.setAlpha(qRound(255 * opacity));
        return color;
    }

    static inline const QColor grayAt40Percent = withOpacity(0xFF6E6F74, 0.4);
    static inline const QColor grayAt0Percent = withOpacity(0xFF6E6F74, 0.0);
    static inline const QColor darkBlueAt40Percent = withOpacity(0xFF1E192C, 0.4);
    static inline const QColor whiteAt60Percent = withOpacity(0xFFFFFFFF, 0.6);
    static inline const QColor blackAt60Percent = withOpacity(0xFF000000, 0.6);
    static inline const QColor circleGreenAt40Percent = withOpacity(0xFF49C5C3, 0.4);
};
