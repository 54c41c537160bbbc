/*
 * Tests toWgConfig and the wgtext helpers refusal and joinEndpoint. The tests cover the exact text
 * written for an interface and its peers, IPv6 endpoints put in brackets, and refusals for control
 * characters or an out-of-range listen port, which also make the text empty. They also cover peers
 * that WireGuard would reject, which are left out and logged while the rest are kept.
 */
#include "core/tunnels/wg_config_text.h"
#include "core/tunnels/vpn_debug_log.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

WgConfigModelPtr config(std::optional<QString> dns = QStringLiteral("10.8.0.1"))
{
    auto c = std::make_shared<WgConfigModel>();
    c->interface = std::make_shared<WgInterfaceModel>();
    c->interface->privateKey = QStringLiteral("cHJpdmF0ZQ==");
    c->interface->address = QStringLiteral("10.8.0.2/32");
    c->interface->listenPort = 51820;
    c->interface->dns = dns;
    return c;
}

WgPeerModelPtr peer(const QString &key, std::optional<QString> endpoint, const QString &allowed,
                    std::optional<QString> psk = std::nullopt)
{
    // The endpoint and pre-shared key are optional, so tests can build peers without them.
    auto p = std::make_shared<WgPeerModel>();
    p->publicKey = key;
    p->endpoint = endpoint;
    p->allowedIPs = allowed;
    p->preSharedKey = psk;
    return p;
}

TEST(WgConfigText, WritesInterfaceAndPeersLineByLine)
{
    auto c = config();
    c->interface->address = QStringLiteral("10.8.0.2/32, fd00::2/128");
    c->peers = {peer("AAA=", QStringLiteral("203.0.113.5:51820"), "10.8.0.0/24", QStringLiteral("secret-psk")),
                peer("BBB=", std::nullopt, "10.8.0.3/32")};
    // MTU 1280 and PersistentKeepalive 25 are written for every config although the model holds
    // neither. The peer without an endpoint simply gets no Endpoint line.
    EXPECT_EQ(c->toWgConfig(),
              "[Interface]\n"
              "PrivateKey = cHJpdmF0ZQ==\n"
              "Address = 10.8.0.2/32, fd00::2/128\n"
              "ListenPort = 51820\n"
              "MTU = 1280\n"
              "DNS = 10.8.0.1\n"
              "\n"
              "[Peer]\n"
              "PublicKey = AAA=\n"
              "Endpoint = 203.0.113.5:51820\n"
              "AllowedIPs = 10.8.0.0/24\n"
              "PersistentKeepalive = 25\n"
              "\n"
              "[Peer]\n"
              "PublicKey = BBB=\n"
              "AllowedIPs = 10.8.0.3/32\n"
              "PersistentKeepalive = 25\n"
              "\n");
    EXPECT_FALSE(c->toWgConfig().contains("secret-psk"));
}

TEST(WgConfigText, WithoutDnsOrPeersKeepsTheEmptyLineAfterTheInterface)
{
    // With no DNS and no peers, the interface block still ends with an empty line.
    EXPECT_EQ(config(std::nullopt)->toWgConfig(),
              "[Interface]\nPrivateKey = cHJpdmF0ZQ==\nAddress = 10.8.0.2/32\nListenPort = 51820\nMTU = 1280\n\n");
}

TEST(WgConfigText, Ipv6EndpointGoesInBrackets)
{
    struct Case {
        const char *endpoint;
        const char *written;
    } cases[] = {
        {"2001:db8::7:51820", "[2001:db8::7]:51820"},
        {"[2001:db8::7]:51820", "[2001:db8::7]:51820"},
        {"198.51.100.9:4000", "198.51.100.9:4000"},
        {"vpn.example.test:51820", "vpn.example.test:51820"},
    };
    // An endpoint with more than one colon and no brackets is read with its last colon as the port
    // separator. For example, "2001:db8::7:51820" becomes host 2001:db8::7 and port 51820, written
    // as "[2001:db8::7]:51820". Bracketed endpoints, IPv4 addresses and host names stay as given.
    for (const auto &c : cases) {
        auto cfg = config();
        cfg->peers = {peer("K=", QString::fromLatin1(c.endpoint), "0.0.0.0/0, ::/0")};
        EXPECT_TRUE(cfg->toWgConfig().contains(QStringLiteral("Endpoint = %1\n").arg(c.written))) << c.endpoint;
    }
    EXPECT_EQ(zelvo::wgtext::joinEndpoint("2001:db8::7", "51820"), "[2001:db8::7]:51820");
    EXPECT_EQ(zelvo::wgtext::joinEndpoint("198.51.100.9", "51820"), "198.51.100.9:51820");
}

// A value from the backend must not add lines (another peer, a PostUp command) to the text.
TEST(WgConfigText, RefusesControlCharactersInWrittenValues)
{
    const QString injected = QStringLiteral("x\n[Peer]\nPublicKey = evil");
    const std::function<void(WgConfigModel &, const QString &)> setters[] = {
        [](WgConfigModel &c, const QString &v) { c.interface->privateKey = v; },
        [](WgConfigModel &c, const QString &v) { c.interface->address = v; },
        [](WgConfigModel &c, const QString &v) { c.interface->dns = v; },
        [](WgConfigModel &c, const QString &v) { c.peers[0]->publicKey = v; },
        [](WgConfigModel &c, const QString &v) { c.peers[0]->endpoint = v; },
        [](WgConfigModel &c, const QString &v) { c.peers[0]->allowedIPs = v; },
    };
    // A line feed inside an injection, a carriage return, a tab and the Unicode line separator
    // U+2028 each count as a control character.
    const QString values[] = {injected, QStringLiteral("a\rb"), QStringLiteral("a\tb"), QStringLiteral("a") + QChar(0x2028)};
    int index = 0;
    for (const auto &set : setters) {
        for (const QString &value : values) {
            auto c = config();
            c->peers = {peer("K=", QStringLiteral("198.51.100.9:4000"), "10.8.0.0/24")};
            set(*c, value);
            // Each of the six fields is tried with each of the four values. index counts the
            // setter, so a failure names which field slipped through.
            EXPECT_TRUE(zelvo::wgtext::refusal(*c).has_value()) << index;
            EXPECT_TRUE(c->toWgConfig().isEmpty()) << index;
        }
        ++index;
    }
    // The pre-shared key is never written, so it is not looked at.
    auto c = config();
    c->peers = {peer("K=", std::nullopt, "10.8.0.0/24", injected)};
    EXPECT_FALSE(c->toWgConfig().isEmpty());
}

TEST(WgConfigText, NoInterfaceGivesNoText)
{
    // A model with no interface at all gives no text and a refusal.
    WgConfigModel c;
    EXPECT_TRUE(c.toWgConfig().isEmpty());
    EXPECT_TRUE(zelvo::wgtext::refusal(c).has_value());
}

// WireGuard refuses a whole configuration for one peer without a key or an endpoint without a
// port: such a peer is left out (and logged), every other peer stays, in order.
TEST(WgConfigText, LeavesOutPeersWireGuardWouldRefuseAndKeepsTheOthers)
{
    // The log is removed first, so the lines read below can only come from this conversion.
    QFile::remove(zelvo::VpnDebugLog::logFilePath());
    auto c = config(std::nullopt);
    // Peers two to six are bad: an empty key, no port, a bracketed address with no port, an empty
    // port, and port 70000 above 65535. GGG has no endpoint at all and is kept.
    c->peers = {peer("AAA=", QStringLiteral("203.0.113.5:51820"), "10.8.0.3/32"),
                peer("", QStringLiteral("203.0.113.6:51820"), "10.8.0.4/32"),
                peer("CCC=", QStringLiteral("203.0.113.7"), "10.8.0.5/32"),
                peer("DDD=", QStringLiteral("[2001:db8::7]"), "10.8.0.6/32"),
                peer("EEE=", QStringLiteral("203.0.113.8:"), "10.8.0.7/32"),
                peer("FFF=", QStringLiteral("203.0.113.9:70000"), "10.8.0.8/32"),
                peer("GGG=", std::nullopt, "10.8.0.9/32"),
                peer("HHH=", QStringLiteral("2001:db8::7:51820"), "10.8.0.10/32")};
    EXPECT_EQ(c->toWgConfig(),
              "[Interface]\nPrivateKey = cHJpdmF0ZQ==\nAddress = 10.8.0.2/32\nListenPort = 51820\nMTU = 1280\n\n"
              "[Peer]\nPublicKey = AAA=\nEndpoint = 203.0.113.5:51820\nAllowedIPs = 10.8.0.3/32\nPersistentKeepalive = 25\n\n"
              "[Peer]\nPublicKey = GGG=\nAllowedIPs = 10.8.0.9/32\nPersistentKeepalive = 25\n\n"
              "[Peer]\nPublicKey = HHH=\nEndpoint = [2001:db8::7]:51820\nAllowedIPs = 10.8.0.10/32\nPersistentKeepalive = 25\n\n");
    EXPECT_EQ(c->peers.size(), 8); // the record itself is left as the backend sent it
    QFile log(zelvo::VpnDebugLog::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    // A peer without a key is named in the log by its allowed IPs.
    EXPECT_TRUE(lines.contains("VPN_DEBUG: Peer left out of the tunnel configuration: no public key (allowed IPs 10.8.0.4/32)\n"));
    for (const char *endpoint : {"203.0.113.7", "[2001:db8::7]", "203.0.113.8:", "203.0.113.9:70000"})
        EXPECT_TRUE(lines.contains(QStringLiteral("left out of the tunnel configuration: the endpoint %1 has no port").arg(endpoint)))
            << endpoint;
}

TEST(WgConfigText, RefusesAListenPortOutside0To65535AndLeavesOutThePortOf0)
{
    // 4294967297 is 2^32 + 1, whose low 32 bits are 1. It shows the range check runs on the full
    // 64-bit value.
    for (const qint64 port : {-1LL, 65536LL, 4294967297LL}) {
        auto c = config();
        c->interface->listenPort = port;
        EXPECT_TRUE(zelvo::wgtext::refusal(*c).has_value()) << port;
        EXPECT_TRUE(c->toWgConfig().isEmpty()) << port;
    }
    // Both ends of the valid range are written as given.
    for (const qint64 port : {1LL, 65535LL}) {
        auto c = config();
        c->interface->listenPort = port;
        EXPECT_TRUE(c->toWgConfig().contains(QStringLiteral("\nListenPort = %1\n").arg(port))) << port;
    }
    // No fixed port: the interface has no ListenPort line, and the rest is as before.
    auto c = config(std::nullopt);
    // Port 0 is not refused; the interface then has no ListenPort line.
    c->interface->listenPort = 0;
    EXPECT_FALSE(zelvo::wgtext::refusal(*c).has_value());
    EXPECT_EQ(c->toWgConfig(), QStringLiteral("[Interface]\nPrivateKey = cHJpdmF0ZQ==\nAddress = 10.8.0.2/32\nMTU = 1280\n\n"));
}

} // namespace
