/*
 * Reads a configuration text line by line and pulls two kinds of value from it. One is the trimmed
 * text after "=" on the first line that starts with a given key. The other is the port after the
 * last colon of the first Endpoint line. Both readers use one line splitter that drops blank lines
 * and leading white space, so an indented key still matches. Two checks then test whether a pulled
 * value holds only the characters of a decimal port or of an address.
 */
#include "plugin/config_text.h"

#include <vector>

namespace zelvomesh::config_text {

namespace {

// Lines split at line feeds, without empty lines or lines of white space, leading white space
// removed. A carriage return at a line's end stays.
std::vector<std::string_view> lines(std::string_view config)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // The loop runs while start <= size so that a last line without a line feed is still read.
    // start moves one past each feed, so the loop ends once it reaches size + 1. A text ending in
    // a feed gives one last empty line, which is skipped.
    while (start <= config.size()) {
        std::size_t end = config.find('\n', start);
        if (end == std::string_view::npos)
            end = config.size();
        std::string_view line = config.substr(start, end - start);
        const std::size_t first = line.find_first_not_of(" \t\r\n");
        if (first != std::string_view::npos)
            out.push_back(line.substr(first));
        start = end + 1;
    }
    return out;
}

std::string_view trimLeadingBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? text : text.substr(first);
}

std::string_view trimTrailing(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return last == std::string_view::npos ? text : text.substr(0, last + 1);
}

} // namespace

std::string firstValue(std::string_view config, std::string_view key)
{
    for (const std::string_view line : lines(config)) {
        if (!line.starts_with(key))
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        // The trailing trim also drops the carriage return that lines() keeps, e.g. "MTU = 1420\r"
        // gives "1420".
        return std::string(trimTrailing(trimLeadingBlanks(line.substr(eq + 1))));
    }
    return {};
}

PortFind endpointPort(std::string_view config)
{
    for (const std::string_view line : lines(config)) {
        // Lines shorter than the eight letters of "Endpoint" are skipped at once; e.g. "Endpoint =
        // host:51820\r" goes on to the port search.
        if (line.size() < 8 || !line.starts_with("Endpoint"))
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string_view endpoint = line.substr(eq + 1);
        const std::size_t first = endpoint.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            continue;
        endpoint = endpoint.substr(first);
        // The last colon is taken, so "host:51820" and "[fd00::1]:51820" both give "51820". A
        // value with no colon moves on to the next line.
        const std::size_t colon = endpoint.rfind(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view port = endpoint.substr(colon + 1);
        const std::size_t last = port.find_last_not_of(" \t\r\n");
        // A port made only of white space becomes empty but is still returned as found.
        port = last == std::string_view::npos ? std::string_view() : port.substr(0, last + 1);
        return {true, std::string(port)};
    }
    return {};
}

bool isPortText(std::string_view text)
{
    // Empty text fails, so a found but empty port from endpointPort is rejected here.
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool isAddressText(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != '.' && c != ':')
            return false;
    }
    return true;
}

} // namespace zelvomesh::config_text
