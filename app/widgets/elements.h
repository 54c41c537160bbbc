#pragma once
// What every screen shows over itself: snack bars, toasts, the error dialog, the removal
// confirmation, the nickname sheet and the help dialogs; and the device card's content. The
// views' shared pieces (AnimatedButton, ZelvoButton, the app bars, ...) are QML components
// beside this file.

#include "shell/screen_state.h"
#include "widgets/device_card.h"
#include "widgets/nickname_sheet.h"

#include <QString>
#include <functional>

class Elements {
public:
    Elements() = delete;

    static constexpr qint64 snackBarDurationMs = 3000;
    static constexpr qint64 snackBarFlagResetMs = 4000;
    static constexpr qint64 droppedSnackBarFlagResetMs = 2000;

    // A snack bar is visible or was just asked for: further ones are dropped meanwhile.
    static inline bool snackBarShowing = false;

    // On the context, else on the last built screen; the root's messenger shows it. Nothing
    // when no root messenger exists.
    static void showSnackBar(const ScreenContext &context, const QString &text);
    // An information toast over the root navigator; nothing while it does not exist.
    static void showCircularSnackBar(const QString &text);
    // The error dialog with one "OK" button, which closes it and then runs `callback`. On the
    // context, else on the last built screen; nothing without either.
    static void showError(const ScreenContext &context, const QString &title, const QString &message,
                          std::function<void()> callback = {});
    // "Cancel" closes; "Yes, remove it" runs `onConfirm`, then closes. Nothing without a context.
    static void confirmDialog(const ScreenContext &context, std::function<void()> onConfirm, const QString &title);
    // The nickname sheet over the last built screen; nothing without one.
    static void showEnterUserOrDeviceDetailsBottomSheet(bool isUser, NicknameSheet::Answer answer);

    // Help dialogs; nothing when the context is no longer mounted.
    static void showTrenvikKeyDescriptionDialog(const ScreenContext &context);
    static void showQuillonHubDescriptionDialog(const ScreenContext &context);
    static void showRolesDescriptionDialog(const ScreenContext &context);
    static void showZelvoVPNDialog(const ScreenContext &context);
    static void showZelvoProfileTransferHelpDialog(const ScreenContext &context);

    // The device card of the device: ListTilePerDevice.qml shows it.
    static DeviceCard getListTilePerDevice(const Device &device, const QList<CountryRegionModelPtr> &regions)
    {
        return DeviceCard::forDevice(device, regions);
    }
};
