// The network page's device and hub actions: menus, sheets, confirmations and the remote calls
// behind them. Busy and loading are cleared on every path; a finished action on a page that is
// gone shows nothing.
#include "screens/network_page/zelvomesh_page.h"

#include "core/exit_nodes/exit_nodes.h"
#include "core/network/api_caller.h"
#include "core/security/stored_preferences.h"
#include "core/state/app_state.h"
#include "core/state/display_names.h"
#include "core/state/user_role.h"
#include "core/utils/desktop_services.h"
#include "core/utils/translations.h"
#include "observable/observed_state.h"
#include "screens/network_page/network_page_routes.h"
#include "screens/network_page/page_sheets.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elements.h"
#include "widgets/loading_indicator_dialog.h"

#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcNetworkPage)

namespace {

// Not `tr`: inside the page's members that name is QObject::tr, which shows the bare key.
QString translated(const char *key) { return Utils::getString(QString::fromLatin1(key)); }

QString address(const Device &device) { return device.ipDevice.value_or(QString()); }

// The device's own name for messages: its description's name, else its nickname.
NetworkSetupResponsePtr currentSetup()
{
    return AppState::userCurrentNetwork ? AppState::userCurrentNetwork->networkSetupResponse : nullptr;
}

// The loading dialog, closed exactly once and only when it was shown.
class LoadingScope {
public:
    // Shows the dialog only when no loading dialog is already up and the page is still mounted,
    // and records whether it really appeared. A scope that found another dialog showing therefore
    // never dismisses that one.
    LoadingScope(const ScreenContext &context, const char *key)
    {
        LoadingIndicatorDialog &dialog = LoadingIndicatorDialog::_singleton();
        if (!dialog.showing() && isMounted(context)) {
            dialog.show(context, translated(key));
            m_shown = dialog.showing();
        }
    }
    ~LoadingScope() { close(); }
    // Can be called early, as editDevice does before its refresh. std::exchange clears the flag,
    // so a later call or the destructor does nothing.
    void close()
    {
        if (std::exchange(m_shown, false))
            LoadingIndicatorDialog::_singleton().dismiss();
    }

private:
    bool m_shown = false;
};

// An empty, already finished task, because the ConfirmDialog callback must return a task.
QCoro::Task<> nothing() { co_return; }

// The shared confirmation dialog whose confirm runs `onConfirm` with the dialog (which it closes).
ConfirmDialog *makeConfirm(const QString &title, const QString &message, const QString &confirmLabel,
                           std::function<void(ConfirmDialog &dialog)> onConfirm)
{
    // The confirm lambda is built before the dialog exists, so it reads the dialog through this
    // shared holder, which is filled just after construction. If the dialog has been deleted by
    // then, the QPointer is null and confirming does nothing.
    auto holder = std::make_shared<QPointer<ConfirmDialog>>();
    auto *dialog = new ConfirmDialog(
        [holder, onConfirm = std::move(onConfirm)]() {
            if (*holder)
                onConfirm(**holder);
            return nothing();
        },
        title, message, confirmLabel, translated("cancel"));
    *holder = dialog;
    return dialog;
}

// The right may have gone since the menu or sheet was opened: nothing is sent without it.
bool refused(bool allowed, const char *action)
{
    if (!allowed)
        qCInfo(lcNetworkPage) << action << "refused: no right in this network";
    return !allowed;
}

// Adding users or devices is open to network admins and also to hub admins. Every other action in
// this file checks network admin only.
bool canAddDevices() { return Utils::isNetworkAdmin() || AppState::userRole == ZelvomeshRole::hubAdmin; }

// An empty map gives false, so editDevice treats "no hubs chosen" and "no hubs offered" the same
// way.
bool anyTrue(const OrderedMap<bool> &map)
{
    for (const auto &[_, on] : map)
        if (on)
            return true;
    return false;
}

} // namespace

// Keeps only ASCII letters and digits, so typed dashes and spaces are dropped and re-inserted at
// fixed places. A dash goes in before the 5th and 10th kept character. For example "abcd1234efgh"
// becomes "abcd-1234-efgh", and "ab-cd" becomes "abcd". Output stops at 14 characters, three
// groups of four plus two dashes, so longer input is cut off.
QString ZelvomeshPage::maskCode(const QString &typed)
{
    QString code;
    for (const QChar c : typed) {
        if (code.size() >= 14)
            break;
        const bool alnum = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!alnum)
            continue;
        if (code.size() == 4 || code.size() == 9)
            code += QLatin1Char('-');
        code += c;
    }
    return code;
}

// Messages for a page that has gone are dropped here, which is why the async actions call this
// after their awaits.
void ZelvomeshPage::showMessage(const QString &text)
{
    if (mounted())
        Elements::showSnackBar(this, text);
}

void ZelvomeshPage::confirmThen(const QString &titleKey, const QString &message, const QString &confirmKey,
                                std::function<void()> step)
{
    // Nothing is shown for an unmounted page, and the step is then never run.
    if (!mounted())
        return;
    // The title and confirm label arrive as keys and are translated here, while the message is
    // expected to be translated already by the caller.
    auto *dialog = makeConfirm(Utils::getString(titleKey), message, Utils::getString(confirmKey),
                               [step = std::move(step)](ConfirmDialog &dialog) {
                                   // The dialog goes first; its action follows 500 ms later.
                                   dialog.close(true);
                                   // The step runs from the scheduler after the delay, so it must
                                   // check the page itself, as every step passed in here does
                                   // through its own QPointer.
                                   zelvo::scheduler().singleShot(ZelvomeshPage::confirmActionDelayMs, step);
                               });
    ConfirmDialog::show(this, dialog);
}

// Guards an action name against running twice at once. A second call with the same name gets null
// while the first holder is alive, and distinct names never block each other. Start and stop of a
// broadcast share the name "broadcast", so they also exclude each other.
std::shared_ptr<void> ZelvomeshPage::runOnce(const char *action)
{
    const QByteArray name(action);
    if (m_actionsRunning.contains(name)) {
        qCInfo(lcNetworkPage) << "ignored a second" << action << "while the first runs";
        return nullptr;
    }
    // The name is freed when the last copy of the returned pointer dies. Callers keep it as a
    // coroutine local, so every co_return, and an exception leaving the coroutine, releases it.
    m_actionsRunning.insert(name);
    // Not null, so the holder can test it; the page is not owned.
    return std::shared_ptr<void>(static_cast<void *>(this), [self = QPointer<ZelvomeshPage>(this), name](void *) {
        if (self)
            self->m_actionsRunning.remove(name);
    });
}

// ---- Tiles ----

void ZelvomeshPage::tapAddDevice()
{
    // The tile may have been hidden since it was drawn, so the same visibility rule is checked
    // again before opening.
    if (!mounted() || !showAddDeviceTile())
        return;
    QPointer<ZelvomeshPage> self(this);
    PageFormSheet::Options options;
    options.title = translated("new_device");
    options.description = translated("please_enter_the_code_displayed_on_the_zelvonetwork_app_on_the_new_device");
    options.hint = translated("xxxx_xxxx_xxxx");
    options.confirmLabel = translated("confirm");
    options.codeField = true;
    // The sheet starts from the code typed last time, and textEdited keeps m_addCode current, so
    // closing the sheet without confirming keeps what was typed.
    options.text = m_addCode;
    options.textEdited = [self](const QString &text) {
        if (self)
            self->m_addCode = text;
    };
    options.confirm = [self](PageFormSheet &sheet, const QString &text) {
        // The sheet closes before the page check, so it never stays open when the page has gone.
        sheet.close();
        if (!self)
            return;
        // A code once handed on is spent or refused: the next sheet starts empty.
        self->m_addCode.clear();
        // The bare code is wrapped in the same link form a scanned code has, so processCode
        // validates both alike. It cuts the code back out after the last '/'.
        self->processCode(QStringLiteral("zelvomesh://user/add/") + text, false);
    };
    PageFormSheet::show(this, new PageFormSheet(std::move(options)));
}

void ZelvomeshPage::tapNewHub()
{
    if (!mounted() || !showNewHubTile())
        return;
    QPointer<ZelvomeshPage> self(this);
    PageFormSheet::Options options;
    options.title = translated("create_quillon_hub");
    options.description = translated("quillon_hub_description");
    options.label = translated("enter_hub_name");
    options.hint = translated("hub_name");
    options.confirmLabel = translated("create_quillon_hub");
    options.info = [self] {
        if (self)
            Elements::showQuillonHubDescriptionDialog(self.data());
    };
    options.confirm = [self](PageFormSheet &sheet, const QString &text) {
        if (!self)
            return;
        // An empty name keeps the sheet open and shows an error instead of creating a hub.
        if (text.isEmpty()) {
            Elements::showError(self.data(), translated("whoops"), translated("hub_name_required"));
            return;
        }
        sheet.close();
        self->createHub(text);
    };
    PageFormSheet::show(this, new PageFormSheet(std::move(options)));
}

void ZelvomeshPage::tapExitNode() { exitNodeOfThisDevice(); }

// The task is started and not awaited, so the tap returns at once.
void ZelvomeshPage::tapTryAgain() { tryAgain(); }

QCoro::Task<> ZelvomeshPage::tryAgain()
{
    // A second tap while the first one's hard stop runs: one hard stop, and one lift of its hold.
    if (m_hardStopping)
        co_return;
    QPointer<ZelvomeshPage> self(this);
    // The list is refreshed only after the hard stop has finished, and only while the page exists.
    co_await hardStopExitNode();
    if (self)
        co_await updateList(true);
}

// ---- Menus ----

QStringList ZelvomeshPage::deviceMenuEntries(const Device &device) const
{
    // Builds the menu keys in display order. For example, for an admin looking at someone else's
    // plain device, with the network having an exit node that this device does not use, the keys
    // are reassign_to_hub_role, set_exit_node_for_this_device, edit_name, copy_address,
    // remove_device, cancel. A non-admin gets only edit_name, copy_address (not for a server) and
    // cancel.
    const bool admin = Utils::isNetworkAdmin();
    const bool manage = admin && !Utils::isThisMyDevice(device);
    // Only admins see a device's exit-node part, while the broadcasting flag counts for everyone.
    const bool exitPart = admin && device.exitNode;
    const bool server = device.isVPN;
    const bool broadcasting = device.broadcastedAsExitNode;
    const bool exitRole = exitPart || broadcasting;
    QStringList keys;
    if (admin)
        keys << (server ? QStringLiteral("reassign_to_hub") : QStringLiteral("reassign_to_hub_role"));
    if (admin && exitPart && !broadcasting && !server)
        keys << QStringLiteral("broadcast_as_exit_node_for_all");
    if (admin && broadcasting)
        keys << QStringLiteral("stop_broadcasting_as_exit_node");
    // The per-device exit-node entry is offered only to a managed device that is not itself an
    // exit node, not broadcasting and not a server. It reads stop or set depending on current use.
    if (admin && Utils::networkHasExitNode() && manage && !exitRole && !server)
        keys << (Utils::isDeviceUsingExitNode(device.deviceID) ? QStringLiteral("stop_exit_node_for_this_device")
                                                              : QStringLiteral("set_exit_node_for_this_device"));
    keys << QStringLiteral("edit_name");
    if (!server)
        keys << QStringLiteral("copy_address");
    // Your own device never gets a removal entry, because manage excludes it.
    if (manage)
        keys << (server ? QStringLiteral("stop_and_remove_zelvo_vpn") : QStringLiteral("remove_device"));
    keys << QStringLiteral("cancel");
    return keys;
}

void ZelvomeshPage::openDeviceMenu(const QString &deviceID)
{
    const DevicePtr device = deviceByID(deviceID);
    if (!device || !mounted())
        return;
    QPointer<ZelvomeshPage> self(this);
    // Wraps a captureless lambda, passed as a plain function pointer, so each entry runs only
    // while the page exists. The device pointer is captured, so it stays alive while the menu is
    // open.
    const auto guarded = [self, device](void (*action)(ZelvomeshPage &, const DevicePtr &)) {
        return [self, device, action] {
            if (self)
                action(*self, device);
        };
    };
    std::vector<PageMenu::Entry> entries;
    for (const QString &key : deviceMenuEntries(*device)) {
        PageMenu::Entry entry{key, {}, {}};
        // A prefix match covers both reassign_to_hub and reassign_to_hub_role.
        if (key.startsWith(QLatin1String("reassign_to_hub"))) {
            entry.icon = QStringLiteral("hub");
            entry.action = guarded([](ZelvomeshPage &p, const DevicePtr &d) { p.moveBetweenHubs(d); });
        } else if (key == QLatin1String("broadcast_as_exit_node_for_all")) {
            entry.icon = QStringLiteral("exit");
            entry.action = guarded([](ZelvomeshPage &p, const DevicePtr &d) {
                QString message = translated("broadcast_as_exit_node_confirmation");
                message.replace(QStringLiteral("{deviceName}"), Utils::getUserSavedDeviceName(*d));
                QPointer<ZelvomeshPage> page(&p);
                p.confirmThen(QStringLiteral("broadcast_as_exit_node_for_all"), message, QStringLiteral("yes_broadcast"),
                              [page, d] {
                                  if (page)
                                      page->broadcastExitNode(d);
                              });
            });
        } else if (key == QLatin1String("stop_broadcasting_as_exit_node")) {
            entry.icon = QStringLiteral("exit");
            entry.action = guarded([](ZelvomeshPage &p, const DevicePtr &d) {
                QString message = translated("stop_broadcasting_exit_node_confirmation");
                message.replace(QStringLiteral("{deviceName}"), Utils::getUserSavedDeviceName(*d));
                QPointer<ZelvomeshPage> page(&p);
                p.confirmThen(QStringLiteral("stop_broadcasting_as_exit_node"), message,
                              QStringLiteral("yes_stop_broadcasting"), [page, d] {
                                  if (page)
                                      page->stopBroadcastExitNode(d);
                              });
            });
        } else if (key.endsWith(QLatin1String("_exit_node_for_this_device"))) {
            entry.icon = QStringLiteral("route");
            entry.action = guarded([](ZelvomeshPage &p, const DevicePtr &d) { p.exitNodeOfDevice(d); });
        } else if (key == QLatin1String("edit_name")) {
            entry.icon = QStringLiteral("edit");
            entry.action = guarded([](ZelvomeshPage &p, const DevicePtr &d) {
                QPointer<ZelvomeshPage> page(&p);
                PageFormSheet::Options options;
                options.title = translated("edit_device");
                options.label = translated("enter_a_display_name_for_this_device");
                options.text = Utils::getUserSavedDeviceName(*d);
                options.confirmLabel = translated("confirm");
                options.cancelLabel = translated("cancel");
                options.confirm = [page, d](PageFormSheet &sheet, const QString &text) {
                    if (page)
                        page->renameDevice(d, text);
                    // The names are saved even when the page has gone and the rename was skipped.
                    sheet.close();
                    Utils::saveUserDeviceNames();
                };
                PageFormSheet::show(&p, new PageFormSheet(std::move(options)));
            });
        } else if (key == QLatin1String("copy_address")) {
            entry.icon = QStringLiteral("copy");
            entry.closesLast = true;
            entry.action = guarded([](ZelvomeshPage &p, const DevicePtr &d) { p.copyAddress(d); });
        } else if (key == QLatin1String("remove_device") || key == QLatin1String("stop_and_remove_zelvo_vpn")) {
            entry.icon = QStringLiteral("delete");
            entry.action = guarded([](ZelvomeshPage &p, const DevicePtr &d) {
                QString message = translated("remove_device_confirmation");
                // Only the first {deviceName} is replaced; 12 is the length of that placeholder.
                const qsizetype at = message.indexOf(QStringLiteral("{deviceName}"));
                if (at >= 0)
                    message.replace(at, 12, Utils::getUserSavedDeviceName(*d));
                QPointer<ZelvomeshPage> page(&p);
                p.confirmThen(QStringLiteral("remove_device"), message, QStringLiteral("yes_remove_it"), [page, d] {
                    if (page)
                        page->removeDevice(d);
                });
            });
        } else {
            // Only the cancel key reaches this branch, and it gets no action.
            entry.icon = QStringLiteral("close");
        }
        entries.push_back(std::move(entry));
    }
    PageMenu::show(this, new PageMenu(std::move(entries)));
}

QString ZelvomeshPage::hubMenuName(const QString &hubName) const
{
    // Fills the {groupName} placeholder of the translated title with the hub's name.
    return translated("quillon_hub_options").replace(QStringLiteral("{groupName}"), hubName);
}

void ZelvomeshPage::openHubMenu(const QString &hubID)
{
    const GroupModelPtr hub = hubByID(hubID);
    if (!hub || !mounted())
        return;
    QPointer<ZelvomeshPage> self(this);
    std::vector<PageMenu::Entry> entries;
    // Every entry's action checks the page first, since the menu can outlive it.
    entries.push_back({QStringLiteral("delete_quillon_hub"), QStringLiteral("delete"), [self, hub] {
                           if (self)
                               self->deleteHub(hub);
                       }});
    entries.push_back({QStringLiteral("what_is_a_quillon_hub"), QStringLiteral("info"), [self] {
                           if (self)
                               Elements::showQuillonHubDescriptionDialog(self.data());
                       }});
    entries.push_back({QStringLiteral("cancel"), QStringLiteral("close"), {}});
    PageMenu::show(this, new PageMenu(std::move(entries)));
}

// ---- Codes ----

void ZelvomeshPage::processCode(const QString &link, bool isUser)
{
    if (link.isEmpty()) {
        showMessage(QStringLiteral("Code is empty"));
        return;
    }
    const QString code = link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
    if (!link.startsWith(QLatin1String("zelvomesh://")) || code.size() < minimumCodeLength) {
        showMessage(QStringLiteral("This code does not seem to belong to Zelvomesh."));
        return;
    }
    QPointer<ZelvomeshPage> self(this);
    Elements::showEnterUserOrDeviceDetailsBottomSheet(
        isUser, [self, code](const ScreenContext &sheet, const QString &nickname, bool isDevice) {
            // Only a NicknameSheet is closed here; any other sheet type is left open.
            if (auto *nicknameSheet = qobject_cast<NicknameSheet *>(sheet.data()))
                nicknameSheet->close();
            if (!self)
                return;
            // The nickname is kept on the page so addUserOrDevice can store it under the device ID
            // the server returns.
            self->m_nickname = nickname;
            self->addUserOrDevice(code, isDevice, nickname);
        });
}

QCoro::Task<> ZelvomeshPage::addUserOrDevice(QString code, bool isDevice, QString nickname)
{
    const std::shared_ptr<void> once = runOnce("adding");
    if (!once)
        co_return;
    QPointer<ZelvomeshPage> self(this);
    if (refused(canAddDevices(), "adding")) {
        showMessage(QStringLiteral("Failed to add ") + (isDevice ? QStringLiteral("Device") : QStringLiteral("User")));
        co_return;
    }
    setBusy(true);
    const NetworkSetupResponsePtr setup = currentSetup();
    // Busy is set before this check, so both early returns clear it again themselves.
    if (!AppState::currentNetworkID() || !setup) {
        setBusy(false);
        co_return;
    }
    // The API gets its own copy of the current setup, not the shared object.
    const auto copy = std::make_shared<NetworkSetupResponse>(*setup);
    NetworkSetupResponsePtr answer;
    try {
        answer = co_await ApiCaller::shared().addUserOrDevice(code, nickname, copy);
    } catch (const std::exception &error) {
        qCWarning(lcNetworkPage) << "adding failed:" << error.what();
    }
    if (!self)
        co_return;
    if (!answer) {
        showMessage(QStringLiteral("Failed to add ") + (isDevice ? QStringLiteral("Device") : QStringLiteral("User")));
        setBusy(false);
        co_return;
    }
    // Stores the typed nickname under the new device's ID. With no ID in the answer, the nickname
    // stays pending in m_nickname.
    if (m_nickname && !answer->deviceID.isEmpty() && AppState::userSavedDeviceNamesMap) {
        AppState::userSavedDeviceNamesMap->insert(answer->deviceID, *m_nickname);
        Utils::saveUserDeviceNames();
        m_nickname.reset();
    }
    // Busy stays on until the refresh has finished, and is cleared only if the page still exists.
    co_await updateList(true);
    if (self)
        setBusy(false);
}

// ---- Hubs ----

QCoro::Task<> ZelvomeshPage::createHub(QString name)
{
    const std::shared_ptr<void> once = runOnce("hub creation");
    if (!once)
        co_return;
    QPointer<ZelvomeshPage> self(this);
    if (refused(Utils::isNetworkAdmin(), "hub creation")) {
        showMessage(translated("failed_to_create_hub"));
        co_return;
    }
    setBusy(true);
    const std::optional<QString> networkID = AppState::currentNetworkID();
    // Both the network and the user are needed: the new hub belongs to the current network and
    // lists the creating user as its admin.
    if (!networkID || !AppState::userID) {
        setBusy(false);
        co_return;
    }
    auto hub = std::make_shared<GroupModel>();
    hub->groupID = QStringLiteral("xx");
    hub->networkID = *networkID;
    hub->groupName = name;
    hub->createdAt = QString();
    hub->updatedAt = QString();
    hub->admins.insert(*AppState::userID, true);
    // Exceptions from createGroup are not caught here, unlike the other calls in this file.
    const bool created = co_await ApiCaller::shared().createGroup(hub);
    if (!self)
        co_return;
    if (!created) {
        showMessage(translated("failed_to_create_hub"));
        setBusy(false);
        co_return;
    }
    co_await updateList(true);
    if (self)
        setBusy(false);
}

void ZelvomeshPage::deleteHub(const GroupModelPtr &hub)
{
    // Checked here before any dialog opens, and checked again in removeHub after the confirmation
    // delay.
    if (!Utils::isNetworkAdmin()) {
        showMessage(QStringLiteral("You do not have permission to delete this Quillon Hub"));
        return;
    }
    // A hub that still has devices cannot be deleted: the user only gets an info dialog whose
    // button closes it. A hub whose device list is null is treated as empty.
    if (hub->devices && !hub->devices->isEmpty()) {
        if (!mounted())
            return;
        auto *dialog = makeConfirm(translated("unable_to_delete_quillon_hub_title"), translated("quillon_hub_contains_devices"),
                                   translated("got_it"), [](ConfirmDialog &dialog) { dialog.close(true); });
        ConfirmDialog::show(this, dialog);
        return;
    }
    QString message = translated("delete_quillon_hub_confirmation");
    message.replace(QStringLiteral("{groupName}"), hub->groupName);
    QPointer<ZelvomeshPage> self(this);
    confirmThen(QStringLiteral("delete_quillon_hub"), message, QStringLiteral("yes_delete_it"), [self, hub] {
        if (self)
            self->removeHub(hub);
    });
}

QCoro::Task<> ZelvomeshPage::removeHub(GroupModelPtr hub)
{
    const std::shared_ptr<void> once = runOnce("hub deletion");
    if (!once)
        co_return;
    QPointer<ZelvomeshPage> self(this);
    if (refused(Utils::isNetworkAdmin(), "hub removal")) {
        showMessage(QStringLiteral("You do not have permission to delete this Quillon Hub"));
        co_return;
    }
    // The loading dialog lasts until the coroutine ends, closed by the scope's destructor on every
    // return.
    LoadingScope loading(this, "deleting_quillon_hub");
    bool removed = false;
    try {
        removed = co_await ApiCaller::shared().removeGroup(hub);
    } catch (const std::exception &error) {
        qCWarning(lcNetworkPage) << "hub removal failed:" << error.what();
    }
    if (!self)
        co_return;
    if (removed) {
        // The refresh is started without being awaited, so the success message shows at once.
        updateList(true);
        showMessage(hub->groupName + QStringLiteral(" deleted successfully"));
    } else {
        showMessage(QStringLiteral("Failed to delete ") + hub->groupName + QStringLiteral(", please try again."));
    }
}

// ---- Devices ----

void ZelvomeshPage::renameDevice(const DevicePtr &device, const QString &name)
{
    // The names map is created on first use, so renaming works before any names have been loaded.
    if (!AppState::userSavedDeviceNamesMap)
        AppState::userSavedDeviceNamesMap = std::make_shared<DeviceNamesMap>();
    AppState::userSavedDeviceNamesMap->insert(device->deviceID, name);
    // The hubs are copied and the observers refreshed before rebuilding, so the new name reaches
    // the cards.
    copyHubs();
    ObservedState::instance().refresh();
    rebuild();
}

void ZelvomeshPage::copyAddress(const DevicePtr &device)
{
    // A device without an IP copies an empty string.
    Utils::copyToClipboard(address(*device));
    if (mounted())
        Elements::showSnackBar(this, translated("copied_to_clipboard"));
    Elements::showSnackBar(this, translated("device_address_copied_to_clipboard"));
}

QCoro::Task<> ZelvomeshPage::removeDevice(DevicePtr device)
{
    const std::shared_ptr<void> once = runOnce("removal");
    if (!once)
        co_return;
    QPointer<ZelvomeshPage> self(this);
    // Named as its card and the confirmation name it.
    const QString name = Utils::getUserSavedDeviceName(*device);
    const NetworkSetupResponsePtr setup = currentSetup();
    if (!AppState::userCurrentNetwork || !setup)
        co_return;
    if (refused(Utils::isNetworkAdmin(), "device removal")) {
        showMessage(QStringLiteral("Failed to remove ") + name + QStringLiteral(" (") + address(*device)
                    + QStringLiteral("), please try again."));
        co_return;
    }
    LoadingScope loading(this, "removing_device");
    try {
        const DevicePtr exitNode = co_await Utils::getDeviceThisDeviceIsUsingAsExitNode(device->deviceID);
        if (!self)
            co_return;
        // If the device uses an exit node, that use is stopped and the list refreshed before the
        // removal call. A failed stop is not checked.
        if (exitNode) {
            co_await ApiCaller::shared().stopExitNode(exitNode->deviceID, device->deviceID);
            if (!self)
                co_return;
            co_await updateList(true);
            if (!self)
                co_return;
        }
        // The setup is copied here, after the exit-node step, rather than before it.
        const auto copy = std::make_shared<NetworkSetupResponse>(*setup);
        const bool removed = co_await ApiCaller::shared().removeDevice(device->deviceID, copy);
        if (!self)
            co_return;
        const QString who = name + QStringLiteral(" (") + address(*device) + QStringLiteral(")");
        if (removed) {
            updateList(true);
            showMessage(who + QStringLiteral(" removed successfully"));
        } else {
            showMessage(QStringLiteral("Failed to remove ") + who + QStringLiteral(", please try again."));
        }
    } catch (const std::exception &error) {
        qCWarning(lcNetworkPage) << "device removal failed:" << error.what();
    }
}

// Both wrappers share one body and one runOnce name, so a start and a stop cannot overlap.
QCoro::Task<> ZelvomeshPage::broadcastExitNode(DevicePtr device) { return exitNodeCall(std::move(device), true); }

QCoro::Task<> ZelvomeshPage::stopBroadcastExitNode(DevicePtr device) { return exitNodeCall(std::move(device), false); }

QCoro::Task<> ZelvomeshPage::exitNodeCall(DevicePtr device, bool start)
{
    const std::shared_ptr<void> once = runOnce("broadcast");
    if (!once)
        co_return;
    QPointer<ZelvomeshPage> self(this);
    // These early returns happen before the rights check and show nothing.
    if (!AppState::userCurrentNetwork || !currentSetup())
        co_return;
    const QString who = Utils::getUserSavedDeviceName(*device) + QStringLiteral(" (") + address(*device) + QStringLiteral(")");
    bool done = false;
    if (refused(Utils::isNetworkAdmin(), "exit-node broadcast")) {
        showMessage((start ? QStringLiteral("Failed to broadcast ") : QStringLiteral("Failed to stop broadcasting ")) + who
                    + QStringLiteral(" as exit node, please try again."));
        co_return;
    }
    // The loading text depends on the direction: broadcasting or stopping.
    LoadingScope loading(this, start ? "broadcasting_exit_node" : "stopping_broadcast_as_exit_node");
    try {
        if (start)
            done = co_await ApiCaller::shared().broadcastExitNode(device->deviceID);
        else
            done = co_await ApiCaller::shared().stopBroadcastExitNode(device->deviceID);
    } catch (const std::exception &error) {
        qCWarning(lcNetworkPage) << "exit-node broadcast failed:" << error.what();
    }
    if (!self)
        co_return;
    if (done) {
        updateList(true);
        showMessage(who + (start ? QStringLiteral(" broadcasted as exit node successfully")
                                 : QStringLiteral(" stopped broadcasting as exit node successfully")));
    } else {
        showMessage((start ? QStringLiteral("Failed to broadcast ") : QStringLiteral("Failed to stop broadcasting ")) + who
                    + QStringLiteral(" as exit node, please try again."));
    }
}

void ZelvomeshPage::openExitNodeScreen(const DevicePtr &device)
{
    Route *route = NetworkPageRoutes::makeExitNodeScreen(device);
    if (!route)
        return;
    // The flag is set before the push and cleared when the route pops, each time with a rebuild,
    // so the page can change its look while the screen is open.
    m_exitNodeScreenOpen = true;
    rebuild();
    route->onPopped([self = QPointer<ZelvomeshPage>(this)](const QVariant &) {
        if (!self)
            return;
        self->m_exitNodeScreenOpen = false;
        self->rebuild();
    });
    Navigator::instance().push(route);
}

QCoro::Task<> ZelvomeshPage::exitNodeOfDevice(DevicePtr device)
{
    const std::shared_ptr<void> once = runOnce("exit node of a device");
    if (!once)
        co_return;
    QPointer<ZelvomeshPage> self(this);
    // When refused, a message appears only if the device was using an exit node, which is the only
    // case that would have sent a call.
    if (refused(Utils::isNetworkAdmin(), "exit node of another device")) {
        if (Utils::isDeviceUsingExitNode(device->deviceID))
            showMessage(QStringLiteral("Failed to stop using the exit node, please try again."));
        co_return;
    }
    // This works as a toggle: a device using an exit node has that use stopped; otherwise the
    // exit-node screen is opened if that is allowed.
    if (Utils::isDeviceUsingExitNode(device->deviceID)) {
        const DevicePtr exitNode = co_await Utils::getDeviceThisDeviceIsUsingAsExitNode(device->deviceID);
        if (!self)
            co_return;
        // If no exit node is found for the device, no stop call is sent, but the view is still
        // refreshed.
        if (exitNode) {
            const bool stopped = co_await ApiCaller::shared().stopExitNode(exitNode->deviceID, device->deviceID);
            if (!self)
                co_return;
            if (!stopped) {
                showMessage(QStringLiteral("Failed to stop using the exit node, please try again."));
                co_return;
            }
        }
        co_await Utils::updateToShowUsingExitNode();
        if (self) {
            copyHubs();
            rebuild();
        }
        co_return;
    }
    if (!mounted())
        co_return;
    // The screen opens only when the network has an exit node and this device is not one itself.
    if (!Utils::networkHasExitNode())
        showMessage(QStringLiteral("Please create an exit node for the network first."));
    else if (!device->exitNode)
        openExitNodeScreen(device);
    else
        showMessage(QStringLiteral("This device is an exit node and can not use another as Exit Node."));
}

QCoro::Task<> ZelvomeshPage::exitNodeOfThisDevice(DevicePtr device)
{
    if (!mounted())
        co_return;
    const ZelvoNetworkModelPtr network = AppState::userCurrentNetwork;
    // With no exit node set on the network, this opens the exit-node screen for the given device,
    // or for the current device when none is given. A device that cannot be found in the user's
    // devices opens nothing.
    if (!network || !network->deviceIDExitNode) {
        const std::optional<QString> id = device ? std::optional<QString>(device->deviceID) : AppState::currentDeviceID();
        DevicePtr found;
        if (id && AppState::userDevices)
            for (const DevicePtr &candidate : AppState::userDevices->devices)
                if (candidate && candidate->deviceID == *id)
                    found = candidate;
        if (found)
            openExitNodeScreen(found);
        co_return;
    }
    if (!mounted())
        co_return;
    // Here the confirm starts the hard stop at once.
    QPointer<ZelvomeshPage> self(this);
    auto *dialog = makeConfirm(translated("stop_exit_node_title"), translated("stop_exit_node_message"), translated("yes_stop_it"),
                               [self](ConfirmDialog &dialog) {
                                   dialog.close(true);
                                   if (self)
                                       self->hardStopExitNode();
                               });
    ConfirmDialog::show(this, dialog);
}

QCoro::Task<> ZelvomeshPage::hardStopExitNode()
{
    if (m_hardStopping)
        co_return;
    QPointer<ZelvomeshPage> self(this);
    // Sets m_busy directly and rebuilds at once, so the page shows busy during the wait before the
    // stop.
    m_busy = true;
    m_hardStopping = true;
    rebuild();
    // The stop itself starts only after this delay.
    co_await zelvo::sleep(hardStopDelayMs);
    try {
        co_await Utils::hardStopExitNode();
    } catch (const std::exception &error) {
        qCWarning(lcNetworkPage) << "hard stop failed:" << error.what();
    }
    // If the page has gone, neither flag is cleared, since both belong to that page.
    if (!self)
        co_return;
    m_hardStopping = false;
    m_busy = false;
    rebuild();
}

void ZelvomeshPage::moveBetweenHubs(const DevicePtr &device)
{
    if (!mounted())
        return;
    const bool admin = Utils::isNetworkAdmin();
    NetworkPageRoutes::HubSelection selection;
    selection.hubs = m_hubs;
    selection.device = device;
    // A server device never offers the network-admin switch.
    selection.canChangeAdmin = admin && !device->isVPN;
    // The switch starts on for an admin's own device, or for a device already marked as network
    // admin.
    selection.initialNetworkAdmin = (admin && Utils::isThisMyDevice(*device)) || device->isNetworkAdmin;
    selection.onSelected = [self = QPointer<ZelvomeshPage>(this), device](
                               const ScreenContext &screen, const OrderedMap<bool> &hubMap, bool networkAdmin,
                               const OrderedMap<bool> &hubAdminMap) {
        // The selection screen removes itself from the navigator before the update starts, and
        // only if it is still mounted and still has a route.
        if (isMounted(screen) && screen->route())
            Navigator::instance().remove(screen->route());
        if (self)
            self->editDevice(device, hubMap, networkAdmin, hubAdminMap);
    };
    if (Route *route = NetworkPageRoutes::makeHubSelection(selection))
        Navigator::instance().push(route);
}

QCoro::Task<> ZelvomeshPage::editDevice(DevicePtr device, OrderedMap<bool> hubMap, bool networkAdmin,
                                        OrderedMap<bool> hubAdminMap)
{
    const std::shared_ptr<void> once = runOnce("device update");
    if (!once)
        co_return;
    QPointer<ZelvomeshPage> self(this);
    // For example, all hubs unchecked with network admin off gives the error and sends nothing;
    // network admin on is enough by itself.
    if (!anyTrue(hubMap) && !networkAdmin) {
        Elements::showError(this, QStringLiteral("Whoops"), QStringLiteral("Device must belong to at least one Quillon Hub"));
        co_return;
    }
    if (refused(Utils::isNetworkAdmin(), "device update")) {
        showMessage(QStringLiteral("Failed to update device, please try again."));
        co_return;
    }
    LoadingScope loading(this, "updating_device");
    // The device's own reported name is sent, not the nickname saved on this side, so renaming
    // locally does not rename on the server.
    const QString deviceName = device->deviceInfo ? device->deviceInfo->name.value_or(QString()) : QString();
    bool updated = false;
    try {
        updated = co_await ApiCaller::shared().editDeviceNameAndGroups(device->deviceID, deviceName, hubAdminMap, hubMap,
                                                                        networkAdmin);
    } catch (const std::exception &error) {
        qCWarning(lcNetworkPage) << "device update failed:" << error.what();
    }
    // The loading dialog is closed before the refresh, so it does not cover the list while it
    // reloads.
    loading.close();
    if (!self)
        co_return;
    if (!updated) {
        showMessage(QStringLiteral("Failed to update device, please try again."));
        co_return;
    }
    // The first refresh is awaited before the success message; a second one, with true, is then
    // started without being awaited.
    co_await updateList(false);
    if (!self)
        co_return;
    showMessage(QStringLiteral("Device updated successfully"));
    updateList(true);
}
