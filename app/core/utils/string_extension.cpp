/*
 * Treats the text "null" like the empty text, and accepts only ASCII digits as numbers.
 */
#include "core/utils/string_extension.h"

bool StringExtension::isEmptyOrNull(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("null");
}

QString StringExtension::validate(const QString &text) { return isEmptyOrNull(text) ? QString() : text; }

bool StringExtension::isDigit(const QString &text)
{
    if (validate(text).isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

qint64 StringExtension::toInt(const QString &text)
{
    if (!isDigit(text))
        return 0;
    bool ok = false;
    // Eighteen nines fit in qint64; nineteen exceed its maximum, so toLongLong fails and 0 comes
    // back.
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}
