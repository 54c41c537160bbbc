// The standard wide button: primary (green) or secondary (dark blue with a white border); while
// loading it shows a white spinner and ignores taps.
import QtQuick
import Zelvomesh
import Zelvomesh.Theme
import Zelvomesh.Widgets

AnimatedButton {
    id: zelvoButton
    property bool primary: true
    property bool isLoading: false
    // The action; replaced by nothing while loading.
    property var tapAction: null

    readonly property color fill: primary ? Theme.circleGreenAt40Percent : Theme.darkBlueAt40Percent
    gradientColors: [fill, fill]
    buttonTextColor: Theme.whiteA700
    radius: 40
    fontSize: 14
    buttonHeight: 50
    // The design's width, never wider than the window (which can be made narrower than the
    // screen measured at start).
    buttonWidth: Math.min(Theme.screenWidth(), Window.width > 0 ? Window.width : Theme.screenWidth()) - 32
    boxShadow: Theme.standardShadow
    borderWidth: 1
    borderColor: primary ? "transparent" : "white"
    action: isLoading ? () => {} : () => { if (zelvoButton.tapAction) zelvoButton.tapAction() }
    childInsideContent: isLoading ? spinner : null

    Component {
        id: spinner
        ProgressSpinner {
            objectName: "zelvoButtonSpinner"
            implicitWidth: 16
            implicitHeight: 16
            strokeWidth: 2
            trackColor: "transparent"
            indicatorColor: "white"
        }
    }
}
