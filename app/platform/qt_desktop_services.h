#pragma once
// The desktop services on Qt: the system clipboard, the file dialogs, the system browser.

#include "core/utils/desktop_services.h"
#include "platform/file_chooser.h"

#include <memory>

class QQmlEngine;
class QWindow;

namespace zelvo {

class QtDesktopServices final : public DesktopServices {
public:
    QtDesktopServices();
    ~QtDesktopServices() override;

    // The file dialogs: the platform's own, shown over this window, where it has them, else the
    // application's `fallback`; without either they give nullopt.
    using FallbackChooser = std::function<QCoro::Task<std::optional<QString>>(FileChooser::Request)>;
    void setDialogWindow(QQmlEngine &engine, QWindow &window);
    void setFallbackChooser(FallbackChooser fallback) { m_fallback = std::move(fallback); }
    // Whether the platform has file dialogs of its own (the platform theme says; tests set it).
    void setPlatformHasDialogs(std::function<bool()> hasDialogs) { m_platformHasDialogs = std::move(hasDialogs); }
    FileChooser *fileChooser() const { return m_files.get(); }

    // Shows a desktop notification; the tray's owner supplies it.
    using NotificationPresenter = std::function<void(const QString &title, const QString &body)>;

    void setClipboardText(const QString &text) override;
    // The desktop has no share sheet: the text goes on the clipboard.
    QCoro::Task<> shareText(const QString &text) override;
    // Both start in the documents folder.
    QCoro::Task<std::optional<QString>> chooseSaveFile(const QString &title, const QString &proposedName,
                                                      const QString &fileType) override;
    QCoro::Task<std::optional<QString>> chooseOpenFile(const QString &title) override;
    // Both launch modes open the system browser.
    void openUrl(const QUrl &url, LaunchMode mode) override;
    void setUpNotifications(const QString &applicationId) override;
    void showNotification(const QString &title, const QString &body) override;

    void setNotificationPresenter(NotificationPresenter presenter) { m_presenter = std::move(presenter); }
    QString notificationsApplicationId() const { return m_applicationId; }

private:
    QCoro::Task<std::optional<QString>> choose(FileChooser::Request request);

    std::unique_ptr<FileChooser> m_files;
    FallbackChooser m_fallback;
    std::function<bool()> m_platformHasDialogs;
    QString m_applicationId;
    NotificationPresenter m_presenter;
};

} // namespace zelvo
