#pragma once
// The network's private VPN server (the device marked as one) and the regions a server can
// start in, with the times the network data gives.

#include "observable/device_list_model.h"
#include "observable/region_list_model.h"

#include <QObject>
#include <QQmlEngine>

class PrivateServers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(RegionListModel *regions READ regions CONSTANT)
    Q_PROPERTY(bool hasServer READ hasServer NOTIFY serverChanged)
    Q_PROPERTY(QString serverDeviceId READ serverDeviceId NOTIFY serverChanged)
    Q_PROPERTY(QString serverRegion READ serverRegion NOTIFY serverChanged)
    Q_PROPERTY(QString serverExitIp READ serverExitIp NOTIFY serverChanged)
    Q_PROPERTY(qint64 startedAt READ startedAt NOTIFY networkDataChanged)
    Q_PROPERTY(qint64 planExpiration READ planExpiration NOTIFY networkDataChanged)

public:
    explicit PrivateServers(QObject *parent);

    static PrivateServers &instance();
    static PrivateServers *create(QQmlEngine *, QJSEngine *);

    RegionListModel *regions() const { return m_regions; }
    bool hasServer() const { return !m_server.key.isEmpty(); }
    QString serverDeviceId() const { return m_server.key; }
    QString serverRegion() const { return m_server.vmRegion; }
    QString serverExitIp() const { return m_server.exitIp; }
    // Milliseconds since 1970; 0 when the network data has none.
    qint64 startedAt() const { return m_startedAt; }
    qint64 planExpiration() const { return m_planExpiration; }

    // Reads the state again; the server is the first of the network's devices marked as one.
    void refresh(const std::vector<DeviceRow> &devices);

signals:
    void serverChanged();
    void networkDataChanged();

private:
    RegionListModel *m_regions;
    DeviceRow m_server;
    qint64 m_startedAt = 0;
    qint64 m_planExpiration = 0;
};
