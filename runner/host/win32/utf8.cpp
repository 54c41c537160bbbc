/*
 * Converts UTF-16 texts from the Windows API to UTF-8, and splits the process's command line into
 * UTF-8 arguments without the program name.
 */
#include "host/win32/utf8.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <limits>

namespace zelvomesh {

std::string ToUtf8(const wchar_t *utf16)
{
    if (!utf16)
        return {};
    // With a length of -1 the count includes the terminator, hence the - 1: L"ab" gives 3, so
    // needed is 2.
    const int needed =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0, nullptr, nullptr) - 1;
    if (needed <= 0 || static_cast<std::size_t>(needed) > std::string().max_size())
        return {};
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    const std::size_t length = std::wcslen(utf16);
    // The second call takes an int length, so longer texts are refused.
    if (length > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    const int converted = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, static_cast<int>(length),
                                                utf8.data(), needed, nullptr, nullptr);
    if (converted == 0)
        return {};
    return utf8;
}

std::vector<std::string> CollectCommandLineArguments() { return CollectCommandLineArguments(::GetCommandLineW()); }

std::vector<std::string> CollectCommandLineArguments(const wchar_t *commandLine)
{
    int count = 0;
    wchar_t **split = ::CommandLineToArgvW(commandLine, &count);
    if (!split)
        return {};
    // An argument that fails conversion stays in the list as an empty text, so the positions of
    // the others are kept.
    std::vector<std::string> arguments;
    // The first element is the program.
    for (int i = 1; i < count; ++i)
        arguments.push_back(ToUtf8(split[i]));
    ::LocalFree(split);
    return arguments;
}

} // namespace zelvomesh
