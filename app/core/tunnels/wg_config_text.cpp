/*
 * Turns a WgConfigModel into WireGuard's configuration text and checks the values written into it.
 * refusal rejects the whole configuration for a missing interface, a listen port outside 0-65535,
 * a null peer, or a control character in any written value, so that no value can add lines.
 * toWgConfig then returns empty text. A single peer with no public key, or with an endpoint
 * lacking a port, is only left out with a log line. endpointText puts brackets around a bare IPv6
 * host before its port.
 */
#include "core/tunnels/wg_config_text.h"

#include "core/tunnels/vpn_debug_log.h"

#include <QHostAddress>

namespace zelvo::wgtext {

namespace {

bool isIPv6Literal(const QString &host)
{
    QHostAddress address;
    return address.setAddress(host) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

// The plus sign is refused because toInt accepts it, so "+80" would pass as 80. "0" passes with
// lowest 0 but fails with lowest 1.
bool isPort(const QString &text, int lowest = 0)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port >= lowest && port <= 65535 && !text.startsWith(QLatin1Char('+'));
}

// WireGuard needs a port after every endpoint's host ("host:port", "[v6]:port").
bool hasPort(const QString &endpoint)
{
    // Normalised first, so "fd00::1:51820" becomes "[fd00::1]:51820" before the split. A colon at
    // index 0 means an empty host. "host:51820" passes, "[]:1" fails the size check, and "a:b:1"
    // fails because its host holds a colon.
    const QString text = endpointText(endpoint);
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0 || !isPort(text.mid(colon + 1), 1))
        return false;
    const QString host = text.left(colon);
    return host.startsWith(QLatin1Char('[')) ? host.endsWith(QLatin1Char(']')) && host.size() > 2 : !host.contains(QLatin1Char(':'));
}

// Why WireGuard would refuse the peer, and with it the whole configuration; nothing when it
// would take it.
std::optional<QString> peerFault(const WgPeerModel &peer)
{
    // Trimmed, so a key of only spaces counts as missing. An empty or absent endpoint is allowed,
    // and no Endpoint line is written for it.
    if (peer.publicKey.trimmed().isEmpty())
        return QStringLiteral("no public key (allowed IPs %1)").arg(peer.allowedIPs);
    if (peer.endpoint && !peer.endpoint->isEmpty() && !hasPort(*peer.endpoint))
        return QStringLiteral("the endpoint %1 has no port (public key %2)").arg(*peer.endpoint, peer.publicKey);
    return std::nullopt;
}

} // namespace

bool hasControlCharacter(const QString &text)
{
    // "\n", "\r" and tab fall under Other_Control, and U+2028 and U+2029 are the line and
    // paragraph separators.
    for (const QChar c : text) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            break;
        }
    }
    return false;
}

std::optional<QString> refusal(const WgConfigModel &config)
{
    if (!config.interface)
        return QStringLiteral("the configuration has no interface");
    const auto &iface = *config.interface;
    const auto check = [](const QString &value, const char *what) -> std::optional<QString> {
        if (hasControlCharacter(value))
            return QStringLiteral("the %1 holds a control character").arg(QLatin1String(what));
        return std::nullopt;
    };
    // Checked ahead of the text values; 0 passes and means no ListenPort line.
    if (iface.listenPort < 0 || iface.listenPort > 65535)
        return QStringLiteral("the listen port %1 is outside 0-65535").arg(iface.listenPort);
    if (auto r = check(iface.privateKey.value_or(QString()), "private key"))
        return r;
    if (auto r = check(iface.address, "interface address"))
        return r;
    if (auto r = check(iface.dns.value_or(QString()), "DNS list"))
        return r;
    // A null peer refuses the whole configuration, which lets toWgConfig and startArguments
    // dereference every peer.
    for (const auto &peer : config.peers) {
        if (!peer)
            return QStringLiteral("the configuration holds an empty peer");
        if (auto r = check(peer->publicKey, "peer's public key"))
            return r;
        if (auto r = check(peer->endpoint.value_or(QString()), "peer's endpoint"))
            return r;
        if (auto r = check(peer->allowedIPs, "peer's allowed IPs"))
            return r;
    }
    return std::nullopt;
}

QString endpointText(const QString &endpoint)
{
    // "host:port" with more than one colon can only be an IPv6 address before its port.
    if (endpoint.startsWith(QLatin1Char('[')) || endpoint.count(QLatin1Char(':')) < 2)
        return endpoint;
    // The last colon splits off the port: "fd00::1:51820" gives host "fd00::1" and port "51820",
    // hence "[fd00::1]:51820". For "fd00::1" alone the host "fd00:" is no address, so the text
    // stays unchanged.
    const qsizetype colon = endpoint.lastIndexOf(QLatin1Char(':'));
    const QString host = endpoint.left(colon);
    const QString port = endpoint.mid(colon + 1);
    if (!isPort(port) || !isIPv6Literal(host))
        return endpoint;
    return QLatin1Char('[') + host + QStringLiteral("]:") + port;
}

QString joinEndpoint(const QString &host, const QString &port)
{
    // The port is not checked here.
    if (isIPv6Literal(host))
        return QLatin1Char('[') + host + QStringLiteral("]:") + port;
    return host + QLatin1Char(':') + port;
}

} // namespace zelvo::wgtext

QString WgConfigModel::toWgConfig() const
{
    // Empty text stands for refusal; fallbackStart treats it as "Config is empty".
    if (zelvo::wgtext::refusal(*this))
        return QString();
    QString text;
    text += QStringLiteral("[Interface]\n");
    text += QStringLiteral("PrivateKey = ") + interface->privateKey.value_or(QString()) + QLatin1Char('\n');
    text += QStringLiteral("Address = ") + interface->address + QLatin1Char('\n');
    // 0 is no fixed port: WireGuard then picks one itself.
    if (interface->listenPort != 0)
        text += QStringLiteral("ListenPort = ") + QString::number(interface->listenPort) + QLatin1Char('\n');
    text += QStringLiteral("MTU = 1280\n");
    if (interface->dns && !interface->dns->isEmpty())
        text += QStringLiteral("DNS = ") + *interface->dns + QLatin1Char('\n');
    text += QLatin1Char('\n');
    for (const auto &peer : peers) {
        // One bad device record must not cost every other peer its tunnel.
        if (const auto fault = zelvo::wgtext::peerFault(*peer)) {
            zelvo::VpnDebugLog::log(QStringLiteral("Peer left out of the tunnel configuration: ") + *fault);
            continue;
        }
        text += QStringLiteral("[Peer]\n");
        text += QStringLiteral("PublicKey = ") + peer->publicKey + QLatin1Char('\n');
        // An endpoint goes through endpointText, so a bare IPv6 endpoint is written in brackets.
        if (peer->endpoint && !peer->endpoint->isEmpty())
            text += QStringLiteral("Endpoint = ") + zelvo::wgtext::endpointText(*peer->endpoint) + QLatin1Char('\n');
        text += QStringLiteral("AllowedIPs = ") + peer->allowedIPs + QLatin1Char('\n');
        text += QStringLiteral("PersistentKeepalive = 25\n");
        text += QLatin1Char('\n');
    }
    return text;
}
