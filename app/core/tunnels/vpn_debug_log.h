#pragma once
// The tunnel manager's log: "vpn_debug.log" in the folder "logs" of the application-data
// folder, one line per message, appended synchronously. It never shrinks; a failed write only
// becomes a development-console line.

#include <QString>

namespace zelvo {

class VpnDebugLog {
public:
    // Appends "[<local ISO 8601 time>] VPN_DEBUG: <message>" and a line feed.
    static void log(const QString &message);
    static QString logFilePath();
};

} // namespace zelvo
