#pragma once
// The current network's devices: the whole list (each device once) and the hubs, each hub with
// the cards of its own devices, all updated in place on every refresh.

#include "observable/device_list_model.h"
#include "core/state/app_state.h"
#include "observable/hub_list_model.h"

#include <QObject>
#include <QQmlEngine>
#include <qcoro/qcorotask.h>

class NetworkDevices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(DeviceListModel *devices READ devices CONSTANT)
    Q_PROPERTY(HubListModel *hubs READ hubs CONSTANT)
    Q_PROPERTY(bool known READ known NOTIFY knownChanged)
    Q_PROPERTY(bool exitNodeBroadcast READ exitNodeBroadcast NOTIFY exitNodesChanged)
    Q_PROPERTY(bool thisDeviceUsesExitNode READ thisDeviceUsesExitNode NOTIFY exitNodesChanged)

public:
    explicit NetworkDevices(QObject *parent);

    static NetworkDevices &instance();
    static NetworkDevices *create(QQmlEngine *, QJSEngine *);

    DeviceListModel *devices() const { return m_devices; }
    HubListModel *hubs() const { return m_hubs; }
    // A device list of the current network has been read.
    bool known() const { return m_known; }
    // Some device of the list broadcasts itself as exit node for the network.
    bool exitNodeBroadcast() const { return m_exitNodeBroadcast; }
    bool thisDeviceUsesExitNode() const { return m_thisDeviceUsesExitNode; }

    Q_INVOKABLE DeviceListModel *devicesOfHub(const QString &hubID) const { return m_hubs->devicesOf(hubID); }

    // Reads the state again; thousands of devices in slices (see SlicedRows), so the models
    // change a little later. `refreshed` follows each time the models have been brought up.
    void refresh();

signals:
    void refreshed();
    void knownChanged();
    void exitNodesChanged();

private:
    // What one refresh reads of the state, taken at its start.
    struct Snapshot {
        DeviceRowContext context;
        QList<DevicePtr> devices;
        GroupList hubs;
        bool known = false;
    };
    class RowsBuilder;
    QCoro::Task<> refreshInSlices(quint64 update, Snapshot snapshot);
    // Compares the rows made with the models' own, a slice at a time; false as SlicedRows::make.
    QCoro::Task<bool> compare(quint64 update, const Snapshot &snapshot, RowsBuilder &rows,
                              ComparedRows<DeviceRow> &all, std::vector<ComparedRows<DeviceRow>> &hubs);
    void apply(const Snapshot &snapshot, ComparedRows<DeviceRow> &all, std::vector<ComparedRows<DeviceRow>> &hubs);

    SlicedRows m_sliced;
    DeviceListModel *m_devices;
    HubListModel *m_hubs;
    bool m_known = false;
    bool m_exitNodeBroadcast = false;
    bool m_thisDeviceUsesExitNode = false;
};
