#include "core/tunnels/vpn_debug_log.h"

#include "core/events/file_logger.h"
#include "core/utils/folders.h"
#include "core/base/scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelvo {

QString VpnDebugLog::logFilePath()
{
    return Utils::appDataFolder() + QStringLiteral("/logs/vpn_debug.log");
}

void VpnDebugLog::log(const QString &message)
{
    const QString path = logFilePath();
    const QString line = QLatin1Char('[') + localNow().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("] VPN_DEBUG: ")
                         + message + QLatin1Char('\n');
    debugLog(QStringLiteral("VPN_DEBUG: ") + message);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        debugLog(QStringLiteral("Failed to create the folder of ") + path);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line.toUtf8()) < 0)
        debugLog(QStringLiteral("Failed to write to ") + path + QStringLiteral(": ") + file.errorString());
}

} // namespace zelvo
