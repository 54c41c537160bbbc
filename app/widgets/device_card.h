#pragma once
// What the device card shows for one device, worked out from the device, the regions of
// private servers and this user's role; ListTilePerDevice.qml draws it.

#include "models/country_region_model.h"
#include "models/device.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

class DeviceCard {
    Q_GADGET
    QML_VALUE_TYPE(deviceCard)
    Q_PROPERTY(QString deviceID MEMBER deviceID)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString trailing MEMBER trailing)
    Q_PROPERTY(QUrl flag MEMBER flag)
    Q_PROPERTY(bool broadcasts MEMBER broadcasts)

public:
    // The icon's file name under assets/images/icons.
    static inline const QString computer = QStringLiteral("computer");
    static inline const QString vpnLock = QStringLiteral("vpn_lock");
    static inline const QString hub = QStringLiteral("hub");
    static inline const QString phone = QStringLiteral("phone");
    static inline const QString devices = QStringLiteral("devices");
    // Beside the arrow (which the view adds when the card can be tapped): nothing (empty) or one of these.
    static inline const QString flagTrailing = QStringLiteral("flag");
    static inline const QString exitCapable = QStringLiteral("exitCapable");
    static inline const QString usingExitNode = QStringLiteral("usingExitNode");

    QString deviceID;
    QString icon = devices;
    QString title;
    QString subtitle;
    QString trailing;
    QUrl flag;
    // The device offers itself as an exit node: the exit icon is amber.
    bool broadcasts = false;

    bool operator==(const DeviceCard &) const = default;

    static DeviceCard forDevice(const Device &device, const QList<CountryRegionModelPtr> &regions);
    // The same for many cards at once: the devices that use an exit node and the user's admin
    // right are read once by the caller.
    static DeviceCard forDevice(const Device &device, const QList<CountryRegionModelPtr> &regions,
                                const QSet<QString> &usingAnExitNode, bool admin);
};

// The flag picture of an ISO country code, or a neutral flag for a code without one.
QUrl countryFlagUrl(const QString &isoCode);
