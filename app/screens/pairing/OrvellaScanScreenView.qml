// The join-pass screen: one view per state of the screen (scanning, validating, the valid pass,
// the device selection, error, joining, success).
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets
import Zelvomesh.Screens.Pairing

Rectangle {
    id: view
    required property OrvellaScanScreen screen
    // The state by its name: "scanning", "validating", ...
    readonly property string state_: screen.stateName
    color: "#10172A"

    component StatusIcon: CustomImageView {
        anchors.horizontalCenter: parent.horizontalCenter
        imageWidth: 72
        imageHeight: 72
    }
    component Message: StandardText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: 16
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component TextAction: Item {
        id: action
        property string label: ""
        property var tapAction: null
        anchors.horizontalCenter: parent.horizontalCenter
        implicitWidth: actionText.implicitWidth + 32
        implicitHeight: 40
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: tapAction()
        Keys.onReturnPressed: tapAction()
        StandardText {
            id: actionText
            anchors.centerIn: parent
            color: "#57B5F7"
            font.weight: Font.DemiBold
            text: action.label
        }
        TapArea {
            anchors.fill: parent
            onTapped: action.tapAction()
        }
    }

    StandardCentralizedAppBar {
        id: bar
        title: Strings.get("orvella_pass")
        color: "transparent"
        leadingWidget: Component {
            BackButtonWithIcon { screen: view.screen }
        }
    }

    Column {
        objectName: "orvellaScanning"
        visible: view.state_ === "scanning"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 24
        StatusIcon {
            svgPath: "assets/images/icons/qr_code_scanner.svg"
            imageWidth: 120
            imageHeight: 120
            color: "white"
            opacity: 0.4
        }
        Message { text: Strings.get("scan_orvella_code") }
        ZelvoButton {
            objectName: "orvellaOpenSheet"
            buttonWidth: parent.width
            text: Strings.get("orvella_pass")
            tapAction: () => view.screen.showCodeInputSheet()
        }
    }

    Column {
        objectName: "orvellaValidating"
        visible: view.state_ === "validating" || view.state_ === "joining"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 16
        ProgressSpinner { anchors.horizontalCenter: parent.horizontalCenter }
        Message {
            text: Strings.get(view.state_ === "joining" ? "orvella_joining" : "orvella_validating")
        }
    }

    Column {
        objectName: "orvellaValid"
        visible: view.state_ === "valid"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 20
        StatusIcon { svgPath: "assets/images/icons/check_circle.svg"; color: "#2EBD85" }
        Message { text: Strings.get("orvella_valid"); font.pixelSize: 18; font.weight: Font.DemiBold }
        Rectangle {
            width: parent.width
            height: 52
            radius: 12
            color: "#1D2539"
            Accessible.role: Accessible.StaticText
            Accessible.name: Strings.get("orvella_remaining_devices") + " " + remainingText.text
            StandardText {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.gray200
                text: Strings.get("orvella_remaining_devices")
            }
            StandardText {
                id: remainingText
                objectName: "orvellaRemaining"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                font.weight: Font.DemiBold
                text: view.screen.remaining + " / " + view.screen.maxDevices
            }
        }
        Message {
            objectName: "orvellaNoNetwork"
            visible: !view.screen.hasNetwork
            color: "#FFBD59"
            text: Strings.get("no_network_data_found")
        }
        ZelvoButton {
            objectName: "orvellaJoin"
            visible: view.screen.hasNetwork
            buttonWidth: parent.width
            isEnabled: view.screen.remaining > 0
            text: Strings.get("orvella_join_network")
            tapAction: () => view.screen.join()
        }
        TextAction {
            objectName: "orvellaCancel"
            label: Strings.get("cancel")
            tapAction: () => view.screen.closeRoute()
        }
    }

    Item {
        objectName: "orvellaSelectDevices"
        visible: view.state_ === "selectDevices"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 380)

        ListView {
            id: deviceList
            anchors.top: parent.top
            anchors.bottom: selectionActions.top
            width: parent.width
            clip: true
            spacing: 4
            model: view.screen.devices
            header: Column {
                width: deviceList.width
                spacing: 10
                bottomPadding: 8
                StandardText {
                    visible: view.screen.adminNetworkName !== ""
                    width: parent.width
                    wrapMode: Text.Wrap
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    text: view.screen.adminNetworkName
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                StandardText {
                    visible: view.screen.hubDevices.length > 0
                    color: Theme.gray200
                    font.weight: Font.DemiBold
                    text: Strings.get("orvella_servers")
                }
                Repeater {
                    model: view.screen.hubDevices
                    delegate: Row {
                        required property var modelData
                        spacing: 10
                        CustomImageView {
                            svgPath: "assets/images/icons/server.svg"
                            imageWidth: 20
                            imageHeight: 20
                            color: "#57B5F7"
                        }
                        StandardText { text: modelData.name }
                    }
                }
                StandardText {
                    topPadding: 8
                    width: parent.width
                    wrapMode: Text.Wrap
                    color: Theme.gray200
                    font.weight: Font.DemiBold
                    text: Strings.get("orvella_select_devices")
                }
                StandardText {
                    objectName: "orvellaMaxSelection"
                    visible: view.screen.selectedCount >= view.screen.selectionLimit
                    width: parent.width
                    wrapMode: Text.Wrap
                    color: "#FFBD59"
                    text: Strings.plural("orvella_max_selection", view.screen.selectionLimit)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            delegate: Item {
                id: row
                required property string deviceID
                required property string name
                required property string address
                required property bool isThisDevice
                required property bool selected
                // The row's own enabled state, so that the accessibility tree reads it too.
                required property bool selectable
                enabled: selectable
                objectName: "orvellaDevice_" + deviceID
                width: deviceList.width
                height: 56
                opacity: enabled ? 1 : 0.5
                activeFocusOnTab: enabled
                Accessible.role: Accessible.CheckBox
                Accessible.name: label.text
                Accessible.description: row.address
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onToggleAction: view.screen.toggleDevice(deviceID)
                Accessible.onPressAction: view.screen.toggleDevice(deviceID)
                Keys.onSpacePressed: view.screen.toggleDevice(deviceID)
                Rectangle {
                    id: box
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    radius: 4
                    color: row.selected ? "#2EBD85" : "transparent"
                    border.width: 2
                    border.color: row.selected ? "#2EBD85" : Theme.gray200
                    CustomImageView {
                        anchors.centerIn: parent
                        visible: row.selected
                        svgPath: "assets/images/icons/check.svg"
                        imageWidth: 14
                        imageHeight: 14
                    }
                }
                // The address under the name: devices of one kind share their name.
                Column {
                    anchors.left: box.right
                    anchors.leftMargin: 14
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    StandardText {
                        id: label
                        width: parent.width
                        elide: Text.ElideRight
                        text: row.name + (row.isThisDevice ? " (" + Strings.get("this_device") + ")" : "")
                    }
                    StandardText {
                        objectName: "orvellaDeviceAddress_" + row.deviceID
                        visible: row.address !== ""
                        width: parent.width
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: Theme.gray200
                        text: row.address
                    }
                }
                TapArea {
                    anchors.fill: parent
                    onTapped: view.screen.toggleDevice(row.deviceID)
                }
            }
        }

        Column {
            id: selectionActions
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            width: parent.width
            spacing: 8
            ZelvoButton {
                objectName: "orvellaConfirmJoin"
                buttonWidth: parent.width
                isEnabled: view.screen.selectedCount > 0
                text: Strings.get("orvella_confirm_join")
                tapAction: () => view.screen.confirmJoin()
            }
            TextAction {
                objectName: "orvellaBack"
                label: Strings.get("back")
                tapAction: () => view.screen.backToPass()
            }
        }
    }

    Column {
        objectName: "orvellaError"
        visible: view.state_ === "error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 20
        StatusIcon { svgPath: "assets/images/icons/error.svg"; color: "#DE3745" }
        Message {
            objectName: "orvellaErrorText"
            text: view.screen.errorText !== "" ? view.screen.errorText : "Error"
        }
        ZelvoButton {
            objectName: "orvellaTryAgain"
            primary: false
            buttonWidth: parent.width
            text: Strings.get("try_again")
            tapAction: () => view.screen.resetToScan()
        }
    }

    Column {
        objectName: "orvellaSuccess"
        visible: view.state_ === "success"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 20
        StatusIcon { svgPath: "assets/images/icons/check_circle.svg"; color: "#2EBD85" }
        Message { text: Strings.get("orvella_success") }
    }
}
