/*
 * Finds the first argument that starts with the app scheme or https, in any letter case.
 */
#include "host/link_handoff.h"

#include <algorithm>
#include <cctype>

namespace zelvomesh {

std::optional<std::string> FindDeepLink(const std::vector<std::string> &arguments)
{
    for (const std::string &argument : arguments) {
        // Twelve characters cover both prefixes; only this copy is lowered, and the argument is
        // returned unchanged.
        std::string lower = argument.substr(0, 12);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (lower.rfind("zelvomesh:", 0) == 0 || lower.rfind("https://", 0) == 0)
            return argument;
    }
    return std::nullopt;
}

} // namespace zelvomesh
