/*
 * Copies argv after the program name into strings.
 */
#include "host/posix/command_line.h"

namespace zelvomesh {

std::vector<std::string> CollectCommandLineArguments(int argc, char **argv)
{
    std::vector<std::string> arguments;
    // A null entry becomes an empty string rather than being dereferenced.
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    return arguments;
}

} // namespace zelvomesh
