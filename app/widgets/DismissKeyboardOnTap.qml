// Wraps a whole screen: a tap that no inner control takes moves the keyboard focus off any
// text field, which closes the on-screen keyboard.
import QtQuick

FocusScope {
    id: scope
    default property alias content: holder.data

    MouseArea {
        anchors.fill: parent
        onClicked: {
            const focused = scope.Window.activeFocusItem
            if (focused && focused !== scope && scope.activeFocus)
                focused.focus = false
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
