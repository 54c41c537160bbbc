/*
 * Builds a protected access list that gives full file access only to the process token's user and
 * to the built-in Administrators group, and wraps it in a security descriptor and
 * SECURITY_ATTRIBUTES for creating files or folders. The constructor reads the user SID, allocates
 * the Administrators SID, merges both into one ACL and marks the DACL protected so the parent's
 * entries do not flow in. Any failed step leaves acl_ null, which valid() reports. restrictToOwner
 * applies the same list to a handle that is already open.
 */
#include "owner_only_security.h"

#include <aclapi.h>

namespace zelvo::platform::win32 {

namespace {

// The process token's user, as a buffer holding a TOKEN_USER.
std::unique_ptr<BYTE[]> tokenUser()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    DWORD size = 0;
    // This call only asks for the size needed; with no buffer it does not succeed, so its result
    // is ignored and size alone decides whether to go on.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<BYTE[]> buffer;
    if (size > 0) {
        buffer = std::make_unique<BYTE[]>(size);
        if (!GetTokenInformation(token, TokenUser, buffer.get(), size, &size))
            buffer.reset();
    }
    CloseHandle(token);
    return buffer;
}

} // namespace

OwnerOnlySecurity::OwnerOnlySecurity(bool forFolder)
{
    user_ = tokenUser();
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!user_ || !AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                            0, 0, &administrators_))
        return;
    // For a folder, both entries pass to the files (object) and sub-folders (container) created
    // inside it; for a file, nothing inherits.
    const DWORD inherit = forFolder ? (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) : 0;
    EXPLICIT_ACCESSW entries[2] = {};
    // Entry 0 is the token's user and entry 1 is Administrators; the loop gives both the same full
    // access.
    const PSID sids[2] = {reinterpret_cast<TOKEN_USER *>(user_.get())->User.Sid, administrators_};
    for (int i = 0; i < 2; ++i) {
        entries[i].grfAccessPermissions = FILE_ALL_ACCESS;
        entries[i].grfAccessMode = SET_ACCESS;
        entries[i].grfInheritance = inherit;
        entries[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
        entries[i].Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
        entries[i].Trustee.ptstrName = static_cast<LPWSTR>(sids[i]);
    }
    PACL acl = nullptr;
    if (SetEntriesInAclW(2, entries, nullptr, &acl) != ERROR_SUCCESS)
        return;
    if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        // The ACL is freed here because acl_ is still null, so the destructor would not free it.
        LocalFree(acl);
        return;
    }
    acl_ = acl;
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
}

OwnerOnlySecurity::~OwnerOnlySecurity()
{
    if (acl_)
        LocalFree(acl_);
    if (administrators_)
        FreeSid(administrators_);
}

bool restrictToOwner(HANDLE object, bool forFolder)
{
    OwnerOnlySecurity security(forFolder);
    // The protected flag stops the object from inheriting entries from its parent; owner, group
    // and SACL are passed as null, so they are left unchanged.
    return security.valid() &&
           SetSecurityInfo(object, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                           nullptr, nullptr, security.acl(), nullptr) == ERROR_SUCCESS;
}

} // namespace zelvo::platform::win32
