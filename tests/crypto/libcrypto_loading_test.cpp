// libcrypto is loaded by the first operation that needs it, and every operation goes through it.
#include "core/crypto/crypto.h"

#include "support/loaded_library.h"

#include <gtest/gtest.h>

namespace {

TEST(Libcrypto, TheFirstOperationLoadsIt)
{
    if (libraryLoaded("libcrypto.so.3"))
        GTEST_SKIP() << "an earlier test of this process loaded it";
    // Encodings are the application's own.
    EXPECT_EQ(zelvo::crypto::fromBase64("YWJj"), QByteArray("abc"));
    EXPECT_FALSE(libraryLoaded("libcrypto.so.3"));
    EXPECT_EQ(zelvo::crypto::sha256("abc").toHex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(libraryLoaded("libcrypto.so.3"));
}

} // namespace
