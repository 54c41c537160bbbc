// Windows: the protected access list for the user and the Administrators that the runner gives
// its tunnel files, set when a file or folder is created. Paths are in the ANSI code page.
#include "core/base/owner_only_file.h"

#include "owner_only_security.h"

#include <windows.h>

#include <algorithm>
#include <optional>

namespace zelvo::platform {

namespace {

using win32::OwnerOnlySecurity;

constexpr size_t kSuffixLength = 6;

bool writeAll(HANDLE file, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// Six characters for a temporary name; CREATE_NEW makes a clash fail, and the caller draws again.
std::string suffix()
{
    static unsigned counter = 0;
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long seed = GetTickCount64() ^ (unsigned long long)(GetCurrentProcessId()) << 20 ^ ++counter * 2654435761u;
    std::string out(kSuffixLength, 'x');
    for (char &c : out) {
        c = alphabet[seed % 62];
        seed = seed / 62 + 0x9E3779B97F4A7C15ull * (seed % 62 + 1);
    }
    return out;
}

bool isLink(const std::string &path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool isSuffixCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string folderOf(const std::string &path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

bool makeOwnerOnlyFolder(const std::string &path)
{
    if (path.empty())
        return false;
    for (size_t at = path.find_first_of("\\/", 3); at != std::string::npos; at = path.find_first_of("\\/", at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    // The list is built only for a folder made here: the debug log asks on every line.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    OwnerOnlySecurity security(true);
    return security.valid() && (CreateDirectoryA(path.c_str(), security.attributes()) || GetLastError() == ERROR_ALREADY_EXISTS);
}

bool replaceOwnerOnly(const std::string &path, const std::string &bytes)
{
    OwnerOnlySecurity security(false);
    if (!security.valid())
        return false;
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = path + '.' + suffix();
        file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool written = writeAll(file, bytes) && FlushFileBuffers(file);
    // Renaming over a link replaces the link, not its target.
    if (!CloseHandle(file) || !written
        || !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

bool writeOwnerOnly(const std::string &path, const std::string &bytes, bool append)
{
    if (isLink(path))
        return false;
    OwnerOnlySecurity security(false);
    if (!security.valid())
        return false;
    const HANDLE file = CreateFileA(path.c_str(), (append ? FILE_APPEND_DATA : GENERIC_WRITE) | WRITE_DAC,
                                    FILE_SHARE_READ | (append ? FILE_SHARE_WRITE : 0), security.attributes(),
                                    append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // An existing file keeps its old list on CREATE_ALWAYS: it is replaced before the key goes in.
    // The logs keep theirs: they are narrowed when made.
    bool ok = append || GetLastError() != ERROR_ALREADY_EXISTS || win32::restrictToOwner(file, false);
    ok = ok && writeAll(file, bytes);
    return CloseHandle(file) && ok;
}

void removeLeftoverTemporaries(const std::string &path)
{
    const std::string folder = folderOf(path);
    const std::string name = path.substr(folder.size() == 1 && folder == "." ? 0 : folder.size() + 1);
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((path + ".??????").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string entry = found.cFileName;
        if (entry.size() != name.size() + 1 + kSuffixLength || entry.compare(0, name.size() + 1, name + ".") != 0)
            continue;
        bool temporary = true;
        for (size_t i = name.size() + 1; i < entry.size(); ++i)
            temporary = temporary && isSuffixCharacter(entry[i]);
        if (temporary)
            DeleteFileA((folder + '\\' + entry).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

} // namespace zelvo::platform
