#pragma once
// Which network ids may name a tunnel. The id ends up in a file name, a service name and on the
// WireGuard tool's command line, so anything that could change those is refused.

#include <string_view>

namespace zelvomesh {

inline bool isAcceptedTunnelId(std::string_view id)
{
    if (id.empty())
        return false;
    for (const char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == ' ')
            return false;
        switch (c) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace zelvomesh
