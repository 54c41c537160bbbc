// Which kinds the search includes: users, devices, groups.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Devices

Item {
    id: view
    required property SearchFilterDialog screen
    readonly property SearchDevicesScreen search: screen.search

    component IncludeRow: Row {
        id: includeRow
        property string label
        property bool checked
        signal toggled(bool on)
        spacing: 12
        height: 36
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            radius: 4
            color: "white"
            TickBox {
                anchors.centerIn: parent
                objectName: "include" + includeRow.label
                checked: includeRow.checked
                activeColor: "#28C5EF"
                accessibleName: includeRow.label
                onToggled: (on) => includeRow.toggled(on)
            }
        }
        StandardText {
            anchors.verticalCenter: parent.verticalCenter
            color: "white"
            font.pixelSize: 14
            font.weight: Font.Normal
            text: label
        }
    }

    Rectangle {
        x: 16
        y: 64
        width: parent.width - 32
        height: Math.min(parent.height - 128, column.implicitHeight)
        radius: 16
        color: "#1E192C"
        Column {
            id: column
            x: 16
            width: parent.width - 32
            Item { width: 1; height: 24 }
            Item {
                width: parent.width
                height: 24
                StandardText {
                    anchors.verticalCenter: parent.verticalCenter
                    color: "#99F1F0F1"
                    font.pixelSize: 12
                    text: "Include:"
                }
                SafeTapGestureDetector {
                    objectName: "closeFilterButton"
                    anchors.right: parent.right
                    width: 24
                    height: 24
                    accessibleName: Strings.get("close")
                    action: () => view.screen.closeRoute()
                    CustomImageView {
                        anchors.centerIn: parent
                        svgPath: "assets/images/icons/close.svg"
                        imageWidth: 18
                        imageHeight: 18
                        color: "#99F1F0F1"
                    }
                }
            }
            Item { width: 1; height: 8 }
            IncludeRow {
                label: "Users"
                checked: view.search ? view.search.includeUsers : false
                onToggled: (on) => { if (view.search) view.search.includeUsers = on }
            }
            IncludeRow {
                label: "Devices"
                checked: view.search ? view.search.includeDevices : false
                onToggled: (on) => { if (view.search) view.search.includeDevices = on }
            }
            IncludeRow {
                label: "Groups"
                checked: view.search ? view.search.includeHubs : false
                onToggled: (on) => { if (view.search) view.search.includeHubs = on }
            }
            Item { width: 1; height: 24 }
        }
    }
}
