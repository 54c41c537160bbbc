#include "screens/notifications/notification_screen.h"

#include "core/events/app_notification_center.h"
#include "core/network/api_caller.h"
#include "core/state/app_state.h"
#include "core/utils/time_format.h"
#include "core/utils/translations.h"
#include "shell/route.h"
#include "widgets/elements.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcNotificationScreen, "zelvo.screens.notifications")

NotificationScreen::NotificationScreen() : m_shownModel(new NotificationListModel(this)) {}

Route *NotificationScreen::makeRoute()
{
    return new Route(viewUrl(QStringLiteral("Zelvomesh.Screens.Notifications"), QStringLiteral("NotificationScreenView")),
                     new NotificationScreen);
}

QString NotificationScreen::title() const
{
    // One title in the user's language whether the list is empty or not.
    return Utils::getString(QStringLiteral("notifications"));
}

QString NotificationScreen::timeText(qint64 createdAt) const
{
    return Utils::getLocalTimeFromUnix(createdAt) + QLatin1Char(' ') + Utils::getTimeFromUnixTimeHourFormat(createdAt);
}

void NotificationScreen::onMounted()
{
    if (m_started)
        return;
    m_started = true;
    // Not awaited: the page shows its copy at once and the server catches up behind it.
    [[maybe_unused]] auto running = markAndFetchNotifications();
}

void NotificationScreen::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

QCoro::Task<> NotificationScreen::markAndFetchNotifications()
{
    QPointer<NotificationScreen> self(this);
    try {
        // Copies of the records: the fetch below replaces the cache, and records are edited in
        // place elsewhere, so this page's unread marks must not follow them.
        QList<NotificationModelPtr> copy;
        copy.reserve(AppState::userNotifications.size());
        for (const NotificationModelPtr &n : AppState::userNotifications)
            if (n)
                copy.append(std::make_shared<NotificationModel>(*n));
        std::stable_sort(copy.begin(), copy.end(),
                         [](const NotificationModelPtr &a, const NotificationModelPtr &b) { return a->createdAt > b->createdAt; });
        m_shown = copy;
        m_shownModel->update(m_shown);
        setLoading(false);

        // Failures come back as nothing and stay silent: the copy stays shown.
        const std::optional<qint64> marked = co_await ApiCaller::shared().markNotificationsAsRead();
        if (!marked)
            qCDebug(lcNotificationScreen) << "marking the notifications as read failed";
        const std::optional<QList<NotificationModelPtr>> fetched = co_await ApiCaller::shared().getUserNotifications();
        if (!fetched)
            qCDebug(lcNotificationScreen) << "fetching the notifications failed";
        AppNotificationCenter::post(QString::fromLatin1(AppNotificationName::syncAll));
    } catch (const std::exception &e) {
        qCWarning(lcNotificationScreen) << "loading the notifications failed:" << e.what();
        if (!self)
            co_return;
        Elements::showSnackBar(ScreenContext(self.data()), QStringLiteral("Failed to load notifications: ") + QString::fromUtf8(e.what()));
        self->setLoading(false);
    }
}
