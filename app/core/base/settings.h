#pragma once
// Deployment values of the core: compiled defaults, each overridable from the environment
// (ZELVOMESH_<NAME>) in development builds only (the CMake option ZELVO_DEVELOPMENT_OVERRIDES),
// so local runs and tests point the client at loopback stand-ins. A release reads none.

#include <QString>
#include <QStringList>

namespace zelvo {

struct Settings {
    // Backend: the main origin (no path) and four relays, each an origin followed by "/app".
    QString mainEndpoint;                 // ZELVOMESH_MAIN_ENDPOINT
    QStringList relayEndpoints;           // ZELVOMESH_RELAY_ENDPOINTS (comma-separated, four)
    QString serverX25519PublicKey;        // ZELVOMESH_SERVER_X25519_PUBLIC_KEY (base64)
    QString serverEd25519PublicKey;       // ZELVOMESH_SERVER_ED25519_PUBLIC_KEY (base64)
    QString caCertificateFile;            // ZELVOMESH_CA_FILE: an extra CA to trust (PEM); empty = none
    int connectTimeoutMs = 15000;         // ZELVOMESH_CONNECT_TIMEOUT_MS
    int requestTimeoutMs = 60000;         // ZELVOMESH_REQUEST_TIMEOUT_MS
    // A larger reply is refused before it is read whole: it could only fill the memory.
    int maxReplyBytes = 32 * 1024 * 1024; // ZELVOMESH_MAX_REPLY_BYTES

    QString mailDomain;                   // ZELVOMESH_MAIL_DOMAIN

    // Reachability checks.
    QString internetCheckHost;            // ZELVOMESH_INTERNET_CHECK_HOST
    QString chinaCheckOutsideHost;        // ZELVOMESH_CHINA_CHECK_OUTSIDE_HOST
    QString chinaCheckInsideHost;         // ZELVOMESH_CHINA_CHECK_INSIDE_HOST

    // Web pages and links.
    QString webDomain;                    // ZELVOMESH_WEB_DOMAIN (host of join-pass links)
    QString privacyPageUrl;               // ZELVOMESH_PRIVACY_PAGE_URL
    QString supportPageUrl;               // ZELVOMESH_SUPPORT_PAGE_URL
    QString supportPageUrlChina;          // ZELVOMESH_SUPPORT_PAGE_URL_CHINA
    QString ipCheckPageUrl;               // ZELVOMESH_IP_CHECK_PAGE_URL
    QString apiHost;                      // ZELVOMESH_API_HOST (installer script, enrolment-key help)
    QString supportAccessCode;            // ZELVOMESH_SUPPORT_ACCESS_CODE

    // Tunnels.
    int wireGuardToolTimeoutMs = 60000;   // ZELVOMESH_WIREGUARD_TOOL_TIMEOUT_MS

    // Private VPN servers: a start that has not come up by then gives up.
    int privateServerStartTimeoutMs = 600000; // ZELVOMESH_PRIVATE_SERVER_START_TIMEOUT_MS

    static Settings defaults();
    // Defaults with the environment's overrides applied.
    static Settings fromEnvironment();
};

// The process's settings, read from the environment on first use.
const Settings &settings();
// Re-reads the environment (tests change it between cases).
void reloadSettings();

} // namespace zelvo
