#pragma once
// The tunnel name of a configuration file: its base name without ".conf".

#include <string>
#include <string_view>

namespace zelvo::standin {

inline std::string tunnelNameOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of("\\/");
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    constexpr std::string_view suffix = ".conf";
    if (base.size() <= suffix.size() || !base.ends_with(suffix))
        return {};
    return std::string(base.substr(0, base.size() - suffix.size()));
}

inline constexpr const char *kServicePrefix = "WireGuardTunnel$";

} // namespace zelvo::standin
