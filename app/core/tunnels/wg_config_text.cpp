#include "core/tunnels/wg_config_text.h"

#include <QHostAddress>

namespace zelvo::wgtext {

namespace {

bool isIPv6Literal(const QString &host)
{
    QHostAddress address;
    return address.setAddress(host) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

bool isPort(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port >= 0 && port <= 65535 && !text.startsWith(QLatin1Char('+'));
}

} // namespace

bool hasControlCharacter(const QString &text)
{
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
    if (auto r = check(iface.privateKey.value_or(QString()), "private key"))
        return r;
    if (auto r = check(iface.address, "interface address"))
        return r;
    if (auto r = check(iface.dns.value_or(QString()), "DNS list"))
        return r;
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
    const qsizetype colon = endpoint.lastIndexOf(QLatin1Char(':'));
    const QString host = endpoint.left(colon);
    const QString port = endpoint.mid(colon + 1);
    if (!isPort(port) || !isIPv6Literal(host))
        return endpoint;
    return QLatin1Char('[') + host + QStringLiteral("]:") + port;
}

QString joinEndpoint(const QString &host, const QString &port)
{
    if (isIPv6Literal(host))
        return QLatin1Char('[') + host + QStringLiteral("]:") + port;
    return host + QLatin1Char(':') + port;
}

} // namespace zelvo::wgtext

QString WgConfigModel::toWgConfig() const
{
    if (zelvo::wgtext::refusal(*this))
        return QString();
    QString text;
    text += QStringLiteral("[Interface]\n");
    text += QStringLiteral("PrivateKey = ") + interface->privateKey.value_or(QString()) + QLatin1Char('\n');
    text += QStringLiteral("Address = ") + interface->address + QLatin1Char('\n');
    text += QStringLiteral("ListenPort = ") + QString::number(interface->listenPort) + QLatin1Char('\n');
    text += QStringLiteral("MTU = 1280\n");
    if (interface->dns && !interface->dns->isEmpty())
        text += QStringLiteral("DNS = ") + *interface->dns + QLatin1Char('\n');
    text += QLatin1Char('\n');
    for (const auto &peer : peers) {
        text += QStringLiteral("[Peer]\n");
        text += QStringLiteral("PublicKey = ") + peer->publicKey + QLatin1Char('\n');
        if (peer->endpoint && !peer->endpoint->isEmpty())
            text += QStringLiteral("Endpoint = ") + zelvo::wgtext::endpointText(*peer->endpoint) + QLatin1Char('\n');
        text += QStringLiteral("AllowedIPs = ") + peer->allowedIPs + QLatin1Char('\n');
        text += QStringLiteral("PersistentKeepalive = 25\n");
        text += QLatin1Char('\n');
    }
    return text;
}
