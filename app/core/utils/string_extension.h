#pragma once
// Checks on texts that may hold the word "null" where a value is missing.

#include <QString>

class StringExtension {
public:
    StringExtension() = delete;

    // True for the empty text and for "null".
    static bool isEmptyOrNull(const QString &text);
    // The empty text when isEmptyOrNull, else the text.
    static QString validate(const QString &text);
    // True when the text is one or more ASCII digits.
    static bool isDigit(const QString &text);
    // The decimal value when isDigit, else 0; also 0 when the value does not fit in 64 bits.
    static qint64 toInt(const QString &text);
};
