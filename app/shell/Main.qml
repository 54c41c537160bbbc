// The root view: the navigator's routes bottom to top, and the snack bars and toasts above them.
import QtQuick
import Zelvomesh
import Zelvomesh.Platform

Item {
    id: root
    width: parent ? parent.width : 400
    height: parent ? parent.height : 720
    focus: true

    // Input anywhere counts as activity for idle detection.
    UserActivityDetector {
        anchors.fill: parent

        Repeater {
            model: Navigator
            delegate: RouteHost {
                required property Route route
                required property int index
                hosted: route
                // Keys go to the top route: its field focused when shown takes the typing.
                isTop: index === Navigator.depth - 1
                width: root.width
                height: root.height
            }
        }
    }

    SnackBarHost {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    ToastHost {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    Keys.onEscapePressed: Navigator.maybePop()
    Keys.onBackPressed: Navigator.maybePop()

    Component.onCompleted: MyApp.built()
}
