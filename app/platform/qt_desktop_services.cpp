/*
 * Desktop services over Qt: text goes to the system clipboard, URLs to QDesktopServices and
 * notifications to a presenter set from outside. Both file choosers build a request that starts in
 * the documents folder and pass it to choose. choose uses the platform dialog only when
 * setDialogWindow has made a FileChooser and the platform has dialogs; otherwise it uses the
 * fallback chooser, and with neither it gives nullopt.
 */
#include "platform/qt_desktop_services.h"

#include "core/events/file_logger.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QStandardPaths>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

namespace zelvo {

namespace {

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

// Qt Quick's file dialog is native where the platform theme has file dialogs; elsewhere it would
// draw one of its own, which the application's page replaces.
bool themeHasFileDialogs()
{
    // The theme comes from Qt's private API, and a null theme counts as having no file dialogs.
    const QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    return theme && theme->usePlatformNativeDialog(QPlatformTheme::FileDialog);
}

} // namespace

void QtDesktopServices::setClipboardText(const QString &text)
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QCoro::Task<> QtDesktopServices::shareText(const QString &text)
{
    setClipboardText(text);
    co_return;
}

QtDesktopServices::QtDesktopServices() = default;

QtDesktopServices::~QtDesktopServices() = default;

void QtDesktopServices::setDialogWindow(QQmlEngine &engine, QWindow &window)
{
    // Until this is called there is no FileChooser, so choose takes the fallback even where the
    // platform has dialogs.
    m_files = std::make_unique<FileChooser>(engine, window);
}

QCoro::Task<std::optional<QString>> QtDesktopServices::chooseSaveFile(const QString &title, const QString &proposedName,
                                                                     const QString &fileType)
{
    FileChooser::Request request{FileChooser::Mode::save, title, documentsFolder(), proposedName, fileType};
    const std::optional<QString> chosen = co_await choose(std::move(request));
    co_return chosen;
}

QCoro::Task<std::optional<QString>> QtDesktopServices::chooseOpenFile(const QString &title)
{
    FileChooser::Request request{FileChooser::Mode::open, title, documentsFolder(), QString(), QString()};
    const std::optional<QString> chosen = co_await choose(std::move(request));
    co_return chosen;
}

QCoro::Task<std::optional<QString>> QtDesktopServices::choose(FileChooser::Request request)
{
    // A hasDialogs function, when set, is used instead of the theme's answer.
    const bool platformDialogs = m_platformHasDialogs ? m_platformHasDialogs() : themeHasFileDialogs();
    if (platformDialogs && m_files) {
        const std::optional<QString> chosen = co_await m_files->choose(std::move(request));
        co_return chosen;
    }
    if (m_fallback) {
        const std::optional<QString> chosen = co_await m_fallback(std::move(request));
        co_return chosen;
    }
    debugLog(QStringLiteral("No file dialog here"));
    co_return std::nullopt;
}

// The launch mode is ignored, and a failure to open is only logged.
void QtDesktopServices::openUrl(const QUrl &url, LaunchMode)
{
    if (!QDesktopServices::openUrl(url))
        debugLog(QStringLiteral("Could not open ") + url.toString());
}

// The id is only stored for notificationsApplicationId; showing a notification goes through the
// presenter.
void QtDesktopServices::setUpNotifications(const QString &applicationId) { m_applicationId = applicationId; }

void QtDesktopServices::showNotification(const QString &title, const QString &body)
{
    // Without a presenter, notifications are dropped.
    if (m_presenter)
        m_presenter(title, body);
}

} // namespace zelvo
