/*
 * Turns one device into the card's icon, title, subtitle, trailing mark and flag. The first
 * forDevice reads the exit-node users and the admin right itself. The second takes them as
 * arguments, so a caller building many cards reads them once. A private server (isVPN) is titled
 * by its region, found by name in the regions list, and shows that region's country flag; flag
 * URLs are looked up on disk once per code and cached.
 */
#include "widgets/device_card.h"

#include "core/exit_nodes/exit_nodes.h"
#include "core/state/user_role.h"
#include "core/state/display_names.h"
#include "core/utils/translations.h"
#include "shell/assets.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

// Matches the device's vmRegion against each regionName and returns the first match. The result is
// null when the device has no region or nothing matches.
CountryRegionModelPtr regionOf(const Device &device, const QList<CountryRegionModelPtr> &regions)
{
    if (!device.vmRegion)
        return {};
    for (const CountryRegionModelPtr &region : regions)
        if (region && region->regionName == *device.vmRegion)
            return region;
    return {};
}

QUrl lookUpCountryFlag(const QString &isoCode);

bool isMobile(const Device &device)
{
    // A device without a model counts as "unknown" and so is not mobile. The test is a lowercase
    // substring match, so "Android 14" and "iOS" both count.
    const QString model = (device.deviceInfo && device.deviceInfo->model ? *device.deviceInfo->model
                                                                          : QStringLiteral("Unknown"))
                              .toLower();
    return model.contains(QLatin1String("ios")) || model.contains(QLatin1String("android"));
}

} // namespace

DeviceCard DeviceCard::forDevice(const Device &device, const QList<CountryRegionModelPtr> &regions)
{
    return forDevice(device, regions, Utils::devicesUsingAnExitNode(), Utils::isNetworkAdmin());
}

DeviceCard DeviceCard::forDevice(const Device &device, const QList<CountryRegionModelPtr> &regions,
                                 const QSet<QString> &usingAnExitNode, bool admin)
{
    const bool server = device.isVPN;
    const bool mine = Utils::isThisMyDevice(device);
    const bool usesExit = usingAnExitNode.contains(device.deviceID);
    // The exitNode field counts only for admins. A device that broadcasts itself, or a server,
    // always has the exit role.
    const bool exitRole = (admin && device.exitNode) || device.broadcastedAsExitNode || server;
    const CountryRegionModelPtr region = regionOf(device, regions);

    DeviceCard card;
    card.deviceID = device.deviceID;
    card.broadcasts = device.broadcastedAsExitNode;
    // The first test that holds picks the icon. This device shows the computer icon even when it
    // is also a server or an exit node.
    card.icon = mine ? computer : server ? vpnLock : exitRole ? hub : isMobile(device) ? phone : devices;
    // A server whose region is found gets a title such as "Germany - DE". A server with no
    // matching region falls back to the saved device name.
    card.title = server && region ? region->country + QStringLiteral(" - ") + region->isoCode
                                  : Utils::getUserSavedDeviceName(device);
    if (server) {
        // Without a public IP, the prefix stands alone.
        const QString ip = device.exitNode && device.exitNode->publicIp ? *device.exitNode->publicIp : QString();
        card.subtitle = Utils::getString(QStringLiteral("exit_ip_prefix")) + ip;
    } else {
        card.subtitle = (mine ? Utils::getString(QStringLiteral("this_device_prefix")) : QString())
            + device.ipDevice.value_or(QString());
    }
    if (exitRole) {
        if (server && region) {
            card.trailing = flagTrailing;
            card.flag = countryFlagUrl(region->isoCode);
        } else {
            card.trailing = exitCapable;
        }
    } else if (usesExit && (admin || mine)) {
        card.trailing = usingExitNode;
    }
    return card;
}

QUrl countryFlagUrl(const QString &isoCode)
{
    // Every refresh asks again for each server's card: the files are looked up once.
    static QHash<QString, QUrl> known;
    // The cache is keyed by the code exactly as given, so "DE" and "de" are two entries with the
    // same URL. A code with no file caches the neutral flag.
    if (const auto it = known.constFind(isoCode); it != known.cend())
        return *it;
    return *known.insert(isoCode, lookUpCountryFlag(isoCode));
}

namespace {

QUrl lookUpCountryFlag(const QString &isoCode)
{
    // The code names a file: only two letters are looked up.
    static const QRegularExpression twoLetters(QStringLiteral("^[a-z]{2}$"));
    // Trimming and lowering let " DE " find de.svg. Codes other than two letters, such as "d1" or
    // "deu", never touch the disk.
    const QString code = isoCode.trimmed().toLower();
    if (twoLetters.match(code).hasMatch()) {
        const QString name = QStringLiteral("assets/images/flags/") + code + QStringLiteral(".svg");
        // The app's assets are tried first; the packaged directory is tried only when they lack
        // the file.
        if (QFileInfo::exists(Assets::path(name)))
            return Assets::url(name);
#ifdef ZELVO_PACKAGED_SQUARE_FLAGS_DIR
        // Run from the source tree (tests, the gallery), the packaged set itself.
        const QString packaged = QStringLiteral(ZELVO_PACKAGED_SQUARE_FLAGS_DIR "/") + code + QStringLiteral(".svg");
        if (QFileInfo::exists(packaged))
            return QUrl::fromLocalFile(packaged);
#endif
    }
    // Reached both for codes the pattern rejects and for codes with no file.
    return Assets::url(QStringLiteral("assets/images/flag_unknown.svg"));
}

} // namespace
