#pragma once
// Files and folders by 8-bit path. Text-mode writes store every line feed as the platform's
// line end (carriage return and line feed on Windows).

#include <string>
#include <string_view>

namespace zelvo::platform {

enum class FolderResult { Created, AlreadyExists, Failed };

enum class Access {
    Shared,    // the folder's inherited permissions
    OwnerOnly, // readable by the user and the administrators only
};

class Files {
public:
    virtual ~Files() = default;

    // Creates one level of folder.
    virtual FolderResult createFolder(const std::string &path, Access access) = 0;
    // True when the path's attributes can be read (a file or a folder).
    virtual bool exists(const std::string &path) = 0;
    // Creates or empties the file and writes the text in text mode.
    virtual bool writeText(const std::string &path, std::string_view text, Access access) = 0;
    // Appends the text in text mode, creating the file when needed.
    virtual bool appendText(const std::string &path, std::string_view text) = 0;
    virtual bool remove(const std::string &path) = 0;
};

} // namespace zelvo::platform
