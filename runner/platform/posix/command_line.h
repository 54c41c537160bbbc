#pragma once
// Splits a command line the way Windows programs split theirs, so that the plugin's command lines
// mean the same here.

#include <string>
#include <string_view>
#include <vector>

namespace zelvo::platform::posix {

std::vector<std::string> splitCommandLine(std::string_view commandLine);

} // namespace zelvo::platform::posix
