#pragma once
// The platform's own open and save dialogs (Windows, a desktop theme with file dialogs) through
// Qt Quick's file dialog, over the application's window. Used only where the platform has them:
// elsewhere the desktop services show the application's own page.

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QQmlEngine;
class QWindow;

namespace zelvo {

class FileChooser : public QObject {
    Q_OBJECT

public:
    enum class Mode { open, save };
    struct Request {
        Mode mode = Mode::open;
        QString title;
        // Where the dialog starts; the save dialog proposes `proposedName` there.
        QString folder;
        QString proposedName;
        // An extension without its leading ".", the only type the save dialog offers; empty: any.
        QString fileType;
    };

    FileChooser(QQmlEngine &engine, QWindow &window);

    // The chosen file's path, or nullopt when the user cancels or no dialog can be shown.
    QCoro::Task<std::optional<QString>> choose(Request request);
    // The dialog being shown, if any (tests answer it).
    QObject *openDialog() const { return m_dialog; }

signals:
    void decided(bool accepted);

private slots:
    void accepted();
    void rejected();

private:
    QPointer<QQmlEngine> m_engine;
    QPointer<QWindow> m_window;
    QPointer<QObject> m_dialog;
};

} // namespace zelvo
