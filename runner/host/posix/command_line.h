#pragma once
// The process arguments after the program name, as UTF-8 texts (they arrive as UTF-8 here).

#include <string>
#include <vector>

namespace zelvomesh {

std::vector<std::string> CollectCommandLineArguments(int argc, char **argv);

} // namespace zelvomesh
