// The exit-node choice: the device that will use it, then the candidates (searchable once
// there are more than five); a tap on one asks the backend.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Devices

Rectangle {
    id: view
    required property ExitNodeScreen screen
    color: Theme.gray900

    StandardCentralizedAppBar {
        id: bar
        title: Strings.get("exit_node")
        leadingWidget: Component { BackButtonWithIcon { screen: view.screen } }
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: content.implicitHeight
        clip: true

        Column {
            id: content
            width: scroller.width

            Item { width: 1; height: 16 }
            Rectangle {
                x: 16
                width: parent.width - 32
                height: header.implicitHeight + 24
                radius: 12
                color: "#6649C5C3"
                Column {
                    id: header
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    StandardText {
                        width: parent.width
                        wrapMode: Text.Wrap
                        color: "white"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        text: Strings.get("device_that_will_use_exit_node")
                    }
                    Column {
                        width: parent.width
                        StandardText {
                            objectName: "exitUserName"
                            width: parent.width
                            wrapMode: Text.Wrap
                            color: "white"
                            font.pixelSize: 18
                            text: view.screen.deviceName
                        }
                        StandardText {
                            width: parent.width
                            wrapMode: Text.Wrap
                            color: "#99F1F0F1"
                            font.pixelSize: 12
                            text: view.screen.deviceAddress + " "
                                  + (view.screen.isThisDevice ? " - " + Strings.get("this_device") : "")
                        }
                    }
                }
            }

            Item { width: 1; height: 16; visible: view.screen.busy }
            BusyBand { visible: view.screen.busy }

            Column {
                width: parent.width
                visible: !view.screen.busy

                Item {
                    width: parent.width
                    height: view.screen.searchBarShown ? 80 : 16
                    Behavior on height { NumberAnimation { duration: 500 } }
                    clip: true
                    Rectangle {
                        x: 16
                        y: 16
                        width: parent.width - 32
                        height: 48
                        radius: 50
                        color: "#338A8793"
                        opacity: view.screen.searchBarShown ? 1 : 0
                        SearchField {
                            objectName: "exitNodeSearch"
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            enabled: view.screen.searchBarShown
                            // Out of the accessibility tree too while the bar is hidden.
                            visible: view.screen.searchBarShown
                            hint: Strings.get("search")
                            text: view.screen.searchText
                            onEdited: (text) => view.screen.searchText = text
                        }
                    }
                }

                SectionHeader { title: Strings.get("select_the_exit_node") }
                Item { width: 1; height: 4 }
                SectionHeader {
                    visible: view.screen.shown.count === 0
                    color: "transparent"
                    title: Strings.get("no_exit_node_found")
                }
                Repeater {
                    model: view.screen.shown
                    delegate: Item {
                        required property string deviceId
                        required property var card
                        width: content.width
                        height: tile.implicitHeight + 8
                        ListTilePerDevice {
                            id: tile
                            objectName: "exitCandidate_" + parent.deviceId
                            y: 4
                            card: parent.card
                            tappable: true
                            onTapped: (id) => view.screen.useAsExitNodeById(id)
                        }
                    }
                }
                Item { width: 1; height: 16 }
            }
        }
    }
}
