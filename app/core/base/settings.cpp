/*
 * Builds the settings from compiled defaults. When ZELVO_DEVELOPMENT_OVERRIDES is nonzero, it lays
 * ZELVOMESH_-prefixed environment variables over them. The result is cached in a function-static
 * optional that the first settings() call fills and reloadSettings replaces.
 */
#include "core/base/settings.h"

#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <optional>

#ifndef ZELVO_DEVELOPMENT_OVERRIDES
// Without a definition from the build, overrides are off.
#define ZELVO_DEVELOPMENT_OVERRIDES 0
#endif

namespace zelvo {

Settings Settings::defaults()
{
    // Numeric fields keep the initialisers from the struct; only strings and the relay list are
    // set here.
    Settings s;
    s.mainEndpoint = QStringLiteral("https://api.zelvomesh.com");
    s.relayEndpoints = {
        QStringLiteral("https://zelvomesh-relay.ap-east.cloudrun.app/app"),
        QStringLiteral("https://sg.relay.zelvomesh.com/app"),
        QStringLiteral("https://tw.relay.zelvomesh.com/app"),
        QStringLiteral("https://203.0.113.41/app"),
    };
    s.serverX25519PublicKey = QStringLiteral("Qm9wTeLr7sVx2NcKa8HfJp3yUdZo5WbRiGt6EqYs1Mk=");
    s.serverEd25519PublicKey = QStringLiteral("7bQx4pVw1Zr9Lk2Tn6Ys3Hd8Jf5Gc0Ae9Ru4Mi7Oo1E=");
    s.mailDomain = QStringLiteral("anon.zelvomesh.com");
    s.internetCheckHost = QStringLiteral("www.apple.com");
    s.chinaCheckOutsideHost = QStringLiteral("www.google.com");
    s.chinaCheckInsideHost = QStringLiteral("www.baidu.com");
    s.webDomain = QStringLiteral("zelvomesh.com");
    s.privacyPageUrl = QStringLiteral("https://zelvomesh.com/privacy/");
    s.supportPageUrl = QStringLiteral("https://zelvomesh.com/support/#support");
    s.supportPageUrlChina = QStringLiteral("https://zelvomesh.cn/support/#support");
    s.ipCheckPageUrl = QStringLiteral("https://zelvomesh.com/ip/");
    s.apiHost = QStringLiteral("api.zelvomesh.com");
    s.supportAccessCode = QStringLiteral("ZelvoMeshSupportKy27#");
    return s;
}

namespace {

// Checks presence, not emptiness: a variable set to an empty value overrides a string field with
// an empty string.
std::optional<QString> env(const QProcessEnvironment &e, const char *name)
{
    const QString key = QStringLiteral("ZELVOMESH_") + QLatin1String(name);
    if (!e.contains(key))
        return std::nullopt;
    return e.value(key);
}

void apply(const QProcessEnvironment &e, const char *name, QString &field)
{
    if (auto v = env(e, name))
        field = *v;
}

void apply(const QProcessEnvironment &e, const char *name, int &field)
{
    // Text that is not a number, zero and negative values all leave the default. Example: "0" or
    // "abc" for CONNECT_TIMEOUT_MS keeps 15000.
    if (auto v = env(e, name)) {
        bool ok = false;
        const int n = v->toInt(&ok);
        if (ok && n > 0)
            field = n;
    }
}

std::optional<Settings> &current()
{
    static std::optional<Settings> s;
    return s;
}

} // namespace

Settings Settings::fromEnvironment()
{
    Settings s = defaults();
    const auto e = QProcessEnvironment::systemEnvironment();
    // The Windows program runs elevated: in a release any process of the user could otherwise
    // move an administrator's process to another backend, its keys, its CA, or the host whose
    // installer the enrolment command line runs. Only development builds take overrides.
    if (!ZELVO_DEVELOPMENT_OVERRIDES) {
        // Each prefixed variable is named in a warning, then the defaults are returned untouched.
        for (const QString &key : e.keys()) {
            if (key.startsWith(QLatin1String("ZELVOMESH_")))
                qWarning("%s is ignored: only development builds take it", qPrintable(key));
        }
        return s;
    }
    apply(e, "MAIN_ENDPOINT", s.mainEndpoint);
    // Empty parts are dropped, so "a,,b," gives two relays. The count is not checked.
    if (auto v = env(e, "RELAY_ENDPOINTS"))
        s.relayEndpoints = v->split(QLatin1Char(','), Qt::SkipEmptyParts);
    apply(e, "SERVER_X25519_PUBLIC_KEY", s.serverX25519PublicKey);
    apply(e, "SERVER_ED25519_PUBLIC_KEY", s.serverEd25519PublicKey);
    apply(e, "CA_FILE", s.caCertificateFile);
    apply(e, "CONNECT_TIMEOUT_MS", s.connectTimeoutMs);
    apply(e, "REQUEST_TIMEOUT_MS", s.requestTimeoutMs);
    apply(e, "MAX_REPLY_BYTES", s.maxReplyBytes);
    apply(e, "MAIL_DOMAIN", s.mailDomain);
    apply(e, "INTERNET_CHECK_HOST", s.internetCheckHost);
    apply(e, "CHINA_CHECK_OUTSIDE_HOST", s.chinaCheckOutsideHost);
    apply(e, "CHINA_CHECK_INSIDE_HOST", s.chinaCheckInsideHost);
    apply(e, "WEB_DOMAIN", s.webDomain);
    apply(e, "PRIVACY_PAGE_URL", s.privacyPageUrl);
    apply(e, "SUPPORT_PAGE_URL", s.supportPageUrl);
    apply(e, "SUPPORT_PAGE_URL_CHINA", s.supportPageUrlChina);
    apply(e, "IP_CHECK_PAGE_URL", s.ipCheckPageUrl);
    apply(e, "API_HOST", s.apiHost);
    apply(e, "SUPPORT_ACCESS_CODE", s.supportAccessCode);
    apply(e, "WIREGUARD_TOOL_TIMEOUT_MS", s.wireGuardToolTimeoutMs);
    apply(e, "PRIVATE_SERVER_START_TIMEOUT_MS", s.privateServerStartTimeoutMs);
    return s;
}

const Settings &settings()
{
    auto &s = current();
    // Only the first call reads the environment; later calls return the cached value.
    if (!s)
        s = Settings::fromEnvironment();
    return *s;
}

// Assigns into the same optional, so a reference taken from an earlier settings() call sees the
// new values.
void reloadSettings() { current() = Settings::fromEnvironment(); }

} // namespace zelvo
