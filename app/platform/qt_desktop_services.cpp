#include "platform/qt_desktop_services.h"

#include "core/events/file_logger.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QStandardPaths>

namespace zelvo {

namespace {

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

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
    if (!m_files) {
        debugLog(QStringLiteral("No file dialog without a window to show it over"));
        co_return std::nullopt;
    }
    const std::optional<QString> chosen = co_await m_files->choose(std::move(request));
    co_return chosen;
}

void QtDesktopServices::openUrl(const QUrl &url, LaunchMode)
{
    if (!QDesktopServices::openUrl(url))
        debugLog(QStringLiteral("Could not open ") + url.toString());
}

void QtDesktopServices::setUpNotifications(const QString &applicationId) { m_applicationId = applicationId; }

void QtDesktopServices::showNotification(const QString &title, const QString &body)
{
    if (m_presenter)
        m_presenter(title, body);
}

} // namespace zelvo
