// The network page: the header, the action tiles and one list of every hub's bar followed by
// its device cards. The list model changes in place, so a refresh keeps the scroll position.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.State
import Zelvomesh.Screens.NetworkPage

Rectangle {
    id: view
    required property ZelvomeshPage screen
    color: Theme.gray900

    ListView {
        id: list
        objectName: "deviceList"
        anchors.fill: parent
        clip: true
        model: rowsShown ? view.screen.list : null
        // The loading band stands in for the rows a while: the row at the top and its offset
        // are kept, so the list comes back where it was instead of at its top.
        readonly property bool rowsShown: !view.screen.loading && view.screen.hasHubs
        property string keptKey: ""
        property real keptOffset: 0
        onRowsShownChanged: {
            if (!rowsShown) {
                // Rows changed in this same turn are laid out first, else the row read here is
                // the one that stood at the top before them.
                forceLayout()
                const row = indexAt(width / 2, contentY + 1)
                const item = row >= 0 ? itemAtIndex(row) : null
                keptKey = item ? view.screen.list.keyAt(row) : ""
                keptOffset = item ? contentY - item.y : 0
                return
            }
            if (keptKey.length > 0)
                Qt.callLater(list.restoreKept)
        }
        function restoreKept() {
            const row = view.screen.list.indexOfKey(keptKey)
            keptKey = ""
            if (row < 0 || !rowsShown)
                return
            positionViewAtIndex(row, ListView.Beginning)
            const item = itemAtIndex(row)
            if (item)
                contentY = Math.min(item.y + keptOffset, Math.max(originY, contentHeight + originY - height))
        }
        cacheBuffer: 400
        // Reused delegates read their whole row again when taken back from the pool (below).
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: Strings.get("home")

        header: Column {
            width: list.width
            spacing: 12
            topPadding: 12
            bottomPadding: 12

            // Network avatar, name and role, roles help, search. A long name wraps, so that the
            // role after it stays in sight.
            Item {
                width: parent.width
                height: Math.max(40, headerText.height)

                SafeTapGestureDetector {
                    id: avatar
                    objectName: "networkAvatar"
                    accessibleName: view.screen.headerText
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    action: () => view.screen.openNetworkSwitcher()
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: Theme.blue80
                        StandardText {
                            anchors.centerIn: parent
                            font.pixelSize: 16
                            font.weight: Font.Bold
                            text: CurrentNetwork.name.length > 0 ? Strings.upperText(CurrentNetwork.name.charAt(0)) : "Z"
                        }
                    }
                }
                StandardText {
                    id: headerText
                    objectName: "networkHeader"
                    anchors.left: avatar.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - 150)
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: "white"
                    text: view.screen.headerText
                }
                SafeTapGestureDetector {
                    objectName: "rolesInfo"
                    accessibleName: Strings.get("different_user_roles")
                    anchors.left: headerText.right
                    anchors.leftMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    action: () => view.screen.showRolesHelp()
                    CustomImageView {
                        anchors.centerIn: parent
                        svgPath: "assets/images/icons/info.svg"
                        imageWidth: 18
                        imageHeight: 18
                        color: Theme.gray200
                    }
                }
                SafeTapGestureDetector {
                    objectName: "searchDevices"
                    accessibleName: Strings.get("search_devices")
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    action: () => view.screen.openSearch()
                    CustomImageView {
                        anchors.centerIn: parent
                        svgPath: "assets/images/img_search.svg"
                        imageWidth: 22
                        imageHeight: 22
                    }
                }
            }

            // The action tiles, spread evenly; narrower than their 110 when the window is.
            Row {
                id: tiles
                readonly property int shown: (view.screen.showAddDeviceTile ? 1 : 0) + (view.screen.showNewHubTile ? 1 : 0)
                                             + (view.screen.showExitNodeTile ? 1 : 0)
                readonly property real tileWidth: shown > 0 ? Math.min(110, (parent.width - 12 * (shown + 1)) / shown) : 110
                readonly property real gap: shown > 0 ? (parent.width - shown * tileWidth) / (shown + 1) : 0
                x: gap
                spacing: gap
                visible: shown > 0

                PageTile {
                    objectName: "addDeviceTile"
                    buttonWidth: tiles.tileWidth
                    visible: view.screen.showAddDeviceTile
                    page: view.screen
                    icon: "assets/images/img_searchfill1wg_70x70.png"
                    iconSize: 25
                    label: Strings.get("bt_add_device")
                    action: () => view.screen.tapAddDevice()
                }
                PageTile {
                    objectName: "newHubTile"
                    buttonWidth: tiles.tileWidth
                    visible: view.screen.showNewHubTile
                    page: view.screen
                    icon: "assets/images/quillon_hub.svg"
                    iconSize: 30
                    label: Strings.get("bt_new_hub")
                    action: () => view.screen.tapNewHub()
                }
                PageTile {
                    objectName: "exitNodeTile"
                    buttonWidth: tiles.tileWidth
                    visible: view.screen.showExitNodeTile
                    page: view.screen
                    icon: "assets/images/tabbar_filesharing.svg"
                    iconSize: 27
                    label: Strings.get("bt_exit_node")
                    badge: view.screen.usingExitNode
                    action: () => view.screen.tapExitNode()
                }
            }

            // While loading: a band with a small spinner.
            Item {
                objectName: "loadingBand"
                visible: view.screen.loading
                width: parent.width
                height: 32
                ProgressSpinner {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    strokeWidth: 2
                }
            }

            // No hubs: the tunnel is not connected.
            Item {
                objectName: "notConnected"
                visible: !view.screen.loading && !view.screen.hasHubs
                width: parent.width
                height: Theme.screenHeight() * 0.4
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 32
                    spacing: 16
                    StandardText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.pixelSize: 16
                        text: Strings.get("vpn_is_not_connected")
                    }
                    ZelvoButton {
                        objectName: "tryAgain"
                        anchors.horizontalCenter: parent.horizontalCenter
                        buttonWidth: parent.width
                        text: Strings.get("try_again")
                        tapAction: () => view.screen.tapTryAgain()
                    }
                }
            }
        }

        delegate: Loader {
            id: row
            required property bool isHub
            required property string hubId
            required property string hubName
            required property string deviceId
            required property var card
            required property int index
            width: ListView.view.width
            sourceComponent: isHub ? hubBar : deviceCard

            // In its pool a delegate is only left undrawn: hidden, it is no card that assistive
            // technology reads out or presses (another network's, or a gone device's).
            ListView.onPooled: visible = false
            // Taken back from the pool after rows changed above it, a delegate may still hold the
            // values of the row it showed before: every one is read again from its row.
            ListView.onReused: {
                visible = true
                const list = ListView.view.model
                const at = list.index(index, 0)
                isHub = list.data(at, PageListModel.IsHubRole)
                hubId = list.data(at, PageListModel.HubIdRole)
                hubName = list.data(at, PageListModel.HubNameRole)
                deviceId = list.data(at, PageListModel.DeviceIdRole)
                card = list.data(at, PageListModel.CardRole)
            }

            Component {
                id: hubBar
                Item {
                    width: row.width
                    height: 44
                    CustomImageView {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        svgPath: "assets/images/quillon_hub.svg"
                        imageWidth: 24
                        imageHeight: 24
                    }
                    StandardText {
                        x: 48
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 48 - 52
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        text: row.hubName
                    }
                    SafeTapGestureDetector {
                        objectName: "hubMenu_" + row.hubId
                        accessibleName: view.screen.hubMenuName(row.hubName)
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32
                        height: 32
                        action: () => view.screen.openHubMenu(row.hubId)
                        CustomImageView {
                            anchors.centerIn: parent
                            svgPath: "assets/images/icons/more.svg"
                            imageWidth: 20
                            imageHeight: 20
                            color: Theme.gray200
                        }
                    }
                }
            }
            Component {
                id: deviceCard
                Item {
                    width: row.width
                    height: tile.implicitHeight + 8
                    ListTilePerDevice {
                        id: tile
                        objectName: "deviceCard_" + row.deviceId
                        y: 4
                        card: row.card
                        tappable: true
                        onTapped: (deviceID) => view.screen.openDeviceMenu(deviceID)
                    }
                }
            }
        }
    }
}
