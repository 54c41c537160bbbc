/*
 * Holds the hub choices made on this page: for each hub, whether the device joins it, joins it
 * blind, and is its admin, plus a network-admin switch. The two factories set the starting state,
 * one for an existing device and one for an enrolment key. HubChoiceListModel reads the hubs and
 * choices back through the screen. Each setter updates one row of m_choices, tells the model that
 * row changed and emits choiceChanged. triggerCallback turns the choices into the lists and maps
 * passed to the confirmation callback.
 */
#include "screens/devices/group_selection_screen.h"

#include "core/state/app_state.h"
#include "core/state/user_role.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "widgets/elements.h"

GroupSelectionScreen::GroupSelectionScreen(QList<GroupModelPtr> hubs, DevicePtr device, bool canChangeAdmin,
                                           bool initialNetworkAdmin, OnConfirmSelection onConfirmSelection)
    : m_hubs(std::move(hubs)), m_device(std::move(device)), m_canChangeAdmin(canChangeAdmin),
      m_networkAdmin(initialNetworkAdmin), m_onConfirmSelection(std::move(onConfirmSelection))
{
    // Nulls are removed before sizing m_choices so the two lists stay index-aligned. Every later
    // loop relies on m_choices[i] belonging to m_hubs[i].
    m_hubs.removeAll(nullptr);
    m_choices.resize(std::size_t(m_hubs.size()));
    if (m_device)
        initializeStates(*m_device);
    // The model is made last. initializeStates writes m_choices directly, with no row
    // notifications.
    m_model = new HubChoiceListModel(this);
}

GroupSelectionScreen::~GroupSelectionScreen() = default;

Route *GroupSelectionScreen::makeRoute(GroupSelectionScreen *screen)
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Devices"), QStringLiteral("GroupSelectionScreenView")),
                     screen);
}

GroupSelectionScreen *GroupSelectionScreen::forDevice(QList<GroupModelPtr> hubs, DevicePtr device,
                                                      OnConfirmSelection onConfirm)
{
    // The admin switch can be changed only by a network admin editing a non-VPN device. It starts
    // on when an admin edits their own device, or when the device is already a network admin. For
    // example, an admin on their own VPN device gets canChangeAdmin false and initial true.
    const bool admin = Utils::isNetworkAdmin();
    const bool server = device && device->isVPN;
    const bool initial = device && ((admin && Utils::isThisMyDevice(*device)) || device->isNetworkAdmin);
    return new GroupSelectionScreen(std::move(hubs), std::move(device), admin && !server, initial, std::move(onConfirm));
}

GroupSelectionScreen *GroupSelectionScreen::forEnrolmentKey(QList<GroupModelPtr> hubs, OnConfirmSelection onConfirm)
{
    // With no device there are no preset choices, the admin switch cannot change, and admin starts
    // off.
    return new GroupSelectionScreen(std::move(hubs), nullptr, false, false, std::move(onConfirm));
}

void GroupSelectionScreen::initializeStates(const Device &device)
{
    for (qsizetype i = 0; i < m_hubs.size(); ++i) {
        Choice &choice = m_choices[std::size_t(i)];
        const QString &id = m_hubs[i]->groupID;
        // A hub found in groupIDs is selected, and it is blind when its value is false. A hub that
        // is absent stays unselected.
        if (device.groupIDs) {
            if (const bool *full = device.groupIDs->find(id)) {
                choice.selected = true;
                choice.blind = !*full;
            }
        }
        // Hub admin comes from the keys of a JSON object. Any other JSON type leaves every flag
        // off.
        if (device.groupAdminIDs && device.groupAdminIDs->is_object() && device.groupAdminIDs->contains(id.toStdString()))
            choice.hubAdmin = true;
    }
}

DeviceCard GroupSelectionScreen::deviceCard() const
{
    // Without a device, the card is default-constructed.
    if (!m_device)
        return {};
    return Elements::getListTilePerDevice(*m_device, *AppState::allVMRegions);
}

void GroupSelectionScreen::setNetworkAdmin(bool on)
{
    if (m_networkAdmin == on)
        return;
    m_networkAdmin = on;
    // Every row is refreshed, since the show-switch roles read screen-wide state. The empty check
    // avoids a row range of 0 to -1.
    if (!m_choices.empty())
        m_model->rowsChanged(0, int(m_choices.size()) - 1);
    emit choiceChanged();
}

bool GroupSelectionScreen::canConfirm() const
{
    // True once any hub is selected, so false when there are no hubs.
    return std::any_of(m_choices.begin(), m_choices.end(), [](const Choice &c) { return c.selected; });
}

void GroupSelectionScreen::setSelected(int row, bool selected)
{
    // Out-of-range rows are ignored, as in the other setters.
    if (row < 0 || row >= int(m_choices.size()))
        return;
    Choice &choice = m_choices[std::size_t(row)];
    choice.selected = selected;
    // Deselecting also clears blind and hub admin, so a later reselection starts with both off.
    if (!selected) {
        choice.blind = false;
        choice.hubAdmin = false;
    }
    changed(row);
}

void GroupSelectionScreen::setBlind(int row, bool blind)
{
    if (row < 0 || row >= int(m_choices.size()))
        return;
    m_choices[std::size_t(row)].blind = blind;
    changed(row);
}

void GroupSelectionScreen::setHubAdmin(int row, bool hubAdmin)
{
    if (row < 0 || row >= int(m_choices.size()))
        return;
    m_choices[std::size_t(row)].hubAdmin = hubAdmin;
    changed(row);
}

void GroupSelectionScreen::changed(int row)
{
    m_model->rowsChanged(row, row);
    emit choiceChanged();
}

void GroupSelectionScreen::showHubHelp() { Elements::showQuillonHubDescriptionDialog(this); }

void GroupSelectionScreen::triggerCallback()
{
    // For each selected hub, membership records full access, and network admins always get true.
    // For example, blind without network admin gives false, and blind with network admin gives
    // true.
    QList<GroupIDSelectedViewModel> selected;
    OrderedMap<bool> membership;
    for (qsizetype i = 0; i < m_hubs.size(); ++i) {
        const Choice &choice = m_choices[std::size_t(i)];
        if (!choice.selected)
            continue;
        selected.append({m_hubs[i]});
        membership.insert(m_hubs[i]->groupID, m_networkAdmin || !choice.blind);
    }
    // A network admin's hub-admin flags are cleared in m_choices itself, so none is sent and the
    // stored choices stay cleared.
    if (m_networkAdmin)
        for (Choice &choice : m_choices)
            choice.hubAdmin = false;
    OrderedMap<bool> hubAdmins;
    // Rows are checked regardless of selection. Deselecting through setSelected is what clears the
    // flag.
    for (qsizetype i = 0; i < m_hubs.size(); ++i)
        if (m_choices[std::size_t(i)].hubAdmin)
            hubAdmins.insert(m_hubs[i]->groupID, true);
    // With no callback nothing is sent, but the admin reset above stays in m_choices.
    if (m_onConfirmSelection)
        m_onConfirmSelection(selected, membership, m_networkAdmin, hubAdmins);
}

int HubChoiceListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no rows.
    return parent.isValid() ? 0 : int(m_screen->hubList().size());
}

namespace {

// The hub's network as the user named it: its local name, else the name it was set up with;
// empty for any other network (its id means nothing to the user).
QString networkName(const QString &networkID)
{
    const ZelvoNetworkModelPtr &network = AppState::userCurrentNetwork;
    if (!network || network->networkID.value_or(QString()) != networkID)
        return {};
    // An empty friendly name counts as unset and falls back to the setup name, which may itself be
    // missing.
    if (network->friendlyName && !network->friendlyName->isEmpty())
        return *network->friendlyName;
    if (network->networkSetupResponse)
        return network->networkSetupResponse->networkName.value_or(QString());
    return {};
}

} // namespace

QVariant HubChoiceListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the hub list return an empty value. The choice is read at the same row, which
    // relies on the aligned lists.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GroupModel &hub = *m_screen->hubList()[index.row()];
    const GroupSelectionScreen::Choice &choice = m_screen->choices()[std::size_t(index.row())];
    switch (role) {
    case GroupIdRole:
        return hub.groupID;
    case NameRole:
        return hub.groupName;
    case NetworkIdRole:
        return hub.networkID;
    case NetworkNameRole:
        return networkName(hub.networkID);
    case SelectedRole:
        return choice.selected;
    case BlindRole:
        return choice.blind;
    case HubAdminRole:
        return choice.hubAdmin;
    case ShowHubAdminRole:
        // Each switch shows only for a selected hub, and only when the screen allows that switch.
        return choice.selected && m_screen->showsHubAdminSwitch();
    case ShowBlindRole:
        return choice.selected && m_screen->showsBlindSwitch();
    default:
        return {};
    }
}

QHash<int, QByteArray> HubChoiceListModel::roleNames() const
{
    return {{GroupIdRole, "groupId"},   {NameRole, "name"},         {NetworkIdRole, "networkId"},
            {NetworkNameRole, "networkName"},
            {SelectedRole, "selected"}, {BlindRole, "blind"},       {HubAdminRole, "hubAdmin"},
            {ShowHubAdminRole, "showHubAdmin"}, {ShowBlindRole, "showBlind"}};
}
