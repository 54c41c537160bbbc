// The settings as a release build compiles them: the environment changes none of them, neither
// the backend, its keys and the trusted CA nor the hosts, pages and codes.
#include "core/base/settings.h"

#include <QByteArray>
#include <gtest/gtest.h>

TEST(ReleaseSettings, OverridesFromTheEnvironmentAreIgnored)
{
    qputenv("ZELVOMESH_MAIN_ENDPOINT", "https://127.0.0.1:4443");
    qputenv("ZELVOMESH_RELAY_ENDPOINTS", "https://127.0.0.1:1/app");
    qputenv("ZELVOMESH_SERVER_X25519_PUBLIC_KEY", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    qputenv("ZELVOMESH_SERVER_ED25519_PUBLIC_KEY", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    qputenv("ZELVOMESH_CA_FILE", "ca.pem");
    qputenv("ZELVOMESH_INTERNET_CHECK_HOST", "127.0.0.1");
    qputenv("ZELVOMESH_API_HOST", "attacker.example");
    qputenv("ZELVOMESH_WEB_DOMAIN", "attacker.example");
    qputenv("ZELVOMESH_SUPPORT_ACCESS_CODE", "1");
    qputenv("ZELVOMESH_MAIL_DOMAIN", "attacker.example");
    const auto s = zelvo::Settings::fromEnvironment();
    const auto d = zelvo::Settings::defaults();
    EXPECT_EQ(s.mainEndpoint, d.mainEndpoint);
    EXPECT_EQ(s.relayEndpoints, d.relayEndpoints);
    EXPECT_EQ(s.serverX25519PublicKey, d.serverX25519PublicKey);
    EXPECT_EQ(s.serverEd25519PublicKey, d.serverEd25519PublicKey);
    EXPECT_EQ(s.caCertificateFile, QString());
    EXPECT_EQ(s.internetCheckHost, d.internetCheckHost);
    EXPECT_EQ(s.apiHost, d.apiHost);
    EXPECT_EQ(s.webDomain, d.webDomain);
    EXPECT_EQ(s.supportAccessCode, d.supportAccessCode);
    EXPECT_EQ(s.mailDomain, d.mailDomain);
}
