#pragma once
// The server's notifications of the user, newest first, as they were cached when the page
// opened: opening it marks them all as read on the server and fetches them again, so that the
// bell's count falls, while this page keeps the unread marks of its copy.

#include "models/notification_model.h"
#include "observable/notification_list_model.h"
#include "shell/screen_state.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

class NotificationScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString title READ title NOTIFY loadingChanged)
    Q_PROPERTY(NotificationListModel *shown READ shownModel CONSTANT)

public:
    NotificationScreen();
    static Route *makeRoute();

    bool loading() const { return m_loading; }
    QString title() const;
    NotificationListModel *shownModel() const { return m_shownModel; }
    const QList<NotificationModelPtr> &shown() const { return m_shown; }

    // A card's time line: the local date, a blank and the local clock time.
    Q_INVOKABLE QString timeText(qint64 createdAt) const;

    QCoro::Task<> markAndFetchNotifications();

signals:
    void loadingChanged();

protected:
    void onMounted() override;

private:
    void setLoading(bool loading);

    bool m_loading = true;
    bool m_started = false;
    QList<NotificationModelPtr> m_shown;
    NotificationListModel *m_shownModel;
};
