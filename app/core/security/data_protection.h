#pragma once
// The operating system's protection of the secure store's file for the current user. On Windows
// this is the user's data-protection API; elsewhere the bytes stay as they are and the store
// keeps the file owner-only. Plain C++, so the Windows form cross-builds on its own.

#include <memory>
#include <optional>
#include <string>

namespace zelvo::platform {

class DataProtection {
public:
    virtual ~DataProtection() = default;
    // What goes to disk for the store's bytes; absent when the system refuses.
    virtual std::optional<std::string> protect(const std::string &plain) const = 0;
    // The store's bytes back; absent when the blob was not protected for this user or is damaged.
    virtual std::optional<std::string> unprotect(const std::string &stored) const = 0;
};

// The protection of the platform this is built for.
std::unique_ptr<DataProtection> makeUserDataProtection();

} // namespace zelvo::platform
