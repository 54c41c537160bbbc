#pragma once
// The named colours of every screen. Palette names, not descriptions: deepOrange60033 is green.

#include <QColor>
#include <QString>

class ColorConstant {
public:
    ColorConstant() = delete;

    // Six hex digits (with or without "#") are opaque; eight keep their own alpha (ARGB).
    static QColor fromHex(const QString &hex);

    static inline const QColor gray900 = fromHex(QStringLiteral("#1e192c"));
    static inline const QColor gray200 = fromHex(QStringLiteral("#f1f0f1"));
    static inline const QColor whiteA700 = fromHex(QStringLiteral("#ffffff"));
    static inline const QColor deepOrange60033 = fromHex(QStringLiteral("#55BD59"));
    static inline const QColor deepOrange600Cc = fromHex(QStringLiteral("#ccef5228"));
    static inline const QColor blueGray40033 = fromHex(QStringLiteral("#338a8793"));
    static inline const QColor blue50 = QColor::fromRgba(0xFF007A95);
    static inline const QColor blue80 = QColor::fromRgba(0xFF28C5EF);
};
