// The secure store's protection on Windows: the current user's data-protection API, so only
// this user on this machine can read the file.
#include "core/security/data_protection.h"

#include <windows.h>
#include <wincrypt.h>

namespace zelvo::platform {

namespace {

// Owns the output buffer that CryptProtectData and CryptUnprotectData allocate. The destructor
// frees it with LocalFree on every return path, including failure.
class LocalBlob {
public:
    DATA_BLOB blob{0, nullptr};
    ~LocalBlob()
    {
        if (blob.pbData)
            LocalFree(blob.pbData);
    }
    // Copies the bytes into a std::string before the destructor frees the buffer.
    std::string text() const { return std::string(reinterpret_cast<const char *>(blob.pbData), blob.cbData); }
};

// The blob points into `bytes` without copying, so `bytes` must outlive it. The const_cast is
// needed only because DATA_BLOB's pointer is not const, and the API only reads the input.
DATA_BLOB input(const std::string &bytes)
{
    DATA_BLOB in;
    in.cbData = static_cast<DWORD>(bytes.size());
    in.pbData = reinterpret_cast<BYTE *>(const_cast<char *>(bytes.data()));
    return in;
}

class UserDataProtection final : public DataProtection {
public:
    std::optional<std::string> protect(const std::string &plain) const override
    {
        // cbData is a DWORD, so larger inputs are refused rather than truncated.
        if (plain.size() > MAXDWORD)
            return std::nullopt;
        DATA_BLOB in = input(plain);
        LocalBlob out;
        // UI_FORBIDDEN makes the call fail instead of showing a prompt.
        if (!CryptProtectData(&in, L"Zelvomesh secure store", nullptr, nullptr, nullptr,
                              CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
            return std::nullopt;
        return out.text();
    }

    std::optional<std::string> unprotect(const std::string &stored) const override
    {
        // An empty blob cannot be a protected one, so it is refused before calling the API.
        if (stored.empty() || stored.size() > MAXDWORD)
            return std::nullopt;
        DATA_BLOB in = input(stored);
        LocalBlob out;
        if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
            return std::nullopt;
        return out.text();
    }
};

} // namespace

std::unique_ptr<DataProtection> makeUserDataProtection() { return std::make_unique<UserDataProtection>(); }

} // namespace zelvo::platform
