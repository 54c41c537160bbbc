// The user id made from a stored account when it is first read, not when the account is loaded.
#include "core/state/user_id.h"

#include <gtest/gtest.h>

namespace {

// derive returns a derivation that counts its calls, checks it was given "E" and "P", and returns
// the fixed result. failed returns a callback that counts failures. Both capture this, so the
// Counting must outlive any UserID holding them, as the locals in these tests do.
struct Counting {
    int derivations = 0;
    int failures = 0;
    UserID::Derive derive(std::optional<QString> result)
    {
        return [this, result](const QString &email, const QString &password) -> std::optional<QString> {
            ++derivations;
            EXPECT_EQ(email, QStringLiteral("E"));
            EXPECT_EQ(password, QStringLiteral("P"));
            return result;
        };
    }
    std::function<void()> failed()
    {
        return [this] { ++failures; };
    }
};

} // namespace

TEST(UserID, AStoredAccountsIdIsMadeOnceWhenFirstReadAndReadsLikeAnOptionalText)
{
    Counting count;
    UserID id;
    EXPECT_FALSE(id.isSet());
    EXPECT_FALSE(id);
    id.deriveFrom(QStringLiteral("E"), QStringLiteral("P"), count.derive(QStringLiteral("abc")), count.failed());
    EXPECT_TRUE(id.isSet());
    // deriveFrom marks the id as set but does not run the derivation yet.
    EXPECT_EQ(count.derivations, 0);

    EXPECT_TRUE(id);
    EXPECT_EQ(*id, QStringLiteral("abc"));
    EXPECT_EQ(id->size(), 3);
    EXPECT_EQ(id.value_or(QString()), QStringLiteral("abc"));
    const std::optional<QString> copy = id;
    EXPECT_EQ(copy, QStringLiteral("abc"));
    EXPECT_EQ(id, QStringLiteral("abc"));
    EXPECT_NE(id, QStringLiteral("abd"));
    // Every read above ran the derivation only once between them; later reads reuse the result.
    EXPECT_EQ(count.derivations, 1);
    EXPECT_EQ(count.failures, 0);

    // A new id, given or to be made, replaces what was there.
    id.deriveFrom(QStringLiteral("E"), QStringLiteral("P"), count.derive(QStringLiteral("def")), count.failed());
    id = QStringLiteral("given");
    EXPECT_EQ(id, QStringLiteral("given"));
    // The pending "def" derivation was replaced by the given text before any read, so it never
    // runs and the count stays 1.
    EXPECT_EQ(count.derivations, 1);
    id.deriveFrom(QStringLiteral("E"), QStringLiteral("P"), count.derive(QStringLiteral("def")), count.failed());
    id.reset();
    EXPECT_FALSE(id.isSet());
    EXPECT_FALSE(id.has_value());
    // Reset also drops a pending derivation without running it.
    EXPECT_EQ(count.derivations, 1);
}

TEST(UserID, AnIdThatCannotBeMadeStaysUnsetAndSaysSoOnce)
{
    Counting count;
    UserID id;
    id.deriveFrom(QStringLiteral("E"), QStringLiteral("P"), count.derive(std::nullopt), count.failed());
    // This first read runs the derivation. It returns nullopt, so the id becomes unset instead of
    // staying marked as set.
    EXPECT_FALSE(id.has_value());
    EXPECT_FALSE(id.isSet());
    EXPECT_EQ(id.value_or(QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(count.derivations, 1);
    // Two more reads follow the first, yet both counts stay at 1: a failed derivation is not
    // retried.
    EXPECT_EQ(count.failures, 1);
}
