// libcrypto is loaded by the first operation that needs it: the account's digest at start does not.
#include "core/crypto/crypto.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/opensslv.h>

namespace {

bool libcryptoLoaded()
{
    const std::string name = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    void *handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(Libcrypto, TheDigestLeavesItUnloadedAndTheFirstKeyLoadsIt)
{
    if (libcryptoLoaded())
        GTEST_SKIP() << "an earlier test of this process loaded it";
    EXPECT_EQ(zelvo::crypto::sha256("abc").toHex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_FALSE(libcryptoLoaded());

    EXPECT_EQ(zelvo::crypto::ed25519PublicKey(QByteArray(32, '\x01')).size(), zelvo::crypto::kKeySize);
    EXPECT_TRUE(libcryptoLoaded());
}

} // namespace
