#pragma once
// What the application asks of the desktop: the clipboard, the share sheet, the save-file and
// open-file dialogs, opening links and desktop notifications. The Qt implementation lives in the desktop
// library (platform/qt_desktop_services.h); without one installed every request is a no-op.

#include "core/base/seam.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelvo {

// How a link is opened.
enum class LaunchMode {
    inAppBrowserView, // the default
    externalApplication, // the system browser
    platformDefault,
};

// The installed services (not owned); a no-op implementation when none is installed.
class DesktopServices : public Seam<DesktopServices> {
public:
    virtual ~DesktopServices() = default;

    virtual void setClipboardText(const QString &text) = 0;
    // Completes when the share sheet closes.
    virtual QCoro::Task<> shareText(const QString &text) = 0;
    // The path the user chose, or nullopt when the dialog was cancelled. `fileType` is an
    // extension without its leading ".".
    virtual QCoro::Task<std::optional<QString>> chooseSaveFile(const QString &title, const QString &proposedName,
                                                              const QString &fileType) = 0;
    // The one existing file the user picked (any type), or nullopt when the dialog was cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseOpenFile(const QString &title) = 0;
    virtual void openUrl(const QUrl &url, LaunchMode mode) = 0;
    // Set-up of desktop notifications under the application's identifier.
    virtual void setUpNotifications(const QString &applicationId) = 0;
    virtual void showNotification(const QString &title, const QString &body) = 0;
};

template <>
DesktopServices &Seam<DesktopServices>::fallback();

inline DesktopServices &desktopServices() { return DesktopServices::instance(); }

} // namespace zelvo

namespace Utils {

// Puts the text on the clipboard; not waited for.
void copyToClipboard(const QString &text);
// Opens the share sheet with the text; completes when it closes.
QCoro::Task<> shareText(QString text);
// Saves a copy of the file where the user chooses, replacing what is there: false when the user
// cancels, true when saved. A failed copy throws std::runtime_error. The files handed over hold
// secrets (a profile, an enrolment key): the copy is readable by this user alone.
QCoro::Task<bool> shareOrSaveOnWindows(QString file, QString title);
// Opens a web or mail link (http, https, mailto); other schemes are refused, as links may come
// from outside the application.
void openURL(const QString &url, zelvo::LaunchMode mode = zelvo::LaunchMode::inAppBrowserView);
// The light system-bar style for dark pages; nothing to do on the desktop.
void setStatusBarForDarkPages();

} // namespace Utils
