#pragma once
// Records what the application asks of the desktop; the save and open dialogs answer what the
// test set.

#include "core/utils/desktop_services.h"

#include <QStringList>
#include <vector>

namespace zelvo::test {

class FakeDesktopServices final : public DesktopServices {
public:
    struct SaveRequest {
        QString title;
        QString proposedName;
        QString fileType;
    };
    struct OpenedUrl {
        QUrl url;
        LaunchMode mode;
    };

    // Installs itself for its lifetime.
    FakeDesktopServices() { DesktopServices::setInstance(this); }
    ~FakeDesktopServices() override { DesktopServices::setInstance(nullptr); }

    void setClipboardText(const QString &text) override { clipboard = text; }
    QCoro::Task<> shareText(const QString &text) override
    {
        shared.append(text);
        co_return;
    }
    QCoro::Task<std::optional<QString>> chooseSaveFile(const QString &title, const QString &proposedName,
                                                      const QString &fileType) override
    {
        saveRequests.push_back({title, proposedName, fileType});
        // A copy: co_return of a member would move it away.
        std::optional<QString> answer = saveAnswer;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> chooseOpenFile(const QString &title) override
    {
        openRequests.append(title);
        std::optional<QString> answer = openAnswer;
        co_return answer;
    }
    void openUrl(const QUrl &url, LaunchMode mode) override { opened.push_back({url, mode}); }
    void setUpNotifications(const QString &applicationId) override { notificationsAppId = applicationId; }
    void showNotification(const QString &title, const QString &body) override
    {
        notifications.append(title + QLatin1Char('\n') + body);
    }

    QString clipboard;
    QStringList shared;
    std::vector<SaveRequest> saveRequests;
    // What the save dialog gives: a path, or nullopt for a cancel.
    std::optional<QString> saveAnswer;
    QStringList openRequests;
    // What the open dialog gives: a path, or nullopt for a cancel.
    std::optional<QString> openAnswer;
    std::vector<OpenedUrl> opened;
    QString notificationsAppId;
    QStringList notifications;
};

} // namespace zelvo::test
