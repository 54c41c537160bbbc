// A two-state switch: a rounded track with a knob; `toggled` carries the new value (the owner
// keeps the state).
import QtQuick
import Zelvomesh.Widgets

Item {
    id: control
    property bool checked: false
    property color activeColor: "#6649C5C3"
    property string accessibleName: ""
    signal toggled(bool checked)

    implicitWidth: 44
    implicitHeight: 26
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.name: accessibleName
    Accessible.onToggleAction: toggled(!checked)
    Accessible.onPressAction: toggled(!checked)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.checked ? control.activeColor : "#338A8793"
        border.width: 1
        border.color: "#66F1F0F1"
    }
    Rectangle {
        width: parent.height - 6
        height: width
        radius: width / 2
        y: 3
        x: control.checked ? parent.width - width - 3 : 3
        color: "white"
        Behavior on x { NumberAnimation { duration: 120 } }
    }
    TapArea {
        anchors.fill: parent
        onTapped: control.toggled(!control.checked)
    }
    Keys.onSpacePressed: toggled(!checked)
}
