// A tap area that ignores taps while its action runs and for `delay` ms after it (see
// SafeTapGuard). Enter or Select on it, while it has the keyboard focus, is a tap too; it is
// never reached by focus traversal.
import QtQuick
import Zelvomesh.Widgets

Item {
    id: control
    default property alias content: holder.data
    // The action: a function; when it returns a thenable (a QmlTask), the tap lasts until it settles.
    property alias action: guard.action
    property alias delay: guard.delay
    readonly property alias busy: guard.busy
    // What assistive technology and tests call the control: its visible text or its action.
    property string accessibleName: ""

    Accessible.role: Accessible.Button
    Accessible.name: control.accessibleName
    Accessible.onPressAction: guard.tap()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    activeFocusOnTab: false

    SafeTapGuard { id: guard }

    Item {
        id: holder
        anchors.fill: parent
    }

    TapArea {
        anchors.fill: parent
        onTapped: guard.tap()
    }

    Keys.onPressed: (event) => { event.accepted = guard.handleKey(event.key) }
}
