#pragma once
// A protected access list for the user and the Administrators group only, for files that hold
// secrets (the tunnel's private key).

#include <memory>
#include <windows.h>

namespace zelvo::platform::win32 {

class OwnerOnlySecurity {
public:
    // forFolder: entries inherited by the folder's files and sub-folders.
    explicit OwnerOnlySecurity(bool forFolder);
    ~OwnerOnlySecurity();
    OwnerOnlySecurity(const OwnerOnlySecurity &) = delete;
    OwnerOnlySecurity &operator=(const OwnerOnlySecurity &) = delete;

    bool valid() const { return acl_ != nullptr; }
    PACL acl() const { return acl_; }
    // For CreateDirectory / CreateFile; null when not valid.
    SECURITY_ATTRIBUTES *attributes() { return valid() ? &attributes_ : nullptr; }

private:
    PACL acl_ = nullptr;
    PSID administrators_ = nullptr;
    std::unique_ptr<BYTE[]> user_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

// Replaces the object's access list with a protected one for the user and the administrators.
bool restrictToOwner(HANDLE object, bool forFolder);

} // namespace zelvo::platform::win32
