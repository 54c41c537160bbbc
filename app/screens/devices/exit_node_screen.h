#pragma once
// The page on which the user picks, for one device of the current network, the device that is
// to serve it as exit node, and asks the backend to make it so. It closes itself after a
// successful request.

#include "models/device.h"
#include "shell/screen_state.h"

#include <QList>
#include <QString>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

class DeviceCardListModel;

class ExitNodeScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString deviceName READ deviceName CONSTANT)
    Q_PROPERTY(QString deviceAddress READ deviceAddress CONSTANT)
    Q_PROPERTY(bool isThisDevice READ isThisDevice CONSTANT)
    Q_PROPERTY(bool searchBarShown READ searchBarShown NOTIFY searchBarShownChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE searchDevices NOTIFY searchTextChanged)
    Q_PROPERTY(DeviceCardListModel *shown READ shownModel CONSTANT)

public:
    static constexpr int searchBarThreshold = 5;

    explicit ExitNodeScreen(DevicePtr device);
    // The caller waits for the route's end (Route::onPopped) to take up its refreshes again.
    static Route *makeRoute(DevicePtr device);

    bool busy() const { return m_busy; }
    QString deviceName() const;
    QString deviceAddress() const;
    bool isThisDevice() const;
    bool searchBarShown() const { return m_searchBarShown; }
    QString searchText() const { return m_searchText; }
    DeviceCardListModel *shownModel() const { return m_shownModel; }
    const QList<DevicePtr> &candidates() const { return m_candidates; }
    const QList<DevicePtr> &shown() const { return m_shown; }

    QCoro::Task<> updateList();
    void searchDevices(const QString &text);
    QCoro::Task<> useAsExitNode(DevicePtr candidate);
    // The card's tap: the shown device with that id.
    Q_INVOKABLE QCoro::QmlTask useAsExitNodeById(const QString &deviceID);

signals:
    void busyChanged();
    void searchBarShownChanged();
    void searchTextChanged();

protected:
    void onMounted() override;

private:
    void setBusy(bool busy);
    void applySearch();

    DevicePtr m_device;
    bool m_busy = false;
    bool m_searchBarShown = false;
    QString m_searchText;
    QList<DevicePtr> m_candidates;
    QList<DevicePtr> m_shown;
    DeviceCardListModel *m_shownModel;
};
