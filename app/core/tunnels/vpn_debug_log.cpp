/*
 * Writes timestamped VPN debug lines to a log file under the app data folder, with owner-only
 * permissions, and also passes each message to the general debug log. A failure to create the
 * folder or to write is reported only to the debug log; the caller learns nothing.
 */
#include "core/tunnels/vpn_debug_log.h"

#include "core/events/file_logger.h"
#include "core/utils/folders.h"
#include "core/base/owner_only_file.h"
#include "core/base/scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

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
    // Logged to the general log first, so the message is kept even when the file cannot be
    // written.
    debugLog(QStringLiteral("VPN_DEBUG: ") + message);
    // The folder is made before each write, owner-only like the file.
    if (!platform::makeOwnerOnlyFolder(QFile::encodeName(QFileInfo(path).absolutePath()).toStdString())) {
        debugLog(QStringLiteral("Failed to create the folder of ") + path);
        return;
    }
    if (!platform::writeOwnerOnly(QFile::encodeName(path).toStdString(), line.toUtf8().toStdString(), true))
        debugLog(QStringLiteral("Failed to write to ") + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace zelvo
