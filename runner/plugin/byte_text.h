#pragma once
// Service names cross to the service control manager as UTF-16, one unit per byte.

#include <string>
#include <string_view>

namespace zelvomesh {

inline std::u16string widenBytes(std::string_view text)
{
    std::u16string wide;
    wide.reserve(text.size());
    for (const char c : text)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return wide;
}

// Keeps the low byte of each unit.
inline std::string narrowUnits(std::u16string_view wide)
{
    std::string text;
    text.reserve(wide.size());
    for (const char16_t unit : wide)
        text.push_back(static_cast<char>(unit & 0xFF));
    return text;
}

} // namespace zelvomesh
