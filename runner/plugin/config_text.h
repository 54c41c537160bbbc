#pragma once
// Line-level reading of a WireGuard configuration text, and the character rules for the values
// taken from it onto a command line.

#include <string>
#include <string_view>

namespace zelvomesh::config_text {

// The value after "=" of the first line that starts with key (case-sensitive), trimmed.
std::string firstValue(std::string_view config, std::string_view key);

// The port after the last ":" of the first Endpoint line that has one; nothing when no line
// qualifies (an empty text is a found, empty port).
struct PortFind {
    bool found = false;
    std::string port;
};
PortFind endpointPort(std::string_view config);

// Decimal digits only.
bool isPortText(std::string_view text);
// Hexadecimal digits, "." and ":" only (an IPv4 or IPv6 address without prefix length).
bool isAddressText(std::string_view text);

} // namespace zelvomesh::config_text
