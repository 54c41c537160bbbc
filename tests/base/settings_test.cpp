/*
 * Checks that Settings::fromEnvironment takes endpoints from environment variables but keeps the
 * 15000 ms timeout when the value does not parse, and that the defaults hold four https relays
 * ending in /app, 32-byte server keys and a 21-character support code.
 */
#include "core/base/settings.h"

#include <QByteArray>
#include <gtest/gtest.h>

TEST(Settings, EnvironmentOverridesDefaults)
{
    qputenv("ZELVOMESH_MAIN_ENDPOINT", "https://127.0.0.1:4443");
    qputenv("ZELVOMESH_RELAY_ENDPOINTS", "https://127.0.0.1:1/app,https://127.0.0.1:2/app");
    qputenv("ZELVOMESH_CONNECT_TIMEOUT_MS", "not-a-number");
    const auto s = zelvo::Settings::fromEnvironment();
    EXPECT_EQ(s.mainEndpoint, "https://127.0.0.1:4443");
    EXPECT_EQ(s.relayEndpoints, (QStringList{"https://127.0.0.1:1/app", "https://127.0.0.1:2/app"}));
    EXPECT_EQ(s.connectTimeoutMs, 15000);
    // Environment changes last for the whole test process, so the bad timeout is removed here.
    qunsetenv("ZELVOMESH_CONNECT_TIMEOUT_MS");
}

TEST(Settings, DefaultsHoldFourRelaysAndWellFormedServerKeys)
{
    const auto s = zelvo::Settings::defaults();
    EXPECT_EQ(s.relayEndpoints.size(), 4);
    for (const auto &relay : s.relayEndpoints)
        EXPECT_TRUE(relay.startsWith("https://") && relay.endsWith("/app")) << relay.toStdString();
    // X25519 and Ed25519 public keys are 32 bytes each.
    EXPECT_EQ(QByteArray::fromBase64(s.serverX25519PublicKey.toLatin1()).size(), 32);
    EXPECT_EQ(QByteArray::fromBase64(s.serverEd25519PublicKey.toLatin1()).size(), 32);
    EXPECT_EQ(s.supportAccessCode.size(), 21);
}
