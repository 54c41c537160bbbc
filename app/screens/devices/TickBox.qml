// A check box: a small rounded box with a white tick; `toggled` carries the new value.
import QtQuick
import Zelvomesh.Widgets
import Zelvomesh.Theme

Item {
    id: control
    property bool checked: false
    property color activeColor: "#6649C5C3"
    property color boxColor: "transparent"
    property string accessibleName: ""
    signal toggled(bool checked)

    implicitWidth: 24
    implicitHeight: 24
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.name: accessibleName
    Accessible.onToggleAction: toggled(!checked)
    Accessible.onPressAction: toggled(!checked)

    Rectangle {
        anchors.centerIn: parent
        width: 20
        height: 20
        radius: 4
        color: control.checked ? control.activeColor : control.boxColor
        border.width: control.checked ? 0 : 2
        border.color: "#99F1F0F1"
        // An icon, not a text: the tick's font has a line box taller than the box.
        CustomImageView {
            anchors.centerIn: parent
            visible: control.checked
            svgPath: "assets/images/icons/check.svg"
            imageWidth: 14
            imageHeight: 14
        }
    }
    TapArea {
        anchors.fill: parent
        onTapped: control.toggled(!control.checked)
    }
    Keys.onSpacePressed: toggled(!checked)
}
