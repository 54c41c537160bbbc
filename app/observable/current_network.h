#pragma once
// The current network as views show it: its id and name, the user's role in it, this device's
// membership record (the setup response) and the exit node this device uses. Each group of
// properties has its own change signal, emitted only when one of them changed.

#include <QObject>
#include <QQmlEngine>
#include <QString>

class CurrentNetwork : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasNetwork READ hasNetwork NOTIFY networkChanged)
    Q_PROPERTY(QString networkId READ networkId NOTIFY networkChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY networkChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString friendlyName READ friendlyName NOTIFY nameChanged)
    Q_PROPERTY(QString role READ role NOTIFY roleChanged)
    Q_PROPERTY(QString roleText READ roleText NOTIFY roleChanged)
    Q_PROPERTY(bool isNetworkAdmin READ isNetworkAdmin NOTIFY roleChanged)
    Q_PROPERTY(QString networkName READ networkName NOTIFY setupChanged)
    Q_PROPERTY(QString deviceAddress READ deviceAddress NOTIFY setupChanged)
    Q_PROPERTY(QString gatewayAddress READ gatewayAddress NOTIFY setupChanged)
    Q_PROPERTY(QString networkMask READ networkMask NOTIFY setupChanged)
    Q_PROPERTY(QString dnsName READ dnsName NOTIFY setupChanged)
    Q_PROPERTY(QString ownerId READ ownerId NOTIFY setupChanged)
    Q_PROPERTY(bool hasTunnelConfig READ hasTunnelConfig NOTIFY setupChanged)
    Q_PROPERTY(QString exitNodeDeviceId READ exitNodeDeviceId NOTIFY exitNodeChanged)

public:
    // Made by ObservedState; QML takes the process's one through create().
    explicit CurrentNetwork(QObject *parent) : QObject(parent) {}

    static CurrentNetwork &instance();
    static CurrentNetwork *create(QQmlEngine *, QJSEngine *);

    bool hasNetwork() const { return m_values.hasNetwork; }
    QString networkId() const { return m_values.networkId; }
    // This device's id in the network.
    QString deviceId() const { return m_values.deviceId; }
    // What the header shows: the local name, else the network id, else empty.
    QString name() const { return m_values.name; }
    QString friendlyName() const { return m_values.friendlyName; }
    // "owner", "hubAdmin", "device" or "admin"; roleText is "Owner", "Hub Admin", ...
    QString role() const { return m_values.role; }
    QString roleText() const { return m_values.roleText; }
    bool isNetworkAdmin() const { return m_values.isNetworkAdmin; }
    // From the setup response: the network's name on the server, this device's and the gateway's
    // addresses, the address prefix, the DNS name, the owner and whether a tunnel can start.
    QString networkName() const { return m_values.networkName; }
    QString deviceAddress() const { return m_values.deviceAddress; }
    QString gatewayAddress() const { return m_values.gatewayAddress; }
    QString networkMask() const { return m_values.networkMask; }
    QString dnsName() const { return m_values.dnsName; }
    QString ownerId() const { return m_values.ownerId; }
    bool hasTunnelConfig() const { return m_values.hasTunnelConfig; }
    // The device this device uses as its exit node; empty when none.
    QString exitNodeDeviceId() const { return m_values.exitNodeDeviceId; }

    // Reads the state again.
    void refresh();

signals:
    void networkChanged();
    void nameChanged();
    void roleChanged();
    void setupChanged();
    void exitNodeChanged();

private:
    struct Values {
        bool hasNetwork = false;
        QString networkId;
        QString deviceId;
        QString name;
        QString friendlyName;
        QString role;
        QString roleText;
        bool isNetworkAdmin = false;
        QString networkName;
        QString deviceAddress;
        QString gatewayAddress;
        QString networkMask;
        QString dnsName;
        QString ownerId;
        bool hasTunnelConfig = false;
        QString exitNodeDeviceId;

        static Values read();
    };
    Values m_values;
};
