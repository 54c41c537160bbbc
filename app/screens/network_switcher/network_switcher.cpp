/*
 * Builds the switcher dialog's content once, at construction, from the app state: the current
 * network's name and letter and, when others are offered, a row for each other network; the
 * properties are constant, so a change while the dialog is open does not show. Its buttons close
 * the dialog and hand over to the shared NetworkSwitchDialog, which switches, opens the rename
 * sheet or opens the leave dialog. RenameNetworkSheet keeps no text of its own: it reads and
 * writes the shared rename text, and save stores the name locally for the current network.
 */
#include "screens/network_switcher/network_switcher.h"

#include "core/events/app_notification_center.h"
#include "core/security/network_records.h"
#include "core/state/app_state.h"
#include "core/utils/translations.h"
#include "screens/network_switcher/network_switch_dialog.h"

#include <QVariantMap>

NetworkSwitcher::NetworkSwitcher(ScreenContext context, std::function<void()> joinAnother, bool offersOthers)
    : m_context(std::move(context)), m_joinAnother(std::move(joinAnother)), m_offersOthers(offersOthers)
{
    const ZelvoNetworkModel *current = AppState::userCurrentNetwork.get();
    m_currentName = NetworkSwitchDialog::displayName(current);
    m_currentLetter = NetworkSwitchDialog::avatarLetter(current);
    if (!m_offersOthers)
        return;
    const std::optional<QString> currentID = current ? current->networkID : std::nullopt;
    for (const auto &[id, network] : *AppState::userNetworkMap) {
        // With no current network currentID is empty, so entries whose own id is absent are
        // skipped as well. Each row's networkId is the map key, which switchTo looks up.
        if (!network || network->networkID == currentID)
            continue;
        m_otherNetworks.append(QVariantMap{{QStringLiteral("networkId"), id},
                                           {QStringLiteral("name"), NetworkSwitchDialog::displayName(network.get())},
                                           {QStringLiteral("letter"), NetworkSwitchDialog::avatarLetter(network.get())}});
    }
}

void NetworkSwitcher::editDisplayName()
{
    closeRoute();
    NetworkSwitchDialog::shared().reset();
    NetworkSwitchDialog::shared().showEditUserFriendlyName(m_context);
}

void NetworkSwitcher::leave()
{
    closeRoute();
    NetworkSwitchDialog::shared().showLeaveNetwork(m_context);
}

QCoro::QmlTask NetworkSwitcher::switchTo(const QString &networkID)
{
    // An id not in the map gives a null network, for which switchTo does nothing; passing this
    // lets it close the dialog later only while it still exists.
    return NetworkSwitchDialog::shared().switchTo(AppState::userNetworkMap->value(networkID), this);
}

void NetworkSwitcher::joinAnother()
{
    NetworkSwitchDialog::shared().reset();
    // Copied before closeRoute so the action stays callable even if closing the route ends this
    // object.
    std::function<void()> action = m_joinAnother;
    closeRoute();
    if (action)
        action();
}

QString RenameNetworkSheet::text() const { return NetworkSwitchDialog::shared().renameText(); }

void RenameNetworkSheet::setText(const QString &text)
{
    // Unchanged text does not emit, so a binding that writes back what it read does not loop.
    if (text == NetworkSwitchDialog::shared().renameText())
        return;
    NetworkSwitchDialog::shared().setRenameText(text);
    emit textChanged();
}

void RenameNetworkSheet::save()
{
    const QString name = text();
    // An empty name shows the required-name error and keeps the sheet open; no trimming happens,
    // so a name of spaces passes.
    if (name.isEmpty()) {
        m_errorText = Utils::getString(QStringLiteral("display_name_is_required"));
        emit errorTextChanged();
        return;
    }
    const ZelvoNetworkModelPtr network = AppState::userCurrentNetwork;
    // A current network without an id is not renamed, yet the sheet still closes. A renamed one is
    // saved both as the current network and under its id.
    if (network && network->networkID && !network->networkID->isEmpty()) {
        network->friendlyName = name;
        Utils::saveCurrentNetwork(network);
        Utils::saveNetworkForNetworkID(*network->networkID, network);
        AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::zelvoFriendlyNameWasChanged));
    }
    if (mounted())
        closeRoute();
}
