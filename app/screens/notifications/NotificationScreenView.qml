// The notifications page: a spinner while the copy is taken, then one card per notification,
// newest first, or a centred notice when there is none.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Notifications

Rectangle {
    id: view
    required property NotificationScreen screen
    color: "#10172A"

    StandardCentralizedAppBar {
        id: bar
        color: "#10172A"
        title: view.screen.title
        leadingWidget: Component { BackButtonWithIcon { screen: view.screen } }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        ProgressSpinner {
            objectName: "notificationsLoading"
            anchors.centerIn: parent
            visible: view.screen.loading
            trackColor: "transparent"
            indicatorColor: Theme.gray200
        }

        StandardText {
            objectName: "noNotifications"
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: !view.screen.loading && view.screen.shown.count === 0
            color: Theme.gray200
            text: Strings.get("no_notifications_found")
        }

        ListView {
            id: list
            objectName: "notificationList"
            anchors.fill: parent
            anchors.topMargin: 8
            visible: !view.screen.loading && view.screen.shown.count > 0
            clip: true
            spacing: 8
            model: view.screen.shown
            delegate: NotificationCard {
                required property string notificationId
                required property string title
                required property string body
                required property double createdAt
                required property bool unread
                objectName: "notification_" + notificationId
                width: list.width
                heading: title
                text: body
                time: view.screen.timeText(createdAt)
                showUnread: unread
            }
            footer: Item { width: 1; height: 16 }
        }
    }
}
