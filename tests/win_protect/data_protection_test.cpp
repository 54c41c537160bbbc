// The user's data-protection API round-trips the secure store's bytes and refuses damaged blobs.
#include "core/security/data_protection.h"

#include <gtest/gtest.h>

#include <string>

using zelvo::platform::makeUserDataProtection;

TEST(UserDataProtection, RoundTripWithoutClearText)
{
    const auto protection = makeUserDataProtection();
    std::string binary;
    // Every byte value from 0 to 255 once, embedded NULs included.
    for (int i = 0; i < 256; ++i)
        binary.push_back(char(i));
    for (const std::string &plain : {std::string("{}"), std::string(R"({"2H7uP8sxWEoyS":"secret-device-id"})"),
                                     std::string("caf\xc3\xa9 \xe4\xb8\x96"), binary, std::string(100000, 'x')}) {
        const auto blob = protection->protect(plain);
        ASSERT_TRUE(blob);
        EXPECT_NE(*blob, plain);
        if (plain.size() >= 8) {
            // The first 8 plain bytes must not appear anywhere in the blob; inputs shorter than 8
            // bytes skip this check.
            EXPECT_EQ(blob->find(plain.substr(0, 8)), std::string::npos);
        }
        EXPECT_EQ(protection->unprotect(*blob), plain);
    }
}

TEST(UserDataProtection, DamagedOrForeignBlobsAreRefused)
{
    const auto protection = makeUserDataProtection();
    const auto blob = protection->protect(R"({"k":"v"})");
    ASSERT_TRUE(blob);
    std::string flipped = *blob;
    // Flipping the lowest bit of the last byte must make the blob fail verification.
    flipped[flipped.size() - 1] = char(flipped.back() ^ 0x01);
    EXPECT_FALSE(protection->unprotect(flipped));
    // Half a blob is refused, as are unprotected text and an empty string.
    EXPECT_FALSE(protection->unprotect(blob->substr(0, blob->size() / 2)));
    EXPECT_FALSE(protection->unprotect(R"({"k":"v"})"));
    EXPECT_FALSE(protection->unprotect(std::string()));
}
