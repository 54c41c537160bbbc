#pragma once
// Environment variables, the running program's path and the platform's fixed folders.

#include <optional>
#include <string>
#include <vector>

namespace zelvo::platform {

// How paths are spelled and where the fixed system folders are.
struct PathLayout {
    char separator = '\\';
    // Stands in for TEMP when it is unset.
    std::string tempFallback;
    // The fixed program folders of the system ("C:\Program Files" and its 32-bit twin).
    std::vector<std::string> programFolders;
    // Where tunnel configurations go when set; TEMP's "wg" otherwise (Windows). A system's
    // shared temporary folder is everybody's: there it must be a folder of the user's own.
    std::string tunnelConfigFolder;
};

// The layout of Windows; also what the tests of the plugin's logic use.
PathLayout windowsPathLayout();

class Environment {
public:
    virtual ~Environment() = default;

    // An environment variable in the system's 8-bit code page; nothing when it is unset.
    virtual std::optional<std::string> variable(const std::string &name) = 0;
    // Full path of the running program, read into a buffer of 260 characters.
    virtual std::string programPath() = 0;
    // The system folder that holds the system's own tools (netsh).
    virtual std::string systemFolder() = 0;
    virtual const PathLayout &layout() = 0;
};

} // namespace zelvo::platform
