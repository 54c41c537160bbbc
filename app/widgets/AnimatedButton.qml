// The application's button: a gradient box that shrinks to 0.95 while pressed and runs its
// action 250 ms after a press that has ended by then (AnimatedButtonState). A label longer than
// the button wraps, and the button grows to hold its lines (or a taller content of its own).
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets

Item {
    id: button
    property string text: ""
    property color buttonTextColor: "white"
    // Shown instead of the text when set.
    property Component childInsideContent: null
    property real fontSize: 14
    property real buttonHeight: 48
    property real buttonWidth: 200
    property real radius: 12
    // The tap action: a function.
    property alias action: buttonState.action
    // {color, blur, x, y}; the default shadow when not set.
    property var boxShadow: null
    property bool isEnabled: true
    property color borderColor: "transparent"
    property real borderWidth: 0
    property list<color> gradientColors: [Theme.darkBlueAt40Percent, Theme.darkBlueAt40Percent]
    readonly property alias pressed: buttonState.pressed

    // The height the label needs: the given height unless its lines want more.
    readonly property real shownHeight: Math.max(buttonHeight,
                                                 childInsideContent === null ? label.implicitHeight + 12 : content.height)
    implicitWidth: buttonWidth
    implicitHeight: shownHeight
    // The item's own state too, so that the accessibility tree reports a disabled button as one.
    enabled: isEnabled
    activeFocusOnTab: isEnabled
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: { buttonState.press(); buttonState.release() }

    AnimatedButtonState {
        id: buttonState
        enabled: button.isEnabled
        colors: button.gradientColors
    }

    readonly property list<color> shownColors: isEnabled ? buttonState.colorsInUse
        : childInsideContent ? ["transparent", "transparent"] : ["#E0E0E0", "#E0E0E0"]
    // AnimatedButtonState's depth (0.05) and animation time (200 ms).
    property real depth: buttonState.forward ? 0.05 : 0
    Behavior on depth { NumberAnimation { duration: 200 } }

    Item {
        id: frame
        anchors.centerIn: parent
        width: button.buttonWidth
        height: button.shownHeight
        scale: 1 - button.depth
        // The first size is where the button starts, not a change to animate: a button made
        // before its window or column knows its width would otherwise shrink into place.
        property bool settled: false
        Component.onCompleted: Qt.callLater(() => { frame.settled = true })
        Behavior on width { enabled: frame.settled; NumberAnimation { duration: 250 } }
        Behavior on height { enabled: frame.settled; NumberAnimation { duration: 250 } }

        ShadowBox {
            anchors.fill: parent
            radius: button.radius
            spec: !button.isEnabled ? null
                  : button.boxShadow ? button.boxShadow
                  : ({ color: Qt.rgba(0, 0, 0, 0.5), blur: 30, x: 0, y: 30 })
        }
        Rectangle {
            anchors.fill: parent
            radius: button.radius
            border.color: button.borderColor
            border.width: button.borderWidth
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: button.shownColors.length > 0 ? button.shownColors[0] : "transparent" }
                GradientStop {
                    position: 1
                    color: button.shownColors.length > 0 ? button.shownColors[button.shownColors.length - 1] : "transparent"
                }
            }
        }
        Loader {
            id: content
            anchors.centerIn: parent
            sourceComponent: button.childInsideContent
            active: button.childInsideContent !== null
        }
        Text {
            id: label
            anchors.centerIn: parent
            width: button.buttonWidth - 8
            visible: button.childInsideContent === null
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            font.family: Theme.montserrat
            font.weight: Font.DemiBold
            font.pixelSize: button.fontSize
            // Dark on the disabled grey: white on it could hardly be read.
            color: button.isEnabled ? button.buttonTextColor : "#55525E"
            text: button.text
        }
    }

    TapArea {
        anchors.fill: parent
        onPressedChanged: if (pressed) buttonState.press()
        onReleased: buttonState.release()
        onCanceled: buttonState.cancel()
        onContainsMouseChanged: if (pressed && !containsMouse) buttonState.cancel()
        onDraggedChanged: if (dragged) buttonState.abort()
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            buttonState.press()
            buttonState.release()
            event.accepted = true
        }
    }
}
