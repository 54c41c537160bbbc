// libcrypto is loaded by the first operation that needs it, and every operation goes through it.
#include "core/crypto/crypto.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

bool libcryptoLoaded()
{
    void *handle = dlopen("libcrypto.so.3", RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(Libcrypto, TheFirstOperationLoadsIt)
{
    if (libcryptoLoaded())
        GTEST_SKIP() << "an earlier test of this process loaded it";
    // Encodings are the application's own.
    EXPECT_EQ(zelvo::crypto::fromBase64("YWJj"), QByteArray("abc"));
    EXPECT_FALSE(libcryptoLoaded());
    EXPECT_EQ(zelvo::crypto::sha256("abc").toHex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(libcryptoLoaded());
}

} // namespace
