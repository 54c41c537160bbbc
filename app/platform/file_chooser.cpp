/*
 * Shows one Qt Quick file dialog at a time over the application's window and waits for it as a
 * coroutine. choose creates the dialog from the QML component, sets its properties from the
 * request, opens it and resumes on decided, which the dialog's accepted and rejected signals raise
 * through the two slots. The selected URL then becomes a local path.
 */
#include "platform/file_chooser.h"

#include "core/events/file_logger.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QWindow>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace zelvo {

namespace {

// Qt Quick's own dialog gives a typed save name as a bare absolute path, not a file URL.
QString localPath(const QUrl &file)
{
    if (file.isLocalFile())
        return file.toLocalFile();
    if (file.scheme().isEmpty() && QDir::isAbsolutePath(file.path()))
        return QDir::cleanPath(file.path());
    return {};
}

} // namespace

FileChooser::FileChooser(QQmlEngine &engine, QWindow &window) : m_engine(&engine), m_window(&window) {}

QCoro::Task<std::optional<QString>> FileChooser::choose(Request request)
{
    // A call while m_dialog is still set gives nullopt at once, which keeps to one dialog at a
    // time.
    if (!m_engine || !m_window || m_dialog) {
        debugLog(QStringLiteral("No file dialog: none can be shown now"));
        co_return std::nullopt;
    }
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/zelvomesh/platform/FileChooser.qml")));
    std::unique_ptr<QObject> dialog(component.create());
    if (!dialog) {
        debugLog(QStringLiteral("No file dialog: ") + component.errorString());
        co_return std::nullopt;
    }
    const bool save = request.mode == Mode::save;
    dialog->setProperty("parentWindow", QVariant::fromValue(m_window.data()));
    dialog->setProperty("title", request.title);
    dialog->setProperty("save", save);
    dialog->setProperty("fileType", request.fileType);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(request.folder));
    if (save && !request.proposedName.isEmpty())
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(QDir(request.folder).filePath(request.proposedName)));
    connect(dialog.get(), SIGNAL(accepted()), this, SLOT(accepted()));
    connect(dialog.get(), SIGNAL(rejected()), this, SLOT(rejected()));
    m_dialog = dialog.get();
    QMetaObject::invokeMethod(dialog.get(), "open");

    // The chooser can be destroyed while the dialog is open, and then the coroutine returns
    // without touching its members.
    const QPointer<FileChooser> self(this);
    const bool chosen = co_await qCoro(this, &FileChooser::decided);
    if (!self)
        co_return std::nullopt;
    m_dialog = nullptr;
    // The dialog is still held by the unique_ptr here and is destroyed when the coroutine ends.
    const QString path = localPath(dialog->property("selectedFile").toUrl());
    if (!chosen || path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

void FileChooser::accepted() { emit decided(true); }

void FileChooser::rejected() { emit decided(false); }

} // namespace zelvo
