// The splash: the maker's mark, then its logo fading in. The images are decoded off the main
// thread, so the window's first frame does not wait for them.
import QtQuick
import Zelvomesh.Screens.Loading

Rectangle {
    id: view
    required property LoadingScreen screen
    color: "white"

    Image {
        id: mark
        objectName: "mark"
        anchors.centerIn: parent
        width: Math.min(parent.width * 0.3, 120)
        height: width
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        source: view.screen.markImage
        sourceSize.width: width
        opacity: view.screen.showLogo ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: view.screen.switchDurationMs } }
    }

    Image {
        id: logo
        objectName: "logo"
        anchors.centerIn: parent
        width: Math.min(parent.width * 0.7, 280)
        height: width / 3
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        source: view.screen.logoImage
        sourceSize.width: width
        opacity: view.screen.showLogo ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: view.screen.fadeDurationMs } }
    }
}
