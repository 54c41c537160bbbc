#include "core/security/data_protection.h"

namespace zelvo::platform {

namespace {

// No per-user encryption service here: the store relies on owner-only file modes.
class FileModeProtection final : public DataProtection {
public:
    std::optional<std::string> protect(const std::string &plain) const override { return plain; }
    std::optional<std::string> unprotect(const std::string &stored) const override { return stored; }
};

} // namespace

std::unique_ptr<DataProtection> makeUserDataProtection() { return std::make_unique<FileModeProtection>(); }

} // namespace zelvo::platform
