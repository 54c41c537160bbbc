#pragma once
// UTF-16 texts of the Windows API as the UTF-8 texts the engine takes.

#include <string>
#include <vector>

namespace zelvomesh {

// Null, empty and invalid UTF-16 (a lone surrogate) give the empty text.
std::string ToUtf8(const wchar_t *utf16);

// The process's arguments after the program name (GetCommandLineW split by CommandLineToArgvW).
std::vector<std::string> CollectCommandLineArguments();
std::vector<std::string> CollectCommandLineArguments(const wchar_t *commandLine);

} // namespace zelvomesh
