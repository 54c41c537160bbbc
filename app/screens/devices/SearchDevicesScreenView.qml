// The device search: the search row (back, field, filter), then the devices that match.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Devices

Rectangle {
    id: view
    required property SearchDevicesScreen screen
    color: Theme.gray900

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight
        clip: true

        Column {
            id: content
            width: scroller.width

            Item { width: 1; height: 16 }
            Rectangle {
                x: 16
                width: parent.width - 32
                height: 48
                radius: 50
                color: "#338A8793"
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 8
                    SafeTapGestureDetector {
                        objectName: "searchBackButton"
                        width: 32
                        height: 48
                        accessibleName: Strings.get("back")
                        action: () => view.screen.closeRoute()
                        CustomImageView {
                            anchors.centerIn: parent
                            svgPath: "assets/images/img_arrows_left.svg"
                            imageWidth: 32
                            imageHeight: 32
                            color: Theme.gray200
                        }
                    }
                    SearchField {
                        objectName: "deviceSearchField"
                        focus: true
                        width: parent.width - 2 * 32 - 16
                        height: 48
                        hint: "Search"
                        text: view.screen.searchText
                        onEdited: (text) => view.screen.searchText = text
                    }
                    SafeTapGestureDetector {
                        objectName: "searchFilterButton"
                        width: 32
                        height: 48
                        accessibleName: Strings.get("filter_search")
                        action: () => view.screen.showFilterOptions()
                        CustomImageView {
                            anchors.centerIn: parent
                            svgPath: "assets/images/img_filter.svg"
                            imageWidth: 32
                            imageHeight: 32
                            color: Theme.gray200
                        }
                    }
                }
            }
            Item { width: 1; height: 24 }
            BusyBand { visible: view.screen.busy }

            Column {
                width: parent.width
                visible: !view.screen.busy && view.screen.includeDevices

                SectionHeader { title: "Devices" }
                StandardText {
                    objectName: "noDevicesFound"
                    visible: view.screen.shownDevices.count === 0
                    x: 16
                    topPadding: 8
                    color: "white"
                    font.pixelSize: 12
                    text: "No Devices found"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Repeater {
                    model: view.screen.shownDevices
                    delegate: Item {
                        id: row
                        required property string deviceId
                        required property string name
                        required property string address
                        objectName: "searchResult_" + deviceId
                        width: content.width
                        height: 64
                        Accessible.role: Accessible.Button
                        Accessible.name: name
                        Accessible.description: address
                        Accessible.onPressAction: view.screen.onItemTap(deviceId)
                        Column {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 56
                            StandardText {
                                width: parent.width
                                elide: Text.ElideRight
                                color: "white"
                                font.pixelSize: 16
                                text: row.name
                            }
                            StandardText {
                                width: parent.width
                                elide: Text.ElideRight
                                color: "#99F1F0F1"
                                font.pixelSize: 12
                                text: row.address
                            }
                        }
                        CustomImageView {
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            svgPath: "assets/images/icons/arrow_forward.svg"
                            imageWidth: 16
                            imageHeight: 16
                            color: Theme.gray200
                        }
                        TapArea {
                            anchors.fill: parent
                            onTapped: view.screen.onItemTap(row.deviceId)
                        }
                    }
                }
                Item { width: 1; height: 16 }
            }
        }
    }
}
