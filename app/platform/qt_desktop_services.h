#pragma once
// The desktop services on Qt: the system clipboard, the file dialog, the system browser.

#include "core/utils/desktop_services.h"

namespace zelvo {

class QtDesktopServices final : public DesktopServices {
public:
    // Shows a desktop notification; the tray's owner supplies it.
    using NotificationPresenter = std::function<void(const QString &title, const QString &body)>;

    void setClipboardText(const QString &text) override;
    // The desktop has no share sheet: the text goes on the clipboard.
    QCoro::Task<> shareText(const QString &text) override;
    // Needs a QApplication (a widget dialog); gives nullopt otherwise.
    QCoro::Task<std::optional<QString>> chooseSaveFile(const QString &title, const QString &proposedName,
                                                      const QString &fileType) override;
    // Needs a QApplication as well.
    QCoro::Task<std::optional<QString>> chooseOpenFile(const QString &title) override;
    // Both launch modes open the system browser.
    void openUrl(const QUrl &url, LaunchMode mode) override;
    void setUpNotifications(const QString &applicationId) override;
    void showNotification(const QString &title, const QString &body) override;

    void setNotificationPresenter(NotificationPresenter presenter) { m_presenter = std::move(presenter); }
    QString notificationsApplicationId() const { return m_applicationId; }

private:
    QString m_applicationId;
    NotificationPresenter m_presenter;
};

} // namespace zelvo
