#include "platform/qt_desktop_services.h"

#include "core/events/file_logger.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

namespace zelvo {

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

QCoro::Task<std::optional<QString>> QtDesktopServices::chooseSaveFile(const QString &title, const QString &proposedName,
                                                                     const QString &fileType)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        debugLog(QStringLiteral("No save dialog without a widget application"));
        co_return std::nullopt;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, title, QDir(folder).filePath(proposedName));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!fileType.isEmpty()) {
        dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(fileType.toUpper(), fileType));
        dialog->setDefaultSuffix(fileType);
    }
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().first();
}

QCoro::Task<std::optional<QString>> QtDesktopServices::chooseOpenFile(const QString &title)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        debugLog(QStringLiteral("No open dialog without a widget application"));
        co_return std::nullopt;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, title, folder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().first();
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
