/*
 * Builds the texts shown for devices and networks from AppState. A device shows the user's local
 * nickname first, or the country of its region for a private VPN server. A network's display name
 * is cut out of its friendly name relative to this device's id. getInitials builds on that, so it
 * gives "Z" when there is no current network.
 */
#include "core/state/display_names.h"

#include "core/state/app_state.h"
#include "core/utils/text_forms.h"

namespace Utils {

QString getUserSavedDeviceName(const Device &device)
{
    // The device-info name when present, else the device's own nickname, which may be nothing.
    std::optional<QString> base;
    if (device.deviceInfo && device.deviceInfo->name)
        base = device.deviceInfo->name;
    else
        base = device.nickname;

    QString name;
    const auto &saved = AppState::userSavedDeviceNamesMap;
    // A local nickname wins even when it is empty. With no map or no entry, the base name or an
    // empty text is used.
    if (const QString *local = saved ? saved->find(device.deviceID) : nullptr)
        name = *local;
    else
        name = base.value_or(QString());

    if (!device.isVPN)
        return name;
    // For a VPN device the region overrides even a local nickname. When no region name matches,
    // the earlier name stays.
    if (AppState::allVMRegions && device.vmRegion) {
        for (const auto &region : *AppState::allVMRegions) {
            // The country, as its card and the VPN tab show it (a region name says little).
            if (region && region->regionName == *device.vmRegion)
                return region->country + QStringLiteral(" - ") + region->isoCode;
        }
    }
    return name;
}

QString getUserNameFromGroupName(const QString &name)
{
    const auto &network = AppState::userCurrentNetwork;
    // Without this device's id the two halves cannot be told apart, so nothing is shown.
    if (!network || !network->deviceID || network->deviceID->isEmpty())
        return QString();
    if (name.isEmpty())
        return QStringLiteral("No Name");
    const QLatin1String separator("||");
    const qsizetype joint = name.indexOf(separator);
    if (joint < 0)
        return name;

    const QStringList parts = name.split(separator);
    // For example, take "d1|Ann||d2|Bob" seen from device d1. The first part "d1|Ann" contains d1,
    // so "d2|Bob" is taken and "Bob" is returned.
    const QString part = parts[0].contains(*network->deviceID) ? parts.value(1) : parts[0];
    const QStringList pieces = part.split(QLatin1Char('|'));
    if (pieces.size() >= 2)
        return pieces[1];
    // When the chosen part has no "|", everything after the first "||" is returned.
    return name.mid(joint + separator.size());
}

QString getInitials(const QString &name, int)
{
    // Splitting on spaces drops empty words, so " ann  lee " starts with "ann".
    const QStringList words = getUserNameFromGroupName(name).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("Z");
    const QString &word = words.first();
    // One code point, so a letter outside the basic plane stays whole.
    const qsizetype length = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
    return toUpperInSystemLanguage(word.left(length));
}

} // namespace Utils
