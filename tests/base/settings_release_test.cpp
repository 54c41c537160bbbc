// The settings as a release build compiles them: the environment cannot move the backend, its
// keys or the trusted CA; the other deployment values still follow it.
#include "core/base/settings.h"

#include <QByteArray>
#include <gtest/gtest.h>

TEST(ReleaseSettings, TrustOverridesFromTheEnvironmentAreIgnored)
{
    qputenv("ZELVOMESH_MAIN_ENDPOINT", "https://127.0.0.1:4443");
    qputenv("ZELVOMESH_RELAY_ENDPOINTS", "https://127.0.0.1:1/app");
    qputenv("ZELVOMESH_SERVER_X25519_PUBLIC_KEY", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    qputenv("ZELVOMESH_SERVER_ED25519_PUBLIC_KEY", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    qputenv("ZELVOMESH_CA_FILE", "ca.pem");
    qputenv("ZELVOMESH_INTERNET_CHECK_HOST", "127.0.0.1");
    const auto s = zelvo::Settings::fromEnvironment();
    const auto d = zelvo::Settings::defaults();
    EXPECT_EQ(s.mainEndpoint, d.mainEndpoint);
    EXPECT_EQ(s.relayEndpoints, d.relayEndpoints);
    EXPECT_EQ(s.serverX25519PublicKey, d.serverX25519PublicKey);
    EXPECT_EQ(s.serverEd25519PublicKey, d.serverEd25519PublicKey);
    EXPECT_EQ(s.caCertificateFile, QString());
    EXPECT_EQ(s.internetCheckHost, "127.0.0.1");
}
