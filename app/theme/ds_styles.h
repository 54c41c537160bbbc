/*
 * TextStyle bundles a family, colour, size and weight. DSStyles builds the two shared styles and
 * fills each unset StandardOptions field from its default.
 */
#pragma once
// Text styles of the design system. Font sizes are logical pixels.

#include <QColor>
#include <QString>
#include <optional>

struct TextStyle {
    QString fontFamily;
    QColor color;
    double fontSize = 14;
    int fontWeight = 400;

    // Two styles are equal when all four fields match.
    bool operator==(const TextStyle &) const = default;
};

class DSStyles {
public:
    DSStyles() = delete;

    static inline const QString montserrat = QStringLiteral("Montserrat");
    static inline const QString robotoMono = QStringLiteral("RobotoMono");

    // Any field left empty falls back to its default. For example, giving only fontSize 16 yields
    // Montserrat, white, size 16, weight 400.
    struct StandardOptions {
        std::optional<QColor> color;
        std::optional<double> fontSize;
        std::optional<int> fontWeight;
    };
    // Montserrat, white, 14, weight 400 unless given.
    static TextStyle standardStyle(const StandardOptions &options = {})
    {
        return {montserrat, options.color.value_or(QColor(Qt::white)), options.fontSize.value_or(14),
                options.fontWeight.value_or(400)};
    }
    // Pairing codes.
    static TextStyle codeStyle() { return {robotoMono, QColor(Qt::white), 18, 500}; }
};
