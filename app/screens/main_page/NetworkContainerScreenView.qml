// The tab container: the three tab pages stacked (all alive, the selected one shown) above the
// bar of icon tabs.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.MainPage
import Zelvomesh.State

Rectangle {
    id: view
    required property NetworkContainerScreen screen
    color: Theme.gray900

    Connections {
        target: view.screen
        function onDismissKeyboard() { tabBar.forceActiveFocus() }
        function onFocusTab(index) { tabs.itemAt(index).forceActiveFocus() }
    }

    Item {
        id: pages
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: tabBar.top

        RouteView {
            anchors.fill: parent
            visible: view.screen.currentIndex === NetworkContainerScreen.Home
            route: view.screen.homeTab
        }
        RouteView {
            anchors.fill: parent
            visible: view.screen.currentIndex === NetworkContainerScreen.Vpn
            route: view.screen.vpnTab
        }
        RouteView {
            anchors.fill: parent
            visible: view.screen.currentIndex === NetworkContainerScreen.Settings
            route: view.screen.settingsTab
        }
    }

    Rectangle {
        id: tabBar
        objectName: "tabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 56
        color: Theme.gray900

        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: Theme.blueGray40033
        }

        Row {
            anchors.fill: parent
            Repeater {
                id: tabs
                model: [
                    { icon: "assets/images/tabs/home.svg", name: "home" },
                    { icon: "assets/images/tabs/vpn.svg", name: "vpn" },
                    { icon: "assets/images/tabs/settings.svg", name: "settings" }
                ]
                delegate: Item {
                    id: tab
                    required property var modelData
                    required property int index
                    readonly property bool selected: view.screen.currentIndex === index
                    objectName: "tab" + index
                    width: tabBar.width / 3
                    height: tabBar.height
                    Accessible.role: Accessible.PageTab
                    Accessible.name: Strings.get(modelData.name)
                    Keys.onPressed: (event) => { event.accepted = view.screen.handleTabKey(index, event.key) }

                    CustomImageView {
                        anchors.centerIn: parent
                        svgPath: tab.modelData.icon
                        imageWidth: 24
                        imageHeight: 24
                        color: tab.selected ? Theme.amber : Theme.whiteA700
                    }

                    Rectangle {
                        objectName: "badge"
                        visible: tab.index === NetworkContainerScreen.Settings && NotificationsState.unreadCount > 0
                        x: tab.width / 2 + 6
                        y: 8
                        width: Math.max(16, badgeText.implicitWidth + 8)
                        height: 16
                        radius: 8
                        color: Theme.amber
                        StandardText {
                            id: badgeText
                            anchors.centerIn: parent
                            text: NotificationsState.unreadCount
                            font.pixelSize: 10
                            color: Theme.gray900
                        }
                    }

                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 2
                        visible: tab.selected
                        color: Theme.amber
                    }

                    TapArea {
                        anchors.fill: parent
                        onTapped: view.screen.tapTab(tab.index)
                    }
                }
            }
        }
    }
}
