#pragma once
// The hub selection page: the user ticks hubs of the current network and, where allowed, the
// roles that go with them. The network page opens it to place a device (shown at the top, with
// hub-admin, blind-node and network-admin switches as the user's role allows); the enrolment-key
// list opens it without a device and without roles. It hands the choice to its caller through
// one action and does not close itself.

#include "models/device.h"
#include "models/group_model.h"
#include "models/ordered_map.h"
#include "shell/screen_state.h"
#include "widgets/device_card.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

class GroupIDSelectedViewModel {
public:
    GroupModelPtr groupModel;
};

class HubChoiceListModel;

class GroupSelectionScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(HubChoiceListModel *hubs READ hubs CONSTANT)
    Q_PROPERTY(bool hasDevice READ hasDevice CONSTANT)
    Q_PROPERTY(DeviceCard deviceCard READ deviceCard CONSTANT)
    Q_PROPERTY(bool canChangeAdmin READ canChangeAdmin CONSTANT)
    Q_PROPERTY(bool networkAdmin READ networkAdmin WRITE setNetworkAdmin NOTIFY choiceChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY choiceChanged)

public:
    // Selected hubs in the order offered; membership: ticked hub id -> true for a full member,
    // false for a blind node; network admin; hub-admin map: only hubs whose switch is on -> true.
    using OnConfirmSelection = std::function<void(const QList<GroupIDSelectedViewModel> &selected,
                                                  const OrderedMap<bool> &membership, bool networkAdmin,
                                                  const OrderedMap<bool> &hubAdmins)>;

    GroupSelectionScreen(QList<GroupModelPtr> hubs, DevicePtr device, bool canChangeAdmin, bool initialNetworkAdmin,
                         OnConfirmSelection onConfirmSelection);
    ~GroupSelectionScreen() override;

    static Route *makeRoute(GroupSelectionScreen *screen);
    // The network page's use: the admin switches for a network admin unless the device is the
    // private VPN server; network admin at first when the device already is one, or is this
    // device of a network admin.
    static GroupSelectionScreen *forDevice(QList<GroupModelPtr> hubs, DevicePtr device, OnConfirmSelection onConfirm);
    // The enrolment-key list's use: no device, no roles.
    static GroupSelectionScreen *forEnrolmentKey(QList<GroupModelPtr> hubs, OnConfirmSelection onConfirm);

    HubChoiceListModel *hubs() const { return m_model; }
    bool hasDevice() const { return m_device != nullptr; }
    DeviceCard deviceCard() const;
    bool canChangeAdmin() const { return m_canChangeAdmin; }
    bool networkAdmin() const { return m_networkAdmin; }
    void setNetworkAdmin(bool on);
    bool canConfirm() const;

    // Per hub, by its row.
    Q_INVOKABLE void setSelected(int row, bool selected);
    Q_INVOKABLE void setBlind(int row, bool blind);
    Q_INVOKABLE void setHubAdmin(int row, bool hubAdmin);
    Q_INVOKABLE void showHubHelp();
    // Hands the choice to the caller.
    Q_INVOKABLE void triggerCallback();

    struct Choice {
        bool selected = false;
        bool blind = false;
        bool hubAdmin = false;
    };
    const std::vector<Choice> &choices() const { return m_choices; }
    const QList<GroupModelPtr> &hubList() const { return m_hubs; }
    // What a ticked hub offers under it.
    bool showsHubAdminSwitch() const { return m_canChangeAdmin && !m_networkAdmin; }
    bool showsBlindSwitch() const { return !m_networkAdmin && m_device && !m_device->isVPN; }

signals:
    void choiceChanged();

private:
    void initializeStates(const Device &device);
    void changed(int row);

    QList<GroupModelPtr> m_hubs;
    DevicePtr m_device;
    bool m_canChangeAdmin;
    bool m_networkAdmin;
    OnConfirmSelection m_onConfirmSelection;
    std::vector<Choice> m_choices;
    HubChoiceListModel *m_model;
};

// The hubs of the selection with their ticks and which switches each shows.
class HubChoiceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")

public:
    enum Roles { GroupIdRole = Qt::UserRole + 1, NameRole, NetworkIdRole, NetworkNameRole, SelectedRole, BlindRole, HubAdminRole,
                 ShowHubAdminRole, ShowBlindRole };

    explicit HubChoiceListModel(GroupSelectionScreen *screen) : QAbstractListModel(screen), m_screen(screen) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void rowsChanged(int first, int last) { emit dataChanged(index(first), index(last)); }

private:
    GroupSelectionScreen *m_screen;
};
