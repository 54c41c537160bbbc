/*
 * Turns hex colour text into a QColor; text that does not parse gives an invalid colour.
 */
#include "theme/color_constant.h"

QColor ColorConstant::fromHex(const QString &hex)
{
    QString text = hex;
    // Example: "#1e192c" has 7 characters, so it becomes "ff#1e192c", and then "ff1e192c" once the
    // hash is removed.
    if (text.size() == 6 || text.size() == 7)
        text.prepend(QStringLiteral("ff"));
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        text.remove(hash, 1);
    bool ok = false;
    const uint argb = text.toUInt(&ok, 16);
    return ok ? QColor::fromRgba(argb) : QColor();
}
